/*
 * Tests runtime class information, files on disk, the in-memory shared file and the routing of
 * message boxes. The file tests work in a temporary directory that is made and removed around each
 * of them. Failures are read from an exception object passed to the call, not caught. The message
 * box tests swap a handler that is shared by the whole program and put the former one back.
 */
#include "afx/core/file.h"
#include "afx/core/object.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Has class information but cannot be created from it, unlike Dog. The macro in the class declares
// the information, and its partner outside defines it and names the base class, which links the
// chain that IsKindOf follows.
class Animal : public CObject {
    DECLARE_DYNAMIC(Animal)
};
IMPLEMENT_DYNAMIC(Animal, CObject)

class Dog : public Animal {
    DECLARE_DYNCREATE(Dog)
};
IMPLEMENT_DYNCREATE(Dog, Animal)

class Plain : public CObject {};

TEST(RuntimeClass, KnowsItsBasesAndCreatesByClass) {
    Dog dog;
    EXPECT_TRUE(dog.IsKindOf(RUNTIME_CLASS(Animal)));
    EXPECT_TRUE(dog.IsKindOf(RUNTIME_CLASS(CObject)));
    Animal animal;
    EXPECT_FALSE(animal.IsKindOf(RUNTIME_CLASS(Dog)));
    EXPECT_STREQ(dog.GetRuntimeClass()->m_lpszClassName, "Dog");
    // A class without its own information reports its base's.
    Plain plain;
    EXPECT_EQ(plain.GetRuntimeClass(), RUNTIME_CLASS(CObject));

    // Only a class declared with DYNCREATE can make objects; for the others the call returns null.
    EXPECT_EQ(RUNTIME_CLASS(Animal)->CreateObject(), nullptr);
    CObject* made = RUNTIME_CLASS(Dog)->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(Dog)));
    // The created object belongs to the caller.
    delete made;
    EXPECT_EQ(CRuntimeClass::FromName("Dog"), RUNTIME_CLASS(Dog));
    // Animal has class information, yet the lookup by name does not find it, while the creatable
    // Dog is found.
    EXPECT_EQ(CRuntimeClass::FromName("Animal"), nullptr);
    // The cast checks the real type of the object and gives null on a mismatch.
    EXPECT_EQ(DYNAMIC_DOWNCAST(Dog, static_cast<CObject*>(&animal)), nullptr);
}

class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp puts the chosen name in place of the X characters.
        char tmpl[] = "/tmp/vok-file-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        // Deleting entries needs write and search permission on the directory, so both are
        // restored first.
        chmod(dir.c_str(), 0700);
        std::filesystem::remove_all(dir);
    }
    std::string dir;
};

TEST_F(FileTest, WritesReadsAndReportsLength) {
    const std::string path = dir + "/a.bin";
    CFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
    ASSERT_TRUE(f.Write("ab\ncd", 5));
    ASSERT_TRUE(f.Flush());
    EXPECT_EQ(f.GetLength(), 5u);
    ASSERT_TRUE(f.Close());
    // The name is still known after closing, and the same object can be opened again.
    EXPECT_STREQ(f.GetFileName(), "a.bin");

    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead));
    char buf[16] = {};
    // Asks for 16 bytes and gets the 5 that exist; a short read is no error.
    EXPECT_EQ(f.Read(buf, sizeof buf), 5u);
    EXPECT_EQ(std::string(buf, 5), "ab\ncd");
}

TEST_F(FileTest, OpenReportsTheCause) {
    struct Case {
        std::string path;
        UINT flags;
        int cause;
    };
    const std::string ro = dir + "/ro";
    // Mode 0500 lets the owner list and enter the directory but not create files in it.
    ASSERT_EQ(mkdir(ro.c_str(), 0500), 0);
    // A missing parent directory counts as file not found even when creating, and opening a
    // directory as a file counts as access denied.
    std::vector<Case> cases = {
        {dir + "/missing", CFile::modeRead, CFileException::fileNotFound},
        {dir + "/no/such/dir/x", CFile::modeCreate | CFile::modeWrite,
         CFileException::fileNotFound},
        {dir, CFile::modeRead, CFileException::accessDenied},
    };
    // Root is not bound by the permission bits, so this case would open the file and fail the
    // test.
    if (geteuid() != 0) {
        cases.push_back(
            {ro + "/x", CFile::modeCreate | CFile::modeWrite, CFileException::accessDenied});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CFile f;
        CFileException e;
        EXPECT_FALSE(f.Open(c.path.c_str(), c.flags, &e));
        EXPECT_EQ(e.m_cause, c.cause);
        EXPECT_STREQ(e.m_strFileName, c.path.c_str());
        EXPECT_FALSE(e.GetErrorMessage().IsEmpty());
    }
}

TEST_F(FileTest, RemoveAndRename) {
    const std::string a = dir + "/a", b = dir + "/b";
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is renamed.
    std::ofstream(a) << "x";
    EXPECT_TRUE(CFile::Rename(a.c_str(), b.c_str()));
    EXPECT_FALSE(CFile::Exists(a.c_str()));
    EXPECT_TRUE(CFile::Exists(b.c_str()));
    EXPECT_TRUE(CFile::Remove(b.c_str()));
    CFileException e;
    EXPECT_FALSE(CFile::Remove(b.c_str(), &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
}

TEST(SharedFile, HandsItsBlockOverAndBack) {
    CSharedFile out;
    ASSERT_TRUE(out.Write("hello", 5));
    // Writing after a seek overwrites in place: the second letter changes and the length stays 5.
    out.Seek(1, CFile::begin);
    ASSERT_TRUE(out.Write("E", 1));
    // Detaching hands the block to the caller and leaves the file object empty.
    HGLOBAL h = out.Detach();
    EXPECT_EQ(out.GetLength(), 0u);
    CSharedFile in;
    in.SetHandle(h);
    char buf[8] = {};
    // Reading starts at the beginning of the block, although the writer last stood behind the
    // second byte. Of the 8 bytes asked for 5 exist, and the zeroed buffer ends the text.
    EXPECT_EQ(in.Read(buf, 8), 5u);
    EXPECT_EQ(std::string(buf), "hEllo");
    EXPECT_EQ(in.Read(buf, 8), 0u);
    delete h;
}

} // namespace

#include "afx/core/message_box.h"

namespace {

// The handler is a plain function without a context argument, so it leaves what it was given in
// these variables.
std::string lastText;
UINT lastType = 0;
int recordingHandler(const char* text, UINT type, UINT) {
    lastText = text;
    lastType = type;
    // Differs from the IDOK of the default, which shows whose answer came back.
    return IDCANCEL;
}

TEST(CoreMessageBox, GoesToTheInstalledHandler) {
    // Installing a handler returns the one it replaces; it is kept so that it can be restored
    // below.
    AfxMessageBoxHandler before = AfxSetCoreMessageBoxHandler(recordingHandler);
    EXPECT_EQ(AfxCoreMessageBox("Failed", MB_OK | MB_ICONERROR), IDCANCEL);
    EXPECT_EQ(lastText, "Failed");
    EXPECT_EQ(lastType, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_EQ(AfxSetCoreMessageBoxHandler(before), recordingHandler);
    testing::internal::CaptureStderr();
    // Without the recording handler the text goes to stderr with a line feed, and the answer is
    // IDOK.
    EXPECT_EQ(AfxCoreMessageBox("to stderr"), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\n");
}

} // namespace
