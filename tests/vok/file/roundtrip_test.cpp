#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "random_table.h"
#include "table_generator.h"
#include "vok/file/line_map.h"
#include "vok/file/parsed_table_writer.h"
#include "vok/file/parser.h"
#include "vok/file/part_list.h"
#include "vok/file/table_text.h"

namespace {

std::string writeText(CVokPartList& list) {
    std::ostringstream out;
    list.Write(out);
    return out.str();
}

// Compares list k position by position, so a different order fails too. A fatal assertion leaves
// only this helper, and the caller goes on with its next list.
void expectSameProps(CVokGenList<3>& a, CVokGenList<3>& b, int k, bool compareValues,
                     bool compareOptional) {
    SCOPED_TRACE(k);
    ASSERT_EQ(a.GetList(k)->GetCount(), b.GetList(k)->GetCount());
    for (int i = 0; i < a.GetList(k)->GetCount(); ++i) {
        CVokPropertyObj* pa = VokAsProperty(a.GetObjAt(i, k));
        CVokPropertyObj* pb = VokAsProperty(b.GetObjAt(i, k));
        ASSERT_NE(pa, nullptr);
        ASSERT_NE(pb, nullptr);
        EXPECT_EQ(pa->GetName(), pb->GetName());
        if (compareValues) {
            EXPECT_EQ(pa->GetValue(), pb->GetValue()) << pa->GetName().GetString();
        }
        if (compareOptional) {
            EXPECT_EQ(pa->IsValueOptional(), pb->IsValueOptional());
        }
    }
}

// Takes the original as a and the loaded model as b. Links to the owner are checked in b alone:
// they must point to the loaded part, not merely to one with an equal name.
void expectSameModel(CVokPartList& a, CVokPartList& b) {
    ASSERT_EQ(a.GetList(0)->GetCount(), b.GetList(0)->GetCount());
    for (int p = 0; p < a.GetList(0)->GetCount(); ++p) {
        CVokDocPartObj* pa = VokAsPart(a.GetObjAt(p, 0));
        CVokDocPartObj* pb = VokAsPart(b.GetObjAt(p, 0));
        ASSERT_TRUE(pa && pb);
        EXPECT_EQ(pa->GetName(), pb->GetName());
        EXPECT_EQ(pb->GetHeaderObj()->GetPart(), pb);
        expectSameProps(*pa->GetHeaderObj(), *pb->GetHeaderObj(), CVokDocHeaderObj::keyList, true,
                        true);
        // Header injected values are not stored in the file.
        expectSameProps(*pa->GetHeaderObj(), *pb->GetHeaderObj(), CVokDocHeaderObj::injectedList,
                        false, false);
        // The optional flag is left out of the comparison for global values, and below for row
        // properties; it is compared for keys.
        expectSameProps(*pa->GetHeaderObj(), *pb->GetHeaderObj(), CVokDocHeaderObj::globalList,
                        true, false);
        ASSERT_EQ(pa->GetList(0)->GetCount(), pb->GetList(0)->GetCount());
        for (int r = 0; r < pa->GetList(0)->GetCount(); ++r) {
            CVokDocRowObj* ra = pa->GetRowObjAt(r);
            CVokDocRowObj* rb = pb->GetRowObjAt(r);
            ASSERT_TRUE(ra && rb);
            EXPECT_EQ(ra->GetName(), rb->GetName());
            EXPECT_EQ(rb->GetParent(), pb);
            EXPECT_EQ(ra->GetSubType(), rb->GetSubType());
            EXPECT_EQ(ra->GetSubString(), rb->GetSubString());
            for (int k = 0; k < 3; ++k) {
                expectSameProps(*ra, *rb, k, true, false);
            }
        }
    }
}

// Joins the global error texts, one per line. Constructing a CVokParser empties that list, so this
// has to be called before the next one is made.
std::string errors() {
    std::string out;
    for (POSITION pos = theParseErrorList.GetHeadPosition(); pos != nullptr;) {
        out += theParseErrorList.GetNext(pos).GetString();
        out += "\n";
    }
    return out;
}

TEST(RoundTrip, RandomTablesReadBackToTheSameTextAndModel) {
    // The process id keeps test runs that go on at the same time from writing to each other's
    // file.
    const std::string path = "/tmp/vok-roundtrip-" + std::to_string(getpid()) + ".vok";
    for (unsigned seed = 1; seed <= 300; ++seed) {
        // The trace names the seed, which is enough to build the failing table again.
        SCOPED_TRACE(seed);
        CVokPartList original;
        RandomTable(seed).fill(original);
        const std::string text = writeText(original);
        // The unnamed stream is closed at the end of this statement, so the whole text is in the
        // file before it is loaded.
        std::ofstream(path, std::ios::binary) << text;

        CVokPartList loaded;
        ASSERT_EQ(loaded.LoadFile(path.c_str()), 1) << errors() << text;
        // Equal text alone would not reveal something the writer leaves out, since it would be
        // missing both times; hence the models are compared as well.
        EXPECT_EQ(writeText(loaded), text);
        expectSameModel(original, loaded);
        VokFreeParts(original);
        VokFreeParts(loaded);
    }
    std::remove(path.c_str());
}

TEST(Loader, AppendsToPartsAlreadyThereAndKeepsReaderRowNames) {
    const std::string path = "/tmp/vok-loader-" + std::to_string(getpid()) + ".vok";
    std::ofstream(path, std::ios::binary)
        << "FILE_TYPE = MULTI_PHYS_TABLE;\n\nPART 'B'\n\n"
           "{========}\n:VALUE | TOL(OPT='5%') = PN ;\n{========}\n"
           " '1' | '2'(!) = 'x'\n\nEND_PART\n\nEND.\n";
    CVokPartList list;
    CString first("A");
    // This part is there before the load, so the part from the file must come second, at index 1.
    list.AddObj(new CVokDocPartObj(first), 0);
    ASSERT_EQ(list.LoadFile(path.c_str()), 1) << errors();
    ASSERT_EQ(list.GetList(0)->GetCount(), 2);
    CVokDocPartObj* b = VokAsPart(list.GetObjAt(1, 0));
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->GetName(), "B");
    CVokDocHeaderObj* header = b->GetHeaderObj();
    EXPECT_EQ(header->GetPart(), b);
    auto* value = VokAsProperty(header->GetObjAt(0, CVokDocHeaderObj::keyList));
    auto* tol = VokAsProperty(header->GetObjAt(1, CVokDocHeaderObj::keyList));
    auto* pn = VokAsProperty(header->GetObjAt(0, CVokDocHeaderObj::injectedList));
    ASSERT_TRUE(value && tol && pn);
    // A plain key is not optional, a key with OPT is and carries its default 5%, and the injected
    // property is marked optional although the file says nothing about it.
    EXPECT_EQ(value->IsValueOptional(), 0);
    EXPECT_EQ(tol->IsValueOptional(), 1);
    EXPECT_STREQ(tol->GetValue(), "5%");
    EXPECT_EQ(pn->IsValueOptional(), 1);
    CVokDocRowObj* row = b->GetRowObjAt(0);
    ASSERT_NE(row, nullptr);
    // The name is made of the part's name and the values of both keys: B, then 1 and 2.
    EXPECT_STREQ(row->GetName(), "B-1,2");
    EXPECT_EQ(row->GetPropertyObjAt(0, CVokDocRowObj::keyProperty)->GetParent(), row);
    VokFreeParts(list);
    std::remove(path.c_str());
}

TEST(Loader, RefusedFileLeavesThePartsAndCollectsTheTexts) {
    const std::string path = "/tmp/vok-refused-" + std::to_string(getpid()) + ".vok";
    // Parts are built as they are read: the good part before the problem must not stay either.
    std::ofstream(path, std::ios::binary)
        << "FILE_TYPE = MULTI_PHYS_TABLE;\n\nPART 'GOOD'\n\n"
           "{========}\n:VALUE = PN ;\n{========}\n '1' = 'x'\n\nEND_PART\n\n"
           "PART 'B'\n\n{========}\n: = PN ;\n{========}\n\nEND_PART\n\nEND.\n";
    for (const int before : {0, 2}) {
        SCOPED_TRACE(before);
        CVokPartList list;
        std::vector<CVokDocPartObj*> there;
        for (int i = 0; i < before; ++i) {
            CString name("A");
            there.push_back(new CVokDocPartObj(name));
            list.AddObj(there.back(), 0);
        }
        list.InitIteration(0);
        EXPECT_EQ(list.LoadFile(path.c_str()), 0);
        ASSERT_EQ(list.GetList(0)->GetCount(), before);
        for (int i = 0; i < before; ++i) {
            EXPECT_EQ(list.GetObjAt(i, 0), there[static_cast<size_t>(i)]);
        }
        EXPECT_EQ(list.SourceLineOf(list.GetObjAt(0, 0)), 0);
        ASSERT_FALSE(theParseErrorList.IsEmpty());
        // The loader strips the reader's tag up to its colon and keeps the first line only.
        EXPECT_EQ(theParseErrorList.GetHead().Find("KPL_"), -1);
        EXPECT_NE(errors().find("has no key properties"), std::string::npos) << errors();
        VokFreeParts(list);
    }
    std::remove(path.c_str());
}

TEST(Loader, EmptyTableLoadsAndLongPathsAreNotCut) {
    std::string dir = "/tmp/vok-longpath-" + std::to_string(getpid());
    std::string path = dir;
    // Each round adds 201 characters. With a four-digit process id the path starts at 22 and ends
    // after six rounds at 1228, well past a buffer of 1024 bytes, while each folder name stays
    // below the usual limit of 255.
    while (path.size() < 1100) {
        path += "/" + std::string(200, 'd');
    }
    ASSERT_EQ(std::system(("mkdir -p '" + path + "'").c_str()), 0);
    path += "/t.vok";
    std::ofstream(path, std::ios::binary) << "FILE_TYPE = MULTI_PHYS_TABLE;\n\nEND.\n\n";
    CVokPartList list;
    EXPECT_EQ(list.LoadFile(path.c_str()), 1) << errors();
    EXPECT_EQ(list.GetList(0)->GetCount(), 0);
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

struct ParseErrorCase {
    const char* text;
    const char* stored;
};

TEST(Loader, OnParseErrorKeepsTheFirstLineWithoutTheTag) {
    // The text up to the first colon is cut only when it begins with the KPL_ tag, and the blank
    // after that colon stays. Without the tag, or with a tag but no colon, the line is kept as it
    // is.
    const std::vector<ParseErrorCase> cases = {
        {"KPL_E_X: PPT A has no key properties\nsecond line", " PPT A has no key properties"},
        {"plain: colon stays", "plain: colon stays"},
        {"KPL_ without colon", "KPL_ without colon"},
        {"no line feed at all", "no line feed at all"},
        {"", ""},
    };
    CVokParser parser; // installs the handler and empties the list
    for (const ParseErrorCase& c : cases) {
        OnParseError(c.text, 0);
    }
    // A null text adds no entry, unlike the empty text in the table, which is stored; the count
    // below therefore equals the number of cases.
    OnParseError(nullptr, 0);
    ASSERT_EQ(theParseErrorList.GetCount(), static_cast<int>(cases.size()));
    POSITION pos = theParseErrorList.GetHeadPosition();
    for (const ParseErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(theParseErrorList.GetNext(pos), c.stored);
    }
    // A second parser empties the shared list even though the first one still exists.
    CVokParser another;
    EXPECT_TRUE(theParseErrorList.IsEmpty());
}

TEST(Parser, StepsFailWithoutAnOpenFile) {
    CVokParser parser;
    CString s;
    int n = 0;
    EXPECT_EQ(parser.NextPpt(), -1);
    EXPECT_EQ(parser.GetPptName(s), -1);
    EXPECT_EQ(parser.StartPptProps(1), -1);
    EXPECT_EQ(parser.StartParts(), -1);
    EXPECT_EQ(parser.NextPart(), -1);
    EXPECT_EQ(parser.GetPartName(s), -1);
    EXPECT_EQ(parser.GetPartSubtypeClass(&n), -1);
    EXPECT_EQ(parser.StartPartProps(4), -1);
    EXPECT_EQ(parser.NextProp(), -1);
    EXPECT_EQ(parser.IsPropOptional(), -1);
    EXPECT_EQ(parser.GetPropValue(s), -1);
    // Setting a name succeeds even for a file that does not exist; the failure comes from Open,
    // which also leaves an error text.
    EXPECT_EQ(parser.SetFileName("/nonexistent/x.vok"), 0);
    EXPECT_EQ(parser.Open(), -1);
    EXPECT_FALSE(theParseErrorList.IsEmpty());
}

// A file's text as the document saves it (through the model loaded from it) and as `vok format`
// writes it (straight from what the reader holds), with what the reader said.
struct WrittenText {
    bool loaded = false;
    std::string text;
    std::string errors;
};

// A refused file gives an empty text and loaded false, so the caller can compare refusals in the
// same way as results.
WrittenText throughModel(const std::string& path) {
    WrittenText w;
    CVokPartList list;
    w.loaded = list.LoadFile(path.c_str()) == 1;
    if (w.loaded) {
        w.text = writeText(list);
    }
    w.errors = errors();
    VokFreeParts(list);
    return w;
}

WrittenText fromReader(const std::string& path) {
    WrittenText w;
    CVokTableText text;
    w.loaded = VokFormatTableFile(path.c_str(), text) == VokFormatOutcome::written;
    if (w.loaded) {
        // Copies the text, because the object that holds it ends with this function.
        w.text = std::string(text.Text());
    }
    w.errors = errors();
    return w;
}

// Holds for refused files too: both ways must then fail with the same error texts.
void expectBothWritersAgree(const std::string& path) {
    // The model has to go first: its writing sets the global line map, whose size is noted before
    // the reader's turn and must be unchanged after it.
    const WrittenText model = throughModel(path);
    const int mapEntries = theLineMap.GetSize();
    const WrittenText reader = fromReader(path);
    EXPECT_EQ(reader.loaded, model.loaded);
    EXPECT_EQ(reader.errors, model.errors);
    EXPECT_EQ(reader.text, model.text);
    // Writing from the reader keeps the line map of the last model written.
    EXPECT_EQ(theLineMap.GetSize(), mapEntries);
}

TEST(FormatFromReader, WritesWhatTheModelWritesForTheExamplesAndTheTestFiles) {
    const std::filesystem::path data(VOK_TEST_DATA_DIR);
    int files = 0;
    for (const auto& dir : {data / "kpl", data / ".." / ".." / "examples"}) {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            SCOPED_TRACE(entry.path().string());
            expectBothWritersAgree(entry.path().string());
            ++files;
        }
    }
    // Without a minimum, empty folders would let the loop pass without comparing anything.
    EXPECT_GE(files, 12);

    // The generated tables of the benchmarks, small: four keys, added properties, many rows.
    const std::string path = "/tmp/vok-formatgen-" + std::to_string(getpid()) + ".vok";
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        CVokPartList list;
        VokGenerateTable(list, VokTableShape{12, 25, 4, 3, 2, seed});
        std::ofstream(path, std::ios::binary) << writeText(list);
        VokFreeParts(list);
        expectBothWritersAgree(path);
    }
    std::remove(path.c_str());
}

// The text with every run of blanks squeezed to one: the columns are no longer aligned.
std::string squeezed(const std::string& text) {
    std::string out;
    for (char c : text) {
        // A blank is dropped when the last character written is a blank, so "a   b" becomes "a b".
        // Tabs and line feeds are left alone, and blanks inside quoted values shrink too.
        if (c != ' ' || out.empty() || out.back() != ' ') {
            out += c;
        }
    }
    return out;
}

// Megabytes of text: the document's writer hands its text on a megabyte at a time, `vok format`
// keeps it whole and grows it when the file was too tight to hold its aligned text.
TEST(FormatFromReader, WritesWhatTheModelWritesForALargeTableAlignedOrNot) {
    const std::string path = "/tmp/vok-formatlarge-" + std::to_string(getpid()) + ".vok";
    CVokPartList list;
    VokGenerateTable(list, VokTableShape{300, 60, 4, 3, 2, 9});
    const std::string text = writeText(list);
    VokFreeParts(list);
    // Two megabytes is 2097152 bytes; a text above that makes the document's writer hand over its
    // text more than once.
    ASSERT_GT(text.size(), size_t{2} << 20);
    for (const std::string& variant : {text, squeezed(text)}) {
        std::ofstream(path, std::ios::binary) << variant;
        const WrittenText reader = fromReader(path);
        ASSERT_TRUE(reader.loaded) << reader.errors;
        // Both variants must give the aligned original, also the squeezed one. Comparing inside
        // EXPECT_TRUE keeps a failure from printing megabytes of text.
        EXPECT_TRUE(reader.text == text) << "not the text the model wrote";
        expectBothWritersAgree(path);
    }

    // Kept to a megabyte, the text stops after the part that passes it; a problem further on
    // still refuses the file.
    CVokTableText start;
    // The file still holds the squeezed variant, the last one of the loop.
    EXPECT_EQ(VokFormatTableFile(path.c_str(), start, size_t{1} << 20), VokFormatOutcome::tooLong);
    EXPECT_GT(start.Text().size(), size_t{1} << 20);
    // The text may pass the limit of 1048576 bytes by the rest of one part, which for this table
    // has to be less than 65536 bytes.
    EXPECT_LT(start.Text().size(), (size_t{1} << 20) + (size_t{1} << 16));
    // What was written before the stop must be the beginning of the full text, with the same
    // column widths.
    EXPECT_TRUE(text.starts_with(start.Text()));
    ASSERT_TRUE(text.ends_with("END.\n\n"));
    // Cuts the six characters of "END." and its two line feeds, then adds a part without a header.
    // This problem lies far beyond the limit, so it is found only if reading goes on after the
    // text has stopped growing.
    std::ofstream(path, std::ios::binary)
        << text.substr(0, text.size() - 6) << "PART 'X'\nEND_PART\nEND.\n";
    CVokTableText refused;
    EXPECT_EQ(VokFormatTableFile(path.c_str(), refused, size_t{1} << 20),
              VokFormatOutcome::refused);
    std::remove(path.c_str());
}

// Each random table as written, and with every run of blanks squeezed to one: then the
// columns are no longer aligned (and quoted values may change), so the widths are found anew.
TEST(FormatFromReader, WritesWhatTheModelWritesForRandomTables) {
    const std::string path = "/tmp/vok-formatrandom-" + std::to_string(getpid()) + ".vok";
    int squeezedLoaded = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        CVokPartList original;
        RandomTable(seed).fill(original);
        const std::string text = writeText(original);
        // The text is all that is needed from here on, so the model can go before the comparisons.
        VokFreeParts(original);
        for (const std::string& variant : {text, squeezed(text)}) {
            std::ofstream(path, std::ios::binary) << variant;
            expectBothWritersAgree(path);
        }
        // The squeezed variant comes second in the loop, so it is what the file holds now; it is
        // read once more just to count whether it loads.
        squeezedLoaded += fromReader(path).loaded ? 1 : 0;
    }
    // Most squeezed tables still load, so the comparison is of texts and not of refusals.
    EXPECT_GT(squeezedLoaded, 200);
    std::remove(path.c_str());
}

} // namespace

namespace {

// The text written in pieces, or why not.
std::string inPieces(const std::string& path, size_t chunkBytes, unsigned threads,
                     size_t keepAtMost = SIZE_MAX) {
    std::vector<std::unique_ptr<CVokTableText>> texts;
    if (!VokFormatTableFileInPieces(path.c_str(), texts, keepAtMost, chunkBytes, threads)) {
        return texts.empty() ? "(the whole way)" : "(the whole way, but texts were left)";
    }
    std::string text;
    for (const std::unique_ptr<CVokTableText>& piece : texts) {
        text += piece->Text();
    }
    return text;
}

struct PieceWay {
    size_t chunkBytes;
    unsigned threads;
};
// A piece per part, in turn and on threads (where a piece is often written before the widths
// of the parts before it are known), and pieces of several parts.
const PieceWay kPieceWays[] = {{1, 0}, {1, 3}, {1, 4}, {300, 2}, {size_t{1} << 16, 3}};

// In pieces, the bytes of the whole way for every table it writes; a table the whole way does
// not write, or only with a word from the reader, is left to it.
TEST(FormatFromReader, InPiecesWritesTheBytesOfTheWholeWay) {
    const std::string path = "/tmp/vok-formatpieces-" + std::to_string(getpid()) + ".vok";
    const auto expectSame = [&](const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
        CVokTableText whole;
        const bool written = VokFormatTableFile(path.c_str(), whole) == VokFormatOutcome::written;
        const bool quiet = theParseErrorList.IsEmpty();
        for (const PieceWay& way : kPieceWays) {
            SCOPED_TRACE(std::to_string(way.chunkBytes) + " " + std::to_string(way.threads));
            const std::string pieces = inPieces(path, way.chunkBytes, way.threads);
            EXPECT_EQ(pieces, written && quiet ? std::string(whole.Text()) : "(the whole way)");
        }
        return written && quiet;
    };
    int written = 0;
    for (unsigned seed = 1; seed <= 120; ++seed) {
        SCOPED_TRACE(seed);
        CVokPartList list;
        RandomTable(seed, seed % 3 == 0).fill(list);
        const std::string text = writeText(list);
        VokFreeParts(list);
        written += expectSame(text) ? 1 : 0;
        expectSame(squeezed(text));
    }
    EXPECT_GT(written, 90);

    // The first part's long values widen their columns in every later part, which a piece read
    // before the first one is written narrower and then again.
    CVokPartList list;
    VokGenerateTable(list, VokTableShape{40, 6, 4, 3, 2, 5});
    std::string text = writeText(list);
    VokFreeParts(list);
    const size_t value = text.find(" '", text.find("\n{====", text.find("\n{====") + 1));
    text.insert(value + 2, std::string(60, 'w'));
    ASSERT_TRUE(expectSame(text));
    ASSERT_TRUE(expectSame(squeezed(text)));

    // Left to the whole way: a note, a refused table, a text that cannot be written, a part line
    // inside a comment when the file is cut there, and a text longer than asked for.
    const std::string part = "PART 'P'\n:K = PN ;\n 'a' = 'b'\nEND_PART\n";
    const std::string frame = "FILE_TYPE = MULTI_PHYS_TABLE;\n";
    for (const std::string& left :
         {frame + part + "END.\ntrailing\n", frame + part + "PART 'X'\n: = PN ;\nEND_PART\nEND.\n",
          frame + "PART 'G'\nNOTE=' x'\n:K = PN ;\nEND_PART\nEND.\n"}) {
        SCOPED_TRACE(left);
        std::ofstream(path, std::ios::binary) << left;
        for (const PieceWay& way : kPieceWays) {
            EXPECT_EQ(inPieces(path, way.chunkBytes, way.threads), "(the whole way)");
        }
    }
    std::ofstream(path, std::ios::binary) << frame + "{\n" + part + "}\n" + part + "END.\n";
    EXPECT_EQ(inPieces(path, 1, 0), "(the whole way)");
    EXPECT_EQ(inPieces(path, 1, 3), "(the whole way)");
    std::ofstream(path, std::ios::binary) << text;
    EXPECT_EQ(inPieces(path, 1, 3, text.size() / 2), "(the whole way)");
    EXPECT_NE(inPieces(path, 1, 3, text.size() * 2), "(the whole way)");
    std::remove(path.c_str());
}

} // namespace
