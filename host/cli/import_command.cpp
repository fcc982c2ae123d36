#include "commands.h"
#include "loaded_table.h"
#include "readable_file.h"
#include "table_io.h"
#include "vok/file/parser.h"
#include "vok/file/table_csv.h"
#include "vok/file/table_json.h"
#include "vok/model/model_delete.h"

namespace {

const char* const kUsage = "usage: vok import IN.json -o TABLE.vok, or vok import IN.csv --part "
                           "NAME --into TABLE.vok [-o OUT.vok] [--drop-ignored]";

bool endsWith(const std::string& s, const std::string& tail) {
    if (s.size() < tail.size()) {
        return false;
    }
    for (size_t i = 0; i < tail.size(); ++i) {
        char c = s[s.size() - tail.size() + i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != tail[i]) {
            return false;
        }
    }
    return true;
}

int importJson(const std::string& input, const std::string& output, std::ostream& err) {
    VokLoadedTable table;
    {
        std::string text;
        if (!VokReadWholeFile(input, text, err)) {
            return 2;
        }
        std::string error;
        if (!VokReadTableJson(text, table.list, &error)) {
            err << input << ": " << error << "\n";
            err << "vok import: nothing written\n";
            return 1;
        }
    } // the text goes before the check reads the table again
    return VokCheckAndWriteTable(table.list, output, "import", err);
}

int importCsv(const std::string& input, const std::string& partName, const std::string& into,
              const std::string& output, bool dropIgnored, std::ostream& err) {
    VokLoadedTable table;
    std::vector<CVokCheckProblem> ignored;
    if (const int status = VokLoadTableReporting(table.list, into, err, &ignored)) {
        return status;
    }
    if (const int status = VokRefuseToDropIgnoredText(into, ignored, dropIgnored, "import", err)) {
        return status;
    }
    CVokDocPartObj* part = VokFindPartNoCase(table.list, partName);
    if (part == nullptr) {
        err << "vok import: '" << into << "' has no part '" << partName << "'; nothing written\n";
        return 1;
    }
    std::vector<CVokDocRowObj*> removed;
    {
        std::string text;
        if (!VokReadWholeFile(input, text, err)) {
            return 2;
        }
        std::string error;
        if (!VokReplaceRowsFromCsv(*part, text, removed, &error)) {
            err << input << ": " << error << "\n";
            err << "vok import: nothing written\n";
            return 1;
        }
    }
    for (CVokDocRowObj* row : removed) {
        VokDeleteRow(row);
    }
    return VokCheckAndWriteTable(table.list, output, "import", err);
}

} // namespace

int VokImportCommand(const std::vector<std::string>& args, std::ostream& /*out*/,
                     std::ostream& err) {
    std::string input;
    std::string format;
    std::string partName;
    std::string into;
    std::string output;
    bool dropIgnored = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--drop-ignored") {
            dropIgnored = true;
            continue;
        }
        bool matched = false;
        for (auto [name, target] : {std::pair{"--format", &format}, std::pair{"--part", &partName},
                                    std::pair{"--into", &into}, std::pair{"-o", &output}}) {
            if (!VokOptionValue(args, i, name, *target, matched, err, "import", kUsage)) {
                return 2;
            }
            if (matched) {
                break;
            }
        }
        if (matched) {
            continue;
        }
        if (args[i].size() > 1 && args[i][0] == '-') {
            err << "vok import: unknown option '" << args[i] << "' (" << kUsage << ")\n";
            return 2;
        }
        if (!input.empty()) {
            err << "vok import: one input at a time (" << kUsage << ")\n";
            return 2;
        }
        input = args[i];
    }
    if (input.empty()) {
        err << "vok import: no input given (" << kUsage << ")\n";
        return 2;
    }
    if (format.empty()) {
        format = endsWith(input, ".csv") ? "csv" : endsWith(input, ".json") ? "json" : "";
    }
    if (format == "json") {
        if (output.empty() || !partName.empty() || !into.empty()) {
            err << "vok import: JSON input takes -o TABLE.vok only (" << kUsage << ")\n";
            return 2;
        }
        return importJson(input, output, err);
    }
    if (format == "csv") {
        if (partName.empty() || into.empty()) {
            err << "vok import: CSV input needs --part NAME and --into TABLE.vok (" << kUsage
                << ")\n";
            return 2;
        }
        return importCsv(input, partName, into, output.empty() ? into : output, dropIgnored, err);
    }
    err << "vok import: give --format json or csv, or an input ending in .json or .csv (" << kUsage
        << ")\n";
    return 2;
}
