/*
 * Reads the editor's part of the command line by running the commands' own parser over the
 * arguments left by VokWithoutToolkitOptions, then checks the rules that hold for the editor
 * alone. Options are filled before the last two checks, so after FALSE they may be partly set and
 * only error counts.
 */
#include "editor/editor_options.h"

#include <sstream>

#include "cli/command_line.h"

bool VokParseEditorOptions(const std::vector<std::string>& args, VokEditorOptions& options,
                           std::string& error) {
    // The same parser as the commands'; its message, without the program's name, is the error.
    VokArgs parsed;
    std::ostringstream out, err;
    // A result of 0 or more means the parser has ended the run itself; below 0 the arguments are
    // ready to use.
    if (VokParseArgs("", VokWithoutToolkitOptions(args), parsed, out, err) >= 0) {
        error = err.str();
        // main puts "vok: " before the message again, so the prefix of five characters goes.
        error = error.substr(error.rfind("vok: ", 0) == 0 ? 5 : 0);
        while (!error.empty() && error.back() == '\n') {
            error.pop_back();
        }
        if (error.empty()) {
            error = "--help and --version stand alone";
        }
        return false;
    }
    if (parsed.has("version")) {
        error = "--version stands alone";
        return false;
    }
    options.screenshot = parsed.value("screenshot");
    options.select = parsed.value("select");
    options.project = parsed.value("project");
    options.file = parsed.operands.empty() ? "" : parsed.operands[0];
    // Each further file opens in an editor of its own.
    if (parsed.operands.size() > 1) {
        options.moreFiles.assign(parsed.operands.begin() + 1, parsed.operands.end());
    }
    if (!options.moreFiles.empty() && !options.screenshot.empty()) {
        error = "--screenshot takes one file";
        return false;
    }
    if (!options.select.empty() && options.screenshot.empty()) {
        error = "--select needs --screenshot";
        return false;
    }
    return true;
}
