#include <memory>

#include "command_input.h"
#include "command_line.h"
#include "command_output.h"
#include "commands.h"
#include "table_file.h"
#include "table_report.h"

int VokDiffCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    VokArgs parsed;
    if (const int status = VokParseArgs("diff", args, parsed, out, err); status >= 0) {
        return status;
    }
    const bool json = parsed.value("format") == "json";
    std::vector<std::string> files = parsed.operands;
    // As GIT_EXTERNAL_DIFF: path old-file old-hex old-mode new-file new-hex new-mode. Git stops a
    // diff whose driver exits non-zero, so differences are reported with status 0 there.
    // A renamed path adds the new path and git's note of the rename; an unmerged path comes alone,
    // and git gives no options.
    if (files.size() == 1 && args.size() == 1) {
        out << "* Unmerged path " << files[0] << "\n";
        return VokFinishOutput(out, "diff", err) ? 0 : 2;
    }
    const bool gitDriver = files.size() == 7 || files.size() == 9;
    std::string label, newLabel;
    if (gitDriver) {
        label = files[0];
        newLabel = files.size() == 9 ? files[7] : files[0];
        files = {files[1], files[4]};
    }
    if (files.size() != 2) {
        return VokUsageError("diff", "two files are compared", err);
    }
    if (VokIsStandardInputName(files[0]) && VokIsStandardInputName(files[1])) {
        return VokUsageError("diff", "standard input is given twice", err);
    }
    VokInput oldInput, newInput;
    const std::string stdinName = parsed.value("stdin-filename");
    if (const int status = oldInput.Open(files[0], stdinName, "diff", err)) {
        return status;
    }
    if (const int status = newInput.Open(files[1], stdinName, "diff", err)) {
        return status;
    }

    const std::unique_ptr<VokLoadedTable> oldTable =
        VokLoadTableFile(oldInput.path(), "vok diff", err, nullptr, oldInput.name());
    if (oldTable == nullptr) {
        return 2;
    }
    const std::unique_ptr<VokLoadedTable> newTable =
        VokLoadTableFile(newInput.path(), "vok diff", err, nullptr, newInput.name());
    if (newTable == nullptr) {
        return 2;
    }
    CVokCompareOptions options;
    options.matchRowsByKeys = true;
    options.columnsByHeader = true;
    const std::vector<CVokTableChange> changes =
        VokReviewChanges(VokCompareTables(oldTable->list, newTable->list, options));

    const bool useColor = VokUseColor(parsed.value("color"), out);
    if (json) {
        VokWriteChangeJson(changes, out);
    } else if (!changes.empty()) {
        if (gitDriver) {
            out << (useColor ? "\x1b[1m" : "") << "diff --vok a/" << label << " b/" << newLabel
                << (useColor ? "\x1b[0m" : "") << "\n";
        }
        VokWriteChangeReport(changes, out, useColor);
    }
    if (!VokFinishOutput(out, "diff", err)) {
        return 2;
    }
    return gitDriver || changes.empty() ? 0 : 1;
}
