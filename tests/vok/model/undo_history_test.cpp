/*
 * Tests how the undo history records edits to a part table and plays them back. The fixture loads
 * an example table, makes its history the recorder, and lets the model's own setters and list
 * calls report their changes. Changes gather in one open step, which a scope object, an explicit
 * commit or a close call turns into an undoable step. Most tests then undo and redo, comparing a
 * full dump, the written text or the object pointers with what was there before. Ownership runs
 * through all of it: unlinked objects stay alive in the history or in a kept list until the
 * history frees them together with the table.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "vok/file/part_list.h"
#include "vok/model/model_delete.h"
#include "vok/model/undo_history.h"

namespace {

// Every field of the model, parents and header links included, so that an undo that puts back
// the text but not the structure still fails.
std::string dump(CVokPartList& parts) {
    std::ostringstream out;
    // The caller passes the parent it expects: a row's properties must point to the row, a
    // header's properties to null.
    auto props = [&](CVokGenList<3>& owner, const CVokNamedObj* parent) {
        for (int k = 0; k < 3; ++k) {
            out << "  [" << k << "]";
            CObList& list = *owner.GetList(k);
            for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
                CVokPropertyObj* p = VokAsProperty(list.GetNext(pos));
                // The two flags are printed side by side as digits. An optional property VALUE of
                // 10 that is not added as phys gives " VALUE=10/10", and a wrong parent appends
                // "!parent", so a broken link shows up as a text difference.
                out << " " << p->GetName().str() << "=" << p->GetValue().str() << "/"
                    << p->IsValueOptional() << p->IsAddAsPhys()
                    << (p->GetParent() == parent ? "" : "!parent");
            }
            out << "\n";
        }
    };
    CObList& list = *parts.GetList(0);
    // GetNext returns the current entry and moves pos on, which is why the loop has no step
    // expression.
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        CVokDocPartObj* part = VokAsPart(list.GetNext(pos));
        out << "PART " << part->GetName().str() << "\n";
        CVokDocHeaderObj* header = part->GetHeaderObj();
        out << (header->GetPart() == part ? " header" : " header!part") << "\n";
        props(*header, nullptr);
        CObList& rows = *part->GetList(0);
        for (POSITION r = rows.GetHeadPosition(); r != nullptr;) {
            CVokDocRowObj* row = VokAsRow(rows.GetNext(r));
            out << " ROW " << row->GetName().str() << " " << row->GetSubType() << ":"
                << row->GetSubString().str() << (row->GetParent() == part ? "" : " !parent")
                << "\n";
            props(*row, row);
        }
    }
    return out.str();
}

// The table as Write puts it out. This compares content only; use dump where parent and header
// links matter too.
std::string written(CVokPartList& parts) {
    std::ostringstream out;
    parts.Write(out);
    return out.str();
}

// The resistors example loaded into a table that records into its own history, freed through
// the history as the document frees it.
class UndoHistory : public ::testing::Test {
public:
    // The recorder is set after the load, so each test starts with the loaded table and an empty
    // history.
    void SetUp() override {
        ASSERT_EQ(parts.LoadFile(VOK_SOURCE_DIR "/examples/resistors.vok"), 1);
        CVokUndoHistory::SetRecorder(&history);
    }
    // The recorder is a static pointer to a member of this fixture, so it is reset before the
    // history goes away. Resetting it first also keeps the freeing from being recorded. FreeAll
    // needs the table and the kept list together, because one object can be reachable from both
    // and from a step.
    void TearDown() override {
        CVokUndoHistory::SetRecorder(nullptr);
        history.FreeAll(parts, kept);
    }

    // Looks the part up by its present position, so after a delete or an undo the same index can
    // mean another part. Tests that need one particular object hold its pointer instead.
    CVokDocPartObj* part(int i) { return VokAsPart(parts.GetObjAt(i, 0)); }
    CVokDocRowObj* row(int p, int r) { return part(p)->GetRowObjAt(r); }
    static CString text(const char* s) { return CString(s); }

    CVokPartList parts;
    CVokUndoHistory history;
    // Objects a test has unlinked but still holds. An entry may be listed twice, or be back in the
    // table after an undo, and must still be freed once.
    std::vector<CObject*> kept;
};

// One edit to run without a scope. The text in what becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores.
struct EditCase {
    const char* what;
    const char* stepName; // derived from the records
    std::function<void(UndoHistory&, CVokPartList&)> edit;
};

// Lets the edit functions take the fixture by reference and use its table, helpers and kept list.
class UndoEachEdit : public UndoHistory, public ::testing::WithParamInterface<EditCase> {};

// Runs edit, undo, redo, undo. The second undo matters because the redo has just relinked objects
// and swapped values, and the same records must still lead back to the start.
TEST_P(UndoEachEdit, UndoPutsTheModelBackAndRedoRepeatsTheEdit) {
    const std::string before = dump(parts);
    GetParam().edit(*this, parts);
    // No scope was opened, so the changes wait in an open step. Committing it makes the whole edit
    // one step, named from its records.
    history.CommitOpenStep();
    const std::string after = dump(parts);
    ASSERT_NE(before, after) << "the edit changed nothing";
    ASSERT_EQ(history.GetStepCount(), 1u);
    EXPECT_EQ(history.GetUndoName(), GetParam().stepName);

    ASSERT_NE(history.Undo(), nullptr);
    EXPECT_EQ(dump(parts), before);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.GetRedoName(), GetParam().stepName);
    ASSERT_NE(history.Redo(), nullptr);
    EXPECT_EQ(dump(parts), after);
    ASSERT_NE(history.Undo(), nullptr);
    EXPECT_EQ(dump(parts), before);
}

// Each mutator of the model, as the commands and grids call them.
const EditCase kEdits[] = {
    {"PartRename", "Rename Part",
     [](UndoHistory& t, CVokPartList&) {
         CVokDocPartObj* p = t.part(0);
         p->SetName(t.text("RES_0402"));
         // The row names are refreshed after the part's own, and all of it must land in one step
         // that is still named for the part.
         p->InitRowIteration();
         while (CVokDocRowObj* r = p->GetNextRow()) {
             r->UpdateName();
         }
     }},
    {"RowValue", "Edit Value",
     [](UndoHistory& t, CVokPartList&) {
         CVokDocRowObj* r = t.row(1, 2);
         // One value changed gives the singular name, although the row's name is refreshed in the
         // same step. Two changes, as in the next case, give "Edit Values".
         r->GetPropertyObjAt(1, CVokDocRowObj::keyProperty)->SetValue("3.3K");
         r->UpdateName();
     }},
    {"HeaderFlags", "Edit Values",
     [](UndoHistory& t, CVokPartList&) {
         auto* key = VokAsProperty(t.part(2)->GetHeaderObj()->GetObjAt(2, 0));
         // Flips the flag instead of setting it, so this is a change whatever the example file
         // holds.
         key->SetValueOptional(key->IsValueOptional() ? 0 : 1);
         key->SetAddAsPhys(1);
     }},
    {"Naming", "Change Naming",
     [](UndoHistory& t, CVokPartList&) {
         CVokDocRowObj* r = t.row(0, 0);
         r->SetSubType(CVokDocRowObj::subTypeSuffix);
         r->SetSubString(t.text("A"));
         r->UpdateName();
     }},
    {"KeyRename", "Rename Property",
     [](UndoHistory& t, CVokPartList&) {
         CVokDocPartObj* p = t.part(0);
         // A key's name is held by the header and again by each row at the same index, so the edit
         // has to visit them all. The step is nevertheless named as a single rename.
         VokAsProperty(p->GetHeaderObj()->GetObjAt(1, 0))->SetName(t.text("RESISTANCE"));
         p->InitRowIteration();
         while (CVokDocRowObj* r = p->GetNextRow()) {
             r->GetPropertyObjAt(1, CVokDocRowObj::keyProperty)->SetName(t.text("RESISTANCE"));
             r->UpdateName();
         }
     }},
    {"AddRow", "Add Row",
     [](UndoHistory& t, CVokPartList&) {
         // The property is added while the row is still outside the table. Linking the row decides
         // the step's name, "Add Row" and not "Add Property".
         auto* r = new CVokDocRowObj(*t.row(1, 0));
         r->AddPropertyObj(new CVokPropertyObj(t.text("NOTE"), t.text("new")),
                           CVokDocRowObj::addedProperty, 0);
         t.part(1)->AddRowObj(r);
         r->UpdateName();
     }},
    {"InsertAddedProperty", "Add Property",
     [](UndoHistory& t, CVokPartList&) {
         t.row(2, 1)->AddPropertyObj(new CVokPropertyObj(t.text("A"), t.text("1")),
                                     CVokDocRowObj::addedProperty, 0);
         // Inserts at the front of the global list, so undo has to take out the first entry and
         // not the last. The row and the header are two owners, but the step has one name.
         t.part(2)->GetHeaderObj()->InsertObjAt(new CVokPropertyObj(t.text("G"), t.text("2")), 0,
                                                CVokDocHeaderObj::globalList);
     }},
    {"DeleteRowByName", "Delete Row",
     [](UndoHistory& t, CVokPartList&) {
         // The pointer is fetched before the delete, since index 3 means the following row
         // afterwards. Deleting unlinks the row and leaves the object alive, so the test keeps it
         // for TearDown.
         CVokDocRowObj* r = t.row(0, 3);
         t.part(0)->DeleteRowObj(r);
         t.kept.push_back(r);
     }},
    {"DeleteKeyEverywhere", "Delete Property",
     [](UndoHistory& t, CVokPartList&) {
         CVokDocPartObj* p = t.part(1);
         // The key is saved before it is unlinked, because index 2 would no longer find it. The
         // loop below does the same in each row.
         t.kept.push_back(p->GetHeaderObj()->GetObjAt(2, 0));
         p->GetHeaderObj()->DeleteObjAt(2, CVokDocHeaderObj::keyList);
         p->InitRowIteration();
         while (CVokDocRowObj* r = p->GetNextRow()) {
             t.kept.push_back(r->GetPropertyObjAt(2, CVokDocRowObj::keyProperty));
             r->DeletePropertyObj(2, CVokDocRowObj::keyProperty);
         }
     }},
    {"DeletePart", "Delete Part",
     [](UndoHistory& t, CVokPartList& parts) {
         CVokDocPartObj* p = t.part(1);
         // Unlinks the part with its header and rows still attached. Undo must put it back between
         // its old neighbours, as the dump lists the parts in order.
         parts.DeleteObj(p, 0);
         t.kept.push_back(p);
     }},
    {"NewPart", "Add Part",
     [](UndoHistory& t, CVokPartList& parts) {
         auto* p = new CVokDocPartObj(*t.part(0));
         parts.AddObj(p, 0);
         // The rename comes after the part has joined the table, yet the step is named for the
         // addition.
         p->SetName(t.text("COPY OF RES_0603"));
     }},
    {"HeaderPaste", "Replace Header",
     [](UndoHistory& t, CVokPartList&) {
         CVokDocPartObj* p = t.part(0);
         auto* header = new CVokDocHeaderObj(*t.part(2)->GetHeaderObj());
         p->SetHeaderObj(header);
         // A copied header has to be pointed at its new part; otherwise the dump prints
         // "header!part". Undo has to restore both the old header and the rows deleted on the next
         // line.
         header->SetPart(p);
         p->DeleteAllRowObjects();
     }},
};

INSTANTIATE_TEST_SUITE_P(Model, UndoEachEdit, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.what); });

// Compares pointers, because a dump could not tell a restored row from a new one with equal
// content. Views or lists that hold such pointers rely on this identity.
TEST_F(UndoHistory, UndoLinksTheVeryObjectsBackInTheirPlaces) {
    CVokDocPartObj* p = part(0);
    std::vector<CVokDocRowObj*> rows;
    p->InitRowIteration();
    while (CVokDocRowObj* r = p->GetNextRow()) {
        rows.push_back(r);
    }
    CVokDocHeaderObj* header = p->GetHeaderObj();
    {
        // The scope object names the step and ends it when the block closes. The braces are
        // therefore needed: the undo must come after the step is complete.
        const CVokUndoStep step("Paste Header");
        auto* copy = new CVokDocHeaderObj(*part(1)->GetHeaderObj());
        p->SetHeaderObj(copy);
        copy->SetPart(p);
        p->DeleteAllRowObjects();
    }
    EXPECT_EQ(p->GetRowObjAt(0), nullptr);
    history.Undo();
    EXPECT_EQ(p->GetHeaderObj(), header);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        EXPECT_EQ(p->GetRowObjAt(i), rows[static_cast<std::size_t>(i)]);
    }
}

// The loader gives a column's name to the header and every row as one shared text.
TEST_F(UndoHistory, RenamingOneRowsPropertyLeavesTheSharersOfItsNameAlone) {
    auto nameOf = [](CVokDocRowObj* r, int k) {
        return r->GetPropertyObjAt(k, CVokDocRowObj::keyProperty)->GetName().str();
    };
    auto* headerKey = VokAsProperty(part(0)->GetHeaderObj()->GetObjAt(1, 0));
    CVokDocRowObj* renamed = row(0, 1);
    CVokPropertyObj* key = renamed->GetPropertyObjAt(1, CVokDocRowObj::keyProperty);
    // Precondition of the test: if the two names did not share one text, the checks below would
    // pass without proving anything.
    ASSERT_TRUE(key->GetSharedName().SharesTextWith(headerKey->GetSharedName()));
    {
        const CVokUndoStep step("Rename");
        key->SetName(text("OHMS"));
    }
    EXPECT_EQ(nameOf(renamed, 1), "OHMS");
    EXPECT_EQ(headerKey->GetName().str(), "VALUE");
    EXPECT_EQ(nameOf(row(0, 0), 1), "VALUE");
    EXPECT_EQ(nameOf(row(0, 2), 1), "VALUE");

    // A copy made now shares the new name; taking the rename back must not take the copy's.
    CVokPropertyObj copy(*key);
    history.Undo();
    EXPECT_EQ(nameOf(renamed, 1), "VALUE");
    EXPECT_EQ(copy.GetName().str(), "OHMS");
    EXPECT_EQ(headerKey->GetName().str(), "VALUE");
    history.Redo();
    EXPECT_EQ(nameOf(renamed, 1), "OHMS");
    EXPECT_EQ(nameOf(row(0, 2), 1), "VALUE");
    EXPECT_EQ(copy.GetName().str(), "OHMS");
}

// The loader gives a value that repeats in the table to every property that has it as one text.
TEST_F(UndoHistory, EditingOneRowsValueLeavesTheSharersOfItsTextAlone) {
    // Index 2 of the injected properties holds the maker, a value repeated within a part and
    // across parts, which is what makes its text shared.
    auto maker = [&](int p, int r) {
        return row(p, r)->GetPropertyObjAt(2, CVokDocRowObj::injectedProperty);
    };
    auto makerOf = [&](int p, int r) { return maker(p, r)->GetValue().str(); };
    const std::string original = written(parts);
    CVokPropertyObj* edited = maker(0, 1);
    ASSERT_EQ(makerOf(0, 1), "Norwell Passive");
    ASSERT_TRUE(edited->GetSharedValue().SharesTextWith(maker(0, 0)->GetSharedValue()));
    ASSERT_TRUE(edited->GetSharedValue().SharesTextWith(maker(1, 0)->GetSharedValue()));
    {
        const CVokUndoStep step("Edit Value");
        edited->SetValue("Other Maker");
    }
    auto othersUnchanged = [&] {
        EXPECT_EQ(makerOf(0, 0), "Norwell Passive");
        EXPECT_EQ(makerOf(0, 2), "Norwell Passive");
        EXPECT_EQ(makerOf(1, 0), "Norwell Passive");
        // Equal text is not enough here: the untouched rows must also go on sharing one text
        // instead of each getting its own.
        EXPECT_TRUE(maker(0, 0)->GetSharedValue().SharesTextWith(maker(0, 2)->GetSharedValue()));
    };
    EXPECT_EQ(makerOf(0, 1), "Other Maker");
    othersUnchanged();

    // A copy made now shares the new value; taking the edit back must not take the copy's, nor
    // may a second edit of the same property made in place reach the copy.
    CVokPropertyObj copy(*edited);
    history.Undo();
    EXPECT_EQ(makerOf(0, 1), "Norwell Passive");
    EXPECT_EQ(copy.GetValue().str(), "Other Maker");
    othersUnchanged();
    history.Redo();
    EXPECT_EQ(makerOf(0, 1), "Other Maker");
    othersUnchanged();
    {
        const CVokUndoStep step("Edit Value");
        edited->SetValue("Third Maker");
    }
    EXPECT_EQ(copy.GetValue().str(), "Other Maker");
    // Two undos walk back over two steps: "Third Maker" to "Other Maker", then to "Norwell
    // Passive". The copy keeps "Other Maker" throughout.
    history.Undo();
    history.Undo();
    EXPECT_EQ(makerOf(0, 1), "Norwell Passive");
    EXPECT_EQ(copy.GetValue().str(), "Other Maker");
    othersUnchanged();
    EXPECT_EQ(written(parts), original);
}

// An inner scope adds its changes to the outer step and its name is dropped. One undo therefore
// has to restore both cells.
TEST_F(UndoHistory, OneScopeIsOneNamedStepAndNestedScopesJoinIt) {
    {
        const CVokUndoStep outer("Paste Cells");
        row(0, 0)->GetPropertyObjAt(0, CVokDocRowObj::injectedProperty)->SetValue("A");
        {
            const CVokUndoStep inner("Edit Value");
            row(0, 1)->GetPropertyObjAt(0, CVokDocRowObj::injectedProperty)->SetValue("B");
        }
        EXPECT_EQ(history.GetStepCount(), 0u) << "the inner scope must not end the step";
    }
    ASSERT_EQ(history.GetStepCount(), 1u);
    EXPECT_EQ(history.GetUndoName(), "Paste Cells");
    history.Undo();
    EXPECT_EQ(row(0, 0)->GetPropertyObjAt(0, CVokDocRowObj::injectedProperty)->GetValue(),
              "TF0603-10R0F");
    EXPECT_EQ(row(0, 1)->GetPropertyObjAt(0, CVokDocRowObj::injectedProperty)->GetValue(),
              "TF0603-1000F");
}

// Traces 10, 11, 12, close, 13, close. The first two edits form one step, so the undos give 12 and
// then 10, and never stop at 11.
TEST_F(UndoHistory, ChangesWithoutAScopeGroupUntilTheImplicitStepIsClosed) {
    CVokPropertyObj* value = row(0, 0)->GetPropertyObjAt(1, CVokDocRowObj::keyProperty);
    value->SetValue("11");
    value->SetValue("12");
    EXPECT_TRUE(history.CanUndo()) << "an open step with changes can be undone";
    EXPECT_EQ(history.GetUndoName(), "Edit Values");
    history.CloseImplicitStep();
    value->SetValue("13");
    history.CloseImplicitStep();
    ASSERT_EQ(history.GetStepCount(), 2u);
    history.Undo();
    EXPECT_EQ(value->GetValue(), "12");
    history.Undo();
    EXPECT_EQ(value->GetValue(), "10");
}

// Opening a scope first commits the pending edit to "11" as its own step. Without that, undoing
// the row deletion would also take back the value.
TEST_F(UndoHistory, AScopeEndsTheImplicitStepBeforeIt) {
    CVokPropertyObj* value = row(0, 0)->GetPropertyObjAt(1, CVokDocRowObj::keyProperty);
    value->SetValue("11");
    {
        const CVokUndoStep step("Delete Row");
        part(0)->DeleteRowObj(7);
    }
    ASSERT_EQ(history.GetStepCount(), 2u);
    EXPECT_EQ(history.GetUndoName(), "Delete Row");
}

TEST_F(UndoHistory, NothingChangedIsNoStep) {
    CVokPropertyObj* value = row(0, 0)->GetPropertyObjAt(1, CVokDocRowObj::keyProperty);
    {
        const CVokUndoStep step("Edit Value");
        // Setting a value or a name to what it already is leaves no record, and a scope that
        // closes without records adds no step.
        value->SetValue("10"); // the value it has
        part(0)->SetName(part(0)->GetName());
    }
    history.CloseImplicitStep();
    EXPECT_EQ(history.GetStepCount(), 0u);
    EXPECT_FALSE(history.CanUndo());
}

TEST_F(UndoHistory, ANewChangeAfterUndoDropsTheRedoBranch) {
    CVokPropertyObj* value = row(0, 0)->GetPropertyObjAt(1, CVokDocRowObj::keyProperty);
    for (const char* v : {"1", "2", "3"}) {
        const CVokUndoStep step("Edit Value");
        value->SetValue(v);
    }
    history.Undo();
    history.Undo();
    EXPECT_TRUE(history.CanRedo());
    {
        // Of the steps "1", "2" and "3", two are undone and only "1" is left. The new edit
        // replaces the other two, so the count is 2 and one undo returns to "1".
        const CVokUndoStep step("Edit Value");
        value->SetValue("X");
    }
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.GetStepCount(), 2u);
    history.Undo();
    EXPECT_EQ(value->GetValue(), "1");
}

TEST_F(UndoHistory, TheSavedPointFollowsUndoAndRedoAndIsLostWithItsBranch) {
    CVokPropertyObj* value = row(0, 0)->GetPropertyObjAt(1, CVokDocRowObj::keyProperty);
    // The table as loaded counts as saved, before any step exists.
    EXPECT_TRUE(history.IsAtSavedPoint());
    value->SetValue("1");
    history.CommitOpenStep();
    EXPECT_FALSE(history.IsAtSavedPoint());
    history.MarkSaved();
    value->SetValue("2");
    history.CommitOpenStep();
    history.Undo();
    EXPECT_TRUE(history.IsAtSavedPoint());
    history.Undo();
    EXPECT_FALSE(history.IsAtSavedPoint());
    history.Redo();
    EXPECT_TRUE(history.IsAtSavedPoint());
    history.Undo();
    // After this the history again holds one step, as it did when saved, but a different one. The
    // saved point must be forgotten, not matched by its position.
    value->SetValue("3"); // drops the step the saved text came after
    history.CommitOpenStep();
    history.Undo();
    EXPECT_FALSE(history.IsAtSavedPoint());
}

TEST_F(UndoHistory, ListCursorsNeverStandOnAnEntryUndoUnlinks) {
    CVokDocPartObj* p = part(0);
    {
        const CVokUndoStep step("Add Row");
        p->AddRowObj(new CVokDocRowObj(*row(0, 0)));
    }
    p->InitRowIteration();
    // Part 0 has eight rows, so eight calls leave the cursor on the added ninth.
    for (int i = 0; i < 8; ++i) {
        p->GetNextRow();
    }
    history.Undo(); // unlinks the ninth row, where the cursor stands
    EXPECT_EQ(p->GetNextRow(), nullptr);
}

// Freeing is checked by the sanitizers: a redo branch whose objects are freed while something
// can still reach them, or freed again with the table, fails the asan build.
TEST_F(UndoHistory, DroppedBranchesFreeOnlyWhatNothingElseHolds) {
    CVokDocPartObj* p = part(0);
    CVokDocRowObj* third = row(0, 2);
    {
        const CVokUndoStep step("Delete Row");
        p->DeleteRowObj(third);
        kept.push_back(third); // as the tree keeps what it deletes
    }
    {
        const CVokUndoStep step("Paste Part");
        parts.AddObj(new CVokDocPartObj(*p), 0);
    }
    {
        const CVokUndoStep step("Add Row");
        p->AddRowObj(new CVokDocRowObj(*row(0, 0)));
    }
    history.Undo();
    history.Undo();
    history.Undo(); // the deleted row is back in the table and still kept
    EXPECT_EQ(row(0, 2), third);
    {
        // This change drops the three undone steps. The copied part and the added row were held by
        // them alone and go with them, while the deleted row is in the table again and must
        // survive.
        const CVokUndoStep step("Edit Value");
        third->GetPropertyObjAt(1, CVokDocRowObj::keyProperty)->SetValue("2K");
    }
    EXPECT_EQ(history.GetStepCount(), 1u);
    EXPECT_EQ(third->GetPropertyObjAt(1, CVokDocRowObj::keyProperty)->GetValue(), "2K");
    {
        const CVokUndoStep step("Delete Row");
        p->DeleteRowObj(third);
        kept.push_back(third);
    }
    // TearDown frees the table, the kept row (listed twice) and the history, each object once.
}

TEST_F(UndoHistory, ClearForgetsTheStepsAndKeepsTheTable) {
    {
        const CVokUndoStep step("New Part");
        parts.AddObj(new CVokDocPartObj(*part(0)), 0);
    }
    history.Undo();
    {
        const CVokUndoStep step("Delete Part");
        CVokDocPartObj* p = part(2);
        // The part is not put in the kept list, so only the step holds it when Clear runs. Clear
        // is given the table and the kept list to tell what is still in use.
        parts.DeleteObj(p, 0);
    }
    const std::string table = written(parts);
    history.Clear(parts, kept);
    EXPECT_EQ(history.GetStepCount(), 0u);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(written(parts), table);
}

TEST_F(UndoHistory, RecordingCostsGrowWithTheChangeNotTheTable) {
    CVokPropertyObj* value = row(0, 0)->GetPropertyObjAt(1, CVokDocRowObj::keyProperty);
    {
        const CVokUndoStep step("Edit Value");
        // A single value edit must stay under 1 KB, which a stored copy of the table would soon
        // exceed.
        value->SetValue("33");
    }
    EXPECT_LT(history.GetMemoryUse(), 1024u);
    for (int i = 0; i < 999; ++i) {
        const CVokUndoStep step("Edit Value");
        // Each number differs from the value before it, so each pass records a step. With the
        // first edit that makes 1000 steps in 1 MB, about 1048 bytes apiece.
        value->SetValue(CString(std::to_string(i).c_str()));
    }
    EXPECT_LT(history.GetMemoryUse(), 1024u * 1024u);
}

TEST(UndoRecorder, TheLoaderAndCopiesRecordNothing) {
    CVokUndoHistory history;
    // Unlike the fixture, this sets the recorder before loading, so anything the loader, the copy
    // or its deletion reported would end up in the history.
    CVokUndoHistory::SetRecorder(&history);
    CVokPartList parts;
    ASSERT_EQ(parts.LoadFile(VOK_SOURCE_DIR "/examples/capacitors.vok"), 1);
    auto* copy = new CVokDocPartObj(*VokAsPart(parts.GetObjAt(0, 0)));
    VokDeletePart(copy);
    // Commits whatever might be pending, so that a stray record would be counted as a step below.
    history.CloseImplicitStep();
    EXPECT_EQ(history.GetStepCount(), 0u);
    CVokUndoHistory::SetRecorder(nullptr);
    history.FreeAll(parts, {});
}

} // namespace
