/*
 * Runs the table's edit operations on an example table loaded from disk and checks the model, the
 * undo history and the hints that follow from them. An edit changes the parts in place, the
 * recorder set in SetUp collects what it did as steps, and whatever it unlinks goes to a keeper,
 * because undo may need it again. The parameterised tests take lists of cases: the rule of each
 * operation with undo and redo, the description of a step in both directions, and the hint made
 * from an edit's changes. The remaining tests cover steps that cancel out, grouping, sorting and
 * edits that change nothing. Rows and parts are addressed by position, which shifts when something
 * before them is removed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "vok/file/part_list.h"
#include "vok/model/hint_from_changes.h"
#include "vok/model/table_edit.h"
#include "vok/model/undo_history.h"

namespace {

// Keeps what the operations unlink, each once, for the history to free with the table.
class CTestKeeper : public CVokUnlinkedKeeper {
public:
    // The object is stored under the address of its named base. Holds has to be asked with the
    // same cast, since another base of the same object may have another address.
    void KeepUnlinkedPart(CVokDocPartObj* part) override { keep(static_cast<CVokNamedObj*>(part)); }
    void KeepUnlinkedRow(CVokDocRowObj* row) override { keep(static_cast<CVokNamedObj*>(row)); }
    void KeepUnlinkedProperty(CVokPropertyObj* property) override { keep(property); }
    // Headers are kept in a list of their own because FreeAll takes them separately from the other
    // objects.
    void KeepUnlinkedHeader(CVokDocHeaderObj* header) override {
        if (m_seen.insert(header).second) {
            headers.push_back(header);
        }
    }
    bool Holds(const void* obj) const { return m_seen.count(obj) != 0; }

    std::vector<CObject*> objects;
    std::vector<CVokDocHeaderObj*> headers;

private:
    // An object can be unlinked, brought back by undo and unlinked again. Listing it once keeps it
    // from being freed twice.
    void keep(CObject* obj) {
        if (m_seen.insert(obj).second) {
            objects.push_back(obj);
        }
    }
    // Covers objects and headers together, so Holds can answer for both.
    std::unordered_set<const void*> m_seen;
};

// Parts 0 RES_0603 (8 rows, keys PACK_TYPE VALUE TOL, injected PART_NUMBER POWER MAKER, the
// last row named by suffix), 1 RES_0805 (6 rows) and 2 RES_AXIAL of the resistors example.
class TableEdit : public ::testing::Test {
public:
    void SetUp() override {
        // The recorder is set only after loading, so building the table makes no step and the
        // loaded state is the saved point. If loading fails, the test body does not run.
        ASSERT_EQ(parts.LoadFile(VOK_SOURCE_DIR "/examples/resistors.vok"), 1);
        CVokUndoHistory::SetRecorder(&history);
    }
    void TearDown() override {
        // Recording stops before anything is freed. FreeAll then gets the table and both lists of
        // the keeper, because an object taken out of the table is no longer reachable through its
        // parts.
        CVokUndoHistory::SetRecorder(nullptr);
        history.FreeAll(parts, keeper.objects, keeper.headers);
    }

    // Looked up afresh on each call, so after a part is deleted the same number means another
    // part.
    CVokDocPartObj* Part(int i) { return VokAsPart(parts.GetObjAt(i, 0)); }
    CVokDocRowObj* Row(int p, int r) { return Part(p)->GetRowObjAt(r); }
    // Takes the list before the index, the other way round from GetObjAt.
    CVokPropertyObj* Header(int p, int list, int i) {
        return VokAsProperty(Part(p)->GetHeaderObj()->GetObjAt(i, list));
    }
    // The written table and what the text does not show of the headers (flags, key values).
    std::string Text() {
        // Two equal texts are taken to mean the same table. The flags and header values are
        // appended because an edit of these alone would not show otherwise, and undo could not be
        // checked.
        std::ostringstream out;
        parts.Write(out);
        for (int i = 0; i < parts.GetList(0)->GetCount(); ++i) {
            CVokDocHeaderObj& header = *Part(i)->GetHeaderObj();
            for (int k = 0; k < 3; ++k) {
                CObList& list = *header.GetList(k);
                // Walks by POSITION and not with the list's own cursor, so taking the text does
                // not disturb an iteration that is under way.
                for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
                    CVokPropertyObj* p = VokAsProperty(list.GetNext(pos));
                    out << p->GetName().str() << "=" << p->GetValue().str() << "/"
                        << p->IsValueOptional() << p->IsAddAsPhys() << "\n";
                }
            }
        }
        return out.str();
    }
    // "NAME=value" of every entry of a list of a row.
    static std::vector<std::string> Entries(CVokGenList<3>& owner, int k) {
        // Serves rows and headers alike, as both are three lists: k is a property kind for a row
        // and a list number for a header.
        std::vector<std::string> out;
        CObList& list = *owner.GetList(k);
        for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
            CVokPropertyObj* p = VokAsProperty(list.GetNext(pos));
            out.push_back(p->GetName().str() + "=" + p->GetValue().str());
        }
        return out;
    }
    std::vector<std::string> RowNames(int p) {
        std::vector<std::string> out;
        // Uses the part's row cursor, so it must not be called inside another walk over the same
        // part's rows.
        Part(p)->InitRowIteration();
        while (CVokDocRowObj* row = Part(p)->GetNextRow()) {
            out.push_back(row->GetName().str());
        }
        return out;
    }
    std::vector<std::string> PartNames() {
        std::vector<std::string> out;
        for (int i = 0; i < parts.GetList(0)->GetCount(); ++i) {
            out.push_back(Part(i)->GetName().str());
        }
        return out;
    }
    // A fresh editor per call is enough, since the state that lasts is in the table, the keeper
    // and the history.
    CVokTableEdit Edit() { return CVokTableEdit(&parts, &keeper); }

    CVokPartList parts;
    CVokUndoHistory history;
    CTestKeeper keeper;
};

// Each operation: its rule, checked on the model; one undo step that undo takes back whole and
// redo gives again; and the table is modified until undo.
struct OperationCase {
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    const char* step; // the menu name of the step
    std::function<void(TableEdit&)> act;
    // Runs twice, after the edit and again after undo and redo. It must not change the table and
    // should look objects up by position, not remember them.
    std::function<void(TableEdit&)> check;
};

// Each case starts from a freshly loaded table and must leave exactly one step whose name is the
// second text. Cases with several edits open a step themselves to stay within that rule.
const OperationCase kOperations[] = {
    {"AddKeyReachesEveryRowAndRenamesThem", "Add Property",
     [](TableEdit& t) {
         // The last two arguments are the flags for an optional value and for add-as-phys, as the
         // check below reads them back.
         t.Edit().AddHeaderProperty(*t.Part(0), CVokDocHeaderObj::keyList, "SIZE", "S", 0, 1);
     },
     [](TableEdit& t) {
         // The part had three keys at 0 to 2, so the new one is at 3.
         CVokPropertyObj* key = t.Header(0, CVokDocHeaderObj::keyList, 3);
         ASSERT_NE(key, nullptr);
         EXPECT_EQ(key->GetName(), "SIZE");
         EXPECT_EQ(key->GetValue(), "S");
         EXPECT_EQ(key->IsValueOptional(), 0);
         EXPECT_EQ(key->IsAddAsPhys(), 1);
         for (int r = 0; r < 8; ++r) {
             SCOPED_TRACE(r);
             EXPECT_EQ(TableEdit::Entries(*t.Row(0, r), CVokDocRowObj::keyProperty).back(),
                       "SIZE=S");
         }
         // Rows named by their keys take the new value; the suffix row keeps its suffix.
         EXPECT_EQ(t.RowNames(0).front(), "RES_0603_SMD-10,1%,S");
         EXPECT_EQ(t.RowNames(0).back(), "RES_0603_SMD-JUMPER");
         // Part 1 has three keys as before: a column is added to one part only.
         EXPECT_EQ(t.Entries(*t.Row(1, 0), CVokDocRowObj::keyProperty).size(), 3u)
             << "other parts are left alone";
     }},
    {"AddInjectedReachesEveryRowWithAnEmptyValue", "Add Property",
     [](TableEdit& t) {
         t.Edit().AddHeaderProperty(*t.Part(0), CVokDocHeaderObj::injectedList, "NOTE", "n");
     },
     [](TableEdit& t) {
         // The value given for the column stays in the header and is also what each of the eight
         // rows starts with.
         EXPECT_EQ(t.Header(0, CVokDocHeaderObj::injectedList, 3)->GetValue(), "n");
         for (int r = 0; r < 8; ++r) {
             EXPECT_EQ(TableEdit::Entries(*t.Row(0, r), CVokDocRowObj::injectedProperty).back(),
                       "NOTE=n");
         }
         // Injected values are no part of a row's name, so unlike with a key the name stays.
         EXPECT_EQ(t.RowNames(0).front(), "RES_0603_SMD-10,1%");
     }},
    {"AddGlobalStaysInTheHeader", "Add Property",
     [](TableEdit& t) {
         t.Edit().AddHeaderProperty(*t.Part(0), CVokDocHeaderObj::globalList, "ORIGIN", "EU");
     },
     [](TableEdit& t) {
         EXPECT_EQ(
             TableEdit::Entries(*t.Part(0)->GetHeaderObj(), CVokDocHeaderObj::globalList).back(),
             "ORIGIN=EU");
         for (int k = 0; k < 3; ++k) {
             // The row still has three keys, three injected properties and none added: a global
             // lives in the header and is not copied down.
             EXPECT_EQ(TableEdit::Entries(*t.Row(0, 0), k).size(), k == 2 ? 0u : 3u);
         }
     }},
    {"KeyRenameRenamesEveryRowsEntryAndTheRows", "Rename Property",
     [](TableEdit& t) {
         // Key 0 is PACK_TYPE, which the naming rule looks for by name. Once it is called PKG, its
         // value SMD is joined with the other values, and RES_0603_SMD-10,1% becomes
         // RES_0603-SMD,10,1%.
         t.Edit().RenameHeaderProperty(*t.Part(0), CVokDocHeaderObj::keyList,
                                       *t.Header(0, CVokDocHeaderObj::keyList, 0), "PKG");
     },
     [](TableEdit& t) {
         for (int r = 0; r < 8; ++r) {
             EXPECT_EQ(TableEdit::Entries(*t.Row(0, r), CVokDocRowObj::keyProperty).front(),
                       "PKG=SMD");
         }
         // No pack type any more: the names lose it.
         EXPECT_EQ(t.RowNames(0).front(), "RES_0603-SMD,10,1%");
     }},
    {"InjectedRenameRenamesTheRowsEntriesOnly", "Rename Property",
     [](TableEdit& t) {
         t.Edit().RenameHeaderProperty(*t.Part(1), CVokDocHeaderObj::injectedList,
                                       *t.Header(1, CVokDocHeaderObj::injectedList, 2), "VENDOR");
     },
     [](TableEdit& t) {
         for (int r = 0; r < 6; ++r) {
             // Compares just the first seven characters, the length of "VENDOR=", because the
             // values differ from row to row.
             EXPECT_EQ(
                 TableEdit::Entries(*t.Row(1, r), CVokDocRowObj::injectedProperty)[2].substr(0, 7),
                 "VENDOR=");
         }
         EXPECT_EQ(t.RowNames(1)[1], "RES_0805_SMD-220,1%");
     }},
    {"KeyDeleteTakesEveryRowsEntryAndKeepsTheNames", "Delete Property",
     [](TableEdit& t) {
         // Key 2 is TOL. Its entry disappears from each row, but the rows are not renamed.
         t.Edit().DeleteHeaderProperty(*t.Part(0), CVokDocHeaderObj::keyList,
                                       *t.Header(0, CVokDocHeaderObj::keyList, 2));
     },
     [](TableEdit& t) {
         for (int r = 0; r < 8; ++r) {
             EXPECT_EQ(TableEdit::Entries(*t.Row(0, r), CVokDocRowObj::keyProperty).size(), 2u);
         }
         // The 1% is still in the name although the row no longer has TOL, in contrast to adding
         // or renaming a key, which does rename.
         EXPECT_EQ(t.RowNames(0).front(), "RES_0603_SMD-10,1%");
     }},
    {"KeyFlagsAndHeaderValueLeaveTheRows", "Edit Values",
     [](TableEdit& t) {
         // Without this the three edits would be three steps. With no name given, the step takes
         // its name from the edits inside.
         const CVokUndoStep step(nullptr);
         CVokPropertyObj& key = *t.Header(0, CVokDocHeaderObj::keyList, 1);
         t.Edit().SetKeyOptional(key, 0);
         t.Edit().SetKeyAddAsPhys(key, 1);
         t.Edit().SetHeaderValue(key, "0R");
     },
     [](TableEdit& t) {
         CVokPropertyObj& key = *t.Header(0, CVokDocHeaderObj::keyList, 1);
         EXPECT_EQ(key.IsValueOptional(), 0);
         EXPECT_EQ(key.IsAddAsPhys(), 1);
         EXPECT_EQ(key.GetValue(), "0R");
         // The header's value is what a new row starts with, so changing it to 0R leaves the 10 in
         // an existing row.
         EXPECT_EQ(TableEdit::Entries(*t.Row(0, 0), CVokDocRowObj::keyProperty)[1], "VALUE=10");
     }},
    {"KeyValueOfARowRenamesIt", "Edit Value",
     [](TableEdit& t) {
         CVokDocRowObj& row = *t.Row(0, 1);
         // Key 1 is VALUE, which is part of the name, so the edit of the value renames the row in
         // the same step.
         t.Edit().SetRowValue(row, *row.GetPropertyObjAt(1, CVokDocRowObj::keyProperty), "150");
     },
     [](TableEdit& t) { EXPECT_EQ(t.RowNames(0)[1], "RES_0603_SMD-150,1%"); }},
    {"AddRowTakesTheHeadersValues", "Add Row", [](TableEdit& t) { t.Edit().AddRow(*t.Part(0)); },
     [](TableEdit& t) {
         ASSERT_EQ(t.RowNames(0).size(), 9u);
         CVokDocRowObj& row = *t.Row(0, 8);
         EXPECT_EQ(row.GetParent(), t.Part(0));
         // The new row is last and starts with the header's names and values, list by list.
         EXPECT_EQ(TableEdit::Entries(row, CVokDocRowObj::keyProperty),
                   TableEdit::Entries(*t.Part(0)->GetHeaderObj(), CVokDocHeaderObj::keyList));
         EXPECT_EQ(TableEdit::Entries(row, CVokDocRowObj::injectedProperty),
                   TableEdit::Entries(*t.Part(0)->GetHeaderObj(), CVokDocHeaderObj::injectedList));
     }},
    {"DeleteRowsIsOneStepForAll", "Delete Rows",
     [](TableEdit& t) {
         // The rows are looked up before anything is deleted, so the numbers are those of the
         // untouched table. The row of part 1 is passed on purpose: it does not belong to the part
         // and is left out.
         t.Edit().DeleteRows(*t.Part(0), {t.Row(0, 1), t.Row(0, 2), t.Row(1, 0), t.Row(0, 5)});
     },
     [](TableEdit& t) {
         EXPECT_EQ(t.RowNames(0).size(), 5u);
         EXPECT_EQ(t.RowNames(1).size(), 6u) << "a row of another part is skipped";
         // Rows 1 and 2 are gone, so the former row 3 has moved up to 1; eight rows less three
         // leaves the five checked above.
         EXPECT_EQ(t.RowNames(0)[1], "RES_0603_SMD-4.7K,1%");
     }},
    {"NamingModeAndTextRenameTheRow", "Change Naming",
     [](TableEdit& t) {
         const CString text = "ZERO";
         // Mode and text are set in one call and one step. The text is passed by pointer, and
         // leaving it out changes the mode alone.
         t.Edit().SetRowNaming(*t.Row(0, 0), CVokDocRowObj::subTypeSuffix, &text);
     },
     [](TableEdit& t) { EXPECT_EQ(t.RowNames(0)[0], "RES_0603_SMD-ZERO"); }},
    {"ARenamedSuffixRowKeepsItsModeWhenThePrefixStays", "Rename Row",
     [](TableEdit& t) { t.Edit().RenameRow(*t.Row(0, 7), "RES_0603_SMD-ZERO"); },
     [](TableEdit& t) {
         // The new name still starts with RES_0603_SMD-, so the rest, ZERO, becomes the suffix and
         // the row goes on following its part's name.
         EXPECT_EQ(t.Row(0, 7)->GetSubType(), CVokDocRowObj::subTypeSuffix);
         EXPECT_EQ(t.Row(0, 7)->GetSubString(), "ZERO");
     }},
    {"ARenamedRowIsNamedByTheWholeText", "Rename Row",
     [](TableEdit& t) { t.Edit().RenameRow(*t.Row(0, 0), "MY_ROW"); },
     [](TableEdit& t) {
         // MY_ROW does not start with the part's prefix, so the row switches to being named by the
         // whole text.
         EXPECT_EQ(t.Row(0, 0)->GetSubType(), CVokDocRowObj::subTypeName);
         EXPECT_EQ(t.Row(0, 0)->GetSubString(), "MY_ROW");
         EXPECT_EQ(t.RowNames(0)[0], "MY_ROW");
     }},
    {"AddedPropertiesOfARow", "Add Property",
     [](TableEdit& t) {
         // Groups three edits. The step was opened without a name and ends up as Add Property,
         // after the first edit in it.
         const CVokUndoStep step(nullptr);
         CVokDocRowObj& row = *t.Row(0, 7);
         t.Edit().AddRowProperty(row, "TCR", "100");
         // The row had an added property already, so index 0 is that one and not the new TCR,
         // which was appended.
         CVokPropertyObj& first = *row.GetPropertyObjAt(0, CVokDocRowObj::addedProperty);
         t.Edit().RenameRowProperty(row, first, "IMAX");
         t.Edit().SetRowPropertyValue(row, first, "2A");
     },
     [](TableEdit& t) {
         EXPECT_EQ(TableEdit::Entries(*t.Row(0, 7), CVokDocRowObj::addedProperty),
                   (std::vector<std::string>{"IMAX=2A", "TCR=100"}));
     }},
    {"PartRenameRenamesItsRows", "Rename Part",
     [](TableEdit& t) { t.Edit().RenamePart(*t.Part(1), "RES_1206"); },
     [](TableEdit& t) {
         EXPECT_EQ(t.PartNames(), (std::vector<std::string>{"RES_0603", "RES_1206", "RES_AXIAL"}));
         EXPECT_EQ(t.RowNames(1)[0], "RES_1206_SMD-22,1%");
     }},
    {"NewAndDeletedParts", "New Part",
     [](TableEdit& t) {
         // The name given here wins over those of the edits inside, the first of which deletes a
         // part.
         const CVokUndoStep step("New Part");
         t.Edit().DeletePart(*t.Part(0));
         t.Edit().AddPart("NEW PART");
     },
     [](TableEdit& t) {
         // With part 0 gone the others move down by one and the new part is at index 2, with a
         // header that points back to it.
         EXPECT_EQ(t.PartNames(), (std::vector<std::string>{"RES_0805", "RES_AXIAL", "NEW PART"}));
         EXPECT_NE(t.Part(2)->GetHeaderObj(), nullptr);
         EXPECT_EQ(t.Part(2)->GetHeaderObj()->GetPart(), t.Part(2));
     }},
    {"APastedPartIsACopyUnderItsNewName", "Paste Part",
     [](TableEdit& t) { t.Edit().PastePart(*t.Part(0), "RES_0603(1)"); },
     [](TableEdit& t) {
         ASSERT_EQ(t.PartNames().size(), 4u);
         EXPECT_NE(t.Part(3), t.Part(0));
         EXPECT_EQ(t.Part(3)->GetName(), "RES_0603(1)");
         // The copied rows are renamed after the new part, while the source rows keep their names,
         // as the next line checks.
         EXPECT_EQ(t.RowNames(3)[0], "RES_0603(1)_SMD-10,1%");
         EXPECT_EQ(t.RowNames(0)[0], "RES_0603_SMD-10,1%");
     }},
    {"APastedHeaderReplacesTheHeaderAndTakesTheRows", "Paste Header",
     [](TableEdit& t) { t.Edit().PasteHeader(*t.Part(1), *t.Part(2)->GetHeaderObj()); },
     [](TableEdit& t) {
         // The old rows were made for the old columns, so they leave the table together with the
         // old header.
         EXPECT_TRUE(t.RowNames(1).empty());
         EXPECT_EQ(t.Part(1)->GetHeaderObj()->GetPart(), t.Part(1));
         // The two parts must not share a header: an edit of one would otherwise change the
         // columns of the other.
         EXPECT_NE(t.Part(1)->GetHeaderObj(), t.Part(2)->GetHeaderObj());
         EXPECT_EQ(TableEdit::Entries(*t.Part(1)->GetHeaderObj(), CVokDocHeaderObj::keyList),
                   TableEdit::Entries(*t.Part(2)->GetHeaderObj(), CVokDocHeaderObj::keyList));
     }},
    {"APastedRowIsACopyNamedInItsNewPart", "Paste Row",
     [](TableEdit& t) { t.Edit().PasteRow(*t.Part(1), *t.Row(0, 0)); },
     [](TableEdit& t) {
         ASSERT_EQ(t.RowNames(1).size(), 7u);
         // The row is appended and renamed after its new part: RES_0603_SMD-10,1% turns into
         // RES_0805_SMD-10,1%.
         EXPECT_EQ(t.RowNames(1).back(), "RES_0805_SMD-10,1%");
         EXPECT_EQ(t.Row(1, 6)->GetParent(), t.Part(1));
         EXPECT_EQ(t.RowNames(0)[0], "RES_0603_SMD-10,1%");
     }},
    {"SortRowsOrdersByEngineeringValue", "Sort Rows",
     [](TableEdit& t) {
         // The return value is the order the rows are in afterwards, which matters when the caller
         // asks for a toggle.
         EXPECT_EQ(t.Edit().SortRows(*t.Part(0), "VALUE", CVokTableEdit::SortOrder::kAscending),
                   CVokTableEdit::SortOrder::kAscending);
     },
     [](TableEdit& t) {
         // Values are compared as quantities: 4.7K comes before 10K, where plain text order would
         // put it after. The two 10K rows keep their order, 1% before 5%.
         const std::vector<std::string> expected = {"RES_0603_SMD-JUMPER",  "RES_0603_SMD-10,1%",
                                                    "RES_0603_SMD-100,1%",  "RES_0603_SMD-1K,1%",
                                                    "RES_0603_SMD-4.7K,1%", "RES_0603_SMD-10K,1%",
                                                    "RES_0603_SMD-10K,5%",  "RES_0603_SMD-100K,1%"};
         EXPECT_EQ(t.RowNames(0), expected);
         // Sorting moves the rows within the part, and they must still name it as their parent.
         EXPECT_EQ(t.Row(0, 0)->GetParent(), t.Part(0));
     }},
};

class TableOperation : public TableEdit, public ::testing::WithParamInterface<OperationCase> {};

TEST_P(TableOperation, DoesItsWholeRuleInOneStepThatUndoTakesBack) {
    const OperationCase& c = GetParam();
    // Taken before the edit and compared after undo. It covers the whole table, so an undo that
    // forgets a row, a name or a flag is caught.
    const std::string before = Text();
    c.act(*this);
    // Ends the step that collects changes made outside an explicit one, so that the count and the
    // undo below see a finished step.
    history.CloseImplicitStep();
    c.check(*this);
    const std::string after = Text();
    // Guards the case itself: an edit that did nothing would pass the undo comparison without
    // testing it.
    EXPECT_NE(after, before);
    ASSERT_EQ(history.GetStepCount(), 1u) << "one operation, one step";
    EXPECT_EQ(history.GetUndoName(), c.step);
    EXPECT_TRUE(history.DiffersFromSavedPoint());
    ASSERT_NE(history.Undo(), nullptr);
    EXPECT_EQ(Text(), before);
    EXPECT_FALSE(history.DiffersFromSavedPoint());
    ASSERT_NE(history.Redo(), nullptr);
    EXPECT_EQ(Text(), after);
    // The check runs again on the redone table and looks at things the text does not show, such as
    // parents.
    c.check(*this);
}

INSTANTIATE_TEST_SUITE_P(Rules, TableOperation, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableEdit, WhatLeavesTheTableGoesToTheKeeper) {
    // All pointers are taken before the first edit, since the positions no longer fit once rows
    // and parts are removed.
    CVokPropertyObj* key = Header(0, CVokDocHeaderObj::keyList, 0);
    CVokPropertyObj* rowKey = Row(0, 3)->GetPropertyObjAt(0, CVokDocRowObj::keyProperty);
    CVokDocRowObj* row = Row(1, 2);
    CVokDocPartObj* part = Part(2);
    CVokDocHeaderObj* header = Part(1)->GetHeaderObj();
    // Not deleted directly: this row leaves the table when the pasted header drops the rows of
    // part 1.
    CVokDocRowObj* dropped = Row(1, 0);
    CVokPropertyObj* added = Row(0, 7)->GetPropertyObjAt(0, CVokDocRowObj::addedProperty);
    // Takes the column's entry out of each row of the part as well, so rowKey has to reach the
    // keeper along with key.
    Edit().DeleteHeaderProperty(*Part(0), CVokDocHeaderObj::keyList, *key);
    Edit().DeleteRows(*Part(1), {row});
    Edit().DeleteRowProperty(*Row(0, 7), *added);
    Edit().DeletePart(*part);
    Edit().PasteHeader(*Part(1), *Part(0)->GetHeaderObj());
    // Rows and parts are cast to their named base first, because the keeper stored that address.
    for (const void* gone : {static_cast<const void*>(key), static_cast<const void*>(rowKey),
                             static_cast<const void*>(static_cast<CVokNamedObj*>(row)),
                             static_cast<const void*>(added),
                             static_cast<const void*>(static_cast<CVokNamedObj*>(part)),
                             static_cast<const void*>(header),
                             static_cast<const void*>(static_cast<CVokNamedObj*>(dropped))}) {
        EXPECT_TRUE(keeper.Holds(gone));
    }
    EXPECT_FALSE(Edit().DeleteRowProperty(*Row(0, 0), *added)) << "no longer the row's";
}

// A header column's name is found with letter case ignored, as the reader compares them;
// globals are no columns, and the property itself does not clash with itself.
TEST_F(TableEdit, FindsTheHeaderColumnANameWouldClashWith) {
    CVokPropertyObj* value = Header(0, CVokDocHeaderObj::keyList, 1);
    CVokPropertyObj* maker = Header(0, CVokDocHeaderObj::injectedList, 2);
    // The third field of a case is what must be found. The exception is for the property being
    // renamed: VALUE clashes with itself unless it is left out, while Maker is still found when
    // VALUE is the one left out.
    const struct {
        const char* name;
        const CVokPropertyObj* except;
        const CVokPropertyObj* found;
    } cases[] = {
        {"value", nullptr, value},   {"VALUE", value, nullptr},    {"Maker", value, maker},
        {"class", nullptr, nullptr}, {"VALUES", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CVokTableEdit::FindHeaderColumn(*Part(0), c.name, c.except), c.found);
    }
}

// What changes nothing records nothing: no step, and the table stays unmodified.
TEST_F(TableEdit, AChangeToWhatIsThereMakesNoStep) {
    // Each case writes back what is already there. An edit has to compare before it records, or
    // the table would count as modified after a cell was merely opened and closed.
    const std::function<void(TableEdit&)> cases[] = {
        [](TableEdit& t) {
            CVokPropertyObj& key = *t.Header(0, CVokDocHeaderObj::keyList, 1);
            t.Edit().SetHeaderValue(key, key.GetValue());
            t.Edit().SetKeyOptional(key, key.IsValueOptional());
        },
        [](TableEdit& t) { t.Edit().RenamePart(*t.Part(0), "RES_0603"); },
        [](TableEdit& t) {
            CVokDocRowObj& row = *t.Row(0, 0);
            t.Edit().SetRowValue(row, *row.GetPropertyObjAt(0, CVokDocRowObj::keyProperty), "SMD");
            t.Edit().SetRowNaming(row, row.GetSubType());
        },
        [](TableEdit& t) {
            t.Edit().RenameHeaderProperty(*t.Part(0), CVokDocHeaderObj::keyList,
                                          *t.Header(0, CVokDocHeaderObj::keyList, 2), "TOL");
        },
    };
    // The cases share one table, which works because none of them may change it.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        cases[i](*this);
        history.CloseImplicitStep();
        EXPECT_EQ(history.GetStepCount(), 0u);
        EXPECT_FALSE(history.DiffersFromSavedPoint());
    }
    // A part without keys gets no row.
    CVokDocPartObj* bare = Edit().AddPart("BARE");
    history.CloseImplicitStep();
    // Adding the part was a real step, so the count is taken after it, and the refused row must
    // not raise it.
    const std::size_t steps = history.GetStepCount();
    EXPECT_EQ(Edit().AddRow(*bare), nullptr);
    EXPECT_EQ(history.GetStepCount(), steps);
}

// Modified means "differs from the saved point", not "has steps since it".
TEST_F(TableEdit, StepsThatCancelOutLeaveTheTableUnmodified) {
    CVokDocRowObj& row = *Row(0, 1);
    CVokPropertyObj& value = *row.GetPropertyObjAt(1, CVokDocRowObj::keyProperty);
    // The row's value is 100 to begin with, so the second edit below brings back the saved state
    // without any undo.
    Edit().SetRowValue(row, value, "150");
    EXPECT_TRUE(history.DiffersFromSavedPoint());
    Edit().SetRowValue(row, value, "100");
    EXPECT_FALSE(history.DiffersFromSavedPoint()) << "the old value typed back";

    Edit().RenamePart(*Part(1), "X");
    Edit().RenamePart(*Part(1), "RES_0805");
    EXPECT_FALSE(history.DiffersFromSavedPoint());

    // The added row is deleted through the pointer returned here. An add and a delete of the same
    // row cancel out like two opposite value edits.
    CVokDocRowObj* added = Edit().AddRow(*Part(0));
    EXPECT_TRUE(history.DiffersFromSavedPoint());
    Edit().DeleteRows(*Part(0), {added});
    EXPECT_FALSE(history.DiffersFromSavedPoint()) << "a row added and deleted again";
    // Two value edits, two part renames, one row added and one deleted: each call is a step of its
    // own even though they cancel out in pairs.
    EXPECT_EQ(history.GetStepCount(), 6u);

    // Past the saved point in both directions.
    Edit().SetRowValue(row, value, "150");
    // From here on the saved value is 150. Undo leads to 100 and counts as modified, redo leads
    // back to 150 and does not.
    history.MarkSaved();
    EXPECT_FALSE(history.DiffersFromSavedPoint());
    history.Undo();
    EXPECT_TRUE(history.DiffersFromSavedPoint());
    history.Redo();
    EXPECT_FALSE(history.DiffersFromSavedPoint());
    // Goes to 220 and back to 150 in two steps past the saved point, which again adds up to no
    // difference.
    Edit().SetRowValue(row, value, "220");
    Edit().SetRowValue(row, value, "150");
    EXPECT_FALSE(history.DiffersFromSavedPoint());
    // Takes back the last edit only, so the value is 220. The two undos further down go through
    // 150 to 100, before the saved point.
    history.Undo();
    EXPECT_TRUE(history.DiffersFromSavedPoint());
    // A new change after undoing past the saved point loses the way back to it.
    history.Undo();
    history.Undo();
    EXPECT_TRUE(history.DiffersFromSavedPoint());
    // The value is 150 as when it was saved, and still the table counts as modified: the new edit
    // replaced the steps that could be redone, and the saved point was reached through them.
    Edit().SetRowValue(row, value, "150");
    EXPECT_TRUE(history.DiffersFromSavedPoint());
}

TEST_F(TableEdit, OperationsInsideAnOuterStepJoinIt) {
    {
        // The step ends with the block. Until then each edit joins it and does not start its own,
        // and the name given here is the one shown.
        const CVokUndoStep step("Fill Down");
        for (int r = 0; r < 4; ++r) {
            // Key 2 is TOL, which is part of the name, so the step also holds the renames of these
            // rows.
            CVokDocRowObj& row = *Row(0, r);
            Edit().SetRowValue(row, *row.GetPropertyObjAt(2, CVokDocRowObj::keyProperty), "2%");
        }
        Edit().AddRow(*Part(0));
    }
    EXPECT_EQ(history.GetStepCount(), 1u);
    EXPECT_EQ(history.GetUndoName(), "Fill Down");
    // A single undo takes back the four values, their renames and the added row.
    history.Undo();
    EXPECT_EQ(RowNames(0).size(), 8u);
    EXPECT_EQ(RowNames(0)[3], "RES_0603_SMD-4.7K,1%");
}

TEST_F(TableEdit, SortRowsKeepsEqualValuesInOrderAndTogglesToDescending) {
    using Order = CVokTableEdit::SortOrder;
    // Letter case of the name aside; the two 10K rows (1% before 5%) stay in file order.
    EXPECT_EQ(Edit().SortRows(*Part(0), "value", Order::kToggle), Order::kAscending);
    // The rows are in ascending order now, so the same request turns them round. The first toggle
    // found them unsorted and sorted them ascending.
    EXPECT_EQ(Edit().SortRows(*Part(0), "VALUE", Order::kToggle), Order::kDescending);
    // Not simply the ascending list reversed: the two 10K rows stay 1% before 5% in both
    // directions.
    const std::vector<std::string> descending = {"RES_0603_SMD-100K,1%", "RES_0603_SMD-10K,1%",
                                                 "RES_0603_SMD-10K,5%",  "RES_0603_SMD-4.7K,1%",
                                                 "RES_0603_SMD-1K,1%",   "RES_0603_SMD-100,1%",
                                                 "RES_0603_SMD-10,1%",   "RES_0603_SMD-JUMPER"};
    EXPECT_EQ(RowNames(0), descending);
    EXPECT_EQ(history.GetStepCount(), 2u);

    // Asking for the order that is there changes nothing and records nothing.
    EXPECT_EQ(Edit().SortRows(*Part(0), "VALUE", Order::kDescending), Order::kDescending);
    EXPECT_EQ(history.GetStepCount(), 2u);
    // A name no row holds: every row lacks it, so the order stays.
    Edit().SortRows(*Part(0), "NO_SUCH", Order::kAscending);
    EXPECT_EQ(RowNames(0), descending);
    EXPECT_EQ(history.GetStepCount(), 2u);
}

TEST_F(TableEdit, SortRowsPutsRowsWithoutThePropertyLastAndUndoRestoresTheOrder) {
    using Order = CVokTableEdit::SortOrder;
    {
        // As a row pasted from a part with another header would be: no VALUE.
        const CVokUndoSuspend pasting;
        // The keeper gets the property before it is unlinked, because it can no longer be looked
        // up by index afterwards and nothing else would free it.
        keeper.KeepUnlinkedProperty(Row(1, 1)->GetPropertyObjAt(1, CVokDocRowObj::keyProperty));
        Row(1, 1)->DeletePropertyObj(1, CVokDocRowObj::keyProperty);
        // Renames the row without the missing value, which gives it the name looked for at the end
        // of both sorted lists.
        Row(1, 1)->UpdateName();
    }
    const std::string lacking = RowNames(1)[1];
    // Taken after the suspended change, which is in no step: undo has to lead back to this state
    // and not to the loaded table.
    const std::vector<std::string> before = RowNames(1);
    const std::string text = Text();
    Edit().SortRows(*Part(1), "VALUE", Order::kAscending);
    // The row without the property is last here and in the descending list below, so it does not
    // move to the front when the order is turned.
    const std::vector<std::string> ascending = {"RES_0805_SMD-22,1%",  "RES_0805_SMD-2.2K,1%",
                                                "RES_0805_SMD-22K,1%", "RES_0805_SMD-PRECISION",
                                                "RES_0805_SMD-1M,1%",  lacking};
    EXPECT_EQ(RowNames(1), ascending);
    Edit().SortRows(*Part(1), "VALUE", Order::kDescending);
    const std::vector<std::string> descending = {"RES_0805_SMD-1M,1%",     "RES_0805_SMD-22K,1%",
                                                 "RES_0805_SMD-PRECISION", "RES_0805_SMD-2.2K,1%",
                                                 "RES_0805_SMD-22,1%",     lacking};
    EXPECT_EQ(RowNames(1), descending);
    ASSERT_EQ(history.GetStepCount(), 2u);
    history.Undo();
    EXPECT_EQ(RowNames(1), ascending);
    history.Undo();
    EXPECT_EQ(RowNames(1), before);
    EXPECT_EQ(Text(), text);
    // The property removed while recording was suspended does not count, because the comparison
    // knows only recorded changes.
    EXPECT_FALSE(history.DiffersFromSavedPoint());
    history.Redo();
    EXPECT_EQ(RowNames(1), ascending);
}

} // namespace

namespace {

// The description of a step names what changed and where, in both directions.
struct DescribeCase {
    const char* name;
    std::function<void(TableEdit&)> act;
    // "what how part position" per change, forwards.
    std::vector<std::string> forwards;
    // Undone, when not the same changes the other way, last first.
    std::vector<std::string> backwards = {};
};

// Turns a change into a short text for comparison, such as "row removed RES_0805 @4". Both arrays
// are indexed by the change's enum values and must stay in the same order as those.
std::string said(const CVokEditChange& change) {
    static const char* const what[] = {"part", "header", "row", "property"};
    static const char* const how[] = {"added", "removed", "renamed", "changed"};
    std::string text = std::string(what[change.what]) + " " + how[change.how];
    // The part's name is read now, not when the change was made, so after a rename is undone the
    // same change shows the old name.
    text += " " + (change.owningPart != nullptr ? change.owningPart->GetName().str() : "-");
    // A negative position or list number means that the change has none, and it is left out of the
    // text.
    if (change.position >= 0) {
        text += " @" + std::to_string(change.position);
    }
    if (change.list >= 0) {
        text += " list" + std::to_string(change.list);
    }
    return text;
}

class DescribeStep : public TableEdit, public ::testing::WithParamInterface<DescribeCase> {};

TEST_P(DescribeStep, SaysWhatChangedAndWhereBothWays) {
    const DescribeCase& c = GetParam();
    c.act(*this);
    history.CloseImplicitStep();
    const CVokUndoStepData* step = history.GetLastStep();
    ASSERT_NE(step, nullptr);
    std::vector<std::string> forwards;
    // Described while the edit is in force, so the names are the new ones.
    for (const CVokEditChange& change : CVokUndoHistory::Describe(*step, true)) {
        forwards.push_back(said(change));
    }
    EXPECT_EQ(forwards, c.forwards);
    // The undo comes before the backward description, so that the names read are those of the
    // restored table.
    ASSERT_EQ(history.Undo(), step);
    std::vector<std::string> backwards;
    for (const CVokEditChange& change : CVokUndoHistory::Describe(*step, false)) {
        backwards.push_back(said(change));
    }
    // By default the undone changes are the same ones, last first, with added and removed
    // exchanged. A case spells out its own list where names or positions differ.
    std::vector<std::string> expected(c.forwards.rbegin(), c.forwards.rend());
    for (std::string& text : expected) {
        for (auto [from, to] : {std::pair{" added ", " removed "}, {" removed ", " added "}}) {
            if (const auto at = text.find(from); at != std::string::npos) {
                text.replace(at, std::string(from).size(), to);
                // Stops after the first exchange: without it, a text turned from added to removed
                // would be turned straight back by the second pair.
                break;
            }
        }
    }
    EXPECT_EQ(backwards, c.backwards.empty() ? expected : c.backwards);
}

const DescribeCase kDescribed[] = {
    {"DeletedRows",
     [](TableEdit& t) { t.Edit().DeleteRows(*t.Part(1), {t.Row(1, 4)}); },
     {"row removed RES_0805 @4"}},
    {"RenamedPart",
     [](TableEdit& t) { t.Edit().RenamePart(*t.Part(2), "RES_TH"); },
     {"part renamed RES_TH", "row renamed RES_TH", "row renamed RES_TH", "row renamed RES_TH",
      "row renamed RES_TH"},
     // The part has its old name again.
     {"row renamed RES_AXIAL", "row renamed RES_AXIAL", "row renamed RES_AXIAL",
      "row renamed RES_AXIAL", "part renamed RES_AXIAL"}},
    {"DeletedPart",
     [](TableEdit& t) { t.Edit().DeletePart(*t.Part(1)); },
     {"part removed RES_0805 @1"}},
    {"AddedGlobal",
     [](TableEdit& t) {
         // The new global is at position 3 of list 2, so the description has both numbers.
         t.Edit().AddHeaderProperty(*t.Part(0), CVokDocHeaderObj::globalList, "G", "1");
     },
     {"property added RES_0603 @3 list2"}},
    {"RowValue",
     [](TableEdit& t) {
         CVokDocRowObj& row = *t.Row(2, 0);
         // One edit gives two changes, the property's and the rename that follows from it. Neither
         // has a position, as nothing was added or removed.
         t.Edit().SetRowValue(row, *row.GetPropertyObjAt(1, CVokDocRowObj::keyProperty), "68");
     },
     {"property changed RES_AXIAL", "row renamed RES_AXIAL"}},
    {"PastedHeader",
     [](TableEdit& t) { t.Edit().PasteHeader(*t.Part(2), *t.Part(0)->GetHeaderObj()); },
     {"header changed RES_AXIAL", "row removed RES_AXIAL @0", "row removed RES_AXIAL @0",
      "row removed RES_AXIAL @0", "row removed RES_AXIAL @0"},
     // The rows come back in order.
     {"row added RES_AXIAL @0", "row added RES_AXIAL @1", "row added RES_AXIAL @2",
      "row added RES_AXIAL @3", "header changed RES_AXIAL"}},
};

INSTANTIATE_TEST_SUITE_P(Steps, DescribeStep, ::testing::ValuesIn(kDescribed),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The hint each sender gives, filled from what its edit changed.
struct HintCase {
    const char* name;
    std::function<void(TableEdit&)> act;
    // Says which sender is being imitated. The same edit can give different hints: editing row 2
    // gives index 3 for the rows grid and 2 for the properties grid.
    CVokHintKind kind;
    int code;
    // The row the hint names: at rowPart/rowPos before the edit when gone, after it otherwise;
    // rowPart -1 when the kind sets no row.
    int rowPart;
    int rowPos;
    // A deleted row has to be looked up before the edit. Any other is looked up afterwards, since
    // an added or pasted row does not exist until then.
    bool gone;
    int index;        // kUnset when the kind sets no index
    const char* text; // nullptr when the kind sets no text
    bool header;      // the hint names the part's header after the edit
};

// Put into the hint beforehand, so that an index left alone can be told from one set to 0.
constexpr int kUnset = -99;

// Lets a failing test print the case by its name and not as raw bytes.
void PrintTo(const HintCase& c, std::ostream* os) {
    *os << c.name;
}

// Where the edit runs: alone, inside a step already open with an earlier change, or after an
// earlier change still in the implicit step. The earlier change renames a row of part 2, which
// no case's hint may name.
enum class Around { alone, outerStep, implicitStep };

class HintFromChanges : public TableEdit,
                        public ::testing::WithParamInterface<std::tuple<HintCase, Around>> {
public:
    // Changes row 3 of part 2, which also renames it. If a hint took in changes from before the
    // edit, this row would show up in it.
    void EarlierChange() {
        CVokDocRowObj& row = *Row(2, 3);
        Edit().SetRowValue(row, *row.GetPropertyObjAt(1, CVokDocRowObj::keyProperty), "1M5");
    }
};

TEST_P(HintFromChanges, GivesTheSendersCodeAndFieldsFromTheEditsChanges) {
    const auto& [c, around] = GetParam();
    // Optional, so that the step can be opened on a condition and still stay open to the end of
    // the test body.
    std::optional<CVokUndoStep> outer;
    if (around == Around::outerStep) {
        outer.emplace("Outer");
    }
    if (around != Around::alone) {
        EarlierChange();
    }
    CVokDocRowObj* row = c.gone ? Row(c.rowPart, c.rowPos) : nullptr;
    // Marks the point from which changes count. It has to come after the earlier change and before
    // the edit.
    const CVokChangeWatch watch;
    c.act(*this);
    if (c.rowPart >= 0 && !c.gone) {
        row = Row(c.rowPart, c.rowPos);
    }
    // Makes sure the hint is read in both situations, from a step still open and from finished or
    // implicit ones.
    ASSERT_EQ(history.HasOpenStep(), around == Around::outerStep);

    // These two serve as marks to compare with and are not followed. If they are still in the hint
    // afterwards, the kind left the field alone.
    auto* untouchedRow = reinterpret_cast<CVokDocRowObj*>(&keeper);
    auto* untouchedHeader = reinterpret_cast<CVokDocHeaderObj*>(&keeper);
    CString untouchedText = "untouched";
    CVokHintObject hint;
    hint.SetIndex(kUnset);
    hint.SetRowObj(untouchedRow);
    hint.SetHeaderObj(untouchedHeader);
    hint.SetText(untouchedText);
    // The hint is filled from the recorded changes alone, without being told which row was edited.
    ASSERT_TRUE(VokHintFromChanges(watch.Changes(), c.kind, hint));

    EXPECT_EQ(hint.GetHintCode(), c.code);
    EXPECT_EQ(hint.GetRowObj(), c.rowPart >= 0 ? row : untouchedRow);
    EXPECT_EQ(hint.GetIndex(), c.index);
    EXPECT_EQ(hint.GetText(), c.text != nullptr ? CString(c.text) : untouchedText);
    // Compared with the header in place after the edit, which for a paste is the new one. The one
    // case that names a header works on part 2.
    EXPECT_EQ(hint.GetHeaderObj(), c.header ? Part(2)->GetHeaderObj() : untouchedHeader);
}

// Sets one key value of a row, addressed by part, row and key number, in the way the grids' edits
// do.
void setKey(TableEdit& t, int p, int r, int key, const char* value) {
    CVokDocRowObj& row = *t.Row(p, r);
    t.Edit().SetRowValue(row, *row.GetPropertyObjAt(key, CVokDocRowObj::keyProperty), value);
}

using K = CVokHintKind;
using H = CVokHintObject;
// Eleven kinds of sender, each run in three surroundings. Fields a kind does not set are given as
// -1, kUnset, null or false, and the test then expects the mark it put there.
const HintCase kHints[] = {
    {"HeaderPasted",
     [](TableEdit& t) { t.Edit().PasteHeader(*t.Part(2), *t.Part(0)->GetHeaderObj()); },
     K::headerPasted, H::hintHeaderPasted, -1, 0, false, kUnset, nullptr, true},
    {"RowPasted", [](TableEdit& t) { t.Edit().PasteRow(*t.Part(1), *t.Row(0, 0)); }, K::rowPasted,
     H::hintRowPasted, 1, 6, false, kUnset, nullptr, false},
    {"RowDeletedInTree", [](TableEdit& t) { t.Edit().DeleteRows(*t.Part(1), {t.Row(1, 4)}); },
     K::rowDeletedInTree, H::hintRowDeletedInTree, 1, 4, true, 4, nullptr, false},
    {"RowRenamedInTree", [](TableEdit& t) { t.Edit().RenameRow(*t.Row(0, 2), "MY_ROW"); },
     K::rowRenamedInTree, H::hintRowRenamedInTree, 0, 2, false, 2, "MY_ROW", false},
    {"KeyRenamed",
     [](TableEdit& t) {
         // The rename also changes the rows' entries and names, yet the hint has no row, index or
         // text: its code stands for the whole edit.
         t.Edit().RenameHeaderProperty(*t.Part(0), CVokDocHeaderObj::keyList,
                                       *t.Header(0, CVokDocHeaderObj::keyList, 1), "VAL");
     },
     K::keyPropsEdited, H::hintKeyPropsEdited, -1, 0, false, kUnset, nullptr, false},
    {"RowAddedInGrid", [](TableEdit& t) { t.Edit().AddRow(*t.Part(1)); }, K::rowAddedInGrid,
     H::hintRowAddedInGrid, 1, 6, false, kUnset, nullptr, false},
    {"RowNamedInForm",
     [](TableEdit& t) {
         CString text = "NAMED";
         t.Edit().SetRowNaming(*t.Row(0, 3), CVokDocRowObj::subTypeName, &text);
     },
     K::rowEditedInForm, H::hintRowEdited, -1, 0, false, 3, "NAMED", false},
    // The part rows grid gives its grid row number, the position plus one.
    {"RowEditedInRowsGrid", [](TableEdit& t) { setKey(t, 1, 2, 1, "68"); }, K::rowEditedInRowsGrid,
     H::hintRowEdited, -1, 0, false, 3, nullptr, false},
    {"RowEditedInPropsGrid", [](TableEdit& t) { setKey(t, 1, 2, 1, "68"); },
     K::rowEditedInPropsGrid, H::hintRowEdited, -1, 0, false, 2, nullptr, false},
    {"RowDeletedInGrid", [](TableEdit& t) { t.Edit().DeleteRows(*t.Part(0), {t.Row(0, 7)}); },
     K::rowDeletedInGrid, H::hintRowDeletedInGrid, -1, 0, false, 7, nullptr, false},
    {"PhysPropsPropagated",
     [](TableEdit& t) {
         CVokDocRowObj& row = *t.Row(1, 0);
         // Injected property 1 is not part of the name, so this edit changes a property without
         // renaming the row.
         t.Edit().SetRowValue(row, *row.GetPropertyObjAt(1, CVokDocRowObj::injectedProperty),
                              "0.25W");
     },
     K::physPropsPropagated, H::hintPhysPropsPropagated, -1, 0, false, kUnset, nullptr, false},
};

std::string hintCaseName(const ::testing::TestParamInfo<std::tuple<HintCase, Around>>& info) {
    // Indexed by the value of Around, so the texts must follow the order of the enum. Together
    // they give names such as RowPastedInOuterStep, which have to differ from one another.
    static const char* const around[] = {"Alone", "InOuterStep", "AfterImplicitStep"};
    return std::string(std::get<0>(info.param).name) +
           around[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Senders, HintFromChanges,
                         ::testing::Combine(::testing::ValuesIn(kHints),
                                            ::testing::Values(Around::alone, Around::outerStep,
                                                              Around::implicitStep)),
                         hintCaseName);

TEST_F(TableEdit, AnEditThatChangedNothingGivesAHintOnlyFromTheSendersRow) {
    // An earlier change in the same open step is not this edit's.
    const CVokUndoStep outer("Outer");
    setKey(*this, 2, 3, 1, "1M5");
    CVokDocRowObj& row = *Row(1, 2);
    CVokPropertyObj& key = *row.GetPropertyObjAt(1, CVokDocRowObj::keyProperty);
    const CVokChangeWatch watch;
    // Writes back the value that is there, so nothing is recorded and the watch stays empty
    // although the outer step already holds a change.
    Edit().SetRowValue(row, key, key.GetValue());
    ASSERT_TRUE(watch.Changes().empty());

    CVokHintObject hint;
    // Without changes and without a row from the sender there is nothing to tell: the call answers
    // false and leaves the hint as it was.
    for (CVokHintKind kind : {K::keyPropsEdited, K::rowEditedInRowsGrid, K::rowRenamedInTree}) {
        EXPECT_FALSE(VokHintFromChanges(watch.Changes(), kind, hint));
    }
    EXPECT_EQ(hint.GetHintCode(), 0);
    EXPECT_EQ(hint.GetIndex(), 0);

    // The sender's own row and its position, used when the changes name none. Position 2 becomes
    // index 3 for the rows grid, which counts from one, and stays 2 for the tree.
    const CVokHintSubject typed{&row, 2};
    ASSERT_TRUE(VokHintFromChanges(watch.Changes(), K::rowEditedInRowsGrid, hint, &typed));
    EXPECT_EQ(hint.GetHintCode(), H::hintRowEdited);
    EXPECT_EQ(hint.GetIndex(), 3);
    ASSERT_TRUE(VokHintFromChanges(watch.Changes(), K::rowRenamedInTree, hint, &typed));
    EXPECT_EQ(hint.GetHintCode(), H::hintRowRenamedInTree);
    EXPECT_EQ(hint.GetRowObj(), &row);
    EXPECT_EQ(hint.GetIndex(), 2);
    EXPECT_EQ(hint.GetText(), row.GetName());
}

TEST_F(TableEdit, AWatchSeesNothingOnceTheHistoryWentBackPastIt) {
    setKey(*this, 2, 3, 1, "1M5");
    history.CloseImplicitStep();
    const CVokChangeWatch watch;
    setKey(*this, 2, 2, 1, "2M2");
    history.CloseImplicitStep();
    // One edit of a value gives two changes, the property and the row's new name. The edit made
    // before the watch is not among them.
    ASSERT_EQ(watch.Changes().size(), 2u);
    history.Undo();
    // The second undo takes back a step older than the watch. Its starting point is then no longer
    // in the history, and it must give an empty list instead of changes from elsewhere.
    history.Undo();
    EXPECT_TRUE(watch.Changes().empty());
}

} // namespace
