/*
 * Drives the export and import commands and checks exit status, standard output, error text and
 * the files left on disk. The shared fixture writes one small table and keeps its formatted text,
 * against which an import's result can be compared byte for byte. Later tests cover CSV rows going
 * out and back, refused content and misuse of the options. A run replaces `out` and `err`, so a
 * test copies what it needs before running the next command. Failing commands are also checked for
 * what they leave alone: an existing target keeps its bytes and a new one does not appear.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli_fixture.h"
#include "json_value.h"

namespace fs = std::filesystem;

namespace {

// Valid input in a deliberately uneven layout: lower case keywords, irregular spacing, a CLASS
// line without a semicolon. R1 has an optional second key, one row marked (!) and one marked
// (ALT), a value containing a double quote and a property only its second row carries. C1 has
// neither TOL nor POWER, which leaves gaps when both parts share one CSV heading.
const char* const kMessy = "file_type = MULTI_PHYS_TABLE;\n"
                           "part 'R1'\n"
                           "CLASS = DISCRETE\n"
                           ":VALUE|TOL(OPT) = PN;\n"
                           " '10K'|'1%'(!) = 'R-1'\n"
                           " '4.7K' | '5%'(ALT) = 'R\"2' : POWER = '0.1W'\n"
                           "end_part\n"
                           "part 'C1'\n"
                           ":VALUE = PN;\n"
                           " '1nF'(!) = 'C-1'\n"
                           "end_part\n"
                           "end.\n";

class TableCommands : public CliFixture {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        // The assertion below is fatal: googletest skips the test body when SetUp fails that way,
        // so no test compares against an empty `formatted`.
        table = file("t.vok", kMessy);
        ASSERT_EQ(run({"format", table}), 0) << err;
        formatted = out;
    }

    // `table` is the path of the file, not its text; `formatted` is what the format command
    // printed for it.
    std::string table, formatted;
};

TEST_F(TableCommands, ExportedJsonIsStrictJsonAndImportsToTheFormattedTable) {
    ASSERT_EQ(run({"export", table}), 0) << err;
    std::string error;
    // Parsed by the tests' own JSON reader, so export is not judged only by the import that goes
    // with it. A fatal check follows because `json` is dereferenced right after.
    const auto json = ParseJson(out, &error);
    ASSERT_TRUE(json) << error << "\n" << out;
    const JsonValue& r1 = (*json)["parts"][0];
    EXPECT_EQ(r1["name"].s, "R1");
    EXPECT_EQ(r1["globals"][0]["value"].s, "DISCRETE");
    EXPECT_FALSE(r1["keys"][0]["optional"].b);
    EXPECT_TRUE(r1["keys"][1]["optional"].b);
    // The second row is written (ALT) without an exclamation mark, which export reports as
    // "suffix" naming with the text ALT.
    EXPECT_EQ(r1["rows"][1]["naming"].s, "suffix");
    EXPECT_EQ(r1["rows"][1]["text"].s, "ALT");
    EXPECT_EQ(r1["rows"][1]["injected"][0].s, "R\"2");
    EXPECT_EQ(r1["rows"][1]["added"][0]["name"].s, "POWER");

    const std::string in = file("t.json", out);
    const std::string written = dir + "/new.vok";
    EXPECT_EQ(run({"import", in, "-o", written}), 0) << err;
    // Compared with the formatted text, not with kMessy, because import writes the table in the
    // standard layout.
    EXPECT_EQ(read(written), formatted);
    // Into a file as well, and of one part only.
    EXPECT_EQ(run({"export", table, "--part", "c1", "-o", dir + "/c.json"}), 0) << err;
    EXPECT_EQ(run({"import", dir + "/c.json", "-o", written}), 0) << err;
    // `written` still held both parts from the import above, so R1 being gone shows that import
    // replaces the file instead of merging into it.
    EXPECT_EQ(read(written).find("R1"), std::string::npos);
    EXPECT_NE(read(written).find("PART 'C1'"), std::string::npos);
}

TEST_F(TableCommands, ExportsRowsAsCsv) {
    ASSERT_EQ(run({"export", table, "--format", "csv", "--part", "R1"}), 0) << err;
    // The first row has no POWER, so its line ends in an empty cell. The value R"2 holds a quote,
    // so the cell is quoted and the quote doubled: "R""2".
    EXPECT_EQ(out, "VALUE,TOL,PN,POWER\r\n10K,1%,R-1,\r\n4.7K,5%,\"R\"\"2\",0.1W\r\n");
    // The output's name chooses CSV too; every line is led by its part in a (PART) column.
    ASSERT_EQ(run({"export", table, "-o", dir + "/all.csv"}), 0) << err;
    // One heading serves both parts, so the C1 line has empty cells for TOL and POWER and still
    // counts five cells.
    EXPECT_EQ(read(dir + "/all.csv"), "(PART),VALUE,TOL,PN,POWER\r\n"
                                      "R1,10K,1%,R-1,\r\n"
                                      "R1,4.7K,5%,\"R\"\"2\",0.1W\r\n"
                                      "C1,1nF,,C-1,\r\n");
}

TEST_F(TableCommands, CsvImportReplacesThePartsRows) {
    // The headings are in lower case on purpose and must still match VALUE, TOL and PN. The first
    // line has new keys; the second repeats the keys 4.7K and 5% of an existing row.
    const std::string csv =
        file("r.csv", "value,tol,pn,POWER\r\n22K,2%,R-9,1W\r\n4.7K,5%,R-2,\r\n");
    ASSERT_EQ(run({"import", csv, "--part", "R1", "--into", table}), 0) << err;
    const std::string text = read(table);
    EXPECT_EQ(text.find("'10K'"), std::string::npos) << text;
    // A row with new keys gets the (!) mark, and POWER from the CSV becomes an added property.
    EXPECT_NE(text.find(" '22K'  | '2%'(!)    = 'R-9' : POWER = '1W'"), std::string::npos) << text;
    // The row that kept its keys kept its suffix naming.
    EXPECT_NE(text.find("'5%'(ALT)"), std::string::npos) << text;
    EXPECT_NE(text.find("PART 'C1'"), std::string::npos) << text;
    // -o writes elsewhere and leaves the table.
    const std::string before = read(table);
    ASSERT_EQ(run({"import", file("c.csv", "VALUE,PN\n2nF,C-2\n"), "--part", "C1", "--into", table,
                   "-o", dir + "/other.vok"}),
              0)
        << err;
    EXPECT_EQ(read(table), before);
    EXPECT_NE(read(dir + "/other.vok").find("'2nF'(!)"), std::string::npos);
}

// What import once lost: a row whose cells are all empty, added properties named PART, and
// every row of a file with CR line ends. The whole table's CSV goes back into each part.
TEST_F(TableCommands, CsvRoundTripKeepsEveryRowWhateverTheLineEnds) {
    const std::string original = file("rows.vok", "FILE_TYPE = MULTI_PHYS_TABLE;\n"
                                                  "PART 'P'\n"
                                                  ":K(OPT) = PN ;\n"
                                                  " '' = ''\n"
                                                  " 'a' = 'b' : part = 'x' , A = '1' , A = '2'\n"
                                                  " 'c' = 'd' : A = '3' , Part = 'y'\n"
                                                  "END_PART\n"
                                                  "PART 'Q'\n"
                                                  ":K = PN ;\n"
                                                  " 'k' = 'v' : PART = 'z'\n"
                                                  "END_PART\n"
                                                  "END.\n");
    ASSERT_EQ(run({"format", original}), 0) << err;
    const std::string expected = out;
    ASSERT_EQ(run({"export", original, "-o", dir + "/all.csv"}), 0) << err;
    const std::string crlf = read(dir + "/all.csv");
    ASSERT_NE(crlf.find("\r\nP,,,,,,,\r\n"), std::string::npos) << crlf; // the empty row
    for (const char* ending : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(ending)));
        std::string csv;
        // Rebuilds the export with the ending under test: each line is copied without its two-byte
        // CRLF, then `ending` is appended. The loop relies on the last line ending in CRLF as
        // well.
        for (size_t at = 0, next; at < crlf.size(); at = next + 2) {
            next = crlf.find("\r\n", at);
            csv += crlf.substr(at, next - at) + ending;
        }
        const std::string in = file("in.csv", csv);
        // The same whole-table CSV is given for each part, so import must pick out the lines whose
        // (PART) cell matches. The lower case "q" has to find part Q.
        for (const char* part : {"P", "q"}) {
            const std::string written = dir + "/back.vok";
            // Written with -o so that `original` stays as it was for the next part and line
            // ending.
            ASSERT_EQ(run({"import", in, "--part", part, "--into", original, "-o", written}), 0)
                << err;
            EXPECT_EQ(read(written), expected);
        }
    }
}

// CSV is UTF-8: a table with other bytes is refused by name before any output is written, and
// JSON, which keeps them, is the way out.
TEST_F(TableCommands, CsvExportRefusesBytesThatAreNotUtf8ByName) {
    // The byte FC alone is not valid UTF-8. It sits in the second row, after one that CSV could
    // hold, so output written row by row without a prior check would show up below.
    const std::string latin1 = file("latin1.vok", "FILE_TYPE = MULTI_PHYS_TABLE;\n"
                                                  "PART 'R'\n"
                                                  ":VALUE = PN ;\n"
                                                  " '1' = 'ok'\n"
                                                  " '2' = 'M\xFCller'\n"
                                                  "END_PART\n"
                                                  "END.\n");
    const std::string csv = dir + "/rows.csv";
    EXPECT_EQ(run({"export", latin1, "-o", csv}), 1);
    EXPECT_EQ(err, "vok export: The value of injected property 'PN' of row 'R-2' in part 'R' is "
                   "not UTF-8 text, and CSV holds UTF-8 only; export as JSON to keep it; nothing "
                   "written\n");
    EXPECT_FALSE(fs::exists(csv));
    EXPECT_EQ(run({"export", latin1, "--format", "csv", "--part", "R"}), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(run({"export", latin1, "-o", dir + "/t.json"}), 0) << err;
}

// A byte order mark, as some editors write one, is no reason to refuse JSON; two parts of one
// name (letter case ignored) are, where the second one begins.
TEST_F(TableCommands, JsonImportTakesAByteOrderMarkAndRefusesTwoPartsOfOneName) {
    ASSERT_EQ(run({"export", table}), 0) << err;
    const std::string json = out;
    const std::string written = dir + "/new.vok";
    ASSERT_EQ(run({"import", file("bom.json", "\xEF\xBB\xBF" + json), "-o", written}), 0) << err;
    EXPECT_EQ(read(written), formatted);

    std::string twice = json;
    const size_t c1 = twice.find("\"name\": \"C1\"");
    ASSERT_NE(c1, std::string::npos);
    // The old and new texts are both 12 characters long, so everything after them keeps its
    // position.
    twice.replace(c1, 12, "\"name\": \"r1\"");
    // Newlines before the name plus one give its line, counted from 1. The message is expected one
    // line earlier, at column 5, where the part's object opens.
    const int line = 1 + static_cast<int>(std::count(twice.begin(),
                                                     twice.begin() + static_cast<long>(c1), '\n'));
    const std::string target = file("target.vok", "keep me");
    EXPECT_EQ(run({"import", file("twice.json", twice), "-o", target}), 1);
    EXPECT_NE(err.find("twice.json:" + std::to_string(line - 1) +
                       ":5: error: a second part named \"r1\" (the first is \"R1\"; letter "
                       "case is ignored)"),
              std::string::npos)
        << err << twice;
    EXPECT_EQ(read(target), "keep me");
}

// The reason a file cannot be read is given, as for every other input.
TEST_F(TableCommands, UnreadableInputSaysWhy) {
    // A directory with a .json name exists but cannot be read as a file, so it must give a
    // different reason from the missing one.
    fs::create_directory(dir + "/folder.json");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {dir + "/missing.json", "No such file or directory"},
        {dir + "/folder.json", "Is a directory"},
    };
    for (const auto& [path, why] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(run({"import", path, "-o", dir + "/new.vok"}), 2);
        EXPECT_EQ(err, "vok: cannot read '" + path + "': " + why + "\n");
        // The explicit --format csv wins over the .json ending, which sends the same two paths
        // through the CSV import.
        EXPECT_EQ(run({"import", path, "--format", "csv", "--part", "R1", "--into", table}), 2);
        EXPECT_EQ(err, "vok: cannot read '" + path + "': " + why + "\n");
    }
    EXPECT_FALSE(fs::exists(dir + "/new.vok"));
}

TEST_F(TableCommands, RefusedInputExitsOneAndWritesNothing) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::string target = file("target.vok", "keep me");
    // The files are created while this list is built, in order, before any command runs. That lets
    // a later entry name unsavable.json by path alone. Its two entries run the same import with
    // different messages, so one run has to report both problems. Columns count from 1: in `1,2,3`
    // the surplus cell is at 5, and in `1,"2"x` the stray x is at 6.
    const std::vector<Case> cases = {
        {{"import", file("bad.json", "{\"parts\": [\n  {\"name\": 1}]}"), "-o", target},
         "bad.json:2:12: error: expected a string"},
        // The reader refuses a header without keys: the check before the write catches it.
        {{"import",
          file("nokeys.json",
               "{\"parts\": [{\"name\": \"X\", \"injected\": [{\"name\": \"PN\"}]}]}"),
          "-o", target},
         "has no key properties"},
        {{"import", file("ragged.csv", "VALUE,TOL\n1,2,3\n"), "--part", "R1", "--into", table},
         "ragged.csv:2:5: error: the line has 3 cells where the heading has 2"},
        {{"import", file("nokey.csv", "VALUE\n1\n"), "--part", "R1", "--into", table},
         "no column for the key property \"TOL\""},
        {{"import", file("quote.csv", "VALUE,TOL\n1,\"2\"x\n"), "--part", "R1", "--into", table},
         "quote.csv:2:6: error: text after the closing quote"},
        {{"import", file("ok.csv", "VALUE,TOL\n1,2\n"), "--part", "NONE", "--into", table},
         "has no part 'NONE'"},
        // Texts the format cannot hold are named in the user's words, not by the reader's
        // syntax error in the written text.
        {{"import",
          file("unsavable.json",
               "{\"parts\": [{\"name\": \"X\", \"globals\": [{\"name\": \"G\", "
               "\"value\": \"\\\"\\\"\"}], \"keys\": [{\"name\": \"K\"}], \"injected\": "
               "[{\"name\": \"PN\"}], \"rows\": [{\"keys\": [\"k\"], \"injected\": "
               "[\"'\\\"p , B = \\\", C = x\\\"'\"]}]}]}"),
          "-o", target},
         "The value of global property 'G' in part 'X' cannot be saved: it has quotes around it"},
        {{"import", dir + "/unsavable.json", "-o", target},
         "The value of injected property 'PN' of row 'X-k' in part 'X' cannot be saved: it has "
         "both kinds of quote together with the character ','."},
        {{"export", file("refused.vok",
                         "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'X'\n: = PN ;\nEND_PART\nEND.\n")},
         "has no key properties"},
    };
    const std::string before = read(table);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(run(c.args), 1);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // Both files are checked after every case, including those that name only one of them.
        EXPECT_EQ(read(target), "keep me");
        EXPECT_EQ(read(table), before);
    }
    EXPECT_FALSE(fs::exists(dir + "/target.vok.chk"));
}

// Status 2 covers bad arguments and unreadable files, while refused content gives 1. An unknown
// --part gives 2 on export, though import answers it with 1 in the test above.
TEST_F(TableCommands, UsageErrorsExitTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Names such as in.json are never created: those cases expect a complaint about the options,
    // so the options must be checked before the input is opened.
    const std::vector<Case> cases = {
        {{"export"}, "no table given"},
        {{"export", table, table}, "one table at a time"},
        {{"export", table, "--format", "xml"}, "unknown format 'xml'"},
        {{"export", table, "--format"}, "--format needs a value"},
        {{"export", table, "--part", "NONE"}, "has no part 'NONE'"},
        {{"export", dir + "/missing.vok"}, "cannot read"},
        {{"import"}, "no input given"},
        {{"import", "in.txt", "-o", "t.vok"}, "give --format json or csv"},
        {{"import", "in.json"}, "JSON input takes -o TABLE.vok only"},
        {{"import", "in.csv", "--into", table}, "CSV input needs --part NAME and --into"},
        {{"import", dir + "/missing.json", "-o", dir + "/t2.vok"}, "cannot read"},
        {{"import", "in.json", "-o", "x", "--bogus"}, "unknown option '--bogus'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(run(c.args), 2);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    EXPECT_FALSE(fs::exists(dir + "/t2.vok"));
}

// Needs no table, so it skips the fixture and calls the command entry directly with its own
// streams.
TEST(TableUsage, HelpListsExportAndImport) {
    std::ostringstream out, err;
    EXPECT_EQ(VokRunCommand({"--help"}, out, err), 0);
    for (const char* command : {"vok export FILE", "vok import IN.json", "vok import IN.csv"}) {
        EXPECT_NE(out.str().find(command), std::string::npos) << command;
    }
}

} // namespace
