/*
 * Checks the ways a file gets written: CVokFileOutput, a stream over an open CFile, and
 * VokWriteFileAtomically and VokWriteFileStreamed, which hand a stream to a callback. The tests
 * look at the content afterwards and, for the latter two, mostly also count the folder's entries,
 * so that a scratch copy left beside the target shows up. Failures come from real conditions, such
 * as a full device or a missing folder, and in the last test from substituted system calls, which
 * have to be taken out again.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "vok/file/file_output.h"
#include "vok/file/safe_save.h"

namespace fs = std::filesystem;

namespace {

class FileOutput : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's final name over the X's, so the template has to be a
        // writable array.
        char tmpl[] = "/tmp/vok-output-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }
    // A file that cannot be opened reads as an empty string, so a comparison with any other text
    // fails for a missing file as well.
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Counts only what lies directly in dir: a subfolder is one entry, whatever it holds.
    size_t entries() const {
        return static_cast<size_t>(
            std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
    std::string dir;
};

TEST_F(FileOutput, WritesEveryByteThroughTheBuffer) {
    const std::string path = dir + "/a";
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
    std::string big(200000, 'x');
    {
        // The block ends the stream's life before the CFile under it is closed.
        CVokFileOutput out(file);
        out << "head\n" << big << 'y';
        EXPECT_TRUE(out.Finish());
    }
    file.Close();
    EXPECT_EQ(read(path), "head\n" + big + "y");
}

TEST_F(FileOutput, ReportsAFullDevice) {
    CFile file;
    // Writes to /dev/full fail with ENOSPC, which has to come out as diskFull. The failure is
    // asked for at Finish, since bytes held in a buffer may not reach the device before then.
    ASSERT_TRUE(file.Open("/dev/full", CFile::modeWrite));
    CVokFileOutput out(file);
    out << std::string(100000, 'x');
    EXPECT_FALSE(out.Finish());
    EXPECT_EQ(out.GetError().m_cause, CFileException::diskFull);
}

TEST_F(FileOutput, AtomicWriteReplacesTheFileWhole) {
    const std::string path = dir + "/t.vok";
    std::ofstream(path) << "old";
    // 0604 is a mode that a new file would not get under the usual umasks, so finding it
    // afterwards shows that it was carried over from the old file.
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    CFileException error;
    EXPECT_TRUE(VokWriteFileAtomically(
        path.c_str(), [](std::ostream& out) { out << "new text"; }, &error));
    EXPECT_EQ(read(path), "new text");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    EXPECT_EQ(entries(), 1u);

    const std::string fresh = dir + "/fresh.vok";
    EXPECT_TRUE(VokWriteFileAtomically(
        fresh.c_str(), [](std::ostream& out) { out << "x"; }, &error));
    EXPECT_EQ(read(fresh), "x");
}

// A rename onto the link's own path would leave a plain file there and the old text in the target,
// so both the link and the target are checked.
TEST_F(FileOutput, AtomicWriteThroughALinkReplacesItsTargetAndKeepsTheLink) {
    fs::create_directory(dir + "/real");
    const std::string target = dir + "/real/t.vok";
    std::ofstream(target) << "old";
    const std::string link = dir + "/link.vok";
    fs::create_symlink(target, link);
    CFileException error;
    EXPECT_TRUE(VokWriteFileAtomically(
        link.c_str(), [](std::ostream& out) { out << "new"; }, &error));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read(target), "new");
    // entries() does not look into subfolders, so the target's folder is counted here.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/real"), fs::directory_iterator()), 1);
}

TEST_F(FileOutput, FailedAtomicWriteLeavesTheOldFileAndNoLeftovers) {
    // A folder in the file's place cannot be replaced by a file, whoever runs the test.
    const std::string path = dir + "/taken";
    fs::create_directory(path);
    std::ofstream(path + "/inside") << "keep";
    CFileException error;
    EXPECT_FALSE(VokWriteFileAtomically(
        path.c_str(), [](std::ostream& out) { out << "new"; }, &error));
    EXPECT_NE(error.m_cause, CFileException::none);
    // The error names the path the caller gave, not that of a scratch copy.
    EXPECT_STREQ(error.m_strFileName, path.c_str());
    EXPECT_EQ(read(path + "/inside"), "keep");
    EXPECT_EQ(entries(), 1u);

    CFileException noFolder;
    EXPECT_FALSE(
        VokWriteFileAtomically((dir + "/no/such/t.vok").c_str(), [](std::ostream&) {}, &noFolder));
    EXPECT_EQ(noFolder.m_cause, CFileException::fileNotFound);
}

// A text of several of the save's megabyte pieces, made in small steps and one large one.
std::string streamedText() {
    std::string text;
    // Numbered lines up to 2.5 MiB differ from one another, so a piece lost or out of place
    // changes the text; 1.5 MiB of one letter then follow in a single append.
    for (int i = 0; text.size() < (size_t{5} << 20) / 2; ++i) {
        text += "line " + std::to_string(i) + "\n";
    }
    text += std::string((size_t{3} << 20) / 2, 'z');
    return text;
}

TEST_F(FileOutput, StreamedWriteReplacesOrWritesInPlaceTheWholeText) {
    const std::string text = streamedText();
    auto write = [&](std::ostream& out) {
        const size_t half = text.size() / 2;
        // The first half goes out in writes of 1000 bytes, the last one cut so as not to pass
        // half; the rest, about 2 MiB, is a single write larger than one piece.
        for (size_t at = 0; at < half; at += 1000) {
            out.write(text.data() + at,
                      static_cast<std::streamsize>(std::min<size_t>(1000, half - at)));
        }
        out << text.substr(half);
        return true;
    };
    const std::string path = dir + "/t.vok";
    std::ofstream(path) << "old";
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    CFileException error;
    // Starts as true, so the check below shows that the call itself clears it.
    bool abandoned = true;
    EXPECT_TRUE(VokWriteFileStreamed(path.c_str(), write, &error, &abandoned));
    EXPECT_FALSE(abandoned);
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text.
    EXPECT_TRUE(read(path) == text);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    EXPECT_EQ(entries(), 1u);

    // A second hard link keeps the file from being replaced: it is written in place.
    const std::string other = dir + "/other.vok";
    ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
    // A file written in place keeps its old length unless it is cut, so a text a third as long
    // shows whether a tail of the old one stays behind.
    const std::string shorter = text.substr(0, text.size() / 3);
    EXPECT_TRUE(VokWriteFileStreamed(
        path.c_str(), [&](std::ostream& out) { return static_cast<bool>(out << shorter); }, &error,
        &abandoned));
    // Read through the second name: a replacement of path would have left the old text there.
    EXPECT_TRUE(read(other) == shorter);
    EXPECT_EQ(entries(), 2u);
}

TEST_F(FileOutput, AbandonedOrFailedStreamedWriteLeavesTheOldFile) {
    const std::string text = streamedText();
    const std::string path = dir + "/t.vok";
    const std::string other = dir + "/other.vok";
    // The linked round comes last because its second name stays in the folder until it is removed
    // below.
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "written in place" : "replaced");
        std::ofstream(path) << "old";
        if (linked) {
            ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
        }
        CFileException error;
        bool abandoned = false;
        EXPECT_FALSE(VokWriteFileStreamed(
            path.c_str(),
            [&](std::ostream& out) {
                // The callback writes the whole text before it returns false, so the old content
                // has to survive a refusal that comes at the very end, also where the file would
                // be written in place.
                out << text;
                return false;
            },
            &error, &abandoned));
        EXPECT_TRUE(abandoned);
        EXPECT_EQ(read(path), "old");
        EXPECT_EQ(entries(), linked ? 2u : 1u);
    }
    // With one name left, the next write goes by way of a new copy again.
    fs::remove(other);

    // The device fills up in the third piece of the new copy.
    static int writes;
    writes = 0;
    static const CVokSaveSeam full{[](const char* p, int flags) { return ::open(p, flags); },
                                   [](int fd, const void* data, size_t size, off_t at) -> ssize_t {
                                       // The first two writes reach the real pwrite; the third
                                       // fails as the system call would, with -1 and errno set.
                                       if (++writes == 3) {
                                           errno = ENOSPC;
                                           return -1;
                                       }
                                       return ::pwrite(fd, data, size, at);
                                   },
                                   ::fsync};
    VokSetSaveSeam(&full);
    CFileException error;
    bool abandoned = true;
    const BOOL written = VokWriteFileStreamed(
        path.c_str(), [&](std::ostream& out) { return static_cast<bool>(out << text); }, &error,
        &abandoned);
    // The seam applies to later saves too, so it is taken out before any check.
    VokSetSaveSeam(nullptr);
    EXPECT_FALSE(written);
    // A failing device is not an abandoned write: the callback agreed, and the error carries the
    // cause.
    EXPECT_FALSE(abandoned);
    EXPECT_EQ(error.m_cause, CFileException::diskFull);
    EXPECT_EQ(read(path), "old");
    EXPECT_EQ(entries(), 1u);
}

} // namespace
