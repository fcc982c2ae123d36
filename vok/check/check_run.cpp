#include "vok/check/check_run.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "kpl/kpl.h"
#include "vok/file/file_output.h"
#include "vok/file/parser.h"
#include "vok/file/part_list.h"

const char* const kVokNoScratchFileMessage =
    "Could not write temporary file.\nNo checks performed.";

namespace {

int theCheckErrorCount = 0;
std::vector<CVokCheckProblem> theCheckProblems;

// Names tried beside an existing scratch name before the place counts as unusable.
constexpr int kScratchNameTries = 100;

enum class Create { created, exists, failed };

// Creates name only when nothing stands there yet: the scratch file is truncated, written and
// deleted, so it must never be a file (or a link to one) that somebody else owns.
Create createNew(const CString& name) {
    int fd;
    do {
        fd = ::open(name.GetString(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        ::close(fd);
        return Create::created;
    }
    return errno == EEXIST ? Create::exists : Create::failed;
}

// base + ".chk", or the first free base + ".<n>.chk" when that is taken.
bool createScratch(const CString& base, CString& name) {
    for (int i = 0; i < kScratchNameTries; ++i) {
        CString candidate = base;
        if (i > 0) {
            candidate.AppendFormat(".%d", i);
        }
        candidate += ".chk";
        switch (createNew(candidate)) {
        case Create::created:
            name = candidate;
            return true;
        case Create::exists:
            continue;
        case Create::failed:
            return false;
        }
    }
    return false;
}

// Writes the table into the scratch file that createScratch made; FALSE with the cause when
// not every byte reached it.
BOOL writeScratch(CVokPartList& parts, const CString& name, CFileException& error) {
    CFile file;
    if (!file.Open(name, CFile::modeWrite | CFile::typeBinary, &error)) {
        return FALSE;
    }
    BOOL ok;
    {
        CVokFileOutput out(file);
        parts.Write(out);
        ok = out.Finish();
        if (!ok) {
            error = out.GetError();
        }
    }
    if (!file.Close() && ok) {
        error = file.GetLastError();
        ok = FALSE;
    }
    return ok;
}

} // namespace

int VokCheckErrorCount() {
    return theCheckErrorCount;
}

void VokResetCheckErrorCount() {
    theCheckErrorCount = 0;
}

const std::vector<CVokCheckProblem>& VokCheckProblems() {
    return theCheckProblems;
}

void OnCheckError(const char* text, int code) {
    if (code == kplErrSummary) {
        return;
    }
    CVokCheckProblem problem;
    const CString message = VokFormatCheckError(text, code, &problem);
    if (message.IsEmpty()) {
        return;
    }
    ++theCheckErrorCount;
    CString header;
    header.Format("Error (#%d):", theCheckErrorCount);
    theParseErrorList.AddTail(header);
    CString rest = message;
    while (!rest.IsEmpty()) {
        const int lineFeed = rest.Find('\n');
        if (lineFeed < 0) {
            theParseErrorList.AddTail(rest);
            break;
        }
        theParseErrorList.AddTail(rest.Left(lineFeed));
        rest = rest.Mid(lineFeed + 1);
    }
    theCheckProblems.push_back(problem);
}

CString VokDocumentFileName(const CString& pathName) {
    if (pathName.IsEmpty()) {
        return "Untitled.Vok";
    }
    int cut = pathName.ReverseFind('\\');
    if (cut < 0) {
        cut = pathName.ReverseFind('/');
    }
    return cut < 0 ? pathName : pathName.Mid(cut + 1);
}

CVokCheckResult VokRunCheck(CVokPartList& parts, const CString& pathName) {
    CVokCheckResult result;
    CString scratch;
    if (!createScratch(pathName, scratch) &&
        !createScratch("./" + VokDocumentFileName(pathName), scratch)) {
        result.outcome = CVokCheckResult::notPerformed;
        result.message = kVokNoScratchFileMessage;
        return result;
    }
    result.scratchName = scratch;

    CFileException writeError;
    const BOOL written = writeScratch(parts, scratch, writeError);

    VokResetCheckErrorCount();
    theParseErrorList.RemoveAll();
    theCheckProblems.clear();
    result.lines.push_back("Starting to run checks...");
    result.lines.push_back("");

    if (!written) {
        // A cut-off table could pass where the whole one fails, so it is not read at all.
        CFile::Remove(scratch);
        result.outcome = CVokCheckResult::failed;
        result.status = 0;
        result.lines.push_back("Could not write temporary file '" + scratch +
                               "' completely: " + writeError.GetErrorMessage() + ".");
        result.lines.push_back("No checks performed; the table counts as not checked.");
        return result;
    }

    int opened;
    {
        CVokParser parser;
        kplErrorSetHandler(OnCheckError);
        parser.SetFileName(scratch);
        opened = parser.Open();
        CFile::Remove(scratch);
        if (opened == -1) {
            for (POSITION pos = theParseErrorList.GetHeadPosition(); pos != nullptr;) {
                const CString& line = theParseErrorList.GetNext(pos);
                if (!line.IsEmpty()) {
                    result.lines.push_back(line);
                }
            }
            result.lines.push_back("");
            CString count;
            count.Format("%d errors found on running checks.", theCheckErrorCount);
            result.lines.push_back(count);
            result.outcome = CVokCheckResult::failed;
            result.status = 0;
            result.problems = theCheckProblems;
        } else {
            result.lines.push_back("No errors found.");
            result.outcome = CVokCheckResult::passed;
            result.status = 1;
        }
    }
    return result;
}
