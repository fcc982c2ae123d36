#include <cerrno>
#include <fstream>
#include <iostream>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "command_input.h"
#include "command_line.h"
#include "command_output.h"
#include "commands.h"
#include "table_file.h"
#include "table_report.h"
#include "vok/file/merge_conflicts.h"

extern char** environ;

namespace {

// Whether the file is no part table at all, as the reader tells one: its first line does not
// begin with FILE_TYPE. A missing or empty side (git's /dev/null) is an empty table, and a table
// a merge left with conflicts is a table.
bool notATable(const std::string& path) {
    if (path == "/dev/null") {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string head(32, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    if (head.starts_with("\xEF\xBB\xBF")) {
        head.erase(0, 3);
    }
    return !head.empty() && !head.starts_with("FILE_TYPE") && !VokHasConflictSection(head);
}

// Git stops at a driver that fails, hiding the files after it; files that are not tables get
// the line diff git would have shown, from diff(1).
int lineDiff(const std::string& oldFile, const std::string& newFile, const std::string& oldLabel,
             const std::string& newLabel, std::ostream& out, std::ostream& err) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        err << "vok diff: cannot run diff\n";
        return 2;
    }
    std::string labels[2] = {"a/" + oldLabel, "b/" + newLabel};
    std::string args[] = {"diff",    "-u",      "--label", labels[0],
                          "--label", labels[1], oldFile,   newFile};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "diff", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string text;
    char buffer[65536];
    for (ssize_t n; spawned == 0 && (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) > 1) {
        err << "vok diff: '" << newLabel << "' is not a part table, and diff(1) could not "
            << "compare it\n";
        return 2;
    }
    out << text;
    return 0;
}

// In git's driver mode a side the reader refuses is told in the diff, and git goes on.
std::unique_ptr<VokLoadedTable> loadForGit(const std::string& path, const std::string& label,
                                           const std::string& header, std::ostream& out) {
    std::ostringstream why;
    std::unique_ptr<VokLoadedTable> table = VokLoadTableFile(path, "vok diff", why);
    if (table == nullptr) {
        std::string text = why.str();
        for (size_t at = text.find(path); at != std::string::npos;
             at = text.find(path, at + label.size())) {
            text.replace(at, path.size(), label);
        }
        out << header << text;
    }
    return table;
}

} // namespace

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

    const bool useColor = VokUseColor(parsed.value("color"), out);
    const std::string header = std::string(useColor ? "\x1b[1m" : "") + "diff --vok a/" + label +
                               " b/" + newLabel + (useColor ? "\x1b[0m" : "") + "\n";
    std::unique_ptr<VokLoadedTable> oldTable, newTable;
    if (gitDriver) {
        if (notATable(files[0]) || notATable(files[1])) {
            return lineDiff(files[0], files[1], label, newLabel, out, err);
        }
        oldTable = loadForGit(files[0], "a/" + label, header, out);
        newTable = loadForGit(files[1], "b/" + newLabel, oldTable != nullptr ? header : "", out);
        if (oldTable == nullptr || newTable == nullptr) {
            return VokFinishOutput(out, "diff", err) ? 0 : 2;
        }
    } else {
        oldTable = VokLoadTableFile(oldInput.path(), "vok diff", err, nullptr, oldInput.name());
        if (oldTable == nullptr) {
            return 2;
        }
        newTable = VokLoadTableFile(newInput.path(), "vok diff", err, nullptr, newInput.name());
        if (newTable == nullptr) {
            return 2;
        }
    }
    CVokCompareOptions options;
    options.matchRowsByKeys = true;
    options.columnsByHeader = true;
    const std::vector<CVokTableChange> changes =
        VokReviewChanges(VokCompareTables(oldTable->list, newTable->list, options));

    if (json) {
        VokWriteChangeJson(changes, out);
    } else if (!changes.empty()) {
        if (gitDriver) {
            out << header;
        }
        VokWriteChangeReport(changes, out, useColor);
    }
    if (!VokFinishOutput(out, "diff", err)) {
        return 2;
    }
    return gitDriver || changes.empty() ? 0 : 1;
}
