/*
 * Tests the store that keeps recovery copies of edited tables, and the file comparison that tells
 * whether a table changed on disk. A copy is written under an id into a folder, is listed only
 * while no process holds that id's lock, and is removed by the same id. The fixture gives each
 * test its own root folder, and file times are set by hand, so that no test has to wait for the
 * clock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "scoped_env.h"
#include "vok/file/file_identity.h"
#include "vok/file/recovery_store.h"

namespace fs = std::filesystem;

namespace {

// Binary and by iterator, so zero bytes and line ends come back as stored. A file that cannot be
// opened reads as an empty text.
std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before a
// caller sets its time or renames it.
void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class RecoveryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run side by side out of each other's
        // folders.
        m_root = fs::temp_directory_path() /
                 ("vok-recovery-test-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        // Only named here, not created: making the missing levels is left to the store.
        m_folder = (m_root / "state" / "vok" / "recovery").string();
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path m_root;
    std::string m_folder;
};

} // namespace

TEST_F(RecoveryStoreTest, FolderIsTheXdgStateHomeElseTheHomesLocalState) {
    struct Case {
        std::optional<std::string> state;
        std::optional<std::string> home;
        std::string folder;
    };
    // An empty XDG_STATE_HOME counts like none, and with neither variable the folder is an empty
    // string.
    const Case cases[] = {
        {"/s/state", "/h", "/s/state/vok/recovery"},
        // A relative XDG path does not count.
        {"relative", "/h", "/h/.local/state/vok/recovery"},
        {std::nullopt, "/h", "/h/.local/state/vok/recovery"},
        {"", "/h", "/h/.local/state/vok/recovery"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        ScopedEnv state("XDG_STATE_HOME", c.state);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(VokRecoveryFolder(), c.folder);
    }
}

TEST_F(RecoveryStoreTest, ACopyIsFoundWithItsFileOnlyOnceNoProcessHoldsItsLock) {
    // The line feed in the name checks that the path comes back whole although the note is made of
    // lines.
    const std::string file = (m_root / "odd\nname.vok").string();
    write(file, "old");
    // The length is given because a plain C string would end at the zero byte. The 32 bytes are
    // the first line's 30, the zero and the x, so the text also lacks a final line end.
    const std::string text = std::string("FILE_TYPE = MULTI_PHYS_TABLE;\n\0x\n", 32);
    const std::string id = VokNewRecoveryId();
    {
        // The inner block ends the lock's life before the copies are listed again.
        CVokRecoveryLock lock;
        ASSERT_TRUE(lock.Acquire(m_folder, id));
        std::string error;
        ASSERT_TRUE(VokWriteRecoveryCopy(m_folder, id, file, text, &error)) << error;
        // Its writer runs: nobody else may take the copy.
        EXPECT_TRUE(VokFindLeftRecoveryCopies(m_folder).empty());
        CVokRecoveryLock other;
        // The second attempt comes from the same process, so a lock that excludes only other
        // processes would not pass. The next check shows that the failed attempt left the holder's
        // process id in the lock file.
        EXPECT_FALSE(other.Acquire(m_folder, id));
        EXPECT_EQ(read(m_folder + "/" + id + ".lock"), std::to_string(::getpid()) + "\n");
    }
    const auto copies = VokFindLeftRecoveryCopies(m_folder);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].id, id);
    EXPECT_EQ(copies[0].filePath, file);
    EXPECT_EQ(copies[0].pid, ::getpid());
    EXPECT_EQ(read(copies[0].tablePath), text);
    // The mask drops the set-id and sticky bits, leaving read, write and search for the owner
    // alone.
    EXPECT_EQ(fs::status(m_folder).permissions() & fs::perms::all, fs::perms::owner_all);

    VokRemoveRecoveryCopy(m_folder, id);
    EXPECT_TRUE(VokFindLeftRecoveryCopies(m_folder).empty());
    // An empty folder means that the note and the lock file went along with the table.
    EXPECT_TRUE(fs::is_empty(m_folder));
}

TEST_F(RecoveryStoreTest, CopiesComeNewestFirstAndKnowWhetherTheyAreNewerThanTheirFile) {
    const std::string file = (m_root / "t.vok").string();
    write(file, "saved");
    const std::string older = VokNewRecoveryId();
    const std::string newer = VokNewRecoveryId();
    ASSERT_TRUE(VokWriteRecoveryCopy(m_folder, older, "", "untitled", nullptr));
    const auto t0 = fs::last_write_time(file);
    // The times are set apart from t0, the file's own: this copy lies two hours before it and the
    // other five seconds after. Moving the file to t0 + 10 s below then makes the second copy the
    // older one.
    fs::last_write_time(m_folder + "/" + older + ".vok", t0 - std::chrono::hours(2));
    ASSERT_TRUE(VokWriteRecoveryCopy(m_folder, newer, file, "edited", nullptr));
    fs::last_write_time(m_folder + "/" + newer + ".vok", t0 + std::chrono::seconds(5));

    auto copies = VokFindLeftRecoveryCopies(m_folder);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].id, newer);
    EXPECT_TRUE(copies[0].NewerThanFile());
    EXPECT_EQ(copies[1].id, older);
    EXPECT_TRUE(copies[1].filePath.empty());
    // An untitled table has no file to be older than.
    EXPECT_TRUE(copies[1].NewerThanFile());

    // Saved (by someone) after the copy was written: the copy is not worth offering.
    fs::last_write_time(file, t0 + std::chrono::seconds(10));
    copies = VokFindLeftRecoveryCopies(m_folder);
    EXPECT_FALSE(copies[0].NewerThanFile());
    // A file that is gone leaves the copy as all there is.
    fs::remove(file);
    copies = VokFindLeftRecoveryCopies(m_folder);
    EXPECT_TRUE(copies[0].NewerThanFile());
}

TEST_F(RecoveryStoreTest, APartlyWrittenCopyWithoutItsNoteIsNotOffered) {
    const std::string id = VokNewRecoveryId();
    // Made by hand, since this test never calls the store's own write.
    fs::create_directories(m_folder);
    write(m_folder + "/" + id + ".vok", "half a ta");
    EXPECT_TRUE(VokFindLeftRecoveryCopies(m_folder).empty());
    // A file= line is not enough: a note that begins with something else does not count.
    write(m_folder + "/" + id + ".note", "something else\nfile=/x");
    EXPECT_TRUE(VokFindLeftRecoveryCopies(m_folder).empty());
}

TEST_F(RecoveryStoreTest, AFolderThatCannotBeMadeFailsTheWriteWithTheCause) {
    // A plain file in the path's place stops the folder from being made whatever rights the user
    // has, even for root.
    write((m_root / "state").string(), "a file where the folder would go");
    std::string error;
    EXPECT_FALSE(VokWriteRecoveryCopy(m_folder, VokNewRecoveryId(), "", "t", &error));
    EXPECT_NE(error.find(m_folder), std::string::npos) << error;
    CVokRecoveryLock lock;
    EXPECT_FALSE(lock.Acquire(m_folder, "x"));
}

TEST_F(RecoveryStoreTest, FileComparisonTellsChangedBytesFromATouchOrAnEqualReplacement) {
    const std::string file = (m_root / "t.vok").string();
    write(file, "abc\n");
    const CVokFileIdentity known = VokReadFileIdentity(file);
    ASSERT_TRUE(known.exists);
    EXPECT_EQ(known.hash, VokHashBytes("abc\n"));
    EXPECT_EQ(VokFileIdentityOf(file, "abc\n").hash, known.hash);

    struct Case {
        const char* name;
        // A plain function pointer suffices, as none of the lambdas captures anything.
        void (*change)(const std::string& file);
        VokFileChange expected;
    };
    const Case cases[] = {
        {"untouched", [](const std::string&) {}, VokFileChange::unchanged},
        {"touched",
         [](const std::string& f) {
             fs::last_write_time(f, fs::last_write_time(f) + std::chrono::seconds(3));
         },
         VokFileChange::unchanged},
        {"same bytes renamed over it",
         [](const std::string& f) {
             // The rename puts a different file under the name, so a new inode alone must not
             // count as a change.
             write(f + ".new", "abc\n");
             fs::rename(f + ".new", f);
         },
         VokFileChange::unchanged},
        {"other bytes of the same size, same time",
         [](const std::string& f) {
             const auto t = fs::last_write_time(f);
             write(f, "abd\n");
             fs::last_write_time(f, t + std::chrono::seconds(1));
         },
         VokFileChange::changed},
        {"longer", [](const std::string& f) { write(f, "abc\ndef\n"); }, VokFileChange::changed},
        {"deleted", [](const std::string& f) { fs::remove(f); }, VokFileChange::removed},
        {"renamed away", [](const std::string& f) { fs::rename(f, f + ".old"); },
         VokFileChange::removed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, because the one before may have changed, deleted or renamed
        // the file.
        write(file, "abc\n");
        const CVokFileIdentity before = VokReadFileIdentity(file);
        c.change(file);
        CVokFileIdentity now;
        EXPECT_EQ(VokCompareFile(file, before, &now), c.expected);
        // The identity handed back must be filled in for a removed file too, with exists false.
        EXPECT_EQ(now.exists, c.expected != VokFileChange::removed);
        // Clears what the renaming case leaves; where there is no such file, remove just returns
        // false.
        fs::remove(file + ".old");
    }
    // A file that was not there before and is now counts as changed.
    write(file, "abc\n");
    EXPECT_EQ(VokCompareFile(file, CVokFileIdentity{}), VokFileChange::changed);

    // A file read in pieces hashes as its text does whole, and one changed byte anywhere shows.
    std::string large(3 * 1024 * 1024 + 13, 'x');
    // The letters vary with the position (a at 0, t at 97, m at 194), so pieces hashed in the
    // wrong order would show.
    for (size_t i = 0; i < large.size(); i += 97) {
        large[i] = static_cast<char>('a' + i % 26);
    }
    write(file, large);
    const CVokFileIdentity whole = VokReadFileIdentity(file);
    EXPECT_EQ(whole.hash, VokHashBytes(large));
    // The first byte, one just past the first megabyte and the last one, which lies in the 13
    // bytes after the third megabyte.
    for (const size_t at : {size_t{0}, size_t{1024 * 1024 + 3}, large.size() - 1}) {
        SCOPED_TRACE(at);
        std::string changed = large;
        // The large text holds only small letters, so this always changes a byte.
        changed[at] = '#';
        write(file, changed);
        EXPECT_NE(VokReadFileIdentity(file).hash, whole.hash);
        EXPECT_EQ(VokReadFileIdentity(file).hash, VokHashBytes(changed));
    }
}
