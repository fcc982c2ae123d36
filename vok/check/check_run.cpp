#include "vok/check/check_run.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

#include "kpl/kpl.h"
#include "vok/check/save_check.h"
#include "vok/file/file_output.h"
#include "vok/file/parser.h"
#include "vok/file/part_list.h"
#include "vok/file/safe_save.h"

const char* const kVokNoScratchFileMessage =
    "Could not write temporary file.\nNo checks performed.";

namespace {

int theCheckErrorCount = 0;
std::vector<CVokCheckProblem> theCheckProblems;

// Names tried beside an existing scratch name before the place counts as unusable.
constexpr int kScratchNameTries = 100;

enum class Create { created, exists, failed };

// The attribute that marks a scratch file with the process writing it, so that a later check can
// tell the file a killed check left from a file of the user's that bears such a name.
constexpr const char* kScratchOwner = "user.vok.check-pid";

// A scratch file of this user that a check left when it was killed: marked with the number of a
// process that no longer runs.
bool isLeftScratch(const CString& name) {
    struct stat st {};
    if (::lstat(name.GetString(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        return false;
    }
    char buffer[32] = {};
    const ssize_t n = ::getxattr(name.GetString(), kScratchOwner, buffer, sizeof buffer - 1);
    if (n <= 0) {
        return false;
    }
    char* end = nullptr;
    const long pid = std::strtol(buffer, &end, 10);
    return end != buffer && *end == '\0' && pid > 0 && pid != ::getpid() &&
           ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Creates name only when nothing stands there yet: the scratch file is truncated, written and
// deleted, so it must never be a file (or a link to one) that somebody else owns. A scratch file
// that a killed check left there is removed and its name taken.
Create createNew(const CString& name) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd;
        do {
            fd = ::open(name.GetString(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            const std::string pid = std::to_string(::getpid());
            // Without attributes (some file systems) a left file is merely not recognised.
            ::fsetxattr(fd, kScratchOwner, pid.data(), pid.size(), 0);
            ::close(fd);
            return Create::created;
        }
        if (errno != EEXIST) {
            return Create::failed;
        }
        if (!isLeftScratch(name) || ::unlink(name.GetString()) != 0) {
            return Create::exists;
        }
    }
    return Create::exists;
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
// not every byte reached it. With text, the table is written there first and the file gets
// exactly those bytes.
BOOL writeScratch(CVokPartList& parts, const CString& name, CFileException& error,
                  std::string* text) {
    CFile file;
    if (!file.Open(name, CFile::modeWrite | CFile::typeBinary, &error)) {
        return FALSE;
    }
    BOOL ok;
    {
        CVokFileOutput out(file);
        if (text != nullptr) {
            text->clear();
            CVokStringOutput inMemory(*text);
            parts.Write(inMemory);
            out.write(text->data(), static_cast<std::streamsize>(text->size()));
        } else {
            parts.Write(out);
        }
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

// The listed lines of the errors since the check began, each with the index of its problem.
struct ListedLine {
    CString text;
    int problem;
};
std::vector<ListedLine> theListedLines;

void listLine(const CString& text) {
    theParseErrorList.AddTail(text);
    theListedLines.push_back({text, static_cast<int>(theCheckProblems.size())});
}

// Appends an error's header line and the lines of its message to theParseErrorList.
void listProblem(const CVokCheckProblem& problem) {
    ++theCheckErrorCount;
    CString header;
    header.Format("Error (#%d):", theCheckErrorCount);
    listLine(header);
    CString rest = problem.text;
    while (!rest.IsEmpty()) {
        const int lineFeed = rest.Find('\n');
        if (lineFeed < 0) {
            listLine(rest);
            break;
        }
        listLine(rest.Left(lineFeed));
        rest = rest.Mid(lineFeed + 1);
    }
    theCheckProblems.push_back(problem);
}

void addLine(CVokCheckResult& result, const CString& text, int problem = -1) {
    result.lines.push_back(text);
    result.lineProblems.push_back(problem);
}

// A problem of a part's header is reported at the header, whose line the load knows.
bool isHeaderProblem(int code) {
    return code == kplErrNoKeys || code == kplErrDupHeader || code == kplErrNoInjected;
}

// The object of parts a problem is about. The line map gives it for what the reader found in
// the written text; a problem found in the table itself names its part and row.
void findObject(CVokPartList& parts, CVokCheckProblem& problem) {
    if (problem.object == nullptr && problem.part) {
        CVokNamedObj key(*problem.part);
        if (CVokDocPartObj* part = VokAsPart(parts.FindObj(&key, 0))) {
            problem.kind = CVokLineMap::kindPart;
            problem.object = part;
            CString rowName = problem.row ? *problem.row : CString();
            if (CVokDocRowObj* row = problem.row ? part->FindRowObj(rowName) : nullptr) {
                problem.kind = CVokLineMap::kindRow;
                problem.object = row;
            }
        }
    }
    if (problem.kind == CVokLineMap::kindPart && isHeaderProblem(problem.code)) {
        if (CVokDocHeaderObj* header =
                static_cast<CVokDocPartObj*>(problem.object)->GetHeaderObj()) {
            problem.kind = CVokLineMap::kindHeader;
            problem.object = header;
        }
    }
}

// The end of a check that found errors: the listed lines, an empty line and the count.
void failWithListedErrors(CVokPartList& parts, CVokCheckResult& result) {
    for (const ListedLine& line : theListedLines) {
        if (!line.text.IsEmpty()) {
            addLine(result, line.text, line.problem);
        }
    }
    addLine(result, "");
    CString count;
    count.Format("%d errors found on running checks.", theCheckErrorCount);
    addLine(result, count);
    result.outcome = CVokCheckResult::failed;
    result.status = 0;
    result.problems = theCheckProblems;
    for (CVokCheckProblem& problem : result.problems) {
        findObject(parts, problem);
    }
}

// Forgets the errors listed so far, the reader's included.
void restartListing() {
    VokResetCheckErrorCount();
    theParseErrorList.RemoveAll();
    theCheckProblems.clear();
    theListedLines.clear();
}

void beginListing(CVokCheckResult& result) {
    restartListing();
    addLine(result, "Starting to run checks...");
    addLine(result, "");
}

std::vector<CVokCheckProblem>* theStandInProblems = nullptr;

void collectStandInProblem(const char* text, int code) {
    if (code == kplErrSummary || theStandInProblems == nullptr) {
        return;
    }
    CVokCheckProblem problem;
    VokFormatCheckError(text, code, &problem);
    // A problem about a stand-in is not the user's: the stand-in's own text is what it names.
    CString words = problem.readerText;
    words.MakeUpper();
    if (!problem.text.IsEmpty() && words.Find(kVokStandInMark) < 0) {
        theStandInProblems->push_back(problem);
    }
}

// What the reader finds in the table once each text no file can hold is written as a stand-in
// the format holds: what the broken text kept it from seeing (two rows of one name beside a
// value with a line break). The lines are those of the text first written, whose line map
// stays.
std::vector<CVokCheckProblem> readWithStandIns(CVokPartList& parts, const CString& scratch) {
    std::vector<CVokCheckProblem> found;
    const CVokTextStandIns standIns = VokUnsavableTextStandIns(parts);
    if (standIns.empty()) {
        return found;
    }
    const CVokLineMap written = theLineMap;
    std::string text;
    {
        CVokStringOutput out(text);
        parts.Write(out, standIns);
    }
    // Where a text with line breaks was written, the first text had that many lines more.
    std::vector<std::pair<int, int>> extraLines;
    for (const auto& [original, standIn] : standIns) {
        const int breaks =
            static_cast<int>(std::count(original->view().begin(), original->view().end(), '\n'));
        for (size_t at = breaks > 0 ? text.find(standIn.view()) : std::string::npos;
             at != std::string::npos; at = text.find(standIn.view(), at + 1)) {
            const auto line =
                1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
            extraLines.emplace_back(static_cast<int>(line), breaks);
        }
    }
    {
        CVokPartList readBack;
        CVokParser& parser = readBack.GetParser();
        parser.SetFileName(scratch);
        theStandInProblems = &found;
        {
            const CVokReportHandlerScope handler(collectStandInProblem);
            parser.OpenMemory(text);
        }
        theStandInProblems = nullptr;
        parser.Close();
    }
    theLineMap = written;
    for (CVokCheckProblem& problem : found) {
        if (!problem.line) {
            continue;
        }
        int shift = 0;
        for (const auto& [line, breaks] : extraLines) {
            if (line < *problem.line) {
                shift += breaks;
            }
        }
        *problem.line += shift;
    }
    return found;
}

// Lists the texts the file cannot hold, named as the user typed them, then what the reader
// finds in the table with those texts replaced. Looked for only when the table did not read
// back whole: a table that reads back the same holds none.
bool listUnsavable(CVokPartList& parts, const CString& scratch) {
    const std::vector<CVokCheckProblem> unsavable = VokFindUnsavableTexts(parts);
    if (unsavable.empty()) {
        return false;
    }
    for (const CVokCheckProblem& problem : unsavable) {
        listProblem(problem);
    }
    for (const CVokCheckProblem& problem : readWithStandIns(parts, scratch)) {
        listProblem(problem);
    }
    return true;
}

// Reports of the read back from memory: only whether there were any matters.
unsigned long theQuietReports = 0;
void countQuietReport(const char*, int) {
    ++theQuietReports;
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
    problem.text = VokFormatCheckError(text, code, &problem);
    if (problem.text.IsEmpty()) {
        return;
    }
    listProblem(problem);
}

CVokCheckResult VokRunCheck(CVokPartList& parts, const CString& pathName, std::string* text,
                            const std::function<void(const std::vector<CString>&)>& onReading) {
    CVokCheckResult result;
    // Where the scratch file may go, in order: beside the document, the working folder, the
    // user's temporary folder. A place that cannot take the whole table (a full disk) passes the
    // check on to the next one.
    const CString name = VokDocumentFileName(pathName);
    const char* tmp = std::getenv("TMPDIR");
    CString tmpDir = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    if (tmpDir.Right(1) != "/") {
        tmpDir += "/";
    }
    const CString places[] = {pathName, "./" + name, tmpDir + name};

    CString scratch;
    BOOL created = FALSE;
    BOOL written = FALSE;
    CString firstFailed;
    CFileException writeError;
    for (const CString& base : places) {
        CString candidate;
        if (!createScratch(base, candidate)) {
            continue;
        }
        created = TRUE;
        scratch = candidate;
        const CVokRemoveOnSignal removeOnSignal(candidate.str());
        CFileException error;
        if (writeScratch(parts, candidate, error, text)) {
            written = TRUE;
            break;
        }
        // A cut-off table could pass where the whole one fails, so it is not read at all.
        CFile::Remove(candidate);
        if (firstFailed.IsEmpty()) {
            firstFailed = candidate;
            writeError = error;
        }
    }
    if (!created) {
        result.outcome = CVokCheckResult::notPerformed;
        result.message = kVokNoScratchFileMessage;
        return result;
    }
    result.scratchName = written ? scratch : firstFailed;

    beginListing(result);
    if (onReading) {
        onReading(result.lines);
    }
    if (!written) {
        result.outcome = CVokCheckResult::failed;
        result.status = 0;
        result.scratchNotWritten = true;
        const CString cause = "Could not write temporary file '" + firstFailed +
                              "' completely: " + writeError.GetErrorMessage() + ".";
        const CString consequence = "No checks performed; the table counts as not checked.";
        addLine(result, cause);
        addLine(result, consequence);
        result.message = cause + "\n" + consequence;
        return result;
    }
    const CVokRemoveOnSignal removeOnSignal(scratch.str());

    {
        // The parser of this list reads the scratch file; the list gets what it read, to be
        // compared with the document.
        CVokPartList readBack;
        CVokParser& parser = readBack.GetParser();
        int opened;
        {
            // The check's handler is for this load only; every other load reports the reader's
            // texts.
            const CVokReportHandlerScope handler(OnCheckError);
            parser.SetFileName(scratch);
            opened = parser.Open();
        }
        CFile::Remove(scratch);
        if (opened == -1) {
            // What the user typed that no file holds, which is most often why the reader refused
            // the text, then what the reader said of the rest: one check shows every problem.
            // The reader's words about the broken text itself say nothing the first lines do not.
            const std::vector<CVokCheckProblem> readers = theCheckProblems;
            restartListing();
            if (!listUnsavable(parts, scratch)) {
                for (const CVokCheckProblem& problem : readers) {
                    listProblem(problem);
                }
            }
            failWithListedErrors(parts, result);
            return result;
        }
        const std::vector<CVokTableChange> changes = VokCompareReadBack(parts, readBack);
        if (!changes.empty()) {
            // A text no file holds is why the table reads back otherwise: it is named in place
            // of the differences it makes.
            restartListing();
            if (!listUnsavable(parts, scratch)) {
                for (const CVokCheckProblem& problem : VokRoundTripProblems(changes)) {
                    listProblem(problem);
                }
            }
            failWithListedErrors(parts, result);
            return result;
        }
    }
    if (const std::vector<CVokCheckProblem> same = VokFindSamePartNames(parts); !same.empty()) {
        for (const CVokCheckProblem& problem : same) {
            listProblem(problem);
        }
        failWithListedErrors(parts, result);
        return result;
    }
    addLine(result, "No errors found.");
    result.outcome = CVokCheckResult::passed;
    result.status = 1;
    return result;
}

bool VokReadsBackSame(CVokPartList& parts, const CString& pathName, std::string_view text) {
    CVokPartList readBack;
    CVokParser& parser = readBack.GetParser();
    parser.SetFileName(pathName + ".chk");
    theQuietReports = 0;
    int opened;
    {
        const CVokReportHandlerScope handler(countQuietReport);
        opened = parser.OpenMemory(text);
    }
    return opened == 0 && theQuietReports == 0 && VokCompareReadBack(parts, readBack).empty();
}

CVokCheckResult VokRunSaveCheck(CVokPartList& parts, const CString& pathName, std::string& text,
                                const std::function<void(const std::vector<CString>&)>& onReading) {
    text.clear();
    {
        CVokStringOutput out(text);
        parts.Write(out);
    }
    bool same = VokReadsBackSame(parts, pathName, text);
    // Two parts of one name read back the same, yet the table fails its check.
    same = same && VokFindSamePartNames(parts, 1).empty();
    if (!same) {
        return VokRunCheck(parts, pathName, &text, onReading);
    }
    CVokCheckResult result;
    beginListing(result);
    if (onReading) {
        onReading(result.lines);
    }
    addLine(result, "No errors found.");
    result.outcome = CVokCheckResult::passed;
    result.status = 1;
    return result;
}
