/*
 * Builds small part tables in memory, most with one deliberate fault, runs the check on them and
 * compares the whole listing and the problem records with what a user should see. The table-driven
 * test takes a builder and its expected result from each entry, gives the builder a fresh model
 * and hands that model to the fixture, which runs the check in a temporary folder. The other tests
 * cover texts that cannot be saved, several faults in one table, and a varied table that must
 * pass. The fixture also swaps in a message box handler that counts calls, because these faults
 * should be listed and not pop up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "afx/core/message_box.h"
#include "test_model.h"
#include "vok/check/check_run.h"

namespace fs = std::filesystem;

// A model with a real fault, written by the writer, read by the reader and translated: the
// reader's texts and the translation must fit, so that the message names the right part and row.
namespace {

using Build = std::function<void(TestModel&)>;

// One fault with its full expected result. The builder must cause exactly one problem, since the
// test demands a problem list of size one and compares the listing to its last line.
struct Pair {
    // Shown as the trace of a failing pair. It starts with the expected code, and as several pairs
    // share a code, the words after it tell them apart.
    const char* name;
    // Gets an empty model and fills it. It runs only when the loop reaches the pair, so pairs
    // share no table.
    Build build;
    std::vector<std::string> errorLines; // from the first "Error (#1):" to the count line
    int code;
    std::optional<std::string> part;
    // Empty when the fault belongs to the part or its header; the problem must then carry no row
    // at all, not an empty name.
    std::optional<std::string> row;
};

// A part with one key and one injected property, rows named explicitly.
CVokDocPartObj* basicPart(TestModel& m, const char* name = "RES") {
    // The part has one key, VALUE, and one injected property, PN, so a row meant to be sound needs
    // one value for each. A further key value would itself be reported under code 27, as the WIDE
    // pair shows.
    CVokDocPartObj* part = m.part(name);
    TestModel::keys(part, {"VALUE"});
    TestModel::injected(part, {"PN"});
    return part;
}

// Passing subTypeName makes rowName the row's explicit name, so expected messages can quote it
// without working out a name from the part and its keys.
CVokDocRowObj* namedRow(CVokDocPartObj* part, const char* rowName, const char* value,
                        TestModel::Values injected, TestModel::Values added = {}) {
    return TestModel::row(part, {{"VALUE", value}}, injected, added, CVokDocRowObj::subTypeName,
                          rowName);
}

// Marks the header's key name as added as a physical property.
void addAsPhys(CVokDocPartObj* part, const char* name) {
    // Only the first key of that name is marked, because the loop returns at once. With the keys
    // PACK and PACK, the second stays unmarked, which one of the pairs relies on.
    CVokDocHeaderObj* header = part->GetHeaderObj();
    // GetNext continues from a position kept in the header, so the iteration has to be reset for
    // the same list first.
    header->InitIteration(CVokDocHeaderObj::keyList);
    while (CVokPropertyObj* key = VokAsProperty(header->GetNext(CVokDocHeaderObj::keyList))) {
        if (key->GetName() == name) {
            key->SetAddAsPhys(1);
            return;
        }
    }
    // FAIL returns from the function it stands in, so it needs a void function, and it ends only
    // this helper: the calling builder carries on, with the failure recorded.
    FAIL() << "no key " << name;
}

// Shared by the handler and the tests. The handler is a plain function pointer and cannot capture
// the fixture, hence a global.
int theBoxes = 0;
// Answers OK at once, so a box raised by the check is counted and does not wait for a user.
int countBox(const char*, UINT, UINT) {
    ++theBoxes;
    return IDOK;
}

// Gives each test an empty count and a folder for the check's scratch file, and puts the earlier
// message box handler back afterwards, as the handler outlives a single test.
class CheckPairs : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart. Tests within one
        // process reuse the name, which works because TearDown removes the folder.
        dir = fs::temp_directory_path() / ("vok-pairs-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        before = AfxSetCoreMessageBoxHandler(countBox);
        theBoxes = 0;
    }
    void TearDown() override {
        AfxSetCoreMessageBoxHandler(before);
        fs::remove_all(dir);
    }
    // No file t.vok is written here; the path only tells the check where to put its scratch file
    // and what to call it.
    CVokCheckResult check(TestModel& m) { return VokRunCheck(m.list, (dir / "t.vok").string()); }

    fs::path dir;
    AfxMessageBoxHandler before = nullptr;
};

// Skips the two opening lines, "Starting to run checks..." and the blank one, so index 2 is the
// first "Error (#1):". A listing of two lines or fewer gives an empty result and no access out of
// range.
std::vector<std::string> errorLines(const CVokCheckResult& r) {
    std::vector<std::string> out;
    for (size_t i = 2; i < r.lines.size(); ++i) {
        out.push_back(r.lines[i].str());
    }
    return out;
}

// Each pair must fail with its exact listing and exactly one problem. A second problem caused by
// the same fault would therefore break the test, even if the first one were right.
TEST_F(CheckPairs, EachFaultGivesTheMessageNamingItsPartAndRow) {
    const std::vector<Pair> pairs = {
        {"14 part without key properties",
         [](TestModel& m) {
             // The row gets no key values either, so it fits its header and the missing keys
             // remain the only fault.
             CVokDocPartObj* part = m.part("NOKEYS");
             TestModel::injected(part, {"PN"});
             TestModel::row(part, {}, {{"PN", "X1"}});
         },
         {"Error (#1):", "Part 'NOKEYS' has no key properties.",
          "Description: Any part should have atleast one key property,",
          "to have a valid part row entry.", "", "1 errors found on running checks."},
         14,
         "NOKEYS",
         std::nullopt},
        {"19 injected property added again",
         [](TestModel& m) {
             CVokDocPartObj* part = basicPart(m);
             namedRow(part, "R1", "1K", {{"PN", "A"}});
             // POWER is a legitimate added property; only PN clashes with the injected one. R1 is
             // sound, so the message has to pick out R2.
             namedRow(part, "R2", "2K", {{"PN", "B"}}, {{"POWER", "1W"}, {"PN", "C"}});
         },
         {"Error (#1):", "Duplicate injected property 'PN' found in", "row 'R2', part 'RES'.",
          "Description: A part row cannot have the same property",
          "for both the injected and the added sections.", "", "1 errors found on running checks."},
         19,
         "RES",
         "R2"},
        {"22 global property twice",
         [](TestModel& m) {
             CVokDocPartObj* part = basicPart(m, "CAP");
             // The values differ on purpose: the equal name alone makes the duplicate.
             TestModel::header(part, CVokDocHeaderObj::globalList, "CLASS", "A");
             TestModel::header(part, CVokDocHeaderObj::globalList, "CLASS", "B");
             namedRow(part, "C1", "1n", {{"PN", "A"}});
         },
         {"Error (#1):", "Duplicate global property 'CLASS' found for part 'CAP'.",
          "Description: A part entry cannot have more than one",
          "global property of the same name.", "", "1 errors found on running checks."},
         22,
         "CAP",
         std::nullopt},
        {"27 required key left empty",
         [](TestModel& m) {
             CVokDocPartObj* part = basicPart(m);
             namedRow(part, "R1", "1K", {{"PN", "A"}});
             namedRow(part, "EMPTY", "", {{"PN", "B"}});
         },
         {"Error (#1):",
          "Some of the required fields are empty for part row 'EMPTY' in part 'RES'.",
          "Description: This error arises if one or more of key", "properties are left blank.", "",
          "1 errors found on running checks."},
         27,
         "RES",
         "EMPTY"},
        {"27 row with more key values than its header",
         [](TestModel& m) {
             CVokDocPartObj* part = basicPart(m);
             // EXTRA is a key value the header lacks. The code is 27, as for an empty field, but
             // the text must differ, so the code alone would not tell the two cases apart.
             TestModel::row(part, {{"VALUE", "1K"}, {"EXTRA", "x"}}, {{"PN", "A"}}, {},
                            CVokDocRowObj::subTypeName, "WIDE");
         },
         // The message names what differs from the header, not empty fields.
         {"Error (#1):", "Part row 'WIDE' in part 'RES' does not match the part's header:",
          "the row has EXTRA, which the header has not.",
          "Description: A row keeps the key and injected properties of the",
          "part it was pasted from; paste it again fitted to this header.", "",
          "1 errors found on running checks."},
         27,
         "RES",
         "WIDE"},
        {"31 key property twice",
         [](TestModel& m) {
             CVokDocPartObj* part = m.part("IC");
             TestModel::keys(part, {"PACK", "PACK"});
             TestModel::injected(part, {"PN"});
             // The row gives PACK twice to match the header's two keys, which leaves the repeated
             // name as the only fault.
             TestModel::row(part, {{"PACK", "SO8"}, {"PACK", "DIP"}}, {{"PN", "A"}});
         },
         {"Error (#1):", "Duplicate header property 'PACK' found for part 'IC'.",
          "Description: Header properties must be unique within a part.", "",
          "1 errors found on running checks."},
         31,
         "IC",
         std::nullopt},
        {"31 key and injected property of one name",
         [](TestModel& m) {
             CVokDocPartObj* part = m.part("IC");
             TestModel::keys(part, {"PN"});
             TestModel::injected(part, {"PN"});
             // The row again mirrors its header, with PN once as a key and once as an injected
             // property.
             TestModel::row(part, {{"PN", "A"}}, {{"PN", "B"}});
         },
         {"Error (#1):", "Duplicate header property 'PN' found for part 'IC'.",
          "Description: Header properties must be unique within a part.", "",
          "1 errors found on running checks."},
         31,
         "IC",
         std::nullopt},
        {"31 key added as a physical property and its injected copy",
         [](TestModel& m) {
             CVokDocPartObj* part = m.part("RES");
             TestModel::keys(part, {"VALUE"});
             // The second VALUE stands for the injected copy of the key marked below. This
             // combination gets its own message, which asks for a rename, in place of the plain
             // duplicate text.
             TestModel::injected(part, {"PN", "VALUE"});
             addAsPhys(part, "VALUE");
             namedRow(part, "R1", "1K", {{"PN", "A"}, {"VALUE", ""}});
         },
         {"Error (#1):",
          "The key 'VALUE' and the injected property 'VALUE' of part 'RES' share the name.",
          "Description: The key is added as a physical property, and its injected",
          "copy must be renamed: header properties must be unique within a part.", "",
          "1 errors found on running checks."},
         31,
         "RES",
         std::nullopt},
        {"31 two keys of one name, one added as a physical property",
         [](TestModel& m) {
             CVokDocPartObj* part = m.part("IC");
             TestModel::keys(part, {"PACK", "PACK"});
             TestModel::injected(part, {"PN"});
             // Marks the first PACK only. No injected property is called PACK, so the plain
             // duplicate message must still appear and not the one about an injected copy.
             addAsPhys(part, "PACK");
             TestModel::row(part, {{"PACK", "SO8"}, {"PACK", "DIP"}}, {{"PN", "A"}});
         },
         {"Error (#1):", "Duplicate header property 'PACK' found for part 'IC'.",
          "Description: Header properties must be unique within a part.", "",
          "1 errors found on running checks."},
         31,
         "IC",
         std::nullopt},
        {"31 injected property of a key name, the key added as a physical property elsewhere",
         [](TestModel& m) {
             CVokDocPartObj* part = m.part("IC");
             TestModel::keys(part, {"PN", "PACK"});
             TestModel::injected(part, {"PN"});
             // The mark is on PACK while the clash is on PN. The choice of message must depend on
             // the clashing key's own mark, not on whether some key of the part has one.
             addAsPhys(part, "PACK");
             TestModel::row(part, {{"PN", "A"}, {"PACK", "SO8"}}, {{"PN", "B"}});
         },
         {"Error (#1):", "Duplicate header property 'PN' found for part 'IC'.",
          "Description: Header properties must be unique within a part.", "",
          "1 errors found on running checks."},
         31,
         "IC",
         std::nullopt},
        {"37 header without injected properties",
         [](TestModel& m) {
             CVokDocPartObj* part = m.part("BARE");
             TestModel::keys(part, {"VALUE"});
             TestModel::row(part, {{"VALUE", "1"}}, {});
         },
         {"Error (#1):", "Injected properties not found for header section in part 'BARE'.",
          "Description: No Injected properties have been found in the header",
          "section of the mentioned part.", "", "1 errors found on running checks."},
         37,
         "BARE",
         std::nullopt},
        {"162 two rows of one name",
         [](TestModel& m) {
             CVokDocPartObj* part = basicPart(m);
             namedRow(part, "R1", "1K", {{"PN", "A"}});
             // Key value and PN differ from the first row, so nothing but the name R1 is repeated.
             namedRow(part, "R1", "2K", {{"PN", "B"}});
         },
         {"Error (#1):", "Part row name 'R1' is not unique in part 'RES'.",
          "Description: The given part row name is not unique within the mentioned part.",
          "All part rows must have a unique name, per part.", "",
          "1 errors found on running checks."},
         162,
         "RES",
         "R1"},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.name);
        // A new model for each pass keeps one pair's parts out of the next pair's table.
        TestModel m;
        p.build(m);
        const CVokCheckResult r = check(m);
        EXPECT_EQ(r.outcome, CVokCheckResult::failed);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(errorLines(r), p.errorLines);
        // Must be an ASSERT, because the lines below index problems[0]. When it fails, the whole
        // test ends and later pairs are not run.
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_EQ(r.problems[0].code, p.code);
        // The optional CString is turned into an optional std::string so that it can be compared
        // with the pair's field, with "absent" kept distinct from an empty name.
        EXPECT_EQ(r.problems[0].part ? std::optional<std::string>(r.problems[0].part->str())
                                     : std::nullopt,
                  p.part);
        EXPECT_EQ(r.problems[0].row ? std::optional<std::string>(r.problems[0].row->str())
                                    : std::nullopt,
                  p.row);
        // Only the presence of a line is checked, so the pairs need not change when the writer
        // lays out its text differently.
        EXPECT_TRUE(r.problems[0].line.has_value());
    }
    EXPECT_EQ(theBoxes, 0);
}

// Texts that the format cannot hold are named as the user typed them, instead of the reader's
// words about the broken text, which follow.
TEST_F(CheckPairs, TextTheFormatCannotHoldIsNamedAsTyped) {
    {
        TestModel m;
        CVokDocPartObj* part = basicPart(m);
        namedRow(part, "R1", "1K", {{"PN", "line\nfeed"}});
        const CVokCheckResult r = check(m);
        EXPECT_EQ(r.outcome, CVokCheckResult::failed);
        // Asks for at least one problem, not exactly one, since the reader's own errors about the
        // broken text may come after it.
        ASSERT_FALSE(r.problems.empty());
        const CVokCheckProblem& p = r.problems.front();
        EXPECT_EQ(p.code, 500);
        EXPECT_EQ(p.part, CString("RES"));
        EXPECT_EQ(p.row, CString("R1"));
        // Index 3 is the first message line: 0 is the opening line, 1 is blank and 2 is "Error
        // (#1):".
        EXPECT_EQ(r.lines[3], "The value of injected property 'PN' of row 'R1' in part 'RES' "
                              "cannot be saved: it has a line break.");
    }
    {
        TestModel m;
        CVokDocPartObj* part = basicPart(m);
        TestModel::header(part, CVokDocHeaderObj::globalList, "NOTE", "two\nlines");
        namedRow(part, "R1", "1K", {{"PN", "A"}});
        const CVokCheckResult r = check(m);
        EXPECT_EQ(r.outcome, CVokCheckResult::failed);
        ASSERT_FALSE(r.problems.empty());
        const CVokCheckProblem& p = r.problems.front();
        EXPECT_EQ(p.code, 500);
        // A global property belongs to the header, so no row may be named, although the part does
        // have one.
        EXPECT_FALSE(p.row.has_value());
        EXPECT_EQ(r.lines[3], "The value of global property 'NOTE' in part 'RES' cannot be "
                              "saved: it has a line break.");
    }
    EXPECT_EQ(theBoxes, 0);
}

// Puts two faults of different kinds in part A and one in part B. The codes must come as 22, 27,
// 162: A's repeated global precedes its rows in the file, and B follows A.
TEST_F(CheckPairs, SeveralFaultsAreAllListedInFileOrder) {
    TestModel m;
    CVokDocPartObj* a = basicPart(m, "A");
    TestModel::header(a, CVokDocHeaderObj::globalList, "G", "1");
    TestModel::header(a, CVokDocHeaderObj::globalList, "G", "2");
    namedRow(a, "A1", "", {{"PN", "x"}});
    CVokDocPartObj* b = basicPart(m, "B");
    namedRow(b, "B1", "1", {{"PN", "x"}});
    namedRow(b, "B1", "2", {{"PN", "y"}});
    const CVokCheckResult r = check(m);
    ASSERT_EQ(r.problems.size(), 3u);
    EXPECT_EQ(r.problems[0].code, 22);
    EXPECT_EQ(r.problems[1].code, 27);
    EXPECT_EQ(r.problems[1].row, CString("A1"));
    EXPECT_EQ(r.problems[2].code, 162);
    EXPECT_EQ(r.problems[2].part, CString("B"));
    EXPECT_EQ(r.lines.back(), "3 errors found on running checks.");
    int headers = 0;
    // Runs over the error blocks only, leaving out the last two lines, the blank one and the
    // count. Writing i + 2 < size avoids subtracting from an unsigned size, which would wrap round
    // for a very short listing.
    for (size_t i = 2; i + 2 < r.lines.size(); ++i) {
        EXPECT_FALSE(r.lines[i].IsEmpty()) << "line " << i;
        // Find returns the position of the match, so 0 means the line starts with the text; the
        // comparison then adds 1 or 0.
        headers += r.lines[i].Find("Error (#") == 0;
    }
    EXPECT_EQ(headers, 3);
    EXPECT_EQ(r.lines[r.lines.size() - 2], "");
}

// Guards against false alarms: optional keys left empty, an empty global value, separators and
// quotes inside texts, an added property and three ways of naming a row must all survive writing
// and reading.
TEST_F(CheckPairs, EverythingTheEditorBuildsPasses) {
    TestModel m;
    CVokDocPartObj* ic = m.part("OPAMP");
    TestModel::header(ic, CVokDocHeaderObj::globalList, "CLASS", "IC");
    TestModel::header(ic, CVokDocHeaderObj::globalList, "NOTE", "");
    // The last argument is 0 for PACK, which every row fills in, and 1 for GRADE and TEMP, which
    // rows may leave empty without an error.
    TestModel::header(ic, CVokDocHeaderObj::keyList, "PACK", "", 0);
    TestModel::header(ic, CVokDocHeaderObj::keyList, "GRADE", "", 1);
    TestModel::header(ic, CVokDocHeaderObj::keyList, "TEMP", "C", 1);
    TestModel::injected(ic, {"PART_NUMBER", "DESC"});
    // The description mixes an apostrophe with separator characters. It holds only one kind of
    // quote, as both kinds together with a bar could not be saved.
    TestModel::row(ic, {{"PACK", "SO8"}, {"GRADE", ""}, {"TEMP", "I"}},
                   {{"PART_NUMBER", "OP-1"}, {"DESC", "it's | = , : fine"}});
    TestModel::row(ic, {{"PACK", "DIP8"}, {"GRADE", "A"}, {"TEMP", ""}},
                   {{"PART_NUMBER", "OP-2"}, {"DESC", "say \"hi\""}}, {{"POWER", "1W"}},
                   CVokDocRowObj::subTypeSuffix, "ALT");
    // The bytes are UTF-8 for two accented letters around a "t". A hex escape takes in every hex
    // digit after it, so replacing the "t" with a letter from a to f would change the byte before
    // it.
    TestModel::row(ic, {{"PACK", "DIP8"}, {"GRADE", "B"}, {"TEMP", ""}},
                   {{"PART_NUMBER", "OP-3"}, {"DESC", "\xc3\xa9t\xc3\xa9"}}, {},
                   CVokDocRowObj::subTypeName, "OP3");
    const CVokCheckResult r = check(m);
    // On failure this prints the first error's message. The size test is needed because a passing
    // listing has just three lines and no index 3.
    EXPECT_EQ(r.outcome, CVokCheckResult::passed) << (r.lines.size() > 3 ? r.lines[3].str() : "");
}

} // namespace
