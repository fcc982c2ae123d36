/*
 * Holds the README, the manual page and the shell completions against the table that
 * VokCommandSpecs() returns. optionsOfTheTable() flattens that table into a set of lines, and the
 * README and manual page tests parse their text into lines of the same spelling, so one set
 * comparison finds both missing and surplus options. The bash and fish completions run in their
 * own shells through shellOutput(), which works in the test's temporary folder, while the zsh
 * script is searched as text and syntax-checked. Steps that need man, fish or zsh are left out
 * where the program is not installed; bash is required.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli_fixture.h"

namespace {

// A file that can't be opened gives an empty string, so the failure shows up later, in the
// caller's search or comparison.
std::string readSource(const std::string& path) {
    std::ifstream in(std::string(VOK_SOURCE_DIR) + "/" + path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// "check --format=text|json", "check -q --quiet", "--version": one line per option of the
// program's table, -h/--help of every command included.
std::set<std::string> optionsOfTheTable(bool withHelp) {
    std::set<std::string> options;
    for (const VokCommandSpec& command : VokCommandSpecs()) {
        // The editor itself is the entry with an empty name; its lines get no prefix and so start
        // with a dash.
        const std::string prefix = *command.name != '\0' ? std::string(command.name) + " " : "";
        std::vector<VokOptionSpec> all = command.options;
        if (withHelp) {
            // Added to the copy, as the program's table has no entry for -h.
            all.push_back({"help", 'h', nullptr, ""});
        }
        for (const VokOptionSpec& o : all) {
            std::string line = prefix;
            if (o.shortName != 0) {
                line += "-" + std::string(1, o.shortName) + " ";
            }
            line += "--" + std::string(o.name);
            if (o.valueName != nullptr) {
                // The fixed choices win over the placeholder name: choices "text|json" give
                // "--format=text|json", and without choices the line ends in the valueName.
                line += "=" + std::string(o.choices != nullptr ? o.choices : o.valueName);
            }
            options.insert(line);
        }
    }
    return options;
}

std::string describe(const std::set<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) {
        text += "  " + l + "\n";
    }
    return text;
}

class CommandDocs : public CliFixture {
protected:
    // Runs a shell script; its standard output.
    std::string shellOutput(const std::string& program, const std::string& script) {
        const std::string path = file("script", script);
        // Standard error goes into the same file, so a shell's complaints appear in the returned
        // text and make an exact comparison fail. Each call overwrites both the script and .out.
        const std::string command = program + " '" + path + "' >'" + dir + "/.out' 2>&1";
        status = std::system(command.c_str());
        return read(dir + "/.out");
    }
    static bool have(const std::string& program) {
        return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
    }
    // Raw result of std::system for the last shellOutput() call; WEXITSTATUS gets the exit code
    // out of it.
    int status = 0;
};

TEST_F(CommandDocs, TheReadmeTableListsEveryCommandAndOption) {
    // The table of every command and option, up to the next heading (other tables of the README,
    // such as the figures, name commands too).
    const std::string whole = readSource("README.md");
    const size_t start = whole.find("\n| Command | Option | Value | What it does |");
    ASSERT_NE(start, std::string::npos);
    // With no later heading, find gives npos and substr simply takes the rest of the text.
    const std::string readme = whole.substr(start, whole.find("\n#", start) - start);
    // | `vok check` | `-q`, `--quiet` | | ... |   and   | `vok diff` | `--color` | auto, always |
    // ...
    const std::regex row(R"(\n\| `vok( [a-z]+)?` \| ([^|]+) \|([^|]*)\|)");
    std::set<std::string> listed;
    // A match starts at the newline before its row and stops at the third cell's closing bar,
    // leaving the next row's newline for the next match.
    for (std::sregex_iterator it(readme.begin(), readme.end(), row), end; it != end; ++it) {
        std::string line = (*it)[1].matched ? (*it)[1].str().substr(1) + " " : "";
        std::string names = (*it)[2].str();
        // Brings the cells to the table's spelling: "`-q`, `--quiet`" becomes "-q --quiet", and
        // below, the value "auto, always" becomes "auto|always". The README must therefore name
        // the choices in the program's order.
        names = std::regex_replace(names, std::regex("[`,]"), "");
        names = std::regex_replace(names, std::regex(" +$"), "");
        line += names;
        std::string value = (*it)[3].str();
        value = std::regex_replace(value, std::regex("^ +| +$"), "");
        value = std::regex_replace(value, std::regex(", "), "|");
        if (!value.empty()) {
            line += "=" + value;
        }
        listed.insert(line);
    }
    const std::set<std::string> table = optionsOfTheTable(true);
    EXPECT_EQ(listed, table) << "README:\n" << describe(listed) << "program:\n" << describe(table);
}

// Every option under its command's heading in the manual page, and no other; the page renders
// without a warning.
TEST_F(CommandDocs, TheManualPageListsEveryCommandAndOptionAndRenders) {
    const std::string page = readSource("docs/man/vok.1");
    std::set<std::string> listed;
    // "-" marks a section whose entries are no options, and an empty string the editor's own
    // options. The two specific headings have to be tested before the general .SH and .SS case,
    // which would otherwise reset them to "-".
    std::string command = "-";
    std::istringstream lines(page);
    bool optionLine = false;
    for (std::string line; std::getline(lines, line);) {
        if (line == ".SH OPTIONS OF THE EDITOR") {
            command = "";
        } else if (line.rfind(".SS vok ", 0) == 0) {
            command = line.substr(8) + " ";
        } else if (line.rfind(".SH", 0) == 0 || line.rfind(".SS", 0) == 0) {
            command = "-";
        } else if (line == ".TP") {
            optionLine = command != "-";
            // Skips the reset at the loop's end, so that the flag lives for exactly one more line,
            // the one with the option names.
            continue;
        } else if (optionLine) {
            // .BR \-q ", " \-\-quiet   or   .BI \-\-format " FORMAT"
            std::string text = std::regex_replace(line, std::regex(R"(\\-)"), "-");
            std::string entry = command;
            std::smatch m;
            // The space after the letter is part of the match, and a second dash is no letter, so
            // "--quiet" is not taken for a short option.
            if (std::regex_search(text, m, std::regex(R"((^| )(-[a-z]) )"))) {
                entry += m[2].str() + " ";
            }
            if (std::regex_search(text, m, std::regex(R"(--[a-z-]+)"))) {
                entry += m[0].str();
            }
            listed.insert(entry);
        }
        optionLine = false;
    }
    std::set<std::string> table;
    for (std::string option : optionsOfTheTable(false)) {
        // The page is compared by names only: "check --format=text|json" is cut to "check
        // --format".
        table.insert(option.substr(0, option.find('=')));
    }
    // The page gives help once, under the editor's options, not under each command.
    table.insert("-h --help");
    EXPECT_EQ(listed, table) << "manual page:\n"
                             << describe(listed) << "program:\n"
                             << describe(table);
    EXPECT_NE(page.find("\"vok " VOK_VERSION "\""), std::string::npos) << "the page's version";

    if (!have("man")) {
        GTEST_SKIP() << "man is not installed (scripts/setup.sh installs man-db)";
    }
    // man's standard error gets its own file, apart from the rendered text, so that a single
    // warning fails the test.
    const std::string rendered =
        shellOutput("sh", "MANWIDTH=80 man --warnings -l '" + std::string(VOK_SOURCE_DIR) +
                              "/docs/man/vok.1' 2>'" + dir + "/.warnings' | col -b\n");
    EXPECT_EQ(WEXITSTATUS(status), 0) << rendered;
    EXPECT_EQ(read(dir + "/.warnings"), "");
    for (const VokCommandSpec& c : VokCommandSpecs()) {
        EXPECT_NE(rendered.find("vok " + std::string(c.name)), std::string::npos) << c.name;
    }
    EXPECT_NE(rendered.find("EXIT STATUS"), std::string::npos);
    EXPECT_NE(rendered.find("vok merge --name %P %O %A %B"), std::string::npos);
}

// The completions are made from the table; these run them in the shells themselves.
TEST_F(CommandDocs, BashCompletesEveryCommandOptionAndValue) {
    const std::string script = std::string(VOK_COMPLETIONS_DIR) + "/bash/vok";
    file("a.vok", "");
    file("b.json", "");
    file("c.csv", "");
    file("d.txt", "");
    // Plays the part of bash: fills COMP_WORDS, points COMP_CWORD at the last word, the one being
    // completed, and calls _vok directly. "vok check --" gives three words and an index of 2; a
    // final '' stands for a word not yet begun.
    auto complete = [&](const std::string& words) {
        return shellOutput("bash", "cd '" + dir + "'\nsource '" + script + "'\nCOMP_WORDS=(" +
                                       words +
                                       ")\nCOMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n_vok\n"
                                       "printf '%s\\n' \"${COMPREPLY[@]}\" | sort\n");
    };
    for (const VokCommandSpec& c : VokCommandSpecs()) {
        SCOPED_TRACE(c.name);
        std::string expected;
        std::set<std::string> words;
        for (const std::string& option : optionsOfTheTable(true)) {
            const std::string prefix = *c.name != '\0' ? std::string(c.name) + " " : "";
            // An empty prefix matches every line, so for the editor the lines that start with a
            // command's name are dropped by their first character.
            if (option.rfind(prefix, 0) != 0 || (prefix.empty() && option[0] != '-')) {
                continue;
            }
            std::istringstream parts(option.substr(prefix.size()));
            for (std::string w; parts >> w;) {
                if (w.rfind("--", 0) == 0) {
                    words.insert(w.substr(0, w.find('=')));
                }
            }
        }
        for (const std::string& w : words) {
            expected += w + "\n";
        }
        const std::string command = *c.name != '\0' ? std::string(" ") + c.name : "";
        EXPECT_EQ(complete("vok" + command + " --"), expected);
    }
    EXPECT_EQ(complete("vok ch"), "check\n");
    EXPECT_EQ(complete("vok check --format ''"), "json\ntext\n");
    // Bash by default splits words at "=", so "--format=" reaches the function as two words.
    EXPECT_EQ(complete("vok check --format = ''"), "json\ntext\n");
    EXPECT_EQ(complete("vok diff --color = al"), "always\n");
    EXPECT_EQ(complete("vok check -q ''"), "a.vok\n");
    EXPECT_EQ(complete("vok import ''"), "b.json\nc.csv\n");
    EXPECT_EQ(complete("vok export a.vok -o d"), "d.txt\n");
    EXPECT_EQ(complete("vok ''"), "a.vok\ncheck\ndiff\nexport\nformat\nimport\nmerge\n");
}

TEST_F(CommandDocs, FishAndZshCompleteEveryOption) {
    for (const VokCommandSpec& c : VokCommandSpecs()) {
        if (*c.name == '\0') {
            continue;
        }
        SCOPED_TRACE(c.name);
        const std::string zsh = read(std::string(VOK_COMPLETIONS_DIR) + "/zsh/_vok");
        // The newline and the eight spaces are part of the search, so the script's indentation
        // matters here; the branch runs to the first ";;".
        const size_t from = zsh.find("\n        " + std::string(c.name) + ")\n");
        ASSERT_NE(from, std::string::npos);
        const std::string branch = zsh.substr(from, zsh.find(";;", from) - from);
        for (const VokOptionSpec& o : c.options) {
            EXPECT_NE(branch.find("--" + std::string(o.name)), std::string::npos) << o.name;
        }
        if (!have("fish")) {
            continue;
        }
        const std::string offered =
            shellOutput("fish", "source '" + std::string(VOK_COMPLETIONS_DIR) +
                                    "/fish/vok.fish'\n" + "complete -C 'vok " + c.name + " --'\n");
        for (const VokOptionSpec& o : c.options) {
            // fish prints a tab between a candidate and its description; searching for it keeps a
            // longer option with the same beginning from matching.
            EXPECT_NE(offered.find("--" + std::string(o.name) + "\t"), std::string::npos)
                << o.name << " in " << offered;
        }
        EXPECT_NE(offered.find("--help\t"), std::string::npos) << offered;
    }
    if (have("fish")) {
        EXPECT_NE(shellOutput("fish", "source '" + std::string(VOK_COMPLETIONS_DIR) +
                                          "/fish/vok.fish'\ncomplete -C 'vok diff --color='\n")
                      .find("--color=never"),
                  std::string::npos);
    }
    if (have("zsh")) {
        // -n makes zsh parse the script without running it.
        const std::string check = "zsh -n '" + std::string(VOK_COMPLETIONS_DIR) + "/zsh/_vok'";
        EXPECT_EQ(std::system(check.c_str()), 0);
    }
}

} // namespace
