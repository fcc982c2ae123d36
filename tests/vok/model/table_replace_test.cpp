/*
 * Checks text replacement at two levels: on a single string, and over a whole part list loaded
 * from an example file. The fixture loads the table, installs its own history as the recorder and
 * keeps the written table as a baseline. Each table test then runs a replacement through a table
 * edit and compares row names, refusal messages, history steps and the written text with what it
 * expects. Undo is judged by the same text: after it, the table must write out exactly as it did
 * after loading.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "vok/file/part_list.h"
#include "vok/model/table_edit.h"
#include "vok/model/table_replace.h"
#include "vok/model/undo_history.h"

namespace {

TEST(ReplaceIn, ReplacesEveryMatchUnderTheSearchRules) {
    struct Case {
        const char* text;
        const char* find;
        const char* with;
        bool matchCase;
        bool wholeWord;
        const char* expected;
    };
    // Replacement runs once, left to right, and does not search its own output: "aaa" with "aa" to
    // "a" turns the first two letters into "a", keeps the third and gives "aa". In the whole-word
    // cases a digit or an underscore next to the match blocks it, so "10" and "R_1" stay, while
    // "%" ends a word and "1%" becomes "2%".
    const Case cases[] = {
        {"10K", "10k", "22K", false, false, "22K"},
        {"10K", "10k", "22K", true, false, "10K"},
        {"a-a-A", "a", "bb", false, false, "bb-bb-bb"},
        {"a-a-A", "a", "bb", true, false, "bb-bb-A"},
        {"1 10 1%", "1", "2", false, true, "2 10 2%"},
        {"R_1", "R", "X", false, true, "R_1"},
        {"aaa", "aa", "a", false, false, "aa"},
        {"abc", "x", "y", false, false, "abc"},
        {"Norwell Passive", " Passive", "", false, false, "Norwell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.find);
        const CVokTableReplace replace(c.find, c.with, {c.matchCase, c.wholeWord, vokFindAll},
                                       false);
        EXPECT_EQ(replace.ReplaceIn(c.text), c.expected);
    }
}

// The resistors example: RES_0603 (8 rows, keys PACK_TYPE VALUE TOL, injected PART_NUMBER
// POWER MAKER, the last row named by the suffix JUMPER), RES_0805 (6 rows), RES_AXIAL (4 rows).
class TableReplace : public ::testing::Test {
public:
    // The recorder is set after the load, so the history starts with no steps, which
    // ExpectUntouched relies on.
    void SetUp() override {
        ASSERT_EQ(parts.LoadFile(VOK_SOURCE_DIR "/examples/resistors.vok"), 1);
        CVokUndoHistory::SetRecorder(&history);
        before = Text();
    }
    // The recorder is a static pointer to a member of this fixture, so it is cleared before the
    // history goes away and the next test starts without it.
    void TearDown() override {
        CVokUndoHistory::SetRecorder(nullptr);
        history.FreeAll(parts, {});
    }

    // The table as it would be saved. Comparing this text covers whatever the writer puts out,
    // without a check for each kind of object.
    std::string Text() {
        std::ostringstream out;
        parts.Write(out);
        return out.str();
    }
    CVokDocPartObj* Part(int i) { return VokAsPart(parts.GetObjAt(i, 0)); }
    // The part holds the position of the iteration, so it has to be restarted before each walk; a
    // null row ends it.
    std::vector<std::string> RowNames(int p) {
        std::vector<std::string> out;
        Part(p)->InitRowIteration();
        while (CVokDocRowObj* row = Part(p)->GetNextRow()) {
            out.push_back(row->GetName().str());
        }
        return out;
    }
    // Each call gets an edit of its own, so successive calls in a test are recorded as separate
    // steps. By default names are left alone.
    CVokTableReplace::Result ReplaceAll(const char* find, const char* with, bool names = false,
                                        CVokFindOptions options = {}) {
        CVokTableEdit edit(&parts, nullptr);
        return CVokTableReplace(find, with, options, names).ReplaceAll(parts, edit);
    }
    // Nothing changed and nothing was recorded.
    void ExpectUntouched() {
        // Equal text alone would not rule out a recorded step that changed nothing, so the history
        // is checked as well.
        EXPECT_EQ(Text(), before);
        EXPECT_EQ(history.GetStepCount(), 0u);
        EXPECT_FALSE(history.CanUndo());
    }

    CVokPartList parts;
    CVokUndoHistory history;
    std::string before;
};

TEST_F(TableReplace, ReplaceAllIsOneStepNamedByItsCountThatUndoTakesBack) {
    const auto result = ReplaceAll("Norwell Passive", "Norwell");
    EXPECT_TRUE(result.refused.empty());
    EXPECT_EQ(result.replaced, 13); // 8 rows of RES_0603, 5 of RES_0805
    ASSERT_NE(result.step, nullptr);
    EXPECT_EQ(history.GetStepCount(), 1u);
    EXPECT_EQ(history.GetUndoName(), "Replace 13 Values");
    const std::string after = Text();
    // The second search includes both quotes, so it finds a value that is exactly Norwell, not one
    // that merely begins with it.
    EXPECT_EQ(after.find("Norwell Passive"), std::string::npos);
    EXPECT_NE(after.find("'Norwell'"), std::string::npos);
    history.Undo();
    EXPECT_EQ(Text(), before);
    EXPECT_FALSE(history.DiffersFromSavedPoint());
    history.Redo();
    EXPECT_EQ(Text(), after);
}

TEST_F(TableReplace, AReplacedKeyValueRenamesItsRowAndNamesStayUnlessChosen) {
    const auto result = ReplaceAll("4.7K", "4K7");
    EXPECT_EQ(result.replaced, 3);
    EXPECT_EQ(RowNames(0)[3], "RES_0603_SMD-4K7,1%");
    EXPECT_EQ(RowNames(2)[2], "RES_AXIAL_AX_0207-4K7,1%");
    EXPECT_EQ(history.GetUndoName(), "Replace 3 Values");
    history.Undo();
    EXPECT_EQ(RowNames(0)[3], "RES_0603_SMD-4.7K,1%");

    // "RES" is in part and row names only: without names nothing is replaced, or recorded.
    const std::size_t steps = history.GetStepCount();
    const CVokFindOptions matchCase{true, false, vokFindAll};
    EXPECT_EQ(ReplaceAll("RES", "R", false, matchCase).replaced, 0);
    EXPECT_EQ(history.GetStepCount(), steps);
}

TEST_F(TableReplace, NamesAreReplacedWhenChosenAsTypingThemWould) {
    // Part names are upper-cased and their rows renamed with them.
    auto result = ReplaceAll("res_", "cap_", true, {false, false, vokFindPartNames});
    ASSERT_TRUE(result.refused.empty());
    EXPECT_EQ(result.replaced, 3);
    EXPECT_EQ(Part(0)->GetName(), "CAP_0603");
    EXPECT_EQ(RowNames(0)[0], "CAP_0603_SMD-10,1%");
    EXPECT_EQ(history.GetUndoName(), "Replace 3 Names");

    // A row named by a suffix keeps its mode, with the new suffix.
    result = ReplaceAll("JUMPER", "LINK", true, {false, false, vokFindRowNames});
    EXPECT_EQ(result.replaced, 1);
    CVokDocRowObj* row = Part(0)->GetRowObjAt(7);
    EXPECT_EQ(row->GetName(), "CAP_0603_SMD-LINK");
    EXPECT_EQ(row->GetSubType(), CVokDocRowObj::subTypeSuffix);
    EXPECT_EQ(row->GetSubString(), "LINK");

    // A key renamed in the header is renamed in every row of its part.
    result = ReplaceAll("TOL", "tolerance", true, {true, true, vokFindPropertyNames});
    EXPECT_EQ(result.replaced, 3);
    EXPECT_EQ(Part(1)->GetRowObjAt(0)->GetPropertyObjAt(2, CVokDocRowObj::keyProperty)->GetName(),
              "TOLERANCE");
    EXPECT_EQ(history.GetStepCount(), 3u);
    // Three replacements made three steps, so it takes three undos to get back to the loaded text.
    history.Undo();
    history.Undo();
    history.Undo();
    EXPECT_EQ(Text(), before);
}

// All or nothing: one refused place refuses the whole replacement, and the list names each.
TEST_F(TableReplace, ARefusedReplacementChangesNothingAndListsThePlaces) {
    struct Case {
        const char* name;
        const char* find;
        const char* with;
        bool names;
        CVokFindOptions options;
        std::vector<std::string> lines; // each refused line holds these texts, in order
    };
    // The cases share one loaded table, which works because each is refused and leaves it as it
    // was. In the first, changing 5% to 1% would give the row 10K,5% the name that 10K,1% already
    // has.
    const Case cases[] = {
        {"a key value that makes two rows of one name",
         "5%",
         "1%",
         false,
         {},
         {"row 'RES_0603_SMD-10K,5%' in part 'RES_0603': the new name 'RES_0603_SMD-10K,1%' is "
          "another row's"}},
        {"a part name another part has",
         "0805",
         "0603",
         true,
         {false, false, vokFindPartNames},
         {"part 'RES_0805': the new name 'RES_0603' is another part's"}},
        {"a header name another property has",
         "POWER",
         "MAKER",
         true,
         {true, true, vokFindPropertyNames},
         {"header property 'POWER' in part 'RES_0603'",
          "header property 'POWER' in part "
          "'RES_0805'",
          "header property 'POWER' in part 'RES_AXIAL'"}},
        {"a name the file cannot hold",
         "PART_NUMBER",
         "PART{NUMBER",
         true,
         {true, true, vokFindPropertyNames},
         {"injected property 'PART_NUMBER' in part 'RES_0603': 'PART{NUMBER' cannot be saved",
          "'RES_0805'", "'RES_AXIAL'"}},
        {"an empty name",
         "TCR",
         "",
         true,
         {true, true, vokFindPropertyNames},
         {"added property 'TCR' of row 'RES_0805_SMD-PRECISION' in part 'RES_0805': the new "
          "name is empty"}},
        {"a value with a line break",
         "15mm",
         "15\nmm",
         false,
         {},
         {"the value of added property LEAD_PITCH of row 'RES_AXIAL_AX_0414-4.7K,1%' in part "
          "'RES_AXIAL': '15\nmm' cannot be saved, it has a line break"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = ReplaceAll(c.find, c.with, c.names, c.options);
        EXPECT_EQ(result.replaced, 0);
        EXPECT_EQ(result.step, nullptr);
        ASSERT_EQ(result.refused.size(), c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            // A fragment is enough to match, so later entries of a case can give just the part
            // name; the size check above still demands one refusal per entry.
            EXPECT_NE(result.refused[i].str().find(c.lines[i]), std::string::npos)
                << result.refused[i].str();
        }
        ExpectUntouched();
    }
}

TEST_F(TableReplace, ReplaceAtOneMatchChangesThatPlaceOnly) {
    // Searching property values keeps out the row names, which contain 10K too. 100K is no match,
    // since "10K" does not occur in it.
    const CVokTableReplace replace("10K", "12K", {false, false, vokFindPropertyValues}, false);
    std::vector<CVokFindMatch> matches = replace.GetSearch().FindAll(parts);
    ASSERT_EQ(matches.size(), 2u); // the rows 10K,1% and 10K,5%
    CVokTableEdit edit(&parts, nullptr);
    // Just the second match is handed over, so 10K,5% becomes 12K,5% while 10K,1% keeps its value
    // although it matched as well.
    const auto result = replace.Apply(parts, {matches[1]}, edit);
    EXPECT_EQ(result.replaced, 1);
    EXPECT_EQ(history.GetUndoName(), "Replace 1 Value");
    EXPECT_EQ(RowNames(0)[4], "RES_0603_SMD-10K,1%");
    EXPECT_EQ(RowNames(0)[5], "RES_0603_SMD-12K,5%");
    EXPECT_EQ(RowNames(0)[6], "RES_0603_SMD-100K,1%");
}

} // namespace
