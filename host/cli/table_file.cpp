#include "table_file.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

#include "diagnostics.h"
#include "readable_file.h"
#include "table_io.h"
#include "vok/file/merge_conflicts.h"
#include "vok/file/parser.h"

namespace {

// Loads path into table, or says why not under a line naming label: for a file (name not NULL)
// the reader's problems as NAME:LINE: error: MESSAGE, for a text its own words.
// ignored, when given, gets the reader's notes about text after END. that the table does not hold.
bool load(VokLoadedTable& table, const std::string& path, const std::string& label,
          const char* command, std::ostream& err, std::vector<CVokCheckProblem>* ignored = nullptr,
          const std::string* name = nullptr) {
    theParseErrorList.RemoveAll();
    std::vector<CVokCheckProblem> problems;
    if (!VokLoadFileWithProblems(table.list, path.c_str(), problems)) {
        if (name != nullptr) {
            for (const CVokCheckProblem& p : VokReaderProblems(std::move(problems))) {
                VokWriteProblemLine(err, *name, p);
            }
            err << command << ": " << label << " is not a part table the reader accepts\n";
            return false;
        }
        err << command << ": " << label << " is not a part table the reader accepts:\n";
        for (POSITION pos = theParseErrorList.GetHeadPosition(); pos != nullptr;) {
            err << "  " << theParseErrorList.GetNext(pos).GetString() << "\n";
        }
        return false;
    }
    if (ignored != nullptr) {
        *ignored = VokIgnoredTextNotes(problems);
    }
    // The reader's copy of the file is not needed once the model holds it: with two or three
    // tables loaded, it would double what they cost.
    table.list.GetParser().Close();
    return true;
}

} // namespace

std::unique_ptr<VokLoadedTable> VokLoadTableFile(const std::string& path, const char* command,
                                                 std::ostream& err,
                                                 std::vector<CVokCheckProblem>* ignored,
                                                 const std::string& name) {
    const std::string& shown = name.empty() ? path : name;
    auto table = std::make_unique<VokLoadedTable>();
    if (path == "/dev/null") {
        return table;
    }
    if (!VokCheckReadable(path, err)) {
        return nullptr;
    }
    // Git's merge gives an empty base to two sides that each added the file.
    std::error_code error;
    if (std::filesystem::file_size(path, error) == 0 && !error) {
        return table;
    }
    if (VokFileHasConflictSection(path.c_str())) {
        err << command << ": '" << shown << "' holds unresolved merge conflicts; resolve them "
            << "with: vok merge --resolve ours|theirs '" << shown << "'\n";
        return nullptr;
    }
    return load(*table, path, "'" + shown + "'", command, err, ignored, &shown) ? std::move(table)
                                                                                : nullptr;
}

std::unique_ptr<VokLoadedTable> VokLoadTableText(const std::string& text, const std::string& label,
                                                 const char* command, std::ostream& err) {
    // As for a file: git's base of a file both sides added is empty.
    if (text.empty()) {
        return std::make_unique<VokLoadedTable>();
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vok-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        err << command << ": cannot make a scratch file for " << label << ": "
            << std::error_code(errno, std::generic_category()).message() << "\n";
        return nullptr;
    }
    close(fd);
    std::ofstream scratch(path, std::ios::binary | std::ios::trunc);
    scratch << text;
    scratch.close();
    if (!scratch) {
        err << command << ": cannot write a scratch file for " << label << " in '" << path << "'\n";
        std::filesystem::remove(path);
        return nullptr;
    }
    auto table = std::make_unique<VokLoadedTable>();
    const bool loaded = load(*table, path, label, command, err);
    std::filesystem::remove(path);
    return loaded ? std::move(table) : nullptr;
}
