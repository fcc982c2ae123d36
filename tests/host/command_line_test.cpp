/*
 * Drives the vok program through its command line and checks the exit status, both output streams
 * and the files left behind. Tests that need nothing but arguments call run(); those that need a
 * pipe, a redirect, a device or an environment variable call shell(), which starts the built
 * program in the test's folder. Both return the status and leave the texts in out and err, so a
 * test that compares two calls must copy out before the second. SetUp writes the three tables that
 * most tests share, and further ones are made as edited copies of the same text. Expected results
 * are often taken from an earlier run of the program, so the order of the calls in a test matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "cli/command_line.h"
#include "cli_fixture.h"
#include "json_value.h"

namespace fs = std::filesystem;

namespace {

// Counts line ends, not lines: a last line without '\n' adds nothing, so a count of 1 for a
// message also shows that it was ended properly.
size_t lines(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

class CommandLine : public CliFixture {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        // changed differs from base in a global and other in one row's value. The two edits do not
        // meet, so a merge of the three ends with status 0 and holds both.
        base = file("base.vok", kBase);
        changed = file("changed.vok", edited({{"NOTE=x", "NOTE=y"}}));
        // The apostrophes belong to the search text, so the edit takes the whole value 'R-3' and
        // not a longer one that begins alike.
        other = file("other.vok", edited({{"'R-3'", "'R-33'"}}));
    }

    // The real program run by the shell in the test's folder, for pipes, standard input and
    // devices; status, out and err as run() sets them.
    int shell(const std::string& script) {
        // The brackets make a subshell, so the two redirects catch the output of a whole pipeline
        // or of commands joined by ';'. Without them only the last command's output would reach
        // .out. A redirect inside the script, such as >/dev/full, still wins for its own command.
        const std::string command =
            "cd '" + dir + "' && (" + script + ") >'" + dir + "/.out' 2>'" + dir + "/.err'";
        const int status = std::system(command.c_str());
        out = read(dir + "/.out");
        err = read(dir + "/.err");
        fs::remove(dir + "/.out");
        fs::remove(dir + "/.err");
        // std::system returns a wait status that has to be taken apart first. For a pipeline the
        // shell reports its last command, which is why vok stands last in the scripts whose status
        // is checked for it. An end by a signal becomes -1, which no test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The path goes into the scripts without quotes, so it has to be a single shell word.
    static std::string vok() { return VOK_EXE; }

    std::string base, changed, other;
};

// Each pair writes its option another way; both must do the same, and do something.
TEST_F(CommandLine, EveryOptionFormMeansTheSame) {
    const std::string json = dir + "/t.json";
    // Building the list also writes bad.vok, before the first run, so the other spelling can name
    // it by its path. "--form" is a shortened "--format", which has to be accepted as the full
    // name is.
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> pairs = {
        {{"diff", "--format=json", base, changed}, {"diff", "--format", "json", base, changed}},
        {{"diff", "--format", "json", base, changed}, {"diff", base, changed, "--format", "json"}},
        {{"diff", "--color", base, changed}, {"diff", "--color=always", base, changed}},
        {{"check", "-q", base, file("bad.vok", "PART 'X'\n")},
         {"check", base, "--quiet", dir + "/bad.vok"}},
        {{"check", "--format=json", base}, {"check", "--form", "json", base}},
        {{"export", base, "--part=CAP"}, {"export", "--part", "CAP", base}},
        {{"format", "--check", base}, {"format", base, "--check"}},
    };
    for (const auto& [one, another] : pairs) {
        SCOPED_TRACE(::testing::PrintToString(one));
        // The status is taken as it comes, since the pairs differ in it: the diffs of two
        // different tables give 1, the check of base gives 0.
        const int status = run(one);
        const std::string first = out;
        EXPECT_EQ(run(another), status) << err;
        EXPECT_EQ(out, first);
        // A usage error leaves out empty, so two forms that were both refused would otherwise
        // count as equal.
        EXPECT_FALSE(first.empty());
    }
    // A value stuck to its short option, and "--" before a name that begins with a dash.
    const std::string dashed = file("-dashed.vok", kBase);
    // The three merges have the same inputs and differ in how and where the output is named. Each
    // writes its own file, so the results can be compared afterwards.
    const std::vector<std::vector<std::string>> writes = {
        {"merge", base, changed, other, "-o" + dir + "/m1.vok"},
        {"merge", base, changed, other, "--output=" + dir + "/m2.vok"},
        {"merge", "--output", dir + "/m3.vok", base, changed, other},
        {"export", base, "--output=" + dir + "/e.json"},
    };
    for (const auto& args : writes) {
        SCOPED_TRACE(args.back());
        EXPECT_EQ(run(args), 0) << err;
    }
    EXPECT_EQ(read(dir + "/m1.vok"), read(dir + "/m2.vok"));
    EXPECT_EQ(read(dir + "/m1.vok"), read(dir + "/m3.vok"));
    // Three equal files could still be equally wrong. R-33 stands in other alone, so finding it
    // shows that the merge took that side's change.
    EXPECT_NE(read(dir + "/m1.vok").find("R-33"), std::string::npos);
    // rfind with position 0 can match at the very start only, so a result of 0 means "begins
    // with". The tests below use it in the same way.
    EXPECT_EQ(read(dir + "/e.json").rfind("{\n  \"format\": \"vok-part-table\"", 0), 0u);
    // Options after the files also where POSIX would stop at the first file.
    ASSERT_EQ(run({"export", base, "--format", "csv", "--part", "CAP"}), 0);
    const std::string csv = out;
    // Setting the variable in the script limits it to this one process. The output has to equal
    // the csv text from the run without it.
    EXPECT_EQ(shell("POSIXLY_CORRECT=1 " + vok() + " export base.vok --format csv --part CAP"), 0)
        << err;
    EXPECT_EQ(out, csv);
    EXPECT_EQ(run({"check", "-q", "--", dashed}), 0) << err;
    EXPECT_EQ(run({"export", "-o", json, "--", dashed}), 0) << err;
    EXPECT_TRUE(fs::exists(json));
}

TEST_F(CommandLine, EveryCommandHasHelp) {
    // Walks the program's own list of commands, so a command added there is tested without a
    // change here.
    for (const VokCommandSpec& command : VokCommandSpecs()) {
        // An entry with an empty name has no command word that could be put before --help.
        if (*command.name == '\0') {
            continue;
        }
        SCOPED_TRACE(command.name);
        EXPECT_EQ(run({command.name, "--help"}), 0);
        EXPECT_EQ(out.rfind(std::string("usage: vok ") + command.name + " ", 0), 0u) << out;
        // An option added to a command's list but left out of its help text fails here.
        for (const VokOptionSpec& option : command.options) {
            EXPECT_NE(out.find("--" + std::string(option.name)), std::string::npos) << out;
        }
        EXPECT_EQ(err, "");
        const std::string help = out;
        // -h, also among other words; help comes before any check of the operands.
        EXPECT_EQ(run({command.name, "no-such-file", "-h"}), 0);
        EXPECT_EQ(out, help);
    }
}

TEST_F(CommandLine, UsageErrorsAreOneLineWithTheUsageAndExitTwo) {
    const std::string json = file("ok.json", "{\"parts\": []}");
    // message is the part between "vok COMMAND: " and " (usage: ". In "-qx" the letters are read
    // one by one: q is known, so the complaint names '-x' and not the whole word. An option counts
    // as given twice also when its two spellings differ, and "-" and /dev/stdin count as the same
    // input.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"check", "--verbose", base}, "unknown option '--verbose'"},
        {{"check", "-qx", base}, "unknown option '-x'"},
        {{"check", "--quiet=yes", base}, "--quiet takes no value"},
        {{"check", "--format", "json", "--format=text", base}, "--format is given twice"},
        {{"format", "-i", "--check", base}, "-i and --check exclude each other"},
        {{"format", base, changed}, "one file at a time to standard output"},
        {{"format", "-i", "-"}, "-i cannot write back to standard input"},
        {{"diff", "--color=sometimes", base, changed}, "unknown color 'sometimes'"},
        {{"diff", "--format", "json", base}, "two files are compared"},
        {{"diff", "-", "/dev/stdin"}, "standard input is given twice"},
        {{"merge", base, changed}, "three files are merged"},
        {{"merge", base, changed, other, "-o", "a.vok", "-o", "b.vok"}, "--output is given twice"},
        {{"export", base, "--part"}, "--part needs a value"},
        {{"export", base, "-o"}, "-o needs a value"},
        {{"import", json, "-o", dir + "/a.vok", "-o", dir + "/b.vok"}, "--output is given twice"},
        {{"import", json, "--output=" + dir + "/a.vok", "--into", base},
         "JSON input takes -o TABLE.vok only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // Usage errors have their own status, so that scripts can tell them from 1, which stands
        // for a refused table or a difference found.
        EXPECT_EQ(run(c.args), 2);
        EXPECT_EQ(out, "");
        EXPECT_EQ(lines(err), 1u) << err;
        // The expected text is built from the first argument, so each case has to begin with its
        // command. For the first case the line starts "vok check: unknown option '--verbose'
        // (usage: vok check ".
        const std::string command = "vok " + c.args[0];
        EXPECT_EQ(err.rfind(command + ": " + c.message + " (usage: " + command + " ", 0), 0u)
            << err;
        EXPECT_NE(err.find("; see " + command + " --help)\n"), std::string::npos) << err;
    }
    // The import cases name these two files as output. A refused command line must not have
    // created them.
    EXPECT_FALSE(fs::exists(dir + "/a.vok"));
    EXPECT_FALSE(fs::exists(dir + "/b.vok"));
}

// A device is neither a table nor a file name mistaken for one: refused like a folder or a
// missing file, without reading it.
TEST_F(CommandLine, DevicesAreRefusedAsUnreadable) {
    // /dev/zero has no end, so a command that read it through would hang here instead of failing a
    // check.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"format", "/dev/zero"},
             {"format", dir},
             {"format", dir + "/missing.vok"},
             {"format", "--check", "/dev/zero"},
             {"check", "/dev/zero"},
             {"export", "/dev/zero"},
             {"diff", base, "/dev/zero"},
             {"import", "/dev/zero", "--format", "json", "-o", dir + "/a.vok"},
         }) {
        SCOPED_TRACE(::testing::PrintToString(args));
        EXPECT_EQ(run(args), 2);
        // The reason after "cannot read" differs between a device, a folder and a missing file, so
        // the loop looks for the common words and the exact text is checked once below.
        EXPECT_NE(err.find("cannot read"), std::string::npos) << err;
    }
    EXPECT_EQ(run({"format", "/dev/zero"}), 2);
    EXPECT_EQ(err, "vok: cannot read '/dev/zero': not a regular file\n");
}

// Standard output that takes nothing: every command says so with the reason and exits 2.
TEST_F(CommandLine, AFailedWriteToStandardOutputExitsTwoWithTheReason) {
    // Every write to /dev/full fails with "no space left", which gives a failing output without
    // filling a disk. Systems without that device skip the test.
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    // NOTE becomes z here and y in changed.vok, so the merge in the list below has a conflict to
    // report.
    file("conflicting.vok", edited({{"NOTE=x", "NOTE=z"}}));
    // Each command line has to print something, or it would never meet the full device. So format
    // --check gets a table that is not in formatted layout, as it passes a formatted one in
    // silence.
    for (const std::string args : {
             "--help",
             "--version",
             "check --help",
             "check base.vok",
             "check --format json base.vok",
             "format base.vok",
             "format --check changed.vok",
             "diff --format json base.vok changed.vok",
             "diff base.vok changed.vok",
             "export base.vok",
             "merge --keep-conflicts base.vok changed.vok conflicting.vok -o m.vok",
         }) {
        SCOPED_TRACE(args);
        // Status 2 has to replace the command's normal one, which would be 0 for check base.vok
        // and 1 for the diffs. The redirect empties out, and the message arrives in err.
        EXPECT_EQ(shell(vok() + " " + args + " >/dev/full"), 2);
        EXPECT_NE(err.find("cannot write to standard output: No space left on device"),
                  std::string::npos)
            << err;
        // The failure is reported once, however many writes it spoiled.
        EXPECT_EQ(lines(err), 1u) << err;
    }
}

// Standard input as a table: "-" and /dev/stdin, from a pipe or a file, named in messages as
// --stdin-filename says.
TEST_F(CommandLine, StandardInputIsReadLikeAFile) {
    // The header on the third line has nothing before the '=', so the part has no key properties.
    // That is where the line number 3 in the messages below comes from.
    const std::string refused = file("refused.vok", "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'X'\n"
                                                    ": = PN ;\nEND_PART\nEND.\n");
    // The given name is used for messages only: no folder lib exists here.
    EXPECT_EQ(shell("cat refused.vok | " + vok() + " check --stdin-filename lib/a.vok -"), 1);
    EXPECT_EQ(out.rfind("lib/a.vok:3: error: PPT X has no key properties", 0), 0u) << out;
    // Without a name the messages say <stdin>. This time the input is a redirected file, not a
    // pipe.
    EXPECT_EQ(shell(vok() + " check - < refused.vok"), 1);
    EXPECT_EQ(out.rfind("<stdin>:3: error: ", 0), 0u) << out;
    // format reports to standard error, where check uses standard output, because the standard
    // output of format is the table itself.
    EXPECT_EQ(shell("cat refused.vok | " + vok() + " format --stdin-filename=r.vok /dev/stdin"), 1);
    EXPECT_EQ(err.rfind("r.vok:3: error: ", 0), 0u) << err;

    ASSERT_EQ(run({"format", base}), 0);
    const std::string formatted = out;
    // Taking the spaces away around the bars changes the layout but not the table, so formatting
    // has to give the same text as for base.
    const std::string messy = file("messy.vok", edited({{" | ", "|"}}));
    EXPECT_EQ(shell("cat messy.vok | " + vok() + " format -"), 0) << err;
    EXPECT_EQ(out, formatted);
    EXPECT_EQ(shell("cat base.vok | " + vok() + " check -q /dev/stdin base.vok"), 0) << err;
    EXPECT_EQ(out, "");
    EXPECT_EQ(shell("cat changed.vok | " + vok() + " diff base.vok -"), 1) << err;
    EXPECT_NE(out.find("~ global NOTE: 'x' -> 'y'"), std::string::npos) << out;
    // Export and import again have to end at the formatted text of base. t.json, written here, is
    // also the input of the two imports that follow, so this step has to stay first.
    EXPECT_EQ(shell("cat base.vok | " + vok() + " export - -o t.json"), 0) << err;
    EXPECT_EQ(shell("cat t.json | " + vok() + " import --format json - -o back.vok"), 0) << err;
    EXPECT_EQ(read(dir + "/back.vok"), formatted);
    // --stdin-filename also tells import the input's kind.
    EXPECT_EQ(shell("cat t.json | " + vok() + " import --stdin-filename t.json - -o b2.vok"), 0)
        << err;
    EXPECT_EQ(shell("printf '{' | " + vok() + " import --stdin-filename in.json - -o b3.vok"), 1);
    EXPECT_EQ(err.rfind("in.json:1:2: error: ", 0), 0u) << err;
    // No scratch copy of standard input is left behind.
    EXPECT_EQ(shell("TMPDIR='" + dir + "' " + vok() + " check -q - < base.vok; ls " + dir +
                    " | grep -c stdin"),
              1);
    EXPECT_EQ(out, "0\n");
}

// A FIFO named as a file would block a reader for ever; only standard input is read from one.
TEST_F(CommandLine, ANamedFifoIsRefusedButAPipedStandardInputIsRead) {
    const std::string fifo = dir + "/x.vok";
    // Mode 0600 lets the owner read it, so the refusal cannot come from missing rights. Nobody
    // opens the other end for writing, so a command that opened it in the usual blocking way would
    // wait for ever.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(run({"check", fifo}), 2);
    EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
    EXPECT_EQ(run({"format", fifo}), 2);
    // Behind /dev/stdin there is a pipe here too, so the kind of file alone must not decide.
    EXPECT_EQ(shell("cat base.vok | " + vok() + " check -q /dev/stdin"), 0) << err;
}

} // namespace

namespace {

TEST_F(CommandLine, FormatCheckListsTheFilesNotFormattedAndWritesNothing) {
    // The formatted text comes from the program itself, so a change of the layout needs no change
    // in this test.
    ASSERT_EQ(run({"format", base}), 0);
    const std::string formatted = file("formatted.vok", out);
    const std::string messy = file("messy.vok", edited({{" | ", "|"}}));
    const std::string refused = file("refused.vok", "PART 'X'\n");
    EXPECT_EQ(run({"format", "--check", formatted}), 0) << err;
    EXPECT_EQ(out, "");
    // Longer or shorter than its formatted text, or only its last byte differs.
    const std::string longer = file("longer.vok", read(formatted) + "\n");
    // The first 40 bytes end within the table, so this one is refused and not listed as
    // unformatted.
    const std::string shorter = file("shorter.vok", read(formatted).substr(0, 40));
    std::string lastByte = read(formatted);
    // The length stays the same, so a comparison of sizes alone would miss it.
    lastByte.back() = ' ';
    const std::string last = file("last.vok", lastByte);
    // The files not formatted are listed in the order given. formatted stands among them to show
    // that it is left out.
    EXPECT_EQ(run({"format", "--check", messy, formatted, longer, last}), 1) << err;
    EXPECT_EQ(out, messy + "\n" + longer + "\n" + last + "\n");
    EXPECT_EQ(err, "");
    // The refused table alone would give 1 and the missing file gives 2: the higher one is
    // returned. Both messages appear, so the first failure did not end the run.
    EXPECT_EQ(run({"format", "--check", formatted, refused, dir + "/missing.vok"}), 2);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find(refused + ":"), std::string::npos) << err;
    EXPECT_NE(err.find("missing.vok"), std::string::npos) << err;
    EXPECT_EQ(read(messy), edited({{" | ", "|"}}));
    EXPECT_EQ(run({"format", "--check", shorter}), 1);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find(shorter + ":"), std::string::npos) << "a cut table is refused: " << err;
}

// Each file is formatted and written on its own; one that cannot be does not stop the others.
TEST_F(CommandLine, FormatInPlaceTakesSeveralFilesAndExitsWithTheWorstStatus) {
    ASSERT_EQ(run({"format", base}), 0);
    const std::string formatted = out;
    const std::string first = file("first.vok", edited({{" | ", "|"}}));
    const std::string refused = file("refused.vok", "PART 'X'\n");
    // Blank lines before the header lines are another change of layout only. Both files have to
    // come out as the same text.
    const std::string second = file("second.vok", edited({{"\n:", "\n\n:"}}));
    // The refused file stands in the middle, so second is formatted only if the run goes on after
    // a failure.
    EXPECT_EQ(run({"format", "-i", first, refused, second}), 1);
    EXPECT_EQ(read(first), formatted);
    EXPECT_EQ(read(second), formatted);
    EXPECT_EQ(read(refused), "PART 'X'\n");
    // The missing file (2) comes before the refused one (1), so returning the last status instead
    // of the worst would give 1 here.
    EXPECT_EQ(run({"format", "-i", first, dir + "/missing.vok", refused}), 2);
    EXPECT_EQ(run({"format", "--check", first, second}), 0) << out;
}

TEST_F(CommandLine, CheckOfAFolderChecksEveryTableBelowItInOrder) {
    const fs::path tree = dir + "/tree";
    fs::create_directories(tree / "b" / "deep");
    fs::create_directories(tree / "a");
    const std::string refused = "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'X'\n: = PN ;\nEND_PART\n"
                                "END.\n";
    // Each stream is a temporary that is destroyed at the end of its statement. That flushes and
    // closes the file before the check reads it.
    std::ofstream(tree / "b" / "deep" / "z.vok") << kBase;
    std::ofstream(tree / "b" / "y.vok") << refused;
    std::ofstream(tree / "a" / "x.vok") << refused;
    std::ofstream(tree / "a" / "notes.txt") << "not a table";
    std::ofstream(tree / "top.vok") << kBase;
    const std::string t = tree.string();
    EXPECT_EQ(run({"check", t}), 1);
    const std::string problem = ":3: error: PPT X has no key properties (header line 3)\n";
    // Tables that pass get no line of their own. The total of 4 leaves out notes.txt, and the 2
    // errors are one for each refused table.
    EXPECT_EQ(out, t + "/a/x.vok" + problem + t + "/b/y.vok" + problem +
                       "4 files checked: 2 passed, 0 failed, 2 refused; 2 errors\n");
    // The same lines as the files named one by one.
    const std::string byFolder = out;
    // The order goes by path and not by depth: b/deep/z.vok comes before b/y.vok.
    EXPECT_EQ(run({"check", t + "/a/x.vok", t + "/b/deep/z.vok", t + "/b/y.vok", t + "/top.vok"}),
              1);
    EXPECT_EQ(out, byFolder);
    // The slash at the end must not show up as a double one in the paths compared below.
    EXPECT_EQ(run({"check", "--format", "json", t + "/"}), 1);
    std::string error;
    const auto json = ParseJson(out, &error);
    ASSERT_TRUE(json) << error;
    ASSERT_EQ((*json)["files"].items.size(), 4u);
    std::vector<std::string> paths;
    for (const JsonValue& f : (*json)["files"].items) {
        paths.push_back(f["path"].s);
    }
    EXPECT_EQ(paths, (std::vector<std::string>{t + "/a/x.vok", t + "/b/deep/z.vok", t + "/b/y.vok",
                                               t + "/top.vok"}));
    EXPECT_EQ((*json)["files"][1]["status"].s, "passed");
    // A folder without tables is no error.
    fs::create_directories(dir + "/empty");
    EXPECT_EQ(run({"check", dir + "/empty"}), 0);
    EXPECT_EQ(out, "0 files checked: 0 passed, 0 failed, 0 refused; 0 errors\n");
}

// The reader's problems come in the one form whichever command read the table.
TEST_F(CommandLine, EveryCommandReportsARefusedTableAsFileLineError) {
    const std::string refused = file("refused.vok", "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'X'\n"
                                                    ": = PN ;\nEND_PART\nEND.\n");
    const std::string line = refused + ":3: error: PPT X has no key properties (header line 3)\n";
    // Where a table is read to be written again, a refused one gives 1. For diff and merge, 1
    // already means differences or conflicts, so there it is 2.
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"format", refused}, 1},
        {{"format", "-i", refused}, 1},
        {{"export", refused}, 1},
        {{"import", file("x.csv", "K\n1\n"), "--part", "X", "--into", refused}, 1},
        {{"diff", base, refused}, 2},
        {{"merge", base, refused, changed, "-o", dir + "/m.vok"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(run(c.args), c.status);
        EXPECT_EQ(err.substr(0, line.size()), line);
        EXPECT_EQ(err.find("KPL_"), std::string::npos) << err;
        EXPECT_EQ(err.find("found for PPT"), std::string::npos) << err;
    }
}

// A table the reader takes but the check refuses: the same lines as vok check's, on every command
// that writes a table.
TEST_F(CommandLine, ACheckThatFailsIsReportedAsVokCheckReportsIt) {
    // The reader takes off the double quotes and keeps the apostrophes as part of the value.
    // Written out, they would be taken off on the next reading, so the table can be read but not
    // saved.
    const std::string unsavable = file("unsavable.vok", edited({{"NOTE=x", "NOTE=\"'x'\""}}));
    ASSERT_EQ(run({"check", "-q", unsavable}), 1);
    const std::string problem = out;
    // Makes sure that problem holds the message meant. An empty text would count as the beginning
    // of any output and make the comparisons below worthless.
    ASSERT_TRUE(std::regex_search(
        problem,
        std::regex("^" + unsavable + ":[0-9]+: error: The value of global property 'NOTE'")))
        << problem;
    EXPECT_EQ(run({"format", "-i", unsavable}), 1);
    EXPECT_EQ(err.substr(0, problem.size()), problem);
    EXPECT_EQ(run({"merge", base, unsavable, other, "-o", dir + "/m.vok"}), 2);
    // The path is cut off the front, so what has to match starts at ":LINE: error:" and does not
    // depend on the name merge prints for the file.
    EXPECT_NE(err.find(problem.substr(unsavable.size())), std::string::npos) << err;
    const std::string json = file("nokeys.json", "{\"parts\": [{\"name\": \"X\"}]}");
    EXPECT_EQ(run({"import", json, "-o", dir + "/x.vok"}), 1);
    // The message has no line number, unlike those for a table.
    EXPECT_EQ(err.rfind(json + ": error: Part 'X' has no key properties.", 0), 0u) << err;
    EXPECT_EQ(err.find("Starting to run checks"), std::string::npos) << err;
}

// An explicit --color wins over the environment; NO_COLOR wins over CLICOLOR_FORCE.
TEST_F(CommandLine, ColourFollowsNoColorAndClicolorForceBelowTheOption) {
    // An empty NO_COLOR counts as not set, and CLICOLOR_FORCE=0 as not forced. --color=auto is an
    // explicit choice too: it sets CLICOLOR_FORCE aside, and as the output is no terminal there is
    // no colour.
    const struct {
        const char* environment;
        const char* option;
        bool coloured;
    } cases[] = {
        {"", "", false},
        {"CLICOLOR_FORCE=1", "", true},
        {"CLICOLOR_FORCE=0", "", false},
        {"NO_COLOR=1", "", false},
        {"NO_COLOR= CLICOLOR_FORCE=1", "", true},
        {"NO_COLOR=1 CLICOLOR_FORCE=1", "", false},
        {"NO_COLOR=1", "--color", true},
        {"NO_COLOR=1", "--color=always", true},
        {"CLICOLOR_FORCE=1", "--color=never", false},
        {"CLICOLOR_FORCE=1", "--color=auto", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.environment) + " " + c.option);
        // env -u first drops both variables as inherited from whoever runs the tests, or the first
        // case would depend on that person's settings.
        EXPECT_EQ(shell("env -u NO_COLOR -u CLICOLOR_FORCE " + std::string(c.environment) + " " +
                        vok() + " diff " + c.option + " base.vok changed.vok"),
                  1)
            << err;
        EXPECT_EQ(out.find("\x1b[") != std::string::npos, c.coloured) << out;
    }
}

} // namespace
