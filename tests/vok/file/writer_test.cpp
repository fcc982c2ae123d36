/*
 * Builds parts, headers and rows in memory, writes them with CVokPartList::Write and compares the
 * text, down to its trailing blanks. Each write also refills the global theLineMap, which leads
 * from a zero-based line of the output back to the part, property, header or row printed there.
 * That map is shared by the tests and describes the latest write, so a test must call write()
 * before it looks up a line. Model keeps the objects alive until the checks are done.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "vok/file/line_map.h"
#include "vok/file/part_list.h"
#include "vok/model/model_delete.h"

namespace {

// Builds models for the writer and frees them afterwards; the model's lists own nothing.
class Model {
public:
    // Runs before the member list is destroyed, so the parts can still be reached through it.
    // Pointers returned by part() and row() are borrowed and end here.
    ~Model() { VokDeleteAllParts(list); }

    // A new part already has a header object, which header() fills; a test that wants a part
    // without one has to take it away.
    CVokDocPartObj* part(const char* name) {
        CString n(name);
        auto* p = new CVokDocPartObj(n);
        list.AddObj(p, 0);
        return p;
    }
    static CVokPropertyObj* prop(const char* name, const char* value) {
        CString n(name), v(value);
        return new CVokPropertyObj(n, v);
    }
    // What becomes of value depends on kind: a global prints as NAME=value, an optional key shows
    // it inside (OPT='...'), and an injected column prints its name only, though the value still
    // counts for the width. Pass 0 for optional to get a key without the (OPT) mark.
    static void header(CVokDocPartObj* part, int kind, const char* name, const char* value = "",
                       int optional = 1) {
        CVokPropertyObj* p = prop(name, value);
        p->SetValueOptional(optional);
        part->GetHeaderObj()->AddObj(p, kind);
    }
    // The default sub type 3 prints as (!) whatever subString holds. UpdateName comes last, when
    // the properties, the sub type and the sub string are all in place.
    static CVokDocRowObj* row(CVokDocPartObj* part,
                              std::vector<std::pair<const char*, const char*>> keys,
                              std::vector<std::pair<const char*, const char*>> injected,
                              std::vector<std::pair<const char*, const char*>> added = {},
                              int subType = 3, const char* subString = "") {
        auto* r = new CVokDocRowObj;
        for (auto& [n, v] : keys) {
            r->AddPropertyObj(prop(n, v), CVokDocRowObj::keyProperty, 0);
        }
        for (auto& [n, v] : injected) {
            r->AddPropertyObj(prop(n, v), CVokDocRowObj::injectedProperty, 0);
        }
        for (auto& [n, v] : added) {
            r->AddPropertyObj(prop(n, v), CVokDocRowObj::addedProperty, 0);
        }
        r->SetSubType(subType);
        r->SetSubString(subString);
        part->AddRowObj(r);
        r->UpdateName();
        return r;
    }

    // A result of 1 means success. The check is an EXPECT because the fatal ASSERT macros need a
    // function that returns void.
    std::string write() {
        std::ostringstream out;
        EXPECT_EQ(list.Write(out), 1);
        return out.str();
    }

    CVokPartList list;
};

// Counts line ends, not pieces of text, which gives the size of the line map because the writer's
// output ends in a newline.
int lineCount(const std::string& text) {
    int n = 0;
    for (char c : text) {
        n += c == '\n';
    }
    return n;
}

// The first column is 6 wide, from '4.7K' with its quotes, the second 10 and the third 11, from
// PART_NUMBER. The cell 'R-1001' has 8 characters, so its row ends in three blanks, which are part
// of the expected text.
const char* const kWorkedExample =
    "FILE_TYPE = MULTI_PHYS_TABLE;\n"
    "\n"
    "PART 'RES_0805'\n"
    "CLASS=DISCRETE\n"
    "NOTE=''\n"
    "\n"
    "{========================================================================================}\n"
    ":VALUE  | TOL(OPT)   = PART_NUMBER ;\n"
    "{========================================================================================}\n"
    " '10K'  | '1%'(!)    = 'R-1001'   \n"
    " '4.7K' | '5%'(ALT)  = \"R'2\"       : POWER = '0.125W' , NOTE = ''\n"
    "\n"
    "END_PART\n"
    "\n"
    "END.\n"
    "\n";

TEST(Writer, WritesTheWorkedExampleByteForByte) {
    Model m;
    CVokDocPartObj* part = m.part("RES_0805");
    Model::header(part, CVokDocHeaderObj::globalList, "CLASS", "DISCRETE");
    Model::header(part, CVokDocHeaderObj::globalList, "NOTE", "");
    Model::header(part, CVokDocHeaderObj::keyList, "VALUE", "", 0);
    Model::header(part, CVokDocHeaderObj::keyList, "TOL", "", 1);
    Model::header(part, CVokDocHeaderObj::injectedList, "PART_NUMBER");
    CVokDocRowObj* r1 =
        Model::row(part, {{"VALUE", "10K"}, {"TOL", "1%"}}, {{"PART_NUMBER", "R-1001"}});
    // Sub type 2 prints its string, here (ALT). The apostrophe in R'2 makes the writer take double
    // quotes, and the added properties follow the colon at the end of the row.
    CVokDocRowObj* r2 =
        Model::row(part, {{"VALUE", "4.7K"}, {"TOL", "5%"}}, {{"PART_NUMBER", "R'2"}},
                   {{"POWER", "0.125W"}, {"NOTE", ""}}, 2, "ALT");
    EXPECT_EQ(m.write(), kWorkedExample);

    // Fatal on purpose: the lookups below rest on the map having one entry for each of the 16
    // lines, 0 to 15.
    ASSERT_EQ(theLineMap.GetSize(), lineCount(kWorkedExample));
    EXPECT_EQ(theLineMap.GetPartAt(2), part);
    EXPECT_STREQ(theLineMap.GetPropertyAt(3)->GetName(), "CLASS");
    EXPECT_EQ(theLineMap.GetHeaderAt(7), part->GetHeaderObj());
    EXPECT_EQ(theLineMap.GetRowAt(9), r1);
    EXPECT_EQ(theLineMap.GetRowAt(10), r2);
    for (int i : {0, 1, 5, 6, 8, 11, 12, 13, 14, 15}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(theLineMap.GetAt(i), nullptr);
    }
    EXPECT_EQ(theLineMap.GetRowAt(7), nullptr); // a header is not a row
    EXPECT_EQ(theLineMap.GetAt(16), nullptr);
    EXPECT_EQ(theLineMap.GetAt(-1), nullptr);
}

// The frame alone is 4 lines. A part with an empty header adds 8: name, blank, banner, column
// line, banner, blank, END_PART, blank. The second write gives 12 and not 4 + 12, so the map
// starts anew with each write.
TEST(Writer, EmptyTableAndEmptyPart) {
    Model m;
    EXPECT_EQ(m.write(), "FILE_TYPE = MULTI_PHYS_TABLE;\n\nEND.\n\n");
    EXPECT_EQ(theLineMap.GetSize(), 4);

    m.part("EMPTY");
    const std::string banner(1, '{');
    EXPECT_EQ(m.write(), "FILE_TYPE = MULTI_PHYS_TABLE;\n\n"
                         "PART 'EMPTY'\n\n"
                         "{" +
                             std::string(88, '=') +
                             "}\n"
                             ": =  ;\n"
                             "{" +
                             std::string(88, '=') +
                             "}\n"
                             "\nEND_PART\n\nEND.\n\n");
    EXPECT_EQ(theLineMap.GetSize(), 12);
}

// Without a header the writer leaves out the globals, the banners and the column line, and even
// the blank line before END_PART. That is 3 lines on top of the 4 of the frame.
TEST(Writer, PartWithoutHeaderEndsAfterItsNameLine) {
    Model m;
    CVokDocPartObj* part = m.part("NOHEAD");
    part->SetHeaderObj(nullptr);
    EXPECT_EQ(m.write(), "FILE_TYPE = MULTI_PHYS_TABLE;\n\nPART 'NOHEAD'\nEND_PART\n\nEND.\n\n");
    EXPECT_EQ(theLineMap.GetSize(), 7);
    // Gives the part a header again before Model's destructor deletes it.
    part->SetHeaderObj(new CVokDocHeaderObj);
}

// A value gets single quotes, or double quotes if it holds an apostrophe but no double quote. With
// both kinds inside it stays bare, since neither would enclose it unambiguously.
TEST(Writer, QuotesRowValuesButNotHeaderTexts) {
    struct Case {
        const char* value;
        const char* quoted;
    };
    // In the long cases the apostrophe sits at byte 16, or a double quote at byte 8 and an
    // apostrophe at byte 19, so a search that stops after the first few bytes, or after the first
    // quote found, gives the wrong result. Bytes above 0x7F and control bytes count as ordinary
    // text.
    const std::vector<Case> cases = {
        {"plain", "'plain'"},
        {"", "''"},
        {"it's", "\"it's\""},
        {"both'\"", "both'\""},
        {"say \"hi\"", "'say \"hi\"'"},
        // Long values: a quote in a later word, or none among bytes of every kind.
        {"0123456789abcdef'", "\"0123456789abcdef'\""},
        {"01234567\"9abcdefghi'", "01234567\"9abcdefghi'"},
        {"\xC3\xA4\xE2\x82\xAC\x80\xFF\x01 0123456789",
         "'\xC3\xA4\xE2\x82\xAC\x80\xFF\x01 0123456789'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CString s(c.value);
        CVokPartList::QuoteValue(s);
        EXPECT_STREQ(s, c.quoted);
    }
    Model m;
    // A part name gets single quotes even around an apostrophe, and a global value gets none, so
    // neither goes through the rule for row values.
    CVokDocPartObj* part = m.part("it's");
    Model::header(part, CVokDocHeaderObj::globalList, "G", "o'k");
    const std::string text = m.write();
    EXPECT_NE(text.find("PART 'it's'\n"), std::string::npos);
    EXPECT_NE(text.find("\nG=o'k\n"), std::string::npos);
}

TEST(Writer, PadsToWidthNeverCuts) {
    CString s("ab");
    CVokPartList::PadToWidth(s, 5);
    EXPECT_STREQ(s, "ab   ");
    // The text is already 5 long, so a width of 2 changes nothing.
    CVokPartList::PadToWidth(s, 2);
    EXPECT_STREQ(s, "ab   ");
}

// Type 1 puts ~ before the string and type 3 prints ! and drops the string. The other types tried,
// 0 and 7, print it like type 2, so an empty string leaves bare parentheses.
TEST(Writer, SubTypeSuffixes) {
    struct Case {
        int subType;
        const char* subString;
        const char* cell;
    };
    const std::vector<Case> cases = {
        {1, "MY", "'v'(~MY)"}, {2, "S", "'v'(S)"}, {3, "ignored", "'v'(!)"},
        {0, "", "'v'()"},      {7, "Z", "'v'(Z)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subType);
        Model m;
        CVokDocPartObj* part = m.part("P");
        Model::header(part, CVokDocHeaderObj::keyList, "K", "", 0);
        Model::row(part, {{"K", "v"}}, {}, {}, c.subType, c.subString);
        const std::string text = m.write();
        // The line end and blank in front tie the match to the first cell of a row.
        EXPECT_NE(text.find(std::string("\n ") + c.cell), std::string::npos) << text;
    }
}

// Part B alone would need 3 characters for 's', yet its cells are padded to the 19 that part A's
// value set, so the widths are shared by the parts of one write.
TEST(Writer, WidthsCarryOverBetweenPartsAndUseTheLastKeysName) {
    Model m;
    CVokDocPartObj* a = m.part("A");
    Model::header(a, CVokDocHeaderObj::keyList, "K", "", 0);
    Model::header(a, CVokDocHeaderObj::injectedList, "I");
    Model::row(a, {{"K", "a-very-long-value"}}, {{"I", "x"}});
    CVokDocPartObj* b = m.part("B");
    Model::header(b, CVokDocHeaderObj::keyList, "K", "", 0);
    Model::header(b, CVokDocHeaderObj::injectedList, "I");
    Model::row(b, {{"K", "s"}}, {{"I", "y"}});
    const std::string text = m.write();
    // Column 0 is 19 wide in both parts: the long value plus its quotes.
    EXPECT_NE(text.find("\n 'a-very-long-value'(!) = 'x'\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n:K                   = I   ;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n 's'(!)              = 'y'\n"), std::string::npos) << text;

    // The last key's sub type room is sized from the key's name, so a long value runs over.
    Model n;
    // The cell 'abcdef'(!) takes 11 characters. Had the 19 of the first model stayed in force it
    // would be padded, so this also shows that widths do not pass from one list to another.
    CVokDocPartObj* c = n.part("C");
    Model::header(c, CVokDocHeaderObj::keyList, "K", "", 0);
    Model::header(c, CVokDocHeaderObj::injectedList, "I");
    Model::row(c, {{"K", "abcdef"}}, {{"I", "z"}});
    EXPECT_NE(n.write().find("\n 'abcdef'(!) = 'z'\n"), std::string::npos);
}

TEST(Writer, HeaderCellsForOptionalKeys) {
    Model m;
    CVokDocPartObj* part = m.part("P");
    Model::header(part, CVokDocHeaderObj::keyList, "A", "", 1);
    Model::header(part, CVokDocHeaderObj::keyList, "B", "def", 1);
    Model::header(part, CVokDocHeaderObj::keyList, "C", "", 0);
    // The 12 letters of header-value and two quotes make the column 14 wide, although the header
    // line prints just the name I.
    Model::header(part, CVokDocHeaderObj::injectedList, "I", "header-value");
    // Widths: A 1+7, B 1+3+10, C 2, I 12+2.
    EXPECT_NE(m.write().find("\n:A(OPT)   | B(OPT='def')   | C  = I              ;\n"),
              std::string::npos);
}

// The separators stay when a group is empty: the equals sign is written without keys or injected
// values, while the colon appears only if the row has added properties.
TEST(Writer, RowWithoutKeysOrInjectedValues) {
    Model m;
    CVokDocPartObj* part = m.part("P");
    Model::row(part, {}, {}, {{"X", "1"}});
    Model::row(part, {}, {});
    const std::string text = m.write();
    EXPECT_NE(text.find("\n  =  : X = '1'\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n  = \n"), std::string::npos) << text;
}

// With 300 keys, the first and the last column must both get the width of their own values:
// long-value has 10 letters, and its quotes make 12.
TEST(Writer, PartsWiderThanTheUsualColumnsGetEveryWidth) {
    Model m;
    CVokDocPartObj* part = m.part("WIDE");
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        names.push_back("K" + std::to_string(i));
    }
    for (const std::string& n : names) {
        Model::header(part, CVokDocHeaderObj::keyList, n.c_str(), "", 0);
    }
    // Built by hand, without a sub type or UpdateName; the checks read header cells only.
    auto* r = new CVokDocRowObj;
    for (const std::string& n : names) {
        r->AddPropertyObj(Model::prop(n.c_str(), "long-value"), CVokDocRowObj::keyProperty, 0);
    }
    part->AddRowObj(r);
    const std::string text = m.write();
    // The header cell of the last column is padded like the first: 12 wide.
    EXPECT_NE(text.find("| K299         = "), std::string::npos);
    EXPECT_NE(text.find(":K0           | "), std::string::npos);
}

// Rows of both parts hold the value 1, so the text cannot tell them apart; the map is compared by
// row pointer instead.
TEST(Writer, LineMapTracksRowsOfLaterParts) {
    Model m;
    CVokDocPartObj* a = m.part("A");
    Model::header(a, CVokDocHeaderObj::keyList, "K", "", 0);
    Model::row(a, {{"K", "1"}}, {});
    CVokDocPartObj* b = m.part("B");
    Model::header(b, CVokDocHeaderObj::keyList, "K", "", 0);
    Model::header(b, CVokDocHeaderObj::globalList, "G", "g");
    CVokDocRowObj* b1 = Model::row(b, {{"K", "1"}}, {});
    CVokDocRowObj* b2 = Model::row(b, {{"K", "2"}}, {});
    const std::string text = m.write();
    // With equal counts, the index i below is a valid map index for each line read.
    ASSERT_EQ(theLineMap.GetSize(), lineCount(text));
    std::istringstream lines(text);
    std::string lineText;
    for (int i = 0; std::getline(lines, lineText); ++i) {
        if (theLineMap.GetRowAt(i) == b1) {
            EXPECT_EQ(lineText.substr(0, 4), " '1'");
            // Rows of a part are written on consecutive lines, so b2 follows b1 directly.
            EXPECT_EQ(theLineMap.GetRowAt(i + 1), b2);
        }
        // Searching from position 0 only makes this a test for the start of the line, so END_PART
        // does not match.
        if (lineText.rfind("PART '", 0) == 0) {
            EXPECT_NE(theLineMap.GetPartAt(i), nullptr) << lineText;
        }
    }
}

} // namespace
