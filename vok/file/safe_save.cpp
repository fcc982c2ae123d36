#include "vok/file/safe_save.h"

#include "vok/file/file_output.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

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
constexpr const char* kRewriteMark = ".vok-rewrite";
constexpr std::string_view kRewriteMagic = "VOK-REWRITE 1\n";

bool writeAll(int fd, std::string_view text, int& err, off_t at = 0) {
    size_t done = 0;
    while (done < text.size()) {
        const size_t chunk = std::min(text.size() - done, kChunk);
        const ssize_t n =
            theSeam->pwrite(fd, text.data() + done, chunk, at + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            err = errno;
            return false;
        }
        if (n == 0) {
            err = ENOSPC;
            return false;
        }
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

// Extended attributes (POSIX ACLs among them) of the file at path, name and value.
bool readAttributes(const std::string& path, std::vector<std::pair<std::string, std::string>>& out,
                    int& err) {
    ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
    if (size < 0) {
        err = errno;
        // A file system without them has none to carry.
        return errno == ENOTSUP;
    }
    std::string names(static_cast<size_t>(size), '\0');
    size = ::listxattr(path.c_str(), names.data(), names.size());
    if (size < 0) {
        err = errno;
        return false;
    }
    names.resize(static_cast<size_t>(size));
    for (size_t at = 0; at < names.size();) {
        const std::string name(names.c_str() + at);
        at += name.size() + 1;
        ssize_t n = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (n < 0) {
            err = errno;
            return false;
        }
        std::string value(static_cast<size_t>(n), '\0');
        n = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (n < 0) {
            err = errno;
            return false;
        }
        value.resize(static_cast<size_t>(n));
        out.emplace_back(name, std::move(value));
    }
    return true;
}

bool carryAttributes(const std::string& from, int toFd, int& err) {
    std::vector<std::pair<std::string, std::string>> attributes;
    if (!readAttributes(from, attributes, err)) {
        return false;
    }
    for (const auto& [name, value] : attributes) {
        if (::fsetxattr(toFd, name.c_str(), value.data(), value.size(), 0) != 0) {
            err = errno;
            return false;
        }
    }
    return true;
}

// 64-bit FNV-1a: tells a complete rewrite record from one cut short by a crash.
unsigned long long checksum(std::string_view text) {
    unsigned long long h = 14695981039346656037ull;
    for (char c : text) {
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return h;
}

// The record of a rewrite in place, beside its file: the complete new text under a header that
// names the file (its name, device and inode), the writer and the text's size and checksum.
std::string rewriteRecordName(const std::string& dir, const std::string& base) {
    constexpr size_t kKept = 200;
    return dir + "/." + base.substr(0, kKept) + kRewriteMark;
}

std::string rewriteHeader(const std::string& base, const struct stat& target,
                          std::string_view text) {
    std::string h(kRewriteMagic);
    h += "pid " + std::to_string(::getpid()) + "\n";
    h += "device " + std::to_string(static_cast<unsigned long long>(target.st_dev)) + "\n";
    h += "inode " + std::to_string(static_cast<unsigned long long>(target.st_ino)) + "\n";
    h += "size " + std::to_string(text.size()) + "\n";
    h += "sum " + std::to_string(checksum(text)) + "\n";
    h += "target " + std::to_string(base.size()) + " " + base + "\n";
    return h;
}

struct RewriteRecord {
    long pid = 0;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    std::string target; // the file's name beside it, or its whole path for a state record
    std::string text;
    bool complete = false;
};

// Reads the fields of a record; complete only when the whole text is there and sums right.
bool parseRewriteRecord(const std::string& data, RewriteRecord& r) {
    if (data.compare(0, kRewriteMagic.size(), kRewriteMagic) != 0) {
        return false;
    }
    size_t at = kRewriteMagic.size();
    auto number = [&](std::string_view key, unsigned long long& value) {
        if (data.compare(at, key.size(), key) != 0 || at + key.size() >= data.size() ||
            data[at + key.size()] != ' ') {
            return false;
        }
        at += key.size() + 1;
        char* end = nullptr;
        value = std::strtoull(data.c_str() + at, &end, 10);
        if (end == data.c_str() + at) {
            return false;
        }
        at = static_cast<size_t>(end - data.c_str());
        if (at < data.size() && data[at] == '\n') {
            ++at;
            return true;
        }
        return data[at] == ' ';
    };
    unsigned long long pid = 0, size = 0, sum = 0, nameSize = 0;
    if (!number("pid", pid) || !number("device", r.device) || !number("inode", r.inode) ||
        !number("size", size) || !number("sum", sum) || !number("target", nameSize)) {
        return false;
    }
    r.pid = static_cast<long>(pid);
    ++at; // the blank
    if (at + nameSize >= data.size()) {
        return false;
    }
    r.target = data.substr(at, nameSize);
    at += nameSize;
    if (data[at] != '\n') {
        return false;
    }
    ++at;
    r.complete = data.size() - at == size && checksum(std::string_view(data).substr(at)) == sum;
    if (r.complete) {
        r.text = data.substr(at);
    }
    return true;
}

// Writes text as the whole new file fd, flushes and closes it; false with the cause in err.
bool writeSyncClose(int fd, std::string_view text, int& err) {
    bool ok = writeAll(fd, text, err) && syncFile(fd, err);
    if (::close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    return ok;
}

enum class Recorded { yes, cannotCreate, writeFailed };

// The record is locked while it is written: until its header is whole it names no writer, and
// the lock tells the next completion whether a record it cannot read is being written or was
// left by a writer that died (the lock goes with the process).
Recorded writeRecordFile(const std::string& name, const std::string& header, std::string_view text,
                         int& err) {
    int fd = -1;
    for (int tries = 0; fd < 0; ++tries) {
        ::unlink(name.c_str()); // one left by an earlier rewrite that is over
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            err = errno;
            return Recorded::cannotCreate;
        }
        // A file system that has no locks takes the record unlocked: its completions then leave
        // a record they cannot read alone.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            err = errno;
            ::close(fd);
            ::unlink(name.c_str());
            return Recorded::writeFailed;
        }
        if (st.st_nlink == 0) {
            // A completion took the empty file for a dead writer's before it was locked.
            ::close(fd);
            fd = -1;
            if (tries == 3) {
                err = EAGAIN;
                return Recorded::writeFailed;
            }
        }
    }
    std::string all = header;
    all.append(text);
    if (!writeSyncClose(fd, all, err)) {
        ::unlink(name.c_str());
        return Recorded::writeFailed;
    }
    return Recorded::yes;
}

// Writes text as the whole file fd, flushed.
bool rewriteInPlace(int fd, std::string_view text, int& err) {
    if (!writeAll(fd, text, err)) {
        return false;
    }
    if (::ftruncate(fd, static_cast<off_t>(text.size())) != 0) {
        err = errno;
        return false;
    }
    return syncFile(fd, err);
}

void splitPath(const std::string& target, std::string& dir, std::string& base) {
    const size_t slash = target.rfind('/');
    dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    base = slash == std::string::npos ? target : target.substr(slash + 1);
}

// Where the record goes when the file's folder takes none (one the user may not write): the
// user's state folder, named by the file's device and inode, so that an open finds it by those.
std::string stateRecordFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (state != nullptr && *state == '/') {
        return std::string(state) + "/vok/rewrites";
    }
    if (home != nullptr && *home == '/') {
        return std::string(home) + "/.local/state/vok/rewrites";
    }
    return {};
}

std::string stateRecordName(const std::string& folder, const struct stat& st) {
    return folder + "/" + std::to_string(static_cast<unsigned long long>(st.st_dev)) + "-" +
           std::to_string(static_cast<unsigned long long>(st.st_ino)) + kRewriteMark;
}

// Creates folder and the folders above it that are missing, for this user alone.
bool makeFolders(const std::string& folder) {
    for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (at == std::string::npos) {
            return true;
        }
    }
}

std::string resolved(const char* pathName) {
    std::string target(pathName);
    if (char* real = ::realpath(pathName, nullptr)) {
        target = real;
        std::free(real);
    }
    return target;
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

namespace {

// The new text of a save: given whole, or made by a writer as it goes.
class SaveText {
public:
    explicit SaveText(std::string_view text) : m_text(text) {}
    explicit SaveText(const std::function<bool(std::ostream&)>& write) : m_write(&write) {}

    bool Abandoned() const { return m_abandoned; }

    // Writes the text as the whole new file fd, flushes and closes it; false with the cause in
    // err, or when the writer gave up (err 0).
    bool ToNewFile(int fd, int& err) {
        if (m_write == nullptr) {
            return writeSyncClose(fd, m_text, err);
        }
        bool ok;
        {
            FileOut out(fd);
            ok = (*m_write)(out);
            m_abandoned = !ok;
            ok = ok && out.Finish(err);
        }
        ok = ok && syncFile(fd, err);
        if (::close(fd) != 0 && ok) {
            err = errno;
            ok = false;
        }
        return ok;
    }

    // The whole text, made in memory when a writer makes it; false when the writer gave up.
    bool Whole() {
        if (m_write != nullptr && !m_made) {
            m_made = true;
            CVokStringOutput out(m_madeText);
            m_abandoned = !(*m_write)(out);
            m_text = m_madeText;
        }
        return !m_abandoned;
    }
    std::string_view Text() const { return m_text; }

private:
    // Hands the text to the file in large pieces; after the first failed write the rest is
    // taken and dropped, and Finish tells why.
    class FileOut : public std::ostream {
    public:
        explicit FileOut(int fd) : std::ostream(nullptr), m_buf(fd) { rdbuf(&m_buf); }
        bool Finish(int& err) {
            flush();
            m_buf.Drain();
            err = m_buf.err;
            return !m_buf.failed;
        }

    private:
        struct Buf : std::streambuf {
            explicit Buf(int f) : fd(f), buffer(kChunk) {
                setp(buffer.data(), buffer.data() + buffer.size());
            }
            void Drain() {
                const auto n = static_cast<size_t>(pptr() - pbase());
                if (n > 0 && !failed) {
                    failed = !writeAll(fd, std::string_view(pbase(), n), err, at);
                    at += static_cast<off_t>(n);
                }
                setp(buffer.data(), buffer.data() + buffer.size());
            }
            int_type overflow(int_type ch) override {
                Drain();
                if (!traits_type::eq_int_type(ch, traits_type::eof())) {
                    *pptr() = traits_type::to_char_type(ch);
                    pbump(1);
                }
                return traits_type::not_eof(ch);
            }
            std::streamsize xsputn(const char* s, std::streamsize n) override {
                for (std::streamsize left = n; left > 0;) {
                    if (pptr() == epptr()) {
                        Drain();
                    }
                    const std::streamsize step = std::min<std::streamsize>(left, epptr() - pptr());
                    std::memcpy(pptr(), s, static_cast<size_t>(step));
                    pbump(static_cast<int>(step));
                    s += step;
                    left -= step;
                }
                return n;
            }
            int sync() override {
                Drain();
                return failed ? -1 : 0;
            }
            int fd;
            std::vector<char> buffer;
            off_t at = 0;
            bool failed = false;
            int err = 0;
        };
        Buf m_buf;
    };

    std::string_view m_text;
    const std::function<bool(std::ostream&)>* m_write = nullptr;
    std::string m_madeText;
    bool m_made = false;
    bool m_abandoned = false;
};

CVokSaveResult saveFile(const char* pathName, SaveText& source);

} // namespace

CVokSaveResult VokSaveFile(const char* pathName, std::string_view text) {
    SaveText source(text);
    return saveFile(pathName, source);
}

CVokSaveResult VokSaveFileWrittenBy(const char* pathName,
                                    const std::function<bool(std::ostream&)>& write,
                                    bool* pAbandoned) {
    SaveText source(write);
    CVokSaveResult r = saveFile(pathName, source);
    if (pAbandoned != nullptr) {
        *pAbandoned = source.Abandoned();
    }
    return r;
}

namespace {

CVokSaveResult saveFile(const char* pathName, SaveText& source) {
    CVokSaveResult r;
    auto fail = [&](CVokSaveResult::Failure failure, int err, const std::string& file) {
        r.failure = failure;
        r.error.Set(err, file.c_str());
        return r;
    };
    // A link stays a link: the file it points to is the one saved.
    const std::string target = resolved(pathName);
    std::string dir, base;
    splitPath(target, dir, base);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        if (!S_ISREG(old.st_mode)) {
            return fail(CVokSaveResult::notRegularFile, S_ISDIR(old.st_mode) ? EISDIR : EINVAL,
                        pathName);
        }
        // Opening without truncating tells whether the user may write the file at all.
        const int probe = theSeam->open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (probe < 0) {
            return fail(CVokSaveResult::cannotOpen, errno, pathName);
        }
        ::close(probe);
    }
    removeLeftCopies(dir, base);

    if (exists && old.st_nlink > 1) {
        r.whyInPlace.Format("it has %lu hard links, which a new copy would not keep",
                            static_cast<unsigned long>(old.st_nlink));
    } else {
        std::string copy = dir + "/" + copyPrefix(base) + std::to_string(::getpid()) + "-XXXXXX";
        // mkostemp creates the name new (O_EXCL): never an existing file or a link planted there.
        const int fd = ::mkostemp(copy.data(), O_CLOEXEC);
        if (fd < 0) {
            if (!exists) {
                return fail(CVokSaveResult::cannotOpen, errno, pathName);
            }
            r.whyInPlace =
                CString("no new copy can be made in its folder (") + std::strerror(errno) + ")";
        } else {
            CVokRemoveOnSignal guard(copy);
            bool keeps = true;
            int err = 0;
            if (exists) {
                if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
                    ::fchown(fd, old.st_uid, old.st_gid) != 0) {
                    keeps = false;
                    r.whyInPlace = "a new copy could not be given its owner and group";
                } else if (::fchmod(fd, old.st_mode & 07777) != 0) {
                    keeps = false;
                    r.whyInPlace = "a new copy could not be given its permissions";
                } else if (!carryAttributes(target, fd, err)) {
                    // The file itself keeps them, and its ACLs with them.
                    keeps = false;
                    r.whyInPlace = CString("its extended attributes could not be carried to a "
                                           "new copy (") +
                                   std::strerror(err) + ")";
                }
            } else {
                ::fchmod(fd, newFileMode());
            }
            if (!keeps) {
                ::close(fd);
                ::unlink(copy.c_str());
            } else {
                if (!source.ToNewFile(fd, err)) {
                    ::unlink(copy.c_str());
                    return fail(CVokSaveResult::newCopyFailed, err, copy);
                }
                if (::rename(copy.c_str(), target.c_str()) != 0) {
                    err = errno;
                    ::unlink(copy.c_str());
                    return fail(CVokSaveResult::renameFailed, err, pathName);
                }
                guard.Disarm();
                r.how = exists ? CVokSaveResult::replaced : CVokSaveResult::created;
                if (!flushFolder(dir, err)) {
                    r.failure = CVokSaveResult::folderNotFlushed;
                    r.error.Set(err, dir.c_str());
                }
                return r;
            }
        }
    }

    // In place: the complete text is at hand, and the old bytes are kept to put them back.
    if (!source.Whole()) {
        return fail(CVokSaveResult::newCopyFailed, 0, pathName);
    }
    const std::string_view text = source.Text();
    const int fd = theSeam->open(target.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    std::string oldBytes;
    int err = 0;
    if (fd < 0) {
        return fail(CVokSaveResult::cannotKeepOldBytes, errno, pathName);
    }
    if (!readAll(fd, oldBytes, err)) {
        ::close(fd);
        return fail(CVokSaveResult::cannotKeepOldBytes, err, pathName);
    }
    // The new text goes beside the file first, flushed, so that a process killed while it
    // writes the file leaves what the next open completes (VokCompleteInterruptedRewrite).
    std::string record = rewriteRecordName(dir, base);
    std::string recordFolder = dir;
    Recorded recorded = writeRecordFile(record, rewriteHeader(base, old, text), text, err);
    if (recorded == Recorded::cannotCreate) {
        // The folder takes no file: the record goes to the user's state folder instead.
        recordFolder = stateRecordFolder();
        record = stateRecordName(recordFolder, old);
        recorded = !recordFolder.empty() && makeFolders(recordFolder)
                       ? writeRecordFile(record, rewriteHeader(target, old, text), text, err)
                       : Recorded::cannotCreate;
    }
    switch (recorded) {
    case Recorded::yes:
        r.recorded = flushFolder(recordFolder, err);
        if (!r.recorded) {
            ::unlink(record.c_str());
        }
        break;
    case Recorded::cannotCreate:
        break;
    case Recorded::writeFailed:
        // A disk that cannot take the text beside the file is not risked for the file itself.
        ::close(fd);
        return fail(CVokSaveResult::recordFailed, err, record);
    }
    err = 0;
    if (!rewriteInPlace(fd, text, err)) {
        r.error.Set(err, pathName);
        int restoreErr = 0;
        const bool back = rewriteInPlace(fd, oldBytes, restoreErr);
        ::close(fd);
        r.failure = back ? CVokSaveResult::inPlaceRestored : CVokSaveResult::inPlaceNotRestored;
        if (!back) {
            // The record stays: it holds the whole new text, which the next open puts in place.
            r.restoreError.Set(restoreErr, pathName);
        } else if (r.recorded) {
            ::unlink(record.c_str());
        }
        return r;
    }
    ::close(fd);
    if (r.recorded) {
        ::unlink(record.c_str());
        flushFolder(recordFolder, err);
    }
    r.how = CVokSaveResult::writtenInPlace;
    return r;
}

} // namespace

namespace {

enum class RecordKind {
    ownName,     // beside the file, named for it
    otherName,   // beside the file, named for another of its hard links
    stateFolder, // in the user's state folder, named by the file's device and inode
};

bool isFile(const std::string& path, unsigned long long device, unsigned long long inode) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && static_cast<unsigned long long>(st.st_dev) == device &&
           static_cast<unsigned long long>(st.st_ino) == inode;
}

// Whether record, beside the file, is named for a hard link of target (names too long for the
// record's name are not recognised).
bool namesSameFile(const std::string& record, const std::string& target) {
    const size_t slash = record.rfind('/');
    const std::string name = record.substr(slash + 1);
    const size_t mark = std::strlen(kRewriteMark);
    struct stat st {};
    return name.size() > mark + 1 && ::stat(target.c_str(), &st) == 0 &&
           isFile(record.substr(0, slash + 1) + name.substr(1, name.size() - mark - 1),
                  static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
}

// Applies the record to the file target when it is a complete record of this user for that very
// file whose writer is gone. A record of its own name or of the state folder is dropped when it
// is cut short or names another file; one found under another name is only ever applied.
CVokRewriteCompletion applyRecord(const std::string& record, const std::string& target,
                                  const std::string& recordFolder, RecordKind kind, int* pError) {
    const int rfd = ::open(record.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (rfd < 0) {
        return CVokRewriteCompletion::none;
    }
    // A record still being written is its writer's lock; once it is taken, what the record
    // holds is all it will ever hold, or a complete record whose writer the pid names.
    const bool locked = ::flock(rfd, LOCK_EX | LOCK_NB) == 0;
    if (!locked && errno == EWOULDBLOCK) {
        ::close(rfd);
        return CVokRewriteCompletion::none;
    }
    struct stat st {};
    std::string data;
    int err = 0;
    // Only this user's own record is trusted to rewrite a file.
    const bool readable = ::fstat(rfd, &st) == 0 && S_ISREG(st.st_mode) &&
                          st.st_uid == ::geteuid() && readAll(rfd, data, err);
    RewriteRecord rec;
    if (!readable || !parseRewriteRecord(data, rec)) {
        // A writer killed before its header was whole: nothing names it, nothing can use it.
        // Under another name it is dropped only when that name is this very file.
        const bool drop =
            locked && readable && (kind != RecordKind::otherName || namesSameFile(record, target));
        if (drop) {
            ::unlink(record.c_str());
        }
        ::close(rfd);
        return drop ? CVokRewriteCompletion::discarded : CVokRewriteCompletion::none;
    }
    ::close(rfd);
    if (rec.pid != ::getpid() && (::kill(static_cast<pid_t>(rec.pid), 0) == 0 || errno != ESRCH)) {
        return CVokRewriteCompletion::none; // its rewrite may still be running
    }
    // A state record names the file's path as well: an inode used again by another file once
    // the recorded one is gone is not it.
    const bool same =
        isFile(target, rec.device, rec.inode) &&
        (kind != RecordKind::stateFolder || isFile(rec.target, rec.device, rec.inode));
    if (!same && kind == RecordKind::otherName) {
        return CVokRewriteCompletion::none;
    }
    if (!rec.complete || !same) {
        // Cut short before the file was touched, or about a file that is no longer there.
        ::unlink(record.c_str());
        return CVokRewriteCompletion::discarded;
    }
    const int fd = ::open(target.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
    }
    const bool done = fd >= 0 && rewriteInPlace(fd, rec.text, err);
    if (fd >= 0) {
        ::close(fd);
    }
    if (!done) {
        if (pError != nullptr) {
            *pError = err;
        }
        return CVokRewriteCompletion::failed;
    }
    ::unlink(record.c_str());
    flushFolder(recordFolder, err);
    return CVokRewriteCompletion::completed;
}

} // namespace

CVokRewriteCompletion VokCompleteInterruptedRewrite(const char* pathName, int* pError) {
    const std::string target = resolved(pathName);
    std::string dir, base;
    splitPath(target, dir, base);
    const std::string own = rewriteRecordName(dir, base);
    // A record dropped as stale does not end the search for one that applies.
    const auto settled = [](CVokRewriteCompletion r) {
        return r == CVokRewriteCompletion::completed || r == CVokRewriteCompletion::failed;
    };
    CVokRewriteCompletion result = applyRecord(own, target, dir, RecordKind::ownName, pError);
    struct stat st {};
    if (settled(result) || ::stat(target.c_str(), &st) != 0) {
        return result;
    }
    if (const std::string folder = stateRecordFolder(); !folder.empty()) {
        const CVokRewriteCompletion state = applyRecord(stateRecordName(folder, st), target, folder,
                                                        RecordKind::stateFolder, pError);
        if (state != CVokRewriteCompletion::none) {
            result = state;
        }
        if (settled(result)) {
            return result;
        }
    }
    // The file may have been saved under another of its names in this folder.
    DIR* d = st.st_nlink > 1 ? ::opendir(dir.c_str()) : nullptr;
    if (d == nullptr) {
        return result;
    }
    std::vector<std::string> records;
    const std::string_view mark(kRewriteMark);
    while (const dirent* entry = ::readdir(d)) {
        const std::string_view name(entry->d_name);
        if (name.size() > mark.size() + 1 && name[0] == '.' &&
            name.substr(name.size() - mark.size()) == mark && dir + "/" + entry->d_name != own) {
            records.push_back(dir + "/" + entry->d_name);
        }
    }
    ::closedir(d);
    for (const std::string& record : records) {
        const CVokRewriteCompletion other =
            applyRecord(record, target, dir, RecordKind::otherName, pError);
        if (other != CVokRewriteCompletion::none) {
            result = other;
        }
        if (settled(result)) {
            return result;
        }
    }
    return result;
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
    case CVokSaveResult::recordFailed:
        return "Failed to write file " + path + inPlace + ": its new text could not be kept in " +
               r.error.m_strFileName + " first: " + cause(r.error) + ". The file is unchanged.";
    case CVokSaveResult::inPlaceRestored:
        return "Failed to write file " + path + inPlace + ": " + cause(r.error) +
               ". Its old contents were put back.";
    case CVokSaveResult::inPlaceNotRestored:
        return "Failed to write file " + path + inPlace + ": " + cause(r.error) +
               ". Putting its old contents back failed too (" + cause(r.restoreError) +
               "): the file may be damaged.";
    }
    return {};
}
