#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "command_line.h"
#include "command_output.h"
#include "commands.h"
#include "diagnostics.h"
#include "part_merge.h"
#include "readable_file.h"
#include "table_file.h"
#include "table_io.h"
#include "table_parts.h"
#include "vok/check/check_run.h"
#include "vok/file/merge_conflicts.h"
#include "vok/file/safe_save.h"
#include "vok/model/table_merge.h"

namespace {

// The text of the merged table as a save writes it to path, checked to read back as the table;
// or nullopt after a message naming the file as name.
std::optional<std::string> checkedText(CVokPartList& table, const std::string& path,
                                       const std::string& name, std::ostream& err) {
    std::string text;
    const CVokCheckResult check = VokRunSaveCheck(table, CString(path), text);
    if (check.outcome != CVokCheckResult::passed) {
        for (const CVokCheckProblem& problem : VokProblemsOfCheck(table, check)) {
            VokWriteProblemLine(err, name, problem);
        }
        CString message = check.message;
        message.Replace("\n", " ");
        err << "vok merge: the merged table would not read back" << (message.IsEmpty() ? "" : ": ")
            << message.view() << "; '" << name << "' is unchanged\n";
        return std::nullopt;
    }
    return text;
}

// Writes text to path as a save does: whole or not at all. 0, or 2 after a message.
int save(const std::string& path, const std::string& text, std::ostream& err) {
    const CVokSaveResult saved = VokSaveFile(path.c_str(), text);
    if (!saved.Succeeded()) {
        CString message = VokSaveFailureText(saved, CString(path));
        message.Replace("\n", " ");
        err << "vok merge: " << message.view() << "\n";
        return 2;
    }
    return 0;
}

bool readWhole(const std::string& path, std::string& text, std::ostream& err) {
    if (!VokCheckReadable(path, err)) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad()) {
        err << "vok merge: cannot read '" << path << "'\n";
        return false;
    }
    text = all.str();
    return true;
}

// Ends a conflicted merge: ours is what the file holds already; theirs merges the recorded base
// and theirs into it again, keeping theirs where they meet, so that edits made to the file
// since stay where theirs did not change the same thing.
int resolve(const std::string& keep, const std::string& file, const std::string& output,
            std::ostream& err) {
    std::string text;
    if (!readWhole(file, text, err)) {
        return 2;
    }
    std::string why;
    const std::optional<CVokConflictSection> section = VokReadConflictSection(text, &why);
    if (!section) {
        err << "vok merge: '" << file << "': " << why << "\n";
        return 2;
    }
    const auto merged =
        VokLoadTableText(section->merged, "the merged table in '" + file + "'", "vok merge", err);
    if (merged == nullptr) {
        return 1;
    }
    if (keep == "theirs") {
        const auto base = VokLoadTableText(section->base, "the base recorded in '" + file + "'",
                                           "vok merge", err);
        const auto theirs =
            base != nullptr ? VokLoadTableText(section->theirs, "theirs recorded in '" + file + "'",
                                               "vok merge", err)
                            : nullptr;
        if (theirs == nullptr) {
            return 1;
        }
        VokMergeTables(base->list, merged->list, theirs->list, VokMergeKeep::theirs);
    }
    const std::optional<std::string> out = checkedText(merged->list, output, output, err);
    return out ? save(output, *out, err) : 2;
}

} // namespace

int VokMergeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return VokMergeCommandBy(VokTablePath::parts, args, out, err);
}

int VokMergeCommandBy(VokTablePath path, const std::vector<std::string>& args, std::ostream& out,
                      std::ostream& err, VokTablePath* taken) {
    if (taken != nullptr) {
        *taken = VokTablePath::model;
    }
    VokArgs parsed;
    if (const int status = VokParseArgs("merge", args, parsed, out, err); status >= 0) {
        return status;
    }
    std::string output = parsed.value("output");
    // The name git's %P gives ours; without it, messages name the files as given.
    const std::string oursName = parsed.value("name");
    std::string name = oursName;
    const std::string keep = parsed.value("resolve");
    const bool dropIgnored = parsed.has("drop-ignored");
    const std::vector<std::string>& files = parsed.operands;
    if (!keep.empty()) {
        if (files.size() != 1) {
            return VokUsageError("merge", "--resolve takes one file", err);
        }
        return resolve(keep, files[0], output.empty() ? files[0] : output, err);
    }
    if (files.size() != 3) {
        return VokUsageError("merge", "three files are merged", err);
    }
    // As a git merge driver (%O %A %B) the result replaces ours; git's %P names the file.
    if (output.empty()) {
        output = files[1];
    }
    if (name.empty()) {
        name = output;
    }
    std::vector<CVokMergeConflict> conflicts;
    std::optional<std::string> merged;
    std::optional<CVokPartMerge> byParts;
    if (path != VokTablePath::model) {
        byParts = VokMergeByParts(files[0], files[1], files[2]);
    }
    if (byParts) {
        conflicts = std::move(byParts->conflicts);
        merged = std::move(byParts->text);
        byParts.reset();
        if (taken != nullptr) {
            *taken = VokTablePath::parts;
        }
    } else {
        std::vector<CVokCheckProblem> oursIgnored, theirsIgnored;
        const auto base = VokLoadTableFile(files[0], "vok merge", err);
        const auto ours = base != nullptr
                              ? VokLoadTableFile(files[1], "vok merge", err, &oursIgnored, oursName)
                              : nullptr;
        const auto theirs = ours != nullptr
                                ? VokLoadTableFile(files[2], "vok merge", err, &theirsIgnored)
                                : nullptr;
        if (theirs == nullptr) {
            return 2;
        }
        // The merged table holds what the reader read of each side; text after a side's END.
        // would be lost without a word.
        if (VokRefuseToDropIgnoredText(files[1], oursIgnored, dropIgnored, "merge", err) != 0 ||
            VokRefuseToDropIgnoredText(files[2], theirsIgnored, dropIgnored, "merge", err) != 0) {
            return 1;
        }
        conflicts = VokMergeTables(base->list, ours->list, theirs->list);
        merged = checkedText(ours->list, output, name, err);
        if (!merged) {
            return 2;
        }
    }
    if (conflicts.empty()) {
        return save(output, *merged, err);
    }

    std::vector<std::string> lines;
    for (const CVokMergeConflict& c : conflicts) {
        lines.push_back(VokConflictLine(c));
        out << "CONFLICT " << lines.back() << "\n";
    }
    if (!VokFinishOutput(out, "merge", err)) {
        return 2;
    }
    // Base and theirs as git gave them, so that a resolution can merge them again.
    std::string baseText, theirsText;
    if (!readWhole(files[0], baseText, err) || !readWhole(files[2], theirsText, err)) {
        return 2;
    }
    if (const int status =
            save(output, VokConflictText(lines, name, baseText, theirsText, *merged), err)) {
        return status;
    }
    err << "vok merge: " << conflicts.size() << " conflict(s) in '" << name
        << "'; it holds both sides' other changes, ours' values at the conflicts and the "
           "conflicts at its top: resolve them in the editor or with vok merge --resolve "
           "ours|theirs '"
        << name << "'\n";
    return 1;
}
