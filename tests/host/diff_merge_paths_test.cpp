#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../vok/file/random_table.h"
#include "cli/table_parts.h"
#include "cli_fixture.h"
#include "table_generator.h"
#include "vok/file/line_map.h"
#include "vok/file/part_cutter.h"

namespace {

struct Output {
    int status = 0;
    std::string out;
    std::string err;
    VokTablePath taken = VokTablePath::model;
};

Output diffBy(VokTablePath path, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    Output o;
    o.status = VokDiffCommandBy(path, args, out, err, &o.taken);
    o.out = out.str();
    o.err = err.str();
    return o;
}

// Both ways give the same report, JSON, messages and status; the way the part by part one took
// in the end.
VokTablePath expectSameDiff(const std::vector<std::string>& files) {
    VokTablePath taken = VokTablePath::parts;
    for (const char* format : {"text", "json"}) {
        SCOPED_TRACE(format);
        std::vector<std::string> args = {"--format", format};
        args.insert(args.end(), files.begin(), files.end());
        const Output model = diffBy(VokTablePath::model, args);
        const Output parts = diffBy(VokTablePath::parts, args);
        EXPECT_EQ(model.taken, VokTablePath::model);
        EXPECT_EQ(parts.status, model.status);
        EXPECT_EQ(parts.out, model.out);
        EXPECT_EQ(parts.err, model.err);
        taken = parts.taken;
    }
    return taken;
}

std::string generatedTable(const VokTableShape& shape) {
    CVokPartList list;
    VokGenerateTable(list, shape);
    std::ostringstream written;
    list.Write(written);
    theLineMap.RemoveAll();
    VokFreeParts(list);
    return written.str();
}

// The text of a random table as the model writes it, edited by the model first where editSeed
// is not 0.
std::string randomTableText(unsigned seed, bool wild, unsigned editSeed = 0) {
    CVokPartList list;
    RandomTable(seed, wild).fill(list);
    if (editSeed != 0) {
        RandomTable(editSeed, wild).edit(list);
    }
    std::ostringstream written;
    list.Write(written);
    theLineMap.RemoveAll();
    VokDeleteAllParts(list);
    return written.str();
}

// A table's text as its part blocks (the first with the FILE_TYPE line, the last with END.).
std::vector<std::string> blocksOf(const std::string& text) {
    const std::vector<size_t> starts = VokPartStarts(text);
    std::vector<std::string> blocks;
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        blocks.push_back(text.substr(starts[i], end - starts[i]));
    }
    return blocks;
}

std::string joined(const std::vector<std::string>& blocks) {
    std::string text;
    for (const std::string& b : blocks) {
        text += b;
    }
    return text;
}

void replaceFirst(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// The start of row line n (from 0) of a part block.
size_t rowLine(const std::string& block, int n) {
    size_t at = block.find("\n '");
    for (int k = 0; k < n && at != std::string::npos; ++k) {
        at = block.find("\n '", at + 1);
    }
    return at + 1;
}

std::string lineAt(const std::string& block, size_t at) {
    return block.substr(at, block.find('\n', at) + 1 - at);
}

std::string partName(const std::string& block) {
    const size_t at = block.find("PART '") + 6;
    return block.substr(at, block.find('\'', at) - at);
}

using Blocks = std::vector<std::string>;

// An edit of a table's blocks: a label and the edit.
struct Edit {
    const char* label;
    std::function<void(Blocks&)> edit;
};

// Every kind of change, on blocks of a generated table of 24 parts; tag marks what this side
// writes (a value, a row's suffix, a part's name), so that two sides' edits differ.
const std::vector<Edit>& edits(const std::string& tag) {
    static std::map<std::string, std::vector<Edit>> all;
    std::vector<Edit>& edits = all[tag];
    if (!edits.empty()) {
        return edits;
    }
    const std::string mark = tag;
    const auto copyOf = [](Blocks& b, size_t from, size_t to, const std::string& name,
                           const std::string& value) {
        std::string copy = b[from];
        replaceFirst(copy, "PART '" + partName(copy), "PART '" + name);
        if (!value.empty()) {
            replaceFirst(copy, "MPN-", value + "-");
        }
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(to), copy);
    };
    edits = {
        {"nothing", [](Blocks&) {}},
        {"a value", [mark](Blocks& b) { replaceFirst(b[3], "MPN-", mark + "-"); }},
        {"a value of the first part",
         [mark](Blocks& b) { replaceFirst(b[0], "MPN-", mark + "-"); }},
        {"a value of the last part",
         [mark](Blocks& b) { replaceFirst(b.back(), "MPN-", mark + "-"); }},
        // Wider than its column: every later part's column grows.
        {"a long value",
         [mark](Blocks& b) { replaceFirst(b[2], "MPN-", mark + "-A-MUCH-LONGER-VALUE-"); }},
        {"the FILE_TYPE line", [](Blocks& b) { replaceFirst(b[0], " = MULTI", "=MULTI"); }},
        {"a row removed",
         [](Blocks& b) {
             const size_t at = rowLine(b[4], 2);
             b[4].erase(at, lineAt(b[4], at).size());
         }},
        {"a row added",
         [mark](Blocks& b) {
             std::string row = lineAt(b[5], rowLine(b[5], 0));
             replaceFirst(row, "(!)", "(" + mark + ")");
             b[5].insert(rowLine(b[5], 1), row);
         }},
        {"rows moved",
         [](Blocks& b) {
             const size_t first = rowLine(b[6], 1);
             const std::string row = lineAt(b[6], first);
             b[6].erase(first, row.size());
             b[6].insert(rowLine(b[6], 5), row);
         }},
        {"a part removed", [](Blocks& b) { b.erase(b.begin() + 8); }},
        {"a part added", [=](Blocks& b) { copyOf(b, 9, 10, "ADDED_" + mark, ""); }},
        {"a part of one name added", [=](Blocks& b) { copyOf(b, 9, 12, "TWIN", mark); }},
        {"a part of one name added alike", [=](Blocks& b) { copyOf(b, 7, 12, "ALIKE", ""); }},
        {"a part renamed",
         [mark](Blocks& b) {
             replaceFirst(b[11], "PART '" + partName(b[11]), "PART 'RENAMED_" + mark);
         }},
        {"a part renamed and changed",
         [mark](Blocks& b) {
             replaceFirst(b[12], "PART '" + partName(b[12]), "PART 'OTHER_" + mark);
             replaceFirst(b[12], "MPN-", mark + "-");
         }},
        {"parts moved", [](Blocks& b) { std::swap(b[13], b[15]); }},
        {"parts moved and changed",
         [mark](Blocks& b) {
             std::swap(b[19], b[21]);
             replaceFirst(b[19], "MPN-", mark + "-");
             replaceFirst(b[19], "ADD_0 = '", "ADD_0 = '" + mark);
         }},
        {"a header column renamed", [](Blocks& b) { replaceFirst(b[14], "INJ_1 ", "INJ_X "); }},
        {"a global changed",
         [mark](Blocks& b) { replaceFirst(b[16], "CLASS=DISCRETE", "CLASS=" + mark); }},
        {"a part not formatted",
         [](Blocks& b) {
             for (size_t at; (at = b[17].find("  ")) != std::string::npos;) {
                 b[17].erase(at, 1);
             }
         }},
        {"line ends of Windows",
         [](Blocks& b) {
             for (size_t at = 0; (at = b[18].find('\n', at)) != std::string::npos; at += 2) {
                 b[18].insert(at, 1, '\r');
             }
         }},
        {"a part removed that the other side changed", [](Blocks& b) { b.erase(b.begin() + 3); }},
    };
    return edits;
}

using DiffMergePaths = CliFixture;

// Every kind of change, alone and all at once, either way round: the part by part way builds
// only the parts that differ and says what the model says.
TEST_F(DiffMergePaths, DiffOfEditedTablesIsTheModelsDiff) {
    const std::string text = generatedTable(VokTableShape{24, 12, 4, 3, 2, 5});
    const std::string base = file("base.vok", text);
    std::vector<Edit> all = edits("NEW");
    all.push_back({"text after END.", [](Blocks& b) { b.back() += "after\n"; }});
    Blocks together = blocksOf(text);
    ASSERT_EQ(together.size(), 24u);
    for (const Edit& e : all) {
        SCOPED_TRACE(e.label);
        Blocks blocks = blocksOf(text);
        e.edit(blocks);
        const std::string edited = file("edited.vok", joined(blocks));
        EXPECT_EQ(expectSameDiff({base, edited}), VokTablePath::parts);
        EXPECT_EQ(expectSameDiff({edited, base}), VokTablePath::parts);
        // As git's driver: the path, then each side's file, hash and mode.
        EXPECT_EQ(expectSameDiff({"t.vok", base, "1", "100644", edited, "2", "100644"}),
                  VokTablePath::parts);
    }
    // All at once: the later edits count the blocks as the earlier ones left them, so parts
    // are added, removed and moved around those changed.
    for (const Edit& e : all) {
        e.edit(together);
    }
    const std::string edited = file("all.vok", joined(together));
    EXPECT_EQ(expectSameDiff({base, edited}), VokTablePath::parts);
    EXPECT_EQ(expectSameDiff({edited, base}), VokTablePath::parts);
    EXPECT_EQ(diffBy(VokTablePath::parts, {base, edited}).status, 1);
}

// Inputs the part by part way cannot be sure of are read whole, with the same messages: a
// broken row in a part both tables share, a broken row on one side, a broken part that one side
// added, two parts of one name, a comment that holds a part line, a part line in small letters,
// a table with no part, an empty file, a missing one.
TEST_F(DiffMergePaths, DiffOfInputsReadWholeIsTheModelsDiff) {
    const std::string text = generatedTable(VokTableShape{10, 6, 3, 2, 1, 9});
    const std::string base = file("base.vok", text);
    const auto variant = [&](const char* name, const std::function<void(Blocks&)>& edit) {
        Blocks blocks = blocksOf(text);
        edit(blocks);
        return file(name, joined(blocks));
    };
    const auto broken = [](Blocks& b) { b[4].insert(rowLine(b[4], 1), " | \n"); };
    const std::string brokenBoth = variant("broken_both.vok", broken);
    const std::string brokenOther = variant("broken_other.vok", [&](Blocks& b) {
        broken(b);
        replaceFirst(b[7], "MPN-", "CHG-");
    });
    // A broken part that only one table has: it is compared with nothing, and still read.
    const std::string brokenAdded = variant("broken_added.vok", [&](Blocks& b) {
        std::string copy = b[3];
        replaceFirst(copy, "PART '" + partName(copy), "PART 'NEW");
        b.insert(b.begin() + 4, copy);
        broken(b);
    });
    const std::string twice = variant("twice.vok", [](Blocks& b) {
        replaceFirst(b[6], "PART '" + partName(b[6]), "PART '" + partName(b[2]));
    });
    const std::string comment = variant("comment.vok", [](Blocks& b) {
        b[3].insert(rowLine(b[3], 2), "{ a comment\nPART 'FAKE'\n}\n");
    });
    const std::string small =
        variant("small.vok", [](Blocks& b) { replaceFirst(b[5], "PART '", "part '"); });
    const std::string noPart = file("no_part.vok", "FILE_TYPE = MULTI_PHYS_TABLE;\nEND.\n");
    const std::string empty = file("empty.vok", "");
    const std::string missing = dir + "/missing.vok";
    for (const std::string& other :
         {brokenBoth, brokenOther, brokenAdded, twice, comment, small, noPart, empty, missing}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(expectSameDiff({base, other}), VokTablePath::model);
        EXPECT_EQ(expectSameDiff({other, base}), VokTablePath::model);
        expectSameDiff({"t.vok", other, "1", "100644", base, "2", "100644"});
    }
    EXPECT_EQ(expectSameDiff({brokenBoth, brokenBoth}), VokTablePath::model);
    EXPECT_EQ(diffBy(VokTablePath::parts, {base, brokenBoth}).status, 2);
    EXPECT_EQ(expectSameDiff({"t.vok", "/dev/null", "0", "000000", base, "2", "100644"}),
              VokTablePath::model);
}

// Random tables as the model writes them against copies edited by the model and with a few bytes
// changed: many are refused, some read as other tables. VOK_DIFF_PATHS_SEEDS=N for a longer run.
TEST_F(DiffMergePaths, DiffOfRandomEditsIsTheModelsDiff) {
    const RandomSeeds seeds = VokRandomSeeds("VOK_DIFF_PATHS", 150);
    int byParts = 0;
    for (unsigned seed = seeds.first; seed < seeds.end(); ++seed) {
        SCOPED_TRACE(seed);
        const std::string text = randomTableText(seed, seed % 3 == 0);
        std::mt19937 rng(seed);
        std::string edited = seed % 2 == 0 ? randomTableText(seed, seed % 3 == 0, seed + 7) : text;
        VokEditRandomBytes(edited, rng);
        const std::string a = file("a.vok", text);
        const std::string b = file("b.vok", edited);
        byParts += expectSameDiff({a, b}) == VokTablePath::parts ? 1 : 0;
        expectSameDiff({b, a});
    }
    // Many edited tables still read, and those take the part by part way.
    EXPECT_GT(byParts, static_cast<int>(seeds.count) / 4);
}

// Rows changed, removed, added, moved and blank lines put between them, at the start, the end and
// in the middle of parts: the part by part way reads such parts cut to the rows that differ, and
// the places of the rows it reports count those it left out.
TEST_F(DiffMergePaths, DiffOfRandomRowEditsIsTheModelsDiff) {
    // A blank line after each part's second row, on both sides: it is no row.
    Blocks withBlanks = blocksOf(generatedTable(VokTableShape{6, 10, 3, 2, 1, 4}));
    for (std::string& b : withBlanks) {
        b.insert(rowLine(b, 2), " \n");
    }
    const std::string text = joined(withBlanks);
    const std::string base = file("base.vok", text);
    int changed = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        Blocks blocks = blocksOf(text);
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            std::string& b = blocks[rng() % blocks.size()];
            int rows = 0;
            for (size_t at = b.find("\n '"); at != std::string::npos; at = b.find("\n '", at + 1)) {
                ++rows;
            }
            if (rows == 0) {
                continue;
            }
            const size_t at = rowLine(b, static_cast<int>(rng() % static_cast<unsigned>(rows)));
            const std::string row = lineAt(b, at);
            switch (rng() % 5) {
            case 0:
                if (const size_t value = row.find("= '"); value != std::string::npos) {
                    b.insert(at + value + 3, "X");
                }
                break;
            case 1:
                b.erase(at, row.size());
                break;
            case 2:
                if (const size_t suffix = row.find("(!)"); suffix != std::string::npos) {
                    b.insert(at,
                             std::string(row).replace(suffix, 3, "(N" + std::to_string(e) + ")"));
                }
                break;
            case 3: {
                b.erase(at, row.size());
                const int to = static_cast<int>(rng() % static_cast<unsigned>(rows));
                b.insert(to + 1 < rows ? rowLine(b, to) : b.find("\nEND_PART") + 1, row);
                break;
            }
            default:
                b.insert(at, rng() % 2 != 0 ? "\n" : "  \t\n");
                break;
            }
        }
        const std::string edited = file("edited.vok", joined(blocks));
        EXPECT_EQ(expectSameDiff({base, edited}), VokTablePath::parts);
        EXPECT_EQ(expectSameDiff({edited, base}), VokTablePath::parts);
        changed += diffBy(VokTablePath::model, {base, edited}).status;
    }
    EXPECT_GT(changed, 150);
}

struct Merged {
    int status = 0;
    std::string out;
    std::string err;
    std::string result; // the file written, "" for none
    VokTablePath taken = VokTablePath::model;
};

Merged mergeBy(VokTablePath path, const std::vector<std::string>& args, const std::string& output) {
    std::filesystem::remove(output);
    std::ostringstream out, err;
    Merged m;
    m.status = VokMergeCommandBy(path, args, out, err, &m.taken);
    m.out = out.str();
    m.err = err.str();
    std::ifstream in(output, std::ios::binary);
    m.result.assign(std::istreambuf_iterator<char>(in), {});
    return m;
}

// Both ways write the same table (conflicts and all), the same lines and messages, the same
// status; the part by part one's, with the way it took in the end.
Merged expectSameMerge(const std::string& dir, const std::string& base, const std::string& ours,
                       const std::string& theirs) {
    const std::string output = dir + "/merged.vok";
    const std::vector<std::string> args = {base, ours, theirs, "-o", output, "--name", "T.vok"};
    const Merged model = mergeBy(VokTablePath::model, args, output);
    const Merged parts = mergeBy(VokTablePath::parts, args, output);
    EXPECT_EQ(model.taken, VokTablePath::model);
    EXPECT_EQ(parts.status, model.status);
    EXPECT_EQ(parts.out, model.out);
    EXPECT_EQ(parts.err, model.err);
    EXPECT_EQ(parts.result, model.result);
    return parts;
}

// Each side's edits against each of the other's, as git's driver runs the merge: the part by
// part way builds only the parts theirs changed and what they meet, and writes what the whole
// merge writes.
TEST_F(DiffMergePaths, MergeOfEditedTablesIsTheModelsMerge) {
    const std::string text = generatedTable(VokTableShape{24, 12, 4, 3, 2, 5});
    const std::string base = file("base.vok", text);
    int byParts = 0;
    int conflicted = 0;
    for (const Edit& o : edits("OURS")) {
        for (const Edit& t : edits("THEIRS")) {
            SCOPED_TRACE(std::string("ours: ") + o.label + ", theirs: " + t.label);
            Blocks ob = blocksOf(text);
            Blocks tb = blocksOf(text);
            o.edit(ob);
            t.edit(tb);
            const std::string ours = file("ours.vok", joined(ob));
            const std::string theirs = file("theirs.vok", joined(tb));
            const Merged merged = expectSameMerge(dir, base, ours, theirs);
            byParts += merged.taken == VokTablePath::parts ? 1 : 0;
            conflicted += merged.status == 1;
        }
    }
    const size_t pairs = edits("OURS").size() * edits("THEIRS").size();
    // Every merge of these tables reads back; some have conflicts.
    EXPECT_EQ(byParts, static_cast<int>(pairs));
    EXPECT_GT(conflicted, 5);
}

// Marks a value of row n in every part block that has such a row and value.
void changeEveryPart(Blocks& blocks, int n, const std::string& mark) {
    for (std::string& b : blocks) {
        const size_t at = rowLine(b, n);
        if (at == 0) {
            continue;
        }
        const size_t value = lineAt(b, at).find("MPN-");
        if (value != std::string::npos) {
            b.insert(at + value + 4, mark);
        }
    }
}

// Both sides changed a row in every part, beside each kind of change: the parts merge on their
// own a batch at a time, and the result, the conflicts' order and the messages are the whole
// merge's; with the same row changed alike, in other rows, and the same value differently.
TEST_F(DiffMergePaths, MergeOfTablesChangedInEveryPartIsTheModelsMerge) {
    const std::string text = generatedTable(VokTableShape{24, 12, 4, 3, 2, 5});
    const std::string base = file("base.vok", text);
    const struct {
        const char* label;
        int oursRow, theirsRow;
        const char* oursMark;
        const char* theirsMark;
        bool conflicts;
    } modes[] = {
        {"alike", 0, 0, "SAME", "SAME", false},
        {"other rows", 0, 1, "O", "T", false},
        {"one value differently", 1, 1, "O", "T", true},
    };
    for (const auto& m : modes) {
        int conflicted = 0;
        for (const Edit& o : edits("OURS")) {
            for (const Edit& t : edits("THEIRS")) {
                SCOPED_TRACE(std::string(m.label) + ", ours: " + o.label + ", theirs: " + t.label);
                Blocks ob = blocksOf(text);
                Blocks tb = blocksOf(text);
                o.edit(ob);
                t.edit(tb);
                changeEveryPart(ob, m.oursRow, m.oursMark);
                changeEveryPart(tb, m.theirsRow, m.theirsMark);
                const std::string ours = file("ours.vok", joined(ob));
                const std::string theirs = file("theirs.vok", joined(tb));
                const Merged merged = expectSameMerge(dir, base, ours, theirs);
                EXPECT_EQ(merged.taken, VokTablePath::parts);
                // A CONFLICT line for each of the 24 parts but the few an edit took the value
                // out of on one side.
                conflicted += merged.status == 1 &&
                              std::count(merged.out.begin(), merged.out.end(), '\n') >= 20;
            }
        }
        const size_t pairs = edits("OURS").size() * edits("THEIRS").size();
        EXPECT_EQ(conflicted, m.conflicts ? static_cast<int>(pairs) : 0) << m.label;
    }
}

// Inputs the part by part way cannot be sure of are merged whole, with the same messages: a
// broken row on any side, text after END. in ours or theirs, two parts of one name, a merge
// whose result has two parts of one name, one that does not read back, an empty base.
TEST_F(DiffMergePaths, MergeOfInputsReadWholeIsTheModelsMerge) {
    const std::string text = generatedTable(VokTableShape{10, 6, 3, 2, 1, 9});
    const auto variant = [&](const char* name, const std::function<void(Blocks&)>& edit) {
        Blocks blocks = blocksOf(text);
        edit(blocks);
        return file(name, joined(blocks));
    };
    const std::string base = file("base.vok", text);
    const std::string changed =
        variant("changed.vok", [](Blocks& b) { replaceFirst(b[7], "MPN-", "CHG-"); });
    const std::string broken =
        variant("broken.vok", [](Blocks& b) { b[4].insert(rowLine(b[4], 1), " | \n"); });
    const std::string after = variant("after.vok", [](Blocks& b) { b.back() += "after\n"; });
    const std::string twice = variant("twice.vok", [](Blocks& b) {
        replaceFirst(b[6], "PART '" + partName(b[6]), "PART '" + partName(b[2]));
    });
    // Ours renames a part to the name theirs gives another one.
    const std::string oursRenamed = variant("ours_renamed.vok", [](Blocks& b) {
        replaceFirst(b[5], "PART '" + partName(b[5]), "PART 'SAME");
    });
    const std::string theirsRenamed = variant("theirs_renamed.vok", [](Blocks& b) {
        replaceFirst(b[6], "PART '" + partName(b[6]), "PART 'same");
    });
    // A global the reader takes the double quotes off, whose apostrophes then come off on reading
    // back: the merged table does not read back, though theirs did not touch the part.
    const std::string quoted = variant(
        "quoted.vok", [](Blocks& b) { replaceFirst(b[3], "CLASS=DISCRETE", "CLASS=\"'x'\""); });
    const std::string empty = file("empty.vok", "");
    const struct {
        std::string base, ours, theirs;
        VokTablePath taken;
    } cases[] = {
        {broken, changed, changed, VokTablePath::model},
        {base, broken, changed, VokTablePath::model},
        {base, changed, broken, VokTablePath::model},
        {base, after, changed, VokTablePath::model},
        {base, changed, after, VokTablePath::model},
        {after, changed, base, VokTablePath::parts},
        {base, twice, changed, VokTablePath::model},
        {base, oursRenamed, theirsRenamed, VokTablePath::model},
        {empty, changed, base, VokTablePath::model},
        {base, quoted, changed, VokTablePath::model},
        {base, changed, dir + "/missing.vok", VokTablePath::model},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base + " " + c.ours + " " + c.theirs);
        EXPECT_EQ(expectSameMerge(dir, c.base, c.ours, c.theirs).taken, c.taken);
    }
    // With --drop-ignored as well.
    const std::string output = dir + "/merged.vok";
    const std::vector<std::string> args = {base, after, changed, "-o", output, "--drop-ignored"};
    const Merged model = mergeBy(VokTablePath::model, args, output);
    const Merged parts = mergeBy(VokTablePath::parts, args, output);
    EXPECT_EQ(parts.status, model.status);
    EXPECT_EQ(parts.result, model.result);
    EXPECT_EQ(parts.err, model.err);
}

// Random tables, each side edited by the model (values, rows and parts changed, added, removed,
// renamed) and now and then a few bytes: both ways merge alike. VOK_MERGE_SEEDS=N (and
// VOK_MERGE_FIRST) for a longer run, as for the model's merge.
TEST_F(DiffMergePaths, MergeOfRandomEditsIsTheModelsMerge) {
    const RandomSeeds seeds = VokRandomSeeds("VOK_MERGE", 100);
    int byParts = 0;
    for (unsigned seed = seeds.first; seed < seeds.end(); ++seed) {
        SCOPED_TRACE(seed);
        const bool wild = seed % 3 == 0;
        std::mt19937 rng(seed);
        std::string ours = randomTableText(seed, wild, 2 * seed + 1);
        std::string theirs = randomTableText(seed, wild, 2 * seed + 2);
        if (seed % 4 == 0) {
            VokEditRandomBytes(seed % 8 == 0 ? ours : theirs, rng);
        }
        const std::string base = file("base.vok", randomTableText(seed, wild));
        byParts +=
            expectSameMerge(dir, base, file("ours.vok", ours), file("theirs.vok", theirs)).taken ==
                    VokTablePath::parts
                ? 1
                : 0;
    }
    // A random table may have no part at all; wild ones often do not read as they were written.
    EXPECT_GT(byParts, static_cast<int>(seeds.count) / 3);
}

} // namespace
