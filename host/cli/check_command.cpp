#include <algorithm>
#include <sstream>
#include <thread>

#include "check_command.h"
#include "commands.h"
#include "json_text.h"
#include "kpl/kpl.h"
#include "loaded_table.h"
#include "readable_file.h"
#include "vok/check/check_run.h"
#include "vok/check/merge_conflict_check.h"
#include "vok/check/read_back_check.h"
#include "vok/file/line_map.h"
#include "vok/file/merge_conflicts.h"
#include "vok/file/parser.h"
#include "vok/file/part_list.h"

namespace {

const char* const kUsage = "usage: vok check [-q] [--format text|json] FILE...";

struct FileReport {
    enum Status { passed, failed, refused, unreadable, notChecked };

    std::string path;
    Status status = passed;
    std::string error;
    // As the command reports them: text is the message, line a line of the checked file.
    std::vector<CVokCheckProblem> problems;
};

// The reader's notes about ignored text are the only problems that do not refuse a file.
bool isWarning(const CVokCheckProblem& problem) {
    return problem.code == 47;
}

const char* statusName(FileReport::Status status) {
    switch (status) {
    case FileReport::passed:
        return "passed";
    case FileReport::failed:
        return "failed";
    case FileReport::refused:
        return "refused";
    case FileReport::unreadable:
        return "unreadable";
    case FileReport::notChecked:
        return "not-checked";
    }
    return "";
}

int exitStatusOf(FileReport::Status status) {
    switch (status) {
    case FileReport::passed:
        return 0;
    case FileReport::failed:
    case FileReport::refused:
        return 1;
    case FileReport::unreadable:
    case FileReport::notChecked:
        break;
    }
    return 2;
}

// The threads of each stage of the check that runs on several: two keep up with the writer, and
// other work on the machine keeps the rest of the cores.
unsigned readBackThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 1 ? std::min(cores - 1, 2u) : 0u;
}

// Loads path as the editor opens a file and, when the reader accepts it, checks it as the editor
// does before a save. The fast way gives that check's result for a file that passes without
// building the model; any other file is checked the model's way, which says what is wrong.
FileReport checkFile(const std::string& path, std::ostream& err, VokCheckPath how) {
    FileReport report;
    report.path = path;
    if (std::string reason = VokUnreadableReason(path, err); !reason.empty()) {
        report.status = FileReport::unreadable;
        report.error = std::move(reason);
        err << "vok: " << report.error << "\n";
        return report;
    }
    if (VokFileHasConflictSection(path.c_str())) {
        report.status = FileReport::failed;
        report.problems = VokMergeConflictProblems(path.c_str());
        return report;
    }
    if (how == VokCheckPath::fast) {
        CVokReadBackOptions options;
        options.threads = readBackThreads();
        bool notes = false;
        // A note about text after END. needs its line, which the model's load gives.
        if (VokReadsBackUnchanged(path.c_str(), options, &notes) && !notes) {
            return report;
        }
    }

    VokLoadedTable table;
    std::vector<CVokCheckProblem> loadProblems;
    theParseErrorList.RemoveAll();
    const int loaded = VokLoadFileWithProblems(table.list, path.c_str(), loadProblems);

    if (!loaded) {
        // The reader read FILE itself, so its lines are FILE's lines.
        report.status = FileReport::refused;
        for (CVokCheckProblem& p : loadProblems) {
            p.text = VokReaderSentence(p.text).Trim();
            report.problems.push_back(std::move(p));
        }
        return report;
    }

    // The reader read FILE itself, so its notes' lines are FILE's lines.
    for (CVokCheckProblem& p : loadProblems) {
        if (isWarning(p)) {
            p.text = VokReaderSentence(p.text).Trim();
            report.problems.push_back(std::move(p));
        }
    }
    CVokCheckResult result = VokRunCheck(table.list, CString(path));
    switch (result.outcome) {
    case CVokCheckResult::notPerformed: {
        report.status = FileReport::notChecked;
        CString message = result.message;
        message.Replace("\n", " ");
        report.error = "'" + path + "': " + message.str();
        err << "vok check: " << report.error << "\n";
        return report;
    }
    case CVokCheckResult::passed:
        report.status = FileReport::passed;
        break;
    case CVokCheckResult::failed:
        report.status = FileReport::failed;
        break;
    }
    if (result.outcome == CVokCheckResult::failed && result.problems.empty()) {
        // Not a problem of the table: the scratch file could not be written whole.
        CVokCheckProblem problem;
        problem.text = result.message;
        problem.text.Replace("\n", " ");
        report.problems.push_back(std::move(problem));
    }
    // The check names the object each problem is about; the load knows where that object stood
    // in FILE (a header without a line of its own stands on its part's).
    for (CVokCheckProblem p : result.problems) {
        int line = p.object != nullptr ? table.list.SourceLineOf(p.object) : 0;
        if (line == 0 && p.kind == CVokLineMap::kindHeader) {
            line = table.list.SourceLineOf(static_cast<CVokDocHeaderObj*>(p.object)->GetPart());
        }
        p.line = line > 0 ? std::optional<int>(line) : std::nullopt;
        report.problems.push_back(std::move(p));
    }
    return report;
}

void writeJsonProblem(std::ostream& out, const CVokCheckProblem& problem) {
    out << "{\"code\": " << problem.code;
    if (problem.line) {
        out << ", \"line\": " << *problem.line;
    }
    if (problem.part) {
        out << ", \"part\": ";
        VokWriteJsonString(out, problem.part->view());
    }
    if (problem.row) {
        out << ", \"row\": ";
        VokWriteJsonString(out, problem.row->view());
    }
    if (problem.property) {
        out << ", \"property\": ";
        VokWriteJsonString(out, problem.property->view());
    }
    out << ", \"severity\": \"" << (isWarning(problem) ? "warning" : "error")
        << "\", \"message\": ";
    VokWriteJsonString(out, problem.text.view());
    out << "}";
}

void writeJson(std::ostream& out, const std::vector<FileReport>& reports, int exitStatus) {
    out << "{\n  \"status\": \""
        << (exitStatus == 0   ? "passed"
            : exitStatus == 1 ? "failed"
                              : "error")
        << "\",\n"
        << "  \"files\": [";
    for (size_t f = 0; f < reports.size(); ++f) {
        const FileReport& r = reports[f];
        out << (f == 0 ? "\n" : ",\n") << "    {\n      \"path\": ";
        VokWriteJsonString(out, r.path);
        out << ",\n      \"status\": \"" << statusName(r.status) << "\",\n";
        if (!r.error.empty()) {
            out << "      \"error\": ";
            VokWriteJsonString(out, r.error);
            out << ",\n";
        }
        out << "      \"problems\": [";
        for (size_t i = 0; i < r.problems.size(); ++i) {
            out << (i == 0 ? "\n        " : ",\n        ");
            writeJsonProblem(out, r.problems[i]);
        }
        out << (r.problems.empty() ? "]\n" : "\n      ]\n") << "    }";
    }
    out << (reports.empty() ? "]\n" : "\n  ]\n") << "}\n";
}

// FILE:LINE: error: MESSAGE, as compilers write it, so that editors and CI can take the reader
// to the place; a message of several lines is put on one.
void writeTextProblem(std::ostream& out, const std::string& path, const CVokCheckProblem& problem) {
    out << path << ':';
    if (problem.line) {
        out << *problem.line << ':';
    }
    out << (isWarning(problem) ? " warning: " : " error: ");
    CString message = problem.text;
    message.Replace("\n", " ");
    message.TrimLeft();
    out << message.view() << "\n";
}

std::string counted(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

void writeSummary(std::ostream& out, const std::vector<FileReport>& reports) {
    size_t byStatus[5] = {};
    size_t errors = 0;
    size_t warnings = 0;
    for (const FileReport& r : reports) {
        ++byStatus[r.status];
        for (const CVokCheckProblem& p : r.problems) {
            ++(isWarning(p) ? warnings : errors);
        }
    }
    out << counted(reports.size(), "file", "files") << " checked: " << byStatus[FileReport::passed]
        << " passed, " << byStatus[FileReport::failed] << " failed, "
        << byStatus[FileReport::refused] << " refused";
    if (const size_t n = byStatus[FileReport::unreadable]) {
        out << ", " << n << " unreadable";
    }
    if (const size_t n = byStatus[FileReport::notChecked]) {
        out << ", " << n << " not checked";
    }
    out << "; " << counted(errors, "error", "errors");
    if (warnings > 0) {
        out << ", " << counted(warnings, "warning", "warnings");
    }
    out << "\n";
}

} // namespace

int VokCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return VokCheckCommandBy(VokCheckPath::fast, args, out, err);
}

int VokCheckCommandBy(VokCheckPath how, const std::vector<std::string>& args, std::ostream& out,
                      std::ostream& err) {
    bool json = false;
    bool quiet = false;
    bool optionsEnded = false;
    std::vector<std::string> paths;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (arg == "-q" || arg == "--quiet")) {
            quiet = true;
        } else if (!optionsEnded && (arg == "--format" || arg.rfind("--format=", 0) == 0)) {
            std::string format;
            if (arg == "--format") {
                if (i + 1 == args.size()) {
                    err << "vok check: --format needs a value (" << kUsage << ")\n";
                    return 2;
                }
                format = args[++i];
            } else {
                format = arg.substr(9);
            }
            if (format != "json" && format != "text") {
                err << "vok check: unknown format '" << format << "' (" << kUsage << ")\n";
                return 2;
            }
            json = format == "json";
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            err << "vok check: unknown option '" << arg << "' (" << kUsage << ")\n";
            return 2;
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.empty()) {
        err << "vok check: no file given (" << kUsage << ")\n";
        return 2;
    }

    std::vector<FileReport> reports;
    int exitStatus = 0;
    for (const std::string& path : paths) {
        FileReport report = checkFile(path, err, how);
        exitStatus = std::max(exitStatus, exitStatusOf(report.status));
        if (!json) {
            for (const CVokCheckProblem& problem : report.problems) {
                writeTextProblem(out, path, problem);
            }
            out.flush();
        }
        reports.push_back(std::move(report));
    }
    if (json) {
        writeJson(out, reports, exitStatus);
    } else if (!quiet) {
        writeSummary(out, reports);
    }
    out.flush();
    return out ? exitStatus : 2;
}
