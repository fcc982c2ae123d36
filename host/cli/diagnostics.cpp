#include "diagnostics.h"

#include <regex>

#include "vok/file/parser.h"
#include "vok/file/part_list.h"

bool VokIsWarning(const CVokCheckProblem& problem) {
    return problem.code == 47;
}

void VokWriteProblemLine(std::ostream& out, const std::string& file,
                         const CVokCheckProblem& problem) {
    out << file << ':';
    if (problem.line) {
        out << *problem.line << ':';
    }
    out << (VokIsWarning(problem) ? " warning: " : " error: ");
    CString message = problem.text;
    message.Replace("\n", " ");
    message.TrimLeft();
    out << message.view() << "\n";
}

std::vector<CVokCheckProblem> VokReaderProblems(std::vector<CVokCheckProblem> loadProblems) {
    for (CVokCheckProblem& p : loadProblems) {
        p.text = VokReaderSentence(p.text).Trim();
    }
    return loadProblems;
}

int VokLoadTableReportingAs(CVokPartList& list, const std::string& path, const std::string& name,
                            std::ostream& err) {
    std::vector<CVokCheckProblem> problems;
    theParseErrorList.RemoveAll();
    const int loaded = VokLoadFileWithProblems(list, path.c_str(), problems);
    if (!loaded) {
        for (const CVokCheckProblem& p : VokReaderProblems(std::move(problems))) {
            VokWriteProblemLine(err, name, p);
        }
    }
    return loaded;
}

std::string VokInputProblemLine(const std::string& name, const std::string& error) {
    static const std::regex place("^line ([0-9]+), column ([0-9]+): ");
    std::smatch at;
    if (std::regex_search(error, at, place)) {
        return name + ":" + at[1].str() + ":" + at[2].str() + ": error: " + at.suffix().str();
    }
    return name + ": error: " + error;
}

std::vector<CVokCheckProblem> VokProblemsOfCheck(CVokPartList& table,
                                                 const CVokCheckResult& result) {
    std::vector<CVokCheckProblem> problems;
    if (result.outcome == CVokCheckResult::failed && result.problems.empty()) {
        // Not a problem of the table: the scratch file could not be written whole.
        CString message;
        for (size_t i = 2; i < result.lines.size(); ++i) {
            message += (message.IsEmpty() ? "" : " ") + result.lines[i];
        }
        CVokCheckProblem problem;
        problem.text = message;
        problems.push_back(std::move(problem));
    }
    // The check read the table as written to the scratch file; the line map tells which object
    // stands on a scratch line and the load where that object stood in FILE.
    // A problem found in the table rather than in the text has no such line; its part and row
    // names lead to the objects then.
    for (CVokCheckProblem p : result.problems) {
        const void* object = p.object;
        if (object == nullptr && p.part) {
            CVokNamedObj key(*p.part);
            auto* part = VokAsPart(table.FindObj(&key, 0));
            object = part;
            if (part != nullptr && p.row) {
                CString rowName = *p.row;
                if (CVokDocRowObj* row = part->FindRowObj(rowName)) {
                    object = row;
                }
            }
        }
        const int line = object != nullptr ? table.SourceLineOf(object) : 0;
        p.line = line > 0 ? std::optional<int>(line) : std::nullopt;
        problems.push_back(std::move(p));
    }
    return problems;
}
