#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "commands.h"
#include "loaded_table.h"
#include "readable_file.h"
#include "table_io.h"
#include "vok/check/check_run.h"
#include "vok/file/parsed_table_writer.h"
#include "vok/file/parser.h"
#include "vok/file/part_list.h"
#include "vok/file/safe_save.h"
#include "vok/file/table_text.h"

namespace {

// A formatted text is kept while it is shorter than twice its file and this.
constexpr size_t kKeptBeyondTwiceTheFile = size_t{16} << 20;

// The text of the table at path that the model's check read back and found the same as the
// table loaded from it, as a save writes it; else the exit status, after the reader's or the
// check's lines on err and what became of the file (unchanged).
int verifiedText(const std::string& path, const char* unchanged, std::string& text,
                 std::ostream& err, const bool* dropIgnored = nullptr) {
    VokLoadedTable table;
    std::vector<CVokCheckProblem> ignored;
    if (const int status = VokLoadTableReporting(table.list, path, err, &ignored)) {
        return status;
    }
    // Only a file written back drops what follows its END.
    if (dropIgnored != nullptr) {
        if (const int status =
                VokRefuseToDropIgnoredText(path, ignored, *dropIgnored, "format", err)) {
            return status;
        }
    }
    const CVokCheckResult check = VokRunSaveCheck(table.list, CString(path), text);
    if (check.outcome == CVokCheckResult::notPerformed) {
        CString message = check.message;
        message.Replace("\n", " ");
        err << "vok format: " << message.view() << " '" << path << "': " << unchanged << "\n";
        return 2;
    }
    if (check.outcome == CVokCheckResult::failed) {
        for (const CString& line : check.lines) {
            err << line.view() << "\n";
        }
        if (check.scratchNotWritten) {
            err << "vok format: the check could not write its scratch file; " << unchanged << "\n";
            return 2;
        }
        err << "vok format: the formatted table would not read back as '" << path << "' holds it; "
            << unchanged << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int VokFormatCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool inPlace = false;
    bool dropIgnored = false;
    // As git's text conversion: a file the reader refuses is shown as it is, since git gives up
    // on the whole diff when the conversion fails.
    bool textconv = false;
    std::string path;
    for (const std::string& arg : args) {
        if (arg == "-i" || arg == "--in-place") {
            inPlace = true;
        } else if (arg == "--drop-ignored") {
            dropIgnored = true;
        } else if (arg == "--textconv") {
            textconv = true;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            err << "vok format: unknown option '" << arg
                << "' (usage: vok format [-i [--drop-ignored]] FILE)\n";
            return 2;
        } else if (path.empty()) {
            path = arg;
        } else {
            err << "vok format: one file at a time (usage: vok format [-i [--drop-ignored]] "
                   "FILE)\n";
            return 2;
        }
    }
    if (path.empty()) {
        err << "vok format: no file given (usage: vok format [-i [--drop-ignored]] FILE)\n";
        return 2;
    }
    if (inPlace && textconv) {
        err << "vok format: --textconv writes to standard output (usage: vok format [-i] FILE)\n";
        return 2;
    }
    if (!VokCheckReadable(path, err)) {
        return 2;
    }

    if (!inPlace) {
        // The text is written part by part as the reader reads the file, without the model: the
        // same layout code as the document's writer, at a fraction of the time and memory. It is
        // kept until the whole file has read without a problem, so that a refused file writes
        // nothing.
        std::error_code error;
        const std::uintmax_t fileSize = std::filesystem::file_size(path, error);
        const size_t keepAtMost =
            2 * static_cast<size_t>(error ? 0 : fileSize) + kKeptBeyondTwiceTheFile;
        VokFormatOutcome outcome;
        {
            CVokTableText text;
            outcome = VokFormatTableFile(path.c_str(), text, keepAtMost);
            if (outcome == VokFormatOutcome::written) {
                text.WriteTo(out);
            }
        }
        if (outcome == VokFormatOutcome::cannotHold) {
            // The model's check names each text that cannot be written, as a save does; only a
            // text it read back the same is handed out.
            std::string text;
            if (const int status = verifiedText(path, "nothing written", text, err)) {
                return status;
            }
            out << text;
            outcome = VokFormatOutcome::written;
        }
        if (outcome == VokFormatOutcome::tooLong) {
            // A long value widens its column in every later row, so an unaligned file can grow
            // many times over: such a text is not kept but read once more, now known to read
            // well, and handed out as it is written.
            CVokTableText streamed(out);
            outcome = VokFormatTableFile(path.c_str(), streamed);
        }
        if (outcome == VokFormatOutcome::refused && textconv) {
            std::ifstream in(path, std::ios::binary);
            if (in.peek() != std::ifstream::traits_type::eof()) {
                out << in.rdbuf();
            }
        } else if (outcome == VokFormatOutcome::refused) {
            for (POSITION pos = theParseErrorList.GetHeadPosition(); pos != nullptr;) {
                err << theParseErrorList.GetNext(pos).GetString() << "\n";
            }
            return 1;
        }
        out.flush();
        if (!out) {
            err << "vok format: cannot write the formatted table to standard output\n";
            return 2;
        }
        // A file the reader accepts has nothing to report but its notes: text after END.,
        // which the formatted table does not hold.
        for (POSITION pos = theParseErrorList.GetHeadPosition(); pos != nullptr;) {
            err << path << ": warning: " << CString(theParseErrorList.GetNext(pos)).Trim().view()
                << "; the formatted table leaves it out\n";
        }
        return 0;
    }

    std::string text;
    if (const int status = verifiedText(path, "the file is unchanged", text, err, &dropIgnored)) {
        return status;
    }
    const CVokSaveResult saved = VokSaveFile(path.c_str(), text);
    if (!saved.Succeeded()) {
        CString message = VokSaveFailureText(saved, CString(path));
        message.Replace("\n", " ");
        err << "vok format: " << message.view() << "\n";
        return 2;
    }
    return 0;
}
