/*
 * Turns problems from the table loader, the check and the CSV or JSON reader into messages that
 * open with a file name and, where known, a line. A refused load is reworded and written here at
 * once, while a check's problems are given their lines and handed back to the caller. Both travel
 * as CVokCheckProblem, whose optional line decides whether a number is printed.
 */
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
    // Edited as a copy, since problem is const: "\nbad\nrow" comes out as "bad row".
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
    // Problems collected by a load that succeeds, warnings included, are dropped here.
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
        CVokCheckProblem problem;
        problem.text = result.message;
        problem.text.Replace("\n", " ");
        problems.push_back(std::move(problem));
    }
    // The check names the object each problem is about; the load knows where that object stood
    // in FILE (a header without a line of its own stands on its part's).
    for (CVokCheckProblem p : result.problems) {
        int line = p.object != nullptr ? table.SourceLineOf(p.object) : 0;
        // The kind is what makes the cast to a header valid.
        if (line == 0 && p.kind == CVokLineMap::kindHeader) {
            line = table.SourceLineOf(static_cast<CVokDocHeaderObj*>(p.object)->GetPart());
        }
        p.line = line > 0 ? std::optional<int>(line) : std::nullopt;
        problems.push_back(std::move(p));
    }
    return problems;
}
