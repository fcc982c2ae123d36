/*
 * Checks how an installation root is worked out from an executable's path, and how places inside
 * that installation become absolute paths. The table and the FindInstallation tests pass made-up
 * paths to VokFindInstallation, so no executable has to exist at them. The InstPath tests ask
 * about a running program instead: first this test program itself, then a copy of the probe
 * started as a child process, because the answer depends on where the executable lies.
 */
#include <gtest/gtest.h>
#include <string>

#include "services/lom.h"
#include "services_test_util.h"

namespace {

struct FindCase {
    const char* name;
    const char* exe;    // relative to the temporary folder, or absolute when it starts with "/"
    const char* marker; // text of <tmp>/app/vok-build-tree, or nullptr for none
    bool found;
    const char* root; // relative to the temporary folder
    bool buildTree;
    const char* source;
};

// The root is what remains after two components come off the path: <tmp>/app/bin/vok gives
// <tmp>/app, where the marker is looked for. In the last row <tmp>/app/vok gives <tmp>, so the
// marker in app lies beside the executable and is ignored.
const FindCase kFindCases[] = {
    {"InstalledPrefixIsTheFolderAboveBin", "app/bin/vok", nullptr, true, "app", false, ""},
    {"MarkerMakesABuildTree", "app/bin/vok", "source=/src/vok\nbook.vok=/src/vok/docs/manual\n",
     true, "app", true, "/src/vok"},
    {"MarkerWithCrLfLineEnds", "app/bin/vok", "# comment\r\nsource=/src/vok\r\n", true, "app", true,
     "/src/vok"},
    {"MarkerWithoutSourceIsNoBuildTree", "app/bin/vok", "# nothing here\nbook.vok=/x\n", true,
     "app", false, ""},
    {"MarkerBesideTheExecutableDoesNotCount", "app/vok", "source=/x\n", true, "", false, ""},
};

class FindInstallationTest : public testing::TestWithParam<FindCase> {};

TEST_P(FindInstallationTest, FindsRootAndKind) {
    const FindCase& c = GetParam();
    TempDir tmp;
    if (c.marker != nullptr) {
        WriteFile(tmp.path() + "/app/vok-build-tree", c.marker);
    }
    CVokInstallation inst;
    ASSERT_EQ(VokFindInstallation(CString(tmp.path() + "/" + c.exe), inst) != FALSE, c.found);
    // An empty root stands for the temporary folder itself; joining it like the others would leave
    // a trailing slash and the comparison would fail.
    const std::string root = *c.root != '\0' ? tmp.path() + "/" + c.root : tmp.path();
    EXPECT_EQ(inst.m_strRoot.str(), root);
    EXPECT_EQ(inst.m_bBuildTree != FALSE, c.buildTree);
    EXPECT_EQ(inst.m_strSourceDir.str(), c.source);
}

// The name field becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, FindInstallationTest, testing::ValuesIn(kFindCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FindInstallation, MarkerListsTheBuildTreeBooks) {
    TempDir tmp;
    WriteFile(tmp.path() + "/vok-build-tree",
              "source=/src\nbook.vok=/src/docs/manual\nbook.extra=/elsewhere/book\n");
    CVokInstallation inst;
    ASSERT_TRUE(VokFindInstallation(CString(tmp.path() + "/bin/vok"), inst));
    // The books keep the order of their lines, and the "book." prefix is cut from the key. The
    // size is asserted first because the lines below index the list.
    ASSERT_EQ(inst.m_books.size(), 2u);
    EXPECT_EQ(inst.m_books[0].first, "vok");
    EXPECT_EQ(inst.m_books[0].second, "/src/docs/manual");
    EXPECT_EQ(inst.m_books[1].first, "extra");
    EXPECT_EQ(inst.m_books[1].second, "/elsewhere/book");
}

TEST(FindInstallation, RefusesPathsWithoutAFolderAboveTheExecutable) {
    CVokInstallation inst;
    // Each refused path runs out before two components can be removed with a folder left over:
    // "bin/vok" has nothing above bin, and "/vok" has no folder but the file system root.
    EXPECT_FALSE(VokFindInstallation(CString("vok"), inst));
    EXPECT_FALSE(VokFindInstallation(CString("bin/vok"), inst));
    EXPECT_FALSE(VokFindInstallation(CString("/vok"), inst));
    EXPECT_FALSE(VokFindInstallation(CString(""), inst));
    ASSERT_TRUE(VokFindInstallation(CString("/bin/vok"), inst));
    EXPECT_EQ(inst.m_strRoot, ""); // places join to "/share/..."
}

// This test program runs from the build tree's bin folder.
TEST(InstPath, FromTheBuildTreeAnswersWithTheBuildTree) {
    CVokInstallation inst;
    ASSERT_TRUE(VokCurrentInstallation(inst));
    EXPECT_TRUE(inst.m_bBuildTree);
    EXPECT_EQ(inst.m_strSourceDir.str(), VOK_SOURCE_DIR);
    const char* pszDoc = lomGetInstPath("/share/fet/doc");
    ASSERT_NE(pszDoc, nullptr);
    EXPECT_STREQ(pszDoc, VOK_BINARY_DIR "/share/fet/doc");
    // The slash at the end of the place is dropped from the answer.
    const char* pszTool = lomGetInstPath("/tools/bin/lomdoc/");
    ASSERT_NE(pszTool, nullptr);
    EXPECT_STREQ(pszTool, VOK_BINARY_DIR "/tools/bin/lomdoc");
    EXPECT_STREQ(pszDoc, VOK_BINARY_DIR "/share/fet/doc"); // earlier answers stay valid
    EXPECT_STREQ(lomGetInstPath("/"), VOK_BINARY_DIR);
}

TEST(InstPath, RefusesPlacesOutsideTheInstallation) {
    // A ".." component is refused outright instead of being worked out: "/a/.." would come back to
    // the root and still gets nullptr. "share/doc" fails for want of a leading slash.
    for (const char* pszPlace : {"share/doc", "", "/..", "/share/../../etc", "/a/.."}) {
        SCOPED_TRACE(pszPlace);
        EXPECT_EQ(lomGetInstPath(pszPlace), nullptr);
    }
    EXPECT_EQ(lomGetInstPath(nullptr), nullptr);
    EXPECT_NE(lomGetInstPath("/share/..doc"), nullptr); // only a whole ".." component leaves
}

TEST(InstPath, FromAFakedInstallationAnswersWithItsPrefix) {
    TempDir tmp;
    // The blank in the prefix has to come through to the printed path unchanged.
    const std::string prefix = tmp.path() + "/Vok Install";
    CopyExecutable(VOK_SERVICES_PROBE, prefix + "/bin/vok");
    int status = -1;
    const std::string out = RunProgram({prefix + "/bin/vok", "lom", "/share/fet/doc"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, prefix + "/share/fet/doc\n");
}

TEST(InstPath, FakedBuildTreeAnswersWithTheBuildTree) {
    TempDir tmp;
    // The source folder need not exist: the answer is built on the folder that holds the marker,
    // not on the one it names.
    WriteFile(tmp.path() + "/vok-build-tree", "source=/somewhere\n");
    CopyExecutable(VOK_SERVICES_PROBE, tmp.path() + "/bin/vok");
    const std::string out =
        RunProgram({tmp.path() + "/bin/vok", "lom", "/tools/bin/lomdoc"}, nullptr);
    EXPECT_EQ(out, tmp.path() + "/tools/bin/lomdoc\n");
}

} // namespace
