/*
 * Checks the CSV export and import of table rows by sending rows through both and comparing the
 * table's written text before and after. Tests on the small fixed table share a fixture that loads
 * it from a temporary file; the others load their own text through loadText, often twice, so that
 * rows exported from one copy are imported into another. An import replaces the rows of one part
 * and hands the old ones to the caller's vector, which the test must then delete, while the parts
 * are freed through the list. The random test does the same for generated tables, and the refusal
 * tests check that an error comes with an unchanged table or an empty output.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "random_table.h"
#include "table_generator.h"
#include "vok/file/part_list.h"
#include "vok/file/table_csv.h"
#include "vok/file/utf8_text.h"
#include "vok/model/model_delete.h"
#include "vok/model/table_compare.h"

namespace {

// The text a list writes serves as the measure of equality in these tests: two tables count as the
// same when their text is, so names, order and naming marks are compared in one step.
std::string writeText(CVokPartList& list) {
    std::ostringstream out;
    list.Write(out);
    return out.str();
}

// Loads text as the editor opens a file: only what the reader accepts.
bool loadText(CVokPartList& list, const std::string& text) {
    // The process id keeps test programs that run at the same time apart. Calls within one process
    // share the name, which works because the file is removed again before the function returns.
    const std::string path = "/tmp/vok-csvload-" + std::to_string(getpid()) + ".vok";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadFile opens it. Binary mode keeps the bytes as given, which the tests with
    // odd bytes need.
    std::ofstream(path, std::ios::binary) << text;
    const bool loaded = list.LoadFile(path.c_str()) == 1;
    std::remove(path.c_str());
    return loaded;
}

// Small as it is, the table has a case for most CSV rules: a comma and a quote inside values, an
// empty injected value, an added property in one row but not in its neighbour, row marks (!) and
// (ALT) that have no CSV column, and a second part with fewer keys and another added property.
const char* const kTable = "FILE_TYPE = MULTI_PHYS_TABLE;\n"
                           "PART 'R'\n"
                           ":VALUE | TOL(OPT) = PN | MAKER ;\n"
                           " '10K' | '1%'(!) = 'R-1' | 'Acme, Inc.'\n"
                           " '4.7K' | '5%'(ALT) = 'R\"2' | '' : POWER = '0.1W'\n"
                           "END_PART\n"
                           "PART 'C'\n"
                           ":VALUE = PN ;\n"
                           " '1nF'(!) = 'C-1' : VOLTAGE = '50V'\n"
                           "END_PART\n"
                           "END.\n";

// Loads kTable anew for each test and keeps its first part, 'R', at hand. A test passes removed to
// its imports, and TearDown deletes those rows, since they are no longer in the table that
// VokFreeParts clears.
class TableCsv : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = "/tmp/vok-csv-" + std::to_string(getpid()) + ".vok";
        std::ofstream(path, std::ios::binary) << kTable;
        ASSERT_EQ(list.LoadFile(path.c_str()), 1);
        std::remove(path.c_str());
        // Part 'C' follows at index 1. The tests import into 'R', so 'C' is there to show what an
        // export of the whole table adds and what an import must pass over.
        r = VokAsPart(list.GetObjAt(0, 0));
        ASSERT_NE(r, nullptr);
    }
    void TearDown() override {
        // Rows still in the table must not be in this vector, or they would be deleted here and
        // again with their part.
        for (CVokDocRowObj* row : removed) {
            VokDeleteRow(row);
        }
        VokFreeParts(list);
    }

    // A null part asks for the whole table, which puts the (PART) column in front.
    std::string csv(CVokDocPartObj* part) {
        std::ostringstream out;
        VokWriteRowsCsv(list, part, out);
        return out.str();
    }
    std::string text() { return writeText(list); }

    // Each row as "keys = injected : NAME=value,...".
    static std::vector<std::string> rowsOf(CVokDocPartObj* part) {
        std::vector<std::string> out;
        for (int i = 0; i < part->GetList(0)->GetCount(); ++i) {
            CVokDocRowObj* row = part->GetRowObjAt(i);
            std::string line;
            // Kind 0 is the keys and kind 1 the injected values. With two of each, keys 1 and 2,
            // PN 3 and no MAKER give "1|2=3|:", where the bar after the 3 shows that the empty
            // MAKER is there.
            for (int k = 0; k < 2; ++k) {
                for (int j = 0; j < row->GetList(k)->GetCount(); ++j) {
                    line += (j > 0 ? "|" : "") +
                            row->GetPropertyObjAt(j, static_cast<CVokDocRowObj::propertyKind>(k))
                                ->GetValue()
                                .str();
                }
                line += k == 0 ? "=" : "";
            }
            out.push_back(line + ":" + addedOf(row));
        }
        return out;
    }

    // The row's added properties as "NAME=value,...", in order.
    static std::string addedOf(CVokDocRowObj* row) {
        std::string out;
        for (int i = 0; i < row->GetList(CVokDocRowObj::addedProperty)->GetCount(); ++i) {
            CVokPropertyObj* prop = row->GetPropertyObjAt(i, CVokDocRowObj::addedProperty);
            out += (i > 0 ? "," : "") + prop->GetName().str() + "=" + prop->GetValue().str();
        }
        return out;
    }

    CVokPartList list;
    CVokDocPartObj* r = nullptr;
    // Imports append to this vector and do not clear it, so a test with several imports finds the
    // rows of all of them here, in the order they were taken out.
    std::vector<CVokDocRowObj*> removed;
};

TEST_F(TableCsv, ExportsOnePartOrEveryPartWithAPartColumn) {
    // A value with a comma or a quote is put in quotes, with inner quotes doubled, so R"2 becomes
    // "R""2". The first row has no POWER, which leaves its last cell empty, and the marks (!) and
    // (ALT) do not appear.
    EXPECT_EQ(csv(r), "VALUE,TOL,PN,MAKER,POWER\r\n"
                      "10K,1%,R-1,\"Acme, Inc.\",\r\n"
                      "4.7K,5%,\"R\"\"2\",,0.1W\r\n");
    // The columns are the union over both parts: keys first, then injected, then added properties.
    // 'C' has no TOL, MAKER or POWER, so its line has empty cells there and its 50V stands under
    // VOLTAGE.
    EXPECT_EQ(csv(nullptr), "(PART),VALUE,TOL,PN,MAKER,POWER,VOLTAGE\r\n"
                            "R,10K,1%,R-1,\"Acme, Inc.\",,\r\n"
                            "R,4.7K,5%,\"R\"\"2\",,0.1W,\r\n"
                            "C,1nF,,C-1,,,50V\r\n");
}

// The row marks are not in the CSV, yet the text must come out the same. This works because an
// imported row takes over the naming of the old row with the same keys.
TEST_F(TableCsv, ExportedRowsImportBackToTheSameTable) {
    const std::string before = text();
    // The cast gives both elements one type, without which the list could not be deduced. The
    // first pass imports the export of 'R' alone, the second that of the whole table, where the
    // line of 'C' has to be skipped.
    for (CVokDocPartObj* part : {r, static_cast<CVokDocPartObj*>(nullptr)}) {
        std::string error;
        ASSERT_TRUE(VokReplaceRowsFromCsv(*r, csv(part), removed, &error)) << error;
        EXPECT_EQ(text(), before);
    }
    // Each import replaces both rows of 'R', even though the new ones are equal to them: two
    // passes times two rows make four.
    EXPECT_EQ(removed.size(), 4u);
}

TEST_F(TableCsv, ImportMatchesColumnsByNameAndAddsTheOthers) {
    // Kept to show later that the import makes a new row for the same keys and hands this object
    // back, rather than changing it in place.
    CVokDocRowObj* old = r->GetRowObjAt(1);
    // The heading differs from the table in order and letter case, leaves out both injected
    // columns and brings a NOTE column that the table does not have.
    const std::string csvText = "Power,tol,value,NOTE\n"
                                "1W,5%,4.7K,\n"           // same keys as the ALT row
                                "0.5W,2%,22K,\"a\nb\"\n"; // a line feed inside quotes
    std::string error;
    ASSERT_TRUE(VokReplaceRowsFromCsv(*r, csvText, removed, &error)) << error;
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[1], old);
    ASSERT_EQ(r->GetList(0)->GetCount(), 2);
    // Rows stand in the order of the CSV lines, so the former second row is now the first. Its
    // keys 4.7K and 5% match the old ALT row, from which it gets the suffix naming, while 22K and
    // 2% match nothing and give the default name built from the part name and the keys.
    CVokDocRowObj* alt = r->GetRowObjAt(0);
    CVokDocRowObj* fresh = r->GetRowObjAt(1);
    EXPECT_EQ(alt->GetSubType(), CVokDocRowObj::subTypeSuffix);
    EXPECT_STREQ(alt->GetName(), "R-ALT");
    EXPECT_EQ(fresh->GetSubType(), CVokDocRowObj::subTypeDefault);
    EXPECT_STREQ(fresh->GetName(), "R-22K,2%");
    EXPECT_EQ(fresh->GetParent(), r);
    // Key and injected properties keep the header's names and order; a missing injected column
    // gives the header's value (empty here).
    EXPECT_STREQ(fresh->GetPropertyObjAt(0, CVokDocRowObj::keyProperty)->GetName(), "VALUE");
    EXPECT_STREQ(fresh->GetPropertyObjAt(1, CVokDocRowObj::keyProperty)->GetValue(), "2%");
    EXPECT_EQ(fresh->GetList(CVokDocRowObj::injectedProperty)->GetCount(), 2);
    EXPECT_STREQ(fresh->GetPropertyObjAt(0, CVokDocRowObj::injectedProperty)->GetName(), "PN");
    ASSERT_EQ(fresh->GetList(CVokDocRowObj::addedProperty)->GetCount(), 2);
    // An added property takes its name as the CSV heading spells it, "Power" here, although the
    // old row had POWER. Keys and injected properties take the header's spelling instead.
    EXPECT_STREQ(fresh->GetPropertyObjAt(0, CVokDocRowObj::addedProperty)->GetName(), "Power");
    EXPECT_STREQ(fresh->GetPropertyObjAt(1, CVokDocRowObj::addedProperty)->GetValue(), "a\nb");
    // An empty cell of an added column adds nothing.
    EXPECT_EQ(alt->GetList(CVokDocRowObj::addedProperty)->GetCount(), 1);
}

TEST_F(TableCsv, OnlyThePartColumnOfTheExportFiltersLines) {
    std::string error;
    // Both the heading "(part)" and the cell "r" match without regard to letter case. The line of
    // 'C' is dropped, so one row remains, with keys 3 and 4.
    ASSERT_TRUE(VokReplaceRowsFromCsv(*r, "(part),VALUE,TOL\nC,1,2\nr,3,4\n", removed, &error))
        << error;
    ASSERT_EQ(r->GetList(0)->GetCount(), 1);
    EXPECT_STREQ(r->GetRowObjAt(0)->GetName(), "R-3,4");

    // A property named PART in any letter case is a property like any other.
    ASSERT_TRUE(
        VokReplaceRowsFromCsv(*r, "VALUE,PART,TOL,part\n1,C,2,x\n3,R,4,\n", removed, &error))
        << error;
    ASSERT_EQ(r->GetList(0)->GetCount(), 2);
    EXPECT_EQ(addedOf(r->GetRowObjAt(0)), "PART=C,part=x");
    EXPECT_EQ(addedOf(r->GetRowObjAt(1)), "PART=R");
}

// One CSV text with the rows it should give, written in the form that rowsOf returns.
struct LinesCase {
    const char* name;
    std::string text;
    std::vector<std::string> rows;
};

TEST_F(TableCsv, EveryLineIsARowWhateverItsLineEnds) {
    // A line of nothing but commas is a row with empty values, and two such lines make two rows
    // although their keys are equal. A line with no characters at all makes none. None of the
    // texts has a MAKER column and most lack PN too, hence the bare "|" after the equals sign.
    const std::vector<LinesCase> cases = {
        {"cells all empty", "VALUE,TOL,PN\n1,2,3\n,,\n", {"1|2=3|:", "|=|:"}},
        {"only empty rows", "VALUE,TOL\r\n,\r\n,\r\n", {"|=|:", "|=|:"}},
        {"LF", "VALUE,TOL\n1,2\n3,4\n", {"1|2=|:", "3|4=|:"}},
        {"CRLF", "VALUE,TOL\r\n1,2\r\n3,4\r\n", {"1|2=|:", "3|4=|:"}},
        {"CR", "VALUE,TOL\r1,2\r3,4\r", {"1|2=|:", "3|4=|:"}},
        {"CR and a final CRLF", "VALUE,TOL\r1,2\r3,4\r\n", {"1|2=|:", "3|4=|:"}},
        {"a line without text is no row", "VALUE,TOL\n1,2\n\n3,4\n\n", {"1|2=|:", "3|4=|:"}},
    };
    // Each case replaces the rows that the one before it left in 'R', so no case depends on the
    // rows of kTable.
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        ASSERT_TRUE(VokReplaceRowsFromCsv(*r, c.text, removed, &error)) << error;
        EXPECT_EQ(rowsOf(r), c.rows);
    }
}

// Rows the reader accepts whose added properties a CSV of one column per name could not hold.
const char* const kAddedTable = "FILE_TYPE = MULTI_PHYS_TABLE;\n"
                                "PART 'P'\n"
                                ":VALUE | TOL(OPT) = PN ;\n"
                                " '1' | '' = 'a' : A = 'first' , A = 'second'\n"
                                " '2' | '' = 'b' : A = 'x' , B = 'y'\n"
                                " '3' | '' = 'c' : B = 'y' , A = 'x' , NOTE = ''\n"
                                " '4' | '' = 'd' : note = 'n' , value = 'v' , pn = 'p' , "
                                "VALUE = 'w'\n"
                                "END_PART\n"
                                "END.\n";

TEST(TableCsvAdded, RepeatedReorderedAndSameNamedAddedPropertiesComeBack) {
    // Both lists are read from the same text. The import then works on a table that shares no
    // objects with the one exported.
    CVokPartList source;
    CVokPartList target;
    ASSERT_TRUE(loadText(source, kAddedTable));
    ASSERT_TRUE(loadText(target, kAddedTable));
    CVokDocPartObj* part = VokAsPart(source.GetObjAt(0, 0));
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(VokWriteRowsCsv(source, part, out, &error)) << error;
    // A name has a column for each place the rows need it; "" is an empty value that is there.
    EXPECT_EQ(out.str(), "VALUE,TOL,PN,A,A,B,A,NOTE,note,value,pn,VALUE\r\n"
                         "1,,a,first,second,,,,,,,\r\n"
                         "2,,b,x,,y,,,,,,\r\n"
                         "3,,c,,,y,x,\"\",,,,\r\n"
                         "4,,d,,,,,,n,v,p,w\r\n");

    CVokDocPartObj* into = VokAsPart(target.GetObjAt(0, 0));
    std::vector<CVokDocRowObj*> removed;
    ASSERT_TRUE(VokReplaceRowsFromCsv(*into, out.str(), removed, &error)) << error;
    // These tests have no fixture to clean up after them, so the replaced rows are deleted here,
    // apart from the parts that VokFreeParts takes.
    for (CVokDocRowObj* row : removed) {
        VokDeleteRow(row);
    }
    EXPECT_EQ(writeText(target), writeText(source));
    // Compares the two models directly as well as their text; an empty result means that no
    // difference was found.
    EXPECT_TRUE(VokCompareTables(source, target).empty());
    VokFreeParts(source);
    VokFreeParts(target);
}

// Import skips a byte order mark at the start of the text, so a first key name that begins with
// those bytes (U+FEFF) must not be taken for one.
TEST(TableCsvAdded, AFirstNameLikeAByteOrderMarkComesBack) {
    // The escape \xBF ends before the V because V is not a hex digit. A name that went on with a
    // letter from A to F would be read as part of the escape.
    const std::string table = "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'P'\n:\xEF\xBB\xBFV = PN ;\n"
                              " '1' = 'a'\nEND_PART\nEND.\n";
    CVokPartList source;
    CVokPartList target;
    ASSERT_TRUE(loadText(source, table));
    ASSERT_TRUE(loadText(target, table));
    std::ostringstream out;
    ASSERT_TRUE(VokWriteRowsCsv(source, VokAsPart(source.GetObjAt(0, 0)), out));
    std::vector<CVokDocRowObj*> removed;
    std::string error;
    // If import took the three bytes for a mark, the heading would read V, the key property would
    // have no column and the text would be refused.
    EXPECT_TRUE(
        VokReplaceRowsFromCsv(*VokAsPart(target.GetObjAt(0, 0)), out.str(), removed, &error))
        << error;
    for (CVokDocRowObj* row : removed) {
        VokDeleteRow(row);
    }
    EXPECT_EQ(writeText(target), writeText(source));
    VokFreeParts(source);
    VokFreeParts(target);
}

// A table with one piece of text that is not UTF-8, and the part of the error message that names
// the place.
struct Latin1Case {
    const char* name;
    std::string table;
    bool wholeTableOnly; // the part name is only written in the (PART) column
    const char* error;
};

TEST(TableCsvAdded, TextThatIsNotUtf8IsRefusedByNameAndNothingIsWritten) {
    // Builds a table with one part 'P' and one row around the given header and row lines. The case
    // with the odd part name cannot use it and spells its table out.
    auto table = [](const std::string& header, const std::string& row) {
        return "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'P'\n" + header + "\n" + row +
               "\nEND_PART\nEND.\n";
    };
    // The cases go through the places a CSV cell or heading is taken from: values and names of
    // properties, and the part name. The message repeats the offending bytes as they are, and for
    // a key value they turn up in the row's name too, since that is built from the keys.
    const std::vector<Latin1Case> cases = {
        {"key value", table(":V = PN ;", " '\xE4' = 'a'"), false,
         "The value of key property 'V' of row 'P-\xE4' in part 'P' is not UTF-8 text"},
        {"injected value", table(":V = PN ;", " '1' = '\xE4'"), false,
         "The value of injected property 'PN' of row 'P-1' in part 'P'"},
        {"added value", table(":V = PN ;", " '1' = 'a' : X = '\xFF'"), false,
         "The value of added property 'X' of row 'P-1'"},
        {"added name", table(":V = PN ;", " '1' = 'a' : X\xE4 = 'b'"), false,
         "The name of added property 'X\xE4' of row 'P-1' in part 'P'"},
        {"header name", table(":V\xE4 = PN ;", " '1' = 'a'"), false,
         "The name of key property 'V\xE4' in part 'P'"},
        {"part name",
         "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'P\xE4'\n:V = PN ;\n '1' = 'a'\n"
         "END_PART\nEND.\n",
         true, "The name of part 'P\xE4' is not UTF-8 text"},
    };
    for (const Latin1Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVokPartList list;
        ASSERT_TRUE(loadText(list, c.table));
        CVokDocPartObj* part = VokAsPart(list.GetObjAt(0, 0));
        std::ostringstream whole;
        std::string error;
        // The whole table holds the bad text in each case, so this export must fail. The empty
        // stream shows that the text is checked before the first byte goes out, the heading line
        // included.
        EXPECT_FALSE(VokWriteRowsCsv(list, nullptr, whole, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(whole.str(), "");
        std::ostringstream one;
        // An export of one part has no (PART) column, so a bad part name does not matter to it and
        // it succeeds. In the other cases the bad text is in the part itself and the result is
        // false.
        EXPECT_EQ(VokWriteRowsCsv(list, part, one, &error), c.wholeTableOnly);
        VokFreeParts(list);
    }
}

// Odd added properties for the rows of random tables: names repeated, in other orders, in other
// letter case, the header's key names, its injected names in other case; empty values and values
// that need quotes in CSV; now and then a byte that is not UTF-8, which export must refuse.
bool varyAddedProperties(CVokPartList& list, std::mt19937& rng) {
    // Tells the caller whether at least one bad byte went in, so that a later refusal can be told
    // from a wrong one.
    bool latin1 = false;
    const char* const values[] = {"",       "x",    "a,b",      "say \"hi\"", " lead",
                                  "trail ", "it's", "\xC3\xA4", "x\ty"};
    for (int p = 0; p < list.GetList(0)->GetCount(); ++p) {
        CVokDocPartObj* part = VokAsPart(list.GetObjAt(p, 0));
        CVokDocHeaderObj& header = *part->GetHeaderObj();
        std::vector<std::string> names = {"A", "a", "B", "NOTE", "note", "Part"};
        // Takes the first key and the first injected property of the header, so a part needs at
        // least one of each.
        names.push_back(
            VokAsProperty(header.GetObjAt(0, CVokDocHeaderObj::keyList))->GetName().str());
        std::string injected =
            VokAsProperty(header.GetObjAt(0, CVokDocHeaderObj::injectedList))->GetName().str();
        // Lowers the first letter by its distance from 'A', so 'P' becomes 'p'. This holds for
        // names that begin with a capital from A to Z.
        injected[0] = static_cast<char>(injected[0] - 'A' + 'a');
        names.push_back(injected);
        for (int r = 0; r < part->GetList(0)->GetCount(); ++r) {
            CVokDocRowObj* row = part->GetRowObjAt(r);
            // About a third of the rows keep what the generator gave them. The others get 0 to 4
            // more properties, and as names are drawn with repetition, one row can get the same
            // name several times.
            if (rng() % 3 == 0) {
                continue;
            }
            const int count = static_cast<int>(rng() % 5);
            for (int i = 0; i < count; ++i) {
                CString name(names[rng() % names.size()]);
                CString value(values[rng() % std::size(values)]);
                // Rare enough that many tables stay free of it and can be exported. 0xE4 opens a
                // three-byte UTF-8 sequence, so at the end of a value it is not valid, even after
                // the two bytes of an umlaut.
                if (rng() % 150 == 0) {
                    value += "\xE4";
                    latin1 = true;
                }
                row->AddPropertyObj(new CVokPropertyObj(name, value), CVokDocRowObj::addedProperty,
                                    rng() % 2 == 0 ? 0 : 1 + static_cast<int>(rng() % 3));
            }
        }
    }
    return latin1;
}

// Random tables, as the reader reads them, exported part by part and whole and imported into
// the same table again: nothing changes, or export refuses. Each seed gives a tame table and a
// wild one, whose raw text is taken as the reader reads it (when it reads at all).
// VOK_CSV_ROUNDTRIP_SEEDS sets how many seeds (VOK_CSV_ROUNDTRIP_FIRST the first), for longer
// runs by hand.
TEST(TableCsvAdded, RandomTablesRoundTripPartByPartAndWhole) {
    const RandomSeeds seeds = VokRandomSeeds("VOK_CSV_ROUNDTRIP", 400);
    int refused = 0;
    int rows = 0;
    int wildRead = 0;
    // Two runs for each seed: even n is the tame table and odd n the wild one. With first seed 1,
    // n = 4 is seed 3 tame and n = 5 is seed 3 wild.
    for (unsigned n = 0; n < 2 * seeds.count; ++n) {
        const unsigned seed = seeds.first + n / 2;
        const bool wild = n % 2 != 0;
        SCOPED_TRACE(std::to_string(seed) + (wild ? " wild" : ""));
        CVokPartList generated;
        RandomTable(seed, wild).fill(generated);
        // Seeded with the same number as the table, so the seed in the trace is enough to get the
        // whole case again.
        std::mt19937 rng(seed);
        const bool latin1 = varyAddedProperties(generated, rng);
        const std::string text = writeText(generated);
        VokFreeParts(generated);
        CVokPartList source;
        // A wild text may be one the reader does not take, which is no failure here; wildRead
        // counts those it does take. A tame text must load, or the test stops.
        if (wild) {
            if (!loadText(source, text)) {
                VokFreeParts(source);
                continue;
            }
            ++wildRead;
        } else {
            ASSERT_TRUE(loadText(source, text)) << text;
        }
        // Both passes start from a fresh target read from the same text, so the second does not
        // build on what the first imported.
        for (int whole = 0; whole < 2; ++whole) {
            SCOPED_TRACE(whole != 0 ? "whole table" : "part by part");
            CVokPartList target;
            ASSERT_TRUE(loadText(target, text));
            bool exported = true;
            for (int p = 0; p < source.GetList(0)->GetCount() && exported; ++p) {
                CVokDocPartObj* part = VokAsPart(source.GetObjAt(p, 0));
                std::ostringstream out;
                std::string error;
                // In the whole-table pass the full export is made again for each part, and the
                // import into part p picks its own lines through the (PART) column.
                exported = VokWriteRowsCsv(source, whole != 0 ? nullptr : part, out, &error);
                if (!exported) {
                    // A refusal is accepted only with a reason: a byte put in by
                    // varyAddedProperties, or text that was not UTF-8 as generated. It must also
                    // leave the stream empty. The comparison below is then skipped, as the target
                    // may have just some of its parts imported.
                    EXPECT_TRUE(latin1 || !VokIsValidUtf8(text)) << error;
                    EXPECT_NE(error.find("is not UTF-8 text"), std::string::npos) << error;
                    EXPECT_EQ(out.str(), "");
                    ++refused;
                    break;
                }
                CVokDocPartObj* into = VokAsPart(target.GetObjAt(p, 0));
                std::vector<CVokDocRowObj*> removed;
                ASSERT_TRUE(VokReplaceRowsFromCsv(*into, out.str(), removed, &error))
                    << error << "\n"
                    << out.str();
                // Counts the rows that imports replaced, over both passes, as proof that the
                // tables were not empty.
                rows += static_cast<int>(removed.size());
                for (CVokDocRowObj* row : removed) {
                    VokDeleteRow(row);
                }
            }
            if (exported) {
                // A wild text is not in the writer's layout: the table as read is.
                EXPECT_EQ(writeText(target), wild ? writeText(source) : text);
                EXPECT_TRUE(VokCompareTables(source, target).empty());
            }
            VokFreeParts(target);
        }
        VokFreeParts(source);
    }
    // The runs are of rows really carried, and the refusal is seen too.
    EXPECT_GT(rows, 500);
    EXPECT_GT(refused, 0);
    EXPECT_GT(wildRead, static_cast<int>(seeds.count) / 10);
}

// A CSV text that import must refuse, with a piece of the message it must give.
struct BadCsv {
    const char* text;
    const char* error;
};

TEST_F(TableCsv, RefusedCsvSaysWhereAndChangesNothing) {
    const std::vector<BadCsv> cases = {
        {"", "line 1, column 1: no heading line"},
        {"VALUE,PN\n1,2\n", "line 1, column 1: no column for the key property \"TOL\""},
        {"(PART),VALUE,TOL,(Part)\n", "line 1, column 18: a second (PART) column"},
        {"Part,VALUE,TOL\nR,1,2\n", "line 1, column 1: a first column named \"Part\", as older "
                                    "exports wrote it; head it (PART)"},
        {"VALUE,,TOL\n", "line 1, column 7: a column without a name"},
        {"VALUE,TOL\n1,2\n3,4,5\n",
         "line 3, column 5: the line has 3 cells where the heading has 2"},
        {"VALUE,TOL,PN\n1,2,3\n\"a\nb\",4\n", "line 4, column 4: the line has 2 cells"},
        {"VALUE,TOL\n1,2\"\n", "line 2, column 4: a quote inside a cell"},
        {"VALUE,TOL\n1,\"2\n", "line 2, column 3: the quoted cell does not end"},
        {"(PART),VALUE,TOL\nC,1,2\n", "no line of the (PART) column names the part \"R\""},
    };
    const std::string before = text();
    for (const BadCsv& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(VokReplaceRowsFromCsv(*r, c.text, removed, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // No old row may be handed over on refusal: it would still be in the table and TearDown
        // would delete it a second time. The last case matters most here, since taking it as "no
        // rows" would empty the part.
        EXPECT_TRUE(removed.empty());
        EXPECT_EQ(text(), before);
    }
}

} // namespace
