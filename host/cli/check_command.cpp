/*
 * Checks the part tables named on the command line and reports them as text lines or as one JSON
 * object. The command first turns its operands into targets: a file, a scratch copy of standard
 * input, or the tables below a folder. It hands the whole list to a pool of workers, where each
 * job checks one table and packs its report into a string. The calling process unpacks the strings
 * in the order of the targets and prints only when all of them are back. The exit status is the
 * highest that a folder or a report asks for, from 0 to 2.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "check_command.h"
#include "check_workers.h"
#include "command_input.h"
#include "command_line.h"
#include "command_output.h"
#include "commands.h"
#include "diagnostics.h"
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
#include "vok/file/piece_run.h"

namespace {

// The outcome for one file, filled by checkFile and rebuilt by deserialize from the string a
// worker returns. A new field reaches the output only when serialized and deserialize both carry
// it, at the same place; path is not carried, since checkAll sets it from the target.
struct FileReport {
    // The values travel between processes as integers and index byStatus in writeSummary, so a
    // further one needs a larger array there as well as a case in statusName and exitStatusOf.
    enum Status { passed, failed, refused, unreadable, notChecked };

    std::string path; // as the messages name the file
    Status status = passed;
    // Empty unless the file is unreadable or notChecked. It is printed only in the JSON object;
    // errText carries the same words to standard error.
    std::string error;
    std::string errText; // what goes to standard error
    // As the command reports them: text is the message, line a line of the checked file.
    std::vector<CVokCheckProblem> problems;
};

// The words of the "status" field of each file in the JSON object, so a changed word changes that
// format.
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
    // Reached only by a value outside the enumerators.
    return "";
}

// Ranks the statuses so that the command can take the maximum: 0 for a pass, 1 for a table with
// something wrong, 2 where no verdict was reached. One failed and one unreadable file together
// give 2.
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

// The threads that read a file's pieces when `files` are checked at once, each in a process of
// its own: the cores the process may use shared among them, with the caller's thread cutting
// the file beside them (which waits on the reads most of the time).
unsigned readBackThreads(size_t files) {
    // The clamp keeps the divisor from 1 to cores, so the share does not fall below 1. With 16
    // cores, 1 file gets 16, cut to 8; 3 files get 16 / 3 = 5 each; 20 files get 16 / 16 = 1,
    // which is returned as 0.
    const unsigned cores = VokUsableCores();
    const unsigned share = cores / static_cast<unsigned>(std::clamp<size_t>(files, 1, cores));
    return share > 1 ? std::min(share, 8u) : 0u;
}

// Loads path as the editor opens a file and, when the reader accepts it, checks it as the editor
// does before a save. The fast way gives that check's result for a file that passes without
// building the model; any other file is checked the model's way, which says what is wrong.
FileReport checkFile(const std::string& path, const std::string& name, VokCheckPath how,
                     unsigned threads) {
    FileReport report;
    report.path = name;
    // What VokUnreadableReason writes is kept with the report, so that it reaches standard error
    // in this file's turn and not from inside a worker.
    std::ostringstream notes;
    std::string reason = VokUnreadableReason(path, notes);
    report.errText = notes.str();
    if (!reason.empty()) {
        report.status = FileReport::unreadable;
        report.error = std::move(reason);
        report.errText += "vok: " + report.error + "\n";
        return report;
    }
    // Recorded conflicts end the check before the table is loaded, so the report lists them alone.
    if (VokFileHasConflictSection(path.c_str())) {
        report.status = FileReport::failed;
        report.problems = VokMergeConflictProblems(path.c_str());
        return report;
    }
    // Only a pass can end in this block. With any other answer the code goes on below and builds
    // the report from the model, taking nothing over from here.
    if (how == VokCheckPath::fast) {
        CVokReadBackOptions options;
        options.threads = threads;
        // This flag hides the stream of the same name above.
        bool notes = false;
        // A note about text after END. needs its line, which the model's load gives.
        if (VokReadsBackUnchanged(path.c_str(), options, &notes) && !notes) {
            // The status still has its initial value, passed, and there is no problem to add.
            return report;
        }
    }

    VokLoadedTable table;
    std::vector<CVokCheckProblem> loadProblems;
    // The list is global and one process may check several files in turn, so it is emptied before
    // each load.
    theParseErrorList.RemoveAll();
    const int loaded = VokLoadFileWithProblems(table.list, path.c_str(), loadProblems);

    if (!loaded) {
        // The reader read FILE itself, so its lines are FILE's lines.
        report.status = FileReport::refused;
        // There is no accepted table to check, so the reader's problems are the whole report.
        report.problems = VokReaderProblems(std::move(loadProblems));
        return report;
    }

    // The reader read FILE itself, so its notes' lines are FILE's lines.
    for (CVokCheckProblem& p : loadProblems) {
        // After a load that succeeded only the warnings are kept. They leave the status alone, so
        // a file can pass and still list problems.
        if (VokIsWarning(p)) {
            p.text = VokReaderSentence(p.text).Trim();
            report.problems.push_back(std::move(p));
        }
    }
    // The check gets the name and not the path, because for standard input the path is a scratch
    // file the user never named.
    CVokCheckResult result = VokRunCheck(table.list, CString(name));
    switch (result.outcome) {
    case CVokCheckResult::notPerformed: {
        report.status = FileReport::notChecked;
        CString message = result.message;
        // Line breaks become blanks so that the message stays on one line of standard error.
        message.Replace("\n", " ");
        report.error = "'" + name + "': " + message.str();
        report.errText += "vok check: " + report.error + "\n";
        return report;
    }
    case CVokCheckResult::passed:
        report.status = FileReport::passed;
        break;
    case CVokCheckResult::failed:
        report.status = FileReport::failed;
        break;
    }
    // This runs for a passed result too. The problems go behind the reader's warnings already
    // collected, and the output keeps that order.
    for (CVokCheckProblem& p : VokProblemsOfCheck(table.list, result)) {
        report.problems.push_back(std::move(p));
    }
    return report;
}

// The path is what gets opened, the name what messages show. They differ only for standard input.
struct CheckTarget {
    std::string path;
    std::string name;
};

// A report as a worker process hands it back: each field a length and its bytes.
void put(std::string& to, std::string_view field) {
    // The length in front lets a field hold any byte, colons and line breaks included: "a:b" is
    // stored as "3:a:b" and an empty field as "0:".
    to += std::to_string(field.size());
    to += ':';
    to += field;
}

// Cuts one field off the front: "3:a:b0:" gives "a:b" and leaves "0:". It returns false and leaves
// both arguments alone when the colon is missing or fewer bytes follow than the length says. What
// stands before the colon has to be a number, as put writes it, because std::stoul throws
// otherwise.
bool take(std::string_view& from, std::string& field) {
    const size_t colon = from.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    const size_t size = std::stoul(std::string(from.substr(0, colon)));
    if (colon + 1 + size > from.size()) {
        return false;
    }
    field = from.substr(colon + 1, size);
    from.remove_prefix(colon + 1 + size);
    return true;
}

// Three fields for the report, then six for each problem, without a count, as deserialize reads on
// to the end of the string. A missing line number is an empty field. The optional strings get a
// leading "=", so that one that is present but empty ("=") differs from one that is absent ("").
std::string serialized(const FileReport& r) {
    std::string s;
    put(s, std::to_string(int(r.status)));
    put(s, r.error);
    put(s, r.errText);
    for (const CVokCheckProblem& p : r.problems) {
        put(s, std::to_string(p.code));
        put(s, p.line ? std::to_string(*p.line) : "");
        put(s, p.part ? "=" + p.part->str() : "");
        put(s, p.row ? "=" + p.row->str() : "");
        put(s, p.property ? "=" + p.property->str() : "");
        put(s, p.text.str());
    }
    return s;
}

// Reads the fields in the order serialized puts them. On false, r may be partly filled, so the
// caller has to discard it.
bool deserialize(std::string_view from, FileReport& r) {
    std::string status, code, line, part, row, property, text;
    if (!take(from, status) || !take(from, r.error) || !take(from, r.errText)) {
        return false;
    }
    r.status = static_cast<FileReport::Status>(std::stoi(status));
    while (!from.empty()) {
        if (!take(from, code) || !take(from, line) || !take(from, part) || !take(from, row) ||
            !take(from, property) || !take(from, text)) {
            return false;
        }
        CVokCheckProblem p;
        p.code = std::stoi(code);
        if (!line.empty()) {
            p.line = std::stoi(line);
        }
        if (!part.empty()) {
            // Drops the "=" that marks the string as present.
            p.part = CString(part.substr(1));
        }
        if (!row.empty()) {
            p.row = CString(row.substr(1));
        }
        if (!property.empty()) {
            p.property = CString(property.substr(1));
        }
        p.text = CString(text);
        r.problems.push_back(std::move(p));
    }
    return true;
}

// The files are checked in processes of their own, as many as the machine has cores; the
// reports come back in the order of the files.
std::vector<FileReport> checkAll(const std::vector<CheckTarget>& targets, VokCheckPath how) {
    // hardware_concurrency may return 0 when the number is unknown.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // No more files are checked at once than there are cores, so the smaller number decides how
    // many threads each may have.
    const unsigned threads = readBackThreads(std::min<size_t>(targets.size(), cores));
    // With more than one worker the lambda runs in a forked process: what it changes in memory is
    // lost here, and only the returned string comes back.
    const auto results = VokRunInWorkers(targets.size(), cores, [&](size_t i) {
        return serialized(checkFile(targets[i].path, targets[i].name, how, threads));
    });
    std::vector<FileReport> reports(targets.size());
    for (size_t i = 0; i < targets.size(); ++i) {
        reports[i].path = targets[i].name;
        if (!results[i] || !deserialize(*results[i], reports[i])) {
            // Starts from a blank report, as deserialize may have filled some fields before it
            // failed.
            reports[i] = FileReport{};
            reports[i].path = targets[i].name;
            reports[i].status = FileReport::notChecked;
            reports[i].error = "'" + targets[i].name + "': the check stopped before its end";
            reports[i].errText = "vok check: " + reports[i].error + "\n";
        }
    }
    return reports;
}

// Writes one problem as an object on one line. Line, part, row and property are left out when
// unset, not written as null.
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
    out << ", \"severity\": \"" << (VokIsWarning(problem) ? "warning" : "error")
        << "\", \"message\": ";
    VokWriteJsonString(out, problem.text.view());
    out << "}";
}

// The overall status comes from exitStatus and not from the reports, so it reads "error" when a
// folder could not be read even if each file passed.
void writeJson(std::ostream& out, const std::vector<FileReport>& reports, int exitStatus) {
    out << "{\n  \"format\": \"vok-check\",\n  \"version\": 1,\n  \"status\": \""
        << (exitStatus == 0   ? "passed"
            : exitStatus == 1 ? "failed"
                              : "error")
        << "\",\n"
        << "  \"files\": [";
    for (size_t f = 0; f < reports.size(); ++f) {
        const FileReport& r = reports[f];
        // The separator goes before each element, so that no comma follows the last one.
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

// Zero takes the plural: "0 files", "1 file", "2 files".
std::string counted(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The counts of passed, failed and refused are printed even when 0, the other two only when they
// occur. One passed file and one with a single error give "2 files checked: 1 passed, 1 failed, 0
// refused; 1 error".
void writeSummary(std::ostream& out, const std::vector<FileReport>& reports) {
    // One slot for each FileReport::Status, indexed by its value.
    size_t byStatus[5] = {};
    size_t errors = 0;
    size_t warnings = 0;
    for (const FileReport& r : reports) {
        ++byStatus[r.status];
        for (const CVokCheckProblem& p : r.problems) {
            ++(VokIsWarning(p) ? warnings : errors);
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

// Collects all targets before it checks the first, so a usage error or a failed copy of standard
// input ends the command with no file checked.
int VokCheckCommandBy(VokCheckPath how, const std::vector<std::string>& args, std::ostream& out,
                      std::ostream& err) {
    VokArgs parsed;
    // A negative status means go on; 0 or more is the exit status of a command that is already
    // over, as after --help.
    if (const int status = VokParseArgs("check", args, parsed, out, err); status >= 0) {
        return status;
    }
    const bool json = parsed.value("format") == "json";
    const bool quiet = parsed.has("quiet");
    if (parsed.operands.empty()) {
        return VokUsageError("check", "no file given", err);
    }
    std::vector<CheckTarget> targets;
    // Owns the scratch copy, which its destructor deletes, so it has to live until checkAll has
    // returned.
    std::unique_ptr<VokInput> standardInput;
    int folderStatus = 0;
    for (const std::string& arg : parsed.operands) {
        if (VokIsStandardInputName(arg)) {
            // The first VokInput reads standard input to its end, so a second would find nothing
            // left.
            if (standardInput != nullptr) {
                return VokUsageError("check", "standard input is given twice", err);
            }
            standardInput = std::make_unique<VokInput>();
            if (const int status =
                    standardInput->Open(arg, parsed.value("stdin-filename"), "check", err)) {
                return status;
            }
            targets.push_back({standardInput->path(), standardInput->name()});
        } else if (std::error_code e; std::filesystem::is_directory(arg, e)) {
            // When this is cleared, the tables found so far are still checked, but the command
            // exits with 2.
            bool complete = true;
            for (std::string& table : VokTablesBelow(arg, complete, err)) {
                targets.push_back({table, table});
            }
            // Keeps the 2 of an earlier folder when a later one is read completely.
            folderStatus = complete ? folderStatus : 2;
        } else {
            // A name that does not exist comes here too; checkFile finds out whether it can be
            // read.
            targets.push_back({arg, arg});
        }
    }

    const std::vector<FileReport> reports = checkAll(targets, how);
    int exitStatus = folderStatus;
    for (const FileReport& report : reports) {
        exitStatus = std::max(exitStatus, exitStatusOf(report.status));
        err << report.errText;
        if (!json) {
            for (const CVokCheckProblem& problem : report.problems) {
                VokWriteProblemLine(out, report.path, problem);
            }
        }
    }
    if (json) {
        // The JSON object is written even with --quiet, which drops only the text summary.
        writeJson(out, reports, exitStatus);
    } else if (!quiet) {
        writeSummary(out, reports);
    }
    // When the output cannot be finished the result is 2, whatever the files gave.
    return VokFinishOutput(out, "check", err) ? exitStatus : 2;
}
