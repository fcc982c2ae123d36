/*
 * Drives the editor's tree view through keys, commands and label editing, then compares three
 * things: the tree's labels, the part and row names in the document, and what the view reports
 * through the shared theHintObject, message boxes or status text. Tests start from an example
 * file, a table written on the spot, or a new document filled in code. Parts put straight into the
 * document's list need Tree()->OnInitialUpdate() before the tree is read. After simulated input,
 * Pump() lets pending work finish before results are checked. The last two tests go the other way:
 * the model changes first and the tree has to follow.
 */
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <functional>
#include <string>

#include "afx/ui/tree_ctrl_widget.h"
#include "editor_test_env.h"
#include "vok/model/hint_object.h"
#include "vok/resources/resource.h"

// Stands at global scope on purpose: inside the unnamed namespace below it would be a different
// type from a CVokTreeViewTestAccess declared elsewhere, for instance as a friend.
class CVokTreeViewTestAccess {
public:
    static CString UniqueName(CVokTreeView& view, const char* name) {
        return view.GetUniqueName(name, nullptr);
    }
};

namespace {

using TreeEdit = EditorTest;

// Accepts whatever text the open label editor holds. A failed ASSERT_NE leaves only this helper,
// not the calling test, so the failure is recorded but the caller runs on.
void pressEnterInLabelEditor(CTreeCtrl& tree) {
    QLineEdit* editor = tree.GetTreeWidget()->Editor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    EditorTest::Pump();
}

// The first part takes the plain name and numbering starts at (1) with the second. Labels, model
// names and the current part are all compared, since the tree could show a name the document never
// received.
TEST_F(TreeEdit, NewPartNumbersItsNamesUntilTheNextDocument) {
    CVokDoc* doc = NewDocument();
    for (int i = 0; i < 3; ++i) {
        Command(ID_VOK_NEW_PART);
        // The new part's label is open for typing; Enter keeps the proposed name.
        pressEnterInLabelEditor(Ctrl());
    }
    Picture(Frame(), "new-parts");
    const std::vector<CString> expected{"NEW PART", "NEW PART(1)", "NEW PART(2)"};
    EXPECT_EQ(Labels(Ctrl().GetRootItem()), expected);
    EXPECT_EQ(partNames(*doc), expected);
    // Each part item has these two children in this order; paths such as "RES_0805/Part Rows" and
    // the sibling steps in other tests rely on it.
    EXPECT_EQ(Labels(Item("NEW PART(1)")), (std::vector<CString>{"Header", "Part Rows"}));
    EXPECT_EQ(Tree()->GetCurrentPartName(), "NEW PART(2)");
    EXPECT_TRUE(doc->IsModified());

    // In MFC a modified document asks about saving before it is replaced, so the flag is cleared
    // first. The next new part must then be plain "NEW PART", not "NEW PART(3)".
    doc->SetModifiedFlag(FALSE);
    CVokDoc* next = NewDocument();
    Command(ID_VOK_NEW_PART);
    pressEnterInLabelEditor(Ctrl());
    EXPECT_EQ(partNames(*next), std::vector<CString>{"NEW PART"});
}

// At the end of a long, expanded tree the new part is scrolled into view with its children.
TEST_F(TreeEdit, NewPartComesIntoViewWithItsChildren) {
    // Forty parts of two rows each; the first, P0, has key 1K with value A0 and key 2K with value
    // B0. The length matters, as the last part must start outside the visible area.
    std::string table = "FILE_TYPE = MULTI_PHYS_TABLE;\n";
    for (int i = 0; i < 40; ++i) {
        table += "PART 'P" + std::to_string(i) + "'\n:VALUE = PART_NUMBER ;\n '1K' = 'A" +
                 std::to_string(i) + "'\n '2K' = 'B" + std::to_string(i) + "'\nEND_PART\n";
    }
    table += "END.\n";
    ASSERT_NE(Open(WriteFile("long.vok", table)), nullptr);
    // Opens each part and then its second child, Part Rows, reached as the sibling after Header.
    // Expanding both levels makes the tree as tall as the table allows.
    for (HTREEITEM part = Ctrl().GetChildItem(Ctrl().GetRootItem()); part != nullptr;
         part = Ctrl().GetNextSiblingItem(part)) {
        Ctrl().Expand(part, TVE_EXPAND);
        Ctrl().Expand(Ctrl().GetNextSiblingItem(Ctrl().GetChildItem(part)), TVE_EXPAND);
    }
    Pump();
    QWidget* viewport = Ctrl().GetTreeWidget()->viewport();
    const QRect visible = viewport->geometry();
    CRect rect;
    // Precondition of the test: if P39 were already in view, a new part at the end could be
    // visible without scrolling and the checks below would prove nothing. TRUE asks for the
    // rectangle of the item's text alone.
    ASSERT_TRUE(Ctrl().GetItemRect(Item("P39"), &rect, TRUE));
    ASSERT_FALSE(visible.contains(QRect(rect.left, rect.top, rect.Width(), rect.Height())))
        << "the table is too short to show the fault";

    Command(ID_VOK_NEW_PART);
    Picture(Frame(), "new-part-in-view");
    // Checked while the new label is still being edited, so the scrolling has to happen when the
    // part is added and not when its name is accepted.
    for (const char* path : {"NEW PART", "NEW PART/Header", "NEW PART/Part Rows"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(Ctrl().GetItemRect(Item(path), &rect, TRUE));
        EXPECT_TRUE(visible.contains(QRect(rect.left, rect.top, rect.Width(), rect.Height())));
    }
    pressEnterInLabelEditor(Ctrl());
}

TEST_F(TreeEdit, TypingOverANewPartsLabelNamesThePart) {
    CVokDoc* doc = NewDocument();
    Command(ID_VOK_NEW_PART);
    QLineEdit* editor = Ctrl().GetTreeWidget()->Editor();
    ASSERT_NE(editor, nullptr);
    // Selects the whole proposed name so that the typed text replaces it. The blanks around "
    // op_amp " are dropped and the letters raised, giving OP_AMP in the model, the label and the
    // current part.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, " op_amp ");
    QTest::keyClick(editor, Qt::Key_Return);
    Pump();
    EXPECT_EQ(partNames(*doc), std::vector<CString>{"OP_AMP"});
    EXPECT_EQ(Labels(Ctrl().GetRootItem()), std::vector<CString>{"OP_AMP"});
    EXPECT_EQ(Tree()->GetCurrentPartName(), "OP_AMP");
}

// The typed "  res_0806 " is trimmed and raised to RES_0806, and the part keeps its middle place
// in the list.
TEST_F(TreeEdit, RenamingAPartByKeysRenamesTheModelAndItsRowItems) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    Select("RES_0805");
    TypeRename("  res_0806 ");
    EXPECT_EQ(Ctrl().GetItemText(Ctrl().GetSelectedItem()), "RES_0806");
    EXPECT_EQ(partNames(*doc), (std::vector<CString>{"RES_0603", "RES_0806", "RES_AXIAL"}));
    EXPECT_EQ(Tree()->GetCurrentPartName(), "RES_0806");
    CVokDocPartObj* part = Tree()->GetCurrentPartObj();
    ASSERT_NE(part, nullptr);
    // Row labels are compared with the model's current row names instead of fixed strings, because
    // renaming a part can change the names of its rows and their items must follow.
    EXPECT_EQ(Labels(Item("RES_0806/Part Rows")), rowNames(*part));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(m_seams.m_messageBoxes.empty());
}

// Once raised, "res_0805" equals the name the part already has. The duplicate check must therefore
// not count the part itself, and no change or undo step may be recorded.
TEST_F(TreeEdit, RenamingAPartToItsOwnNameInLowerCaseKeepsTheUpperCaseName) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    Select("RES_0805");
    TypeRename("res_0805");
    EXPECT_TRUE(m_seams.m_messageBoxes.empty());
    EXPECT_EQ(partNames(*doc), (std::vector<CString>{"RES_0603", "RES_0805", "RES_AXIAL"}));
    EXPECT_FALSE(doc->IsModified()) << "the name did not change";
    EXPECT_FALSE(doc->GetUndoHistory().CanUndo());
}

TEST_F(TreeEdit, RenamingAPartToAnotherPartsNameIsRefused) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    Select("RES_0805");
    TypeRename("res_0603");
    // Asserted, not just expected, because the next line indexes the first message box.
    ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
    EXPECT_EQ(m_seams.m_messageBoxes[0].strText,
              "There exists a part of the same name.\nPlease enter a new name");
    EXPECT_EQ(partNames(*doc), (std::vector<CString>{"RES_0603", "RES_0805", "RES_AXIAL"}));
    EXPECT_EQ(Ctrl().GetItemText(Item("RES_0805")), "RES_0805");
    // The label is open again for another name.
    QLineEdit* editor = Ctrl().GetTreeWidget()->Editor();
    ASSERT_NE(editor, nullptr);
    Picture(Frame(), "rename-refused");
    // Escape abandons the reopened editor. The names are compared again afterwards because leaving
    // the editor must not store the refused text either.
    QTest::keyClick(editor, Qt::Key_Escape);
    Pump();
    EXPECT_EQ(partNames(*doc), (std::vector<CString>{"RES_0603", "RES_0805", "RES_AXIAL"}));
}

// A file may name a part in lower case: the tree shows it in upper case, finds it all the same,
// and a rename to that name in any letter case is refused like any other duplicate.
TEST_F(TreeEdit, LowerCasePartNamesShowInUpperCaseAndCountAsDuplicates) {
    // The file's lower-case res_x stays as it is in the model while the label reads RES_X, so a
    // comparison between label and stored name has to ignore case.
    const std::string table = "FILE_TYPE = MULTI_PHYS_TABLE;\n"
                              "PART 'res_x'\n:VALUE = PART_NUMBER ;\n '1K' = 'R-1'\nEND_PART\n"
                              "PART 'CAP'\n:VALUE = PART_NUMBER ;\n '1U' = 'C-1'\nEND_PART\n"
                              "END.\n";
    CVokDoc* doc = Open(WriteFile("lower.vok", table));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Labels(Ctrl().GetRootItem()), (std::vector<CString>{"RES_X", "CAP"}));
    EXPECT_EQ(partNames(*doc), (std::vector<CString>{"res_x", "CAP"}));
    Select("RES_X/Part Rows");
    // Kept for the end of the test, where the same pointer shows that a rename changes the part in
    // place and does not replace it.
    CVokDocPartObj* lower = Tree()->GetCurrentPartObj();
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->GetName(), "res_x");
    EXPECT_EQ(Labels(Item("RES_X/Part Rows")), rowNames(*lower));

    // All three spellings collide with the stored res_x. The recorded boxes are cleared in each
    // round so that a count of one means this round's refusal.
    for (const char* name : {"res_x", "RES_X", "Res_X"}) {
        SCOPED_TRACE(name);
        m_seams.m_messageBoxes.clear();
        Select("CAP");
        TypeRename(name);
        ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
        EXPECT_EQ(m_seams.m_messageBoxes[0].strText,
                  "There exists a part of the same name.\nPlease enter a new name");
        ASSERT_NE(Ctrl().GetTreeWidget()->Editor(), nullptr);
        // The refusal leaves the editor open; it has to be closed before the next round selects
        // CAP and starts another rename.
        QTest::keyClick(Ctrl().GetTreeWidget()->Editor(), Qt::Key_Escape);
        Pump();
        EXPECT_EQ(partNames(*doc), (std::vector<CString>{"res_x", "CAP"}));
    }

    // The rename stores what it shows.
    m_seams.m_messageBoxes.clear();
    Select("RES_X");
    TypeRename("res_y");
    EXPECT_TRUE(m_seams.m_messageBoxes.empty());
    EXPECT_EQ(partNames(*doc), (std::vector<CString>{"RES_Y", "CAP"}));
    EXPECT_EQ(Tree()->GetCurrentPartObj(), lower);
}

// Three blanks trim to an empty name, which counts as no change, just like a cancelled edit.
// Neither may mark the document modified or leave an undo step.
TEST_F(TreeEdit, BlankOrCancelledLabelKeepsThePreviousName) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    Select("RES_AXIAL");
    TypeRename("   ");
    EXPECT_EQ(Ctrl().GetItemText(Item("RES_AXIAL")), "RES_AXIAL");
    TypeRename("OTHER", true);
    EXPECT_EQ(Ctrl().GetItemText(Item("RES_AXIAL")), "RES_AXIAL");
    EXPECT_EQ(partNames(*doc), (std::vector<CString>{"RES_0603", "RES_0805", "RES_AXIAL"}));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(doc->GetUndoHistory().CanUndo());
}

// A null result from EditLabel means no editor was opened. The empty path stands for the root
// item.
TEST_F(TreeEdit, HeaderPartRowsAndRootLabelsCannotBeEdited) {
    ASSERT_NE(Open(Example("resistors.vok")), nullptr);
    for (const char* path : {"", "RES_0805/Header", "RES_0805/Part Rows"}) {
        SCOPED_TRACE(path);
        Select(path);
        EXPECT_EQ(Ctrl().EditLabel(Ctrl().GetSelectedItem()), nullptr);
    }
}

// A part with one row of each naming mode, shown in the tree.
CVokDocPartObj* addSot23Part(CVokDoc& doc) {
    // Fills the model only and tells no view, so callers run OnInitialUpdate before looking for
    // the part in the tree. The objects go into the document's lists and are not deleted here; the
    // returned pointer is for access only.
    CString partName = "ABC_SOT23";
    auto* part = new CVokDocPartObj(partName);
    doc.m_partList.AddObj(part, 0);
    // In suffix mode the text is what follows the part name and dash, so ABC_SOT23-X1 carries X1.
    // In name mode the text is the full name, and in default mode it is empty and the row is named
    // like its part.
    const struct {
        const char* name;
        int subType;
        const char* text;
    } rows[] = {
        {"ABC_SOT23-X1", CVokDocRowObj::subTypeSuffix, "X1"},
        {"ABC_SOT23-X2", CVokDocRowObj::subTypeSuffix, "X2"},
        {"ABC_SOT23-X3", CVokDocRowObj::subTypeSuffix, "X3"},
        {"SPECIAL", CVokDocRowObj::subTypeName, "SPECIAL"},
        {"ABC_SOT23", CVokDocRowObj::subTypeDefault, ""},
    };
    for (const auto& r : rows) {
        CString name = r.name;
        auto* row = new CVokDocRowObj(name);
        part->AddRowObj(row);
        row->SetSubType(r.subType);
        row->SetSubString(r.text);
    }
    return part;
}

// Only a row already in suffix mode, given a name that still starts with the part name and a dash,
// stays in that mode. The other renames here end in name mode, with the full name as text.
TEST_F(TreeEdit, RenamingARowFollowsTheNamingModeRule) {
    CVokDoc* doc = NewDocument();
    CVokDocPartObj* part = addSot23Part(*doc);
    Tree()->OnInitialUpdate();
    Pump();
    // The position counts from zero and serves both as the row's index in the part and as the
    // number of sibling steps in the tree.
    struct Case {
        int position;
        const char* typed;
        const char* name;
        int subType;
        const char* text;
    };
    // Row 0 typed as abc_sot23-y2 keeps suffix mode with text Y2. Row 1 loses the prefix and
    // switches to name mode. Rows 3 and 4 are typed with the prefix but did not start in suffix
    // mode, so ABC_SOT23-Z9 and ABC_SOT23-Q are stored as whole names.
    const Case cases[] = {
        {0, "abc_sot23-y2", "ABC_SOT23-Y2", CVokDocRowObj::subTypeSuffix, "Y2"},
        {1, "OTHER-Y2", "OTHER-Y2", CVokDocRowObj::subTypeName, "OTHER-Y2"},
        {2, "plain", "PLAIN", CVokDocRowObj::subTypeName, "PLAIN"},
        {3, "ABC_SOT23-Z9", "ABC_SOT23-Z9", CVokDocRowObj::subTypeName, "ABC_SOT23-Z9"},
        {4, "ABC_SOT23-Q", "ABC_SOT23-Q", CVokDocRowObj::subTypeName, "ABC_SOT23-Q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        HTREEITEM item = Ctrl().GetChildItem(Item("ABC_SOT23/Part Rows"));
        for (int i = 0; i < c.position; ++i) {
            item = Ctrl().GetNextSiblingItem(item);
        }
        ASSERT_NE(item, nullptr);
        Ctrl().SelectItem(item);
        Pump();
        TypeRename(c.typed);
        CVokDocRowObj* row = part->GetRowObjAt(c.position);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetName(), c.name);
        EXPECT_EQ(row->GetSubType(), c.subType);
        EXPECT_EQ(row->GetSubString(), c.text);
        EXPECT_EQ(Ctrl().GetItemText(item), c.name);
        // theHintObject is shared and holds the latest hint, so it is read right after each
        // rename, before the next case overwrites it.
        EXPECT_EQ(theHintObject.GetHintCode(), CVokHintObject::hintRowRenamedInTree);
        EXPECT_EQ(theHintObject.GetRowObj(), row);
        EXPECT_EQ(theHintObject.GetIndex(), c.position);
        EXPECT_EQ(theHintObject.GetText(), c.name);
    }
}

TEST_F(TreeEdit, DeleteKeyRemovesAPart) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    Select("RES_0603");
    QTest::keyClick(TreeWidget(), Qt::Key_Delete);
    Pump();
    EXPECT_EQ(partNames(*doc), (std::vector<CString>{"RES_0805", "RES_AXIAL"}));
    EXPECT_EQ(Labels(Ctrl().GetRootItem()), (std::vector<CString>{"RES_0805", "RES_AXIAL"}));
    EXPECT_EQ(StatusText(), "Part deleted");
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(TreeEdit, DeleteKeyRemovesARowAndTellsTheOtherViews) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    // A bare named object serves as the search key; FindObj matches it by name against the parts.
    CVokNamedObj key("RES_0805");
    CVokDocPartObj* part = VokAsPart(doc->m_partList.FindObj(&key, 0));
    ASSERT_NE(part, nullptr);
    std::vector<CString> rows = rowNames(*part);
    ASSERT_GE(rows.size(), 2u);
    HTREEITEM second = Ctrl().GetNextSiblingItem(Ctrl().GetChildItem(Item("RES_0805/Part Rows")));
    // Fetched before the deletion and afterwards compared only as an address with the hint's row;
    // it is not dereferenced again.
    CVokDocRowObj* removed = part->GetRowObjAt(1);
    Ctrl().SelectItem(second);
    Pump();
    QTest::keyClick(TreeWidget(), Qt::Key_Delete);
    Pump();
    rows.erase(rows.begin() + 1);
    EXPECT_EQ(rowNames(*part), rows);
    EXPECT_EQ(Labels(Item("RES_0805/Part Rows")), rows);
    EXPECT_EQ(theHintObject.GetHintCode(), CVokHintObject::hintRowDeletedInTree);
    EXPECT_EQ(theHintObject.GetRowObj(), removed);
    EXPECT_EQ(theHintObject.GetIndex(), 1);
    EXPECT_EQ(StatusText(), "Part row deleted");
    Picture(Frame(), "row-deleted");
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(TreeEdit, DeletingARowThatSharesItsNameTakesTheSelectedOne) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    CVokNamedObj key("RES_0805");
    CVokDocPartObj* part = VokAsPart(doc->m_partList.FindObj(&key, 0));
    ASSERT_NE(part, nullptr);
    // A copy of the first row, pasted at the end, has the first row's name.
    Select("RES_0805/Part Rows/" + rowNames(*part).front().str());
    QTest::keyClick(TreeWidget(), Qt::Key_C, Qt::ControlModifier);
    Select("RES_0805/Part Rows");
    QTest::keyClick(TreeWidget(), Qt::Key_V, Qt::ControlModifier);
    Pump();
    std::vector<CString> rows = rowNames(*part);
    // Without two equal names the test would not show which of them is deleted. For the same
    // reason the last item is found by walking the siblings, as a path by name could lead to
    // either row.
    ASSERT_EQ(rows.front(), rows.back());
    CVokDocRowObj* first = part->GetRowObjAt(0);
    HTREEITEM last = Ctrl().GetChildItem(Item("RES_0805/Part Rows"));
    while (Ctrl().GetNextSiblingItem(last) != nullptr) {
        last = Ctrl().GetNextSiblingItem(last);
    }
    Ctrl().SelectItem(last);
    Pump();
    QTest::keyClick(TreeWidget(), Qt::Key_Delete);
    Pump();
    rows.pop_back();
    EXPECT_EQ(rowNames(*part), rows);
    EXPECT_EQ(Labels(Item("RES_0805/Part Rows")), rows);
    // Checks the object itself, since the name would be the same whichever of the two had been
    // removed.
    EXPECT_EQ(part->GetRowObjAt(0), first);
}

TEST_F(TreeEdit, DeleteOnTheRootHeaderOrPartRowsDoesNothing) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    for (const char* path : {"", "RES_0805/Header", "RES_0805/Part Rows"}) {
        SCOPED_TRACE(path);
        Select(path);
        // Showing the part rows form marks the document modified by itself.
        doc->SetModifiedFlag(FALSE);
        Command(ID_VOK_DELETE);
        EXPECT_NE(Item(path), nullptr);
        EXPECT_FALSE(doc->IsModified());
    }
    EXPECT_EQ(partNames(*doc).size(), 3u);
}

TEST_F(TreeEdit, UniqueNamesCountCopiesIgnoringCase) {
    CVokDoc* doc = NewDocument();
    // ABC and its first copy are both taken, the copy in capitals. As case is ignored, "Copy Of
    // ABC" is not free and the answer is "Copy (2) Of ABC". XYZ is unused and comes back
    // unchanged, while "abc" collides too but keeps its typed letters.
    for (const char* name : {"ABC", "COPY OF ABC"}) {
        CString n = name;
        doc->m_partList.AddObj(new CVokDocPartObj(n), 0);
    }
    Tree()->OnInitialUpdate();
    EXPECT_EQ(CVokTreeViewTestAccess::UniqueName(*Tree(), "ABC"), "Copy (2) Of ABC");
    EXPECT_EQ(CVokTreeViewTestAccess::UniqueName(*Tree(), "XYZ"), "XYZ");
    EXPECT_EQ(CVokTreeViewTestAccess::UniqueName(*Tree(), "abc"), "Copy (2) Of abc");
}

// A table operation that no view asked for, with no hint sent: when its step closes, the tree
// follows the step's description, at the positions it names.
TEST_F(TreeEdit, ClosedStepsReachTheItemsWithoutHints) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    Select("RES_0805/Part Rows");
    // Looks the part up by index on each call, because the edits below change the list. It gives
    // null past the end, which also stops the checking loop.
    auto part = [&](int i) { return VokAsPart(doc->m_partList.GetObjAt(i, 0)); };
    // Gives the row's first key property. The iteration has to be started before GetNext is
    // called.
    auto keyOf = [](CVokDocRowObj* row) {
        row->InitIteration(CVokDocRowObj::keyProperty);
        return VokAsProperty(row->GetNext(CVokDocRowObj::keyProperty));
    };
    struct Case {
        const char* name;
        std::function<void()> edit;
    };
    // The cases run in turn on one document, each starting from the result of the one before.
    // Indexes 1 and 2 are used only before a part is added or deleted, so they still mean the
    // second and third parts of the file.
    const std::vector<Case> cases = {
        {"a row added to a part that is not selected", [&] { doc->Edit().AddRow(*part(0)); }},
        {"a key value that renames a row in the middle",
         [&] {
             CVokDocRowObj* row = part(1)->GetRowObjAt(1);
             doc->Edit().SetRowValue(*row, *keyOf(row), "99K");
         }},
        {"two rows deleted in one step",
         [&] {
             // Both row pointers are fetched before the deletion begins, so 0 and 2 are positions
             // in the list as it stood with both rows present.
             doc->Edit().DeleteRows(*part(1), {part(1)->GetRowObjAt(0), part(1)->GetRowObjAt(2)});
         }},
        {"a part renamed", [&] { doc->Edit().RenamePart(*part(2), "RES_THT"); }},
        {"a part added", [&] { doc->Edit().AddPart("NEW_ONE"); }},
        {"the first part deleted", [&] { doc->Edit().DeletePart(*part(0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit();
        Pump();
        std::vector<CString> labels;
        // Expected labels go through VokPartLabel because a label can differ from the stored name
        // in letter case.
        for (const CString& name : partNames(*doc)) {
            labels.push_back(VokPartLabel(name));
        }
        ASSERT_EQ(Labels(Ctrl().GetRootItem()), labels);
        for (int i = 0; part(i) != nullptr; ++i) {
            SCOPED_TRACE(labels[static_cast<size_t>(i)].str());
            EXPECT_EQ(Labels(Item(labels[static_cast<size_t>(i)].str() + "/Part Rows")),
                      rowNames(*part(i)));
        }
    }
    // Still on the Part Rows item the user chose.
    EXPECT_EQ(Ctrl().GetSelectedItem(), Item("RES_0805/Part Rows"));
}

TEST_F(TreeEdit, RowChangesFromTheGridsComeBackThroughHints) {
    CVokDoc* doc = NewDocument();
    CVokDocPartObj* part = addSot23Part(*doc);
    Tree()->OnInitialUpdate();
    Select("ABC_SOT23/Part Rows");
    CString name = "ABC_SOT23-X4";
    auto* added = new CVokDocRowObj(name);
    part->AddRowObj(added);
    // The hint's fields are filled in before UpdateAllViews, as views read them during that call.
    // A null sender means no view is left out, so the tree is notified too.
    theHintObject.SetHintCode(CVokHintObject::hintRowAddedInGrid);
    theHintObject.SetRowObj(added);
    doc->UpdateAllViews(nullptr, CVokHintObject::hintModelChanged, nullptr);
    EXPECT_EQ(Labels(Item("ABC_SOT23/Part Rows")), rowNames(*part));

    // A grid deletes through the table operation, whose step the tree follows when it closes;
    // the hint that comes after finds the item gone and deletes no other.
    doc->Edit().DeleteRows(*part, {part->GetRowObjAt(0)});
    EXPECT_EQ(Labels(Item("ABC_SOT23/Part Rows")), rowNames(*part));
    theHintObject.SetHintCode(CVokHintObject::hintRowDeletedInGrid);
    // Index 0 now belongs to ABC_SOT23-X2, which moved up when X1 went. Deleting by index alone
    // would take X2 from the tree while the model still has it.
    theHintObject.SetIndex(0);
    doc->UpdateAllViews(nullptr, CVokHintObject::hintModelChanged, nullptr);
    EXPECT_EQ(Labels(Item("ABC_SOT23/Part Rows")).front(), "ABC_SOT23-X2");
    EXPECT_EQ(Labels(Item("ABC_SOT23/Part Rows")), rowNames(*part));

    // Other update codes are not the tree's business.
    theHintObject.SetHintCode(CVokHintObject::hintRowItemText);
    theHintObject.SetIndex(0);
    CString text = "IGNORED";
    theHintObject.SetText(text);
    // The hint object holds a row text change for index 0, but 7 is not hintModelChanged. If the
    // tree looked at the hint without checking the code, its first row would read IGNORED.
    doc->UpdateAllViews(nullptr, 7, nullptr);
    EXPECT_EQ(Labels(Item("ABC_SOT23/Part Rows")).front(), "ABC_SOT23-X2");

    // The index and text set above are not reset here, so this also checks that an edited-row hint
    // leaves labels matching the model and not the leftover text.
    theHintObject.SetHintCode(CVokHintObject::hintRowEdited);
    doc->UpdateAllViews(nullptr, CVokHintObject::hintModelChanged, nullptr);
    EXPECT_EQ(Labels(Item("ABC_SOT23/Part Rows")), rowNames(*part));
}

} // namespace
