/*
 * Holds one table of the subcommands with their options, and derives from it the usage lines, the
 * help texts and the input for getopt_long, so that an option added there is parsed and documented
 * alike. VokParseArgs looks up the command, fills VokArgs with operands and option values, and
 * returns -1 to go on or the exit status of a command that is over. Its errors go through
 * VokUsageError, which returns 2. A separate filter takes Qt's own options out of a list of
 * arguments.
 */
#include "command_line.h"

#include <getopt.h>
#include <mutex>
#include <sstream>
#include <string_view>

#include "command_output.h"
#include "commands.h"

namespace {

// Shared by several commands, and defined above kCommands because that initializer uses it. A
// short name of 0 means that there is none.
const VokOptionSpec kStdinName = {"stdin-filename", 0, "NAME",
                                  "the name messages give the table read from standard input (-)"};
// Added to each command by optionsOf instead of being listed in the table. VokParseArgs recognises
// it by its address, so it has to be passed on by pointer and not copied.
const VokOptionSpec kHelp = {"help", 'h', nullptr, "show this text"};

// clang-format off
const std::vector<VokCommandSpec> kCommands = {
    {"", "[FILE...]", "Opens the editor window, on FILE when one is given; each further FILE in an editor of its own.", {
        {"project", 0, "PROJECT", "a back-end project file for Tools > Physical Properties"},
        {"screenshot", 0, "OUT.png", "save a picture of the editor window and quit"},
        {"select", 0, "PATH", "with --screenshot: select PART, PART/Header or PART/Part Rows/ROW"},
        {"version", 0, nullptr, "print the version"},
    }},
    {"format", "FILE...", "Writes FILE in the standard layout to standard output, or back into "
                          "each FILE with -i; --check only tells which files are not formatted.", {
        {"in-place", 'i', nullptr, "write the formatted text back into each FILE"},
        {"check", 0, nullptr, "write nothing; list the files that are not formatted, exit 1"},
        {"drop-ignored", 0, nullptr, "with -i: write a table with text after END. without it"},
        {"textconv", 0, nullptr, "for git's text conversion: print a file the reader refuses as it is"},
        kStdinName,
    }},
    {"check", "FILE|DIR...", "Checks part tables as the editor does before a save, every *.vok "
                             "below each DIR; each problem as FILE:LINE: error: MESSAGE, then a "
                             "summary.", {
        {"quiet", 'q', nullptr, "the problems only, no summary"},
        {"format", 0, "FORMAT", "text, or json: one versioned object", "text|json"},
        kStdinName,
    }},
    {"diff", "OLD NEW", "Lists the changes from OLD to NEW part by part, row by row; exit 1 when "
                        "the tables differ. Also git's external diff driver.", {
        {"format", 0, "FORMAT", "text, or json: one versioned object", "text|json"},
        {"color", 0, "WHEN", "colour the report: auto, always (WHEN left out) or never",
         "auto|always|never", false, "always"},
        kStdinName,
    }},
    {"merge", "BASE OURS THEIRS", "Three-way merge of tables into OURS, or into OUT; exit 1 on "
                                  "conflicts, which are recorded at the top of the table. Also "
                                  "git's merge driver. With --resolve: FILE alone.", {
        {"output", 'o', "OUT", "write the merged table to OUT, not into OURS (or FILE)"},
        {"name", 0, "NAME", "the name messages and the conflicts give OURS (git's %P)"},
        {"resolve", 0, "SIDE", "end a conflicted merge in FILE, keeping one side at each conflict",
         "ours|theirs"},
        {"drop-ignored", 0, nullptr, "write the merge of a side with text after END. without it"},
        {"keep-conflicts", 0, nullptr, "no longer needed: the merged table is always written"},
    }},
    {"export", "FILE", "Writes the table as JSON, or its rows as CSV.", {
        {"format", 0, "FORMAT", "json (the default) or csv (the default for OUT *.csv)", "json|csv"},
        {"part", 0, "NAME", "only the part NAME"},
        {"output", 'o', "OUT", "write to OUT, not to standard output"},
        kStdinName,
    }},
    {"import", "IN", "Writes a table from JSON (-o TABLE.vok), or replaces a part's rows by a "
                     "CSV's (--part NAME --into TABLE.vok [-o OUT.vok]).", {
        {"format", 0, "FORMAT", "json or csv (by default from IN's name)", "json|csv"},
        {"part", 0, "NAME", "the part whose rows the CSV replaces"},
        {"into", 0, "TABLE", "the table that holds that part"},
        {"output", 'o', "OUT", "the table to write (for CSV: TABLE when left out)"},
        {"drop-ignored", 0, nullptr, "with --into: write a TABLE with text after END. without it"},
        kStdinName,
    }},
};
// clang-format on

std::vector<const VokOptionSpec*> optionsOf(const VokCommandSpec& command) {
    // The pointers lead into command.options, so the command has to outlive the result.
    // VokParseArgs also derives option codes from the positions in this list.
    std::vector<const VokOptionSpec*> options;
    for (const VokOptionSpec& option : command.options) {
        options.push_back(&option);
    }
    options.push_back(&kHelp);
    return options;
}

// The choices, where there are any, stand in place of the value's name, and brackets mark a value
// that may be left out: "--quiet", "--part=NAME", "--format=text|json",
// "--color[=auto|always|never]".
std::string optionWord(const VokOptionSpec& option) {
    std::string word = "--" + std::string(option.name);
    if (option.valueName != nullptr) {
        const std::string value = option.choices != nullptr ? option.choices : option.valueName;
        word += option.defaultValue != nullptr ? "[=" + value + "]" : "=" + value;
    }
    return word;
}

// text in lines of at most width characters, broken at blanks.
std::string wrapped(const std::string& text, size_t width) {
    // Words are read by stream, so runs of blanks and line breaks in the text become single
    // blanks. A word longer than width is not cut but gets a line of its own.
    std::string result, line;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        // The 1 is the blank between them: at width 79, a line of 70 characters still takes a word
        // of 8 (70 + 1 + 8 = 79) but not one of 9.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            result += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return result + line + "\n";
}

// getopt_long keeps its state in globals.
std::mutex theGetoptLock;

// Qt's own options, which the Qt application takes out of the command line itself: with a value
// (as the next argument or after '='), or without one. Qt accepts them with one dash or two.
const char* const kQtValueOptions[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
    "style",       "stylesheet",         "name",          "title",
};
// These count as Qt's only when no "=" follows them.
const char* const kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// How many arguments Qt's option at args[i] takes (itself and its value), 0 when it is none.
size_t qtOptionLength(const std::vector<std::string>& args, size_t i) {
    // With the lists above, "-style" followed by "fusion" gives 2, "--style=fusion" gives 1,
    // "-reverse" gives 1 and "--select" gives 0.
    std::string_view arg = args[i];
    // A lone "-" is the name for standard input, not an option.
    if (arg.size() < 2 || arg[0] != '-') {
        return 0;
    }
    arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
    const size_t equals = arg.find('=');
    // Without "=" the position is npos, and substr then gives the whole word.
    const std::string_view name = arg.substr(0, equals);
    for (const char* option : kQtFlagOptions) {
        if (equals == std::string_view::npos && name == option) {
            return 1;
        }
    }
    for (const char* option : kQtValueOptions) {
        if (name == option) {
            // At the end of the arguments there is no value to take, so the option counts as 1 and
            // the caller's index stays within the list.
            return equals != std::string_view::npos || i + 1 >= args.size() ? 1 : 2;
        }
    }
    return 0;
}

} // namespace

const std::vector<VokCommandSpec>& VokCommandSpecs() {
    return kCommands;
}

// The empty name finds the entry of the editor itself; an unknown one gives nullptr. The result
// points into the static table, so it stays valid while the program runs.
const VokCommandSpec* VokFindCommandSpec(const std::string& name) {
    for (const VokCommandSpec& command : kCommands) {
        if (name == command.name) {
            return &command;
        }
    }
    return nullptr;
}

// Puts the short flags without a value into one bracket and each other option into its own. For
// check this gives "usage: vok check [-q] [--format=text|json] [--stdin-filename=NAME]
// FILE|DIR...". The help option does not appear, since only the command's own options are read.
std::string VokUsageLine(const VokCommandSpec& command) {
    std::string line = "usage: vok";
    if (*command.name != '\0') {
        line += std::string(" ") + command.name;
    }
    std::string flags;
    for (const VokOptionSpec& option : command.options) {
        if (option.shortName != 0 && option.valueName == nullptr) {
            flags += option.shortName;
        }
    }
    if (!flags.empty()) {
        line += " [-" + flags + "]";
    }
    for (const VokOptionSpec& option : command.options) {
        // Already shown in the bracket of flags.
        if (option.shortName != 0 && option.valueName == nullptr) {
            continue;
        }
        line += " [";
        line += option.shortName != 0
                    ? "-" + std::string(1, option.shortName) + " " + option.valueName
                    : optionWord(option);
        line += "]";
    }
    return line + " " + command.operands;
}

void VokPrintCommandHelp(const VokCommandSpec& command, std::ostream& out) {
    out << VokUsageLine(command) << "\n" << wrapped(command.summary, 79) << "\nOptions:\n";
    for (const VokOptionSpec* option : optionsOf(command)) {
        // Six blanks take the place of "  -q, ", so that the long names stand below each other.
        std::string left = option->shortName != 0 ? "  -" + std::string(1, option->shortName) + ", "
                                                  : std::string("      ");
        left += optionWord(*option);
        out << left;
        // The help texts start at column 30. "--stdin-filename=NAME" takes 6 + 21 = 27 characters
        // and gets 3 blanks; "--color[=auto|always|never]" takes 6 + 27 = 33, so its help goes on
        // the next line.
        if (left.size() < 30) {
            out << std::string(30 - left.size(), ' ');
        } else {
            out << "\n" << std::string(30, ' ');
        }
        out << option->help << "\n";
    }
}

// Returns 2, so that a caller can report and leave in one statement. For the empty command name
// the message starts with "vok" alone.
int VokUsageError(const char* commandName, const std::string& message, std::ostream& err) {
    const VokCommandSpec* command = VokFindCommandSpec(commandName);
    const std::string name = *commandName != '\0' ? std::string("vok ") + commandName : "vok";
    err << name << ": " << message;
    // A name that is not in the table has no usage line, so the message stands alone.
    if (command != nullptr) {
        err << " (" << VokUsageLine(*command) << "; see " << name << " --help)";
    }
    err << "\n";
    return 2;
}

int VokParseArgs(const char* commandName, const std::vector<std::string>& args, VokArgs& parsed,
                 std::ostream& out, std::ostream& err) {
    // The result is used at once, so commandName has to be in the table.
    const VokCommandSpec& command = *VokFindCommandSpec(commandName);
    const std::vector<const VokOptionSpec*> options = optionsOf(command);
    // Short options answer as their letter, long-only ones as 256 + their index.
    std::vector<option> longOptions;
    // '-': operands come back in their place as code 1, so that options may follow them even
    // where POSIXLY_CORRECT would stop the scan at the first; ':' reports a missing value apart
    // from an unknown option.
    std::string shortOptions = "-:";
    // Adding 256 keeps the codes of long-only options clear of the letters. For check, quiet
    // answers as 'q', format at index 1 as 257 and stdin-filename at index 2 as 258.
    auto codeOf = [&](size_t i) {
        return options[i]->shortName != 0 ? int(options[i]->shortName) : 256 + int(i);
    };
    for (size_t i = 0; i < options.size(); ++i) {
        const VokOptionSpec& o = *options[i];
        // getopt_long takes an optional value only when it is attached: "--color=never" sets it,
        // while in "--color never" the second word is an operand and the default applies.
        const int hasArg = o.valueName == nullptr      ? no_argument
                           : o.defaultValue != nullptr ? optional_argument
                                                       : required_argument;
        longOptions.push_back({o.name, hasArg, nullptr, codeOf(i)});
        if (o.shortName != 0) {
            shortOptions += o.shortName;
            shortOptions += hasArg == required_argument ? ":" : "";
        }
    }
    // getopt_long finds the end of the list by this entry of zeros.
    longOptions.push_back({nullptr, 0, nullptr, 0});
    auto byCode = [&](int code) -> const VokOptionSpec* {
        for (size_t i = 0; i < options.size(); ++i) {
            if (codeOf(i) == code) {
                return options[i];
            }
        }
        return nullptr;
    };

    // getopt_long takes the words as char*: copies of them.
    std::vector<std::string> words;
    // getopt_long takes the first word for the program's name and does not scan it.
    words.push_back(*command.name != '\0' ? command.name : "vok");
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers are taken only once words is complete, since a later push_back could move the
    // strings.
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);

    // Held until the function returns, as optind, optarg and optopt are read up to the end.
    std::lock_guard<std::mutex> lock(theGetoptLock);
    optind = 0; // glibc: start afresh
    // Stops getopt_long from printing messages of its own; the errors are worded below.
    opterr = 0;
    const int argc = static_cast<int>(argv.size() - 1);
    for (;;) {
        const int code =
            getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        if (code == -1) {
            break;
        }
        if (code == 1) {
            parsed.operands.push_back(optarg);
            continue;
        }
        const std::string word = optind - 1 < argc ? argv[optind - 1] : "";
        // A ':' means that a value is missing, a '?' that the option is unknown or that a flag was
        // given a value.
        if (code == '?' || code == ':') {
            // For an unknown long option optopt is 0, which is no option's code, so known is then
            // nullptr and the word itself is shown.
            const VokOptionSpec* known = byCode(optopt);
            // Cuts off an attached value, so that "--colour=never" is reported as "--colour".
            std::string shown = word.substr(0, word.find('='));
            if (known != nullptr && optopt != 0) {
                // getopt_long accepts a shortened long name, so the full one is taken from the
                // table: "--form" without a value is reported as "--format needs a value".
                shown = word.rfind("--", 0) == 0 ? "--" + std::string(known->name)
                                                 : "-" + std::string(1, char(optopt));
            } else if (optopt != 0) {
                shown = "-" + std::string(1, char(optopt));
            }
            if (code == ':') {
                return VokUsageError(commandName, shown + " needs a value", err);
            }
            // A known option with '?' is a flag that got a value, as in "--quiet=yes".
            if (known != nullptr) {
                return VokUsageError(commandName, shown + " takes no value", err);
            }
            return VokUsageError(commandName, "unknown option '" + shown + "'", err);
        }
        const VokOptionSpec& o = *byCode(code);
        // Help ends the parsing at once, so the words after it are not looked at.
        if (&o == &kHelp) {
            if (*command.name == '\0') {
                VokPrintUsage(out);
            } else {
                VokPrintCommandHelp(command, out);
            }
            return VokFinishOutput(out, commandName, err) ? 0 : 2;
        }
        std::string value;
        if (o.valueName != nullptr) {
            // optarg is null only when an optional value was left out, and such an option has a
            // default.
            value = optarg != nullptr ? optarg : o.defaultValue;
        }
        // This creates the entry for a flag as well, which is recorded with an empty string.
        std::vector<std::string>& values = parsed.options[o.name];
        // A flag may be given again without harm; a second value is an error unless the option is
        // repeatable.
        if (o.valueName != nullptr && !values.empty() && !o.repeatable) {
            return VokUsageError(commandName, "--" + std::string(o.name) + " is given twice", err);
        }
        if (o.choices != nullptr) {
            // The value has to equal one of the words between the bars exactly. For "text|json",
            // "xml" gives "unknown format 'xml'", and so does "JSON" under its own spelling. A
            // default value is compared too.
            std::istringstream choices(o.choices);
            bool allowed = false;
            for (std::string choice; std::getline(choices, choice, '|');) {
                allowed = allowed || choice == value;
            }
            if (!allowed) {
                return VokUsageError(commandName,
                                     "unknown " + std::string(o.name) + " '" + value + "'", err);
            }
        }
        values.push_back(value);
    }
    // After "--" the scan stops, and the remaining words are operands even when they start with a
    // dash.
    for (int i = optind; i < argc; ++i) {
        parsed.operands.push_back(argv[i]);
    }
    return -1;
}

// Keeps the order of the arguments that stay.
std::vector<std::string> VokWithoutToolkitOptions(const std::vector<std::string>& args) {
    std::vector<std::string> ours;
    for (size_t i = 0; i < args.size(); ++i) {
        if (const size_t length = qtOptionLength(args, i); length > 0) {
            // The loop's own ++i makes up the last step: for "-style", "fusion", "a.vok" the
            // length is 2, i goes from 0 to 1 and then to 2, and only "a.vok" is kept.
            i += length - 1;
        } else {
            ours.push_back(args[i]);
        }
    }
    return ours;
}
