/*
 * Keeps copies of unsaved tables in a per-user folder and finds those whose writer is gone. A
 * writer takes an id from VokNewRecoveryId, holds a CVokRecoveryLock on it and calls
 * VokWriteRecoveryCopy as the text changes; the write does not check the lock, so a copy written
 * without one counts as left behind at once. The search starts from the .note files, then needs a
 * readable .vok beside each and a .lock that nobody holds. The write and remove orders follow from
 * this: a copy exists for the search only while its note does.
 */
#include "vok/file/recovery_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "vok/file/safe_save.h"

namespace {

// A note reads "vok recovery 1\npid=4711\nfile=/home/u/a.vok", with no newline after the path. The
// writer and the search share both constants, so a change here makes notes already on disk
// unreadable.
constexpr const char* kNoteStart = "vok recovery 1\npid=";
constexpr const char* kFileKey = "\nfile=";

// Gives 0 when stat fails, which NewerThanFile takes as a file that is gone.
std::int64_t changedNs(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return 0;
    }
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool makeFolders(const std::string& folder) {
    // Each level; the last ones are the user's alone, as a state folder should be.
    for (size_t at = 1; at <= folder.size(); ++at) {
        // For "/a/b" this makes "/a" at 2 and "/a/b" at 4; starting at 1 skips the empty part
        // before the root slash.
        if (at == folder.size() || folder[at] == '/') {
            const std::string part = folder.substr(0, at);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    // EEXIST also comes back for a plain file of that name, so the end result is checked to be a
    // folder. An empty name fails here too.
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether a process holds the lock of id now; a missing lock file is held by nobody.
bool lockHeld(const std::string& folder, const std::string& id) {
    const std::string path = folder + "/" + id + ".lock";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // A shared lock is refused only while a writer has its exclusive one, so two searches at once
    // do not take each other for writers. Closing the descriptor gives the probe's lock back.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace

std::string VokRecoveryFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative XDG path is to be ignored, as the base directory rules say.
    if (state != nullptr && state[0] == '/') {
        return std::string(state) + "/vok/recovery";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.local/state/vok/recovery";
    }
    return std::string();
}

// Gives for example "4711-1700000000000-2": the count separates ids made in the same millisecond,
// the time those of a process id used again.
std::string VokNewRecoveryId() {
    static std::atomic<unsigned> count{0};
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(::getpid()) + "-" +
           std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) +
           "-" + std::to_string(++count);
}

bool CVokRecoveryLock::Acquire(const std::string& folder, const std::string& id) {
    // A lock already held is given up first, even if the new one then cannot be had.
    Release();
    if (!makeFolders(folder)) {
        return false;
    }
    const std::string path = folder + "/" + id + ".lock";
    // There is no O_TRUNC, since the file may still carry a running holder's process id. O_CLOEXEC
    // keeps a started program from inheriting the descriptor and with it the lock.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The process id is for people who look into the folder; the lock itself is what counts,
    // as the system lets go of it when the process ends however it ends.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Without the truncation, "99\n" over "12345\n" would leave "45\n" behind it.
    const bool noted =
        ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) == ssize_t(pid.size());
    (void)noted; // the lock holds without the text

    m_fd = fd;
    return true;
}

void CVokRecoveryLock::Release() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool VokWriteRecoveryCopy(const std::string& folder, const std::string& id,
                          const std::string& filePath, std::string_view text, std::string* error) {
    if (folder.empty() || !makeFolders(folder)) {
        if (error != nullptr) {
            *error = "cannot make the folder " + folder + ": " + std::strerror(errno);
        }
        return false;
    }
    const std::string table = folder + "/" + id + ".vok";
    const std::string note =
        std::string(kNoteStart) + std::to_string(::getpid()) + kFileKey + filePath;
    // The text goes first, so that a new copy stopped between the two saves has no note and is not
    // listed.
    for (const auto& [path, bytes] :
         {std::pair<std::string, std::string_view>{table, text},
          std::pair<std::string, std::string_view>{folder + "/" + id + ".note", note}}) {
        const CVokSaveResult saved = VokSaveFile(path.c_str(), bytes);
        if (!saved.Succeeded()) {
            if (error != nullptr) {
                *error = VokSaveFailureText(saved, path.c_str()).GetString();
            }
            return false;
        }
    }
    return true;
}

void VokRemoveRecoveryCopy(const std::string& folder, const std::string& id) {
    // The note goes first, so a removal cut short leaves nothing to be offered; names that do not
    // exist are passed over.
    for (const char* ext : {".note", ".vok", ".lock"}) {
        ::unlink((folder + "/" + id + ext).c_str());
    }
}

std::vector<CVokRecoveryCopy> VokFindLeftRecoveryCopies(const std::string& folder) {
    std::vector<CVokRecoveryCopy> copies;
    DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (dir == nullptr) {
        return copies;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        constexpr std::string_view kExt = ".note";
        if (name.size() <= kExt.size() || name[0] == '.' ||
            name.compare(name.size() - kExt.size(), kExt.size(), kExt) != 0) {
            continue;
        }
        CVokRecoveryCopy copy;
        copy.id = name.substr(0, name.size() - kExt.size());
        copy.tablePath = folder + "/" + copy.id + ".vok";
        const std::string note = readWhole(folder + "/" + name);
        // The first match is the note's own key, as only the process id stands before it; a path
        // that itself contains "\nfile=" stays whole.
        const size_t fileAt = note.find(kFileKey);
        if (note.rfind(kNoteStart, 0) != 0 || fileAt == std::string::npos ||
            ::access(copy.tablePath.c_str(), R_OK) != 0 || lockHeld(folder, copy.id)) {
            continue;
        }
        copy.pid = std::strtol(note.c_str() + std::strlen(kNoteStart), nullptr, 10);
        copy.filePath = note.substr(fileAt + std::strlen(kFileKey));
        copy.writtenNs = changedNs(copy.tablePath);
        // An untitled table has no file to compare with, and 0 makes its copy count as newer.
        copy.fileChangedNs = copy.filePath.empty() ? 0 : changedNs(copy.filePath);
        copies.push_back(std::move(copy));
    }
    ::closedir(dir);
    std::sort(copies.begin(), copies.end(),
              [](const CVokRecoveryCopy& a, const CVokRecoveryCopy& b) {
                  return a.writtenNs > b.writtenNs;
              });
    return copies;
}
