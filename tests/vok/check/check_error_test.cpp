/*
 * Checks how a reader's raw report becomes a message for the user and a problem record with line,
 * part and row. LineMapFixture fills the global theLineMap with a small table of twelve lines, and
 * the line numbers inside the raw texts are positions in it. FormatCheckError returns the message
 * alone; VokFormatCheckError also fills a CVokCheckProblem, from which VokCheckMessage has to make
 * the same message again. BoxRecorder catches the message boxes, so that tests can tell which
 * codes show one. VokDescribeLoadError is tested with the map filled, to prove that it takes
 * nothing from there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx/core/message_box.h"
#include "test_model.h"
#include "vok/check/check_error.h"
#include "vok/file/line_map.h"

namespace {

// The arguments of one message box call. The text is copied, so it stays readable after the
// caller's buffer is gone.
struct Box {
    std::string text;
    UINT type;
    UINT help;
};
// Global because recordBox is a plain function with no context argument.
std::vector<Box> theBoxes;

// Answers IDOK at once, so no real box waits for a user during the tests.
int recordBox(const char* text, UINT type, UINT help) {
    theBoxes.push_back({text, type, help});
    return IDOK;
}

// Records message boxes for the length of a test.
class BoxRecorder {
public:
    // Emptying the list here keeps boxes of an earlier test out of this one's count.
    BoxRecorder() : m_before(AfxSetCoreMessageBoxHandler(recordBox)) { theBoxes.clear(); }
    // Puts the earlier handler back even when an ASSERT leaves the test early.
    ~BoxRecorder() { AfxSetCoreMessageBoxHandler(m_before); }

private:
    AfxMessageBoxHandler m_before;
};

// The result starts one character after the start marker and stops before the end marker, so "x
// START name END tail" gives "name " with its last blank. A start marker that is empty or not
// found means the text is taken from its beginning with no character dropped; an end marker that
// is empty or not found means it runs to the end.
TEST(ExtractBetween, Cases) {
    struct Case {
        const char* text;
        const char* start;
        const char* end;
        const char* result;
    };
    // When the marker ends the text there is no separator left to drop, and the result is empty.
    // In "END A x END y" the first END lies before the marker A and does not count, which leaves
    // "x ".
    const std::vector<Case> cases = {
        {"x START name END tail", "START", "END", "name "},
        {"no marker here", "START", "END", "no marker here"},
        {"ends with MARK", "MARK", "", ""},
        {"ends with MARK", "MARK", "END", ""},
        {"ends with MARK ", "MARK", "", ""},
        {"MARK value and more", "MARK", "", "value and more"},
        {"MARK value and more", "MARK", "missing", "value and more"},
        // the one separator after the marker is dropped whatever it is
        {"PPTXNAME", "PPT", "", "NAME"},
        {"MARK  two blanks", "MARK", "", " two blanks"},
        // the first start marker counts, and the end marker is looked for after it only
        {"A x A y", "A", "", "x A y"},
        {"END A x END y", "A", "END", "x "},
        {"MARK END", "MARK", "END", ""},
        {"abc", "", "b", "a"},
        {"abc", "", "", "abc"},
        {"", "MARK", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.start + " / " + c.end);
        EXPECT_EQ(ExtractBetween(c.text, c.start, c.end), c.result);
    }
}

// Codes 24 and 28 keep the reader's words, so they show the first-line and tag step alone.
TEST(FormatCheckError, PassesTheFirstLineWithoutItsTagThrough) {
    // The text is cut at the first line feed, and then a tag holding KPL_ is dropped up to and
    // including its colon. Words before the tag go too ("tag KPL_: a" gives " a"), later colons
    // stay, and so does the blank after the tag. Without KPL_, or without a colon, the line is
    // left whole.
    struct Case {
        const char* raw;
        const char* result;
    };
    // The cut comes before the search for the tag: in "first line\nKPL_E_X: second" the tag is on
    // the second line and has no effect.
    const std::vector<Case> cases = {
        {"KPL_E_SYNTAX: Syntax error on line 4\nsecond line", " Syntax error on line 4"},
        {"KPL_E_X:no blank", "no blank"},
        {"KPL_E_X: a: b", " a: b"},
        {"tag KPL_: a", " a"},
        {"KPL_ without a colon", "KPL_ without a colon"},
        {"plain: colon stays", "plain: colon stays"},
        {"first line\nKPL_E_X: second", "first line"},
        {"no line feed at all", "no line feed at all"},
        {"\nonly a second line", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        for (int code : {24, 28}) {
            SCOPED_TRACE(std::string(c.raw) + " code " + std::to_string(code));
            EXPECT_EQ(FormatCheckError(c.raw, code), c.result);
        }
    }
}

// A written table as the check sees it: the objects of the lines that the messages look up.
class LineMapFixture : public ::testing::Test {
protected:
    // Builds part RES with the key VALUE, the injected property PN, the global property CLASS=R
    // and the row R1. These objects must exist before the map is filled, since its entries are
    // made from pointers to them.
    void SetUp() override {
        part = model.part("RES");
        TestModel::keys(part, {"VALUE"});
        TestModel::injected(part, {"PN"});
        TestModel::header(part, CVokDocHeaderObj::globalList, "CLASS", "R");
        row = TestModel::row(part, {{"VALUE", "1K"}}, {{"PN", "R1"}}, {},
                             CVokDocRowObj::subTypeName, "R1");
        CString orphanName("ORPHAN");
        // Made outside the model, so it belongs to no part, and the fixture has to delete it. The
        // same goes for partlessHeader.
        orphan = new CVokDocRowObj(orphanName);
        partlessHeader = new CVokDocHeaderObj;

        // The map outlives a single test, so leftovers would shift the numbers. Each Add call
        // stands for the next line, counted from 1; a call put in between moves all later lines,
        // and the raw texts in the tests must follow.
        theLineMap.RemoveAll();
        theLineMap.AddNone();                       // 1 file type
        theLineMap.AddNone();                       // 2
        theLineMap.AddPart(part);                   // 3 PART 'RES'
        theLineMap.AddProperty(globalProp());       // 4 CLASS=R
        theLineMap.AddNone();                       // 5
        theLineMap.AddNone();                       // 6 banner
        theLineMap.AddHeader(part->GetHeaderObj()); // 7 header line
        theLineMap.AddNone();                       // 8 banner
        theLineMap.AddRow(row);                     // 9 row R1
        theLineMap.AddRow(orphan);                  // 10 a row without part
        theLineMap.AddHeader(partlessHeader);       // 11 a header without part
        theLineMap.AddNone();                       // 12
    }
    void TearDown() override {
        // The map is emptied before the objects it was given are deleted. The part and the row
        // came from the model and are not deleted here.
        theLineMap.RemoveAll();
        delete orphan;
        delete partlessHeader;
    }
    // Restarts the iteration and takes the first global property, which is CLASS, the only one
    // SetUp adds. It reads part, so it can be called only after the header has been made.
    CVokPropertyObj* globalProp() {
        CVokDocHeaderObj* header = part->GetHeaderObj();
        header->InitIteration(CVokDocHeaderObj::globalList);
        return VokAsProperty(header->GetNext(CVokDocHeaderObj::globalList));
    }

    TestModel model;
    CVokDocPartObj* part = nullptr;
    CVokDocRowObj* row = nullptr;
    CVokDocRowObj* orphan = nullptr;
    CVokDocHeaderObj* partlessHeader = nullptr;
};

// A raw report with its code and the message expected for it; name only labels a failure.
struct MessageCase {
    const char* name;
    int code;
    const char* raw;
    std::string message;
};

// Each description starts with a line feed because msg puts it straight after the first sentence.
// The tests compare these texts character by character.
const char* const kDesc14 = "\nDescription: Any part should have atleast one key property,"
                            "\nto have a valid part row entry.";
const char* const kDesc19 = "\nDescription: A part row cannot have the same property"
                            "\nfor both the injected and the added sections.";
const char* const kDesc22 = "\nDescription: A part entry cannot have more than one"
                            "\nglobal property of the same name.";
const char* const kDesc27 = "\nDescription: This error arises if one or more of key"
                            "\nproperties are left blank.";
const char* const kDesc31 = "\nDescription: Header properties must be unique within a part.";
const char* const kDesc37 = "\nDescription: No Injected properties have been found in the header"
                            "\nsection of the mentioned part.";
const char* const kDesc162 =
    "\nDescription: The given part row name is not unique within the mentioned part."
    "\nAll part rows must have a unique name, per part.";

// The first operand has to become a std::string, as two char pointers can't be added.
std::string msg(const char* first, const char* description) {
    return std::string(first) + description;
}

TEST_F(LineMapFixture, EveryKnownCodeGivesItsMessage) {
    struct Case {
        const char* name;
        int code;
        const char* raw;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"14", 14, "KPL_E_NOKEYS: PPT REShas no key properties (header line 7)",
         msg("Part 'RES' has no key properties.", kDesc14)},
        {"14 first line only", 14, "KPL_E_NOKEYS: PPT REShas no key properties\nPPT OTHER",
         msg("Part 'RES' has no key properties.", kDesc14)},
        {"19 looks one line back", 19,
         "KPL_E_DUPINJ: Duplicate injected property PNfound on line 10 (the row on line 9)",
         msg("Duplicate injected property 'PN' found in\nrow 'R1', part 'RES'.", kDesc19)},
        {"19 row without part", 19, "KPL_E_DUPINJ: Duplicate injected property PNfound on line 11",
         msg("Duplicate injected property 'PN' found in\nrow 'ORPHAN', part ''.", kDesc19)},
        {"22", 22, "KPL_E_DUPGLOBAL: Duplicate global property CLASSfound for PPT RES",
         msg("Duplicate global property 'CLASS' found for part 'RES'.", kDesc22)},
        {"22 keeps the blank before the end marker", 22,
         "KPL_E_DUPGLOBAL: Duplicate global property CLASS found for PPT RES",
         msg("Duplicate global property 'CLASS ' found for part 'RES'.", kDesc22)},
        {"22 markers missing", 22, "KPL_E_DUPGLOBAL: something else",
         msg("Duplicate global property ' something else' found for part ' something else'.",
             kDesc22)},
        {"27", 27, "KPL_E_ROWSEP: Row separator on line 9 doesn't match header: 1 value",
         msg("Some of the required fields are empty for part row 'R1' in part 'RES'.", kDesc27)},
        {"27 digits end the number", 27, "KPL_E_ROWSEP: Row separator on line 9x doesn't match",
         msg("Some of the required fields are empty for part row 'R1' in part 'RES'.", kDesc27)},
        {"27 marker missing: the whole text holds the number", 27, "KPL_E_ROWSEP: 9",
         msg("Some of the required fields are empty for part row 'R1' in part 'RES'.", kDesc27)},
        {"31", 31, "KPL_E_DUPHEADER: Duplicate header property VALUEfound for PPT RES",
         msg("Duplicate header property 'VALUE' found for part 'RES'.", kDesc31)},
        {"37", 37, "KPL_E_NOINJ: Injected properties not found on header line 7 (PPT RES)",
         msg("Injected properties not found for header section in part 'RES'.", kDesc37)},
        {"37 header without part", 37,
         "KPL_E_NOINJ: Injected properties not found on header line 11",
         msg("Injected properties not found for header section in part ''.", kDesc37)},
        {"162", 162, "KPL_E_DUPROW: Ppt part name R1for ppt RESis not unique (line 9)",
         msg("Part row name 'R1' is not unique in part 'RES'.", kDesc162)},
        {"47 is suppressed", 47, "KPL_W_NOTE: Text after END. on line 12 is ignored", ""},
    };
    // Records from before the first case, so the check at the end covers them all, the suppressed
    // code 47 included.
    BoxRecorder boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatCheckError(c.raw, c.code), c.message);
        // The problem's fields make the same message again.
        CVokCheckProblem problem;
        // Runs the same report again, this time with a problem to fill, so that both ways of
        // calling are compared.
        VokFormatCheckError(c.raw, c.code, &problem);
        EXPECT_EQ(problem.text, c.message);
        EXPECT_EQ(VokCheckMessage(problem), c.message);
    }
    EXPECT_TRUE(theBoxes.empty());
}

// Without the object its message names, a code keeps the reader's first line.
TEST_F(LineMapFixture, LinesWithoutTheExpectedObjectKeepTheReadersWords) {
    const std::vector<MessageCase> cases = {
        {"19 reported on the row line itself", 19,
         "KPL_E_DUPINJ: Duplicate injected property PNfound on line 9",
         " Duplicate injected property PNfound on line 9"},
        {"19 header before the line", 19,
         "KPL_E_DUPINJ: Duplicate injected property Pfound on line 8",
         " Duplicate injected property Pfound on line 8"},
        {"27 banner line", 27, "KPL_E_ROWSEP: Row separator on line 8 doesn't match header",
         " Row separator on line 8 doesn't match header"},
        {"27 header line", 27, "KPL_E_ROWSEP: Row separator on line 7 doesn't match header",
         " Row separator on line 7 doesn't match header"},
        {"27 part line", 27, "KPL_E_ROWSEP: Row separator on line 3 doesn't match header",
         " Row separator on line 3 doesn't match header"},
        {"27 global property line", 27,
         "KPL_E_ROWSEP: Row separator on line 4 doesn't match header",
         " Row separator on line 4 doesn't match header"},
        {"27 row without part", 27, "KPL_E_ROWSEP: Row separator on line 10 doesn't match header",
         " Row separator on line 10 doesn't match header"},
        {"27 beyond the map", 27, "KPL_E_ROWSEP: Row separator on line 13 doesn't match header",
         " Row separator on line 13 doesn't match header"},
        {"27 line 0", 27, "KPL_E_ROWSEP: Row separator on line 0 doesn't match header",
         " Row separator on line 0 doesn't match header"},
        {"27 negative", 27, "KPL_E_ROWSEP: Row separator on line -9 doesn't match header",
         " Row separator on line -9 doesn't match header"},
        {"27 huge", 27, "KPL_E_ROWSEP: Row separator on line 99999999999999999999 doesn't match",
         " Row separator on line 99999999999999999999 doesn't match"},
        {"27 no number", 27, "KPL_E_ROWSEP: Row separator on line x doesn't match header",
         " Row separator on line x doesn't match header"},
        {"37 row line", 37, "KPL_E_NOINJ: Injected properties not found on header line 9",
         " Injected properties not found on header line 9"},
        {"37 part line", 37, "KPL_E_NOINJ: Injected properties not found on header line 3",
         " Injected properties not found on header line 3"},
        {"37 separator line", 37, "KPL_E_NOINJ: Injected properties not found on header line 12",
         " Injected properties not found on header line 12"},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatCheckError(c.raw, c.code), c.message);
        CVokCheckProblem problem;
        VokFormatCheckError(c.raw, c.code, &problem);
        // The reader's own words are kept in readerText, and VokCheckMessage has to return them
        // instead of a message made from the code.
        EXPECT_EQ(problem.readerText, c.message);
        EXPECT_EQ(VokCheckMessage(problem), c.message);
    }
}

TEST(FormatCheckError, UnknownCodeShowsTheInternalErrorBoxAndListsNothing) {
    // An unknown code gives an empty message, and its text goes into a box instead.
    BoxRecorder boxes;
    EXPECT_EQ(FormatCheckError("KPL_E_ODD: something odd\nsecond line", 5), "");
    EXPECT_EQ(FormatCheckError("no tag", -7), "");
    EXPECT_EQ(FormatCheckError("KPL_E_ODD:glued", 1000), "");
    // ASSERT, not EXPECT, because the lines below index the list and would read past its end if a
    // box were missing.
    ASSERT_EQ(theBoxes.size(), 3u);
    // The text follows the number directly. The blank after 5 is the one that stood behind the
    // tag's colon, which is why "no tag" and "glued" come out as "-7no tag" and "1000glued".
    EXPECT_EQ(theBoxes[0].text,
              "Internal error occurred:\nCode: 5 something odd\non temporary VOK file\n");
    EXPECT_EQ(theBoxes[0].type, static_cast<UINT>(MB_OK));
    EXPECT_EQ(theBoxes[0].help, 0u);
    EXPECT_EQ(theBoxes[1].text,
              "Internal error occurred:\nCode: -7no tag\non temporary VOK file\n");
    EXPECT_EQ(theBoxes[2].text,
              "Internal error occurred:\nCode: 1000glued\non temporary VOK file\n");
}

TEST_F(LineMapFixture, ProblemsSayWhereTheyAre) {
    // An empty optional means that the place is unknown, as opposed to a part or row with an empty
    // name.
    struct Case {
        const char* name;
        int code;
        const char* raw;
        std::optional<int> line;
        std::optional<std::string> part;
        std::optional<std::string> row;
    };
    const std::vector<Case> cases = {
        {"19 on the row's line", 19, "KPL_E: Duplicate injected property PNfound on line 10", 9,
         "RES", "R1"},
        {"27", 27, "KPL_E: Row separator on line 9 doesn't match header", 9, "RES", "R1"},
        {"27 unknown line", 27, "KPL_E: Row separator on line 0 doesn't match header", std::nullopt,
         std::nullopt, std::nullopt},
        {"37", 37, "KPL_E: Injected properties not found on header line 7", 7, "RES", std::nullopt},
        {"14 header line from the text", 14, "KPL_E: PPT REShas no key properties (header line 7)",
         7, "RES", std::nullopt},
        {"22 part line from the map", 22, "KPL_E: Duplicate global property Afound for PPT RES", 3,
         "RES", std::nullopt},
        {"162", 162, "KPL_E: Ppt part name R1for ppt RESis not unique (line 9)", 9, "RES", "R1"},
        {"24 objects of the named line", 24, "KPL_E: Syntax error on line 9: expected", 9, "RES",
         "R1"},
        {"24 on a global property line", 24, "KPL_E: Syntax error on line 4", 4, "RES",
         std::nullopt},
        {"28 without line", 28, "KPL_E: END. missing", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVokCheckProblem problem;
        const CString message = VokFormatCheckError(c.raw, c.code, &problem);
        EXPECT_EQ(problem.code, c.code);
        EXPECT_EQ(problem.text, message);
        EXPECT_EQ(problem.line, c.line);
        // Turned into an optional of std::string so that an unknown part equals nullopt and a
        // known one is compared by its text.
        EXPECT_EQ(problem.part ? std::optional<std::string>(problem.part->str()) : std::nullopt,
                  c.part);
        EXPECT_EQ(problem.row ? std::optional<std::string>(problem.row->str()) : std::nullopt,
                  c.row);
    }
}

// A file the user wrote has no line map: what is on a line there is unknown.
TEST_F(LineMapFixture, LoadErrorsTakeNothingFromTheLineMap) {
    const CVokCheckProblem rowSep =
        VokDescribeLoadError("KPL_E_ROWSEP: Row separator on line 9 doesn't match header\nx", 27);
    EXPECT_EQ(rowSep.code, 27);
    EXPECT_EQ(rowSep.line, 9);
    EXPECT_FALSE(rowSep.part);
    EXPECT_FALSE(rowSep.row);
    // The second line, "x", is cut off and the tag dropped, but the reader's words stay, with no
    // message made for code 27.
    EXPECT_EQ(rowSep.text, " Row separator on line 9 doesn't match header");

    const CVokCheckProblem dupRow =
        VokDescribeLoadError("KPL_E_DUPROW: Ppt part name AAfor ppt BBis not unique (line 4)", 162);
    EXPECT_EQ(dupRow.line, 4);
    EXPECT_EQ(dupRow.part, CString("BB"));
    EXPECT_EQ(dupRow.row, CString("AA"));

    const CVokCheckProblem dupGlobal =
        VokDescribeLoadError("KPL_E_DUPGLOBAL: Duplicate global property Xfound for PPT RES", 22);
    EXPECT_FALSE(dupGlobal.line); // the map's part RES is not this file's
    EXPECT_EQ(dupGlobal.part, CString("RES"));
}

} // namespace
