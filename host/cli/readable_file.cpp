#include "readable_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vok/file/safe_save.h"

namespace {

bool completeRewrite(const std::string& path, std::ostream& err) {
    int error = 0;
    switch (VokCompleteInterruptedRewrite(path.c_str(), &error)) {
    case CVokRewriteCompletion::none:
    case CVokRewriteCompletion::discarded:
        return true;
    case CVokRewriteCompletion::completed:
        err << "vok: '" << path
            << "' had been left half rewritten by a Vok process that was stopped; the rewrite "
               "is now complete\n";
        return true;
    case CVokRewriteCompletion::failed:
        err << "vok: cannot read '" << path
            << "': a stopped Vok process left it half rewritten, and completing the rewrite "
               "failed ("
            << std::strerror(error) << "); the new text is kept beside it\n";
        return false;
    }
    return true;
}

} // namespace

int VokOpenReadable(const std::string& path, std::ostream& err) {
    if (!completeRewrite(path, err)) {
        return -1;
    }
    // Non-blocking, so that opening a FIFO nobody writes returns at once to be refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        err << "vok: cannot read '" << path << "': " << std::strerror(errno) << "\n";
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        err << "vok: cannot read '" << path << "': " << std::strerror(errno) << "\n";
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        err << "vok: cannot read '" << path
            << "': " << (S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file")
            << "\n";
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool VokCheckReadable(const std::string& path, std::ostream& err) {
    const int fd = VokOpenReadable(path, err);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}
