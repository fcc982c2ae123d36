#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../vok/check/test_files.h"
#include "../vok/file/random_table.h"
#include "cli/table_command_paths.h"
#include "cli_fixture.h"
#include "table_generator.h"
#include "vok/file/line_map.h"
#include "vok/file/table_json.h"
#include "vok/model/model_delete.h"

namespace {

struct Output {
    int status;
    std::string out;
    std::string err;
    std::string file; // what the -o file holds afterwards
};

// The part-by-part run gave what the model's gave; a failed run left the file as *left holds it.
void expectSameOutput(const Output& model, const Output& parts, const std::string* left) {
    EXPECT_EQ(parts.status, model.status);
    EXPECT_TRUE(parts.out == model.out);
    EXPECT_EQ(parts.err, model.err);
    EXPECT_TRUE(parts.file == model.file);
    if (parts.status != 0 && left != nullptr) {
        EXPECT_EQ(parts.file, *left);
    }
}

// The first part's name in other letter case, which --part finds all the same; "X" without one.
std::string firstPartOtherCase(const std::string& text) {
    const size_t at = text.find("PART '");
    if (at == std::string::npos) {
        return "X";
    }
    std::string name = text.substr(at + 6, text.find('\'', at + 6) - at - 6);
    for (char& c : name) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return name;
}

class TablePaths : public CliFixture {
protected:
    Output exportBy(VokTablePath path, std::vector<std::string> args, const std::string& output) {
        if (!output.empty()) {
            file(output, "old");
            args.push_back("-o");
            args.push_back(dir + "/" + output);
        }
        std::ostringstream o, e;
        const int status = VokExportCommandBy(path, args, o, e);
        return {status, o.str(), e.str(), output.empty() ? "" : read(dir + "/" + output)};
    }

    // Both ways give the same text, messages, exit status and file, for JSON and CSV, the whole
    // table and one part, on standard output and into a file; a failed export leaves the file.
    void expectSameExports(const std::string& table, const std::string& text) {
        const std::string part = firstPartOtherCase(text);
        const std::vector<std::vector<std::string>> options = {
            {},
            {"--format", "csv"},
            {"--part", part},
            {"--part", part, "--format", "csv"},
            {"--part", "NO SUCH PART"},
        };
        for (const auto& option : options) {
            for (const std::string output : {"", "out.json", "out.csv"}) {
                std::vector<std::string> args = option;
                args.insert(args.begin(), table);
                SCOPED_TRACE(::testing::PrintToString(args) + " -o " + output);
                const Output model = exportBy(VokTablePath::model, args, output);
                const Output scan = exportBy(VokTablePath::parts, args, output);
                const std::string old = "old";
                expectSameOutput(model, scan, output.empty() ? nullptr : &old);
                ++compared;
                written += scan.status == 0 ? 1 : 0;
            }
        }
    }

public:
    const std::string& Dir() const { return dir; }

protected:
    int compared = 0;
    int written = 0;
};

// Tables the reader refuses early or late, tables CSV cannot hold (the first refusal named is
// a header's even after a part with a bad row), a note after END., and texts JSON writes in
// other ways (latin1, escapes).
std::vector<std::string> awkwardTexts() {
    const std::string good = "PART 'A'\n:K = PN ;\n 'a' = 'b'\n 'c' = 'd' : X = 'e'\nEND_PART\n";
    const std::string head = "FILE_TYPE = MULTI_PHYS_TABLE;\n";
    return {
        head + good + "END.\n",
        head + "PART 'NOKEYS'\n: = PN ;\n = 'a'\nEND_PART\nEND.\n",
        head + good + "PART 'B'\n:K = PN ;\n 'x' = 'y'\n 'x' = 'z'\nEND_PART\nEND.\n",
        head + good + "PART 'C'\n:K = PN ;\n 'x' = 'y'\nEND_PART\n",
        head + good + "END.\ntext after the end\n",
        head + "PART 'R'\n:K = PN ;\n 'a' = '\xff'\nEND_PART\nPART 'H'\n:K\xfe = PN ;\n 'a' = 'b'\n"
               "END_PART\nEND.\n",
        head + "PART 'R'\n:K = PN ;\n 'a' = '\xff'\nEND_PART\nPART 'H'\n:K = PN ;\n 'a' = 'b'\n"
               "END_PART\nEND.\n",
        head + "PART 'Q\"\\\x01\xc3\xa9'\n:K = PN ;\n 'a\tb' = 'c\"d'(~N\xc3\xa9) : A = '1' : A "
               "= '' : B = '2'\n 'e' = 'f' : B = '3' : A = '4'\nEND_PART\nEND.\n",
        "",
    };
}

TEST_F(TablePaths, BundledAndAwkwardTablesExportTheSame) {
    std::vector<std::pair<std::string, std::string>> tables;
    for (const std::string& path : VokBundledTables(dir)) {
        tables.emplace_back(path, read(path));
    }
    int n = 0;
    for (const std::string& text : awkwardTexts()) {
        tables.emplace_back(file("awkward" + std::to_string(n++) + ".vok", text), text);
    }
    tables.emplace_back(dir + "/missing.vok", "");
    tables.emplace_back(dir, "");
    for (const auto& [path, text] : tables) {
        SCOPED_TRACE(path);
        expectSameExports(path, text);
    }
    // Most exports are written, and not all.
    EXPECT_GT(written, compared / 3);
    EXPECT_LT(written, compared);
}

TEST_F(TablePaths, RandomAndGeneratedTablesExportTheSame) {
    for (unsigned seed = 1; seed <= 80; ++seed) {
        SCOPED_TRACE(seed);
        CVokPartList list;
        RandomTable(seed, seed % 2 == 0).fill(list);
        std::ostringstream text;
        list.Write(text);
        theLineMap.RemoveAll();
        VokDeleteAllParts(list);
        const std::string path = file("random.vok", text.str());
        expectSameExports(path, text.str());
        if (seed % 2 == 1) {
            // A table of names and values within the format's limits reads back and exports.
            EXPECT_EQ(exportBy(VokTablePath::parts, {path}, "").status, 0);
        }
    }
    CVokPartList list;
    VokGenerateTable(list, VokTableShape{30, 60, 4, 3, 2, 7});
    std::ostringstream text;
    list.Write(text);
    theLineMap.RemoveAll();
    VokFreeParts(list);
    const std::string generated = file("generated.vok", text.str());
    expectSameExports(generated, text.str());
    for (const char* format : {"json", "csv"}) {
        EXPECT_EQ(exportBy(VokTablePath::parts, {generated, "--format", format}, "").status, 0);
    }
}

// Both ways of a JSON import give the same messages, exit status and file, into a file that was
// there and one that was not; a failed import leaves the file.
void expectSameImports(TablePaths& fixture, const std::string& json, int& written) {
    for (const bool existing : {true, false}) {
        Output outputs[2];
        for (const VokTablePath path : {VokTablePath::model, VokTablePath::parts}) {
            const std::string target = fixture.Dir() + "/imported.vok";
            std::filesystem::remove(target);
            if (existing) {
                std::ofstream(target) << "old";
            }
            std::ostringstream o, e;
            const int status = VokImportCommandBy(path, {json, "-o", target}, o, e);
            std::ifstream in(target, std::ios::binary);
            outputs[path == VokTablePath::model ? 0 : 1] = {
                status, o.str(), e.str(), std::string(std::istreambuf_iterator<char>(in), {})};
        }
        SCOPED_TRACE(existing ? "over a file" : "a new file");
        const Output& model = outputs[0];
        const Output& parts = outputs[1];
        const std::string left = existing ? "old" : "";
        expectSameOutput(model, parts, &left);
        written += parts.status == 0 ? 1 : 0;
    }
}

TEST_F(TablePaths, JsonImportsGiveTheSameTable) {
    std::vector<std::string> inputs;
    // Exports of every table that exports, as JSON, and of random tables within and past the
    // format's limits, which often fail their check.
    std::vector<std::string> tables = VokBundledTables(dir);
    for (unsigned seed = 1; seed <= 60; ++seed) {
        CVokPartList list;
        RandomTable(seed, seed % 2 == 0).fill(list);
        const std::string json = dir + "/random" + std::to_string(seed) + ".json";
        std::ofstream out(json, std::ios::binary);
        VokWriteTableJson(list, out);
        VokDeleteAllParts(list);
        inputs.push_back(json);
    }
    CVokPartList list;
    VokGenerateTable(list, VokTableShape{30, 60, 4, 3, 2, 7});
    std::ostringstream generated;
    list.Write(generated);
    theLineMap.RemoveAll();
    VokFreeParts(list);
    tables.push_back(file("generated.vok", generated.str()));
    for (const std::string& table : tables) {
        const std::string json = table + ".json";
        if (run({"export", table, "-o", json}) == 0) {
            inputs.push_back(json);
        }
    }
    const std::string part = "{\"name\": \"P\", \"keys\": [{\"name\": \"K\"}], \"injected\": "
                             "[{\"name\": \"PN\"}], \"rows\": [{\"keys\": [\"k\"], "
                             "\"injected\": [\"p\"]}]}";
    const std::string other = "{\"name\": \"Q\", \"keys\": [{\"name\": \"K\"}], \"injected\": "
                              "[{\"name\": \"PN\"}], \"rows\": [{\"keys\": [\"k\"], "
                              "\"injected\": [\"'\\\"p , B = \\\", C = x\\\"'\"]}]}";
    // Refused at once, after a good part, at the very end, by the check in a later part, and
    // tables of no parts.
    for (const std::string& text : std::vector<std::string>{
             std::string("{\"parts\": [\n  {\"name\": 1}]}"),
             "{\"parts\": [" + part + ", {\"name\": \"Q\", \"rows\": 3}]}",
             "{\"parts\": [" + part + "], \"format\": \"other\"}",
             "{\"parts\": [" + part + "]} trailing",
             "{\"parts\": [" + part + ", " + part + "]}",
             "{\"parts\": [" + part + ", " + other + "]}",
             "{\"parts\": [" + part + ", {\"name\": \"Q\", \"injected\": [{\"name\": \"PN\"}]}]}",
             std::string("{\"parts\": []}"),
             std::string("{\"format\": \"vok-part-table\", \"version\": 1, \"parts\": []}"),
             "\xEF\xBB\xBF{\"parts\": [" + part + "]}",
         }) {
        inputs.push_back(file("case" + std::to_string(inputs.size()) + ".json", text));
    }
    inputs.push_back(dir + "/missing.json");
    int written = 0;
    for (const std::string& json : inputs) {
        SCOPED_TRACE(json);
        expectSameImports(*this, json, written);
    }
    EXPECT_GT(written, static_cast<int>(inputs.size()) / 2);
    EXPECT_LT(written, static_cast<int>(inputs.size()) * 2);
}

// Both ways of a CSV import give the same messages, exit status and table, written over the table
// itself and to another file; a failed import leaves both.
void expectSameCsvImports(TablePaths& fixture, const std::string& table, const std::string& csv,
                          const std::string& part, int& written) {
    const std::string text = [&] {
        std::ifstream in(table, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    for (const bool elsewhere : {false, true}) {
        for (const bool drop : {false, true}) {
            Output outputs[2];
            for (const VokTablePath path : {VokTablePath::model, VokTablePath::parts}) {
                const std::string into = fixture.Dir() + "/into.vok";
                const std::string other = fixture.Dir() + "/other.vok";
                std::ofstream(into, std::ios::binary) << text;
                std::ofstream(other, std::ios::binary) << "old";
                std::vector<std::string> args = {csv, "--part", part, "--into", into};
                if (elsewhere) {
                    args.insert(args.end(), {"-o", other});
                }
                if (drop) {
                    args.push_back("--drop-ignored");
                }
                std::ostringstream o, e;
                const int status = VokImportCommandBy(path, args, o, e);
                std::ifstream in(elsewhere ? other : into, std::ios::binary);
                outputs[path == VokTablePath::model ? 0 : 1] = {
                    status, o.str(), e.str(), std::string(std::istreambuf_iterator<char>(in), {})};
            }
            SCOPED_TRACE(std::string(elsewhere ? "-o other" : "into itself") +
                         (drop ? " --drop-ignored" : ""));
            const Output& model = outputs[0];
            const Output& parts = outputs[1];
            const std::string left = elsewhere ? "old" : text;
            expectSameOutput(model, parts, &left);
            written += parts.status == 0 ? 1 : 0;
        }
    }
}

TEST_F(TablePaths, CsvImportsGiveTheSameTable) {
    std::vector<std::string> tables = VokBundledTables(dir);
    CVokPartList list;
    VokGenerateTable(list, VokTableShape{30, 60, 4, 3, 2, 7});
    std::ostringstream generated;
    list.Write(generated);
    theLineMap.RemoveAll();
    VokFreeParts(list);
    tables.push_back(file("generated.vok", generated.str()));
    const std::string base = file("base.vok", kBase);
    tables.push_back(base);
    // Text after END., two parts of one name in other letter case, a table the reader refuses.
    tables.push_back(file("after.vok", std::string(kBase) + "after the end\n"));
    tables.push_back(
        file("twice.vok", edited({{"PART 'CAP'", "PART 'res'"}, {"VALUE = PN;", "K = PN;"}})));
    tables.push_back(file("refused.vok", edited({{"END_PART\nPART 'CAP'", "PART 'CAP'"}})));
    int written = 0;
    int cases = 0;
    for (const std::string& table : tables) {
        const std::string text = read(table);
        const std::string part = firstPartOtherCase(text);
        const std::string csv = table + ".csv";
        std::vector<std::string> inputs;
        if (run({"export", table, "--part", part, "-o", csv}) == 0) {
            // The rows back as they were, one value changed, one row fewer, a line of too many
            // cells.
            std::string rows = read(csv);
            inputs.push_back(file("same.csv", rows));
            const size_t line = rows.find("\r\n") + 2;
            std::string changed = rows;
            changed.insert(rows.find(',', line) + 1, "9");
            inputs.push_back(file("changed.csv", changed));
            std::string fewer = rows;
            fewer.erase(line, rows.find("\r\n", line) + 2 - line);
            inputs.push_back(file("fewer.csv", fewer));
            inputs.push_back(file("ragged.csv", rows + "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15\r\n"));
        } else {
            inputs.push_back(file("any.csv", "VALUE,TOL,PN,MAKER\n1,2,3,4\n"));
        }
        for (const std::string& input : inputs) {
            SCOPED_TRACE(table + " <- " + input);
            expectSameCsvImports(*this, table, input, part, written);
            expectSameCsvImports(*this, table, input, "NO SUCH PART", written);
            cases += 8;
        }
    }
    EXPECT_GT(written, cases / 4);
    EXPECT_LT(written, cases);
}

} // namespace
