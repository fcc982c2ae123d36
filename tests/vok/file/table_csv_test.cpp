#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "table_generator.h"
#include "vok/file/part_list.h"
#include "vok/file/table_csv.h"
#include "vok/model/model_delete.h"

namespace {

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

class TableCsv : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = "/tmp/vok-csv-" + std::to_string(getpid()) + ".vok";
        std::ofstream(path, std::ios::binary) << kTable;
        ASSERT_EQ(list.LoadFile(path.c_str()), 1);
        std::remove(path.c_str());
        r = VokAsPart(list.GetObjAt(0, 0));
        ASSERT_NE(r, nullptr);
    }
    void TearDown() override {
        for (CVokDocRowObj* row : removed) {
            VokDeleteRow(row);
        }
        VokFreeParts(list);
    }

    std::string csv(CVokDocPartObj* part) {
        std::ostringstream out;
        VokWriteRowsCsv(list, part, out);
        return out.str();
    }
    std::string text() {
        std::ostringstream out;
        list.Write(out);
        return out.str();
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
    std::vector<CVokDocRowObj*> removed;
};

TEST_F(TableCsv, ExportsOnePartOrEveryPartWithAPartColumn) {
    EXPECT_EQ(csv(r), "VALUE,TOL,PN,MAKER,POWER\r\n"
                      "10K,1%,R-1,\"Acme, Inc.\",\r\n"
                      "4.7K,5%,\"R\"\"2\",,0.1W\r\n");
    EXPECT_EQ(csv(nullptr), "(PART),VALUE,TOL,PN,MAKER,POWER,VOLTAGE\r\n"
                            "R,10K,1%,R-1,\"Acme, Inc.\",,\r\n"
                            "R,4.7K,5%,\"R\"\"2\",,0.1W,\r\n"
                            "C,1nF,,C-1,,,50V\r\n");
}

TEST_F(TableCsv, ExportedRowsImportBackToTheSameTable) {
    const std::string before = text();
    for (CVokDocPartObj* part : {r, static_cast<CVokDocPartObj*>(nullptr)}) {
        std::string error;
        ASSERT_TRUE(VokReplaceRowsFromCsv(*r, csv(part), removed, &error)) << error;
        EXPECT_EQ(text(), before);
    }
    EXPECT_EQ(removed.size(), 4u);
}

TEST_F(TableCsv, ImportMatchesColumnsByNameAndAddsTheOthers) {
    CVokDocRowObj* old = r->GetRowObjAt(1);
    const std::string csvText = "Power,tol,value,NOTE\n"
                                "1W,5%,4.7K,\n"           // same keys as the ALT row
                                "0.5W,2%,22K,\"a\nb\"\n"; // a line feed inside quotes
    std::string error;
    ASSERT_TRUE(VokReplaceRowsFromCsv(*r, csvText, removed, &error)) << error;
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[1], old);
    ASSERT_EQ(r->GetList(0)->GetCount(), 2);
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
    EXPECT_STREQ(fresh->GetPropertyObjAt(0, CVokDocRowObj::addedProperty)->GetName(), "Power");
    EXPECT_STREQ(fresh->GetPropertyObjAt(1, CVokDocRowObj::addedProperty)->GetValue(), "a\nb");
    // An empty cell of an added column adds nothing.
    EXPECT_EQ(alt->GetList(CVokDocRowObj::addedProperty)->GetCount(), 1);
}

TEST_F(TableCsv, OnlyThePartColumnOfTheExportFiltersLines) {
    std::string error;
    ASSERT_TRUE(VokReplaceRowsFromCsv(*r, "(part),VALUE,TOL\nC,1,2\nr,3,4\n", removed, &error))
        << error;
    ASSERT_EQ(r->GetList(0)->GetCount(), 1);
    EXPECT_STREQ(r->GetRowObjAt(0)->GetName(), "R-3,4");

    // A property named PART in any letter case is a property like any other.
    ASSERT_TRUE(
        VokReplaceRowsFromCsv(*r, "PART,VALUE,TOL,part\nC,1,2,x\nR,3,4,\n", removed, &error))
        << error;
    ASSERT_EQ(r->GetList(0)->GetCount(), 2);
    EXPECT_EQ(addedOf(r->GetRowObjAt(0)), "PART=C,part=x");
    EXPECT_EQ(addedOf(r->GetRowObjAt(1)), "PART=R");
}

struct BadCsv {
    const char* text;
    const char* error;
};

TEST_F(TableCsv, RefusedCsvSaysWhereAndChangesNothing) {
    const std::vector<BadCsv> cases = {
        {"", "line 1, column 1: no heading line"},
        {"VALUE,PN\n1,2\n", "line 1, column 1: no column for the key property \"TOL\""},
        {"(PART),VALUE,TOL,(Part)\n", "line 1, column 18: a second (PART) column"},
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
        EXPECT_TRUE(removed.empty());
        EXPECT_EQ(text(), before);
    }
}

} // namespace
