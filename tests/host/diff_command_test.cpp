/*
 * Checks what vok diff says about two tables: the text report, the JSON form, the colours, the
 * exit status and the form in which git calls an external diff. The tests write the common table
 * and an edited copy of it, run the command and mostly compare the whole output, so a change
 * reported twice or in the wrong place fails as well. Called with two files, the command exits
 * with 0 for equal tables, 1 for different ones and 2 when it could not compare them. Called with
 * git's arguments it exits with 0 in all the cases here, and differences and refused tables are
 * told in the output alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_fixture.h"
#include "json_value.h"

namespace {

class DiffCommand : public CliFixture {};

// The edits turn the common table into the new one, and report is the complete output expected for
// it. In a report '~' marks a change, '+' something added and '-' something removed; what belongs
// to a part is indented below its "part" line.
struct DiffCase {
    const char* label;
    Edits edits;
    const char* report;
};

TEST_F(DiffCommand, EachKindOfChangeIsReportedInTableTerms) {
    // A row is named by its part and its suffix: '10K' | '1%' with (!) is RES-10K,1%, and with
    // (LOW) it is RES-LOW. Changing a key value or a suffix therefore gives two lines, the new
    // name and the change behind it, and the second line still uses the old name. Rows and columns
    // are counted from 1 in the "moved" lines.
    const std::vector<DiffCase> cases = {
        {"global changed", {{"NOTE=x", "NOTE=y"}}, "part RES\n  ~ global NOTE: 'x' -> 'y'\n"},
        {"global added", {{"NOTE=x", "NOTE=x\nGRADE=A"}}, "part RES\n  + global GRADE = 'A'\n"},
        {"global removed", {{"NOTE=x\n", ""}}, "part RES\n  - global NOTE = 'x'\n"},
        {"key renamed", {{"TOL", "TOLER"}}, "part RES\n  ~ key TOL renamed to TOLER\n"},
        {"key optional flag", {{"TOL(OPT)", "TOL"}}, "part RES\n  ~ key TOL optional: Yes -> No\n"},
        {"injected added",
         {{"PN | MAKER;", "PN | MAKER | SIZE;"}, {"| 'M'", "| 'M' | 'S'"}},
         "part RES\n  + injected SIZE = ''\n  + row RES-10K,1%: injected SIZE = 'S'\n"
         "  + row RES-20K,2%: injected SIZE = 'S'\n  + row RES-30K,2%: injected SIZE = 'S'\n"},
        // The values moved with their column: that is one change, not two per row.
        {"injected moved",
         {{"PN | MAKER", "MAKER | PN"},
          {"'R-1' | 'M'", "'M' | 'R-1'"},
          {"'R-2' | 'M'", "'M' | 'R-2'"},
          {"'R-3' | 'M'", "'M' | 'R-3'"}},
         "part RES\n  ~ injected PN moved from 1 to 2\n"},
        {"injected moved and renamed, one value changed",
         {{"PN | MAKER", "MAKER | NUMBER"},
          {"'R-1' | 'M'", "'M' | 'R-1'"},
          {"'R-2' | 'M'", "'M' | 'R-5'"},
          {"'R-3' | 'M'", "'M' | 'R-3'"}},
         "part RES\n  ~ injected PN renamed to NUMBER\n  ~ row RES-20K,2%: PN: 'R-2' -> 'R-5'\n"},
        {"row value changed",
         {{"'R-1'", "'R-9'"}},
         "part RES\n  ~ row RES-10K,1%: PN: 'R-1' -> 'R-9'\n"},
        {"row key value changed renames the row",
         {{"'10K'", "'11K'"}},
         "part RES\n  ~ row RES-10K,1% renamed to RES-11K,1%\n"
         "  ~ row RES-10K,1%: VALUE: '10K' -> '11K'\n"},
        {"row suffix changed",
         {{"'1%'(!)", "'1%'(LOW)"}},
         "part RES\n  ~ row RES-10K,1% renamed to RES-LOW\n  ~ row RES-10K,1% suffix: (!) -> "
         "(LOW)\n"},
        {"row removed",
         {{" '20K' | '2%'(!) = 'R-2' | 'M'\n", ""}},
         "part RES\n  - row RES-20K,2%\n"},
        {"row added",
         {{" '30K'", " '40K' | '5%'(!) = 'R-4' | 'M'\n '30K'"}},
         "part RES\n  + row RES-40K,5%\n"},
        {"rows moved",
         {{" '30K' | '2%'(!) = 'R-3' | 'M'\n", ""},
          {" '10K'", " '30K' | '2%'(!) = 'R-3' | 'M'\n '10K'"}},
         "part RES\n  ~ row RES-30K,2% moved from 3 to 1\n"},
        {"added property changed",
         {{"'1W'", "'2W'"}},
         "part RES\n  ~ row RES-10K,1%: POWER: '1W' -> '2W'\n"},
        {"added property removed",
         {{" : POWER = '1W'", ""}},
         "part RES\n  - row RES-10K,1%: added property POWER = '1W'\n"},
        {"added property added",
         {{"'R-2' | 'M'", "'R-2' | 'M' : H = '1'"}},
         "part RES\n  + row RES-20K,2%: added property H = '1'\n"},
        // Its rows are renamed with it; that goes without saying.
        {"part renamed", {{"CAP", "CAPX"}}, "~ part CAP renamed to CAPX\n"},
        {"part removed",
         {{"PART 'CAP'\n:VALUE = PN;\n '1U'(!) = 'C-1'\nEND_PART\n", ""}},
         "- part CAP\n"},
        {"part added",
         {{"END.\n", "PART 'IND'\n:VALUE = PN;\n '1M'(!) = 'L-1'\nEND_PART\nEND.\n"}},
         "+ part IND\n"},
        // A renamed part is the same part under another name.
        {"part renamed and changed",
         {{"CAP", "CAPX"}, {"'C-1'", "'C-2'"}},
         "- part CAP\n+ part CAPX\n"},
    };
    const std::string oldPath = file("old.vok", kBase);
    for (const DiffCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts again from the common table, so the edits of one do not carry over to
        // the next. new.vok is simply overwritten.
        const std::string newPath = file("new.vok", edited(c.edits));
        EXPECT_EQ(run({"diff", "--color=never", oldPath, newPath}), 1) << err;
        // Compares the whole text, so an extra line, such as one for the rows of a renamed part,
        // fails too.
        EXPECT_EQ(out, c.report);
    }
}

// A row named by its own text is renamed by changing the text; with another row gone, pairing
// what is left in order would take the wrong row for it. Its key values still tell.
TEST_F(DiffCommand, ARenamedRowIsFoundByItsKeyValues) {
    // (~THIRD) makes the text the whole name of the row, without the part's name in front. Both
    // tables get this edit.
    const Edits named = {{"'2%'(!) = 'R-3'", "'2%'(~THIRD) = 'R-3'"}};
    Edits changed = named;
    changed.push_back({" '10K' | '1%'(!) = 'R-1' | 'M' : POWER = '1W'\n", ""});
    // This edit finds its text only because the list begins with the one that wrote (~THIRD), so
    // the order of the edits matters.
    changed.push_back({"(~THIRD)", "(~THREE)"});
    const std::string oldPath = file("old.vok", edited(named));
    const std::string newPath = file("new.vok", edited(changed));
    EXPECT_EQ(run({"diff", oldPath, newPath}), 1) << err;
    // RES-20K,2% is in both tables under one name. That leaves RES-10K,1% and THIRD on the old
    // side and THREE on the new one. Pairing in order would join RES-10K,1% with THREE; the key
    // values 30K and 2% lead to THIRD, and the first row is reported as removed.
    EXPECT_EQ(out, "part RES\n"
                   "  ~ row THIRD renamed to THREE\n"
                   "  ~ row THIRD suffix: (~THIRD) -> (~THREE)\n"
                   "  - row RES-10K,1%\n");
}

TEST_F(DiffCommand, ExitStatusSaysWhetherTheTablesDifferOrTheDiffFailed) {
    const std::string a = file("a.vok", kBase);
    const std::string b = file("b.vok", edited({{"NOTE=x", "NOTE=y"}}));
    // Another layout of the same table is no difference.
    const std::string formatted = file("f.vok", edited({{" | ", "|"}, {"\n:", "\n\n:"}}));
    // The text stops before END_PART and its header has no key, so the reader does not accept it.
    const std::string refused =
        file("r.vok", "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'X'\n: = PN ;\n");
    // Three operands fit neither the two files of the plain form nor the one, seven or nine that
    // git passes, so they are an error.
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"diff", a, formatted}, 0},
        {{"diff", a, b}, 1},
        {{"diff", a, dir + "/missing.vok"}, 2},
        {{"diff", refused, a}, 2},
        {{"diff", a, b, a}, 2},
        {{"diff", a, b, "--frobnicate"}, 2},
        {{"diff", "--color=sometimes", a, b}, 2},
        {{"diff", "--format", "xml", a, b}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(run(c.args), c.status) << err;
        if (c.status == 2) {
            EXPECT_FALSE(err.empty());
        }
    }
    // out holds the text of the last case only, the unknown format: an error must leave standard
    // output empty.
    EXPECT_TRUE(out.empty());
}

TEST_F(DiffCommand, JsonListsEveryChangeWithItsPlaceAndTexts) {
    const std::string a = file("a.vok", kBase);
    // The quote and the backslash have to be escaped in JSON, and the two bytes C3 A4 are one
    // UTF-8 letter that has to come through unchanged. Renaming the part CAP to C also renames its
    // row.
    const std::string b = file(
        "b.vok", edited({{"NOTE=x", "NOTE=a\"b\\c"}, {"'R-2'", "'R-2\xC3\xA4'"}, {"CAP", "C"}}));
    EXPECT_EQ(run({"diff", "--format", "json", a, b}), 1) << err;
    std::string error;
    const auto json = ParseJson(out, &error);
    ASSERT_TRUE(json) << error << "\n" << out;
    EXPECT_EQ((*json)["format"].s, "vok-diff");
    EXPECT_EQ((*json)["version"].n, 1);
    // A reference into json, which has to stay alive as long as changes is used. The four entries
    // are the global, the row value, the part's new name and the row's new name, in the order of
    // the table.
    const JsonValue& changes = (*json)["changes"];
    // Scripts get every change, also the row renames that follow from a part's.
    ASSERT_EQ(changes.items.size(), 4u) << out;
    // Every change has every member, null where it does not apply.
    for (const JsonValue& change : changes.items) {
        // The names are collected in the order in which the parsed object gives them, which is
        // alphabetical, and not by their place in the output.
        std::vector<std::string> members;
        for (const auto& [name, value] : change.members) {
            members.push_back(name);
        }
        EXPECT_EQ(members, (std::vector<std::string>{"from", "kind", "new", "old", "part",
                                                     "property", "row", "to", "where"}));
    }
    const JsonValue& global = changes[0];
    EXPECT_EQ(global["kind"].s, "valueChanged");
    EXPECT_EQ(global["where"].s, "headerGlobal");
    EXPECT_EQ(global["part"].s, "RES");
    EXPECT_EQ(global["row"].kind, JsonValue::null);
    EXPECT_EQ(global["property"].s, "NOTE");
    EXPECT_EQ(global["old"].s, "x");
    EXPECT_EQ(global["new"].s, "a\"b\\c");
    const JsonValue& value = changes[1];
    EXPECT_EQ(value["where"].s, "rowInjected");
    EXPECT_EQ(value["row"].s, "RES-20K,2%");
    EXPECT_EQ(value["property"].s, "PN");
    EXPECT_EQ(value["new"].s, "R-2\xC3\xA4");
    // A new name is found under "new", as a new value is. "from" stays null for a rename.
    const JsonValue& part = changes[2];
    EXPECT_EQ(part["kind"].s, "renamed");
    EXPECT_EQ(part["where"].s, "part");
    EXPECT_EQ(part["row"].kind, JsonValue::null);
    EXPECT_EQ(part["property"].kind, JsonValue::null);
    EXPECT_EQ(part["from"].kind, JsonValue::null);
    EXPECT_EQ(part["new"].s, "C");
    // The row's name is made from the part's, so C-1U follows from the part's new name. The text
    // report leaves this line out.
    EXPECT_EQ(changes[3]["where"].s, "row");
    EXPECT_EQ(changes[3]["new"].s, "C-1U");

    // A table compared with itself still gives a complete JSON document, with an empty list, so a
    // script can parse the output without looking at the status first.
    EXPECT_EQ(run({"diff", "--format", "json", a, a}), 0);
    ASSERT_TRUE(ParseJson(out, &error)) << error;
    EXPECT_EQ((*ParseJson(out, &error))["changes"].items.size(), 0u);
}

TEST_F(DiffCommand, ColourOnlyWhenAskedForOrOnATerminal) {
    const std::string a = file("a.vok", kBase);
    const std::string b = file("b.vok", edited({{"NOTE=x\n", ""}, {"CAP", "CAPX"}}));
    ASSERT_EQ(run({"diff", "--color=always", a, b}), 1);
    // Something removed is red (31) and something changed is yellow (33). The colour starts before
    // the indent and is reset before the line end, so it does not run on into the next line.
    EXPECT_NE(out.find("\x1b[31m  - global NOTE = 'x'\x1b[0m\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\x1b[33m~ part CAP renamed to CAPX\x1b[0m\n"), std::string::npos) << out;
    for (const char* mode : {"--color=never", "--color=auto"}) {
        // auto: the report goes to a string here, not a terminal.
        ASSERT_EQ(run({"diff", mode, a, b}), 1);
        EXPECT_EQ(out.find('\x1b'), std::string::npos) << mode;
    }
}

// Git calls an external diff with path old-file old-hex old-mode new-file new-hex new-mode, and
// /dev/null for a side that does not exist; it stops at a driver that exits non-zero.
TEST_F(DiffCommand, AsGitExternalDiffTakesGitsArgumentsAndExitsZero) {
    // The hashes and modes below are made up: the report depends on the path and the two files
    // only.
    const std::string a = file("a.vok", kBase);
    const std::string b = file("b.vok", edited({{"NOTE=x", "NOTE=y"}}));
    EXPECT_EQ(run({"diff", "lib/res.vok", a, "1111111", "100644", b, "2222222", "100644"}), 0)
        << err;
    // The heading shows git's path with a/ and b/ in front, not the names of the files that were
    // compared.
    EXPECT_EQ(out,
              "diff --vok a/lib/res.vok b/lib/res.vok\npart RES\n  ~ global NOTE: 'x' -> 'y'\n");
    // /dev/null stands for a table without parts, so each part of the other side is reported as
    // added. Other devices are refused as input.
    EXPECT_EQ(run({"diff", "lib/new.vok", "/dev/null", ".", ".", a, "2222222", "100644"}), 0)
        << err;
    EXPECT_EQ(out, "diff --vok a/lib/new.vok b/lib/new.vok\n+ part RES\n+ part CAP\n");
    // A rename adds the new path and git's note; an unmerged path comes alone.
    EXPECT_EQ(run({"diff", "old.vok", a, "1", "100644", b, "2", "100644", "new.vok",
                   "similarity index 90%\nrename from old.vok\nrename to new.vok\n"}),
              0)
        << err;
    // With a second path, the old one goes behind a/ and the new one behind b/.
    EXPECT_EQ(out, "diff --vok a/old.vok b/new.vok\npart RES\n  ~ global NOTE: 'x' -> 'y'\n");
    EXPECT_EQ(run({"diff", "lib/res.vok"}), 0);
    EXPECT_EQ(out, "* Unmerged path lib/res.vok\n");
}

// Git stops the whole diff at a driver that fails: a refused table is told in the diff, and a
// file that is no table gets a line diff; both exit 0.
TEST_F(DiffCommand, AsGitExternalDiffShowsRefusedTablesAndLineDiffsOtherFiles) {
    const std::string table = file("a.vok", kBase);
    // The text ends after its second line, and the error is reported there.
    const std::string refused = file("refused.vok", "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'X'\n");
    EXPECT_EQ(run({"diff", "lib/b.vok", table, "1", "100644", refused, "2", "100644"}), 0) << err;
    // The reader's message goes to standard output here, as part of the diff, and names the side
    // by its path in git.
    EXPECT_EQ(out.rfind("diff --vok a/lib/b.vok b/lib/b.vok\nb/lib/b.vok:2: error: ", 0), 0u)
        << out;
    EXPECT_NE(out.find("vok diff: 'b/lib/b.vok' is not a part table the reader accepts"),
              std::string::npos)
        << out;
    // The name of the file that was really read means nothing to the person looking at the diff,
    // so it must not appear.
    EXPECT_EQ(out.find(refused), std::string::npos) << out;

    const std::string one = file("one.txt", "a\nb\nc\n");
    const std::string two = file("two.txt", "a\nB\nc\n");
    EXPECT_EQ(run({"diff", "notes.txt", one, "1", "100644", two, "2", "100644"}), 0) << err;
    EXPECT_EQ(out, "--- a/notes.txt\n+++ b/notes.txt\n@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n");
    // A side without lines is written as 0,0 in the hunk heading, and the three lines of the other
    // side are all added.
    EXPECT_EQ(run({"diff", "notes.txt", "/dev/null", ".", ".", two, "2", "100644"}), 0) << err;
    EXPECT_EQ(out, "--- a/notes.txt\n+++ b/notes.txt\n@@ -0,0 +1,3 @@\n+a\n+B\n+c\n");

    // Outside git, a refused table is an error as before.
    EXPECT_EQ(run({"diff", table, refused}), 2);
    EXPECT_NE(err.find("is not a part table the reader accepts"), std::string::npos) << err;
}

} // namespace
