/*
 * Saves a text so that a failure leaves the old file behind where possible. VokSaveFile writes a
 * new copy in the target's folder, flushes it, renames it over the target and flushes the folder.
 * Where a copy cannot be made or would lose hard links, owner, group or permissions, it writes in
 * place and puts the old bytes back on failure. CVokRemoveOnSignal removes the copy when a signal
 * ends the process, and VokSaveFailureText words the result. The guard and theSeam are shared by
 * the whole process without a lock, so saves must not overlap.
 */
#include "vok/file/safe_save.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// open takes a variable argument list, so its address does not fit a plain function pointer. No
// mode is passed, so flags must not contain O_CREAT.
int openFile(const char* path, int flags) {
    return ::open(path, flags);
}

const CVokSaveSeam theSystemCalls{openFile, ::pwrite, ::fsync};
const CVokSaveSeam* theSeam = &theSystemCalls;

constexpr size_t kChunk = size_t{1} << 20;
constexpr const char* kCopyMark = ".vok-save-";

// Writes from offset 0 whatever the descriptor's position, so the same fd can serve for reading,
// writing and restoring without a seek. It does not shorten a longer file; that is left to the
// caller. err is set only on failure.
bool writeAll(int fd, std::string_view text, int& err) {
    size_t done = 0;
    while (done < text.size()) {
        const size_t chunk = std::min(text.size() - done, kChunk);
        const ssize_t n = theSeam->pwrite(fd, text.data() + done, chunk, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            err = errno;
            return false;
        }
        // No progress without an error would loop forever, so it is reported as a full disk.
        if (n == 0) {
            err = ENOSPC;
            return false;
        }
        // A short write is no failure: if 4096 bytes of a chunk were taken, the next call starts
        // at offset 4096.
        done += static_cast<size_t>(n);
    }
    return true;
}

bool syncFile(int fd, int& err) {
    while (theSeam->fsync(fd) != 0) {
        if (errno != EINTR) {
            err = errno;
            return false;
        }
    }
    return true;
}

bool readAll(int fd, std::string& out, int& err) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        err = errno;
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n =
            ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            err = errno;
            return false;
        }
        if (n == 0) {
            // The file became shorter after fstat: keep what was there.
            out.resize(done);
            break;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The new copy's name while it exists, for the signal handler: a fixed buffer, because the
// handler may only make calls that are safe there.
std::array<char, 4096> theCopyName;
// Tells the handler that theCopyName holds a complete name; sig_atomic_t is a type a handler may
// read and set.
volatile sig_atomic_t theCopyArmed = 0;
constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
// Both arrays run parallel to kSignals; a previous action counts only where theInstalled is true.
std::array<struct sigaction, 3> thePreviousActions;
std::array<bool, 3> theInstalled;

// The signal stays blocked while its handler runs, so the raise at the end takes effect only on
// return, when the previous action is back in place.
extern "C" void onSignalDuringSave(int sig) {
    if (theCopyArmed) {
        ::unlink(theCopyName.data());
        theCopyArmed = 0;
    }
    // Then whatever was there before handles the signal, the default ending the process.
    for (size_t i = 0; i < kSignals.size(); ++i) {
        if (kSignals[i] == sig) {
            ::sigaction(sig, &thePreviousActions[i], nullptr);
        }
    }
    ::raise(sig);
}

// The start of the names of the file's new copies; a long name is cut so that the copy's name
// stays within the file system's limit.
std::string copyPrefix(const std::string& base) {
    // With a 250-byte name the prefix has 1 + 200 + 10 = 211 bytes; process id 12345 and "-XXXXXX"
    // make it 223, below the usual limit of 255.
    constexpr size_t kKept = 200;
    return "." + base.substr(0, kKept) + kCopyMark;
}

// Copies that saves of this file left behind when they were killed: named for the file, made
// by a process that no longer runs, regular files of this user.
void removeLeftCopies(const std::string& dir, const std::string& base) {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) {
        return;
    }
    const std::string prefix = copyPrefix(base);
    while (const dirent* entry = ::readdir(d)) {
        const std::string_view name(entry->d_name);
        if (name.substr(0, prefix.size()) != prefix) {
            continue;
        }
        const std::string rest(name.substr(prefix.size()));
        char* end = nullptr;
        // For base "a.kpl", the copy ".a.kpl.vok-save-4711-Ab12Cd" leaves "4711-Ab12Cd", and
        // strtol stops at the '-'. Zero and negative numbers are refused because kill would take
        // them for process groups.
        const long pid = std::strtol(rest.c_str(), &end, 10);
        if (end == rest.c_str() || *end != '-' || pid <= 0 || pid == ::getpid()) {
            continue;
        }
        // Signal 0 only asks whether the process exists. EPERM means it does but belongs to
        // another user, so ESRCH alone counts as gone.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) {
            continue; // its save may still be running
        }
        struct stat st {};
        if (::fstatat(::dirfd(d), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            continue;
        }
        ::unlinkat(::dirfd(d), entry->d_name, 0);
    }
    ::closedir(d);
}

// A rename changes the folder, not the file, so the folder needs a flush of its own to make the
// new entry last.
bool flushFolder(const std::string& dir, int& err) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return false;
    }
    const bool ok = syncFile(fd, err);
    ::close(fd);
    return ok;
}

mode_t newFileMode() {
    // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives
    // 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

CVokRemoveOnSignal::CVokRemoveOnSignal(const std::string& name) {
    if (theCopyArmed || name.size() >= theCopyName.size()) {
        return; // one file at a time; the next save of the file removes a copy left
    }
    // Name first, then the flag, then the handlers: a signal may arrive between any two of these
    // steps.
    std::memcpy(theCopyName.data(), name.c_str(), name.size() + 1);
    theCopyArmed = 1;
    m_armed = true;
    struct sigaction action {};
    action.sa_handler = onSignalDuringSave;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction previous {};
        theInstalled[i] = false;
        if (::sigaction(kSignals[i], nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
            continue; // an ignored signal ends nothing
        }
        // Stored before the handler goes in, since the handler needs it from that moment on.
        thePreviousActions[i] = previous;
        theInstalled[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

CVokRemoveOnSignal::~CVokRemoveOnSignal() {
    Disarm();
}

// May be called twice: VokSaveFile calls it after the rename, and the destructor then finds
// m_armed false.
void CVokRemoveOnSignal::Disarm() {
    if (!m_armed) {
        return;
    }
    m_armed = false;
    theCopyArmed = 0;
    for (size_t i = 0; i < kSignals.size(); ++i) {
        if (theInstalled[i]) {
            ::sigaction(kSignals[i], &thePreviousActions[i], nullptr);
            theInstalled[i] = false;
        }
    }
}

// The pointer is kept, so seam has to live until it is replaced; null brings the system calls
// back.
void VokSetSaveSeam(const CVokSaveSeam* seam) {
    theSeam = seam != nullptr ? seam : &theSystemCalls;
}

CVokSaveResult VokSaveFile(const char* pathName, std::string_view text) {
    CVokSaveResult r;
    auto fail = [&](CVokSaveResult::Failure failure, int err, const std::string& file) {
        r.failure = failure;
        r.error.Set(err, file.c_str());
        return r;
    };
    // A link stays a link: the file it points to is the one saved.
    std::string target(pathName);
    // Fails for a file that does not exist yet; target then stays as given. realpath allocates its
    // result, hence the free.
    if (char* resolved = ::realpath(pathName, nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    const size_t slash = target.rfind('/');
    // "t.kpl" gives folder ".", "/t.kpl" gives "/", and "/d/t.kpl" gives "/d"; base is "t.kpl"
    // each time.
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : target.substr(0, slash);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        // Checked before the probe, because opening a pipe for writing would wait for a reader.
        if (!S_ISREG(old.st_mode)) {
            return fail(CVokSaveResult::notRegularFile, S_ISDIR(old.st_mode) ? EISDIR : EINVAL,
                        pathName);
        }
        // Opening without truncating tells whether the user may write the file at all.
        const int probe = theSeam->open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        // Replacing a file by rename takes rights on its folder only, so without this check a
        // read-only file would be overwritten.
        if (probe < 0) {
            return fail(CVokSaveResult::cannotOpen, errno, pathName);
        }
        ::close(probe);
    }
    removeLeftCopies(dir, base);

    // After a rename the other names would still lead to the old contents, so such a file is
    // written in place.
    if (exists && old.st_nlink > 1) {
        r.whyInPlace.Format("it has %lu hard links, which a new copy would not keep",
                            static_cast<unsigned long>(old.st_nlink));
    } else {
        // The copy goes into the same folder because rename cannot cross file systems. The process
        // id lets removeLeftCopies tell whether its maker still runs.
        std::string copy = dir + "/" + copyPrefix(base) + std::to_string(::getpid()) + "-XXXXXX";
        // mkostemp creates the name new (O_EXCL): never an existing file or a link planted there.
        const int fd = ::mkostemp(copy.data(), O_CLOEXEC);
        if (fd < 0) {
            // Without an old file there is nothing to write in place, so this is final; otherwise
            // the code goes on to the in-place part.
            if (!exists) {
                return fail(CVokSaveResult::cannotOpen, errno, pathName);
            }
            r.whyInPlace =
                CString("no new copy can be made in its folder (") + std::strerror(errno) + ")";
        } else {
            CVokRemoveOnSignal guard(copy);
            bool keeps = true;
            if (exists) {
                // Owner before permissions: a change of owner may clear the set-user-ID and
                // set-group-ID bits, which fchmod then sets again.
                if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
                    ::fchown(fd, old.st_uid, old.st_gid) != 0) {
                    keeps = false;
                    r.whyInPlace = "a new copy could not be given its owner and group";
                } else if (::fchmod(fd, old.st_mode & 07777) != 0) {
                    keeps = false;
                    r.whyInPlace = "a new copy could not be given its permissions";
                }
            } else {
                ::fchmod(fd, newFileMode());
            }
            if (!keeps) {
                ::close(fd);
                ::unlink(copy.c_str());
            } else {
                int err = 0;
                // The flush has to come before the rename, or a power cut could leave the target's
                // name on incomplete data.
                bool written = writeAll(fd, text, err) && syncFile(fd, err);
                // close can still report a write error; an earlier failure keeps its own cause in
                // err.
                if (::close(fd) != 0 && written) {
                    err = errno;
                    written = false;
                }
                if (!written) {
                    ::unlink(copy.c_str());
                    return fail(CVokSaveResult::newCopyFailed, err, copy);
                }
                // The switch is a single step: whoever opens the target gets either the whole old
                // file or the whole new one.
                if (::rename(copy.c_str(), target.c_str()) != 0) {
                    err = errno;
                    ::unlink(copy.c_str());
                    return fail(CVokSaveResult::renameFailed, err, pathName);
                }
                guard.Disarm();
                r.how = exists ? CVokSaveResult::replaced : CVokSaveResult::created;
                // The new contents are already in place here, so how stays set along with the
                // failure.
                if (!flushFolder(dir, err)) {
                    r.failure = CVokSaveResult::folderNotFlushed;
                    r.error.Set(err, dir.c_str());
                }
                return r;
            }
        }
    }

    // In place: the complete text is at hand, and the old bytes are kept to put them back.
    const int fd = theSeam->open(target.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    std::string oldBytes;
    int err = 0;
    if (fd < 0) {
        return fail(CVokSaveResult::cannotKeepOldBytes, errno, pathName);
    }
    // The old bytes must be complete in memory before the first write; until then a failure leaves
    // the file unchanged.
    if (!readAll(fd, oldBytes, err)) {
        ::close(fd);
        return fail(CVokSaveResult::cannotKeepOldBytes, err, pathName);
    }
    bool ok = writeAll(fd, text, err);
    // Cut only after writing: 60 bytes over an old 100 leave 40 old ones at the end.
    if (ok && ::ftruncate(fd, static_cast<off_t>(text.size())) != 0) {
        err = errno;
        ok = false;
    }
    ok = ok && syncFile(fd, err);
    if (!ok) {
        r.error.Set(err, pathName);
        int restoreErr = 0;
        // Same steps with the old bytes; the ftruncate also removes what a longer new text had
        // added. The first error stays in r.error, a failure here goes to restoreError.
        bool back = writeAll(fd, oldBytes, restoreErr);
        if (back && ::ftruncate(fd, static_cast<off_t>(oldBytes.size())) != 0) {
            restoreErr = errno;
            back = false;
        }
        back = back && syncFile(fd, restoreErr);
        ::close(fd);
        r.failure = back ? CVokSaveResult::inPlaceRestored : CVokSaveResult::inPlaceNotRestored;
        if (!back) {
            r.restoreError.Set(restoreErr, pathName);
        }
        return r;
    }
    ::close(fd);
    r.how = CVokSaveResult::writtenInPlace;
    return r;
}

CString VokSaveFailureText(const CVokSaveResult& r, const CString& path) {
    auto cause = [](const CFileException& e) {
        CString text = e.GetErrorMessage();
        if (text.IsEmpty()) {
            text = "unknown cause";
        }
        return text;
    };
    const CString failedOpen = "Failed to open file " + path + " for writing.\n";
    // whyInPlace is worded to follow "because"; it is empty when no in-place write was chosen, and
    // the clause then drops out.
    const CString inPlace =
        r.whyInPlace.IsEmpty() ? CString() : " (written in place because " + r.whyInPlace + ")";
    switch (r.failure) {
    case CVokSaveResult::none:
        return {};
    case CVokSaveResult::cannotOpen:
        return failedOpen + cause(r.error) + ".";
    case CVokSaveResult::notRegularFile:
        return failedOpen + "It is not a regular file.";
    case CVokSaveResult::cannotKeepOldBytes:
        return failedOpen +
               "It could not be read to keep its old contents while it is written in "
               "place" +
               inPlace + ": " + cause(r.error) + ". The file is unchanged.";
    case CVokSaveResult::newCopyFailed:
        return "Failed to write the new copy " + r.error.m_strFileName + " of file " + path + ": " +
               cause(r.error) + ". The file is unchanged.";
    case CVokSaveResult::renameFailed:
        return "Failed to put the new copy in the place of file " + path + ": " + cause(r.error) +
               ". The file is unchanged.";
    case CVokSaveResult::folderNotFlushed:
        return "File " + path +
               " was replaced, but its folder could not be flushed to the disk: " + cause(r.error) +
               ". Save again to be sure that the change survives a power cut.";
    case CVokSaveResult::inPlaceRestored:
        return "Failed to write file " + path + inPlace + ": " + cause(r.error) +
               ". Its old contents were put back.";
    case CVokSaveResult::inPlaceNotRestored:
        return "Failed to write file " + path + inPlace + ": " + cause(r.error) +
               ". Putting its old contents back failed too (" + cause(r.restoreError) +
               "): the file may be damaged.";
    }
    // Reached only by a failure value that no case names.
    return {};
}
