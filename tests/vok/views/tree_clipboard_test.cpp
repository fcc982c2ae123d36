/*
 * Drives copy and paste of parts, headers and rows in the part tree, then checks the document, the
 * tree labels, the right pane, the status text and the message boxes. Most tests open an example
 * table, select an item by its path, press Ctrl+C and Ctrl+V through the fixture and, after a part
 * paste, answer the label editor. Menu choices and dialog answers are queued in m_seams and must
 * be there before the action that opens the menu or dialog. The held copy and the state of the
 * header paste question outlive a single test, so the fixture resets them. The last tests exchange
 * part table text over the system clipboard.
 */
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <cstring>
#include <functional>
#include <sstream>
#include <utility>

#include "afx/ui/tree_ctrl_widget.h"
#include "editor_test_env.h"
#include "recording_form.h"
#include "vok/check/check_error.h"
#include "vok/file/part_list.h"
#include "vok/grids/grid_clipboard.h"
#include "vok/model/hint_object.h"
#include "vok/model/model_delete.h"
#include "vok/model/undo_history.h"
#include "vok/model/vok_doc.h"
#include "vok/resources/resource.h"
#include "vok/views/confirm_header_paste_dlg.h"
#include "vok/views/tree_clipboard.h"

namespace {

// Fixture for tests that need the whole editor; the test of the clipboard object alone uses plain
// TEST and its own CVokTreeClipboard instance.
class TreeClipboard : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // The global clipboard still holds whatever the previous test copied. Without this, tests
        // that expect clipEmpty or an ineffective paste would depend on the order the tests run
        // in.
        theTreeClipboard.Clear();
        // A ticked "don't ask again" box stays in force across pastes, so the question is put back
        // to its asking state before each test.
        VokResetHeaderPasteQuestion();
        m_forms = std::make_unique<CRecordingFormsScope>();
    }
    void TearDown() override {
        EditorTest::TearDown();
        // Dropped only after the base teardown, so the recording forms scope outlives everything
        // EditorTest takes down.
        m_forms.reset();
        theTreeClipboard.Clear();
    }

    // Gives null when the pane at row 0, column 1 shows something other than a recording form, so
    // callers assert the result. Fetch it again after a selection or a header paste, since either
    // can put another form there.
    CRecordingFormView* RightPane() const {
        return dynamic_cast<CRecordingFormView*>(Frame()->GetSplitterWnd()->GetPane(0, 1));
    }
    // Looks the part up by name through a temporary key object in list 0 of the open document. The
    // result belongs to the document, not to the caller.
    CVokDocPartObj* Part(const char* name) const {
        CVokNamedObj key(name);
        return VokAsPart(Doc()->m_partList.FindObj(&key, 0));
    }
    // Control is added here, so Key(Qt::Key_C) means Ctrl+C. The tree's window is activated and
    // the tree focused first, because the focus decides whether the tree or a form receives the
    // shortcut.
    void Key(Qt::Key key) {
        QWidget* tree = TreeWidget();
        tree->window()->activateWindow();
        tree->setFocus();
        QTest::keyClick(tree, key, Qt::ControlModifier);
        Pump();
    }
    // Accepts the proposed name of a pasted part with Enter.
    void PressEnterInLabelEditor() {
        QLineEdit* editor = Ctrl().GetTreeWidget()->Editor();
        // A failed ASSERT leaves only this helper, not the calling test, which goes on with its
        // own checks.
        ASSERT_NE(editor, nullptr) << "the paste opened no label edit";
        QTest::keyClick(editor, Qt::Key_Return);
        Pump();
    }
    void RightClickChoosing(UINT nID) {
        // The answer is queued before the event goes out: sendEvent delivers synchronously, so the
        // menu asks for its choice before that call returns.
        m_seams.m_popupMenuAnswers.push_back(nID);
        QWidget* viewport = Ctrl().GetTreeWidget()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                viewport->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(viewport, &event);
        Pump();
    }
    // Expected status texts come from the string resources, so rewording a resource does not break
    // these tests.
    std::string LoadedString(UINT nID) const {
        CString text;
        text.LoadString(nID);
        return text.str();
    }

    // A pointer rather than a plain member, so that SetUp and TearDown decide exactly when the
    // scope begins and ends.
    std::unique_ptr<CRecordingFormsScope> m_forms;
};

// Collects the rows in iteration order without taking ownership. The iteration position lives in
// the part, not in a local variable, so two walks over the same part must not be nested; looping
// over the returned vector avoids that.
std::vector<CVokDocRowObj*> rows(const CVokDocPartObj& part) {
    std::vector<CVokDocRowObj*> out;
    part.InitRowIteration();
    while (CVokDocRowObj* row = part.GetNextRow()) {
        out.push_back(row);
    }
    return out;
}

// "NAME=VALUE" of every property of a header's or row's list k.
std::vector<std::string> properties(CVokGenList<3>& owner, int k) {
    std::vector<std::string> out;
    CObList& list = *owner.GetList(k);
    // GetNext returns the current element and moves pos on, which is why the loop header has no
    // step. The strings keep list order, so comparing two results also compares the order of the
    // properties.
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        auto* prop = VokAsProperty(list.GetNext(pos));
        out.push_back(prop->GetName().str() + "=" + prop->GetValue().str());
    }
    return out;
}

// Row names with the part name at their front replaced.
std::vector<CString> renamed(const std::vector<CString>& names, const char* from, const char* to) {
    std::vector<CString> out;
    const size_t n = std::strlen(from);
    for (const CString& name : names) {
        std::string text = name.str();
        // Only a match at the very front counts. From "RES_0805" to "RES_THT", the first 8
        // characters of "RES_0805-X" are replaced, giving "RES_THT-X"; a name that starts
        // differently passes through unchanged.
        if (text.compare(0, n, from) == 0) {
            text = to + text.substr(n);
        }
        out.emplace_back(text);
    }
    return out;
}

TEST(TreeClipboardObject, HoldsItsOwnDeepCopyAndFreesItOnReplace) {
    CVokTreeClipboard clipboard;
    EXPECT_EQ(clipboard.GetKind(), CVokTreeClipboard::clipEmpty);
    CString partName = "ABC";
    CVokDocPartObj part(partName);
    CString key = "VALUE", rowName = "ABC-1";
    part.GetHeaderObj()->AddObj(new CVokPropertyObj(key), CVokDocHeaderObj::keyList);
    auto* row = new CVokDocRowObj(rowName);
    part.AddRowObj(row);
    row->AddPropertyObj(new CVokPropertyObj(key), CVokDocRowObj::keyProperty, 0);

    clipboard.HoldPart(part);
    ASSERT_NE(clipboard.GetPart(), nullptr);
    EXPECT_NE(clipboard.GetPart(), &part);
    EXPECT_EQ(clipboard.GetHeader(), nullptr);
    EXPECT_EQ(rowNames(*clipboard.GetPart()), std::vector<CString>{"ABC-1"});
    // What the source does afterwards is not the clipboard's business.
    CString other = "CHANGED";
    // The held part must still report "ABC-1" after this, which shows that its rows were copied
    // too and not just the list of pointers to them.
    row->SetName(other);
    EXPECT_EQ(rowNames(*clipboard.GetPart()), std::vector<CString>{"ABC-1"});

    // Holding a piece of the held copy itself must copy it before the old copy goes.
    clipboard.HoldRow(*const_cast<CVokDocPartObj*>(clipboard.GetPart())->GetRowObjAt(0));
    ASSERT_EQ(clipboard.GetKind(), CVokTreeClipboard::clipRow);
    EXPECT_EQ(clipboard.GetRow()->GetName(), "ABC-1");
    // A held row stands alone: its copy must not point back to the part it came from, which here
    // has just been dropped by the clipboard.
    EXPECT_EQ(clipboard.GetRow()->GetParent(), nullptr);
    clipboard.HoldHeader(*part.GetHeaderObj());
    ASSERT_NE(clipboard.GetHeader(), nullptr);
    // One kind is held at a time, so taking a header makes GetRow return null.
    EXPECT_EQ(clipboard.GetRow(), nullptr);

    // The source's own objects; the clipboard freed its copies (the sanitizers check both).
    VokDeleteRow(row);
    part.DeleteAllRowObjects();
    delete part.GetHeaderObj()->GetObjAt(0, CVokDocHeaderObj::keyList);
}

TEST_F(TreeClipboard, CopyReachesTheTreeByKeysMenuAndContextMenu) {
    ASSERT_NE(Open(Example("resistors.vok")), nullptr);
    const struct {
        const char* route;
        std::function<void()> copy;
    } routes[] = {
        {"Ctrl+C", [this] { Key(Qt::Key_C); }},
        {"Edit > Copy", [this] { Command(ID_EDIT_COPY); }},
        {"context menu", [this] { RightClickChoosing(ID_EDIT_COPY); }},
    };
    for (const auto& r : routes) {
        SCOPED_TRACE(r.route);
        // Cleared in every round, so that a route that copies nothing cannot pass on the part the
        // previous route left behind.
        theTreeClipboard.Clear();
        Select("RES_0805");
        r.copy();
        ASSERT_NE(theTreeClipboard.GetPart(), nullptr);
        EXPECT_EQ(theTreeClipboard.GetPart()->GetName(), "RES_0805");
        EXPECT_EQ(StatusText(), LoadedString(IDS_VOK_PART_COPIED));
    }
}

TEST_F(TreeClipboard, CtrlCInAFormIsTheFormsCopy) {
    ASSERT_NE(Open(Example("resistors.vok")), nullptr);
    Select("RES_0805/Part Rows");
    CRecordingFormView* form = RightPane();
    ASSERT_NE(form, nullptr);
    form->GetQWidget()->window()->activateWindow();
    // With the focus in the form the same shortcut must reach the form's own copy. The form counts
    // one copy and the tree clipboard stays empty, as SetUp left it.
    form->GetQWidget()->setFocus();
    Pump();
    QTest::keyClick(form->GetQWidget(), Qt::Key_C, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(form->m_nCopies, 1);
    EXPECT_EQ(theTreeClipboard.GetKind(), CVokTreeClipboard::clipEmpty);
}

TEST_F(TreeClipboard, APartPastedTwiceGetsNumberedCopiesOfItsOwn) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    Select("RES_0805");
    Key(Qt::Key_C);
    CVokDocPartObj* source = Part("RES_0805");
    const std::vector<CString> sourceRows = rowNames(*source);
    ASSERT_EQ(sourceRows.size(), 6u);

    // The proposed name depends on the parts already present. The first paste finds no copy and
    // proposes "COPY OF RES_0805"; the second finds that name taken and proposes "COPY (2) OF
    // RES_0805".
    for (const char* name : {"COPY OF RES_0805", "COPY (2) OF RES_0805"}) {
        SCOPED_TRACE(name);
        Key(Qt::Key_V);
        // The pasted part is open for renaming at once, under the proposed name.
        QLineEdit* editor = Ctrl().GetTreeWidget()->Editor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text().toStdString(), name);
        PressEnterInLabelEditor();
        EXPECT_EQ(Ctrl().GetItemText(Ctrl().GetSelectedItem()), name);
        EXPECT_EQ(Tree()->GetCurrentPartName(), name);
        EXPECT_EQ(StatusText(), LoadedString(IDS_VOK_PART_PASTED));
        // The paste moved the selection to the new part, so the source is selected again before
        // the next round.
        Select("RES_0805");
    }
    Picture(Frame(), "part-pasted");
    // Pasted parts are appended in the order of pasting, not placed next to the selected part.
    EXPECT_EQ(partNames(*doc), (std::vector<CString>{"RES_0603", "RES_0805", "RES_AXIAL",
                                                     "COPY OF RES_0805", "COPY (2) OF RES_0805"}));
    EXPECT_EQ(m_seams.m_messageBoxes.size(), 0u);
    EXPECT_TRUE(doc->IsModified());

    CVokDocPartObj* first = Part("COPY OF RES_0805");
    CVokDocPartObj* second = Part("COPY (2) OF RES_0805");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (CVokDocPartObj* copy : {first, second}) {
        SCOPED_TRACE(copy->GetName().str());
        EXPECT_NE(copy->GetHeaderObj(), source->GetHeaderObj());
        // The pasted header must be a further copy, not the clipboard's own object; otherwise a
        // later paste or Clear would share or free a header that the document uses.
        EXPECT_NE(copy->GetHeaderObj(), theTreeClipboard.GetPart()->GetHeaderObj());
        EXPECT_EQ(copy->GetHeaderObj()->GetPart(), copy);
        // The header keeps its properties in three lists, and each must arrive complete and in the
        // same order.
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(properties(*copy->GetHeaderObj(), k), properties(*source->GetHeaderObj(), k));
        }
        // Rows named after their part follow the copy's name; the suffix row keeps its suffix.
        const std::vector<CString> expected = renamed(sourceRows, "RES_0805", copy->GetName());
        EXPECT_EQ(rowNames(*copy), expected);
        EXPECT_EQ(Labels(Item(copy->GetName().str() + "/Part Rows")), expected);
        for (CVokDocRowObj* row : rows(*copy)) {
            EXPECT_EQ(row->GetParent(), copy);
        }
    }
    // The two pastes share no row with each other or with the source, so editing one part leaves
    // the others alone.
    EXPECT_NE(first->GetRowObjAt(0), second->GetRowObjAt(0));
    EXPECT_NE(first->GetRowObjAt(0), source->GetRowObjAt(0));
    // The source is untouched and the clipboard still holds the original name.
    EXPECT_EQ(rowNames(*source), sourceRows);
    EXPECT_EQ(theTreeClipboard.GetPart()->GetName(), "RES_0805");
}

TEST_F(TreeClipboard, TypingOverAPastedPartsNameRenamesItAndItsRows) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    Select("RES_AXIAL");
    Command(ID_EDIT_COPY);
    Command(ID_EDIT_PASTE);
    QLineEdit* editor = Ctrl().GetTreeWidget()->Editor();
    ASSERT_NE(editor, nullptr);
    // Selecting all first makes the typed text replace the proposed name. The typed " res_tht "
    // must end up as "RES_THT": blanks at both ends dropped and letters in upper case.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, " res_tht ");
    QTest::keyClick(editor, Qt::Key_Return);
    Pump();
    EXPECT_EQ(partNames(*doc),
              (std::vector<CString>{"RES_0603", "RES_0805", "RES_AXIAL", "RES_THT"}));
    CVokDocPartObj* copy = Part("RES_THT");
    ASSERT_NE(copy, nullptr);
    const std::vector<CString> expected =
        renamed(rowNames(*Part("RES_AXIAL")), "RES_AXIAL", "RES_THT");
    EXPECT_EQ(rowNames(*copy), expected);
    EXPECT_EQ(Labels(Item("RES_THT/Part Rows")), expected);
    EXPECT_EQ(Tree()->GetCurrentPartName(), "RES_THT");

    // A name another part has is refused like any rename, and the label opens again.
    Select("RES_AXIAL");
    // No new copy is needed, as the clipboard still holds RES_AXIAL. The first paste was renamed
    // to RES_THT, so "COPY OF RES_AXIAL" is free and the proposal carries no number.
    Command(ID_EDIT_PASTE);
    editor = Ctrl().GetTreeWidget()->Editor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    // In upper case this is RES_0603, a part that exists, so the clash must be found on the
    // converted name and not on the text as typed.
    QTest::keyClicks(editor, "res_0603");
    QTest::keyClick(editor, Qt::Key_Return);
    Pump();
    ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
    EXPECT_EQ(m_seams.m_messageBoxes[0].strText,
              "There exists a part of the same name.\nPlease enter a new name");
    // Works only if the refusal opened the label editor again; Enter then leaves the part with its
    // proposed name.
    PressEnterInLabelEditor();
    EXPECT_EQ(partNames(*doc), (std::vector<CString>{"RES_0603", "RES_0805", "RES_AXIAL", "RES_THT",
                                                     "COPY OF RES_AXIAL"}));
}

TEST_F(TreeClipboard, CopyOfPartRowsIsRefusedAndKeepsWhatWasHeld) {
    ASSERT_NE(Open(Example("resistors.vok")), nullptr);
    HTREEITEM row = Ctrl().GetChildItem(Item("RES_0805/Part Rows"));
    ASSERT_TRUE(Ctrl().SelectItem(row));
    Pump();
    Key(Qt::Key_C);
    EXPECT_EQ(StatusText(), LoadedString(IDS_VOK_ROW_COPIED));
    const CVokDocRowObj* held = theTreeClipboard.GetRow();
    ASSERT_NE(held, nullptr);

    Select("RES_0603/Part Rows");
    Key(Qt::Key_C);
    ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
    EXPECT_EQ(m_seams.m_messageBoxes[0].strText,
              "Copy of all part rows from the tree view is not currently\n"
              "supported. Try using the part rows form view.");
    // The low four bits of a message box type hold the button set, so the mask ignores the icon
    // and other flags.
    EXPECT_EQ(m_seams.m_messageBoxes[0].nType & 0xF, static_cast<UINT>(MB_OK));
    // Comparing pointers is stricter than comparing names: the refused copy must leave the same
    // held object in place, not an equal new one.
    EXPECT_EQ(theTreeClipboard.GetRow(), held);
    EXPECT_EQ(held->GetName(), Ctrl().GetItemText(row));
}

TEST_F(TreeClipboard, PastedRowGoesToTheEndOfAnotherPartAndIntoItsRowsForm) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    CVokDocPartObj* source = Part("RES_0805");
    // Row 4 is named by a suffix, row 0 by its key values: both follow their new part.
    const struct {
        int position;
        const char* pastedName;
    } cases[] = {{0, "RES_0603_SMD-22,1%"}, {4, "RES_0603_SMD-PRECISION"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pastedName);
        HTREEITEM item = Ctrl().GetChildItem(Item("RES_0805/Part Rows"));
        // Walks from the first child to the wanted position: no step for row 0, four steps for row
        // 4.
        for (int i = 0; i < c.position; ++i) {
            item = Ctrl().GetNextSiblingItem(item);
        }
        ASSERT_TRUE(Ctrl().SelectItem(item));
        Pump();
        Key(Qt::Key_C);

        Select("RES_0603/Part Rows");
        CRecordingFormView* form = RightPane();
        ASSERT_NE(form, nullptr);
        // Emptied after the selection has settled, so the single hint expected below can only come
        // from the paste.
        form->m_hints.clear();
        CVokDocPartObj* target = Part("RES_0603");
        // Counted anew in each round, because the row pasted in the first round is still in the
        // target during the second.
        const size_t before = rows(*target).size();
        // Resets the flag that the previous round's paste set, so the check at the end speaks for
        // this paste alone.
        doc->SetModifiedFlag(FALSE);
        Key(Qt::Key_V);

        const std::vector<CVokDocRowObj*> after = rows(*target);
        ASSERT_EQ(after.size(), before + 1);
        CVokDocRowObj* pasted = after.back();
        EXPECT_EQ(pasted->GetName(), c.pastedName);
        EXPECT_EQ(pasted->GetParent(), target);
        EXPECT_NE(pasted, source->GetRowObjAt(c.position));
        EXPECT_EQ(properties(*pasted, CVokDocRowObj::injectedProperty),
                  properties(*source->GetRowObjAt(c.position), CVokDocRowObj::injectedProperty));
        EXPECT_EQ(Labels(Item("RES_0603/Part Rows")), rowNames(*target));
        // Unlike a part paste, a row paste leaves the selection on Part Rows, so the rows form
        // stays open and receives the hint with the new row.
        EXPECT_EQ(Ctrl().GetItemText(Ctrl().GetSelectedItem()), "Part Rows");
        ASSERT_EQ(form->m_hints.size(), 1u);
        EXPECT_EQ(form->m_hints[0].code, CVokHintObject::hintRowPasted);
        EXPECT_EQ(form->m_hints[0].row, pasted);
        EXPECT_EQ(StatusText(), LoadedString(IDS_VOK_ROW_PASTED));
        EXPECT_TRUE(doc->IsModified());
    }
    EXPECT_EQ(rows(*source).size(), 6u);
}

// The header paste's question, answered by real clicks on the dialog.
struct HeaderPasteAnswer {
    bool tick;
    int button;
};

// Called while the dialog is open, with the step's answer as context. The box is ticked before the
// button is clicked, since the button closes the dialog.
void answerHeaderPaste(CDialog& dlg, void* context) {
    const auto* answer = static_cast<const HeaderPasteAnswer*>(context);
    if (answer->tick) {
        QTest::mouseClick(dlg.GetDlgItem(IDC_VOK_DONT_ASK_AGAIN)->GetQWidget(), Qt::LeftButton);
    }
    if (CWnd* button = dlg.GetDlgItem(answer->button)) {
        QTest::mouseClick(button->GetQWidget(), Qt::LeftButton);
    }
}

TEST_F(TreeClipboard, HeaderPasteAsksUntilOkWithTheBoxTicked) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    Select("RES_AXIAL/Header");
    Key(Qt::Key_C);
    EXPECT_EQ(StatusText(), LoadedString(IDS_VOK_HEADER_COPIED));
    CVokDocPartObj* source = Part("RES_AXIAL");

    struct Step {
        const char* what;
        bool asked;
        HeaderPasteAnswer answer;
        bool applied;
    };
    // The order matters, as the steps build on each other. A tick followed by Cancel is not
    // remembered, so "OK" is still asked; a tick followed by OK is, so the last step pastes
    // without a question.
    const Step steps[] = {
        {"Cancel", true, {false, IDCANCEL}, false},
        {"ticked and Cancel", true, {true, IDCANCEL}, false},
        {"OK", true, {false, IDOK}, true},
        {"ticked and OK", true, {true, IDOK}, true},
        {"not asked any more", false, {}, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // From the part's row, whose selection the paste moves to the part's Header item.
        Select("RES_0603");
        CVokDocPartObj* target = Part("RES_0603");
        // Rows exist only until the first applied paste. From "ticked and OK" on there are none,
        // and the paste starts from the part's own item.
        if (HTREEITEM first = Ctrl().GetChildItem(Item("RES_0603/Part Rows"))) {
            ASSERT_TRUE(Ctrl().SelectItem(first));
            Pump();
        }
        CVokDocHeaderObj* oldHeader = target->GetHeaderObj();
        const std::vector<CVokDocRowObj*> oldRows = rows(*target);
        const std::vector<CString> oldLabels = Labels(Item("RES_0603/Part Rows"));
        const size_t asked = m_seams.m_dialogs.size();
        // An answer is queued even for the step that expects no dialog, so that an unexpected one
        // is closed and shows up in the count. The pointer stays valid because steps outlives the
        // loop.
        m_seams.m_dialogAnswers.push_back(
            {IDCANCEL, &answerHeaderPaste, const_cast<HeaderPasteAnswer*>(&step.answer)});
        doc->SetModifiedFlag(FALSE);
        Key(Qt::Key_V);

        ASSERT_EQ(m_seams.m_dialogs.size(), asked + (step.asked ? 1 : 0));
        if (step.asked) {
            EXPECT_EQ(m_seams.m_dialogs.back().nIDTemplate, IDD_VOK_CONFIRM_HEADER_PASTE);
            EXPECT_EQ(m_seams.m_dialogs.back().strCaption, "Confirm Header Paste");
        } else {
            // Removes the unused answer; otherwise the final check for an empty queue would fail.
            m_seams.m_dialogAnswers.clear();
        }
        if (!step.applied) {
            // After Cancel the very same header and row objects must be in place, not equal
            // replacements.
            EXPECT_EQ(target->GetHeaderObj(), oldHeader);
            EXPECT_EQ(rows(*target), oldRows);
            EXPECT_EQ(Labels(Item("RES_0603/Part Rows")), oldLabels);
            EXPECT_FALSE(doc->IsModified());
            continue;
        }
        CVokDocHeaderObj* header = target->GetHeaderObj();
        EXPECT_NE(header, oldHeader);
        EXPECT_NE(header, theTreeClipboard.GetHeader());
        EXPECT_EQ(header->GetPart(), target);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(properties(*header, k), properties(*source->GetHeaderObj(), k));
        }
        // A pasted header takes the target's rows with it: the part keeps its two tree items, but
        // Part Rows is empty.
        EXPECT_TRUE(rows(*target).empty());
        EXPECT_EQ(Labels(Item("RES_0603")), (std::vector<CString>{"Header", "Part Rows"}));
        EXPECT_TRUE(Labels(Item("RES_0603/Part Rows")).empty());
        EXPECT_EQ(Ctrl().GetSelectedItem(), Item("RES_0603/Header"));
        CRecordingFormView* form = RightPane();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->GetRuntimeClass(), RUNTIME_CLASS(CRecordingHeaderForm));
        ASSERT_FALSE(form->m_hints.empty());
        EXPECT_EQ(form->m_hints.back().code, CVokHintObject::hintHeaderPasted);
        EXPECT_EQ(form->m_hints.back().header, header);
        EXPECT_EQ(StatusText(), LoadedString(IDS_VOK_HEADER_PASTED));
        EXPECT_TRUE(doc->IsModified());
        // What the paste removed is still there for whoever points at it, until the table goes.
        for (CVokDocRowObj* row : oldRows) {
            EXPECT_EQ(row->GetParent(), target);
        }
        EXPECT_EQ(oldHeader->GetPart(), target);
    }
    EXPECT_TRUE(m_seams.m_dialogAnswers.empty());
}

TEST_F(TreeClipboard, PasteBeforeAnyCopyChangesNothing) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    for (const char* path : {"", "RES_0805", "RES_0805/Header"}) {
        SCOPED_TRACE(path);
        Select(path);
        Key(Qt::Key_V);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(partNames(*doc), (std::vector<CString>{"RES_0603", "RES_0805", "RES_AXIAL"}));
        EXPECT_EQ(Labels(Ctrl().GetRootItem()),
                  (std::vector<CString>{"RES_0603", "RES_0805", "RES_AXIAL"}));
        // An editor would mean that a part was inserted or a rename begun, and neither may happen
        // with nothing held.
        EXPECT_EQ(Ctrl().GetTreeWidget()->Editor(), nullptr);
    }
    EXPECT_TRUE(m_seams.m_messageBoxes.empty());
}

TEST_F(TreeClipboard, WhatWasCopiedInOneTablePastesIntoTheNext) {
    ASSERT_NE(Open(Example("resistors.vok")), nullptr);
    Select("RES_0805");
    Key(Qt::Key_C);
    // Taken as names by value, because the row objects belong to the first document and another
    // one is opened next.
    const std::vector<CString> sourceRows = rowNames(*Part("RES_0805"));

    CVokDoc* next = Open(Example("capacitors.vok"));
    ASSERT_NE(next, nullptr);
    Select("CAP_CERAMIC");
    // The capacitors table has no RES_0805, so the part keeps its plain name, without "COPY OF",
    // and its row names stay as they were.
    Key(Qt::Key_V);
    PressEnterInLabelEditor();
    EXPECT_EQ(partNames(*next),
              (std::vector<CString>{"CAP_CERAMIC", "CAP_ELECTROLYTIC", "RES_0805"}));
    CVokDocPartObj* pasted = Part("RES_0805");
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(rowNames(*pasted), sourceRows);
    EXPECT_EQ(Labels(Item("RES_0805/Part Rows")), sourceRows);
}

// The system clipboard as another Vok window (another process) or a text editor left it.
void putOnClipboard(const QString& kind, const std::string& text) {
    auto* mime = new QMimeData;
    // With a kind, the own format holds the kind on a line of its own followed by the table text,
    // for example "row" and then the table. Without one only plain text is set, as a text editor
    // would do.
    if (!kind.isEmpty()) {
        mime->setData(QString::fromLatin1(kVokPartTableMimeType),
                      (kind + "\n").toUtf8() + QByteArray::fromStdString(text));
    }
    mime->setText(QString::fromStdString(text));
    // The system clipboard takes ownership of the QMimeData, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
}

std::string clipboardData(const char* format) {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime != nullptr ? mime->data(QString::fromLatin1(format)).toStdString() : std::string();
}

// Copy puts the part, the header or the row on the system clipboard as part table text, in
// Vok's own format (with its kind) and as plain text; each reads back as that much of a table.
TEST_F(TreeClipboard, CopyPutsPartTableTextOnTheSystemClipboard) {
    ASSERT_NE(Open(Example("resistors.vok")), nullptr);
    struct Case {
        const char* item;
        const char* kind;
        int rows;
    };
    const Case cases[] = {
        {"RES_0603", "part", 8},
        {"RES_0603/Header", "header", 0},
        {"RES_0603/Part Rows/RES_0603_SMD-JUMPER", "row", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Select(c.item);
        Key(Qt::Key_C);
        const std::string own = clipboardData(kVokPartTableMimeType);
        const std::string text = clipboardData("text/plain");
        // Both formats must carry the same text; the own one differs only by the kind line in
        // front.
        ASSERT_EQ(own, std::string(c.kind) + "\n" + text);
        // Searching backwards from position 0 can match only at the very start, so this tests how
        // the text begins.
        EXPECT_EQ(text.rfind("FILE_TYPE = MULTI_PHYS_TABLE;", 0), 0u);
        CVokPartList list;
        std::vector<CVokCheckProblem> problems;
        ASSERT_TRUE(VokReadTableText(text, list, problems)) << text;
        // Each kind is written as a table with exactly one part. A header becomes a part with 0
        // rows and a single row becomes its part with 1 row, which is why the part name is
        // RES_0603 in every case.
        ASSERT_EQ(list.GetList(0)->GetCount(), 1);
        CVokDocPartObj* part = VokAsPart(list.GetObjAt(0, 0));
        EXPECT_EQ(part->GetName(), "RES_0603");
        EXPECT_EQ(part->GetList(0)->GetCount(), c.rows);
        if (c.rows == 1) {
            EXPECT_EQ(part->GetRowObjAt(0)->GetName(), "RES_0603_SMD-JUMPER");
        }
        CVokUndoHistory().FreeAll(list, {});
    }
}

// What another window copied pastes as the kind it was copied as; a text editor's part table
// text pastes as parts; text the reader refuses changes nothing and the message names why.
TEST_F(TreeClipboard, PasteTakesPartTableTextFromOtherWindowsAndTextEditors) {
    const std::string other = WriteFile("other.vok", R"(FILE_TYPE = MULTI_PHYS_TABLE;

PART 'OPAMP'
CLASS=IC

{=====}
:PACK | GRADE = CODE ;
{=====}
 'SOIC8' | 'IND' = 'x1'

END_PART

END.
)");
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);

    putOnClipboard("part", ReadFile(other));
    Select("RES_0603");
    Key(Qt::Key_V);
    PressEnterInLabelEditor();
    ASSERT_NE(Part("OPAMP"), nullptr) << "another window's part";
    // The row's name is made up of the part name, a dash, the key value SOIC8 and, after a comma,
    // the text IND given in front of the equals sign.
    EXPECT_EQ(Part("OPAMP")->GetRowObjAt(0)->GetName(), "OPAMP-SOIC8,IND");
    ASSERT_NE(Item("OPAMP/Part Rows/OPAMP-SOIC8,IND"), nullptr);

    // A part cut out of a file, without the file's first and last lines.
    std::string fragment = ReadFile(other);
    fragment = fragment.substr(fragment.find("PART"));
    // "END." with its dot does not match "END_PART", so the cut keeps the line that closes the
    // part.
    fragment = fragment.substr(0, fragment.find("END."));
    // New names keep this part apart from the OPAMP pasted above, so finding COMPARATOR proves
    // that the second paste worked. Each position is searched afresh, since a replacement can
    // change the length of the text.
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"'OPAMP'", "'COMPARATOR'"}, {"'SOIC8'", "'DIP8'"}}) {
        fragment.replace(fragment.find(from), from.size(), to);
    }
    putOnClipboard("", fragment);
    Select("RES_0603");
    Key(Qt::Key_V);
    PressEnterInLabelEditor();
    ASSERT_NE(Part("COMPARATOR"), nullptr) << "a text editor's part";
    EXPECT_EQ(Part("COMPARATOR")->GetRowObjAt(0)->GetName(), "COMPARATOR-DIP8,IND");

    // A row of another window goes into the selected part, fitted or as it is, as the tree's own.
    const size_t steps = doc->GetUndoHistory().GetStepCount();
    // The text is the same whole table as before; only the kind "row" makes the paste add its row
    // to the selected part instead of creating another part.
    putOnClipboard("row", ReadFile(other));
    Select("OPAMP/Part Rows");
    Key(Qt::Key_V);
    EXPECT_EQ(Part("OPAMP")->GetList(0)->GetCount(), 2);
    // The whole row paste counts as one step, so a single undo covers it.
    EXPECT_EQ(doc->GetUndoHistory().GetStepCount(), steps + 1);

    // Writes the complete table as text, so comparing two results reveals a change in any part,
    // header or row that is written out.
    auto text = [this] {
        std::ostringstream out;
        Doc()->m_partList.Write(out);
        return out.str();
    };
    const std::string before = text();
    putOnClipboard("", "PART 'BROKEN'\n:A | B ;\n 'a' 'b' |\nEND_PART\n");
    Select("RES_0603");
    Key(Qt::Key_V);
    EXPECT_EQ(text(), before) << "nothing pasted";
    ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
    const std::string message = m_seams.m_messageBoxes[0].strText.str();
    EXPECT_NE(message.find("not a part table"), std::string::npos) << message;
    EXPECT_NE(message.find("Line 2 of the pasted text: Injected properties not found on header "
                           "line 2"),
              std::string::npos)
        << message;
}
} // namespace
