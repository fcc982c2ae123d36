#include "command_input.h"
#include "command_line.h"
#include "command_output.h"
#include "commands.h"
#include "diagnostics.h"
#include "kpl/kpl_file.h"
#include "loaded_table.h"
#include "readable_file.h"
#include "table_command_paths.h"
#include "table_io.h"
#include "vok/check/check_run.h"
#include "vok/file/file_output.h"
#include "vok/file/parser.h"
#include "vok/file/safe_save.h"
#include "vok/file/table_csv.h"
#include "vok/file/table_json.h"
#include "vok/file/table_text.h"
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

// Imports the JSON part by part, the table never standing whole in the model: each part, once
// read, is written as it stands in the table's text, checked as a save checks a table (read back
// from memory without a report and the same) and handed to the file's new copy, then freed. At
// the first problem of any kind the file is left as it was and the import goes the whole
// table's way, whose messages say what is wrong.
int importJsonByParts(const VokInput& in, const std::string& output, std::ostream& err) {
    std::string json;
    if (!VokReadWholeFile(in.path(), json, err)) {
        return 2;
    }
    const CString checkName(output.c_str());
    auto write = [&](std::ostream& file) {
        std::string text;
        CVokStringOutput textOut(text);
        CVokPartTextWriter writer(textOut);
        file << text;
        size_t size = text.size();
        size_t parts = 0;
        std::string alone;
        auto take = [&](CVokDocPartObj& part) {
            text.clear();
            writer.WritePart(part);
            alone.assign(kVokFileHeader);
            alone += text;
            alone += kVokFileEnd;
            CVokPartList one;
            one.AddObj(&part, 0);
            const bool same = VokReadsBackSame(one, checkName, alone);
            one.DeleteAllObjects(0);
            size += text.size();
            ++parts;
            // The reader takes no file of the limit's size, however well its parts read.
            if (!same || size + kVokFileEnd.size() >= kpl::kMaxTextSize) {
                return false;
            }
            file << text;
            return static_cast<bool>(file);
        };
        std::string error;
        // A table of no parts is left to the whole check.
        if (!VokReadTableJsonParts(json, take, &error) || parts == 0) {
            return false;
        }
        text.clear();
        writer.Finish();
        file << text;
        return true;
    };
    bool abandoned = false;
    const CVokSaveResult saved = VokSaveFileWrittenBy(output.c_str(), write, &abandoned);
    if (abandoned) {
        std::string().swap(json);
        return importJson(in, output, err);
    }
    if (!saved.Succeeded()) {
        CFileException error = saved.error;
        err << "vok import: cannot write '" << output
            << "': " << error.GetErrorMessage().GetString() << "; the file is unchanged\n";
        return 2;
    }
    return 0;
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

int VokImportCommandBy(VokTableCommandPath path, const std::vector<std::string>& args,
                       std::ostream& out, std::ostream& err) {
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
        return path == VokTableCommandPath::model ? importJson(in, output, err)
                                                  : importJsonByParts(in, output, err);
    }
    return importCsv(in, partName, into, output.empty() ? into : output, parsed.has("drop-ignored"),
                     err);
}

int VokImportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return VokImportCommandBy(VokTableCommandPath::partByPart, args, out, err);
}
