/*
 * Turns a path into a read-only descriptor of a regular file, or into a one-line reason why not.
 * openReadable does the work in a fixed order: finish an interrupted rewrite, open, then judge
 * what was opened. The exported functions differ in what they hand back: the descriptor, the
 * reason or a bool. The last two close the descriptor, so a caller that then wants the contents
 * opens the path again.
 */
#include "readable_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vok/file/safe_save.h"

namespace {

// FALSE with the reason when a rewrite that a stopped Vok process left half done cannot be
// completed; a completed one is said on notes.
bool completeRewrite(const std::string& path, std::string& reason, std::ostream& notes) {
    int error = 0;
    switch (VokCompleteInterruptedRewrite(path.c_str(), &error)) {
    case CVokRewriteCompletion::none:
    case CVokRewriteCompletion::discarded:
        return true;
    case CVokRewriteCompletion::completed:
        notes << "vok: '" << path
              << "' had been left half rewritten by a Vok process that was stopped; the rewrite "
                 "is now complete\n";
        return true;
    case CVokRewriteCompletion::failed:
        reason = "cannot read '" + path +
                 "': a stopped Vok process left it half rewritten, and completing the rewrite "
                 "failed (" +
                 std::strerror(error) + "); the new text is kept beside it";
        return false;
    }
    return true;
}

// Gives a descriptor the caller must close, or -1 with reason set. The type is tested on the open
// descriptor, not on the path, so the file judged is the one that will be read.
int openReadable(const std::string& path, std::string& reason, std::ostream& notes) {
    if (!completeRewrite(path, reason, notes)) {
        return -1;
    }
    // Non-blocking, so that opening a FIFO nobody writes returns at once to be refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        reason = "cannot read '" + path + "': " + std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // The reason is built before the close, which could overwrite errno.
        reason = "cannot read '" + path + "': " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        // A directory opens read-only without error, so it is caught here and worded as EISDIR.
        reason = "cannot read '" + path +
                 "': " + (S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file");
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

int VokOpenReadable(const std::string& path, std::ostream& err) {
    std::string reason;
    const int fd = openReadable(path, reason, err);
    if (fd < 0) {
        err << "vok: " << reason << "\n";
    }
    return fd;
}

std::string VokUnreadableReason(const std::string& path, std::ostream& notes) {
    std::string reason;
    // openReadable sets reason only when it fails, which is why an empty result means readable.
    const int fd = openReadable(path, reason, notes);
    if (fd >= 0) {
        ::close(fd);
    }
    return reason;
}

bool VokCheckReadable(const std::string& path, std::ostream& err) {
    const int fd = VokOpenReadable(path, err);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}
