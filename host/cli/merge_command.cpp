#include <fstream>
#include <memory>

#include "commands.h"
#include "table_file.h"
#include "table_io.h"
#include "table_merge.h"
#include "vok/check/check_run.h"
#include "vok/file/safe_save.h"

namespace {

const char* const kUsage =
    "usage: vok merge [--keep-conflicts] [--drop-ignored] BASE OURS THEIRS [-o OUT]";

// Writes the merged table to path as a save does: only a text that reads back as the table.
// 0, or 2 after a message.
int writeTable(CVokPartList& table, const std::string& path, std::ostream& err) {
    std::string text;
    const CVokCheckResult check = VokRunSaveCheck(table, CString(path), text);
    if (check.outcome != CVokCheckResult::passed) {
        for (const CString& line : check.lines) {
            err << line.view() << "\n";
        }
        CString message = check.message;
        message.Replace("\n", " ");
        err << "vok merge: the merged table would not read back" << (message.IsEmpty() ? "" : ": ")
            << message.view() << "; '" << path << "' is unchanged\n";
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
    bool keepConflicts = false;
    bool dropIgnored = false;
    std::string output;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-o" || arg == "--output") {
            if (i + 1 == args.size()) {
                err << "vok merge: -o needs a file (" << kUsage << ")\n";
                return 2;
            }
            output = args[++i];
        } else if (arg == "--keep-conflicts") {
            keepConflicts = true;
        } else if (arg == "--drop-ignored") {
            dropIgnored = true;
        } else if (!arg.empty() && arg[0] == '-') {
            err << "vok merge: unknown option '" << arg << "' (" << kUsage << ")\n";
            return 2;
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 3) {
        err << "vok merge: three files are merged (" << kUsage << ")\n";
        return 2;
    }
    // As a git merge driver (%O %A %B) the result replaces ours.
    if (output.empty()) {
        output = files[1];
    }
    std::vector<CVokCheckProblem> oursIgnored, theirsIgnored;
    const auto base = VokLoadTableFile(files[0], "vok merge", err);
    const auto ours =
        base != nullptr ? VokLoadTableFile(files[1], "vok merge", err, &oursIgnored) : nullptr;
    const auto theirs =
        ours != nullptr ? VokLoadTableFile(files[2], "vok merge", err, &theirsIgnored) : nullptr;
    if (theirs == nullptr) {
        return 2;
    }
    // The merged table holds what the reader read of each side; text after a side's END. would
    // be lost without a word.
    if (VokRefuseToDropIgnoredText(files[1], oursIgnored, dropIgnored, "merge", err) != 0 ||
        VokRefuseToDropIgnoredText(files[2], theirsIgnored, dropIgnored, "merge", err) != 0) {
        return 1;
    }
    const std::vector<CVokMergeConflict> conflicts =
        VokMergeTables(base->list, ours->list, theirs->list);
    if (conflicts.empty()) {
        return writeTable(ours->list, output, err);
    }

    for (const CVokMergeConflict& c : conflicts) {
        out << "CONFLICT " << VokConflictLine(c) << "\n";
    }
    out.flush();
    if (!keepConflicts) {
        err << "vok merge: " << conflicts.size() << " conflict(s); '" << output
            << "' is unchanged\n";
        return 1;
    }
    if (const int status = writeTable(ours->list, output, err)) {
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
    err << "vok merge: " << conflicts.size() << " conflict(s); '" << output
        << "' holds ours' values there, the report is in '" << reportPath << "'\n";
    return 1;
}
