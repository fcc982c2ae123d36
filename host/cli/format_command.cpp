#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "command_input.h"
#include "command_line.h"
#include "command_output.h"
#include "commands.h"
#include "diagnostics.h"
#include "loaded_table.h"
#include "readable_file.h"
#include "table_io.h"
#include "vok/check/check_run.h"
#include "vok/file/parsed_table_writer.h"
#include "vok/file/parser.h"
#include "vok/file/part_list.h"
#include "vok/file/piece_run.h"
#include "vok/file/safe_save.h"
#include "vok/file/table_text.h"

namespace {

// A formatted text is kept while it is shorter than twice its file and this.
constexpr size_t kKeptBeyondTwiceTheFile = size_t{16} << 20;

// The pieces a large file is formatted in.
constexpr size_t kPieceBytes = size_t{1} << 20;

// Takes the formatted text and only tells whether it is the file's text, byte for byte, without
// keeping either whole.
class SameAsFile : public VokRunSink {
public:
    explicit SameAsFile(const std::string& path) : file_(path, std::ios::binary) {}
    bool same() { return same_ && file_.peek() == std::char_traits<char>::eof() && !file_.bad(); }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        const std::streamsize taken = n; // all of it, whether it matched or not
        while (same_ && n > 0) {
            char chunk[1 << 16];
            const std::streamsize step = std::min<std::streamsize>(n, sizeof chunk);
            file_.read(chunk, step);
            same_ = file_.gcount() == step && std::equal(chunk, chunk + step, s);
            s += step;
            n -= step;
        }
        return taken;
    }

private:
    std::ifstream file_;
    bool same_ = true;
};

// The text of the table at path that the model's check read back and found the same as the
// table loaded from it, as a save writes it; else the exit status, after the reader's or the
// check's problems on err (as NAME:LINE: error: MESSAGE) and what became of the file.
int verifiedText(const std::string& path, const std::string& name, const char* unchanged,
                 std::string& text, std::ostream& err, const bool* dropIgnored = nullptr) {
    VokLoadedTable table;
    std::vector<CVokCheckProblem> ignored;
    if (const int status = VokLoadTableReporting(table.list, path, err, &ignored, name)) {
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
        err << "vok format: " << message.view() << " '" << name << "': " << unchanged << "\n";
        return 2;
    }
    if (check.outcome == CVokCheckResult::failed) {
        for (const CVokCheckProblem& problem : VokProblemsOfCheck(table.list, check)) {
            VokWriteProblemLine(err, name, problem);
        }
        if (check.scratchNotWritten) {
            err << "vok format: the check could not write its scratch file; " << unchanged << "\n";
            return 2;
        }
        err << "vok format: the formatted table would not read back as '" << name << "' holds it; "
            << unchanged << "\n";
        return 1;
    }
    return 0;
}

// The reader's problems with a refused file, read once more to learn where they are.
void reportRefused(const std::string& path, const std::string& name, std::ostream& err) {
    VokLoadedTable table;
    if (VokLoadTableReportingAs(table.list, path, name, err)) {
        // Not expected: the way without the model refused what the model's load takes.
        for (POSITION pos = theParseErrorList.GetHeadPosition(); pos != nullptr;) {
            err << theParseErrorList.GetNext(pos).GetString() << "\n";
        }
    }
}

// Writes the table at path in the standard layout to out. The text is written part by part as
// the reader reads the file, without the model: the same layout code as the document's writer,
// at a fraction of the time and memory. It is kept until the whole file has read without a
// problem, so that a refused file writes nothing. With textconv (git's text conversion), a file
// the reader refuses is shown as it is, since git gives up on the whole diff when a conversion
// fails.
int formatToStream(const VokInput& input, bool textconv, std::ostream& out, std::ostream& err) {
    const std::string& path = input.path();
    std::error_code error;
    const std::uintmax_t fileSize = std::filesystem::file_size(path, error);
    const size_t keepAtMost =
        2 * static_cast<size_t>(error ? 0 : fileSize) + kKeptBeyondTwiceTheFile;
    const unsigned cores = VokUsableCores();
    if (cores > 1 && !error && fileSize >= 2 * kPieceBytes) {
        // A large file is read and written in pieces on every core; a file any piece of which
        // has a word from the reader, or a text that cannot be written, goes the whole way.
        std::vector<std::unique_ptr<CVokTableText>> texts;
        if (VokFormatTableFileInPieces(path.c_str(), texts, keepAtMost, kPieceBytes,
                                       std::min(cores, 8u))) {
            for (const std::unique_ptr<CVokTableText>& text : texts) {
                text->WriteTo(out);
            }
            return 0;
        }
    }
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
        if (const int status = verifiedText(path, input.name(), "nothing written", text, err)) {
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
        return 0;
    }
    if (outcome == VokFormatOutcome::refused) {
        reportRefused(path, input.name(), err);
        return 1;
    }
    // A file the reader accepts has nothing to report but its notes: text after END., which the
    // formatted table does not hold.
    for (POSITION pos = theParseErrorList.GetHeadPosition(); pos != nullptr;) {
        err << input.name()
            << ": warning: " << CString(theParseErrorList.GetNext(pos)).Trim().view()
            << "; the formatted table leaves it out\n";
    }
    return 0;
}

// 0 when the file at path holds its formatted text, 1 when it does not (its name on out) or the
// reader refuses it.
int checkFormatted(const VokInput& input, std::ostream& out, std::ostream& err) {
    SameAsFile comparison(input.path());
    std::ostream compared(&comparison);
    VokFormatOutcome outcome;
    {
        CVokTableText streamed(compared);
        outcome = VokFormatTableFile(input.path().c_str(), streamed);
    }
    if (outcome == VokFormatOutcome::refused) {
        reportRefused(input.path(), input.name(), err);
        return 1;
    }
    if (outcome == VokFormatOutcome::cannotHold) {
        // What a save would write, once the model's check has read it back the same.
        std::string text;
        if (const int status =
                verifiedText(input.path(), input.name(), "nothing written", text, err)) {
            return status;
        }
        SameAsFile again(input.path());
        std::ostream(&again) << text;
        if (!again.same()) {
            out << input.name() << "\n";
            return 1;
        }
        return 0;
    }
    if (!comparison.same()) {
        out << input.name() << "\n";
        return 1;
    }
    return 0;
}

// Replacing the file is verified against the model, as a save is.
int formatInPlace(const std::string& path, bool dropIgnored, std::ostream& err) {
    std::string text;
    if (const int status =
            verifiedText(path, path, "the file is unchanged", text, err, &dropIgnored)) {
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

} // namespace

int VokFormatCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    VokArgs parsed;
    if (const int status = VokParseArgs("format", args, parsed, out, err); status >= 0) {
        return status;
    }
    const bool inPlace = parsed.has("in-place");
    const bool checkOnly = parsed.has("check");
    const std::vector<std::string>& files = parsed.operands;
    if (files.empty()) {
        return VokUsageError("format", "no file given", err);
    }
    if (inPlace && checkOnly) {
        return VokUsageError("format", "-i and --check exclude each other", err);
    }
    const bool textconv = parsed.has("textconv");
    if (textconv && (inPlace || checkOnly)) {
        return VokUsageError("format", "--textconv writes to standard output", err);
    }
    if (!inPlace && !checkOnly && files.size() > 1) {
        return VokUsageError("format", "one file at a time to standard output", err);
    }
    size_t fromStandardInput = 0;
    for (const std::string& file : files) {
        fromStandardInput += VokIsStandardInputName(file) ? 1 : 0;
    }
    if (inPlace && fromStandardInput > 0) {
        return VokUsageError("format", "-i cannot write back to standard input", err);
    }
    if (fromStandardInput > 1) {
        return VokUsageError("format", "standard input is given twice", err);
    }

    // Each file on its own: one that cannot be formatted does not stop the others, and the
    // status is the worst.
    int worst = 0;
    for (const std::string& file : files) {
        VokInput input;
        int status = input.Open(file, parsed.value("stdin-filename"), "format", err);
        if (status == 0 && !VokCheckReadable(input.path(), err)) {
            status = 2;
        }
        if (status == 0) {
            status = inPlace     ? formatInPlace(input.path(), parsed.has("drop-ignored"), err)
                     : checkOnly ? checkFormatted(input, out, err)
                                 : formatToStream(input, textconv, out, err);
        }
        worst = std::max(worst, status);
    }
    if (!VokFinishOutput(out, "format", err)) {
        return 2;
    }
    return worst;
}
