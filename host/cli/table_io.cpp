/*
 * Reads, loads, checks and writes part tables, turning failures into messages on err and mostly
 * into exit statuses. A load fills a part list and can hand back notes on text after END.;
 * VokRefuseToDropIgnoredText has to see those notes before VokCheckAndWriteTable runs, because the
 * write itself does not look at them. Loads share the global theParseErrorList.
 */
#include "table_io.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "diagnostics.h"
#include "kpl/kpl.h"
#include "readable_file.h"
#include "vok/check/check_run.h"
#include "vok/file/file_output.h"
#include "vok/file/parser.h"
#include "vok/file/safe_save.h"

// Reads to end of file instead of trusting the size, so a file that grows or shrinks meanwhile is
// taken as far as it goes. When the open fails text is untouched; when a read fails it holds the
// bytes got so far.
bool VokReadWholeFile(const std::string& path, std::string& text, std::ostream& err) {
    const int fd = VokOpenReadable(path, err);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    text.clear();
    // The size only spares reallocations; if it is unknown or zero the loop below still reads
    // everything.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        text.reserve(static_cast<size_t>(st.st_size));
    }
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A signal came before any byte was read, so this is no failure and the read is repeated.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            err << "vok: cannot read '" << path << "' whole: " << std::strerror(errno) << "\n";
            ::close(fd);
            return false;
        }
        if (n == 0) {
            break;
        }
        text.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// Walks list 0 from its head and gives the first match; entries that VokAsPart does not take for a
// part are skipped.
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
    std::string text;
    // The check fills text, and that same text is saved below, so what reaches the file is what
    // was checked.
    const CVokCheckResult check = VokRunSaveCheck(parts, CString(path), text);
    if (check.outcome == CVokCheckResult::notPerformed) {
        // Line breaks become blanks to keep the report on one line.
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
        // A scratch file that could not be written says nothing about the table, hence status 2
        // and not 1.
        if (check.scratchNotWritten) {
            err << "vok " << command << ": the check could not write its scratch file; '" << path
                << "' is unchanged\n";
            return 2;
        }
        err << "vok " << command << ": the table would not read back; '" << path
            << "' is unchanged\n";
        return 1;
    }
    const CVokSaveResult saved = VokSaveFile(path.c_str(), text);
    if (!saved.Succeeded()) {
        CFileException error = saved.error;
        err << "vok " << command << ": cannot write '" << path
            << "': " << error.GetErrorMessage().GetString() << "; the file is unchanged\n";
        return 2;
    }
    return 0;
}

int VokLoadTableReporting(CVokPartList& parts, const std::string& path, std::ostream& err,
                          std::vector<CVokCheckProblem>* ignored, const std::string& name) {
    if (!VokCheckReadable(path, err)) {
        return 2;
    }
    // Emptied first so that errors of an earlier load do not mix with this one's.
    theParseErrorList.RemoveAll();
    std::vector<CVokCheckProblem> problems;
    if (!VokLoadFileWithProblems(parts, path.c_str(), problems)) {
        for (const CVokCheckProblem& p : VokReaderProblems(std::move(problems))) {
            VokWriteProblemLine(err, name.empty() ? path : name, p);
        }
        return 1;
    }
    // Reached only after a successful load: a refused one leaves ignored as the caller passed it.
    if (ignored != nullptr) {
        *ignored = VokIgnoredTextNotes(problems);
    }
    return 0;
}

std::vector<CVokCheckProblem> VokIgnoredTextNotes(const std::vector<CVokCheckProblem>& problems) {
    std::vector<CVokCheckProblem> notes;
    for (const CVokCheckProblem& p : problems) {
        // Notes are told from errors by their code, not their wording, and keep their order.
        if (p.code == kplErrNote) {
            notes.push_back(p);
        }
    }
    return notes;
}

int VokRefuseToDropIgnoredText(const std::string& path,
                               const std::vector<CVokCheckProblem>& ignored, bool dropIgnored,
                               const char* command, std::ostream& err) {
    if (ignored.empty() || dropIgnored) {
        return 0;
    }
    for (const CVokCheckProblem& note : ignored) {
        err << path << ':';
        if (note.line) {
            err << *note.line << ':';
        }
        err << " warning: " << VokReaderSentence(note.text).Trim().view() << "\n";
    }
    err << "vok " << command << ": '" << path
        << "' has text after END., which writing the table would drop; nothing written (give "
           "--drop-ignored to write it without that text)\n";
    return 1;
}
