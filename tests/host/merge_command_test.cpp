/*
 * Runs vok merge on small edits of one base table and checks its exit status, messages and written
 * file. A case edits the base twice, as ours and as theirs. A merge without conflicts exits 0 and
 * is judged by what vok diff or the file's text then shows; a conflict exits 1 and leaves a file
 * from which --resolve can produce either side. Refused arguments or tables exit 2. run() replaces
 * out and err, so they have to be checked before the next command, including the diff inside
 * changesSinceBase().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_fixture.h"

namespace {

class MergeCommand : public CliFixture {
protected:
    // What the merged file holds, as vok diff reports it against the base.
    std::string changesSinceBase(const std::string& merged) {
        // A file of its own, so the base a test wrote under another name stays as it is. It also
        // adds an entry to dir, which matters to a test that counts the files there.
        const std::string base = file("base-again.vok", kBase);
        // The exit status is not checked here: the callers compare the whole text, so a diff that
        // failed would show up as a mismatch.
        run({"diff", "--color=never", base, merged});
        return out;
    }
};

// One merge of two edited copies of the base table. An edit is a pair of the text to find and the
// text to put in its place; {" | 'M'", ""}, for example, takes the MAKER value out of all three
// RES rows.
struct MergeCase {
    const char* label;
    Edits ours;
    Edits theirs;
    const char* result; // clean: the changes of the merged table; else the conflict lines
};

TEST_F(MergeCommand, ChangesToDifferentThingsCombine) {
    // Results name a row by its part and key values: the RES row with '10K' and '1%' is
    // RES-10K,1%. An edit that adds a row repeats the text it is anchored to, so replacing "
    // '30K'" with a 40K row followed by " '30K'" inserts the new row in front of the old one.
    const std::vector<MergeCase> cases = {
        {"different rows",
         {{"'R-1'", "'R-9'"}},
         {{"'R-2'", "'R-8'"}},
         "part RES\n  ~ row RES-10K,1%: PN: 'R-1' -> 'R-9'\n  ~ row RES-20K,2%: PN: 'R-2' -> "
         "'R-8'\n"},
        {"different values of one row",
         {{"'R-1' | 'M'", "'R-9' | 'M'"}},
         {{"'R-1' | 'M'", "'R-1' | 'N'"}},
         "part RES\n  ~ row RES-10K,1%: PN: 'R-1' -> 'R-9'\n  ~ row RES-10K,1%: MAKER: 'M' -> "
         "'N'\n"},
        // The row's new key value renames it; it is still the row ours changed.
        {"a key value and another value of one row",
         {{"'R-1'", "'R-9'"}},
         {{"'10K'", "'11K'"}},
         "part RES\n  ~ row RES-10K,1% renamed to RES-11K,1%\n  ~ row RES-10K,1%: VALUE: '10K' -> "
         "'11K'\n  ~ row RES-10K,1%: PN: 'R-1' -> 'R-9'\n"},
        {"the same change on both sides",
         {{"'R-1'", "'R-9'"}},
         {{"'R-1'", "'R-9'"}},
         "part RES\n  ~ row RES-10K,1%: PN: 'R-1' -> 'R-9'\n"},
        {"a global and a row",
         {{"NOTE=x", "NOTE=y"}},
         {{"'C-1'", "'C-2'"}},
         "part RES\n  ~ global NOTE: 'x' -> 'y'\npart CAP\n  ~ row CAP-1U: PN: 'C-1' -> 'C-2'\n"},
        {"a row removed, another changed",
         {{"'R-3'", "'R-7'"}},
         {{" '20K' | '2%'(!) = 'R-2' | 'M'\n", ""}},
         "part RES\n  ~ row RES-30K,2%: PN: 'R-3' -> 'R-7'\n  - row RES-20K,2%\n"},
        {"rows added on both sides",
         {{" '30K'", " '40K' | '5%'(!) = 'R-4' | 'M'\n '30K'"}},
         {{"'R-3' | 'M'\n", "'R-3' | 'M'\n '50K' | '5%'(!) = 'R-5' | 'M'\n"}},
         "part RES\n  + row RES-40K,5%\n  + row RES-50K,5%\n"},
        {"a key renamed, a value changed",
         {{"'R-2'", "'R-8'"}},
         {{"TOL", "TOLER"}},
         "part RES\n  ~ key TOL renamed to TOLER\n  ~ row RES-20K,2%: PN: 'R-2' -> 'R-8'\n"},
        {"a column added, a row added",
         {{" '30K'", " '40K' | '5%'(!) = 'R-4' | 'M'\n '30K'"}},
         {{"PN | MAKER;", "PN | MAKER | SIZE;"}, {"| 'M'", "| 'M' | 'S'"}},
         "part RES\n  + injected SIZE = ''\n  + row RES-10K,1%: injected SIZE = 'S'\n"
         "  + row RES-20K,2%: injected SIZE = 'S'\n  + row RES-30K,2%: injected SIZE = 'S'\n"
         "  + row RES-40K,5%\n"},
        {"a part renamed, one of its rows changed",
         {{"'C-1'", "'C-2'"}},
         {{"CAP", "CAPX"}},
         "- part CAP\n+ part CAPX\n"},
        // Each side's column changes, in one header list.
        {"a column removed, another added",
         {{"PN | MAKER;", "PN;"}, {" | 'M'", ""}},
         {{"PN | MAKER;", "PN | MAKER | SIZE;"}, {"| 'M'", "| 'M' | 'S'"}},
         "part RES\n  ~ injected MAKER renamed to SIZE\n  ~ row RES-10K,1%: MAKER: 'M' -> 'S'\n"
         "  ~ row RES-20K,2%: MAKER: 'M' -> 'S'\n  ~ row RES-30K,2%: MAKER: 'M' -> 'S'\n"},
        // The removal takes the column out of every row, theirs' row with it.
        {"a column removed, a row removed",
         {{"PN | MAKER;", "PN;"}, {" | 'M'", ""}},
         {{" '20K' | '2%'(!) = 'R-2' | 'M'\n", ""}},
         "part RES\n  - injected MAKER = ''\n  - row RES-10K,1%: injected MAKER = 'M'\n"
         "  - row RES-30K,2%: injected MAKER = 'M'\n  - row RES-20K,2%\n"},
        // A new column's default value is no change of the row theirs removed.
        {"a column added with the header's value, a row removed",
         {{" '20K' | '2%'(!) = 'R-2' | 'M'\n", ""}},
         {{"PN | MAKER;", "PN | MAKER | SIZE;"}, {"| 'M'", "| 'M' | ''"}},
         "part RES\n  + injected SIZE = ''\n  + row RES-10K,1%: injected SIZE = ''\n"
         "  + row RES-30K,2%: injected SIZE = ''\n  - row RES-20K,2%\n"},
        {"a part added, another removed",
         {{"PART 'CAP'\n:VALUE = PN;\n '1U'(!) = 'C-1'\nEND_PART\n", ""}},
         {{"END.\n", "PART 'IND'\n:VALUE = PN;\n '1M'(!) = 'L-1'\nEND_PART\nEND.\n"}},
         "- part CAP\n+ part IND\n"},
    };
    const std::string base = file("base.vok", kBase);
    for (const MergeCase& c : cases) {
        // The cases share their file names, so the label is what tells which one failed.
        SCOPED_TRACE(c.label);
        const std::string ours = file("ours.vok", edited(c.ours));
        const std::string theirs = file("theirs.vok", edited(c.theirs));
        const std::string merged = dir + "/merged.vok";
        // This has to stop the test on failure: merged.vok from the previous case would still be
        // there, and the checks below would read that one.
        ASSERT_EQ(run({"merge", base, ours, theirs, "-o", merged}), 0) << out << err;
        EXPECT_EQ(changesSinceBase(merged), c.result);
        // Written as vok format writes it.
        const std::string text = read(merged);
        // format prints the table to standard output, and the comparison is byte for byte, so a
        // merge must leave nothing for the formatter to change.
        ASSERT_EQ(run({"format", merged}), 0);
        EXPECT_EQ(out, text);
    }
}

// A renamed part renames its rows; they are not changed by that, so theirs may remove one.
TEST_F(MergeCommand, APartRenamedOnOneSideTakesTheRowChangesOfTheOther) {
    const Edits renamed = {{"'RES'", "'RESX'"}};
    const Edits removed = {{" '20K' | '2%'(!) = 'R-2' | 'M'\n", ""}, {"'R-3'", "'R-7'"}};
    // The expected table has both lists applied to the base. They touch different text, so the
    // order in which they are joined does not matter.
    Edits both = renamed;
    both.insert(both.end(), removed.begin(), removed.end());
    const std::string base = file("base.vok", kBase);
    const std::string merged = dir + "/merged.vok";
    // Merged both ways round, since the result must not depend on which side renamed the part.
    // Theirs removes RES-20K,2% while ours calls that row RESX-20K,2%, and the two still have to
    // be matched.
    for (const auto& [ours, theirs] : {std::pair{renamed, removed}, std::pair{removed, renamed}}) {
        ASSERT_EQ(run({"merge", base, file("ours.vok", edited(ours)),
                       file("theirs.vok", edited(theirs)), "-o", merged}),
                  0)
            << out << err;
        // Exit status 0 from diff means that it found no difference between the tables, so no text
        // needs to be compared here.
        EXPECT_EQ(run({"diff", file("expected.vok", edited(both)), merged}), 0) << out;
    }
}

// Each case changes one thing on each side: resolving for a side gives that side's table.
TEST_F(MergeCommand, TwoChangesToOneThingAreConflictsThatResolveToEitherSide) {
    // The row in a conflict line is named by ours' key values where ours has them: 10K changed to
    // 12K and 11K is reported as RES-12K,1%. Where ours dropped the TOL column, theirs' new value
    // fills the name, as in RES-20K,5%.
    const std::vector<MergeCase> cases = {
        {"one value changed differently",
         {{"'R-1'", "'R-9'"}},
         {{"'R-1'", "'R-8'"}},
         "CONFLICT part RES, row RES-10K,1%, PN: base 'R-1', ours 'R-9', theirs 'R-8'\n"},
        {"a key value changed differently",
         {{"'10K'", "'12K'"}},
         {{"'10K'", "'11K'"}},
         "CONFLICT part RES, row RES-12K,1%, VALUE: base '10K', ours '12K', theirs '11K'\n"},
        {"a row changed and removed",
         {{"'R-2'", "'R-8'"}},
         {{" '20K' | '2%'(!) = 'R-2' | 'M'\n", ""}},
         "CONFLICT part RES, row RES-20K,2%: base present, ours changed, theirs removed\n"},
        {"a row removed and changed",
         {{" '20K' | '2%'(!) = 'R-2' | 'M'\n", ""}},
         {{"'R-2'", "'R-8'"}},
         "CONFLICT part RES, row RES-20K,2%: base present, ours removed, theirs changed\n"},
        {"a key renamed differently",
         {{"TOL", "TOLA"}},
         {{"TOL", "TOLB"}},
         "CONFLICT part RES, key columns: base VALUE, TOL, ours VALUE, TOLA, theirs VALUE, TOLB\n"},
        {"a global changed differently",
         {{"NOTE=x", "NOTE=y"}},
         {{"NOTE=x", "NOTE=z"}},
         "CONFLICT part RES, NOTE: base 'x', ours 'y', theirs 'z'\n"},
        {"a part changed and removed",
         {{"'C-1'", "'C-2'"}},
         {{"PART 'CAP'\n:VALUE = PN;\n '1U'(!) = 'C-1'\nEND_PART\n", ""}},
         "CONFLICT part CAP: base present, ours changed, theirs removed\n"},
        // A change to what the other side removed: a value in a column, or a column's name.
        {"an injected column removed, one of its values changed",
         {{"PN | MAKER;", "PN;"}, {" | 'M'", ""}},
         {{"'R-2' | 'M'", "'R-2' | 'N'"}},
         "CONFLICT part RES, row RES-20K,2%, MAKER: base 'M', ours (none), theirs 'N'\n"},
        {"an injected value changed, its column removed",
         {{"'R-2' | 'M'", "'R-2' | 'N'"}},
         {{"PN | MAKER;", "PN;"}, {" | 'M'", ""}},
         "CONFLICT part RES, row RES-20K,2%, MAKER: base 'M', ours 'N', theirs (none)\n"},
        {"a key column removed, one of its values changed",
         {{" | TOL(OPT)", ""}, {" | '1%'", ""}, {" | '2%'", ""}},
         {{"'2%'(!) = 'R-2'", "'5%'(!) = 'R-2'"}},
         "CONFLICT part RES, row RES-20K,5%, TOL: base '2%', ours (none), theirs '5%'\n"},
        {"a column renamed, removed",
         {{"PN | MAKER;", "PN | MAKER2;"}},
         {{"PN | MAKER;", "PN;"}, {" | 'M'", ""}},
         "CONFLICT part RES, MAKER column: base 'MAKER', ours 'MAKER2', theirs (none)\n"},
        {"a row added differently on both sides",
         {{" '30K'", " '40K' | '5%'(!) = 'R-4' | 'M'\n '30K'"}},
         {{" '30K'", " '40K' | '5%'(!) = 'R-5' | 'M'\n '30K'"}},
         "CONFLICT part RES, row RES-40K,5%: base (none), ours added, theirs added differently\n"},
    };
    const std::string base = file("base.vok", kBase);
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Not passed to the merge. It holds the same table as merged.vok, which the merge
        // overwrites, and serves below as the expected result of resolving for ours.
        const std::string ours = file("ours.vok", edited(c.ours));
        const std::string theirs = file("theirs.vok", edited(c.theirs));
        // As git's driver: the result goes into the file given as ours.
        const std::string merged = file("merged.vok", edited(c.ours));
        // Without -o the result replaces the file in the second position. The status is 1 although
        // a file was written, because a conflict is left in it.
        EXPECT_EQ(run({"merge", base, merged, theirs}), 1) << err;
        // The whole output is compared, so a second conflict line from the same case would fail
        // it.
        EXPECT_EQ(out, c.result);
        EXPECT_NE(err.find("1 conflict"), std::string::npos) << err;
        const std::string conflicted = read(merged);
        // The leading line break requires the conflict to be recorded at the start of a line,
        // below at least one other line.
        EXPECT_NE(conflicted.find("\n" + std::string(c.result)), std::string::npos) << conflicted;
        EXPECT_EQ(run({"check", "-q", merged}), 1);
        // Both sides are resolved from the same conflicted file, which is why the result goes to a
        // separate path.
        for (const auto& [side, expected] :
             {std::pair{"ours", ours}, std::pair{"theirs", theirs}}) {
            SCOPED_TRACE(side);
            const std::string resolved = dir + "/resolved.vok";
            // Stops the test on failure, as resolved.vok could still hold the table of the other
            // side or of an earlier case.
            ASSERT_EQ(run({"merge", "--resolve", side, merged, "-o", resolved}), 0) << err;
            EXPECT_EQ(run({"diff", expected, resolved}), 0) << out;
            EXPECT_EQ(run({"check", "-q", resolved}), 0) << out;
        }
        // Resolving with -o must leave its input untouched.
        EXPECT_EQ(read(merged), conflicted);
    }
}

// A row may hold one added name twice; the two are told apart by their order.
TEST_F(MergeCommand, ARepeatedAddedPropertyMergesByItsPlace) {
    // Puts two properties called A on the 10K row, in place of its POWER property.
    const std::string base =
        file("base.vok", edited({{"POWER = '1W'", "A = 'first' , A = 'second'"}}));
    // Writes a table that differs from the base only in the two values of A, given in their order.
    const auto side = [&](const char* name, const char* first, const char* second) {
        return file(name, edited({{"POWER = '1W'",
                                   std::string("A = '") + first + "' , A = '" + second + "'"}}));
    };
    const std::string merged = dir + "/merged.vok";
    // Ours changes the second A to 'x' and theirs the first to 'y'. Matched by place these are
    // separate changes, so the merge is clean and gives 'y' followed by 'x'.
    ASSERT_EQ(run({"merge", base, side("ours.vok", "first", "x"), side("theirs.vok", "y", "second"),
                   "-o", merged}),
              0)
        << out << err;
    EXPECT_NE(read(merged).find(": A = 'y' , A = 'x'\n"), std::string::npos) << read(merged);

    // Now both sides change the second A, one to 'x' and one to 'z'. The conflict must quote
    // 'second' as its base value, not 'first'.
    EXPECT_EQ(run({"merge", base, side("ours.vok", "first", "x"), side("theirs.vok", "first", "z"),
                   "-o", merged}),
              1);
    EXPECT_EQ(out, "CONFLICT part RES, row RES-10K,1%, A: base 'second', ours 'x', theirs 'z'\n");
}

// Nothing of either side is lost: the file keeps every clean change, ours' value at the
// conflict and, at its top, the conflict with the tables that let a resolution take theirs.
TEST_F(MergeCommand, AConflictedResultKeepsTheCleanChangesOfBothSides) {
    const std::string base = file("base.vok", kBase);
    // Each side has one change of its own, NOTE here and 'C-1' in theirs, next to the value 'R-1'
    // that both change.
    const std::string ours = file("ours.vok", edited({{"'R-1'", "'R-9'"}, {"NOTE=x", "NOTE=y"}}));
    const std::string theirs = file("theirs.vok", edited({{"'R-1'", "'R-8'"}, {"'C-1'", "'C-2'"}}));
    const std::string merged = dir + "/merged.vok";
    // --keep-conflicts, which the result now always does, is still taken.
    ASSERT_EQ(run({"merge", "--keep-conflicts", "--name", "tables/rc.vok", base, ours, theirs, "-o",
                   merged}),
              1)
        << err;
    // The message has to use the name given with --name rather than the path of the file written.
    EXPECT_NE(err.find("'tables/rc.vok'"), std::string::npos) << err;
    // The four are base, ours, theirs and merged. The count has to come before changesSinceBase()
    // and the resolutions, which add files to dir.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 4) << "a file beside";
    const std::string text = read(merged);
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // file begins with the marker line.
    EXPECT_EQ(text.rfind("<<<<<<< vok merge: 1 unresolved conflict(s) in tables/rc.vok;", 0), 0u)
        << text;

    ASSERT_EQ(run({"check", merged}), 1);
    EXPECT_EQ(out.substr(0, out.find('\n') + 1),
              merged + ":2: error: unresolved merge conflict: part RES, row RES-10K,1%, PN: base "
                       "'R-1', ours 'R-9', theirs 'R-8' (resolve with: vok merge "
                       "--resolve ours|theirs FILE)\n");
    // Every other command refuses the file and says how to resolve it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"diff", base, merged},
          {"merge", base, merged, theirs, "-o", dir + "/again.vok"}}) {
        // The conflicted file is tried as the second table of a diff and as ours in a new merge.
        // Both exit 2, the status for input that cannot be used, rather than the 1 that reports
        // differences or conflicts.
        EXPECT_EQ(run(args), 2);
        EXPECT_NE(err.find("holds unresolved merge conflicts"), std::string::npos) << err;
    }

    const std::string byOurs = dir + "/by-ours.vok";
    // Goes to another file and comes first, because the resolution for theirs below overwrites
    // merged and takes the conflict section with it.
    ASSERT_EQ(run({"merge", "--resolve", "ours", merged, "-o", byOurs}), 0) << err;
    EXPECT_EQ(changesSinceBase(byOurs), "part RES\n  ~ global NOTE: 'x' -> 'y'\n"
                                        "  ~ row RES-10K,1%: PN: 'R-1' -> 'R-9'\n"
                                        "part CAP\n  ~ row CAP-1U: PN: 'C-1' -> 'C-2'\n");
    // In place, as after git's merge.
    ASSERT_EQ(run({"merge", "--resolve", "theirs", merged}), 0) << err;
    // Only the value in conflict follows the chosen side: PN is now 'R-8', while NOTE keeps ours'
    // clean change and CAP-1U still has theirs'.
    EXPECT_EQ(changesSinceBase(merged), "part RES\n  ~ global NOTE: 'x' -> 'y'\n"
                                        "  ~ row RES-10K,1%: PN: 'R-1' -> 'R-8'\n"
                                        "part CAP\n  ~ row CAP-1U: PN: 'C-1' -> 'C-2'\n");
}

// A hand edit made to the conflicted file before the resolution stays, where theirs did not
// change the same thing.
TEST_F(MergeCommand, ResolvingForTheirsKeepsEditsMadeSinceTheMerge) {
    const std::string base = file("base.vok", kBase);
    const std::string merged = file("merged.vok", edited({{"'R-1'", "'R-9'"}}));
    ASSERT_EQ(run({"merge", base, merged, file("theirs.vok", edited({{"'R-1'", "'R-8'"}}))}), 1);
    std::string text = read(merged);
    // The last match is needed, since the tables recorded at the top of the file contain 'R-3'
    // too. The merged table comes after them, and the edit is meant for that one.
    text.replace(text.rfind("'R-3'"), 5, "'R-7'");
    file("merged.vok", text);
    ASSERT_EQ(run({"merge", "--resolve", "theirs", merged}), 0) << err;
    // 'R-8' comes from the resolution and 'R-7' from the hand edit. Simply restoring the recorded
    // table of theirs would have lost the second.
    EXPECT_EQ(changesSinceBase(merged), "part RES\n  ~ row RES-10K,1%: PN: 'R-1' -> 'R-8'\n"
                                        "  ~ row RES-30K,2%: PN: 'R-3' -> 'R-7'\n");
}

// A file with no recorded conflicts and one whose record is damaged are refused with different
// messages, both with status 2.
TEST_F(MergeCommand, ResolveRefusesAFileWithoutOrWithADamagedConflictSection) {
    const std::string clean = file("clean.vok", kBase);
    EXPECT_EQ(run({"merge", "--resolve", "ours", clean}), 2);
    EXPECT_NE(err.find("no merge conflicts are recorded in it"), std::string::npos) << err;

    const std::string merged = file("merged.vok", edited({{"'R-1'", "'R-9'"}}));
    ASSERT_EQ(run({"merge", file("base.vok", kBase), merged,
                   file("theirs.vok", edited({{"'R-1'", "'R-8'"}}))}),
              1);
    // The first END_PART in the file belongs to the recorded base; the 9 characters erased are
    // that word and its line break.
    std::string text = read(merged);
    // The recorded base cut short: its size no longer matches.
    text.erase(text.find("END_PART"), 9);
    file("merged.vok", text);
    EXPECT_EQ(run({"merge", "--resolve", "theirs", merged}), 2);
    EXPECT_NE(err.find("its merge conflict section is damaged"), std::string::npos) << err;
    // A refused resolution in place must not have written anything to the file.
    EXPECT_EQ(read(merged), text);
    EXPECT_EQ(run({"check", merged}), 1);
    EXPECT_NE(out.find(":1: error: unresolved merge conflicts: its merge conflict section is "
                       "damaged"),
              std::string::npos)
        << out;
}

TEST_F(MergeCommand, UsageErrorsAndUnreadableTablesExitTwoAndWriteNothing) {
    const std::string base = file("base.vok", kBase);
    // The table breaks off after its PART line, with no column header and no END_PART.
    const std::string refused = file("refused.vok", "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'X'\n");
    const std::string merged = dir + "/merged.vok";
    // The first eight are wrong in their arguments: too few or too many tables, an option without
    // its value, an option or a side that is not accepted. The last two are well formed but name a
    // missing and a refused table, and they are the ones that give merged as the output.
    const std::vector<std::vector<std::string>> cases = {
        {"merge", base, base},
        {"merge", base, base, base, base},
        {"merge", base, base, base, "-o"},
        {"merge", "--theirs", base, base, base},
        {"merge", "--resolve", "mine", base},
        {"merge", "--resolve", "ours"},
        {"merge", "--resolve", "ours", base, base},
        {"merge", base, base, base, "--name"},
        {"merge", base, dir + "/missing.vok", base, "-o", merged},
        {"merge", base, base, refused, "-o", merged},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        EXPECT_EQ(run(args), 2);
        EXPECT_FALSE(err.empty());
        // No case may create the output, so nothing is removed between them; a file left by one
        // would also fail those after it.
        EXPECT_FALSE(std::filesystem::exists(merged));
    }
}

} // namespace
