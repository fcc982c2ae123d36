#include <iostream>

#include "commands.h"
#include "readable_file.h"
#include "vok/file/file_output.h"
#include "vok/file/parsed_table_writer.h"
#include "vok/file/parser.h"

int VokFormatCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool inPlace = false;
    std::string path;
    for (const std::string& arg : args) {
        if (arg == "-i" || arg == "--in-place") {
            inPlace = true;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            err << "vok format: unknown option '" << arg << "' (usage: vok format [-i] FILE)\n";
            return 2;
        } else if (path.empty()) {
            path = arg;
        } else {
            err << "vok format: one file at a time (usage: vok format [-i] FILE)\n";
            return 2;
        }
    }
    if (path.empty()) {
        err << "vok format: no file given (usage: vok format [-i] FILE)\n";
        return 2;
    }
    if (!VokCheckReadable(path, err)) {
        return 2;
    }

    // The text is written from what the reader holds, part by part, without the model: the
    // same layout code as the document's writer, at a fraction of the time and memory.
    CVokParser parser;
    parser.SetFileName(CString(path.c_str()));
    if (parser.Open() != 0) {
        for (POSITION pos = theParseErrorList.GetHeadPosition(); pos != nullptr;) {
            err << theParseErrorList.GetNext(pos).GetString() << "\n";
        }
        return 1;
    }
    if (!inPlace) {
        VokWriteParsedTable(parser, out);
        out.flush();
        if (!out) {
            err << "vok format: cannot write the formatted table to standard output\n";
            return 2;
        }
        return 0;
    }
    CFileException error;
    if (!VokWriteFileAtomically(
            path.c_str(), [&](std::ostream& file) { VokWriteParsedTable(parser, file); }, &error)) {
        err << "vok format: cannot write '" << path << "': " << error.GetErrorMessage().GetString()
            << "; the file is unchanged\n";
        return 2;
    }
    return 0;
}
