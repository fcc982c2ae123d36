#include "command_input.h"
#include "command_line.h"
#include "command_output.h"
#include "commands.h"
#include "diagnostics.h"
#include "loaded_table.h"
#include "readable_file.h"
#include "table_io.h"
#include "vok/file/parser.h"
#include "vok/file/table_csv.h"
#include "vok/file/table_json.h"
#include "vok/model/model_delete.h"

namespace {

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

int importJson(const VokInput& in, const std::string& output, std::ostream& err) {
    const std::string& input = in.path();
    VokLoadedTable table;
    {
        std::string text;
        if (!VokReadWholeFile(input, text, err)) {
            return 2;
        }
        std::string error;
        if (!VokReadTableJson(text, table.list, &error)) {
            err << VokInputProblemLine(in.name(), error) << "\n";
            err << "vok import: nothing written\n";
            return 1;
        }
    } // the text goes before the check reads the table again
    return VokCheckAndWriteTable(table.list, output, "import", err, in.name());
}

int importCsv(const VokInput& in, const std::string& partName, const std::string& into,
              const std::string& output, bool dropIgnored, std::ostream& err) {
    const std::string& input = in.path();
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
            err << VokInputProblemLine(in.name(), error) << "\n";
            err << "vok import: nothing written\n";
            return 1;
        }
    }
    for (CVokDocRowObj* row : removed) {
        VokDeleteRow(row);
    }
    return VokCheckAndWriteTable(table.list, output, "import", err, into);
}

} // namespace

int VokImportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    VokArgs parsed;
    if (const int status = VokParseArgs("import", args, parsed, out, err); status >= 0) {
        return status;
    }
    std::string format = parsed.value("format");
    const std::string partName = parsed.value("part");
    const std::string into = parsed.value("into");
    const std::string output = parsed.value("output");
    if (parsed.operands.empty()) {
        return VokUsageError("import", "no input given", err);
    }
    if (parsed.operands.size() > 1) {
        return VokUsageError("import", "one input at a time", err);
    }
    const std::string& input = parsed.operands[0];
    const std::string stdinName = parsed.value("stdin-filename");
    const std::string named = VokIsStandardInputName(input) ? stdinName : input;
    if (format.empty()) {
        format = endsWith(named, ".csv") ? "csv" : endsWith(named, ".json") ? "json" : "";
    }
    if (format != "json" && format != "csv") {
        return VokUsageError("import",
                             "give --format json or csv, or an input ending in .json or .csv", err);
    }
    if (format == "json" && (output.empty() || !partName.empty() || !into.empty())) {
        return VokUsageError("import", "JSON input takes -o TABLE.vok only", err);
    }
    if (format == "csv" && (partName.empty() || into.empty())) {
        return VokUsageError("import", "CSV input needs --part NAME and --into TABLE.vok", err);
    }
    VokInput in;
    if (const int status = in.Open(input, stdinName, "import", err)) {
        return status;
    }
    if (format == "json") {
        return importJson(in, output, err);
    }
    return importCsv(in, partName, into, output.empty() ? into : output, parsed.has("drop-ignored"),
                     err);
}
