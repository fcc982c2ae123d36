#include "command_input.h"
#include "command_line.h"
#include "command_output.h"
#include "commands.h"
#include "loaded_table.h"
#include "readable_file.h"
#include "table_io.h"
#include "vok/file/file_output.h"
#include "vok/file/parser.h"
#include "vok/file/table_csv.h"
#include "vok/file/table_json.h"

namespace {

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

int VokExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    VokArgs parsed;
    if (const int status = VokParseArgs("export", args, parsed, out, err); status >= 0) {
        return status;
    }
    std::string format = parsed.value("format");
    const std::string partName = parsed.value("part");
    const bool havePart = parsed.has("part");
    const std::string output = parsed.value("output");
    if (parsed.operands.empty()) {
        return VokUsageError("export", "no table given", err);
    }
    if (parsed.operands.size() > 1) {
        return VokUsageError("export", "one table at a time", err);
    }
    VokInput input;
    if (const int status =
            input.Open(parsed.operands[0], parsed.value("stdin-filename"), "export", err)) {
        return status;
    }
    const std::string& path = input.path();
    if (format.empty()) {
        format = endsWith(output, ".csv") ? "csv" : "json";
    }
    VokLoadedTable table;
    if (const int status = VokLoadTableReporting(table.list, path, err, nullptr, input.name())) {
        return status;
    }
    CVokDocPartObj* part = nullptr;
    if (havePart) {
        part = VokFindPartNoCase(table.list, partName);
        if (part == nullptr) {
            err << "vok export: '" << input.name() << "' has no part '" << partName << "'\n";
            return 2;
        }
    }

    // CSV that import would read back differently is refused before the output is touched.
    CVokRowsCsv csv;
    std::string refusal;
    if (format == "csv" && !csv.Plan(table.list, part, &refusal)) {
        err << "vok export: " << refusal << "; export as JSON to keep it; nothing written\n";
        return 1;
    }
    auto write = [&](std::ostream& stream) {
        if (format == "csv") {
            csv.Write(stream);
            return;
        }
        if (part == nullptr) {
            VokWriteTableJson(table.list, stream);
            return;
        }
        // A table of the one part: linked into a list of its own for the time of the write.
        CVokPartList one;
        one.AddObj(part, 0);
        VokWriteTableJson(one, stream);
        one.DeleteAllObjects(0);
    };
    if (output.empty() || output == "-") {
        write(out);
        return VokFinishOutput(out, "export", err) ? 0 : 2;
    }
    CFileException error;
    if (!VokWriteFileAtomically(output.c_str(), write, &error)) {
        err << "vok export: cannot write '" << output
            << "': " << error.GetErrorMessage().GetString() << "; the file is unchanged\n";
        return 2;
    }
    return 0;
}
