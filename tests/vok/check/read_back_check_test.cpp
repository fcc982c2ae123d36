#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "../file/random_table.h"
#include "kpl/kpl.h"
#include "test_files.h"
#include "vok/check/check_run.h"
#include "vok/check/read_back_check.h"
#include "vok/check/read_part.h"
#include "vok/file/line_map.h"
#include "vok/file/parser.h"
#include "vok/file/part_list.h"
#include "vok/file/table_text.h"
#include "vok/model/model_delete.h"

namespace {

using ReadBackCheck = TestFolder;

// The check the editor runs after opening path: load, write to a scratch file, read back.
bool modelCheckPasses(const std::string& path) {
    CVokPartList list;
    bool passed = false;
    if (list.LoadFile(path.c_str()) == 1) {
        passed = VokRunCheck(list, CString(path.c_str())).outcome == CVokCheckResult::passed;
    }
    VokDeleteAllParts(list);
    return passed;
}

// The text the document's writer writes; the line map it fills is let go, as the table is
// freed next.
std::string modelText(CVokPartList& list) {
    std::ostringstream out;
    list.Write(out);
    theLineMap.RemoveAll();
    return out.str();
}

// The text written from the read parts of path with one writer, as the check writes it.
std::string textOfReadParts(const std::string& path) {
    kplErrorSetHandler(nullptr);
    kplHandle file = kplLoadPptFile(kplSetupPptView(), path.c_str(), 1);
    kplErrorSetHandler(OnParseError);
    if (file == nullptr) {
        return "(refused)";
    }
    std::ostringstream out;
    out << kVokFileHeader;
    {
        CVokTableText writer(out);
        CVokReadPart part;
        kplHandle parts = kplStartGenPpts(file);
        while (kplHandle p = kplGenPpts(parts)) {
            part.Read(p);
            writer.WritePart(part);
        }
        kplStopGen(parts);
    }
    out << kVokFileEnd;
    kplDeleteObj(file, 0);
    return out.str();
}

// The text the document's writer writes for path once loaded, as a save writes it.
std::string textOfModel(const std::string& path) {
    CVokPartList list;
    std::string text = "(refused)";
    if (list.LoadFile(path.c_str()) == 1) {
        text = modelText(list);
    }
    VokDeleteAllParts(list);
    return text;
}

const std::vector<CVokReadBackOptions> kOptions = {
    {size_t{1} << 18, 0}, // one piece per table, in the caller's thread
    {1, 0},               // one piece per part
    {1, 3},               // one piece per part, on three threads
    {200, 2},
};

// Checks path with and without the model under every one of kOptions: the check without it is
// never sure of a table the model's check refuses. Counts a pass of the model's check in
// passing and gives how many of the options were sure.
int checkBothWays(const std::string& path, int& passing) {
    const bool passes = modelCheckPasses(path);
    passing += passes ? 1 : 0;
    int sure = 0;
    for (const CVokReadBackOptions& options : kOptions) {
        const bool unchanged = VokReadsBackUnchanged(path.c_str(), options);
        EXPECT_TRUE(passes || !unchanged);
        sure += unchanged ? 1 : 0;
    }
    return sure;
}

// The texts the check writes are those the document's writer writes for the same table.
TEST_F(ReadBackCheck, ReadPartsWriteWhatTheDocumentsWriterWrites) {
    for (const std::string& path : VokBundledTables(dir)) {
        SCOPED_TRACE(path);
        EXPECT_EQ(textOfReadParts(path), textOfModel(path));
    }
    for (unsigned seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE(seed);
        CVokPartList list;
        RandomTable(seed).fill(list);
        const std::string text = modelText(list);
        VokDeleteAllParts(list);
        const std::string path = file("random.vok", text);
        EXPECT_EQ(textOfReadParts(path), text);
    }
}

const char* const kFrame = "FILE_TYPE = MULTI_PHYS_TABLE;\n%s\nEND.\n";

std::string table(const std::string& parts) {
    std::string text = kFrame;
    text.replace(text.find("%s"), 2, parts);
    return text;
}

std::string part(const std::string& name, const std::string& global = "NOTE=x") {
    return "PART '" + name + "'\n" + global + "\n:K | T(OPT) = PN ;\n 'a' | '1'(!) = 'p'\n" +
           " 'b' | ''(S) = 'q' : ADD = 'v'\nEND_PART\n";
}

struct Case {
    const char* name;
    std::string text;
    bool unchanged;
};

// Whether a table reads back unchanged, with every way of cutting it into pieces, and always the
// verdict of the model's check where the check is sure.
TEST_F(ReadBackCheck, TellsWhetherTheTableReadsBackUnchangedAsTheModelCheckDoes) {
    std::string manyParts;
    for (int i = 0; i < 30; ++i) {
        manyParts += part("P" + std::to_string(i));
    }
    const Case cases[] = {
        {"no parts", table(""), true},
        {"many parts", table(manyParts), true},
        {"text after END. is only a note", table(part("A")) + "trailing\n", true},
        {"a part without rows", table("PART 'E'\n:K = PN ;\nEND_PART\n"), true},
        {"refused", table("PART 'NOKEYS'\n: = PN ;\nEND_PART\n"), false},
        {"not a table", "hello\n", false},
        // The quotes are taken off a global value that begins and ends with them, and the value
        // written, 'x', loses its own.
        {"global value in double quotes", table(part("G", "NOTE=\"'x'\"")), false},
        // Read in double quotes, written in apostrophes, where "')|" ends it early.
        {"optional value", table("PART 'X'\n:V(OPT=\"a')|\") = PN ;\n '1' = 'a'\nEND_PART\n"),
         false},
        {"the last of many parts",
         table(manyParts + "PART 'X'\n:V(OPT=\"a')|\") = PN ;\n '1' = 'a'\nEND_PART\n"), false},
        {"the first of many parts", table(part("G", "NOTE=\"'x'\"") + manyParts), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file("case.vok", c.text);
        ASSERT_EQ(modelCheckPasses(path), c.unchanged);
        for (const CVokReadBackOptions& options : kOptions) {
            SCOPED_TRACE(std::to_string(options.chunkBytes) + " " +
                         std::to_string(options.threads));
            EXPECT_EQ(VokReadsBackUnchanged(path.c_str(), options), c.unchanged);
        }
    }
    EXPECT_FALSE(VokReadsBackUnchanged((dir / "missing.vok").c_str()));
    EXPECT_FALSE(VokReadsBackUnchanged(dir.c_str()));
}

// Tables that pass, written so that cutting them before every part line gives pieces that read
// otherwise than the whole file: read in pieces, the check cannot be sure and says so; read
// whole, it passes them.
TEST_F(ReadBackCheck, IsNotSureOfAFileWhosePiecesReadOtherwise) {
    struct Cut {
        const char* name;
        std::string text;
        bool sureInPieces;
    };
    const Cut cases[] = {
        {"a part inside a comment", table(part("A") + "{ an old part:\n" + part("B") + "}\n"),
         false},
        {"parts after END.", table(part("A")) + part("B"), false},
        {"parts after END., and another END.", table(part("A")) + part("B") + part("C") + "END.\n",
         false},
        {"a part line that begins with a blank is not cut",
         table(part("A") + " " + part("B") + part("C")), true},
    };
    const CVokReadBackOptions whole{size_t{1} << 18, 0};
    for (const Cut& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file("cut.vok", c.text);
        ASSERT_TRUE(modelCheckPasses(path));
        EXPECT_TRUE(VokReadsBackUnchanged(path.c_str(), whole));
        for (const CVokReadBackOptions& inPieces : {CVokReadBackOptions{1, 0}, {1, 3}}) {
            EXPECT_EQ(VokReadsBackUnchanged(path.c_str(), inPieces), c.sureInPieces);
        }
    }
}

// Random tables as written, which pass, and with a few bytes changed: the check is sure only of
// tables that pass, however the file is cut.
TEST_F(ReadBackCheck, BundledAndRandomTablesAgreeWithTheModelCheck) {
    std::vector<std::string> paths = VokBundledTables(dir);
    for (unsigned seed = 1; seed <= 60; ++seed) {
        CVokPartList list;
        RandomTable(seed).fill(list);
        paths.push_back(file("random" + std::to_string(seed) + ".vok", modelText(list)));
        VokDeleteAllParts(list);
    }
    int unchanged = 0;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const bool passes = modelCheckPasses(path);
        for (const CVokReadBackOptions& options : kOptions) {
            EXPECT_EQ(VokReadsBackUnchanged(path.c_str(), options), passes);
        }
        unchanged += passes ? 1 : 0;
    }
    // The random tables are written by the model and read back as they are.
    EXPECT_GE(unchanged, 60);

    static const char kBytes[] = "'\"{}|=:,()!~ \t\nPX-.";
    int sure = 0;
    int passing = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        CVokPartList list;
        RandomTable(seed).fill(list);
        std::string text = modelText(list);
        VokDeleteAllParts(list);
        for (int e = 0; e < 2 && !text.empty(); ++e) {
            const size_t at = rng() % text.size();
            const char c = kBytes[rng() % (sizeof kBytes - 1)];
            if (rng() % 2 == 0) {
                text.insert(at, 1, c);
            } else {
                text[at] = c;
            }
        }
        sure += checkBothWays(file("edited.vok", text), passing);
    }
    // Some changes leave a table that passes, and the check is sure of most of them.
    EXPECT_GT(passing, 20);
    EXPECT_GT(sure, 2 * passing);
}

std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return out;
}

// The texts whose written form the check decides by rule on the values read, each in a table
// of its own: quoting, padding, and the texts at the edge of what a file holds. The check is
// sure of the tables that pass the model's check, read whole or in pieces, but where the rule
// errs on the side of the model's check.
TEST_F(ReadBackCheck, DecidesQuotingPaddingAndTheTextsAFileHoldsAsTheModelCheckDoes) {
    const auto rows = [&](const std::string& lines,
                          const std::string& head = ":K | T(OPT) = PN ;\n") {
        return table("PART 'A'\nNOTE=x\n" + head + lines + "END_PART\n");
    };
    std::string widening = "PART 'W'\n:K = PN ;\n 'a-much-longer-key-value-than-any-other' = '1'\n"
                           "END_PART\n";
    for (int i = 0; i < 8; ++i) {
        widening += part("N" + std::to_string(i));
    }
    struct RuleCase {
        const char* name;
        std::string text;
        bool passes; // the model's check
        bool sure;   // the check without the model
    };
    const RuleCase cases[] = {
        {"an apostrophe in a value: written in double quotes", rows(" \"it's\" | '1' = \"o'k\"\n"),
         true, true},
        {"a double quote in a value: written in apostrophes", rows(" 'say \"x\"' | '1' = 'p'\n"),
         true, true},
        {"both kinds of quote, bare", rows(" a'b\"c | '1' = 'p' : ADD = x\"y'z\n"), true, true},
        // Bare, the apostrophe inside does not end it: a blank and a letter follow it.
        {"both kinds of quote, an apostrophe and a blank inside", rows(" 'a\"b' c | '1' = 'p'\n"),
         true, true},
        // Any later apostrophe of the line could close it, so the rule does not take it, though
        // here the next one opens a value and reads on: the model's check decides.
        {"a bare value whose opening quote comes nowhere else in it", rows(" 'a\"b | '1' = 'p'\n"),
         true, false},
        {"delimiters inside quotes", rows(" '|=:,({' | '1' = ';)}'\n"), true, true},
        {"a sub type suffix with ')' inside", rows(" 'a' | '1'(x)y) = 'p'\n"), true, true},
        {"a row named by its text", rows(" 'a' | '1'(~NAME) = 'p'\n 'b' | ''(~) = 'q'\n"), true,
         true},
        {"an optional value with quotes and braces",
         rows(" 'a' | '1' = 'p'\n", ":K | T(OPT=\"{'x'}\") = PN ;\n"), true, true},
        {"an optional value that an apostrophe and ')' would end early",
         rows(" 'a' | '1' = 'p'\n", ":K | T(OPT=\"x')=\") = PN ;\n"), false, false},
        {"a quote in a header name", rows(" 'a' | '1' = 'p'\n", ":K'1 | T(OPT) = P\"N ;\n"), true,
         true},
        {"a part name with quotes and braces", table(part("a'b{c}\"")), true, true},
        {"a global value of braces and quotes", table(part("G", "NOTE={'x' \"y}")), true, true},
        // Its apostrophes come off, and the blank written at its start is passed over.
        {"a global value with a blank inside apostrophes", table(part("G", "NOTE=' x'")), false,
         false},
        {"a long key value widens its column in every later part", table(widening), true, true},
        {"two parts of one name in other letter case", table(part("abc") + part("ABC")), false,
         false},
        {"two rows of one name", rows(" 'a' | '1' = 'p'\n 'a' | '1' = 'q'\n"), false, false},
        // The reader passes over a carriage return as a blank, and over the mark.
        {"line ends of CR LF", crlf(table(part("A") + part("B"))), true, true},
        {"a byte order mark", "\xEF\xBB\xBF" + table(part("A")), true, true},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file("case.vok", c.text);
        ASSERT_EQ(modelCheckPasses(path), c.passes);
        for (const CVokReadBackOptions& options : kOptions) {
            SCOPED_TRACE(std::to_string(options.chunkBytes) + " " +
                         std::to_string(options.threads));
            EXPECT_EQ(VokReadsBackUnchanged(path.c_str(), options), c.sure);
        }
    }
}

// Tables with names and values past the format's limits, as the model writes them: the file
// read then holds what the reader made of that text, which may not read back, and the check is
// sure only of tables that pass.
TEST_F(ReadBackCheck, WildRandomTablesAgreeWithTheModelCheck) {
    int read = 0;
    int passing = 0;
    int sure = 0;
    for (unsigned seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(seed);
        CVokPartList list;
        RandomTable(seed, true).fill(list);
        const std::string path = file("wild.vok", modelText(list));
        VokDeleteAllParts(list);
        CVokPartList loaded;
        read += loaded.LoadFile(path.c_str()) == 1 ? 1 : 0;
        VokDeleteAllParts(loaded);
        sure += checkBothWays(path, passing);
    }
    // Many wild tables read, and the check is sure of most of the ones that pass.
    EXPECT_GT(read, 50);
    EXPECT_GT(sure, 3 * static_cast<int>(kOptions.size()) * passing / 4);
}

// Every other load goes on reporting the reader's texts.
TEST_F(ReadBackCheck, LeavesTheReaderReportingToTheLoadErrorList) {
    const CVokReportHandlerScope loads(OnParseError);
    const std::string bad = file("bad.vok", table("PART 'NOKEYS'\n: = PN ;\nEND_PART\n"));
    const std::string good = file("good.vok", table(part("A")));
    EXPECT_FALSE(VokReadsBackUnchanged(bad.c_str()));
    EXPECT_TRUE(VokReadsBackUnchanged(good.c_str()));
    theParseErrorList.RemoveAll();
    kplHandle file = kplLoadPptFile(kplSetupPptView(), bad.c_str(), 1);
    EXPECT_EQ(file, nullptr);
    ASSERT_FALSE(theParseErrorList.IsEmpty());
    EXPECT_NE(theParseErrorList.GetHead().Find("has no key properties"), -1);
}

void otherHandler(const char*, int) {}

// Every read with a handler of its own puts back the handler it found, whether the file passes,
// fails or is refused.
TEST_F(ReadBackCheck, ReadsPutBackTheHandlerTheyFound) {
    const std::string refused = file("refused.vok", "PART\n");
    const std::string bad = file("bad.vok", table("PART 'NOKEYS'\n: = PN ;\nEND_PART\n"));
    const std::string good = file("good.vok", table(part("A")));
    struct Case {
        const char* what;
        std::function<void(const std::string&)> read;
    };
    const Case cases[] = {
        {"fast check", [](const std::string& p) { VokReadsBackUnchanged(p.c_str()); }},
        {"fast check on threads",
         [](const std::string& p) {
             VokReadsBackUnchanged(p.c_str(), {1, 2});
         }},
        {"load with problems",
         [](const std::string& p) {
             CVokPartList list; // its parser installs the load's handler, as a new parser does
             std::vector<CVokCheckProblem> problems;
             kplErrorSetHandler(otherHandler);
             VokLoadFileWithProblems(list, p.c_str(), problems);
             VokDeleteAllParts(list);
         }},
    };
    for (const Case& c : cases) {
        for (const std::string& path : {refused, bad, good}) {
            SCOPED_TRACE(std::string(c.what) + " of " + path);
            kplErrorSetHandler(otherHandler);
            c.read(path);
            EXPECT_EQ(kplErrorGetHandler(), &otherHandler);
        }
    }
    // The check's own parser installs the load's handler as every new parser does; the check's
    // handler is gone once the check's read is.
    {
        CVokPartList list;
        ASSERT_EQ(list.LoadFile(good.c_str()), 1);
        kplErrorSetHandler(otherHandler);
        VokRunCheck(list, CString((dir / "checked.vok").c_str()));
        EXPECT_EQ(kplErrorGetHandler(), &OnParseError);
        VokDeleteAllParts(list);
    }
    kplErrorSetHandler(OnParseError);
}

} // namespace
