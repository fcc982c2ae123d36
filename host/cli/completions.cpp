/*
 * Writes a completion script for bash, zsh or fish to a stream. VokWriteCompletion() picks one
 * writer by the shell's name, and each writer walks VokCommandSpecs() and prints shell code with
 * the commands, options and values filled in, so a new table entry reaches all three scripts.
 * Shared helpers decide what a value or operand completes to, and zshText() and fishText() fit
 * descriptions to their shell's quoting. The entry with the empty name stands for the program
 * itself and is treated apart from the commands.
 */
#include "completions.h"

#include <sstream>

#include "command_line.h"

namespace {

// Splits at each bar: "text|json" gives text and json. An option without fixed choices gives an
// empty list.
std::vector<std::string> choicesOf(const VokOptionSpec& option) {
    std::vector<std::string> choices;
    if (option.choices != nullptr) {
        std::istringstream in(option.choices);
        for (std::string c; std::getline(in, c, '|');) {
            choices.push_back(c);
        }
    }
    return choices;
}

std::string joined(const std::vector<std::string>& words, const char* between = " ") {
    std::string text;
    for (const std::string& w : words) {
        // The separator goes in only once there is text before it, so a and b with "|" become
        // "a|b", with no bar at either end.
        text += (text.empty() ? "" : between) + w;
    }
    return text;
}

// Every option of a command with --help, as the parser takes them.
std::vector<VokOptionSpec> withHelp(const VokCommandSpec& command) {
    // A copy, because the table is shared and help is not among a command's own entries.
    std::vector<VokOptionSpec> options = command.options;
    options.push_back({"help", 'h', nullptr, "show this text"});
    return options;
}

// What an operand of the command is: tables, or for import the JSON and CSV inputs.
bool takesImportInput(const VokCommandSpec& command) {
    return std::string(command.name) == "import";
}

// A value that names a file (OUT, TABLE, PROJECT); NAME, PATH and choices do not.
bool valueIsFile(const VokOptionSpec& option) {
    // A flag has no valueName, and a std::string must not be built from NULL. The names are
    // matched exactly: a file option with a new valueName has to be added below, or the scripts
    // will not offer files for it.
    const std::string value = option.valueName != nullptr ? option.valueName : "";
    return value == "OUT" || value == "TABLE" || value == "PROJECT" || value == "OUT.png";
}

// The summary's first sentence, for a menu of commands.
std::string firstSentence(const char* summary) {
    std::string s = summary;
    // Without ". " find() gives npos and the whole summary stays; the full stop at its end is then
    // removed. "Check tables. Print errors." and "Check tables." both give "Check tables".
    s = s.substr(0, s.find(". "));
    if (!s.empty() && s.back() == '.') {
        s.pop_back();
    }
    return s;
}

std::vector<std::string> commandNames() {
    std::vector<std::string> names;
    for (const VokCommandSpec& c : VokCommandSpecs()) {
        if (*c.name != '\0') {
            names.push_back(c.name);
        }
    }
    return names;
}

// The script first works out which option the cursor's word is a value for, then finds the command
// among the earlier words, then sets options, values and files for that pair. For --format=js
// split at "=", cur is js and prev is "=", so the option is taken from two words back. Names and
// choices go into single quotes unescaped, so they must not contain an apostrophe.
void writeBash(std::ostream& out) {
    out << "# bash completion for vok, made from the program's table of options\n"
           "_vok() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    local option=$prev\n"
           "    # --opt=VALUE comes as three words when '=' breaks words\n"
           "    if [[ $cur == = ]]; then\n"
           "        option=$prev cur=\n"
           "    elif [[ $prev == = ]]; then\n"
           "        option=${COMP_WORDS[COMP_CWORD-2]}\n"
           "    elif [[ $cur == --*=* ]]; then\n"
           "        option=${cur%%=*} cur=${cur#*=}\n"
           "    fi\n"
           "    local command= i\n"
           "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
           "        case ${COMP_WORDS[i]} in\n"
           "        "
        << joined(commandNames(), "|")
        << ")\n"
           "            command=${COMP_WORDS[i]}\n"
           "            break\n"
           "            ;;\n"
           "        esac\n"
           "    done\n"
           "    local options values= files=no\n"
           "    case $command in\n";
    for (const VokCommandSpec& c : VokCommandSpecs()) {
        std::vector<std::string> words;
        for (const VokOptionSpec& o : withHelp(c)) {
            words.push_back("--" + std::string(o.name));
            if (o.shortName != 0) {
                words.push_back("-" + std::string(1, o.shortName));
            }
        }
        if (*c.name == '\0') {
            const std::vector<std::string> names = commandNames();
            words.insert(words.begin(), names.begin(), names.end());
        }
        // The program's entry becomes the pattern '', which matches when no command was found on
        // the line.
        out << "    " << (*c.name != '\0' ? c.name : "''") << ")\n"
            << "        options='" << joined(words) << "'\n";
        out << "        case $option in\n";
        // Flags get no branch, so files stays "no" and the word after a flag completes as an
        // option or operand. Choices text|json give values='text json'; a value named OUT gives
        // files=any, and one named NAME gives files=none, which offers nothing.
        for (const VokOptionSpec& o : c.options) {
            if (o.valueName == nullptr) {
                continue;
            }
            out << "        --" << o.name;
            if (o.shortName != 0) {
                out << "|-" << o.shortName;
            }
            out << ") ";
            if (o.choices != nullptr) {
                out << "values='" << joined(choicesOf(o)) << "' ";
            } else {
                out << "files=" << (valueIsFile(o) ? "any" : "none") << " ";
            }
            out << ";;\n";
        }
        out << "        esac\n        ;;\n";
    }
    // The order matters: an option's value is settled first, then words starting with a dash, then
    // operands. Directories are added separately because the suffix filter drops them, and command
    // names are offered only while none has been typed.
    out << "    esac\n"
           "    if [[ -n $values ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$values\" -- \"$cur\"))\n"
           "        return\n"
           "    elif [[ $files == any ]]; then\n"
           "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "        return\n"
           "    elif [[ $files == none ]]; then\n"
           "        COMPREPLY=()\n"
           "        return\n"
           "    fi\n"
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    if [[ $command == import ]]; then\n"
           "        COMPREPLY=($(compgen -f -X '!*.json' -- \"$cur\") "
           "$(compgen -f -X '!*.csv' -- \"$cur\"))\n"
           "    else\n"
           "        COMPREPLY=($(compgen -f -X '!*.vok' -- \"$cur\"))\n"
           "    fi\n"
           "    COMPREPLY+=($(compgen -d -- \"$cur\"))\n"
           "    if [[ -z $command ]]; then\n"
           "        COMPREPLY+=($(compgen -W '"
        << joined(commandNames())
        << "' -- \"$cur\"))\n"
           "    fi\n"
           "}\n"
           "complete -o filenames -F _vok vok\n";
}

// Text inside zsh's [...] and '...': no brackets, colons or apostrophes.
std::string zshText(const std::string& text) {
    std::string s;
    for (char c : text) {
        // In an _arguments entry a bracket would end the help text and a colon would start the
        // next field; an apostrophe would close the shell's quotes. "part's [name]" becomes
        // "part"s (name)".
        s += c == '[' ? '(' : c == ']' ? ')' : c == ':' ? ',' : c == '\'' ? '"' : c;
    }
    return s;
}

// Prints one _arguments call, with each option on a continued line. -s accepts combined short
// options and -S stops offering options after "--". The caller supplies the function or case
// branch around it.
void writeZshArguments(std::ostream& out, const VokCommandSpec& c) {
    out << "        _arguments -s -S";
    for (const VokOptionSpec& o : withHelp(c)) {
        const std::string help = "[" + zshText(o.help) + "]";
        std::string value;
        if (o.valueName != nullptr) {
            const std::string what = zshText(o.valueName);
            // The action after the second colon is a list of choices, _files, or a single space,
            // which shows what is expected but offers no matches.
            value = o.choices != nullptr ? ":" + what + ":(" + joined(choicesOf(o)) + ")"
                    : valueIsFile(o)     ? ":" + what + ":_files"
                                         : ":" + what + ": ";
        }
        // "=" lets the value follow in the same word or the next one. "=-" takes it only after an
        // equals sign, so an option with a default can stand alone.
        const std::string eq = o.valueName == nullptr ? "" : o.defaultValue != nullptr ? "=-" : "=";
        if (o.shortName != 0) {
            // The braces stay outside the quotes so that zsh expands them into one entry per
            // spelling. Help becomes '(-h --help)'{-h,--help}'[show this text]', where the list in
            // parentheses stops one spelling being offered after the other.
            out << " \\\n            '(-" << o.shortName << " --" << o.name << ")'{-" << o.shortName
                << ",--" << o.name << eq << "}'" << help << value << "'";
        } else {
            out << " \\\n            '--" << o.name << eq << help << value << "'";
        }
    }
    const char* files = takesImportInput(c) ? "'*:input:_files -g \"*.(json|csv)(-.)\"'"
                                            : "'*:table:_files -g \"*.vok(-.)\"'";
    out << " \\\n            " << files << "\n";
}

void writeZsh(std::ostream& out) {
    out << "#compdef vok\n"
           "# zsh completion for vok, made from the program's table of options\n"
           "_vok_program_options() {\n";
    // Relies on the program being the first entry of the table. Its options sit in a function of
    // their own so that _alternative at the end can offer them beside the command names.
    writeZshArguments(out, VokCommandSpecs().front());
    out << "}\n"
           "local -a commands\n"
           "commands=(\n";
    for (const VokCommandSpec& c : VokCommandSpecs()) {
        if (*c.name != '\0') {
            out << "    '" << c.name << ":" << zshText(firstSentence(c.summary)) << "'\n";
        }
    }
    // Past the second word a known command takes over. Shifting words and lowering CURRENT
    // together makes the command look like the program to _arguments: in "vok check -q" followed
    // by a new word, CURRENT goes from 4 to 3 and words[1] is check. An unknown second word falls
    // through to the general list.
    out << ")\n"
           "if (( CURRENT > 2 )); then\n"
           "    case ${words[2]} in\n"
           "    "
        << joined(commandNames(), "|")
        << ")\n"
           "        local command=${words[2]}\n"
           "        shift words\n"
           "        (( CURRENT-- ))\n"
           "        case $command in\n";
    for (const VokCommandSpec& c : VokCommandSpecs()) {
        if (*c.name != '\0') {
            out << "        " << c.name << ")\n    ";
            writeZshArguments(out, c);
            out << "            ;;\n";
        }
    }
    out << "        esac\n"
           "        return\n"
           "        ;;\n"
           "    esac\n"
           "fi\n"
           "_alternative 'commands:command:_describe -t commands command commands' "
           "'options:option:_vok_program_options'\n";
}

std::string fishText(const std::string& text) {
    std::string s;
    for (char c : text) {
        // Inside single quotes fish reads \' as an apostrophe, so "part's" is written as
        // "part\'s".
        s += c == '\'' ? std::string("\\'") : std::string(1, c);
    }
    return s;
}

void writeFish(std::ostream& out) {
    const std::string names = joined(commandNames());
    // The -f turns off fish's own file completion; files then appear only where a later line asks
    // for them.
    out << "# fish completion for vok, made from the program's table of options\n"
           "complete -c vok -f\n";
    for (const VokCommandSpec& c : VokCommandSpecs()) {
        // Each line is tied to a condition: a command's options show once its name is on the line,
        // the program's own only while no command is.
        const std::string condition = *c.name == '\0'
                                          ? "not __fish_seen_subcommand_from " + names
                                          : "__fish_seen_subcommand_from " + std::string(c.name);
        if (*c.name != '\0') {
            out << "complete -c vok -n 'not __fish_seen_subcommand_from " << names << "' -a "
                << c.name << " -d '" << fishText(firstSentence(c.summary)) << "'\n";
        }
        for (const VokOptionSpec& o : withHelp(c)) {
            out << "complete -c vok -n '" << condition << "' -l " << o.name;
            if (o.shortName != 0) {
                out << " -s " << o.shortName;
            }
            if (o.valueName != nullptr) {
                // -r makes the value compulsory, so it is left out for an option with a default.
                // -F brings file names back for a value that names a file.
                out << (o.defaultValue != nullptr ? "" : " -r");
                if (o.choices != nullptr) {
                    out << " -f -a '" << joined(choicesOf(o)) << "'";
                } else if (valueIsFile(o)) {
                    out << " -F";
                }
            }
            out << " -d '" << fishText(o.help) << "'\n";
        }
        const char* files = takesImportInput(c) ? "(__fish_complete_suffix .json .csv)"
                                                : "(__fish_complete_suffix .vok)";
        // -k keeps the order in which the suffix function lists its results.
        out << "complete -c vok -n '" << condition << "' -k -a '" << files << "'\n";
    }
}

} // namespace

// The name must match exactly. For another name nothing is written and false is returned; true
// means only that the shell is known, so a failed write has to be detected on out by the caller.
bool VokWriteCompletion(const std::string& shell, std::ostream& out) {
    if (shell == "bash") {
        writeBash(out);
    } else if (shell == "zsh") {
        writeZsh(out);
    } else if (shell == "fish") {
        writeFish(out);
    } else {
        return false;
    }
    return true;
}
