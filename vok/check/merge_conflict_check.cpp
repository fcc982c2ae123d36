/*
 * Turns the conflict section at the head of a merged table into check problems, so that each
 * conflict is listed at its own line of the file. A section that cannot be read gives one problem
 * with the reason instead.
 */
#include "vok/check/merge_conflict_check.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "vok/check/save_check.h"
#include "vok/file/merge_conflicts.h"

std::vector<CVokCheckProblem> VokMergeConflictProblems(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::string why;
    const std::optional<CVokConflictSection> section = VokReadConflictSection(text, &why);
    const std::string resolve = " (resolve with: vok merge --resolve ours|theirs FILE)";
    std::vector<CVokCheckProblem> problems;
    const auto add = [&](int line, const std::string& message) {
        CVokCheckProblem& problem = problems.emplace_back();
        problem.code = kVokCodeMergeConflict;
        problem.line = line;
        problem.text = CString(message + resolve);
    };
    if (!section) {
        add(1, "unresolved merge conflicts: " + why);
        return problems;
    }
    for (size_t i = 0; i < section->conflicts.size(); ++i) {
        add(section->firstConflictLine + static_cast<int>(i),
            "unresolved merge conflict: " + section->conflicts[i]);
    }
    return problems;
}
