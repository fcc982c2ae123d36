#include "table_io.h"

#include <fstream>

#include "diagnostics.h"
#include "readable_file.h"
#include "vok/check/check_run.h"
#include "vok/file/file_output.h"
#include "vok/file/parser.h"

bool VokReadWholeFile(const std::string& path, std::string& text, std::ostream& err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << "vok: cannot read '" << path << "'\n";
        return false;
    }
    // Sized up front for a file; a pipe has no size and grows as it comes.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.clear();
    text.clear();
    if (size > 0) {
        in.seekg(0);
        text.reserve(static_cast<size_t>(size));
    }
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<size_t>(in.gcount()));
    }
    if (in.bad()) {
        err << "vok: cannot read '" << path << "' whole\n";
        return false;
    }
    return true;
}

CVokDocPartObj* VokFindPartNoCase(CVokPartList& parts, const std::string& name) {
    CObList& list = *parts.GetList(0);
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        CVokDocPartObj* part = VokAsPart(list.GetNext(pos));
        if (part != nullptr && part->GetName().CompareNoCase(name.c_str()) == 0) {
            return part;
        }
    }
    return nullptr;
}

int VokCheckAndWriteTable(CVokPartList& parts, const std::string& path, const char* command,
                          std::ostream& err, const std::string& name) {
    const CVokCheckResult check = VokRunCheck(parts, CString(path));
    if (check.outcome == CVokCheckResult::notPerformed) {
        CString message = check.message;
        message.Replace("\n", " ");
        err << "vok " << command << ": " << message.GetString() << "; '" << path
            << "' is unchanged\n";
        return 2;
    }
    if (check.outcome == CVokCheckResult::failed) {
        for (const CVokCheckProblem& problem : VokProblemsOfCheck(parts, check)) {
            VokWriteProblemLine(err, name.empty() ? path : name, problem);
        }
        err << "vok " << command << ": the table would not read back; '" << path
            << "' is unchanged\n";
        return 1;
    }
    CFileException error;
    if (!VokWriteFileAtomically(
            path.c_str(), [&](std::ostream& file) { parts.Write(file); }, &error)) {
        err << "vok " << command << ": cannot write '" << path
            << "': " << error.GetErrorMessage().GetString() << "; the file is unchanged\n";
        return 2;
    }
    return 0;
}

int VokLoadTableReporting(CVokPartList& parts, const std::string& path, std::ostream& err,
                          const std::string& name) {
    if (!VokCheckReadable(path, err)) {
        return 2;
    }
    return VokLoadTableReportingAs(parts, path, name.empty() ? path : name, err) ? 0 : 1;
}
