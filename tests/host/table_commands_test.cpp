#include <gtest/gtest.h>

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
        table = file("t.vok", kMessy);
        ASSERT_EQ(run({"format", table}), 0) << err;
        formatted = out;
    }

    std::string table, formatted;
};

TEST_F(TableCommands, ExportedJsonIsStrictJsonAndImportsToTheFormattedTable) {
    ASSERT_EQ(run({"export", table}), 0) << err;
    std::string error;
    const auto json = ParseJson(out, &error);
    ASSERT_TRUE(json) << error << "\n" << out;
    const JsonValue& r1 = (*json)["parts"][0];
    EXPECT_EQ(r1["name"].s, "R1");
    EXPECT_EQ(r1["globals"][0]["value"].s, "DISCRETE");
    EXPECT_FALSE(r1["keys"][0]["optional"].b);
    EXPECT_TRUE(r1["keys"][1]["optional"].b);
    EXPECT_EQ(r1["rows"][1]["naming"].s, "suffix");
    EXPECT_EQ(r1["rows"][1]["text"].s, "ALT");
    EXPECT_EQ(r1["rows"][1]["injected"][0].s, "R\"2");
    EXPECT_EQ(r1["rows"][1]["added"][0]["name"].s, "POWER");

    const std::string in = file("t.json", out);
    const std::string written = dir + "/new.vok";
    EXPECT_EQ(run({"import", in, "-o", written}), 0) << err;
    EXPECT_EQ(read(written), formatted);
    // Into a file as well, and of one part only.
    EXPECT_EQ(run({"export", table, "--part", "c1", "-o", dir + "/c.json"}), 0) << err;
    EXPECT_EQ(run({"import", dir + "/c.json", "-o", written}), 0) << err;
    EXPECT_EQ(read(written).find("R1"), std::string::npos);
    EXPECT_NE(read(written).find("PART 'C1'"), std::string::npos);
}

TEST_F(TableCommands, ExportsRowsAsCsv) {
    ASSERT_EQ(run({"export", table, "--format", "csv", "--part", "R1"}), 0) << err;
    EXPECT_EQ(out, "VALUE,TOL,PN,POWER\r\n10K,1%,R-1,\r\n4.7K,5%,\"R\"\"2\",0.1W\r\n");
    // The output's name chooses CSV too; every part gets a PART column.
    ASSERT_EQ(run({"export", table, "-o", dir + "/all.csv"}), 0) << err;
    EXPECT_EQ(read(dir + "/all.csv"), "PART,VALUE,TOL,PN,POWER\r\n"
                                      "R1,10K,1%,R-1,\r\n"
                                      "R1,4.7K,5%,\"R\"\"2\",0.1W\r\n"
                                      "C1,1nF,,C-1,\r\n");
}

TEST_F(TableCommands, CsvImportReplacesThePartsRows) {
    const std::string csv =
        file("r.csv", "value,tol,pn,POWER\r\n22K,2%,R-9,1W\r\n4.7K,5%,R-2,\r\n");
    ASSERT_EQ(run({"import", csv, "--part", "R1", "--into", table}), 0) << err;
    const std::string text = read(table);
    EXPECT_EQ(text.find("'10K'"), std::string::npos) << text;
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

TEST_F(TableCommands, RefusedInputExitsOneAndWritesNothing) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::string target = file("target.vok", "keep me");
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
        {{"export", file("refused.vok",
                         "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'X'\n: = PN ;\nEND_PART\nEND.\n")},
         "has no key properties"},
    };
    const std::string before = read(table);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(run(c.args), 1);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(read(target), "keep me");
        EXPECT_EQ(read(table), before);
    }
    EXPECT_FALSE(fs::exists(dir + "/target.vok.chk"));
}

TEST_F(TableCommands, UsageErrorsExitTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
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

TEST(TableUsage, HelpListsExportAndImport) {
    std::ostringstream out, err;
    EXPECT_EQ(VokRunCommand({"--help"}, out, err), 0);
    for (const char* command : {"vok export FILE", "vok import IN.json", "vok import IN.csv"}) {
        EXPECT_NE(out.str().find(command), std::string::npos) << command;
    }
}

} // namespace
