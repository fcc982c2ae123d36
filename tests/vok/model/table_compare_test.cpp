/*
 * Checks how two tables are compared by building the same small two-part model twice, editing only
 * the new side and reading the list of changes that comes back. describe turns each change into
 * one line of text, so a whole expected result is a list of strings whose order counts as well.
 * The helpers find parts, rows and properties by their current position, so an index means
 * something else once an edit has moved or removed an entry. Later tests look at the pointers
 * inside a change, the pairing of rows and parts, and the limit on the list.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../check/test_model.h"
#include "vok/model/model_delete.h"
#include "vok/model/table_compare.h"

namespace {

// Two parts: RES with globals, a required and an optional key, two injected properties and two
// rows (the first with added properties); CAP with one row.
void build(TestModel& m) {
    // The indexes used throughout come from this order: RES is part 0, VALUE and TOL are keys 0
    // and 1, PN and MAKER are injected 0 and 1. The final 0 or 1 on a key is its optional flag, so
    // VALUE is required and TOL is optional with the header value 5%. Reordering these calls would
    // redirect the edits in the case table.
    CVokDocPartObj* res = m.part("RES");
    TestModel::header(res, CVokDocHeaderObj::globalList, "CLASS", "DISCRETE");
    TestModel::header(res, CVokDocHeaderObj::globalList, "NOTE", "x");
    TestModel::header(res, CVokDocHeaderObj::keyList, "VALUE", "", 0);
    TestModel::header(res, CVokDocHeaderObj::keyList, "TOL", "5%", 1);
    TestModel::header(res, CVokDocHeaderObj::injectedList, "PN");
    TestModel::header(res, CVokDocHeaderObj::injectedList, "MAKER");
    TestModel::row(res, {{"VALUE", "10K"}, {"TOL", "1%"}}, {{"PN", "R-1"}, {"MAKER", "M"}},
                   {{"POWER", "1W"}, {"NOTE", "n"}});
    TestModel::row(res, {{"VALUE", "20K"}, {"TOL", "2%"}}, {{"PN", "R-2"}, {"MAKER", "M"}});
    CVokDocPartObj* cap = m.part("CAP");
    TestModel::keys(cap, {"VALUE"});
    TestModel::injected(cap, {"PN"});
    TestModel::row(cap, {{"VALUE", "1U"}}, {{"PN", "C-1"}});
}

// The lookup is repeated on each call, so after the head part has been moved to the tail, index 0
// gives CAP. Keep the pointer when the same part is needed across a reorder.
CVokDocPartObj* part(TestModel& m, int i) {
    return VokAsPart(m.list.GetObjAt(i, 0));
}
CVokDocHeaderObj& header(TestModel& m, int i) {
    return *part(m, i)->GetHeaderObj();
}
// Reaches only the header of part 0; list is one of the CVokDocHeaderObj list constants and i the
// position within that list.
CVokPropertyObj* headerProp(TestModel& m, int list, int i) {
    return VokAsProperty(header(m, 0).GetObjAt(i, list));
}
// Rows of part 0 only, by current position.
CVokDocRowObj* row(TestModel& m, int i) {
    return part(m, 0)->GetRowObjAt(i);
}
CVokPropertyObj* rowProp(TestModel& m, int r, CVokDocRowObj::propertyKind kind, int i) {
    return row(m, r)->GetPropertyObjAt(i, kind);
}
// The object comes from new and belongs to whichever header or row the caller adds it to.
CVokPropertyObj* newProp(const char* name, const char* value) {
    CString n(name), v(value);
    return new CVokPropertyObj(n, v);
}

// The enumerator's value is the index, so the names must stay in the order of the enumerators, and
// a new kind needs its name here. There is no range check.
const char* kindName(CVokTableChange::Kind kind) {
    static const char* const names[] = {"added",          "removed",      "renamed",
                                        "moved",          "valueChanged", "optionalChanged",
                                        "subTypeChanged", "flagChanged"};
    return names[kind];
}
// Indexed by enumerator value like kindName, with the same need to keep both orders in step.
const char* whereName(CVokTableChange::Where where) {
    static const char* const names[] = {"part", "headerKey", "headerInjected", "headerGlobal",
                                        "row",  "rowKey",    "rowInjected",    "rowAdded"};
    return names[where];
}

// "kind where part/row/property: old -> new"
std::string describe(const CVokTableChange& c) {
    // Fields that do not apply stay empty but keep their separators, so a removed part reads
    // "removed part CAP//:  -> " with two spaces after the colon. The expected strings must carry
    // those spaces exactly.
    return std::string(kindName(c.kind)) + " " + whereName(c.where) + " " + c.partName.str() + "/" +
           c.rowName.str() + "/" + c.propertyName.str() + ": " + c.oldText.str() + " -> " +
           c.newText.str();
}

struct ChangeCase {
    // Shown by SCOPED_TRACE, which is how a failure inside the loop tells which case it came from.
    const char* label;
    std::function<void(TestModel&)> edit; // applied to the new side
    // An empty list means that the edit must not be reported at all.
    std::vector<std::string> expected;
    // Copied into the compare options. With true, differences that never reach a file are left
    // out, such as the header value of a required key; the cases that set it to false repeat or
    // add such an edit and expect it to be listed.
    bool fileContentsOnly = true;
};

TEST(TableCompare, EachKindOfChangeIsOneChangeInModelTerms) {
    // A row is named after its part and key values, so 10K and 1% in RES give RES-10K,1%. The
    // names in the expected text are those of the old side whenever the object exists there:
    // renaming NOTE to REMARK is reported under NOTE.
    const std::vector<ChangeCase> cases = {
        {"the same table", [](TestModel&) {}, {}},
        {"part renamed",
         [](TestModel& m) { part(m, 0)->SetName("RESISTOR"); },
         {"renamed part RES//: RES -> RESISTOR"}},
        {"part removed",
         [](TestModel& m) { VokDeletePart(VokAsPart(m.list.GetList(0)->RemoveTail())); },
         {"removed part CAP//:  -> "}},
        {"part added",
         [](TestModel& m) {
             // The new part goes to the end of the list, so RES and CAP keep their places and no
             // move is reported beside the addition.
             CVokDocPartObj* ind = m.part("IND");
             TestModel::keys(ind, {"VALUE"});
         },
         {"added part IND//:  -> "}},
        {"parts swapped: one of them moved",
         [](TestModel& m) {
             // RES goes from the head to the tail, which also brings CAP forward, yet one move is
             // enough to explain the new order and only RES is reported.
             CObject* res = m.list.GetList(0)->RemoveHead();
             m.list.GetList(0)->AddTail(res);
         },
         {"moved part RES//:  -> "}},
        {"global value",
         [](TestModel& m) { headerProp(m, CVokDocHeaderObj::globalList, 0)->SetValue("PASSIVE"); },
         {"valueChanged headerGlobal RES//CLASS: DISCRETE -> PASSIVE"}},
        {"global renamed",
         [](TestModel& m) { headerProp(m, CVokDocHeaderObj::globalList, 1)->SetName("REMARK"); },
         {"renamed headerGlobal RES//NOTE: NOTE -> REMARK"}},
        {"global added",
         [](TestModel& m) { header(m, 0).AddObj(newProp("SERIES", "E24"), 2); },
         {"added headerGlobal RES//SERIES:  -> E24"}},
        {"key made required",
         [](TestModel& m) { headerProp(m, CVokDocHeaderObj::keyList, 1)->SetValueOptional(0); },
         {"optionalChanged headerKey RES//TOL: Yes -> No"}},
        {"optional key's value",
         [](TestModel& m) { headerProp(m, CVokDocHeaderObj::keyList, 1)->SetValue("10%"); },
         {"valueChanged headerKey RES//TOL: 5% -> 10%"}},
        {"a required key's value is in no file",
         [](TestModel& m) { headerProp(m, CVokDocHeaderObj::keyList, 0)->SetValue("1K"); },
         {}},
        {"a required key's value, everything compared",
         [](TestModel& m) { headerProp(m, CVokDocHeaderObj::keyList, 0)->SetValue("1K"); },
         {"valueChanged headerKey RES//VALUE:  -> 1K"},
         false},
        {"injected header value is in no file",
         [](TestModel& m) { headerProp(m, CVokDocHeaderObj::injectedList, 0)->SetValue("v"); },
         {}},
        {"injected property renamed in the header and every row: one change",
         [](TestModel& m) {
             // The header and both rows must change together at the same position. The header's
             // rename then explains the rows' new names, and no rowInjected changes follow.
             headerProp(m, CVokDocHeaderObj::injectedList, 0)->SetName("PART_NUMBER");
             rowProp(m, 0, CVokDocRowObj::injectedProperty, 0)->SetName("PART_NUMBER");
             rowProp(m, 1, CVokDocRowObj::injectedProperty, 0)->SetName("PART_NUMBER");
         },
         {"renamed headerInjected RES//PN: PN -> PART_NUMBER"}},
        {"a row's column name that its header does not explain",
         [](TestModel& m) { rowProp(m, 1, CVokDocRowObj::keyProperty, 1)->SetName("TOLERANCE"); },
         {"renamed rowKey RES/RES-20K,2%/TOL: TOL -> TOLERANCE"}},
        {"row value",
         [](TestModel& m) { rowProp(m, 0, CVokDocRowObj::injectedProperty, 0)->SetValue("R-9"); },
         {"valueChanged rowInjected RES/RES-10K,1%/PN: R-1 -> R-9"}},
        {"row value that is empty on the new side",
         [](TestModel& m) { rowProp(m, 1, CVokDocRowObj::keyProperty, 1)->SetValue(""); },
         {"valueChanged rowKey RES/RES-20K,2%/TOL: 2% -> "}},
        {"extra injected value",
         [](TestModel& m) {
             // The second row already has a MAKER with the value M. The extra one of the same name
             // must come out as an addition and not as a change of M to X.
             row(m, 1)->AddPropertyObj(newProp("MAKER", "X"), CVokDocRowObj::injectedProperty, 0);
         },
         {"added rowInjected RES/RES-20K,2%/MAKER:  -> X"}},
        {"row renamed",
         [](TestModel& m) { row(m, 1)->SetName("OTHER"); },
         {"renamed row RES/RES-20K,2%/: RES-20K,2% -> OTHER"}},
        {"row removed",
         [](TestModel& m) {
             // DeleteRowObj only unlinks the row, so its pointer is fetched first and VokDeleteRow
             // frees it afterwards.
             CVokDocRowObj* first = row(m, 0);
             part(m, 0)->DeleteRowObj(0);
             VokDeleteRow(first);
         },
         {"removed row RES/RES-10K,1%/:  -> "}},
        {"rows swapped",
         [](TestModel& m) {
             // The same object is unlinked and appended again, giving the order 20K, 10K. Nothing
             // is freed because the row stays in use.
             CVokDocRowObj* first = row(m, 0);
             part(m, 0)->DeleteRowObj(0);
             part(m, 0)->AddRowObj(first);
         },
         {"moved row RES/RES-10K,1%/:  -> "}},
        {"sub type",
         [](TestModel& m) {
             // Both setters together make one change, as the sub type and its text are shown as a
             // single value: (!) before and (~MINE) after.
             row(m, 0)->SetSubType(CVokDocRowObj::subTypeName);
             row(m, 0)->SetSubString("MINE");
         },
         {"subTypeChanged row RES/RES-10K,1%/: (!) -> (~MINE)"}},
        {"the text of a default row is in no file",
         [](TestModel& m) { row(m, 0)->SetSubString("left over"); },
         {}},
        {"added property value, added, removed",
         [](TestModel& m) {
             // Changes are expected in table order: POWER and NOTE of the first row, then COLOR of
             // the second.
             rowProp(m, 0, CVokDocRowObj::addedProperty, 0)->SetValue("2W");
             // DeletePropertyObj unlinks without freeing, so the pointer has to be taken before
             // the call and deleted after it.
             CVokPropertyObj* note = rowProp(m, 0, CVokDocRowObj::addedProperty, 1);
             row(m, 0)->DeletePropertyObj(1, CVokDocRowObj::addedProperty);
             delete note;
             row(m, 1)->AddPropertyObj(newProp("COLOR", "red"), CVokDocRowObj::addedProperty, 0);
         },
         {"valueChanged rowAdded RES/RES-10K,1%/POWER: 1W -> 2W",
          "removed rowAdded RES/RES-10K,1%/NOTE: n -> ",
          "added rowAdded RES/RES-20K,2%/COLOR:  -> red"}},
        {"added property replaced by another in its place: a rename",
         [](TestModel& m) { rowProp(m, 0, CVokDocRowObj::addedProperty, 1)->SetName("COLOR"); },
         {"renamed rowAdded RES/RES-10K,1%/NOTE: NOTE -> COLOR"}},
        {"added properties swapped",
         [](TestModel& m) {
             // The final 0 given to AddPropertyObj is not an insert position: POWER lands behind
             // NOTE. Had it gone back to the front, the order would be unchanged and there would
             // be no move to report.
             CVokDocRowObj* r = row(m, 0);
             CVokPropertyObj* power = r->GetPropertyObjAt(0, CVokDocRowObj::addedProperty);
             r->DeletePropertyObj(0, CVokDocRowObj::addedProperty);
             r->AddPropertyObj(power, CVokDocRowObj::addedProperty, 0);
         },
         {"moved rowAdded RES/RES-10K,1%/POWER:  -> "}},
        {"add-as-phys, everything compared",
         [](TestModel& m) { headerProp(m, CVokDocHeaderObj::keyList, 0)->SetAddAsPhys(1); },
         {"flagChanged headerKey RES//VALUE: No -> Yes"},
         false},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Both sides are built afresh for each case, so a difference can come only from this
        // case's edit and nothing carries over to the next one.
        TestModel before, after;
        build(before);
        build(after);
        c.edit(after);
        CVokCompareOptions options;
        options.fileContentsOnly = c.fileContentsOnly;
        std::vector<std::string> got;
        for (const CVokTableChange& change : VokCompareTables(before.list, after.list, options)) {
            got.push_back(describe(change));
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST(TableCompare, ChangesPointAtTheObjectsOfBothSides) {
    TestModel before, after;
    build(before);
    build(after);
    // The second row's MAKER goes from M to N, so row and property both have index 1.
    rowProp(after, 1, CVokDocRowObj::injectedProperty, 1)->SetValue("N");
    const auto changes = VokCompareTables(before.list, after.list);
    // Must be fatal, since changes[0] is read next and an empty list has no such element.
    ASSERT_EQ(changes.size(), 1u);
    const CVokTableChange& c = changes[0];
    EXPECT_EQ(c.oldPart, part(before, 0));
    EXPECT_EQ(c.newPart, part(after, 0));
    EXPECT_EQ(c.oldRow, row(before, 1));
    EXPECT_EQ(c.newRow, row(after, 1));
    EXPECT_EQ(c.oldProperty, rowProp(before, 1, CVokDocRowObj::injectedProperty, 1));
    EXPECT_EQ(c.newProperty, rowProp(after, 1, CVokDocRowObj::injectedProperty, 1));
    EXPECT_EQ(c.oldIndex, 1);
    EXPECT_EQ(c.newIndex, 1);
}

TEST(TableCompare, RowsAreMatchedByNameWhereverTheyStandAndTheLimitStopsTheList) {
    TestModel before, after;
    build(before);
    build(after);
    // A new first row shifts the others; they are still the same rows.
    TestModel::row(part(after, 0), {{"VALUE", "1K"}, {"TOL", "1%"}},
                   {{"PN", "R-0"}, {"MAKER", "M"}});
    // TestModel::row appended the new row at index 2. It is unlinked there and put at the head of
    // the raw list, giving 1K, 10K, 20K.
    CVokDocRowObj* added = row(after, 2);
    part(after, 0)->DeleteRowObj(2);
    part(after, 0)->GetList(0)->AddHead(added);
    std::vector<std::string> got;
    for (const CVokTableChange& change : VokCompareTables(before.list, after.list)) {
        got.push_back(describe(change));
    }
    EXPECT_EQ(got, std::vector<std::string>{"added row RES/RES-1K,1%/:  -> "});

    // r + 1 skips the new first row and reaches the 10K and 20K rows. SetValue leaves a row's name
    // alone, so both still find their old row by name and each differs in one value.
    for (int r = 0; r < 2; ++r) {
        rowProp(after, r + 1, CVokDocRowObj::keyProperty, 0)->SetValue("changed");
    }
    CVokCompareOptions options;
    // There are three differences now, one added row and two changed values, so a limit of 2 has
    // to cut the list short.
    options.limit = 2;
    EXPECT_EQ(VokCompareTables(before.list, after.list, options).size(), 2u);
}

// Renaming a part renames its rows; with the rows in another order as well, only their key
// values still tell which is which.
TEST(TableCompare, RowsOfARenamedPartAreMatchedByKeyValuesWhenAsked) {
    TestModel before, after;
    build(before);
    build(after);
    CVokDocPartObj* res = part(after, 0);
    res->SetName(CString("RESISTOR"));
    // Moving the first row to the end leaves the new side in the order 20K, 10K, so a pairing by
    // position would be wrong.
    CVokDocRowObj* first = row(after, 0);
    res->DeleteRowObj(0);
    res->AddRowObj(first);
    for (int r = 0; r < 2; ++r) {
        // SetName on the part does not touch its rows; UpdateName is what turns RES-10K,1% into
        // RESISTOR-10K,1%. After this no row name is common to both sides.
        row(after, r)->UpdateName();
    }
    CVokCompareOptions byKeys;
    byKeys.matchRowsByKeys = true;
    std::vector<std::string> got;
    for (const CVokTableChange& change : VokCompareTables(before.list, after.list, byKeys)) {
        // With the right pairs all row values agree. A change in a key or injected value would
        // mean that the 10K row had been compared with the 20K row.
        if (change.where == CVokTableChange::part || change.where == CVokTableChange::row) {
            got.push_back(describe(change));
        } else {
            ADD_FAILURE() << "a value compared with another row's: " << describe(change);
        }
    }
    // The moved row is reported as both moved and renamed, still under its old part and row names.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "renamed part RES//: RES -> RESISTOR",
                       "moved row RES/RES-10K,1%/:  -> ",
                       "renamed row RES/RES-10K,1%/: RES-10K,1% -> RESISTOR-10K,1%",
                       "renamed row RES/RES-20K,2%/: RES-20K,2% -> RESISTOR-20K,2%",
                   }));
    // The old 10K row at 0 pairs with the new row at 1, and the old 20K row at 1 with the new row
    // at 0.
    EXPECT_EQ(VokMatchRows(*part(before, 0), *res, byKeys), (std::vector<int>{1, 0}));
    // RES finds no part of its own name but is still paired with RESISTOR, as CAP is taken by its
    // namesake.
    EXPECT_EQ(VokMatchParts(before.list, after.list), (std::vector<int>{0, 1}));

    // Without the option the rows left over are paired in order, as the save's check wants.
    EXPECT_EQ(VokMatchRows(*part(before, 0), *res), (std::vector<int>{0, 1}));
}

} // namespace
