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

#include "table_generator.h"
#include "vok/file/line_map.h"
#include "vok/file/parsed_table_writer.h"
#include "vok/file/parser.h"
#include "vok/file/part_list.h"

namespace {

// Random tables that the reader must accept: unique names where the reader demands them, at
// least one key and one injected property per header, the same number of values in every row.
class RandomTable {
public:
    explicit RandomTable(unsigned seed) : m_rng(seed) {}

    void fill(CVokPartList& list) {
        const int parts = below(4);
        for (int p = 0; p < parts; ++p) {
            CString name(word(kPartChars, 1, 8) + "_" + std::to_string(p));
            auto* part = new CVokDocPartObj(name);
            list.AddObj(part, 0);
            fillPart(*part);
        }
    }

private:
    // Property names: no delimiters of the format. Part names, global and optional key values
    // are written as they are, so they take braces, both quotes and the delimiters too. Row
    // values: blanks, one kind of quote, the delimiters and UTF-8; both kinds of quote only
    // without delimiters (the format cannot hold both).
    static constexpr const char* kNameChars = "ABCXYZ019_\xC3\x84\xCE\xA9";
    static constexpr const char* kPartChars = "ABC019_ {}'\"|=:,;()\xC3\x84";
    static constexpr const char* kValueChars = "abc XYZ 0.9%|=,:;-+/\xC3\xA4\xE2\x82\xAC";
    static constexpr const char* kGlobalChars = "ab XY09.%-{}{'\"|=,:;()\xC3\xA4";
    static constexpr const char* kOptChars = "ab09 {}'\"(|=;";
    static constexpr const char* kSubChars = "ABCxyz019_- {}'\"(!";

    int below(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }

    // Picks whole UTF-8 sequences so that no character is cut.
    std::string word(const char* chars, int minLen, int maxLen) {
        std::vector<std::string> units;
        for (const char* c = chars; *c != '\0';) {
            int n = (static_cast<unsigned char>(*c) < 0x80)
                        ? 1
                        : (static_cast<unsigned char>(*c) < 0xE0 ? 2 : 3);
            units.emplace_back(c, static_cast<size_t>(n));
            c += n;
        }
        std::string out;
        const int len = minLen + below(maxLen - minLen + 1);
        for (int i = 0; i < len; ++i) {
            out += units[static_cast<size_t>(below(static_cast<int>(units.size())))];
        }
        return out;
    }

    std::string value() {
        std::string v = word(kValueChars, 0, 10);
        switch (below(6)) {
        case 0:
            v.insert(static_cast<size_t>(below(static_cast<int>(v.size()) + 1)), "'");
            break;
        case 1:
            v.insert(static_cast<size_t>(below(static_cast<int>(v.size()) + 1)), "\"");
            break;
        case 2:
            v = word("abXY09.%", 1, 6) + "'" + word("ab09", 0, 3) + "\"" + word("xy", 1, 3);
            break;
        default:
            break;
        }
        return v;
    }

    // Blanks at the ends are trimmed, and a value that a quote opens and the next like quote
    // closes loses its quotes: the format's limits for global values.
    std::string globalValue() {
        if (below(4) == 0) {
            return "";
        }
        std::string v = word(kGlobalChars, 1, 10);
        if (v.front() == ' ') {
            v.insert(0, "x");
        }
        if (v.back() == ' ') {
            v += "x";
        }
        if (v.size() >= 2 && (v[0] == '\'' || v[0] == '"') && v.find(v[0], 1) == v.size() - 1) {
            v += "x";
        }
        return v;
    }

    // The value may hold ")" after a quote, as long as the key cell does not seem to end there.
    std::string optValue() {
        std::string v = word(kOptChars, 1, 6);
        if (below(3) == 0) {
            v.insert(static_cast<size_t>(below(static_cast<int>(v.size()) + 1)), "')");
        }
        for (size_t q = v.find("')"); q != std::string::npos; q = v.find("')", q + 1)) {
            const size_t next = v.find_first_not_of(' ', q + 2);
            if (next == std::string::npos ||
                std::string_view("|=;{").find(v[next]) != std::string_view::npos) {
                v.insert(q + 2, "x");
            }
        }
        return v;
    }

    static CVokPropertyObj* prop(const std::string& name, const std::string& value) {
        CString n(name), v(value);
        return new CVokPropertyObj(n, v);
    }

    void fillPart(CVokDocPartObj& part) {
        CVokDocHeaderObj& header = *part.GetHeaderObj();
        const int globals = below(3);
        for (int g = 0; g < globals; ++g) {
            header.AddObj(prop("G" + std::to_string(g) + word(kNameChars, 0, 4), globalValue()),
                          CVokDocHeaderObj::globalList);
        }
        std::vector<std::string> keyNames;
        std::vector<bool> keyOptional;
        const int keys = 1 + below(3);
        for (int k = 0; k < keys; ++k) {
            keyNames.push_back(k == 0 && below(2) == 0
                                   ? "PACK_TYPE"
                                   : "K" + std::to_string(k) + word(kNameChars, 0, 5));
            CVokPropertyObj* key = prop(keyNames.back(), "");
            key->SetValueOptional(below(2));
            keyOptional.push_back(key->IsValueOptional() != 0);
            if (key->IsValueOptional() && below(2) == 0) {
                CString v(optValue());
                key->SetValue(v);
            }
            header.AddObj(key, CVokDocHeaderObj::keyList);
        }
        std::vector<std::string> injNames;
        const int injected = 1 + below(3);
        for (int j = 0; j < injected; ++j) {
            injNames.push_back("I" + std::to_string(j) + word(kNameChars, 0, 5));
            header.AddObj(prop(injNames.back(), ""), CVokDocHeaderObj::injectedList);
        }
        const int rows = below(5);
        for (int r = 0; r < rows; ++r) {
            auto* row = new CVokDocRowObj;
            for (int k = 0; k < keys; ++k) {
                // The first key carries the row's index, so that default names stay unique.
                std::string v = value();
                if (k == 0) {
                    v += "#" + std::to_string(r);
                } else if (v.empty() && !keyOptional[static_cast<size_t>(k)]) {
                    v = "v"; // a key that is not optional needs a value
                }
                row->AddPropertyObj(prop(keyNames[static_cast<size_t>(k)], v),
                                    CVokDocRowObj::keyProperty, 0);
            }
            for (int j = 0; j < injected; ++j) {
                row->AddPropertyObj(prop(injNames[static_cast<size_t>(j)], value()),
                                    CVokDocRowObj::injectedProperty, 0);
            }
            const int added = below(3);
            for (int a = 0; a < added; ++a) {
                row->AddPropertyObj(prop("A" + std::to_string(a) + word(kNameChars, 0, 3), value()),
                                    CVokDocRowObj::addedProperty, 0);
            }
            const int subType = 1 + below(3);
            row->SetSubType(subType);
            if (subType != CVokDocRowObj::subTypeDefault) {
                row->SetSubString(word(kSubChars, 0, 6) + "n" + std::to_string(r));
            }
            part.AddRowObj(row);
            row->UpdateName();
        }
    }

    std::mt19937 m_rng;
};

std::string writeText(CVokPartList& list) {
    std::ostringstream out;
    list.Write(out);
    return out.str();
}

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

std::string errors() {
    std::string out;
    for (POSITION pos = theParseErrorList.GetHeadPosition(); pos != nullptr;) {
        out += theParseErrorList.GetNext(pos).GetString();
        out += "\n";
    }
    return out;
}

TEST(RoundTrip, RandomTablesReadBackToTheSameTextAndModel) {
    const std::string path = "/tmp/vok-roundtrip-" + std::to_string(getpid()) + ".vok";
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        CVokPartList original;
        RandomTable(seed).fill(original);
        const std::string text = writeText(original);
        std::ofstream(path, std::ios::binary) << text;

        CVokPartList loaded;
        ASSERT_EQ(loaded.LoadFile(path.c_str()), 1) << errors() << text;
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
    EXPECT_EQ(value->IsValueOptional(), 0);
    EXPECT_EQ(tol->IsValueOptional(), 1);
    EXPECT_STREQ(tol->GetValue(), "5%");
    EXPECT_EQ(pn->IsValueOptional(), 1);
    CVokDocRowObj* row = b->GetRowObjAt(0);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->GetName(), "B-1,2");
    EXPECT_EQ(row->GetPropertyObjAt(0, CVokDocRowObj::keyProperty)->GetParent(), row);
    VokFreeParts(list);
    std::remove(path.c_str());
}

TEST(Loader, RefusedFileLeavesThePartsAndCollectsTheTexts) {
    const std::string path = "/tmp/vok-refused-" + std::to_string(getpid()) + ".vok";
    std::ofstream(path, std::ios::binary)
        << "FILE_TYPE = MULTI_PHYS_TABLE;\n\nPART 'B'\n\n"
           "{========}\n: = PN ;\n{========}\n\nEND_PART\n\nEND.\n";
    CVokPartList list;
    EXPECT_EQ(list.LoadFile(path.c_str()), 0);
    EXPECT_EQ(list.GetList(0)->GetCount(), 0);
    ASSERT_FALSE(theParseErrorList.IsEmpty());
    // The loader strips the reader's tag up to its colon and keeps the first line only.
    EXPECT_EQ(theParseErrorList.GetHead().Find("KPL_"), -1);
    EXPECT_NE(errors().find("has no key properties"), std::string::npos) << errors();
    std::remove(path.c_str());
}

TEST(Loader, EmptyTableLoadsAndLongPathsAreNotCut) {
    std::string dir = "/tmp/vok-longpath-" + std::to_string(getpid());
    std::string path = dir;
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
    OnParseError(nullptr, 0);
    ASSERT_EQ(theParseErrorList.GetCount(), static_cast<int>(cases.size()));
    POSITION pos = theParseErrorList.GetHeadPosition();
    for (const ParseErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(theParseErrorList.GetNext(pos), c.stored);
    }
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
    CVokParser parser;
    parser.SetFileName(CString(path.c_str()));
    w.loaded = parser.Open() == 0;
    if (w.loaded) {
        std::ostringstream out;
        EXPECT_EQ(VokWriteParsedTable(parser, out), 1);
        w.text = out.str();
    }
    w.errors = errors();
    return w;
}

void expectBothWritersAgree(const std::string& path) {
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
        VokFreeParts(original);
        std::string squeezed;
        for (char c : text) {
            if (c != ' ' || squeezed.empty() || squeezed.back() != ' ') {
                squeezed += c;
            }
        }
        for (const std::string& variant : {text, squeezed}) {
            std::ofstream(path, std::ios::binary) << variant;
            expectBothWritersAgree(path);
        }
        squeezedLoaded += fromReader(path).loaded ? 1 : 0;
    }
    // Most squeezed tables still load, so the comparison is of texts and not of refusals.
    EXPECT_GT(squeezedLoaded, 200);
    std::remove(path.c_str());
}

} // namespace
