#include <fstream>
#include <memory>

#include "command_line.h"
#include "command_output.h"
#include "commands.h"
#include "diagnostics.h"
#include "table_file.h"
#include "table_merge.h"
#include "vok/check/check_run.h"
#include "vok/file/safe_save.h"

namespace {

// Writes the merged table to path as a save does: only a text that reads back as the table.
// 0, or 2 after a message.
int writeTable(CVokPartList& table, const std::string& path, const std::string& name,
               std::ostream& err) {
    std::string text;
    const CVokCheckResult check = VokRunCheck(table, CString(path), &text);
    if (check.outcome != CVokCheckResult::passed) {
        for (const CVokCheckProblem& problem : VokProblemsOfCheck(table, check)) {
            VokWriteProblemLine(err, name, problem);
        }
        CString message = check.message;
        message.Replace("\n", " ");
        err << "vok merge: the merged table would not read back" << (message.IsEmpty() ? "" : ": ")
            << message.view() << "; '" << name << "' is unchanged\n";
        return 2;
    }
    const CVokSaveResult saved = VokSaveFile(path.c_str(), text);
    if (!saved.Succeeded()) {
        CString message = VokSaveFailureText(saved, CString(path));
        message.Replace("\n", " ");
        err << "vok merge: " << message.view() << "\n";
        return 2;
    }
    return 0;
}

} // namespace

int VokMergeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    VokArgs parsed;
    if (const int status = VokParseArgs("merge", args, parsed, out, err); status >= 0) {
        return status;
    }
    const bool keepConflicts = parsed.has("keep-conflicts");
    std::string output = parsed.value("output");
    const std::vector<std::string>& files = parsed.operands;
    if (files.size() != 3) {
        return VokUsageError("merge", "three files are merged", err);
    }
    // As a git merge driver (%O %A %B) the result replaces ours, a temporary file of git's:
    // --name %P gives the messages the table's real path.
    if (output.empty()) {
        output = files[1];
    }
    const std::string oursName = parsed.value("name", files[1]);
    const std::string outputName = output == files[1] ? oursName : output;
    const auto base = VokLoadTableFile(files[0], "vok merge", err);
    const auto ours =
        base != nullptr ? VokLoadTableFile(files[1], "vok merge", err, oursName) : nullptr;
    const auto theirs = ours != nullptr ? VokLoadTableFile(files[2], "vok merge", err) : nullptr;
    if (theirs == nullptr) {
        return 2;
    }
    const std::vector<CVokMergeConflict> conflicts =
        VokMergeTables(base->list, ours->list, theirs->list);
    if (conflicts.empty()) {
        return writeTable(ours->list, output, outputName, err);
    }

    for (const CVokMergeConflict& c : conflicts) {
        out << "CONFLICT " << VokConflictLine(c) << "\n";
    }
    if (!VokFinishOutput(out, "merge", err)) {
        return 2;
    }
    if (!keepConflicts) {
        err << "vok merge: " << conflicts.size() << " conflict(s); '" << outputName
            << "' is unchanged\n";
        return 1;
    }
    if (const int status = writeTable(ours->list, output, outputName, err)) {
        return status;
    }
    const std::string reportPath = output + ".conflicts";
    std::ofstream report(reportPath, std::ios::binary | std::ios::trunc);
    for (const CVokMergeConflict& c : conflicts) {
        report << VokConflictLine(c) << "\n";
    }
    report.close();
    if (!report) {
        err << "vok merge: cannot write the conflict report '" << reportPath << "'\n";
        return 2;
    }
    err << "vok merge: " << conflicts.size() << " conflict(s); '" << outputName
        << "' holds ours' values there, the report is in '" << reportPath << "'\n";
    return 1;
}
