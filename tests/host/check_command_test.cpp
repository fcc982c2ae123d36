/*
 * Runs the check command over small part tables written into a test folder and pins its exit
 * status, text output and JSON output. The tests call the command in process with string streams:
 * check takes the command's own way, checkByModel the way that writes a scratch file, and both
 * hand back a CommandRun. Expected text is put together from a problem line and summary, while
 * JSON output is parsed by json before its fields are compared. Exit status 0 means that all files
 * passed, 1 that one was refused or failed, and 2, which outranks 1, a usage error or a file that
 * could not be read or checked. The last test repeats the basic statuses with the real executable.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "../vok/check/test_files.h"
#include "cli/check_command.h"
#include "cli/commands.h"
#include "json_value.h"

namespace fs = std::filesystem;

namespace {

// A table that must pass without a single problem, since the summaries built on it count 0 errors.
// It mixes an optional key, a double-quoted value that holds an apostrophe, and a property added
// to one row. Its text is longer than 100 bytes, which the file size test relies on.
const char* const kGood = "FILE_TYPE = MULTI_PHYS_TABLE;\n"
                          "\n"
                          "PART 'RES_0805'\n"
                          "CLASS=DISCRETE\n"
                          "\n"
                          "{====}\n"
                          ":VALUE  | TOL(OPT)   = PART_NUMBER ;\n"
                          "{====}\n"
                          " '10K'  | '1%'(!)    = 'R-1001'\n"
                          " '4.7K' | '5%'(ALT)  = \"R'2\" : POWER = '0.125W'\n"
                          "\n"
                          "END_PART\n"
                          "\n"
                          "END.\n";

// Header line 3 declares no key property.
const char* const kNoKeys = "FILE_TYPE = MULTI_PHYS_TABLE;\n"
                            "PART 'NOKEYS'\n"
                            ": = PN ;\n"
                            " = 'a'\n"
                            "END_PART\n"
                            "END.\n";

struct CommandRun {
    // The exit status; runVok stores -1 here when the process did not exit normally.
    int status;
    std::string out;
    // Stays empty for runs of the real executable, whose standard error is discarded.
    std::string err;
};

CommandRun check(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = VokCheckCommand(args, out, err);
    return {status, out.str(), err.str()};
}

// As the editor checks before a save, with a scratch file, for every file.
CommandRun checkByModel(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = VokCheckCommandBy(VokCheckPath::model, args, out, err);
    return {status, out.str(), err.str()};
}

// A parse failure is recorded with the parser's message and the text, and an empty value is
// returned so that the test goes on. EXPECT is needed here because gtest's ASSERT macros work only
// in functions that return void.
JsonValue json(const std::string& text) {
    std::string error;
    std::optional<JsonValue> v = ParseJson(text, &error);
    EXPECT_TRUE(v.has_value()) << error << "\n" << text;
    return v.value_or(JsonValue());
}

class CheckCommand : public TestFolder {
protected:
    // Counts what lies in the test folder. A test that wrote one table and still finds 1
    // afterwards knows that no scratch file was left beside it.
    size_t entries() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {}));
    }
};

// Builds the summary line. Only the word "file" gets its plural here; rest brings the further
// counts and the error total, worded by the caller. For example, summary(3, 1, 0, 0, ", 2
// unreadable; 0 errors") gives "3 files checked: 1 passed, 0 failed, 0 refused, 2 unreadable; 0
// errors".
std::string summary(int files, int passed, int failed, int refused, const std::string& rest) {
    return std::to_string(files) + (files == 1 ? " file" : " files") +
           " checked: " + std::to_string(passed) + " passed, " + std::to_string(failed) +
           " failed, " + std::to_string(refused) + " refused" + rest + "\n";
}

TEST_F(CheckCommand, GoodFilePrintsOnlyTheSummary) {
    const std::string good = file("good.vok", kGood);
    const CommandRun r = check({good});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, summary(1, 1, 0, 0, "; 0 errors"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(entries(), 1u); // the scratch file is gone
    // With -q the summary goes too, so a table without problems prints nothing at all.
    EXPECT_EQ(check({"-q", good}).out, "");
}

// The reader's words as a sentence, at the line it names, in the form editors jump to.
TEST_F(CheckCommand, RefusedFileListsEachProblemAtItsLine) {
    const std::string bad = file("bad.vok", kNoKeys);
    const CommandRun r = check({bad});
    EXPECT_EQ(r.status, 1);
    // A refused file counts under refused, not under failed, which is kept for tables that load
    // but do not pass their check.
    EXPECT_EQ(r.out, bad + ":3: error: PPT NOKEYS has no key properties (header line 3)\n" +
                         summary(1, 0, 0, 1, "; 1 error"));
    EXPECT_EQ(entries(), 1u);
}

// A NUL byte would cut the value it stands in: the file is refused, naming its line, in both
// output forms.
TEST_F(CheckCommand, FileWithANulByteIsRefusedWithItsLine) {
    const std::string bad =
        file("nul.vok", std::string("FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'P'\n:K = I ;\n 'a") +
                            '\0' + "b'(!) = 'c'\nEND_PART\nEND.\n");
    const CommandRun r = check({bad});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(" NUL byte on line 4 (byte 4 of the line): a part table is text and "
                         "cannot hold NUL bytes\n"),
              std::string::npos)
        << r.out;
    // Held by value: the parsed document is a temporary that is gone after this statement, so a
    // reference into it would dangle.
    const JsonValue f = json(check({"--format=json", bad}).out)["files"][0];
    EXPECT_EQ(f["status"].s, "refused");
    ASSERT_EQ(f["problems"].items.size(), 1u);
    EXPECT_EQ(f["problems"][0]["code"].n, 28);
    EXPECT_EQ(f["problems"][0]["line"].n, 4);
}

TEST_F(CheckCommand, SeveralFilesInOrderThenOneSummary) {
    const std::string good = file("good.vok", kGood);
    const std::string bad = file("bad.vok", kNoKeys);
    const std::string dup = file("dup.vok", "FILE_TYPE = MULTI_PHYS_TABLE;\n"
                                            "PART 'A'\n"
                                            "CLASS=1\n"
                                            "CLASS=2\n"
                                            ":K = PN ;\n"
                                            " 'x' = 'a'\n"
                                            " 'y' = 'b'\n"
                                            " 'y' = 'c'\n"
                                            "END_PART\n"
                                            "END.\n");
    const std::string problems =
        bad + ":3: error: PPT NOKEYS has no key properties (header line 3)\n" + dup +
        ":4: error: Duplicate global property CLASS found for PPT A\n" + dup +
        ":8: error: Ppt part name A-y for ppt A is not unique (line 8)\n";
    // The same good file is given twice and counted twice: 4 files, 2 passed, 2 refused. The
    // errors add up over the files, 1 from bad and 2 from dup.
    const CommandRun r = check({good, bad, dup, good});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, problems + summary(4, 2, 0, 2, "; 3 errors"));
    // The option stands between file names here and still applies to the whole run. It drops the
    // summary but keeps the problem lines and the exit status.
    const CommandRun quiet = check({good, bad, "-q", dup, good});
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.out, problems);
}

TEST_F(CheckCommand, UnreadableFilesExitTwoAndTheOthersAreStillChecked) {
    const std::string good = file("good.vok", kGood);
    const std::string missing = (dir / "missing.vok").string();
    // This device exists and can be opened, but reading it never reaches an end, so it has to be
    // turned down by its file type and not by reading it.
    const std::string device = "/dev/zero";
    const CommandRun r = check({missing, good, device});
    EXPECT_EQ(r.status, 2);
    // Unreadable files add to the number of files but not to failed, refused or the error total;
    // their reasons go to the error stream.
    EXPECT_EQ(r.out, summary(3, 1, 0, 0, ", 2 unreadable; 0 errors"));
    EXPECT_NE(r.err.find("cannot read '" + missing + "'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cannot read '/dev/zero': not a regular file"), std::string::npos)
        << r.err;
}

TEST_F(CheckCommand, UsageErrorsExitTwo) {
    const std::string good = file("good.vok", kGood);
    // In order: no arguments, a format but no file, a format option without its value, two unknown
    // formats in both spellings, and two unknown options. Where a good file is given as well, it
    // must not be checked, so the output stays empty.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--format", "json"},
        {"--format"},
        {"--format", "xml", good},
        {"--format=yaml", good},
        {"-x", good},
        {"--verbose", good},
    };
    for (const auto& args : cases) {
        // The argument count tells apart the three cases that begin with "--format": they trace as
        // "--format 2", "--format 1" and "--format 3".
        SCOPED_TRACE(args.empty() ? "(none)" : args[0] + " " + std::to_string(args.size()));
        const CommandRun r = check(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("usage: vok check"), std::string::npos) << r.err;
    }
    // After "--" a name that begins with a dash is a file.
    const CommandRun dashed = check({"--", "-missing"});
    EXPECT_EQ(dashed.status, 2);
    EXPECT_EQ(dashed.out, summary(1, 0, 0, 0, ", 1 unreadable; 0 errors"));
    EXPECT_NE(dashed.err.find("cannot read '-missing'"), std::string::npos);
}

TEST_F(CheckCommand, JsonReportsEveryFileWithItsProblems) {
    const std::string good = file("good.vok", kGood);
    const std::string bad = file("bad.vok", "FILE_TYPE = MULTI_PHYS_TABLE;\n"
                                            "PART 'A'\n"
                                            "G=1\n"
                                            "G=2\n"
                                            ":K = PN ;\n"
                                            " '' = 'a'\n"
                                            " 'x' = 'b' : PN = 'c'\n"
                                            "END_PART\n"
                                            "END.\n"
                                            "trailing\n");
    const std::string missing = (dir / "missing.vok").string();
    const CommandRun r = check({"--format", "json", good, bad, missing});
    // The refused file alone would give 1; the missing one raises the status to 2 and the overall
    // JSON status to "error".
    EXPECT_EQ(r.status, 2);
    const JsonValue v = json(r.out);
    EXPECT_EQ(v["status"].s, "error");
    ASSERT_EQ(v["files"].items.size(), 3u);

    const JsonValue& g = v["files"][0];
    EXPECT_EQ(g["path"].s, good);
    EXPECT_EQ(g["status"].s, "passed");
    EXPECT_TRUE(g["problems"].items.empty());
    EXPECT_FALSE(g.has("error"));

    const JsonValue& b = v["files"][1];
    EXPECT_EQ(b["status"].s, "refused");
    const JsonValue& problems = b["problems"];
    // An ASSERT, because the loop below indexes four problems and must not run on a shorter list.
    ASSERT_EQ(problems.items.size(), 4u) << r.out;
    struct Expected {
        int code;
        int line;
        const char* severity;
        const char* message;
        // A null pointer means that the JSON object must not have the key at all, not that it is
        // empty or null.
        const char* property;
    };
    const Expected expected[] = {
        {22, 4, "error", "Duplicate global property G found for PPT A", "G"},
        {27, 6, "error",
         "Row separator on line 6 doesn't match header: the key property 'K' is not optional and "
         "has no value",
         nullptr},
        {19, 7, "error", // the row's line, not the one after it
         "Duplicate injected property PN found on line 8 (the row on line 7 also adds it)", "PN"},
        {47, 10, "warning", "Text after END. on line 10 is ignored", nullptr},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const JsonValue& p = problems[i];
        EXPECT_EQ(p["code"].n, expected[i].code);
        EXPECT_EQ(p["line"].n, expected[i].line);
        EXPECT_EQ(p["severity"].s, expected[i].severity);
        EXPECT_EQ(p["message"].s, expected[i].message);
        if (expected[i].property != nullptr) {
            EXPECT_EQ(p["property"].s, expected[i].property);
        } else {
            EXPECT_FALSE(p.has("property"));
        }
    }
    EXPECT_EQ(problems[0]["part"].s, "A");
    // A global property belongs to the part as a whole, so the problem names the part but no row.
    EXPECT_FALSE(problems[0].has("row"));

    const JsonValue& m = v["files"][2];
    EXPECT_EQ(m["status"].s, "unreadable");
    EXPECT_NE(m["error"].s.find("cannot read"), std::string::npos);
    EXPECT_TRUE(m["problems"].items.empty());

    // The remaining two overall states: "passed" goes with exit status 0 and "failed" with 1. A
    // refused file also makes the run "failed", although its own status reads "refused".
    const CommandRun passed = check({"--format=json", good});
    EXPECT_EQ(passed.status, 0);
    EXPECT_EQ(json(passed.out)["status"].s, "passed");
    const CommandRun refused = check({"--format", "json", bad, good});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(json(refused.out)["status"].s, "failed");
}

// The reader takes an optional key value in double quotes that holds "')|", but the writer puts
// it between apostrophes, where "')" followed by "|" ends it: the file loads, and its check names
// the value that the format cannot hold. The reader's syntax error about the broken header is
// not listed: with a stand-in for the value the reader finds nothing else. The value is in the
// header, which stands on line 4 of the file, and that is the line reported; the message stays
// the check's own.
TEST_F(CheckCommand, LoadedFileThatFailsItsCheckNamesTheLineOfTheFile) {
    const std::string path = file("quote.vok", "FILE_TYPE = MULTI_PHYS_TABLE;\n"
                                               "PART 'X'\n"
                                               "{ a comment line }\n"
                                               ":VALUE(OPT=\"a')|\") = PN ;\n"
                                               " '1' = 'a'\n"
                                               "END_PART\n"
                                               "END.\n");
    const std::string message =
        "The optional value of key property 'VALUE' in part 'X' cannot be saved: it has an "
        "apostrophe followed by ')' and then '|', '=', ';' or '{'.";
    const std::string description =
        "Description: A part table file cannot hold this text as it is,\n"
        "so it would not read back the same. Change it before saving.";
    const CommandRun r = check({path});
    EXPECT_EQ(r.status, 1);
    // Text output keeps a problem on one line, so the line break inside the description turns into
    // a blank, as does the one between message and description. The JSON message further down
    // keeps both breaks.
    std::string oneLine = description;
    oneLine.replace(oneLine.find('\n'), 1, " ");
    EXPECT_EQ(r.out, path + ":4: error: " + message + " " + oneLine + "\n" +
                         summary(1, 0, 1, 0, "; 1 error"));
    EXPECT_EQ(entries(), 1u);

    const CommandRun j = check({"--format", "json", path});
    EXPECT_EQ(j.status, 1);
    const JsonValue v = json(j.out);
    EXPECT_EQ(v["status"].s, "failed");
    const JsonValue& f = v["files"][0];
    EXPECT_EQ(f["status"].s, "failed");
    ASSERT_EQ(f["problems"].items.size(), 1u);
    const JsonValue& p = f["problems"][0];
    EXPECT_EQ(p["code"].n, 500);
    EXPECT_EQ(p["line"].n, 4);
    EXPECT_EQ(p["part"].s, "X");
    EXPECT_FALSE(p.has("row"));
    EXPECT_EQ(p["message"].s, message + "\n" + description);
}

// The reader takes two parts of one name, but the tree and the commands tell parts apart by name
// in any letter case: the check fails at the second part's line, by the fast way and the model's
// alike, also when the parts are far apart in a large file.
TEST_F(CheckCommand, TwoPartsOfOneNameFailAtTheSecondPart) {
    // The header, one row and the end of a part, without its PART line. With that line each part
    // takes four lines.
    const std::string part = ":VALUE = PN ;\n '1' = 'a'\nEND_PART\n";
    std::string many;
    for (int i = 0; i < 3000; ++i) {
        many += "PART 'F" + std::to_string(i) + "'\n" + part;
    }
    struct Case {
        const char* name;
        std::string text;
        const char* second;
        const char* first;
    };
    const std::vector<Case> cases = {
        {"other case",
         "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'Res'\n" + part + "PART 'RES'\n" + part + "END.\n",
         "RES", "Res"},
        {"same case, far apart",
         "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'F7'\n" + part + many + "END.\n", "F7", "F7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file("same.vok", c.text);
        // The line of the second part: the first PART line after the first part's.
        const size_t firstPart = c.text.find("PART '");
        const std::string secondLine = "PART '" + std::string(c.second) + "'";
        // Starting one character later skips the first part's own line, which in the second case
        // has the same text. The closing apostrophe in the pattern keeps 'F7' from matching 'F70'.
        const size_t second = c.text.find(secondLine, firstPart + 1);
        // A line's number is one more than the count of line breaks before it.
        const int line =
            1 + static_cast<int>(std::count(
                    c.text.begin(), c.text.begin() + static_cast<std::ptrdiff_t>(second), '\n'));
        const std::string expected = path + ":" + std::to_string(line) + ": error: Part '" +
                                     c.second + "' has the name of part '" + c.first +
                                     "' (letter case ignored).";
        for (const CommandRun& r : {check({path}), checkByModel({path})}) {
            EXPECT_EQ(r.status, 1);
            // rfind with position 0 looks for the text at the very start only, so this tests a
            // prefix and leaves the rest of the message open.
            EXPECT_EQ(r.out.rfind(expected, 0), 0u) << r.out;
            EXPECT_NE(r.out.find(summary(1, 0, 1, 0, "; 1 error")), std::string::npos) << r.out;
        }
    }
}

// Names and paths are bytes: whatever they hold, the JSON stays valid and says what it can.
TEST_F(CheckCommand, JsonEscapesAnyBytes) {
    // Holds one byte that is not valid UTF-8 (0xFE) and one valid two-byte character, so the path
    // field is tested for both treatments at once.
    const std::string name = std::string("bad-\xfe-\xc3\xa9.vok");
    // The part name mixes characters that JSON must escape, valid sequences of two, three and four
    // bytes, and invalid ones: a lone 0xFF, an encoded surrogate, an overlong form and a cut-off
    // sequence. The header has no key on purpose, because the name reaches the output only through
    // a problem.
    const std::string bad =
        file(name, std::string("FILE_TYPE = MULTI_PHYS_TABLE;\n"
                               "PART 'Q\"\\\x01\x1f\x7f\xff\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"
                               "\xed\xa0\x80\xc0\xaf\xe2\x82'\n"
                               ": = PN ;\n"
                               "END_PART\n"
                               "END.\n"));
    const CommandRun r = check({"--format", "json", bad});
    EXPECT_EQ(r.status, 1);
    const JsonValue v = json(r.out);
    const JsonValue& f = v["files"][0];
    // Bytes that are no UTF-8 read as the code points of their values.
    EXPECT_EQ(f["path"].s, (dir / "bad-\xc3\xbe-\xc3\xa9.vok").string());
    ASSERT_FALSE(f["problems"].items.empty()) << r.out;
    // Valid sequences come through unchanged, while each byte of an invalid one becomes a
    // character of its own. So 0xFF turns into U+00FF, written C3 BF, and ED A0 80 turns into
    // three characters, written C3 AD, C2 A0 and C2 80.
    EXPECT_EQ(f["problems"][0]["part"].s,
              "Q\"\\\x01\x1f\x7f\xc3\xbf\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"
              "\xc3\xad\xc2\xa0\xc2\x80\xc3\x80\xc2\xaf\xc3\xa2\xc2\x82");
    // JSON does not allow raw control characters inside strings. The parser might accept one, so
    // the raw output is searched as well.
    EXPECT_EQ(r.out.find('\x01'), std::string::npos);
    EXPECT_NE(r.out.find("\\u0001"), std::string::npos);

    // Text mode prints the bytes as they are.
    const CommandRun text = check({bad});
    EXPECT_NE(text.out.find("\xff\xc3\xa9"), std::string::npos);
}

// Restores the file size limit and the signal that exceeding it raises.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        // Ignored before the limit is lowered, because the signal's default action ends the
        // process. Once it is ignored, a write past the limit fails with EFBIG, which the command
        // can report.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        // Only the soft limit is lowered. An unprivileged process may raise that again up to the
        // hard limit, but could not undo a lowered hard limit.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back first and the signal handling second, so the default action is never in
    // force while the small limit still holds.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_before{};
    void (*m_signal)(int);
};

// The model's way writes a scratch file beside the table; the command's own way needs none, so
// a table that passes passes however little room there is, and one that fails is checked the
// model's way, scratch file and all.
TEST_F(CheckCommand, ScratchFileThatCannotBeWrittenWholeFailsTheFile) {
    const std::string good = file("good.vok", kGood);
    // This text is itself just 90 bytes long, so the failure expected below depends on the scratch
    // text being longer than the table it was read from.
    const std::string quote = file("quote.vok", "FILE_TYPE = MULTI_PHYS_TABLE;\n"
                                                "PART 'X'\n"
                                                ":VALUE(OPT=\"a')|\") = PN ;\n"
                                                " '1' = 'a'\n"
                                                "END_PART\n"
                                                "END.\n");
    // The runs are stored here and judged after the block. The limit holds for the whole process,
    // so output of the test program that goes to a file could hit it too.
    CommandRun model, modelJson, fast, failing;
    {
        FileSizeLimit limit(100);
        model = checkByModel({good});
        modelJson = checkByModel({"--format", "json", good});
        fast = check({good});
        failing = check({quote});
    }
    // The scratch file is named after the table with ".chk" added, so the expected message holds
    // the path twice: once as the place of the problem and once inside the quotes.
    const std::string notWritten = ": error: Could not write temporary file '";
    const std::string rest = ".chk' completely: File too large. No checks performed; the table "
                             "counts as not checked.\n";
    EXPECT_EQ(model.status, 1);
    EXPECT_EQ(model.out, good + notWritten + good + rest + summary(1, 0, 1, 0, "; 1 error"));
    EXPECT_EQ(modelJson.status, 1);
    EXPECT_EQ(json(modelJson.out)["files"][0]["status"].s, "failed");
    EXPECT_EQ(fast.status, 0);
    EXPECT_EQ(fast.out, summary(1, 1, 0, 0, "; 0 errors"));
    EXPECT_EQ(failing.status, 1);
    // The reason given is the failed write and not the apostrophe in the optional value, because
    // the second check, made the model's way, stops before it can look at the table.
    EXPECT_EQ(failing.out, quote + notWritten + quote + rest + summary(1, 0, 1, 0, "; 1 error"));
    // The two tables and nothing else: scratch files that were written in part are removed as
    // well.
    EXPECT_EQ(entries(), 2u);
}

// Here the scratch file cannot even be created, since 252 + 4 = 256 bytes exceeds the usual limit
// of 255 for a file name. That counts as not checked with status 2, unlike the scratch file cut
// short in the test above, which fails the table with status 1.
TEST_F(CheckCommand, NoPlaceForTheScratchFileIsAnErrorNotAPass) {
    // A name of 252 bytes is a file name, with ".chk" it is too long for any folder.
    const std::string longPath = file(std::string(252, 'm'), kGood);
    const CommandRun r = checkByModel({longPath});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, summary(1, 0, 0, 0, ", 1 not checked; 0 errors"));
    EXPECT_NE(r.err.find("Could not write temporary file. No checks performed."), std::string::npos)
        << r.err;
    const CommandRun j = checkByModel({"--format", "json", longPath});
    EXPECT_EQ(j.status, 2);
    const JsonValue v = json(j.out);
    EXPECT_EQ(v["status"].s, "error");
    EXPECT_EQ(v["files"][0]["status"].s, "not-checked");

    // The command's own way has no scratch file to place.
    const CommandRun fast = check({"--format", "json", longPath});
    EXPECT_EQ(fast.status, 0);
    EXPECT_EQ(json(fast.out)["files"][0]["status"].s, "passed");
}

// The real executable, for its exit statuses and its standard output.
CommandRun runVok(const std::string& args) {
    // The shell splits args, so callers put paths in single quotes, and a path must not hold an
    // apostrophe itself.
    const std::string command = std::string(VOK_EXE) + " " + args + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    size_t n;
    // Reads until the program closes its output. Closing the pipe sooner could end a program that
    // is still writing and so change its status.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    // pclose gives a wait status, not the exit status itself, so it has to be unpacked. A program
    // ended by a signal has no exit status and is reported as -1, which no expectation here
    // accepts.
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, ""};
}

TEST_F(CheckCommand, ExecutableExitStatuses) {
    const std::string good = file("good.vok", kGood);
    const std::string bad = file("bad.vok", kNoKeys);
    EXPECT_EQ(runVok("check '" + good + "'").status, 0);
    EXPECT_EQ(runVok("check '" + good + "'").out, summary(1, 1, 0, 0, "; 0 errors"));
    // VOK_VERSION has to be a string literal, since it is joined with its neighbours at compile
    // time.
    EXPECT_EQ(runVok("--version").out, "vok " VOK_VERSION "\n");
    EXPECT_EQ(runVok("check '" + good + "' '" + bad + "'").status, 1);
    // A missing file gives 2 here as well, while the refused file one line up gives 1.
    EXPECT_EQ(runVok("check '" + good + "' '" + (dir / "none").string() + "'").status, 2);
    EXPECT_EQ(runVok("check").status, 2);
    EXPECT_EQ(runVok("check --format csv '" + good + "'").status, 2);
    const CommandRun j = runVok("check --format json '" + good + "' '" + bad + "'");
    EXPECT_EQ(j.status, 1);
    EXPECT_EQ(json(j.out)["files"].items.size(), 2u);
}

} // namespace
