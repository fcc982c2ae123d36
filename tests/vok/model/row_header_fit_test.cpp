/*
 * Compares a row's key and injected properties with the columns of a header, then fits the row to
 * the header, and checks both results against tables of cases. The helpers turn "NAME=value" texts
 * into headers and rows and back into texts, so that whole lists can be compared at once. The
 * comparison has to run before the fit, because the fit changes the row in place and afterwards
 * the two match. Owning pointers with their own deleters free each header and row together with
 * its properties.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vok/model/header_obj.h"
#include "vok/model/model_delete.h"
#include "vok/model/row_header_fit.h"
#include "vok/model/row_obj.h"

namespace {

using Names = std::vector<std::string>;

// "NAME=value" entries; a header entry's value is what a row lacking it starts with.
struct Lists {
    // A header is built from keys and injected only; makeHeader does not read added, which belongs
    // to rows.
    Names keys, injected, added;
};

// A plain delete would leak the properties, since the lists do not free their elements.
// VokDeleteHeader takes them along.
struct HeaderDeleter {
    void operator()(CVokDocHeaderObj* header) const { VokDeleteHeader(header); }
};
// Frees the row with whatever properties it holds at the end, including those the fit moved or
// created.
struct RowDeleter {
    void operator()(CVokDocRowObj* row) const { VokDeleteRow(row); }
};

// Splits at the first equals sign: "VALUE=10K" gives VALUE and 10K, "VALUE=" gives an empty value,
// and a text without the sign is all name. The caller must link the result into a header or row,
// which then sees to freeing it.
CVokPropertyObj* property(const std::string& entry) {
    const auto eq = entry.find('=');
    CString name(entry.substr(0, eq).c_str());
    CString value(eq == std::string::npos ? "" : entry.substr(eq + 1).c_str());
    return new CVokPropertyObj(name, value);
}

std::unique_ptr<CVokDocHeaderObj, HeaderDeleter> makeHeader(const Lists& lists) {
    std::unique_ptr<CVokDocHeaderObj, HeaderDeleter> header(new CVokDocHeaderObj);
    for (const auto& e : lists.keys) {
        header->AddObj(property(e), CVokDocHeaderObj::keyList);
    }
    for (const auto& e : lists.injected) {
        header->AddObj(property(e), CVokDocHeaderObj::injectedList);
    }
    return header;
}

std::unique_ptr<CVokDocRowObj, RowDeleter> makeRow(const Lists& lists) {
    std::unique_ptr<CVokDocRowObj, RowDeleter> row(new CVokDocRowObj);
    // Pairs each list of names with the kind it is added as, so one loop fills all three lists.
    const std::pair<const Names*, CVokDocRowObj::propertyKind> parts[] = {
        {&lists.keys, CVokDocRowObj::keyProperty},
        {&lists.injected, CVokDocRowObj::injectedProperty},
        {&lists.added, CVokDocRowObj::addedProperty}};
    for (const auto& [names, kind] : parts) {
        for (const auto& e : *names) {
            // Position 0 appends, so the row keeps the order in which the case lists its entries.
            row->AddPropertyObj(property(e), kind, 0);
        }
    }
    return row;
}

// Uses the row's own cursor for this kind and so must not be called while the same list is being
// iterated.
Names entries(CVokDocRowObj& row, CVokDocRowObj::propertyKind kind) {
    Names out;
    row.InitPropertyIteration(kind);
    while (CVokPropertyObj* prop = row.GetNextProperty(kind)) {
        out.push_back(prop->GetName().str() + "=" + prop->GetValue().str());
    }
    return out;
}

Names strings(const std::vector<CString>& texts) {
    Names out;
    for (const CString& t : texts) {
        out.push_back(t.str());
    }
    return out;
}

struct FitCase {
    const char* name;
    Lists header;
    Lists row;
    // Stands apart from the two name lists: with the same names in another order or section both
    // lists are empty, and still this is false.
    bool matches;
    Names rowOnly, headerOnly;
    Lists fitted;
};

// In the case of another part's row, PACK has no column and goes to the end of the added
// properties, MAKER is missing and starts with the header's Ardent, and VOLT keeps the row's 16V
// against the header's 50V. Added properties do not count in the comparison, which is why VOLT is
// reported as missing in the last case although the row has it there.
const FitCase kCases[] = {
    {"same lists",
     {{"VALUE=", "TOL="}, {"PN="}, {}},
     {{"VALUE=10K", "TOL=1%"}, {"PN=R1"}, {"NOTE=n"}},
     true,
     {},
     {},
     {{"VALUE=10K", "TOL=1%"}, {"PN=R1"}, {"NOTE=n"}}},
    // A row of a part with four keys pasted into one with three and another injected list.
    {"another part's row",
     {{"VALUE=", "TOL=", "VOLT=50V"}, {"PN=", "MAKER=Ardent"}, {}},
     {{"PACK=SMD", "VALUE=10K", "TOL=1%", "VOLT=16V"}, {"PN=R1"}, {"NOTE=n"}},
     false,
     {"PACK"},
     {"MAKER"},
     {{"VALUE=10K", "TOL=1%", "VOLT=16V"}, {"PN=R1", "MAKER=Ardent"}, {"NOTE=n", "PACK=SMD"}}},
    // The reader ignores letter case; the fit takes the header's spelling.
    {"letter case",
     {{"VALUE="}, {"PN="}, {}},
     {{"value=10K"}, {"pn=R1"}, {}},
     true,
     {},
     {},
     {{"VALUE=10K"}, {"PN=R1"}, {}}},
    {"another order and section",
     {{"A=", "B="}, {"C="}, {}},
     {{"B=b", "C=c"}, {"A=a"}, {}},
     false,
     {},
     {},
     {{"A=a", "B=b"}, {"C=c"}, {}}},
    // What the row added itself fills the header's column of that name.
    {"an added property fills a key",
     {{"VALUE=", "VOLT=50V"}, {"PN="}, {}},
     {{"VALUE=10K"}, {"PN=R1"}, {"VOLT=16V", "NOTE=n"}},
     false,
     {},
     {"VOLT"},
     {{"VALUE=10K", "VOLT=16V"}, {"PN=R1"}, {"NOTE=n"}}},
};

TEST(RowHeaderFit, ComparesByNameAndFitsTheRowToTheHeader) {
    for (const FitCase& c : kCases) {
        SCOPED_TRACE(c.name);
        auto header = makeHeader(c.header);
        auto row = makeRow(c.row);
        // Taken before the fit, while the row still has its own lists.
        const CVokRowHeaderDifference difference = VokCompareRowWithHeader(*row, *header);
        EXPECT_EQ(difference.matches, c.matches);
        EXPECT_EQ(strings(difference.rowOnly), c.rowOnly);
        EXPECT_EQ(strings(difference.headerOnly), c.headerOnly);

        // Changes the row in place. Afterwards its key and injected lists follow the header in
        // names and order, and properties without a column are found among the added ones.
        VokFitRowToHeader(*row, *header);
        EXPECT_EQ(entries(*row, CVokDocRowObj::keyProperty), c.fitted.keys);
        EXPECT_EQ(entries(*row, CVokDocRowObj::injectedProperty), c.fitted.injected);
        EXPECT_EQ(entries(*row, CVokDocRowObj::addedProperty), c.fitted.added);
        EXPECT_TRUE(VokCompareRowWithHeader(*row, *header).matches) << "fitted";
        row->InitPropertyIteration(CVokDocRowObj::keyProperty);
        // Properties may have come from another section or been created by the fit, and each must
        // name this row as its parent.
        while (CVokPropertyObj* prop = row->GetNextProperty(CVokDocRowObj::keyProperty)) {
            EXPECT_EQ(prop->GetParent(), row.get());
        }
    }
}

TEST(RowHeaderFit, TheDifferenceIsNamedInWords) {
    // A match gives an empty text. Otherwise the row's surplus is named before the header's,
    // several names are joined with "and", and the words on order or section come only when no
    // name is missing on either side.
    const struct {
        Lists header, row;
        const char* words;
    } cases[] = {
        {{{"A="}, {"PN="}, {}}, {{"A="}, {"PN="}, {}}, ""},
        {{{"A=", "B="}, {"PN="}, {}},
         {{"P=", "A=", "Q="}, {"PN="}, {}},
         "the row has P and Q, which the header has not; the header has B, which the row has not"},
        {{{"A=", "B=", "C="}, {}, {}},
         {{"A="}, {}, {}},
         "the header has B and C, which the row has not"},
        {{{"A=", "B="}, {}, {}},
         {{"B=", "A="}, {}, {}},
         "the row has the header's key and injected properties in another order or section"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        auto header = makeHeader(c.header);
        auto row = makeRow(c.row);
        EXPECT_EQ(VokDescribeRowHeaderDifference(VokCompareRowWithHeader(*row, *header)).str(),
                  c.words);
    }
}

// A value the row keeps is the row's own property object, not a copy: the grids and the undo
// history that point at it still find it.
TEST(RowHeaderFit, KeptValuesStayTheSameObjects) {
    auto header = makeHeader({{"VALUE=", "TOL="}, {"PN="}, {}});
    // The keys are in the opposite order to the header's, so the fit has to move VALUE from index
    // 1 to index 0.
    auto row = makeRow({{"TOL=1%", "VALUE=10K"}, {"PN=R1"}, {}});
    // The pointer is taken before the fit and compared after it; equal texts would not tell a
    // moved object from a copy.
    CVokPropertyObj* value = row->GetPropertyObjAt(1, CVokDocRowObj::keyProperty);
    VokFitRowToHeader(*row, *header);
    EXPECT_EQ(row->GetPropertyObjAt(0, CVokDocRowObj::keyProperty), value);
}

} // namespace
