#include "commands.h"
#include "loaded_table.h"
#include "readable_file.h"
#include "table_io.h"
#include "vok/file/file_output.h"
#include "vok/file/parser.h"
#include "vok/file/table_csv.h"
#include "vok/file/table_json.h"

namespace {

const char* const kUsage = "usage: vok export FILE [--format json|csv] [--part NAME] [-o OUT]";

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

int VokExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string path;
    std::string format;
    std::string partName;
    std::string output;
    bool havePart = false;
    for (size_t i = 0; i < args.size(); ++i) {
        bool matched = false;
        std::string value;
        for (const char* name : {"--format", "--part", "-o"}) {
            if (!VokOptionValue(args, i, name, value, matched, err, "export", kUsage)) {
                return 2;
            }
            if (matched) {
                if (name[2] == 'f') {
                    format = value;
                } else if (name[2] == 'p') {
                    partName = value;
                    havePart = true;
                } else {
                    output = value;
                }
                break;
            }
        }
        if (matched) {
            continue;
        }
        if (args[i].size() > 1 && args[i][0] == '-') {
            err << "vok export: unknown option '" << args[i] << "' (" << kUsage << ")\n";
            return 2;
        }
        if (!path.empty()) {
            err << "vok export: one table at a time (" << kUsage << ")\n";
            return 2;
        }
        path = args[i];
    }
    if (path.empty()) {
        err << "vok export: no table given (" << kUsage << ")\n";
        return 2;
    }
    if (format.empty()) {
        format = endsWith(output, ".csv") ? "csv" : "json";
    }
    if (format != "json" && format != "csv") {
        err << "vok export: unknown format '" << format << "' (" << kUsage << ")\n";
        return 2;
    }
    VokLoadedTable table;
    if (const int status = VokLoadTableReporting(table.list, path, err)) {
        return status;
    }
    CVokDocPartObj* part = nullptr;
    if (havePart) {
        part = VokFindPartNoCase(table.list, partName);
        if (part == nullptr) {
            err << "vok export: '" << path << "' has no part '" << partName << "'\n";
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
        out.flush();
        if (!out) {
            err << "vok export: cannot write to standard output\n";
            return 2;
        }
        return 0;
    }
    CFileException error;
    if (!VokWriteFileAtomically(output.c_str(), write, &error)) {
        err << "vok export: cannot write '" << output
            << "': " << error.GetErrorMessage().GetString() << "; the file is unchanged\n";
        return 2;
    }
    return 0;
}
