#include "vok/check/merge_conflict_check.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>

#include "vok/check/save_check.h"
#include "vok/file/merge_conflicts.h"

std::vector<CVokCheckProblem> VokMergeConflictProblems(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::string why;
    const std::optional<CVokConflictSection> section = VokReadConflictSection(text, &why);
    const std::string resolve =
        " (resolve in the editor or with: vok merge --resolve ours|theirs FILE)";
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

int VokLoadTextWithProblems(CVokPartList& list, const std::string& text,
                            std::vector<CVokCheckProblem>& problems) {
    if (text.empty()) {
        return 1;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vok-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        return 0;
    }
    close(fd);
    std::ofstream scratch(path, std::ios::binary | std::ios::trunc);
    scratch << text;
    scratch.close();
    const int loaded = scratch ? VokLoadFileWithProblems(list, path.c_str(), problems) : 0;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return loaded;
}
