#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

// The options of every command in one table: the parser, `--help`, the man page, the shell
// completions and the README's table are all held against it, so adding an option to a command
// is one line in command_line.cpp.
struct VokOptionSpec {
    const char* name;      // the long name, without the dashes
    char shortName;        // 0 for a long name only
    const char* valueName; // NULL for a flag
    const char* help;
    const char* choices = nullptr;      // "a|b|c" when only those values are taken
    bool repeatable = false;            // a value option given more than once keeps every value
    const char* defaultValue = nullptr; // a value that may be left out (--color alone)
};

struct VokCommandSpec {
    const char* name;     // "check"; empty for the editor and the program's own options
    const char* operands; // "FILE|DIR..."
    const char* summary;  // one or two sentences for --help and the man page
    std::vector<VokOptionSpec> options;
};

// Every command, in the order --help lists them; the first entry is the program itself.
const std::vector<VokCommandSpec>& VokCommandSpecs();
// The command of that name; NULL when there is none.
const VokCommandSpec* VokFindCommandSpec(const std::string& name);

// "usage: vok check [-q] [--format=text|json] FILE|DIR..."
std::string VokUsageLine(const VokCommandSpec& command);
// The text of `vok COMMAND --help`.
void VokPrintCommandHelp(const VokCommandSpec& command, std::ostream& out);

// What the command line gave: option values by long name (a flag holds one empty value per
// time it was given) and the operands in their order.
struct VokArgs {
    std::map<std::string, std::vector<std::string>> options;
    std::vector<std::string> operands;

    bool has(const std::string& name) const { return options.count(name) != 0; }
    std::string value(const std::string& name, const std::string& otherwise = "") const {
        const auto it = options.find(name);
        return it == options.end() ? otherwise : it->second.back();
    }
};

// Parses args (the words after the command's name) with getopt_long: --opt=value and --opt value,
// combined short options, "--" ending the options, options after operands. Returns -1 when the
// command is to run; 0 after printing the help asked for with -h/--help (2 when it could not be
// written); 2 after a one-line usage error on err.
int VokParseArgs(const char* commandName, const std::vector<std::string>& args, VokArgs& parsed,
                 std::ostream& out, std::ostream& err);

// The one-line usage error: "vok CMD: MESSAGE (usage: ...; see vok CMD --help)"; returns 2.
int VokUsageError(const char* commandName, const std::string& message, std::ostream& err);

// args without the toolkit's own options of the editor window (-style, -platform, -reverse,
// ...), which the Qt application takes out of the command line itself.
std::vector<std::string> VokWithoutToolkitOptions(const std::vector<std::string>& args);
