/*
 * Runs the real git on a temporary repository that uses the built program as diff command, text
 * conversion and merge driver, and checks what git prints, its exit status and what the work tree
 * and the commits then hold. Git and shell lines both end in one spawn helper, which replaces the
 * text in output at each call, so a result has to be checked or copied before the next one; run()
 * fills out and err instead. The fixtures build a new repository for each test. The last tests
 * take their hook and command lines from the manual's HTML page, so a change to that page can fail
 * them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "cli_fixture.h"

extern char** environ;

namespace {

// Tries each PATH entry in turn. For "/bin:/usr/bin" (13 characters) the first end is 4 and gives
// "/bin/git"; then start is 5, no colon follows, so std::min turns npos into 13 and gives
// "/usr/bin/git"; start becomes 14 and the loop ends.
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
        initRepository();
        // A skip or a failed ASSERT in initRepository() returns from that function alone, so its
        // outcome has to be looked at here before git is used again.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // Git puts the table's path in the repository for %P and the names of temporary files for
        // %O (base), %A (ours) and %B (theirs); it takes the merged text from the %A file when the
        // driver ends.
        const std::vector<std::vector<std::string>> settings = {
            {"diff.vok.command", VOK_EXE " diff"},
            {"merge.vok.name", "part tables"},
            {"merge.vok.driver", VOK_EXE " merge --name %P %O %A %B"},
        };
        for (const auto& s : settings) {
            ASSERT_EQ(git({"config", s[0], s[1]}), 0) << output;
        }
        // The attributes tie *.vok to the settings above. They are written before the base commit,
        // which adds them, so every branch made from it has them.
        file("repo/.gitattributes", "*.vok diff=vok merge=vok\n");
        commit(kBase, "base");
    }

    // An empty repository with a committer and none of the user's or machine's settings.
    void initRepository() {
        CliFixture::SetUp();
        if (!onPath("git")) {
            GTEST_SKIP() << "git is not installed (scripts/setup.sh installs it)";
        }
        // repo is set before git init creates the directory, which is why git() leaves out -C for
        // init. The branch is named here because later steps check out "main", whatever git's
        // default is.
        repo = dir + "/repo";
        ASSERT_EQ(git({"init", "-q", "-b", "main", repo}), 0) << output;
        ASSERT_EQ(git({"config", "user.name", "Vok Test"}), 0) << output;
        ASSERT_EQ(git({"config", "user.email", "vok@example.invalid"}), 0) << output;
    }

    // Runs git with args in the repository (no shell between); output gets what it printed.
    int git(std::vector<std::string> args) {
        // -C is an option of git itself, so it has to stand before the subcommand; "git" is then
        // put in front of both.
        if (!repo.empty() && args[0] != "init") {
            args.insert(args.begin(), {"-C", repo});
        }
        args.insert(args.begin(), "git");
        return spawn(std::move(args));
    }

    // Runs a command line through the shell in the repository, as a user types it, with vok
    // on the path as the built program.
    int shell(const std::string& line) {
        const std::string bin = dir + "/bin";
        std::filesystem::create_directories(bin);
        std::error_code ignored;
        // From the second call on the link is already there, and that error is the one ignored.
        std::filesystem::create_symlink(VOK_EXE, bin + "/vok", ignored);
        // The directory and the line travel as $1 and $2, so neither needs quoting here. eval then
        // parses the line as typed, with its quotes and leading assignments such as
        // GIT_EXTERNAL_DIFF="vok diff"; the && keeps it from running outside the repository.
        return spawn({"sh", "-c", "cd \"$1\" && eval \"$2\"", "sh", repo, line}, bin);
    }

    // Runs args[0] from the path (with pathFirst before it) in git's test environment; output
    // gets both its streams.
    int spawn(std::vector<std::string> args, const std::string& pathFirst = "") {
        // The pointers lead into args, which is taken by value, so the strings live and stay in
        // place until the child has been started.
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        std::vector<std::string> env = {
            "HOME=" + dir, "GIT_CONFIG_NOSYSTEM=1", "GIT_CONFIG_GLOBAL=/dev/null",
            "LC_ALL=C",    "GIT_PAGER=cat",         "PAGER=cat"};
        // The rest of the environment is copied without the names set above and without any GIT_
        // variable: an inherited GIT_DIR, for one, would send git to another repository.
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string_view v(*e);
            // substr(5) cuts off "PATH=": with pathFirst "/t/bin", "PATH=/usr/bin" becomes
            // "PATH=/t/bin:/usr/bin". With an empty pathFirst the entry falls to the next branch
            // and is copied as it is.
            if (v.starts_with("PATH=") && !pathFirst.empty()) {
                env.push_back("PATH=" + pathFirst + ":" + std::string(v.substr(5)));
            } else if (!v.starts_with("HOME=") && !v.starts_with("GIT_") &&
                       !v.starts_with("LC_ALL=") && !v.starts_with("PAGER=")) {
                env.emplace_back(v);
            }
        }
        // Pointers are taken only once env is complete, since a push_back may move the strings.
        std::vector<char*> envp;
        for (std::string& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        // The log lies beside the repository, not in it, so git status does not list it as
        // untracked.
        const std::string log = dir + "/git-output";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        // This has to follow the open of stream 1: stream 2 then shares its file position, and
        // neither stream overwrites the other's text.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        const int spawned =
            posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            output = "cannot start " + args[0];
            return -1;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        output = read(log);
        // A child ended by a signal has no exit status and gives -1, as one that could not be
        // started does.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Stages the whole work tree, so other files a test has written go into the same commit.
    // Something must differ from the last commit, since git commit fails when there is nothing to
    // commit.
    void commit(const std::string& text, const std::string& message) {
        file("repo/table.vok", text);
        ASSERT_EQ(git({"add", "-A"}), 0) << output;
        ASSERT_EQ(git({"commit", "-q", "-m", message}), 0) << output;
    }

    // Two branches from the base, each with its own edit; then theirs merged into ours.
    int mergeBranches(const Edits& ours, const Edits& theirs) {
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. Both
        // branches get a commit after the base, so git has to make a true merge and cannot
        // fast-forward; main stays checked out and is therefore "ours".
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
    // Git aborts when an external diff command exits with anything but 0, so this also shows that
    // the command does not return to git the status 1 it gives for differences when run directly.
    ASSERT_EQ(git({"diff"}), 0) << output;
    EXPECT_EQ(output, "diff --vok a/table.vok b/table.vok\n"
                      "part RES\n  ~ row RES-10K,1%: PN: 'R-1' -> 'R-9'\n");

    // With textconv a line diff of the formatted tables: one line, not a reflowed part.
    ASSERT_EQ(git({"config", "--unset", "diff.vok.command"}), 0) << output;
    // The command had to be unset first, because git diff prefers an external command to a text
    // conversion.
    ASSERT_EQ(git({"config", "diff.vok.textconv", VOK_EXE " format"}), 0) << output;
    ASSERT_EQ(git({"diff", "-U0"}), 0) << output;
    // The row's own leading blank follows the - or + sign. The new line comes straight after the
    // old one, so no neighbouring row changed with it.
    EXPECT_NE(output.find("\n- '10K' | '1%'(!)    = 'R-1' | 'M'   : POWER = '1W'\n"
                          "+ '10K' | '1%'(!)    = 'R-9' | 'M'   : POWER = '1W'\n"),
              std::string::npos)
        << output;
}

TEST_F(GitDriver, BranchesThatTouchDifferentRowsMergeWithoutAHandEdit) {
    ASSERT_EQ(mergeBranches({{"'R-1'", "'R-9'"}}, {{"'R-2'", "'R-8'"}, {"NOTE=x", "NOTE=y"}}), 0)
        << output;
    const std::string base = file("base.vok", kBase);
    // Status 1 means that differences were found. The list is compared whole, so an edit that was
    // lost, or one that neither side made, would fail here.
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
        // Only the 'R-1' cell is changed by both sides, to different values. NOTE is changed by
        // ours alone and 'C-1' by theirs alone, so those two must merge cleanly.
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
        // For an unmerged path the index holds the base as stage 1, ours as stage 2 and theirs as
        // stage 3.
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
        // The chosen side decides only the value in conflict; the NOTE and CAP changes are
        // expected for both parameters.
        EXPECT_EQ(out, std::string("part RES\n  ~ global NOTE: 'x' -> 'y'\n"
                                   "  ~ row RES-10K,1%: PN: 'R-1' -> ") +
                           (side == "ours" ? "'R-9'" : "'R-8'") +
                           "\npart CAP\n  ~ row CAP-1U: PN: 'C-1' -> 'C-2'\n");
    }
}

// With --name %P the driver's messages name the table, not git's temporary copy of ours.
TEST_F(GitDriver, TheMergeDriversMessagesNameTheTablesPath) {
    // The edit takes away the only key property of a part, so the reader refuses our side, the one
    // the driver gets under a temporary name.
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
    // &amp; comes last: undone first, it would turn "&amp;lt;" into "&lt;" and the next step would
    // make that "<".
    for (const auto& [entity, c] : std::vector<std::pair<std::string, std::string>>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
        for (size_t at = hook.find(entity); at != std::string::npos; at = hook.find(entity, at)) {
            hook.replace(at, entity.size(), c);
        }
    }
    // Git finds the hook by this name and ignores it unless it is executable, hence the chmod.
    const std::string hookPath = file("repo/.git/hooks/pre-commit", hook + "\n");
    ASSERT_EQ(chmod(hookPath.c_str(), 0755), 0);
    // The hook runs the vok on the PATH: this build's.
    struct PathGuard {
        // Copied as the guard is created, before the setenv below; the destructor puts it back on
        // every return from the test, a failed ASSERT included.
        std::string old = std::getenv("PATH");
        ~PathGuard() { setenv("PATH", old.c_str(), 1); }
    } path;
    const std::string exe = VOK_EXE;
    setenv("PATH", (exe.substr(0, exe.rfind('/')) + ":" + path.old).c_str(), 1);

    ASSERT_EQ(run({"format", file("t.vok", edited({{"NOTE=x", "NOTE=y"}}))}), 0);
    const std::string formatted = out;
    const std::string refused =
        "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'X'\n: = PN ;\nEND_PART\nEND.\n";
    // The refused text is staged and then hidden behind a good one in the work tree, so a hook
    // that looked at the work tree would let the commit through.
    file("repo/table.vok", refused);
    EXPECT_EQ(git({"add", "table.vok"}), 0) << output;
    file("repo/table.vok", formatted); // what is staged counts
    EXPECT_NE(git({"commit", "-q", "-m", "refused"}), 0);
    EXPECT_NE(output.find("table.vok:3: error: PPT X has no key properties"), std::string::npos)
        << output;
    // This text can be read but is not in the standard layout, so it gets past the first check of
    // the hook and must fail on the second.
    file("repo/table.vok", edited({{"NOTE=x", "NOTE=y"}}));
    EXPECT_EQ(git({"add", "table.vok"}), 0) << output;
    EXPECT_NE(git({"commit", "-q", "-m", "not formatted"}), 0);
    EXPECT_NE(output.find("table.vok is not formatted"), std::string::npos) << output;
    file("repo/table.vok", formatted);
    EXPECT_EQ(git({"add", "table.vok"}), 0) << output;
    EXPECT_EQ(git({"commit", "-q", "-m", "good"}), 0) << output;
}

INSTANTIATE_TEST_SUITE_P(ResolvedFor, GitConflict, ::testing::Values("ours", "theirs"));

// The lines of the manual's git section, in order: the set-up lines and the commands, as
// written there (HTML entities undone).
std::vector<std::string> manualGitLines() {
    std::ifstream in(VOK_SOURCE_DIR "/docs/manual/command-line.html", std::ios::binary);
    const std::string html{std::istreambuf_iterator<char>(in), {}};
    // The section runs to the next h2; searching from start + 1 keeps its own heading from being
    // found again.
    const size_t start = html.find("<h2 id=\"git\">");
    const size_t end = html.find("<h2", start + 1);
    std::vector<std::string> lines;
    // Only code blocks without attributes match, so the hook's block, which has an id, is not
    // taken. When no block is left, at is npos, the largest value, and at < end is false even if
    // end is npos too.
    for (size_t at = html.find("<pre><code>", start); at < end; at = html.find("<pre><code>", at)) {
        // 11 is the length of "<pre><code>".
        at += 11;
        std::string block = html.substr(at, html.find("</code></pre>", at) - at);
        for (const auto& [entity, text] : {std::pair{"&quot;", "\""}, std::pair{"&lt;", "<"},
                                           std::pair{"&gt;", ">"}, std::pair{"&amp;", "&"}}) {
            // The search goes on after the character just put in, so "&amp;amp;" becomes "&amp;"
            // and is not undone a second time.
            for (size_t e = block.find(entity); e != std::string::npos;
                 e = block.find(entity, e + 1)) {
                block.replace(e, std::string_view(entity).size(), text);
            }
        }
        std::istringstream split(block);
        for (std::string line; std::getline(split, line);) {
            lines.push_back(line);
        }
    }
    return lines;
}

class GitManual : public GitDriver {
protected:
    // Leaves out the settings, the attributes and the base commit of GitDriver: the manual's own
    // lines have to supply the first two, and the test makes its own history.
    void SetUp() override { initRepository(); }

    void expectAll(const std::string& line, const std::vector<std::string>& parts) {
        for (const std::string& part : parts) {
            EXPECT_NE(output.find(part), std::string::npos)
                << "'" << line << "' shows no '" << part << "':\n"
                << output;
        }
    }
};

// Every git line the manual gives works as it says, in a repository whose history and work tree
// change a table, a table the reader refuses and a file that is no table.
TEST_F(GitManual, EveryLineOfTheGitSectionWorksAsDescribed) {
    const std::string refused = "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'X'\n";
    file("repo/b.vok", kBase);
    file("repo/c.txt", "one\n");
    commit(kBase, "base");
    ASSERT_EQ(git({"checkout", "-q", "-b", "feature"}), 0) << output;
    commit(edited({{"'R-1'", "'R-8'"}, {"'C-1'", "'C-2'"}}), "feature");
    ASSERT_EQ(git({"checkout", "-q", "main"}), 0) << output;
    file("repo/b.vok", refused);
    file("repo/c.txt", "two\n");
    commit(edited({{"'R-1'", "'R-9'"}, {"NOTE=x", "NOTE=y"}}), "main");
    // These edits stay uncommitted. So 'R-2' -> 'R-7' and "three" belong to git diff, while 'R-1'
    // -> 'R-9' and "two" belong to the commit that git log and git show print.
    file("repo/table.vok", edited({{"'R-1'", "'R-9'"}, {"NOTE=x", "NOTE=y"}, {"'R-2'", "'R-7'"}}));
    file("repo/b.vok", refused + "PART 'Y'\n");
    file("repo/c.txt", "three\n");

    const std::string refusedMessage = "is not a part table the reader accepts";
    // The manual gives git diff both before and after it sets up the text conversion; this tells
    // which output to expect.
    bool textconv = false;
    int ran = 0;
    for (const std::string& line : manualGitLines()) {
        SCOPED_TRACE(line);
        if (line.starts_with("*.")) {
            file("repo/.gitattributes", line + "\n");
            continue;
        }
        // The attributes file was written after the last commit and is untracked, so the hard
        // reset leaves it alone and the merge still finds its driver.
        if (line == "git merge feature") {
            // The merge wants the work tree the commands above looked at put back.
            ASSERT_EQ(git({"reset", "-q", "--hard"}), 0) << output;
        }
        const int status = shell(line);
        ++ran;
        if (line.starts_with("git config")) {
            EXPECT_EQ(status, 0) << output;
            textconv = textconv || line.find("textconv") != std::string::npos;
        } else if (line == "git diff" && !textconv) {
            EXPECT_EQ(status, 0) << output;
            expectAll(line, {"diff --vok a/table.vok b/table.vok\n", "PN: 'R-2' -> 'R-7'",
                             "diff --vok a/b.vok b/b.vok\n", refusedMessage, "+three"});
        } else if (line == "git log -p --ext-diff" || line == "git show --ext-diff") {
            // git log and git show call an external diff only when given --ext-diff.
            EXPECT_EQ(status, 0) << output;
            expectAll(line, {"diff --vok a/table.vok b/table.vok\n", "PN: 'R-1' -> 'R-9'",
                             "diff --vok a/b.vok b/b.vok\n", refusedMessage, "+two"});
        } else if (line == "GIT_EXTERNAL_DIFF=\"vok diff\" git diff") {
            EXPECT_EQ(status, 0) << output;
            // The variable applies to every path, so c.txt reaches vok diff as well and has to
            // come out as an ordinary line diff.
            expectAll(line, {"PN: 'R-2' -> 'R-7'", refusedMessage, "--- a/c.txt\n+++ b/c.txt\n",
                             "-two\n+three\n"});
        } else if (line == "git diff" || line == "git log -p") {
            EXPECT_TRUE(textconv);
            EXPECT_EQ(status, 0) << output;
            // The refused b.vok must appear with its raw lines, since a failed conversion would
            // end git with an error.
            expectAll(line, {line == "git diff" ? "+ '20K' | '2%'(!)    = 'R-7'"
                                                : "+ '10K' | '1%'(!)    = 'R-9'",
                             line == "git diff" ? "+PART 'Y'\n" : "+PART 'X'\n",
                             line == "git diff" ? "+three" : "+two"});
            EXPECT_EQ(output.find("diff --vok"), std::string::npos) << output;
        } else if (line == "git merge feature") {
            EXPECT_EQ(status, 1) << output;
            expectAll(line, {"CONFLICT part RES, row RES-10K,1%, PN: base 'R-1', ours 'R-9', "
                             "theirs 'R-8'",
                             "conflict(s) in 'table.vok'"});
        } else if (line == "vok merge --resolve theirs table.vok" || line == "git add table.vok" ||
                   line == "git commit --no-edit") {
            EXPECT_EQ(status, 0) << output;
        } else {
            // A line added to the manual fails here until it gets a branch of its own above.
            ADD_FAILURE() << "the manual shows a git line this test does not try: " << line;
        }
    }
    // Counts the lines run through the shell, not the attribute lines, so a command dropped from
    // the manual is noticed too.
    EXPECT_EQ(ran, 15);
    ASSERT_EQ(git({"status", "--porcelain", "--untracked-files=no"}), 0);
    EXPECT_EQ(output, "");
    ASSERT_EQ(git({"show", "HEAD:table.vok"}), 0) << output;
    ASSERT_EQ(run({"diff", "--color=never", file("base.vok", kBase), file("merged.vok", output)}),
              1);
    // Theirs wins the conflict with 'R-8', and the clean changes of both sides remain. 'R-7' is
    // absent because the reset before the merge discarded it.
    EXPECT_EQ(out, "part RES\n  ~ global NOTE: 'x' -> 'y'\n  ~ row RES-10K,1%: PN: 'R-1' -> 'R-8'\n"
                   "part CAP\n  ~ row CAP-1U: PN: 'C-1' -> 'C-2'\n");
}

} // namespace
