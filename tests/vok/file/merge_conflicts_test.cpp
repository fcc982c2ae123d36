/*
 * Checks the text that records a merge's conflicts by writing it with VokConflictText and reading
 * it back with VokReadConflictSection. The first test expects every part back unchanged; the
 * second breaks one good text in several ways and expects a refusal with a reason. A reader that
 * searched for marker lines instead of counting bytes would fail the first test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vok/file/merge_conflicts.h"

namespace {

// The recorded tables are taken by their sizes, so no text they hold can end them early.
TEST(MergeConflictSection, ReadsBackWhatWasWrittenWhateverTheTablesHold) {
    struct Case {
        const char* label;
        std::string base, theirs, merged;
    } cases[] = {
        {"ordinary tables", "FILE_TYPE = A;\nEND.\n", "FILE_TYPE = B;\nEND.\n",
         "FILE_TYPE = M;\nEND.\n"},
        {"marker lines inside", "x\n======= theirs 3\n>>>>>>> y\n", "||||||| base 9\n", "m\n"},
        {"no final line end, empty theirs", "no end", "", ""},
    };
    // Two entries, not three: the adjacent literals of the second one join into one string.
    const std::vector<std::string> conflicts = {"part P, row R, V: base 'a', ours 'b', theirs 'c'",
                                                "part Q: base present, ours removed, theirs "
                                                "changed"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string text = VokConflictText(conflicts, "t.vok", c.base, c.theirs, c.merged);
        EXPECT_TRUE(VokHasConflictSection(text));
        std::string error;
        const auto section = VokReadConflictSection(text, &error);
        ASSERT_TRUE(section) << error;
        EXPECT_EQ(section->conflicts, conflicts);
        // The same line for every case, so the tables' contents must not move the conflict list.
        EXPECT_EQ(section->firstConflictLine, 2);
        EXPECT_EQ(section->base, c.base);
        EXPECT_EQ(section->theirs, c.theirs);
        EXPECT_EQ(section->merged, c.merged);
    }
}

TEST(MergeConflictSection, ADamagedSectionOrNoneIsRefusedWithItsReason) {
    const std::string good = VokConflictText({"part P: x"}, "t.vok", "base\n", "theirs\n", "m\n");
    // Each call edits its own copy of the good text, at the first match only. The searched text
    // must occur: otherwise find gives npos and replace throws.
    const auto damaged = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        const char* label;
        std::string text;
        const char* error;
    } cases[] = {
        {"a table", "FILE_TYPE = MULTI_PHYS_TABLE;\n", "no merge conflicts are recorded in it"},
        {"a size too large", damaged("base 5\n", "base 500\n"), "damaged"},
        {"a size that is no number", damaged("theirs 7\n", "theirs 7x\n"), "damaged"},
        {"a text cut short", damaged("theirs\n\n>>>>>>>", "theirs\n>>>>>>>"), "damaged"},
        {"no closing line", good.substr(0, good.find(">>>>>>>")), "damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        EXPECT_FALSE(VokReadConflictSection(c.text, &error));
        // The expected text need only occur within the message.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

} // namespace
