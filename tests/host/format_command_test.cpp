#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <spawn.h>
#include <sstream>
#include <streambuf>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "../vok/file/random_table.h"
#include "cli/loaded_table.h"
#include "cli_fixture.h"
#include "vok/check/save_check.h"
#include "vok/file/parser.h"
#include "vok/model/table_compare.h"

namespace fs = std::filesystem;
extern char** environ;

namespace {

// Hand-written, so that formatting changes it: blanks, a comment, no alignment.
const char* const kMessy = "file_type = MULTI_PHYS_TABLE;\n"
                           "{ a resistor }\n"
                           "part 'R1'\n"
                           "CLASS = DISCRETE\n"
                           ":VALUE|TOL(OPT) = PN;\n"
                           " '10K'|'1%'(!) = 'R-1'\n"
                           " '4.7K' | '5%'(!) = 'R-2' : POWER = '0.1W'\n"
                           "end_part\n"
                           "end.\n";

const char* const kFormatted =
    "FILE_TYPE = MULTI_PHYS_TABLE;\n"
    "\n"
    "PART 'R1'\n"
    "CLASS=DISCRETE\n"
    "\n"
    "{========================================================================================}\n"
    ":VALUE  | TOL(OPT)   = PN    ;\n"
    "{========================================================================================}\n"
    " '10K'  | '1%'(!)    = 'R-1'\n"
    " '4.7K' | '5%'(!)    = 'R-2' : POWER = '0.1W'\n"
    "\n"
    "END_PART\n"
    "\n"
    "END.\n"
    "\n";

const char* const kRefused = "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'X'\n: = PN ;\nEND_PART\nEND.\n";

// Records each piece the command writes; fails every write after failAfter bytes.
class PieceRecorder : public std::streambuf {
public:
    explicit PieceRecorder(size_t failAfter = SIZE_MAX) : m_failAfter(failAfter) {}
    std::string text;
    size_t largestPiece = 0;
    int pieces = 0;

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        const auto size = static_cast<size_t>(n);
        if (text.size() + size > m_failAfter) {
            return 0;
        }
        text.append(s, size);
        largestPiece = std::max(largestPiece, size);
        ++pieces;
        return n;
    }
    int overflow(int c) override {
        if (c == traits_type::eof()) {
            return 0;
        }
        const char ch = static_cast<char>(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }

private:
    size_t m_failAfter;
};

class FormatCommand : public CliFixture {
protected:
    void TearDown() override {
        chmod(dir.c_str(), 0700);
        CliFixture::TearDown();
    }

    // Formats the table at path, which the reader read as asRead, to standard output: what is
    // written reads back as asRead, or nothing is written and the texts that cannot be written
    // are named as a save names them. The outcome: 0 written, 1 refused, -1 a failure.
    int formatReadsBackOrIsRefused(const std::string& path, CVokGenList<1>& asRead) {
        const int status = run({"format", path});
        if (status == 1) {
            EXPECT_EQ(out, "");
            EXPECT_NE(err.find("cannot be saved: it has"), std::string::npos) << err;
            EXPECT_EQ(err.find("Syntax error"), std::string::npos) << err;
            return 1;
        }
        EXPECT_EQ(status, 0) << err;
        VokLoadedTable after;
        theParseErrorList.RemoveAll();
        const bool loaded = after.list.LoadFile(file("out.vok", out).c_str()) != 0;
        after.list.GetParser().Close();
        EXPECT_TRUE(loaded) << out;
        if (status != 0 || !loaded) {
            return -1;
        }
        const std::vector<CVokTableChange> changes = VokCompareTables(asRead, after.list);
        EXPECT_TRUE(changes.empty()) << out << "\nfirst change: " << firstChange(changes);
        return changes.empty() ? 0 : -1;
    }

    // The first change as words, for a failure message.
    static std::string firstChange(const std::vector<CVokTableChange>& changes) {
        if (changes.empty()) {
            return "none";
        }
        const CVokTableChange& c = changes[0];
        return std::string(c.partName.str()) + " / " + c.rowName.str() + " / " +
               c.propertyName.str() + ": '" + c.oldText.str() + "' -> '" + c.newText.str() + "'";
    }

    // Formats text into recorder as `vok format` does and a copy in place as `vok format -i`
    // does (the document's writer, after the check); gives the text of the copy.
    std::string formatBothWays(const std::string& text, PieceRecorder& recorder) {
        std::ostream o(&recorder);
        std::ostringstream e;
        EXPECT_EQ(VokRunCommand({"format", file("t.vok", text)}, o, e), 0) << e.str();
        const std::string copy = file("in-place.vok", text);
        EXPECT_EQ(run({"format", "-i", copy}), 0) << err;
        return read(copy);
    }
};

TEST_F(FormatCommand, WritesTheStandardLayoutToStandardOutput) {
    const std::string path = file("r.vok", kMessy);
    EXPECT_EQ(run({"format", path}), 0) << err;
    EXPECT_EQ(out, kFormatted);
    EXPECT_EQ(read(path), kMessy);
    // Formatting is stable.
    const std::string again = file("again.vok", out);
    EXPECT_EQ(run({"format", again}), 0);
    EXPECT_EQ(out, kFormatted);
}

TEST_F(FormatCommand, InPlaceReplacesTheFileKeepingItsPermissions) {
    const std::string path = file("r.vok", kMessy);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    EXPECT_EQ(run({"format", "-i", path}), 0) << err;
    EXPECT_EQ(out, "");
    EXPECT_EQ(read(path), kFormatted);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(FormatCommand, RefusedFileListsTheReadersTextsAndChangesNothing) {
    const std::string path = file("bad.vok", kRefused);
    EXPECT_EQ(run({"format", "-i", path}), 1);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("has no key properties"), std::string::npos) << err;
    EXPECT_EQ(err.find("KPL_"), std::string::npos) << err;
    EXPECT_EQ(read(path), kRefused);
}

// The parts before a problem are formatted before the problem is found; none of them is written.
TEST_F(FormatCommand, RefusedFileWritesNothingToStandardOutput) {
    const std::string good = "PART 'A'\n:K = I ;\n 'a'(!) = 'i'\nEND_PART\n";
    const std::string path = file("bad.vok", "FILE_TYPE = MULTI_PHYS_TABLE;\n" + good + good +
                                                 "PART 'X'\n: = PN ;\n" + "END_PART\nEND.\n");
    EXPECT_EQ(run({"format", path}), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, path + ":11: error: PPT X has no key properties (header line 11)\n");
}

// As git's text conversion a refused file is shown as it is: a failed conversion would stop git's
// whole diff.
TEST_F(FormatCommand, TextconvPrintsARefusedFileAsItIs) {
    const std::string bad = file("bad.vok", kRefused);
    EXPECT_EQ(run({"format", "--textconv", bad}), 0) << err;
    EXPECT_EQ(out, kRefused);
    const std::string messy = file("messy.vok", kMessy);
    ASSERT_EQ(run({"format", messy}), 0);
    const std::string formatted = out;
    EXPECT_EQ(run({"format", "--textconv", messy}), 0) << err;
    EXPECT_EQ(out, formatted);
    EXPECT_EQ(run({"format", "--textconv", "-i", messy}), 2);
    EXPECT_EQ(read(messy), kMessy);
}

// A table of many parts in a messy layout: a few megabytes of formatted text.
std::string bigMessyTable() {
    std::string text = "FILE_TYPE = MULTI_PHYS_TABLE;\n";
    for (int p = 0; p < 1300; ++p) {
        text += "PART 'P" + std::to_string(p) + "'\nCLASS=X\n:PACK_TYPE|V|T(OPT) = PN|NOTE;\n";
        for (int r = 0; r < 40; ++r) {
            const std::string v = std::to_string(r * (p + 1));
            text += " 'S" + std::to_string(r % 3) + "'|'" + v + "'|''(!) = 'PN-" + v + "-" +
                    std::to_string(p) + "'|" + (r % 5 == 0 ? "it's\"" : "'n'") +
                    (r % 4 == 0 ? " : EXTRA = 'e'" : "") + "\n";
        }
        text += "END_PART\n";
    }
    return text + "END.\n";
}

// The text goes out in pieces of at most a megabyte and is, across their ends, the text that
// `vok format -i` writes after the check (the document's writer).
TEST_F(FormatCommand, ALargeTableGoesOutInBoundedPiecesAsTheModelWritesIt) {
    const std::string messy = bigMessyTable();
    PieceRecorder recorder;
    const std::string model = formatBothWays(messy, recorder);
    ASSERT_GT(recorder.text.size(), size_t{3} << 20);
    EXPECT_GT(recorder.text.size(), messy.size()) << "the aligned text is longer";
    EXPECT_TRUE(recorder.text == model) << "the two writers differ";
    EXPECT_GT(recorder.pieces, 3);
    EXPECT_LE(recorder.largestPiece, size_t{1} << 20);
}

// One long value pads its column in every row: the text, many times the file, is not kept but
// handed out as it is written, once the file is known to read.
TEST_F(FormatCommand, ATextFarLongerThanItsFileIsHandedOutAsItIsWritten) {
    std::string text = "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'P'\n:K = I ;\n 'k0'(!) = '" +
                       std::string(600 << 10, 'x') + "'\n";
    for (int r = 1; r < 40; ++r) {
        text += " 'k" + std::to_string(r) + "'(!) = 'i'\n";
    }
    text += "END_PART\nEND.\n";
    PieceRecorder recorder;
    const std::string model = formatBothWays(text, recorder);
    EXPECT_GT(recorder.text.size(), 2 * text.size() + (size_t{16} << 20));
    EXPECT_TRUE(recorder.text == model) << "the two writers differ";
    EXPECT_LE(recorder.largestPiece, size_t{1} << 20);

    // Refused after the long part: nothing is written.
    const std::string refused = file("refused.vok", text.substr(0, text.size() - 5) +
                                                        "PART 'X'\n: = I ;\nEND_PART\nEND.\n");
    EXPECT_EQ(run({"format", refused}), 1);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("has no key properties"), std::string::npos) << err;
}

TEST_F(FormatCommand, AFailedWriteToStandardOutputIsReportedWithStatusTwo) {
    const std::string path = file("big.vok", bigMessyTable());
    for (const size_t failAfter : {size_t{0}, size_t{1} << 20, (size_t{5} << 19) + 17}) {
        SCOPED_TRACE(failAfter);
        PieceRecorder recorder(failAfter);
        std::ostream o(&recorder);
        std::ostringstream e;
        EXPECT_EQ(VokRunCommand({"format", path}, o, e), 2);
        EXPECT_EQ(e.str(), "vok format: cannot write to standard output\n");
        EXPECT_LE(recorder.text.size(), failAfter);
    }
}

// The whole program, as a script runs it: standard output on a device that is always full.
TEST_F(FormatCommand, WritingToAFullDeviceFailsWithStatusTwo) {
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    const std::string path = file("r.vok", kMessy);
    const std::string errPath = dir + "/stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::string exe = VOK_EXE, command = "format";
    std::vector<char*> argv = {exe.data(), command.data(), const_cast<char*>(path.c_str()),
                               nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(read(errPath),
              "vok format: cannot write to standard output: No space left on device\n");
}

TEST_F(FormatCommand, UsageErrorsAndUnreadableFilesExitTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"format"}, "no file given"},
        {{"format", "a", "b"}, "one file at a time"},
        {{"format", "--bogus", "a"}, "unknown option"},
        {{"format", dir + "/missing.vok"}, "cannot read"},
        {{"format", dir}, "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(run(c.args), 2);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// What the reader accepts but the writer cannot put back the same is refused before the file is
// touched; what reads back is replaced. A file with a NUL byte is not read at all.
TEST_F(FormatCommand, InPlaceWritesOnlyWhatReadsBackTheSame) {
    const std::string head = "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'P'\n";
    const std::string rows = ":K = I ;\n 'k'(!) = 'i'\nEND_PART\nEND.\n";
    const struct {
        const char* label;
        std::string text;
        int status;
        const char* message; // in err, for a refused file
    } cases[] = {
        {"global value quoted around quotes", head + "NOTE=\"'x'\"\n" + rows, 1,
         "The value of global property 'NOTE' in part 'P' cannot be saved: it has quotes "
         "around it"},
        {"optional value that holds a quote, ')' and '|'",
         head + ":K(OPT=\"a')|\") = I ;\n 'k'(!) = 'i'\nEND_PART\nEND.\n", 1,
         "The optional value of key property 'K' in part 'P' cannot be saved"},
        {"NUL byte in a value",
         head + ":K = I ;\n 'k" + std::string(1, '\0') + "'(!) = 'i'\nEND_PART\nEND.\n", 1,
         "NUL byte on line 4"},
        {"braces and quotes in a part name",
         "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'P{'x\"}'\n" + rows, 0, nullptr},
        {"braces in a global value, UTF-8 in a row value",
         head + "NOTE=a {b} c\n:K = I ;\n '\xc3\xa4\xe2\x82\xac'(!) = 'i'\nEND_PART\nEND.\n", 0,
         nullptr},
        {"both kinds of quote in a row value",
         head + ":K = I ;\n it's\"(!) = 'i'\nEND_PART\nEND.\n", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = file("t.vok", c.text);
        EXPECT_EQ(run({"format", "-i", path}), c.status) << err;
        if (c.status != 0) {
            EXPECT_EQ(read(path), c.text);
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
        } else {
            EXPECT_EQ(run({"format", path}), 0) << err;
            EXPECT_EQ(read(path), out) << "the file holds its formatted text";
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
            << "no scratch file or new copy is left";
    }
}

// A second name of the file keeps seeing it: the file is written in place, not replaced.
TEST_F(FormatCommand, InPlaceKeepsHardLinks) {
    const std::string path = file("r.vok", kMessy);
    const std::string other = dir + "/other-name.vok";
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    EXPECT_EQ(run({"format", "-i", path}), 0) << err;
    EXPECT_EQ(read(other), kFormatted);
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
}

TEST(Usage, HelpListsTheCommands) {
    std::ostringstream out, err;
    EXPECT_EQ(VokRunCommand({"--help"}, out, err), 0);
    for (const char* command :
         {"vok format", "vok check", "--format json", "vok diff", "vok merge"}) {
        EXPECT_NE(out.str().find(command), std::string::npos) << command;
    }
    EXPECT_EQ(VokRunCommand({"frobnicate"}, out, err), -1);
}

} // namespace

namespace {

// Random texts of the characters that decide how a text reads: quotes, delimiters, blanks,
// braces, the sub type marks and the letters of the keywords.
std::string randomText(std::mt19937& rng, size_t most) {
    static const std::string alphabet = " \t'\"|=:,;(){}~!.xyPARTEND_";
    std::string text;
    for (size_t n = rng() % (most + 1); n > 0; --n) {
        text += alphabet[rng() % alphabet.size()];
    }
    return text;
}

// A value as a hand-written file may give it: bare, in apostrophes or in double quotes.
std::string randomValue(std::mt19937& rng) {
    const std::string text = randomText(rng, 8);
    switch (rng() % 3) {
    case 0:
        return text.empty() ? "''" : text;
    case 1:
        return "'" + text + "'";
    default:
        return "\"" + text + "\"";
    }
}

std::string randomTable(std::mt19937& rng) {
    std::string t = "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'P'\n";
    t += "G=" + randomValue(rng) + "\n";
    t += ":K | O(OPT=" + randomValue(rng) + ") = I ;\n";
    for (int row = 0; row < 2; ++row) {
        t += " " + randomValue(rng) + " | " + randomValue(rng);
        if (rng() % 2) {
            t += "(" + randomText(rng, 4) + ")";
        }
        t += " = " + randomValue(rng) + " : A" + std::to_string(row) + " = " + randomValue(rng) +
             "\n";
    }
    return t + "END_PART\nEND.\n";
}

} // namespace

// What `vok format` writes to standard output reads back as the table it read, or nothing is
// written and the texts that cannot be written are named as a save names them.
TEST_F(FormatCommand, StandardOutputReadsBackTheSameTableOrIsRefusedInTheUsersWords) {
    std::mt19937 rng(29);
    int written = 0, refused = 0;
    std::vector<std::string> inputs = {
        // A global value that is a pair of quotes, which the writer would write bare.
        "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'P'\nG='\"\"'\n:K = I;\n 'k' = 'i'\nEND_PART\nEND.\n",
    };
    for (int i = 0; i < 3000; ++i) {
        inputs.push_back(randomTable(rng));
    }
    for (const std::string& input : inputs) {
        const std::string path = file("in.vok", input);
        VokLoadedTable before;
        theParseErrorList.RemoveAll();
        if (!before.list.LoadFile(path.c_str())) {
            continue; // not a table: the reader's business
        }
        SCOPED_TRACE(input);
        const int outcome = formatReadsBackOrIsRefused(path, before.list);
        ASSERT_GE(outcome, 0);
        (outcome == 0 ? written : refused) += 1;
    }
    EXPECT_GT(written, 100);
    EXPECT_GT(refused, 0);
}

namespace {

std::string modelText(CVokPartList& list) {
    std::ostringstream out;
    list.Write(out);
    return out.str();
}

} // namespace

// Random models, wild ones too, as the editor holds them. A model a save may write reads back
// as itself from the writer's text, and `vok format` (to standard output and in place) writes
// that text again; a model a save refuses is named in the user's words, and whatever the
// reader makes of its raw text is formatted to read back the same or refused in those words.
// VOK_FORMAT_ROUNDTRIP_SEEDS sets how many models (VOK_FORMAT_ROUNDTRIP_FIRST the first seed),
// for longer runs by hand.
TEST_F(FormatCommand, RandomModelsReadBackThroughFormatOrAreRefusedInTheUsersWords) {
    const RandomSeeds seeds = VokRandomSeeds("VOK_FORMAT_ROUNDTRIP", 300);
    int writable = 0, unsavable = 0, unsavableRead = 0, formatRefused = 0;
    for (unsigned seed = seeds.first; seed < seeds.end(); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        VokLoadedTable model;
        RandomTable(seed, /*wild=*/true).fill(model.list);
        const std::string text = modelText(model.list);
        const std::vector<CVokCheckProblem> problems = VokFindUnsavableTexts(model.list);
        const std::string path = file("in.vok", text);
        const std::string link = dir + "/link.vok";
        fs::remove(link);
        VokLoadedTable loadedBack;
        theParseErrorList.RemoveAll();
        const bool loaded = loadedBack.list.LoadFile(path.c_str()) != 0;
        loadedBack.list.GetParser().Close();

        if (problems.empty()) {
            ++writable;
            ASSERT_TRUE(loaded) << text;
            const std::vector<CVokTableChange> changes =
                VokCompareTables(model.list, loadedBack.list);
            ASSERT_TRUE(changes.empty()) << firstChange(changes) << "\n" << text;
            ASSERT_EQ(run({"format", path}), 0) << err;
            EXPECT_EQ(out, text);
            EXPECT_EQ(run({"format", "--check", path}), 0) << err;
            // In place by rename, and by rewriting a file of two names.
            ASSERT_EQ(run({"format", "-i", path}), 0) << err;
            EXPECT_EQ(read(path), text);
            ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
            file("in.vok", text + "\n\n");
            EXPECT_EQ(run({"format", "--check", link}), 1) << err;
            ASSERT_EQ(run({"format", "-i", link}), 0) << err;
            EXPECT_EQ(read(path), text);
            continue;
        }
        ++unsavable;
        for (const CVokCheckProblem& p : problems) {
            const std::string said = p.text.str();
            EXPECT_NE(said.find("cannot be saved"), std::string::npos) << said;
            EXPECT_EQ(said.find("Syntax error"), std::string::npos) << said;
        }
        if (!loaded) {
            continue; // the raw text is not a table: nothing for format to keep
        }
        ++unsavableRead;
        SCOPED_TRACE(text);
        const int outcome = formatReadsBackOrIsRefused(path, loadedBack.list);
        ASSERT_GE(outcome, 0);
        const std::string formatted = out;
        formatRefused += outcome;
        // In place, the same text or the same refusal, the file as it was.
        ASSERT_EQ(run({"format", "-i", path}), outcome) << err;
        EXPECT_EQ(read(path), outcome == 0 ? formatted : text);
    }
    // Both sides of the rule are reached.
    EXPECT_GT(writable, static_cast<int>(seeds.count) / 10);
    EXPECT_GT(unsavable, static_cast<int>(seeds.count) / 10);
    std::cout << "[ models ] " << seeds.count << " from seed " << seeds.first << ": " << writable
              << " written, " << unsavable << " refused by a save, of whose raw texts "
              << unsavableRead << " read and " << formatRefused << " were refused by format\n";
}
