#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <string>

#include "afx/ui/qt_text.h"
#include "afx/ui/tree_ctrl_widget.h"
#include "docview_app.h"

namespace {

// The tree of the test program with three names, "Beta" selected and the keyboard in the tree.
class TreeCtrlTest : public DocViewTest {
protected:
    void SetUp() override {
        DocViewTest::SetUp();
        const CString path = WriteNames("a.names", {"Alpha", "Beta", "Gamma"});
        ASSERT_TRUE(Start({path.str()}));
        view = Tree();
        tree = &view->GetTreeCtrl();
        widget = tree->GetTreeWidget();
        root = tree->GetRootItem();
        ASSERT_TRUE(tree->SelectItem(Name(1)));
        widget->setFocus();
        QApplication::processEvents();
        TheLog().Clear();
        view->m_selChanges.clear();
    }

    HTREEITEM Name(int index) const {
        HTREEITEM h = tree->GetChildItem(root);
        while (h != nullptr && index-- > 0) {
            h = tree->GetNextSiblingItem(h);
        }
        return h;
    }
    QLineEdit* Editor() const { return widget->Editor(); }
    void Type(const char* text, Qt::Key end) {
        ASSERT_NE(Editor(), nullptr);
        QTest::keyClicks(Editor(), text);
        QTest::keyClick(Editor(), end);
        // Enter is committed from the event loop.
        QApplication::processEvents();
    }

    CNamesTreeView* view = nullptr;
    CTreeCtrl* tree = nullptr;
    CTreeCtrlWidget* widget = nullptr;
    HTREEITEM root = nullptr;
};

TEST_F(TreeCtrlTest, ALabelWiderThanThePaneScrollsSidewaysInsteadOfBeingCut) {
    QApplication::processEvents();
    const int pane = widget->viewport()->width();
    EXPECT_EQ(widget->columnWidth(0), pane);
    EXPECT_EQ(widget->horizontalScrollBar()->maximum(), 0);

    const CString longName(std::string(200, 'W').c_str());
    ASSERT_TRUE(tree->SetItemText(Name(2), longName));
    QApplication::processEvents();
    const int text = widget->fontMetrics().horizontalAdvance(AfxToQString(longName));
    EXPECT_GT(widget->columnWidth(0), text);
    EXPECT_GT(widget->horizontalScrollBar()->maximum(), 0);
    const QRect rect =
        widget->visualRect(widget->Model().IndexOf(widget->Model().Store().Find(Name(2))));
    EXPECT_GT(rect.width(), text);

    ASSERT_TRUE(tree->SetItemText(Name(2), "Gamma"));
    QApplication::processEvents();
    EXPECT_EQ(widget->columnWidth(0), widget->viewport()->width());
    EXPECT_EQ(widget->horizontalScrollBar()->maximum(), 0);
}

TEST_F(TreeCtrlTest, F2TypingAndEnterRenamesThroughTheNotifications) {
    QTest::keyClick(widget, Qt::Key_F2);
    ASSERT_NE(Editor(), nullptr);
    CEdit* edit = tree->GetEditControl();
    ASSERT_NE(edit, nullptr);
    CString text;
    edit->GetWindowText(text);
    EXPECT_EQ(text, "Beta");
    EXPECT_FALSE(edit->GetModify());
    Type("Delta", Qt::Key_Return);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(tree->GetEditControl(), nullptr);
    EXPECT_EQ(tree->GetItemText(Name(1)), "Delta");
    EXPECT_EQ(Doc()->m_names[1], "Delta");
    EXPECT_TRUE(view->m_bEditModified);
    EXPECT_EQ(TheLog().events,
              (std::vector<std::string>{"tree:beginlabeledit", "tree:endlabeledit:Delta"}));
    // The form on the right heard of it; the tree, the sender, did not.
    auto* form = DYNAMIC_DOWNCAST(CNameFormView, Frame()->m_wndSplitter.GetPane(0, 1));
    ASSERT_NE(form, nullptr);
    form->GetDlgItemText(IDC_NAME, text);
    EXPECT_EQ(text, "Delta");
    EXPECT_EQ(tree->GetSelectedItem(), Name(1));
}

TEST_F(TreeCtrlTest, KeysTypedIntoTheEditorAreNotAccelerators) {
    QTest::keyClick(widget, Qt::Key_F2);
    ASSERT_NE(Editor(), nullptr);
    QTest::keyClick(Editor(), Qt::Key_Home);
    QTest::keyClick(Editor(), Qt::Key_Delete); // the Delete Name accelerator outside the editor
    Type("", Qt::Key_Return);
    EXPECT_EQ(tree->GetItemText(Name(1)), "eta");
    ASSERT_EQ(Doc()->m_names.size(), 3u);
    EXPECT_EQ(Doc()->m_names[1], "eta");
}

TEST_F(TreeCtrlTest, EscapeCancelsAndTheEndNotificationCarriesNoText) {
    QTest::keyClick(widget, Qt::Key_F2);
    Type("Zeta", Qt::Key_Escape);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(tree->GetItemText(Name(1)), "Beta");
    EXPECT_EQ(Doc()->m_names[1], "Beta");
    EXPECT_EQ(TheLog().Count("tree:endlabeledit:cancel"), 1);
}

TEST_F(TreeCtrlTest, TheEndNotificationsResultDecidesWhatTheLabelBecomes) {
    struct Case {
        const char* typed;
        const char* label; // what the item shows afterwards
        bool message;      // the handler refused with a message
    };
    const Case cases[] = {
        {"Omega", "Omega", false},     // taken by the control (result 1)
        {"  Sigma  ", "Sigma", false}, // rewritten by the handler (result 0)
        {"   ", "Sigma", false},       // empty: kept
        {"Alpha", "Sigma", true},      // a duplicate: refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const size_t boxes = m_seams.m_messageBoxes.size();
        CEdit* edit = tree->EditLabel(Name(1));
        ASSERT_NE(edit, nullptr);
        Editor()->selectAll();
        Type(c.typed, Qt::Key_Return);
        EXPECT_EQ(tree->GetItemText(Name(1)), c.label);
        EXPECT_EQ(m_seams.m_messageBoxes.size(), boxes + (c.message ? 1 : 0));
    }
    EXPECT_EQ(Doc()->m_names[1], "Sigma");
    // The refused duplicate is offered for editing again, once the old editor has gone.
    ASSERT_NE(Editor(), nullptr);
    CString again;
    tree->GetEditControl()->GetWindowText(again);
    EXPECT_EQ(again, "Sigma");
    Type("", Qt::Key_Escape);
    EXPECT_EQ(Editor(), nullptr);

    // Enter without typing: the edit control reports no change.
    QTest::keyClick(widget, Qt::Key_F2);
    Type("", Qt::Key_Return);
    EXPECT_FALSE(view->m_bEditModified);
    EXPECT_EQ(tree->GetItemText(Name(1)), "Sigma");
}

TEST_F(TreeCtrlTest, TheBeginNotificationRefusesTheRoot) {
    tree->SelectItem(root);
    QTest::keyClick(widget, Qt::Key_F2);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(tree->EditLabel(root), nullptr);
    EXPECT_EQ(TheLog().Count("tree:beginlabeledit"), 2);
    EXPECT_EQ(TheLog().Count("tree:endlabeledit:cancel"), 0);
}

TEST_F(TreeCtrlTest, ASlowSecondClickOnTheSelectedItemStartsEditing) {
    RECT rc;
    ASSERT_TRUE(tree->GetItemRect(Name(1), &rc, TRUE));
    const QPoint at = widget->viewport()->mapFrom(
        widget, QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, at);
    QTest::qWait(QApplication::doubleClickInterval() + 150);
    ASSERT_NE(Editor(), nullptr);
    Type("", Qt::Key_Escape);
    // A click on another item selects it and does not edit.
    ASSERT_TRUE(tree->GetItemRect(Name(2), &rc, TRUE));
    const QPoint other = widget->viewport()->mapFrom(
        widget, QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, other);
    QTest::qWait(QApplication::doubleClickInterval() + 150);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(tree->GetSelectedItem(), Name(2));
    ASSERT_FALSE(view->m_selChanges.empty());
    EXPECT_EQ(view->m_selChanges.back().second, Name(2));
}

TEST_F(TreeCtrlTest, WithoutTheEditLabelsStyleF2DoesNothing) {
    EXPECT_NE(view->GetStyle() & TVS_EDITLABELS, 0u);
    view->ModifyStyle(TVS_EDITLABELS, 0);
    QTest::keyClick(widget, Qt::Key_F2);
    EXPECT_EQ(Editor(), nullptr);
    // The program may still edit.
    EXPECT_NE(tree->EditLabel(Name(0)), nullptr);
    tree->EndEditLabelNow(TRUE);
    EXPECT_EQ(Editor(), nullptr);
}

TEST_F(TreeCtrlTest, DeletingTheSelectedItemSelectsTheNextOneAndTellsTheView) {
    struct Step {
        int deleteIndex;           // name to delete, selected first
        const char* selectedAfter; // label of the item the control picked
    };
    const Step steps[] = {
        {1, "Gamma"},   // the next sibling
        {1, "Alpha"},   // none next: the previous one
        {0, "a.names"}, // the last name: its parent
    };
    for (const Step& s : steps) {
        HTREEITEM doomed = Name(s.deleteIndex);
        SCOPED_TRACE(tree->GetItemText(doomed).str());
        tree->SelectItem(doomed);
        view->m_selChanges.clear();
        ASSERT_TRUE(tree->DeleteItem(doomed));
        ASSERT_EQ(view->m_selChanges.size(), 1u);
        EXPECT_EQ(view->m_selChanges[0].first, doomed);
        EXPECT_EQ(tree->GetItemText(view->m_selChanges[0].second), s.selectedAfter);
        EXPECT_EQ(tree->GetSelectedItem(), view->m_selChanges[0].second);
        // The old handle is stale now.
        EXPECT_EQ(tree->GetItemText(doomed), "");
        EXPECT_FALSE(tree->SelectItem(doomed));
    }
}

TEST_F(TreeCtrlTest, InsertingAndDeletingOtherItemsLeaveTheSelectionAlone) {
    HTREEITEM added = tree->InsertItem("Delta", root);
    HTREEITEM first = tree->InsertItem("Zero", root, TVI_FIRST);
    HTREEITEM after = tree->InsertItem("Beta2", root, Name(2));
    EXPECT_TRUE(view->m_selChanges.empty());
    EXPECT_EQ(tree->GetSelectedItem(), Name(2));
    EXPECT_EQ(Name(0), first);
    EXPECT_EQ(tree->GetNextSiblingItem(Name(2)), after);
    EXPECT_EQ(tree->GetNextSiblingItem(tree->GetNextSiblingItem(after)), added);
    EXPECT_EQ(tree->GetParentItem(added), root);
    EXPECT_EQ(tree->GetParentItem(root), nullptr);
    EXPECT_TRUE(tree->DeleteItem(added));
    EXPECT_TRUE(view->m_selChanges.empty());
    EXPECT_EQ(tree->GetCount(), 6u);
    EXPECT_TRUE(tree->Expand(root, TVE_COLLAPSE));
    EXPECT_EQ(tree->GetItemState(root, TVIS_EXPANDED), 0u);
    EXPECT_TRUE(tree->Expand(root, TVE_TOGGLE));
    EXPECT_EQ(tree->GetItemState(root, TVIS_EXPANDED), TVIS_EXPANDED);
    EXPECT_FALSE(tree->Expand(Name(0), TVE_EXPAND)); // no children
    EXPECT_TRUE(tree->DeleteAllItems());
    EXPECT_EQ(tree->GetRootItem(), nullptr);
    EXPECT_EQ(tree->GetSelectedItem(), nullptr);
}

// The window going away takes the focus from the editor first, which ends the edit as any
// focus loss does (the typed text is offered once); then the tree tells nobody anything.
TEST_F(TreeCtrlTest, ClosingTheWindowDuringAnEditEndsItOnceAndSafely) {
    ASSERT_NE(tree->EditLabel(Name(0)), nullptr);
    Editor()->selectAll();
    QTest::keyClicks(Editor(), "Half");
    TheLog().Clear();
    Frame()->DestroyWindow();
    QApplication::processEvents();
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_EQ(TheLog().events, std::vector<std::string>{"tree:endlabeledit:Half"});
}

TEST_F(TreeCtrlTest, ArrowKeysMoveTheSelectionWithNotifications) {
    QTest::keyClick(widget, Qt::Key_Down);
    EXPECT_EQ(tree->GetSelectedItem(), Name(2));
    QTest::keyClick(widget, Qt::Key_Up);
    QTest::keyClick(widget, Qt::Key_Up);
    EXPECT_EQ(tree->GetSelectedItem(), Name(0));
    ASSERT_EQ(view->m_selChanges.size(), 3u);
    EXPECT_EQ(view->m_selChanges[2].first, Name(1));
    EXPECT_EQ(view->m_selChanges[2].second, Name(0));
}

// Items inserted while drawing is off reach the view in blocks; whatever the caller does with
// one of them meanwhile, and the keyboard afterwards, finds each item where it belongs.
TEST_F(TreeCtrlTest, AFillWhileDrawingIsOffReachesTheViewWholeInAFewSignals) {
    QSignalSpy inserted(&widget->Model(), &QAbstractItemModel::rowsInserted);
    view->SetRedraw(FALSE);
    EXPECT_FALSE(widget->updatesEnabled());
    HTREEITEM part = tree->InsertItem("Delta", root);
    HTREEITEM rows = tree->InsertItem("Rows", part);
    HTREEITEM last = nullptr;
    for (int i = 0; i < 50; ++i) {
        last = tree->InsertItem(("Row " + std::to_string(i)).c_str(), rows);
    }
    ASSERT_TRUE(tree->SelectItem(last));
    ASSERT_EQ(view->m_selChanges.size(), 1u);
    EXPECT_EQ(view->m_selChanges[0].second, last);
    EXPECT_EQ(tree->GetItemState(rows, TVIS_EXPANDED), TVIS_EXPANDED);
    HTREEITEM after = tree->InsertItem("Epsilon", root);
    HTREEITEM inside = tree->InsertItem("Inside", after);
    view->SetRedraw(TRUE);
    EXPECT_TRUE(widget->updatesEnabled());
    QApplication::processEvents();

    // Delta and Epsilon as they came, then what each holds in one block.
    EXPECT_EQ(inserted.count(), 4);
    RECT rect{};
    EXPECT_TRUE(tree->GetItemRect(last, &rect, TRUE));
    QTest::keyClick(widget, Qt::Key_Down);
    EXPECT_EQ(tree->GetSelectedItem(), after);
    QTest::keyClick(widget, Qt::Key_Right); // expands
    QTest::keyClick(widget, Qt::Key_Down);
    EXPECT_EQ(tree->GetSelectedItem(), inside);
    EXPECT_EQ(tree->GetCount(), 4u + 2 + 50 + 2);
}

} // namespace
