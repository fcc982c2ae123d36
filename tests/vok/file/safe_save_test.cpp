#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "kill_seam.h"
#include "vok/file/safe_save.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

constexpr const char* kOld = "old contents\n";
constexpr const char* kNew = "FILE_TYPE = MULTI_PHYS_TABLE;\n\nEND.\n\n";

// A file that cannot be opened gives an empty string, just as an empty file does, so a caller that
// must tell the two apart has to test for existence itself.
std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The part of a save's result that crosses the process boundary: two enum values and the finished
// message text.
struct Outcome {
    CVokSaveResult::Failure failure = CVokSaveResult::none;
    CVokSaveResult::How how = CVokSaveResult::notSaved;
    std::string message;
};

// Runs the save in a child process as the given user, so that permissions apply as they do to
// users; nullopt when the child could not become that user.
std::optional<Outcome> saveAs(uid_t uid, gid_t gid, const std::string& path) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. When the child already is the wanted user, nothing is changed, not even the
        // supplementary groups. The exit status 77 is nonzero, which the parent turns into
        // nullopt.
        if (uid != ::geteuid() &&
            (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) {
            ::_exit(77);
        }
        ::umask(022);
        // The umask set just before makes the mode of a created file independent of the shell that
        // started the tests; the table below expects 0644.
        const CVokSaveResult r = VokSaveFile(path.c_str(), kNew);
        const std::string message = VokSaveFailureText(r, CString(path.c_str())).str();
        // The wire format is one byte for failure, one for how, then the message up to the end of
        // the pipe. It holds as long as both enums fit in a char.
        const char head[2] = {static_cast<char>(r.failure), static_cast<char>(r.how)};
        bool ok = ::write(pipeFds[1], head, 2) == 2;
        ok = ok && ::write(pipeFds[1], message.data(), message.size()) ==
                       static_cast<ssize_t>(message.size());
        ::_exit(ok ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string data;
    char buffer[512];
    // Read returns 0 once no write end is open any more. The parent must therefore have closed its
    // own copy of pipeFds[1] before this loop, or it would wait forever.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        data.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The size check protects the reads of data[0] and data[1]. A message may be empty, so two
    // bytes are enough.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || data.size() < 2) {
        return std::nullopt;
    }
    Outcome o;
    o.failure = static_cast<CVokSaveResult::Failure>(data[0]);
    o.how = static_cast<CVokSaveResult::How>(data[1]);
    o.message = data.substr(2);
    return o;
}

class SafeSave : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/vok-save-test-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root = tmpl;
        // Other users must reach the folders below.
        ::chmod(root.c_str(), 0755);
    }
    void TearDown() override {
        // The iterator yields a folder before it descends into it, so the mode is restored in time
        // for the walk and for remove_all.
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            if (e.is_directory()) {
                ::chmod(e.path().c_str(), 0755);
            }
        }
        fs::remove_all(root);
    }
    // Names of new copies lying directly in dir, recognised by the infix ".vok-save-". Subfolders
    // are not searched.
    std::vector<std::string> leftovers(const std::string& dir) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) {
            if (e.path().filename().string().find(".vok-save-") != std::string::npos) {
                names.push_back(e.path().filename().string());
            }
        }
        return names;
    }
    std::string root;
};

// Who saves which file in which folder, and what becomes of the file. "user" is an account
// without privileges; root may write anything, so the permission cases need it.
TEST_F(SafeSave, FilesKeepWhatTheyAreAndWhatMayNotBeWrittenIsRefused) {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
        GTEST_SKIP() << "no unprivileged account to save as";
    }
    const uid_t me = ::geteuid();
    const uid_t user = nobody->pw_uid;
    const gid_t group = nobody->pw_gid;
    enum Saver { asUser, asRoot };
    // One row sets up a folder and perhaps a file, then states the result. Replacing puts a new
    // file under the old name, so it fits where the saver may write the folder and can give the
    // new file the old owner. A user cannot give a file to someone else, and a second hard link
    // would keep the old contents; those rows expect writing in place.
    const struct {
        const char* label;
        uid_t folderOwner;
        mode_t folderMode;
        std::optional<uid_t> fileOwner; // no file when empty
        mode_t fileMode;
        bool secondLink;
        Saver saver;
        CVokSaveResult::Failure failure;
        CVokSaveResult::How how;
        // Compared as a suffix of the message; an empty string matches whatever the message is.
        const char* messageEnd;
    } cases[] = {
        {"own file in own folder: replaced", user, 0755, user, 0644, false, asUser,
         CVokSaveResult::none, CVokSaveResult::replaced, ""},
        {"read-only file: refused", user, 0755, user, 0444, false, asUser,
         CVokSaveResult::cannotOpen, CVokSaveResult::notSaved, " for writing.\nPermission denied."},
        {"another user's file in own folder: refused", user, 0755, 0, 0644, false, asUser,
         CVokSaveResult::cannotOpen, CVokSaveResult::notSaved, " for writing.\nPermission denied."},
        {"own file in a folder the user may not write: in place", 0, 0755, user, 0644, false,
         asUser, CVokSaveResult::none, CVokSaveResult::writtenInPlace, ""},
        {"another user's writable file in a writable folder: in place, owner kept", 0, 0777, 0,
         0666, false, asUser, CVokSaveResult::none, CVokSaveResult::writtenInPlace, ""},
        {"two hard links: in place", user, 0755, user, 0644, true, asUser, CVokSaveResult::none,
         CVokSaveResult::writtenInPlace, ""},
        {"root saves a user's file: replaced, owner and group kept", 0, 0755, user, 0640, false,
         asRoot, CVokSaveResult::none, CVokSaveResult::replaced, ""},
        {"new file in own folder", user, 0755, std::nullopt, 0, false, asUser, CVokSaveResult::none,
         CVokSaveResult::created, ""},
        {"new file in a folder the user may not write: refused", 0, 0755, std::nullopt, 0, false,
         asUser, CVokSaveResult::cannotOpen, CVokSaveResult::notSaved,
         " for writing.\nPermission denied."},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // GTEST_SKIP returns from the test, so without root the first round ends the whole test.
        if (me != 0) {
            GTEST_SKIP() << "changing owners and users needs root; running as uid " << me;
        }
        const std::string dir = root + "/case" + std::to_string(++n);
        fs::create_directory(dir);
        const std::string path = dir + "/table.vok";
        const std::string link = dir + "/link.vok";
        // An empty fileOwner compares unequal to user and gives 0, which is then not used.
        const gid_t fileGroup = c.fileOwner == user ? group : 0;
        if (c.fileOwner) {
            std::ofstream(path, std::ios::binary) << kOld;
            ASSERT_EQ(::chown(path.c_str(), *c.fileOwner, fileGroup), 0);
            ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);
            if (c.secondLink) {
                ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
            }
        }
        ASSERT_EQ(::chown(dir.c_str(), c.folderOwner, c.folderOwner == user ? group : 0), 0);
        ASSERT_EQ(::chmod(dir.c_str(), c.folderMode), 0);
        struct stat before {};
        ::stat(path.c_str(), &before);

        // The test runs as root here, so saveAs(0, 0, path) keeps the identity it has.
        const std::optional<Outcome> o =
            c.saver == asUser ? saveAs(user, group, path) : saveAs(0, 0, path);
        ASSERT_TRUE(o.has_value()) << "the save did not run as the user";
        EXPECT_EQ(o->failure, c.failure) << o->message;
        EXPECT_EQ(o->how, c.how);
        const std::string end = c.messageEnd;
        // The min keeps the start position from wrapping below zero. If a 5-character message met
        // a 32-character ending, the substring would start at 0 and the comparison would fail,
        // where a plain subtraction would make substr throw.
        EXPECT_EQ(o->message.substr(o->message.size() - std::min(o->message.size(), end.size())),
                  end);

        struct stat after {};
        const bool exists = ::stat(path.c_str(), &after) == 0;
        if (c.failure != CVokSaveResult::none) {
            EXPECT_EQ(exists ? read(path) : "", c.fileOwner ? kOld : "");
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix.
            EXPECT_EQ(o->message.rfind("Failed to open file " + path, 0), 0u) << o->message;
        } else {
            ASSERT_TRUE(exists);
            EXPECT_EQ(read(path), kNew);
        }
        // Checked for refused saves too: whatever the result, a file that existed keeps its owner,
        // group, mode and number of links.
        if (c.fileOwner) {
            EXPECT_EQ(after.st_uid, *c.fileOwner);
            EXPECT_EQ(after.st_gid, fileGroup);
            EXPECT_EQ(after.st_mode & 07777, c.fileMode);
            EXPECT_EQ(after.st_nlink, before.st_nlink);
            // Refused and in-place saves must leave the same inode under the name; a replacement
            // brings its own.
            if (c.how != CVokSaveResult::replaced) {
                EXPECT_EQ(after.st_ino, before.st_ino) << "the file itself was written";
            }
        } else if (exists) {
            EXPECT_EQ(after.st_uid, user);
            EXPECT_EQ(after.st_mode & 07777, 0644u);
        }
        if (c.secondLink) {
            EXPECT_EQ(read(link), kNew);
        }
        EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
    }
}

// A copy that a killed save left behind is removed by the next save of the same file; the copy
// of a save that still runs, and copies of other files, stay.
TEST_F(SafeSave, TheNextSaveRemovesCopiesThatKilledSavesLeft) {
    // Yields a process id that has just ended. The waitpid is needed because an unreaped child
    // stays a zombie, whose id still exists.
    const pid_t dead = ::fork();
    if (dead == 0) {
        ::_exit(0);
    }
    ::waitpid(dead, nullptr, 0);
    const std::string deadCopy = ".t.vok.vok-save-" + std::to_string(dead) + "-abc123";
    // The parent of the test process stands in for a save that still runs.
    const std::string liveCopy = ".t.vok.vok-save-" + std::to_string(::getppid()) + "-def456";
    const std::string otherFile = ".u.vok.vok-save-" + std::to_string(dead) + "-ghi789";
    for (const std::string& name : {deadCopy, liveCopy, otherFile}) {
        std::ofstream(root + "/" + name) << "half a table";
    }
    const std::string path = root + "/t.vok";
    std::ofstream(path) << kOld;
    ASSERT_TRUE(VokSaveFile(path.c_str(), kNew).Succeeded());
    EXPECT_EQ(read(path), kNew);
    EXPECT_FALSE(fs::exists(root + "/" + deadCopy));
    EXPECT_TRUE(fs::exists(root + "/" + liveCopy));
    EXPECT_TRUE(fs::exists(root + "/" + otherFile));
}

// A name near the file system's limit still leaves room for the new copy's name.
TEST_F(SafeSave, ALongFileNameIsCreatedAndReplaced) {
    // The name has 254 bytes, and common file systems allow 255. A leading dot and ".vok-save-"
    // alone would make it 265, so the copy cannot carry the full name.
    const std::string path = root + "/" + std::string(250, 'n') + ".vok";
    CVokSaveResult r = VokSaveFile(path.c_str(), kOld);
    EXPECT_EQ(r.how, CVokSaveResult::created) << VokSaveFailureText(r, path.c_str()).str();
    r = VokSaveFile(path.c_str(), kNew);
    EXPECT_EQ(r.how, CVokSaveResult::replaced) << VokSaveFailureText(r, path.c_str()).str();
    EXPECT_EQ(read(path), kNew);
    EXPECT_EQ(leftovers(root), std::vector<std::string>{});
}

// Writes of a save that block until the test has seen the new copy and sent the signal.
ssize_t slowWrite(int fd, const void* data, size_t size, off_t offset) {
    // The data is written before the sleep, so the new copy stays on disk, unfinished, while the
    // parent looks for it.
    const ssize_t n = ::pwrite(fd, data, size, offset);
    ::sleep(30);
    return n;
}
// ::open is variadic, so its address does not fit a pointer to a function with two parameters.
int openFile(const char* path, int flags) {
    return ::open(path, flags);
}

TEST_F(SafeSave, InterruptOrTerminateWhileWritingRemovesTheNewCopy) {
    for (const int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        const std::string path = root + "/t.vok";
        std::ofstream(path) << kOld;
        const pid_t child = ::fork();
        // Signal settings are inherited through fork, so both are reset first in case the runner
        // ignores one of them. The seam is set after the fork and stays in the child's memory.
        if (child == 0) {
            ::signal(SIGINT, SIG_DFL);
            ::signal(SIGTERM, SIG_DFL);
            const CVokSaveSeam seam{openFile, slowWrite, ::fsync};
            VokSetSaveSeam(&seam);
            VokSaveFile(path.c_str(), kNew);
            ::_exit(0);
        }
        bool seen = false;
        // Waits up to 500 times 10 ms, about 5 s, well inside the 30 s sleep of slowWrite.
        for (int i = 0; i < 500 && !seen; ++i) {
            seen = !leftovers(root).empty();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(seen) << "the save made no new copy";
        ::kill(child, sig);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child must die of the signal itself; cleaning up and then exiting normally would
        // fail here.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(leftovers(root), std::vector<std::string>{});
        EXPECT_EQ(read(path), kOld);
    }
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A hard-linked file is written in place in pieces. Killed at any write or flush, the save
// leaves the old text, the new text, or a file that the next completion turns into the new text.
TEST_F(SafeSave, AKillAtAnyWriteOfARewriteInPlaceLeavesOldOrNewTextAfterCompletion) {
    const std::string path = root + "/t.vok";
    const std::string link = root + "/link.vok";
    // Several of the save's 1 MB pieces, and texts of different lengths.
    const std::string oldText(3 << 19, 'o');
    std::string newText;
    for (int i = 0; newText.size() < (5 << 19); ++i) {
        newText += "line " + std::to_string(i) + "\n";
    }
    int torn = 0, completed = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE("killed at call " + std::to_string(n));
        fs::remove(path);
        fs::remove(link);
        std::ofstream(path, std::ios::binary) << oldText;
        ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            kill_seam::KillAtCall(n);
            const CVokSaveResult r = VokSaveFile(path.c_str(), newText);
            ::_exit(r.Succeeded() && r.how == CVokSaveResult::writtenInPlace && r.recorded ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::string left = read(path);
        const bool killed = WIFSIGNALED(status);
        if (!killed) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_EQ(left, newText);
            EXPECT_EQ(filesIn(root), (std::vector<std::string>{"link.vok", "t.vok"}));
            EXPECT_GT(n, 4) << "the save made too few writes to be killed between them";
            break;
        }
        const bool wasTorn = left != oldText && left != newText;
        torn += wasTorn;
        const CVokRewriteCompletion c = VokCompleteInterruptedRewrite(link.c_str());
        completed += c == CVokRewriteCompletion::completed;
        const std::string after = read(path);
        EXPECT_TRUE(after == oldText || after == newText) << after.size();
        if (wasTorn) {
            EXPECT_EQ(c, CVokRewriteCompletion::completed);
            EXPECT_EQ(after, newText);
        }
        EXPECT_EQ(read(link), after);
        EXPECT_EQ(filesIn(root), (std::vector<std::string>{"link.vok", "t.vok"}));
        ASSERT_LT(n, 100) << "the save never finished";
    }
    EXPECT_GT(torn, 1) << "no kill fell into the rewrite itself";
    EXPECT_GE(completed, torn);
}

// Runs fn in a child process as the given user; its exit status, or 128 + the signal that
// ended it.
template <class Fn>
int runAs(uid_t uid, gid_t gid, Fn fn) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
            ::_exit(77);
        }
        ::_exit(fn());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// In a folder the user may not write, the record goes to the user's state folder: a kill at any
// write still leaves the old text, the new one, or what the next open completes.
TEST_F(SafeSave, AKillDuringARewriteInAFolderThatTakesNoFileIsCompletedFromTheStateFolder) {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr || ::geteuid() != 0) {
        GTEST_SKIP() << "needs root and an unprivileged account";
    }
    const std::string folder = root + "/locked";
    const std::string state = root + "/state";
    fs::create_directory(folder);
    fs::create_directory(state);
    ASSERT_EQ(::chown(state.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    const std::string path = folder + "/t.vok";
    const std::string oldText(3 << 19, 'o');
    std::string newText;
    for (int i = 0; newText.size() < (5 << 19); ++i) {
        newText += "line " + std::to_string(i) + "\n";
    }
    int torn = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE("killed at call " + std::to_string(n));
        std::ofstream(path, std::ios::binary | std::ios::trunc) << oldText;
        ASSERT_EQ(::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        const int saved = runAs(nobody->pw_uid, nobody->pw_gid, [&] {
            kill_seam::KillAtCall(n);
            const CVokSaveResult r = VokSaveFile(path.c_str(), newText);
            return r.Succeeded() && r.how == CVokSaveResult::writtenInPlace && r.recorded ? 0 : 1;
        });
        const std::string left = read(path);
        if (saved != 128 + SIGKILL) {
            ASSERT_EQ(saved, 0);
            EXPECT_EQ(left, newText);
            break;
        }
        torn += left != oldText && left != newText;
        EXPECT_EQ(runAs(nobody->pw_uid, nobody->pw_gid,
                        [&] {
                            VokCompleteInterruptedRewrite(path.c_str());
                            return 0;
                        }),
                  0);
        const std::string after = read(path);
        EXPECT_TRUE(after == oldText || after == newText) << after.size();
        if (left != oldText && left != newText) {
            EXPECT_EQ(after, newText);
        }
        EXPECT_TRUE(fs::is_empty(state + "/vok/rewrites"));
        ASSERT_LT(n, 100) << "the save never finished";
    }
    ::unsetenv("XDG_STATE_HOME");
    EXPECT_GT(torn, 1) << "no kill fell into the rewrite itself";
    EXPECT_EQ(fs::directory_iterator(folder)->path().filename(), "t.vok");
}

// A record is only acted on for the very file it names, once its writer is gone.
TEST_F(SafeSave, ARecordOfALiveWriterOrOfAnotherFileIsNotApplied) {
    const std::string path = root + "/t.vok";
    const std::string link = root + "/link.vok";
    std::ofstream(path, std::ios::binary) << kOld;
    ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
    // A record made by a child that is killed before it touches the file.
    const pid_t child = ::fork();
    if (child == 0) {
        kill_seam::KillAtCall(2); // the record's write done, killed at its flush
        VokSaveFile(path.c_str(), kNew);
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    const std::string record = root + "/.t.vok.vok-rewrite";
    ASSERT_TRUE(fs::exists(record));
    const std::string data = read(record);

    // The same record with a writer that still runs (this process's parent) is left alone.
    std::string live = data;
    const size_t pidAt = live.find("pid ") + 4;
    live.replace(pidAt, live.find('\n', pidAt) - pidAt, std::to_string(::getppid()));
    std::ofstream(record, std::ios::binary) << live;
    EXPECT_EQ(VokCompleteInterruptedRewrite(path.c_str()), CVokRewriteCompletion::none);
    EXPECT_EQ(read(path), kOld);

    // Once the file's name stands for another file, the record is dropped, the file untouched.
    std::ofstream(record, std::ios::binary) << data;
    fs::remove(path);
    std::ofstream(path, std::ios::binary) << kOld;
    EXPECT_EQ(VokCompleteInterruptedRewrite(path.c_str()), CVokRewriteCompletion::discarded);
    EXPECT_EQ(read(path), kOld);
    EXPECT_FALSE(fs::exists(record));

    // A record cut short is dropped too.
    std::ofstream(record, std::ios::binary) << data.substr(0, data.size() - 3);
    EXPECT_EQ(VokCompleteInterruptedRewrite(path.c_str()), CVokRewriteCompletion::discarded);
    EXPECT_FALSE(fs::exists(record));
}

// A writer killed while it writes the record's header leaves a record that names no writer: the
// next completion drops it, by either name of the file, unless a writer still holds it locked.
TEST_F(SafeSave, ARecordCutShortInItsHeaderIsDroppedUnlessItsWriterHoldsIt) {
    const std::string path = root + "/t.vok";
    const std::string link = root + "/link.vok";
    const std::string record = root + "/.t.vok.vok-rewrite";
    std::ofstream(path, std::ios::binary) << kOld;
    ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
    const std::string header = "VOK-REWRITE 1\npid 12345\ndevice 1\ninode 2\nsize 3\n";
    for (const size_t cut : {size_t{0}, size_t{7}, size_t{18}, header.size()}) {
        SCOPED_TRACE(cut);
        std::ofstream(record, std::ios::binary | std::ios::trunc) << header.substr(0, cut);
        {
            // The writer's lock, on a description of its own as the writer's is.
            const int writer = ::open(record.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(writer, 0);
            ASSERT_EQ(::flock(writer, LOCK_EX), 0);
            EXPECT_EQ(VokCompleteInterruptedRewrite(path.c_str()), CVokRewriteCompletion::none);
            EXPECT_TRUE(fs::exists(record));
            ::close(writer);
        }
        EXPECT_EQ(VokCompleteInterruptedRewrite(cut % 2 == 0 ? path.c_str() : link.c_str()),
                  CVokRewriteCompletion::discarded);
        EXPECT_FALSE(fs::exists(record));
        EXPECT_EQ(read(path), kOld);
    }
    // Beside a file that is another one, the record is not that file's to drop.
    const std::string other = root + "/other.vok";
    std::ofstream(other, std::ios::binary) << kOld;
    ASSERT_EQ(::link(other.c_str(), (root + "/other2.vok").c_str()), 0);
    std::ofstream(record, std::ios::binary) << header.substr(0, 7);
    EXPECT_EQ(VokCompleteInterruptedRewrite(other.c_str()), CVokRewriteCompletion::none);
    EXPECT_TRUE(fs::exists(record));
    fs::remove(record);
    // And a save after it goes as ever.
    const CVokSaveResult r = VokSaveFile(path.c_str(), kNew);
    EXPECT_TRUE(r.Succeeded() && r.how == CVokSaveResult::writtenInPlace && r.recorded);
    EXPECT_EQ(read(link), kNew);
}

// A new copy carries the file's extended attributes; where it cannot, the file is written in
// place and keeps them by being itself.
TEST_F(SafeSave, ExtendedAttributesSurviveTheSave) {
    const std::string path = root + "/t.vok";
    std::ofstream(path, std::ios::binary) << kOld;
    const std::string value = "kept\0value"s;
    if (::setxattr(path.c_str(), "user.vok.note", value.data(), value.size(), 0) != 0) {
        GTEST_SKIP() << "the temporary folder takes no user attributes: " << std::strerror(errno);
    }
    ASSERT_EQ(::setxattr(path.c_str(), "user.empty", "", 0, 0), 0);
    const CVokSaveResult r = VokSaveFile(path.c_str(), kNew);
    ASSERT_TRUE(r.Succeeded()) << VokSaveFailureText(r, path.c_str()).str();
    EXPECT_EQ(r.how, CVokSaveResult::replaced);
    EXPECT_EQ(read(path), kNew);
    char got[64];
    const ssize_t n = ::getxattr(path.c_str(), "user.vok.note", got, sizeof got);
    ASSERT_GE(n, 0) << std::strerror(errno);
    EXPECT_EQ(std::string(got, static_cast<size_t>(n)), value);
    EXPECT_EQ(::getxattr(path.c_str(), "user.empty", got, sizeof got), 0);
}

} // namespace
