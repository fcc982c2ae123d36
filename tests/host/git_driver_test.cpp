#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "cli_fixture.h"

extern char** environ;

namespace {

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "";
    for (size_t start = 0; start <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        if (access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Git in a repository of its own, with no settings of the user's or the machine's.
class GitDriver : public CliFixture {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        if (!onPath("git")) {
            GTEST_SKIP() << "git is not installed (scripts/setup.sh installs it)";
        }
        repo = dir + "/repo";
        ASSERT_EQ(git({"init", "-q", "-b", "main", repo}), 0) << output;
        const std::vector<std::vector<std::string>> settings = {
            {"user.name", "Vok Test"},
            {"user.email", "vok@example.invalid"},
            {"diff.vok.command", VOK_EXE " diff"},
            {"merge.vok.name", "part tables"},
            {"merge.vok.driver", VOK_EXE " merge --name %P %O %A %B"},
        };
        for (const auto& s : settings) {
            ASSERT_EQ(git({"config", s[0], s[1]}), 0) << output;
        }
        file("repo/.gitattributes", "*.vok diff=vok merge=vok\n");
        commit(kBase, "base");
    }

    // Runs git with args in the repository (no shell between); output gets what it printed.
    int git(std::vector<std::string> args) {
        if (!repo.empty() && args[0] != "init") {
            args.insert(args.begin(), {"-C", repo});
        }
        args.insert(args.begin(), "git");
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        std::vector<std::string> env = {"HOME=" + dir, "GIT_CONFIG_NOSYSTEM=1",
                                        "GIT_CONFIG_GLOBAL=/dev/null", "LC_ALL=C"};
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string_view v(*e);
            if (!v.starts_with("HOME=") && !v.starts_with("GIT_") && !v.starts_with("LC_ALL=")) {
                env.emplace_back(v);
            }
        }
        std::vector<char*> envp;
        for (std::string& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        const std::string log = dir + "/git-output";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, "git", &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            output = "cannot start git";
            return -1;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        output = read(log);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void commit(const std::string& text, const std::string& message) {
        file("repo/table.vok", text);
        ASSERT_EQ(git({"add", "-A"}), 0) << output;
        ASSERT_EQ(git({"commit", "-q", "-m", message}), 0) << output;
    }

    // Two branches from the base, each with its own edit; then theirs merged into ours.
    int mergeBranches(const Edits& ours, const Edits& theirs) {
        EXPECT_EQ(git({"checkout", "-q", "-b", "theirs"}), 0) << output;
        commit(edited(theirs), "theirs");
        EXPECT_EQ(git({"checkout", "-q", "main"}), 0) << output;
        commit(edited(ours), "ours");
        return git({"merge", "--no-edit", "theirs"});
    }

    std::string repo, output;
};

TEST_F(GitDriver, GitDiffListsTheTableChanges) {
    file("repo/table.vok", edited({{"'R-1'", "'R-9'"}}));
    ASSERT_EQ(git({"diff"}), 0) << output;
    EXPECT_EQ(output, "diff --vok a/table.vok b/table.vok\n"
                      "part RES\n  ~ row RES-10K,1%: PN: 'R-1' -> 'R-9'\n");

    // With textconv a line diff of the formatted tables: one line, not a reflowed part.
    ASSERT_EQ(git({"config", "--unset", "diff.vok.command"}), 0) << output;
    ASSERT_EQ(git({"config", "diff.vok.textconv", VOK_EXE " format"}), 0) << output;
    ASSERT_EQ(git({"diff", "-U0"}), 0) << output;
    EXPECT_NE(output.find("\n- '10K' | '1%'(!)    = 'R-1' | 'M'   : POWER = '1W'\n"
                          "+ '10K' | '1%'(!)    = 'R-9' | 'M'   : POWER = '1W'\n"),
              std::string::npos)
        << output;
}

TEST_F(GitDriver, BranchesThatTouchDifferentRowsMergeWithoutAHandEdit) {
    ASSERT_EQ(mergeBranches({{"'R-1'", "'R-9'"}}, {{"'R-2'", "'R-8'"}, {"NOTE=x", "NOTE=y"}}), 0)
        << output;
    const std::string base = file("base.vok", kBase);
    ASSERT_EQ(run({"diff", base, repo + "/table.vok"}), 1) << err;
    EXPECT_EQ(out, "part RES\n  ~ global NOTE: 'x' -> 'y'\n"
                   "  ~ row RES-10K,1%: PN: 'R-1' -> 'R-9'\n"
                   "  ~ row RES-20K,2%: PN: 'R-2' -> 'R-8'\n");
}

// A conflict and a clean change on each side: git stops with the conflict named at the real
// path, the work tree holds the table and nothing beside it, the pre-commit check fails, and a
// resolution from the command line commits both sides' clean changes.
class GitConflict : public GitDriver, public ::testing::WithParamInterface<std::string> {};

TEST_P(GitConflict, AConflictedMergeKeepsBothSidesCleanChangesUntilResolved) {
    const std::string side = GetParam();
    {
        const Edits ours = {{"'R-1'", "'R-9'"}, {"NOTE=x", "NOTE=y"}};
        const Edits theirs = {{"'R-1'", "'R-8'"}, {"'C-1'", "'C-2'"}};
        EXPECT_NE(mergeBranches(ours, theirs), 0);
        EXPECT_NE(output.find("CONFLICT part RES, row RES-10K,1%, PN: base 'R-1', ours 'R-9', "
                              "theirs 'R-8'"),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find("conflict(s) in 'table.vok'"), std::string::npos) << output;
        EXPECT_EQ(output.find(".merge_file"), std::string::npos) << output;
        ASSERT_EQ(git({"status", "--porcelain"}), 0);
        EXPECT_EQ(output, "UU table.vok\n");
        // Git keeps its own copies of the three sides as well.
        ASSERT_EQ(git({"show", ":3:table.vok"}), 0) << output;
        EXPECT_EQ(output, edited(theirs));
        // Git's own check for left conflict markers finds the file.
        EXPECT_NE(git({"diff", "--check", "HEAD", "--", "table.vok"}), 0) << output;
        ASSERT_EQ(run({"check", repo + "/table.vok"}), 1) << out;

        ASSERT_EQ(run({"merge", "--resolve", side, repo + "/table.vok"}), 0) << err;
        ASSERT_EQ(git({"add", "table.vok"}), 0) << output;
        ASSERT_EQ(git({"commit", "-q", "--no-edit"}), 0) << output;
        ASSERT_EQ(git({"show", "HEAD:table.vok"}), 0) << output;
        const std::string committed = file("committed.vok", output);
        ASSERT_EQ(run({"diff", "--color=never", file("base.vok", kBase), committed}), 1) << err;
        EXPECT_EQ(out, std::string("part RES\n  ~ global NOTE: 'x' -> 'y'\n"
                                   "  ~ row RES-10K,1%: PN: 'R-1' -> ") +
                           (side == "ours" ? "'R-9'" : "'R-8'") +
                           "\npart CAP\n  ~ row CAP-1U: PN: 'C-1' -> 'C-2'\n");
    }
}

// With --name %P the driver's messages name the table, not git's temporary copy of ours.
TEST_F(GitDriver, TheMergeDriversMessagesNameTheTablesPath) {
    const Edits refusedOurs = {{":VALUE = PN;", ": = PN;"}};
    EXPECT_NE(mergeBranches(refusedOurs, {{"'R-1'", "'R-8'"}}), 0);
    EXPECT_NE(output.find("table.vok:11: error: PPT CAP has no key properties"), std::string::npos)
        << output;
    EXPECT_EQ(output.find(".merge_file"), std::string::npos) << output;
}

// The hook the manual shows, run by git: it checks the staged text, not the working tree's.
TEST_F(GitDriver, TheManualsPreCommitHookStopsAStagedTableThatFails) {
    std::ifstream manual(VOK_SOURCE_DIR "/docs/manual/command-line.html");
    const std::string page((std::istreambuf_iterator<char>(manual)), {});
    const std::string open = "<pre><code id=\"pre-commit-hook\">";
    const size_t from = page.find(open);
    ASSERT_NE(from, std::string::npos);
    std::string hook =
        page.substr(from + open.size(), page.find("</code></pre>", from) - from - open.size());
    for (const auto& [entity, c] : std::vector<std::pair<std::string, std::string>>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
        for (size_t at = hook.find(entity); at != std::string::npos; at = hook.find(entity, at)) {
            hook.replace(at, entity.size(), c);
        }
    }
    const std::string hookPath = file("repo/.git/hooks/pre-commit", hook + "\n");
    ASSERT_EQ(chmod(hookPath.c_str(), 0755), 0);
    // The hook runs the vok on the PATH: this build's.
    struct PathGuard {
        std::string old = std::getenv("PATH");
        ~PathGuard() { setenv("PATH", old.c_str(), 1); }
    } path;
    const std::string exe = VOK_EXE;
    setenv("PATH", (exe.substr(0, exe.rfind('/')) + ":" + path.old).c_str(), 1);

    ASSERT_EQ(run({"format", file("t.vok", edited({{"NOTE=x", "NOTE=y"}}))}), 0);
    const std::string formatted = out;
    const std::string refused =
        "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'X'\n: = PN ;\nEND_PART\nEND.\n";
    file("repo/table.vok", refused);
    EXPECT_EQ(git({"add", "table.vok"}), 0) << output;
    file("repo/table.vok", formatted); // what is staged counts
    EXPECT_NE(git({"commit", "-q", "-m", "refused"}), 0);
    EXPECT_NE(output.find("table.vok:3: error: PPT X has no key properties"), std::string::npos)
        << output;
    file("repo/table.vok", edited({{"NOTE=x", "NOTE=y"}}));
    EXPECT_EQ(git({"add", "table.vok"}), 0) << output;
    EXPECT_NE(git({"commit", "-q", "-m", "not formatted"}), 0);
    EXPECT_NE(output.find("table.vok is not formatted"), std::string::npos) << output;
    file("repo/table.vok", formatted);
    EXPECT_EQ(git({"add", "table.vok"}), 0) << output;
    EXPECT_EQ(git({"commit", "-q", "-m", "good"}), 0) << output;
}

INSTANTIATE_TEST_SUITE_P(ResolvedFor, GitConflict, ::testing::Values("ours", "theirs"));

} // namespace
