/*
 * Checks a list of recently used files by itself, without starting the application: first its
 * order, limit and treatment of duplicates, then how a path is shortened for display.
 */
#include <gtest/gtest.h>

#include "afx/ui/recent_file_list.h"

namespace {

// The list grows as a; b a; a b; c a b; d c a. At the limit of 3 the oldest entry, b, drops out,
// and the empty path adds nothing.
TEST(RecentFileList, NewestFirstWithoutDuplicatesAndBounded) {
    CRecentFileList list(0xE110, "Recent File List", "File%d", 3);
    list.Add("/data/a.names");
    list.Add("/data/b.names");
    list.Add("/data/./a.names"); // the same file spelled differently moves to the top
    list.Add("/data/c.names");
    list.Add("/data/d.names");
    list.Add("");
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[0], "/data/d.names");
    EXPECT_EQ(list[1], "/data/c.names");
    EXPECT_EQ(list[2], "/data/a.names");
    list.Remove(1);
    // An index past the end changes nothing.
    list.Remove(7);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[1], "/data/a.names");
    EXPECT_EQ(list.EntryName(0), "File1");
}

TEST(RecentFileList, DisplayNames) {
    struct Case {
        const char* path;
        const char* curDir;
        const char* shown;
    };
    const Case cases[] = {
        {"/home/user/parts.names", "/home/user", "parts.names"},
        {"/home/user/parts.names", "/home/user/", "parts.names"},
        {"/home/user/parts.names", "/tmp", "/home/user/parts.names"},
        {"/very/long/directory/names/that/go/on/parts.names", "/tmp",
         "/very/long/dire.../parts.names"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The last argument limits the shown length to 30: 15 characters of directory, three dots
        // and the 12 of "/parts.names".
        CRecentFileList list(0xE110, "Recent File List", "File%d", 4, 30);
        list.Add(c.path);
        CString shown;
        ASSERT_TRUE(list.GetDisplayName(shown, 0, c.curDir));
        EXPECT_EQ(shown, c.shown);
    }
    CRecentFileList empty(0xE110, "Recent File List", "File%d", 4);
    CString shown;
    EXPECT_FALSE(empty.GetDisplayName(shown, 0, "/"));
}

} // namespace
