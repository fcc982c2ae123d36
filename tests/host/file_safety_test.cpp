#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../vok/file/kill_seam.h"
#include "../vok/file/random_table.h"
#include "cli/loaded_table.h"
#include "cli_fixture.h"
#include "vok/file/safe_save.h"

namespace fs = std::filesystem;

namespace {

class FileSafety : public CliFixture {
protected:
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& e : fs::directory_iterator(dir)) {
            all.push_back(e.path().filename().string());
        }
        std::sort(all.begin(), all.end());
        return all;
    }

    // Runs the vok executable in a child whose files may grow to limit bytes at most; the exit
    // status (or 128 + the signal) and its standard error.
    std::pair<int, std::string> runLimited(const std::vector<std::string>& args, rlim_t limit) {
        const std::string errPath = dir + "/../" + fs::path(dir).filename().string() + ".err";
        const pid_t child = ::fork();
        if (child == 0) {
            const int errFd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(errFd, 2);
            const rlimit r{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &r);
            std::vector<char*> argv{const_cast<char*>(VOK_EXE)};
            for (const std::string& a : args) {
                argv.push_back(const_cast<char*>(a.c_str()));
            }
            argv.push_back(nullptr);
            ::execv(VOK_EXE, argv.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string text = read(errPath);
        fs::remove(errPath);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), text};
    }
};

// Nothing opens a FIFO (or a device) to wait for a writer that never comes: every command that
// reads a table, a CSV or JSON file refuses it at once.
TEST_F(FileSafety, FifosAndDevicesAreRefusedAsNotRegularFilesByEveryCommand) {
    const std::string fifo = dir + "/x.vok";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string good = file("good.vok", kBase);
    const std::string csvFifo = dir + "/rows.csv";
    const std::string jsonFifo = dir + "/in.json";
    ASSERT_EQ(::mkfifo(csvFifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(jsonFifo.c_str(), 0600), 0);
    const std::string csv = file("ok.csv", "VALUE,TOL,PN,MAKER\n10K,1%,R-1,M\n");
    const std::vector<std::vector<std::string>> commands = {
        {"format", fifo},
        {"format", "-i", fifo},
        {"check", fifo},
        {"check", good, fifo},
        {"export", fifo},
        {"diff", fifo, good},
        {"diff", good, fifo},
        {"merge", good, fifo, good, "-o", dir + "/out.vok"},
        {"merge", good, good, fifo},
        {"import", jsonFifo, "-o", dir + "/out.vok"},
        {"import", csvFifo, "--part", "RES", "--into", good},
        {"import", csv, "--part", "RES", "--into", fifo},
        {"format", "/dev/zero"},
    };
    for (const auto& args : commands) {
        std::string line;
        for (const std::string& a : args) {
            line += a + " ";
        }
        SCOPED_TRACE(line);
        EXPECT_EQ(run(args), 2) << err;
        EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(dir + "/out.vok"));
    }
    EXPECT_EQ(read(good), kBase);
}

// `vok format -i` of a hard-linked table killed while it writes the table in place: the next
// command, whichever name it is given, finds the table whole in its new text and says so.
TEST_F(FileSafety, TheNextCommandCompletesARewriteInPlaceThatAKillCutShort) {
    for (const char* next : {"t.vok", "link.vok"}) {
        SCOPED_TRACE(next);
        fs::remove_all(dir);
        fs::create_directory(dir);
        const std::string path = file("t.vok", kBase);
        const std::string link = dir + "/link.vok";
        ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
        ASSERT_EQ(run({"format", path}), 0) << err;
        const std::string formatted = out;
        ASSERT_NE(formatted, kBase);

        const pid_t child = ::fork();
        if (child == 0) {
            // Killed at its fourth write or flush: the record of the new text is written and
            // flushed with its folder, the table itself half written.
            kill_seam::KillAtCall(4);
            std::ostringstream o, e;
            VokRunCommand({"format", "-i", path}, o, e);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child was not killed";
        const std::string torn = read(path);
        ASSERT_NE(torn, kBase);
        ASSERT_NE(torn, formatted);

        EXPECT_EQ(run({"check", dir + "/" + next}), 0) << err;
        EXPECT_NE(err.find("left half rewritten by a Vok process that was stopped; the rewrite "
                           "is now complete"),
                  std::string::npos)
            << err;
        EXPECT_EQ(read(path), formatted);
        EXPECT_EQ(read(link), formatted);
        EXPECT_EQ(names(), (std::vector<std::string>{"link.vok", "t.vok"}));
        EXPECT_EQ(run({"check", path}), 0);
        EXPECT_EQ(err.find("rewritten"), std::string::npos) << "said once: " << err;
    }
}

// A random table of generations of RandomTable, each generation's parts named apart, until its
// text has at least least bytes; written with a blank line after every line, so that formatting
// changes it.
std::string randomLooseTable(unsigned seed, size_t least) {
    VokLoadedTable table;
    std::string text;
    for (unsigned round = 0; round == 0 || text.size() < least; ++round) {
        const int before = table.list.GetList(0)->GetCount();
        RandomTable(seed * 7919 + round).fill(table.list);
        for (int p = before; p < table.list.GetList(0)->GetCount(); ++p) {
            CVokDocPartObj* part = VokAsPart(table.list.GetObjAt(p, 0));
            part->SetName(CString(part->GetName().str() + "_g" + std::to_string(round)));
            part->InitRowIteration();
            while (CVokDocRowObj* row = part->GetNextRow()) {
                row->UpdateName();
            }
        }
        // Only now and then: writing is what costs.
        if (round % 256 == 0 || least < 4096) {
            std::ostringstream out;
            table.list.Write(out);
            text = out.str();
        }
    }
    std::string loose;
    for (char c : text) {
        loose += c;
        if (c == '\n') {
            loose += '\n';
        }
    }
    return loose;
}

// `vok format -i` of random hard-linked tables, killed at each of its writes and flushes in
// turn: after every kill the next `vok check`, by either name, finds the old text or the new
// one, never a torn one, and nothing is left beside them. Every eighth table spans several of
// the rewrite's pieces. VOK_KILL_SEEDS sets how many tables (VOK_KILL_FIRST the first seed),
// for longer runs by hand.
TEST_F(FileSafety, AKillAtAnyWriteOfFormatInPlaceLeavesOldOrNewTextForRandomTables) {
    const RandomSeeds seeds = VokRandomSeeds("VOK_KILL", 12);
    int kills = 0, torn = 0;
    for (unsigned seed = seeds.first; seed < seeds.end(); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string oldText = randomLooseTable(seed, seed % 8 == 0 ? (5u << 19) : 0);
        const std::string path = file("t.vok", oldText);
        ASSERT_EQ(run({"format", path}), 0) << err;
        const std::string newText = out;
        ASSERT_NE(newText, oldText);
        for (int n = 1;; ++n) {
            SCOPED_TRACE("killed at call " + std::to_string(n));
            fs::remove_all(dir);
            fs::create_directory(dir);
            file("t.vok", oldText);
            const std::string link = dir + "/link.vok";
            ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
            const pid_t child = ::fork();
            if (child == 0) {
                kill_seam::KillAtCall(n);
                std::ostringstream o, e;
                ::_exit(VokRunCommand({"format", "-i", path}, o, e));
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            if (!WIFSIGNALED(status)) {
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
                EXPECT_EQ(read(path), newText);
                EXPECT_EQ(read(link), newText);
                EXPECT_EQ(names(), (std::vector<std::string>{"link.vok", "t.vok"}));
                EXPECT_GT(n, 3) << "the rewrite made too few writes to be killed between them";
                break;
            }
            ++kills;
            const std::string left = read(path);
            const bool wasTorn = left != oldText && left != newText;
            torn += wasTorn;
            // Alternate the name the next command is given.
            EXPECT_EQ(run({"check", n % 2 != 0 ? link : path}), 0) << err;
            const std::string after = read(path);
            EXPECT_TRUE(after == oldText || after == newText) << after.size();
            if (wasTorn) {
                EXPECT_EQ(after, newText);
                EXPECT_NE(err.find("the rewrite is now complete"), std::string::npos) << err;
            }
            EXPECT_EQ(read(link), after);
            EXPECT_EQ(names(), (std::vector<std::string>{"link.vok", "t.vok"}));
            ASSERT_LT(n, 200) << "format -i never finished";
        }
    }
    // A kill at the first write of the file leaves it torn, unless the new text begins with the
    // old text's half (an empty table).
    EXPECT_GE(torn, static_cast<int>(seeds.count) / 2) << "too few kills fell into the rewrite";
    std::cout << "[ kills ] " << seeds.count << " tables from seed " << seeds.first << ": " << kills
              << " kills, " << torn << " left torn and completed\n";
}

// Under a file size limit a write fails with EFBIG, which is reported; the process is not killed
// by SIGXFSZ, and nothing is left beside the table.
TEST_F(FileSafety, AFileSizeLimitFailsTheWriteWithItsMessageAndLeavesNothing) {
    std::string big = "FILE_TYPE=MULTI_PHYS_TABLE\nPART 'R'\n:VALUE=PN\n";
    for (int i = 0; i < 400; ++i) {
        big += "'" + std::to_string(i) + "'(!)=   'P-" + std::to_string(i) + "'\n";
    }
    big += "END_PART\nEND.\n";
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "in place, for its second link" : "by a new copy");
        fs::remove_all(dir);
        fs::create_directory(dir);
        const std::string path = file("big.vok", big);
        if (linked) {
            ASSERT_EQ(::link(path.c_str(), (dir + "/link.vok").c_str()), 0);
        }
        const auto [status, text] = runLimited({"format", "-i", path}, 4096);
        EXPECT_EQ(status, 2) << text;
        EXPECT_NE(text.find("File too large"), std::string::npos) << text;
        EXPECT_NE(text.find("unchanged"), std::string::npos) << text;
        EXPECT_EQ(read(path), big);
        // The check of a table that passes writes nothing.
        EXPECT_EQ(runLimited({"check", "-q", path}, 4096).first, 0);
        EXPECT_EQ(names(), linked ? (std::vector<std::string>{"big.vok", "link.vok"})
                                  : std::vector<std::string>{"big.vok"});
    }
}

} // namespace

namespace {

// kBase with the table of a second file after its END., as `cat a.vok b.vok` gives it.
std::string withTail() {
    return std::string(kBase) + "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'IC'\n:K = PN;\n 'x' = 'y'\n" +
           "END_PART\nEND.\n";
}
constexpr int kTailLine = 15;

} // namespace

// `vok check` warns of text after END. in every file that has some, at its line, and passes it;
// `vok format` says it leaves it out.
TEST_F(FileSafety, CheckWarnsOfTextAfterEndInEveryFile) {
    const std::string a = file("a.vok", withTail());
    const std::string b = file("b.vok", std::string(kBase) + "{ a comment }\nmore text\n");
    const std::string clean = file("c.vok", kBase);
    // Formatted to standard output, the table leaves that text out, and says so.
    EXPECT_EQ(run({"format", a}), 0) << err;
    EXPECT_EQ(err, a + ": warning: Text after END. on line " + std::to_string(kTailLine) +
                       " is ignored; the formatted table leaves it out\n");
    EXPECT_EQ(run({"check", a, clean, b}), 0) << err;
    EXPECT_EQ(out, a + ":" + std::to_string(kTailLine) + ": warning: Text after END. on line " +
                       std::to_string(kTailLine) + " is ignored\n" + b +
                       ":16: warning: Text after END. on line 16 is ignored\n"
                       "3 files checked: 3 passed, 0 failed, 0 refused; 0 errors, 2 warnings\n");
}

// What writes a table back does not drop the text after its END. unless told to.
TEST_F(FileSafety, WritingATableBackRefusesToDropTextAfterEndUnlessTold) {
    const std::string rows = "VALUE,TOL,PN,MAKER,POWER\n10K,1%,R-1,M,1W\n";
    const struct {
        const char* label;
        std::vector<std::string> args; // T: the table with text after END.
        std::string written;           // the file that is written, T when empty
    } cases[] = {
        {"format -i", {"format", "-i", "T"}, ""},
        {"merge into ours", {"merge", "BASE", "T", "BASE"}, ""},
        {"merge -o, theirs has it", {"merge", "BASE", "BASE", "T", "-o", "OUT"}, "OUT"},
        {"import --into", {"import", "ROWS", "--part", "RES", "--into", "T"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const bool drop : {false, true}) {
            const std::string t = file("t.vok", withTail());
            const std::string base = file("base.vok", kBase);
            const std::string csv = file("rows.csv", rows);
            const std::string outPath = dir + "/out.vok";
            std::filesystem::remove(outPath);
            std::vector<std::string> args;
            for (const std::string& a : c.args) {
                args.push_back(a == "T"      ? t
                               : a == "BASE" ? base
                               : a == "ROWS" ? csv
                               : a == "OUT"  ? outPath
                                             : a);
            }
            if (drop) {
                args.push_back("--drop-ignored");
            }
            const int status = run(args);
            const std::string written = c.written.empty() ? t : outPath;
            if (!drop) {
                EXPECT_EQ(status, 1) << err;
                EXPECT_NE(err.find(t + ":" + std::to_string(kTailLine) +
                                   ": warning: Text after END. on line " +
                                   std::to_string(kTailLine) + " is ignored\n"),
                          std::string::npos)
                    << err;
                EXPECT_NE(err.find("--drop-ignored"), std::string::npos) << err;
                EXPECT_EQ(read(t), withTail());
                EXPECT_FALSE(std::filesystem::exists(outPath));
            } else {
                EXPECT_EQ(status, 0) << err;
                EXPECT_EQ(read(written).find("PART 'IC'"), std::string::npos) << read(written);
                EXPECT_NE(read(written).find("PART 'RES'"), std::string::npos);
            }
        }
    }
}
