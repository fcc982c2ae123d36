/*
 * Drives a small names application through framework calls and simulated Qt input, then reads the
 * result back from the views, the document, the Qt widgets and the shared event log. The FrameTest
 * cases begin with Start(), with or without a names file, and work on one frame whose splitter
 * holds the tree on the left and a form on the right. Selecting the root shows the summary form,
 * selecting a name shows the name form, so many tests select an item before they fetch the right
 * pane. Toolbar and indicator state is read after Idle(), and queued work after processEvents().
 * The last two tests check menus and pane arithmetic without starting the application.
 */
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <functional>
#include <vector>

#include "afx/ui/qt_text.h"
#include "afx/ui/tree_ctrl_widget.h"
#include "docview_app.h"

namespace {

using FrameTest = DocViewTest;

// Start() gets no file here, so the root and the title carry the name Names instead of a file
// name. The selected root is also what puts the summary form in the right pane.
TEST_F(FrameTest, NewDocumentReachesEveryViewAndShowsTheSummaryForm) {
    ASSERT_TRUE(Start());
    ASSERT_NE(Frame(), nullptr);
    CNamesTreeView* tree = Tree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->m_nInitialUpdates, 1);
    EXPECT_EQ(TheLog().Count("blank:initial"), 1);
    CString title;
    Frame()->GetWindowText(title);
    EXPECT_EQ(title, "Names - DocView Test");
    CTreeCtrl& ctrl = tree->GetTreeCtrl();
    ASSERT_NE(ctrl.GetRootItem(), nullptr);
    EXPECT_EQ(ctrl.GetItemText(ctrl.GetRootItem()), "Names");
    EXPECT_EQ(ctrl.GetSelectedItem(), ctrl.GetRootItem());
    EXPECT_NE(DYNAMIC_DOWNCAST(CSummaryFormView, Frame()->m_wndSplitter.GetPane(0, 1)), nullptr);
    EXPECT_EQ(Frame()->GetActiveView(), tree);
    EXPECT_EQ(Frame()->GetActiveDocument(), Doc());
}

} // namespace

namespace {

TEST_F(FrameTest, PictureOfTheWindow) {
    const CString path = WriteNames("parts.names", {"Resistor", "Capacitor", "Inductor", "Diode"});
    ASSERT_TRUE(Start({path.GetString()}));
    CTreeCtrl& ctrl = Tree()->GetTreeCtrl();
    // The first child is Resistor, so its next sibling is Capacitor. The selection is used again
    // below, where the label of the selected item is edited.
    ctrl.SelectItem(ctrl.GetNextSiblingItem(ctrl.GetChildItem(ctrl.GetRootItem())));
    // Lets pending layout and painting finish, so that the grabbed picture shows the new selection
    // and form.
    QApplication::processEvents();
    QWidget* window = Frame()->GetQWidget();
    const QImage image = window->grab().toImage();
    EXPECT_TRUE(image.save("/tmp/docview_window.png"));
    // The image is measured in device pixels and the widget in logical ones, so the equality
    // expects a pixel ratio of 1.
    EXPECT_EQ(image.width(), window->width());
    // And with deeper items, one branch open and one closed, while a label is edited.
    HTREEITEM resistor = ctrl.GetChildItem(ctrl.GetRootItem());
    ctrl.InsertItem("R1", resistor);
    HTREEITEM capacitor = ctrl.GetNextSiblingItem(resistor);
    HTREEITEM c1 = ctrl.InsertItem("C1", capacitor);
    ctrl.InsertItem("C1a", c1);
    ctrl.InsertItem("C2", capacitor);
    // Capacitor and C1 are opened while Resistor keeps its child R1 hidden, which puts both kinds
    // of branch into the picture.
    ctrl.Expand(capacitor, TVE_EXPAND);
    ctrl.Expand(c1, TVE_EXPAND);
    ASSERT_NE(ctrl.EditLabel(ctrl.GetSelectedItem()), nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().toImage().save("/tmp/docview_editing.png"));
    // TRUE cancels the edit, so the picture leaves no renamed item behind.
    ctrl.EndEditLabelNow(TRUE);
}

} // namespace

namespace {

// Goes from command to button position first, because the toolbar hands out its actions by
// position and separators take positions too.
QAction* ToolBarAction(CTestFrame* frame, UINT nID) {
    const int index = frame->m_wndToolBar.CommandToIndex(nID);
    return frame->m_wndToolBar.GetButtonAction(index);
}

// The title must be given with its ampersand, as in "&Edit". Bar entries without a submenu are
// skipped, and a title that is not found gives nullptr.
QMenu* BarMenu(CFrameWnd* frame, const char* title) {
    for (QAction* a : frame->GetMainWindow()->menuBar()->actions()) {
        if (a->menu() != nullptr && a->menu()->title() == title) {
            return a->menu();
        }
    }
    return nullptr;
}

// Looks only at the menu's own entries, not into submenus, and gives nullptr when none carries the
// command.
QAction* MenuAction(QMenu* menu, UINT nID) {
    for (QAction* a : menu->actions()) {
        if (AfxActionCommandId(a) == nID) {
            return a;
        }
    }
    return nullptr;
}

// The names are the root's children, counted from 0. With Alpha and Beta loaded, index 1 takes one
// step from Alpha and returns Beta; an index past the last name runs off the siblings and returns
// nullptr.
HTREEITEM NameItem(CNamesTreeView* view, int index) {
    CTreeCtrl& tree = view->GetTreeCtrl();
    HTREEITEM h = tree.GetChildItem(tree.GetRootItem());
    while (h != nullptr && index-- > 0) {
        h = tree.GetNextSiblingItem(h);
    }
    return h;
}

TEST_F(FrameTest, TheSameCommandGoesToTheActiveViewElseToTheFrame) {
    ASSERT_TRUE(Start());
    Command(ID_SHOUT);
    EXPECT_EQ(TheLog().Count("shout:view"), 1);
    EXPECT_EQ(TheLog().Count("shout:frame"), 0);

    // The root is still selected, so this is the summary form. It does not handle ID_SHOUT, which
    // makes the same command end at the frame.
    auto* form = DYNAMIC_DOWNCAST(CView, Frame()->m_wndSplitter.GetPane(0, 1));
    ASSERT_NE(form, nullptr);
    Frame()->SetActiveView(form);
    EXPECT_EQ(Frame()->GetActiveView(), form);
    Command(ID_SHOUT);
    EXPECT_EQ(TheLog().Count("shout:frame"), 1);
    // The form's document handles what neither the form nor the frame does.
    Command(ID_NAME_ADD);
    EXPECT_EQ(TheLog().Count("doc:add"), 1);
    EXPECT_EQ(Doc()->m_names.size(), 1u);

    // A view that gets the keyboard focus becomes the active view, and so does a clicked one.
    Tree()->SetFocus();
    EXPECT_EQ(Frame()->GetActiveView(), Tree());
    Frame()->SetActiveView(form);
    // Clicking the tree makes it the active view again.
    QWidget* viewport = Tree()->GetTreeCtrl().GetTreeWidget()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Frame()->GetActiveView(), Tree());
    Command(ID_SHOUT);
    // The log keeps adding up: one entry from the first command and one from this command, while
    // the shout in between went to the frame.
    EXPECT_EQ(TheLog().Count("shout:view"), 2);
}

TEST_F(FrameTest, CommandUpdateEnablesMenuItemsAndToolBarButtons) {
    const CString path = WriteNames("a.names", {"Alpha", "Beta"});
    ASSERT_TRUE(Start({path.str()}));
    QAction* button = ToolBarAction(Frame(), ID_NAME_DELETE);
    ASSERT_NE(button, nullptr);
    // The buttons get their enabled state during idle processing, so it has to run after a
    // selection change and before a button is checked.
    Idle();
    EXPECT_FALSE(button->isEnabled()); // the root is selected
    EXPECT_TRUE(ToolBarAction(Frame(), ID_SHOUT)->isEnabled());
    EXPECT_TRUE(ToolBarAction(Frame(), ID_FILE_SAVE)->isEnabled());

    Tree()->GetTreeCtrl().SelectItem(NameItem(Tree(), 1));
    Idle();
    EXPECT_TRUE(button->isEnabled());

    QMenu* edit = BarMenu(Frame(), "&Edit");
    ASSERT_NE(edit, nullptr);
    // Emitting the signal stands in for opening the menu. The items are brought up to date at that
    // moment, so the menu checks below need no Idle() after the selection changes.
    emit edit->aboutToShow();
    EXPECT_TRUE(MenuAction(edit, ID_NAME_DELETE)->isEnabled());
    EXPECT_FALSE(MenuAction(edit, ID_NOBODY)->isEnabled()); // nobody handles it
    emit edit->aboutToHide();
    Tree()->GetTreeCtrl().SelectItem(Tree()->GetTreeCtrl().GetRootItem());
    emit edit->aboutToShow();
    EXPECT_FALSE(MenuAction(edit, ID_NAME_DELETE)->isEnabled());
    emit edit->aboutToHide();

    // The Delete accelerator of a disabled command does nothing; enabled, it deletes.
    QWidget* treeWidget = Tree()->GetTreeCtrl().GetTreeWidget();
    treeWidget->setFocus();
    // The root is selected at this point, so the command is disabled and both names must survive
    // the key.
    QTest::keyClick(treeWidget, Qt::Key_Delete);
    EXPECT_EQ(Doc()->m_names.size(), 2u);
    Tree()->GetTreeCtrl().SelectItem(NameItem(Tree(), 0));
    // No Idle() call comes between the selection and this key: the accelerator has to go by the
    // command's present state, not by the one the toolbar last showed. Alpha was selected, so Beta
    // remains.
    QTest::keyClick(treeWidget, Qt::Key_Delete);
    ASSERT_EQ(Doc()->m_names.size(), 1u);
    EXPECT_EQ(Doc()->m_names[0], "Beta");
}

TEST_F(FrameTest, UpdateAllViewsSkipsTheSender) {
    ASSERT_TRUE(Start());
    Command(ID_NAME_ADD);
    // The name form comes into the right pane only when a name is selected; with the root selected
    // the cast below would give nullptr.
    Tree()->GetTreeCtrl().SelectItem(NameItem(Tree(), 0));
    auto* nameForm = DYNAMIC_DOWNCAST(CNameFormView, Frame()->m_wndSplitter.GetPane(0, 1));
    ASSERT_NE(nameForm, nullptr);
    // The steps above may already have caused updates, so the checks compare with these starting
    // values instead of fixed numbers.
    const int treeUpdates = Tree()->m_nUpdates;
    const int formUpdates = nameForm->m_nUpdates;
    // With the tree as sender only the form's counter moves. The second call has no sender and
    // reaches both, which leaves the tree at one more than its start and the form at two more.
    Doc()->UpdateAllViews(Tree(), kHintNameRenamed, nullptr);
    EXPECT_EQ(Tree()->m_nUpdates, treeUpdates);
    EXPECT_EQ(nameForm->m_nUpdates, formUpdates + 1);
    Doc()->UpdateAllViews(nullptr, kHintNameRenamed, nullptr);
    EXPECT_EQ(Tree()->m_nUpdates, treeUpdates + 1);
    EXPECT_EQ(nameForm->m_nUpdates, formUpdates + 2);
}

TEST_F(FrameTest, TheRightPaneSwitchesBetweenFormsByControlId) {
    const CString path = WriteNames("a.names", {"Alpha", "Beta"});
    ASSERT_TRUE(Start({path.str()}));
    CSplitterWnd& splitter = Frame()->m_wndSplitter;
    // The splitter finds the view of a pane by this control id, so whichever form is to be shown
    // must carry it.
    const int paneId = splitter.IdFromRowCol(0, 1);
    EXPECT_EQ(paneId, static_cast<int>(AFX_IDW_PANE_FIRST) + 1);
    auto* summary = DYNAMIC_DOWNCAST(CSummaryFormView, splitter.GetPane(0, 1));
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->m_nInitialUpdates, 1);
    CString count;
    summary->GetDlgItemText(IDC_COUNT, count);
    EXPECT_EQ(count, "2");

    CTreeCtrl& tree = Tree()->GetTreeCtrl();
    tree.SelectItem(NameItem(Tree(), 1));
    auto* name = DYNAMIC_DOWNCAST(CNameFormView, splitter.GetPane(0, 1));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetDlgCtrlID(), paneId);
    // The form that leaves takes the id that was asked for, not its own: the summary form is
    // parked under kNameForm here, and further down the name form is parked under kSummaryForm.
    // Two windows holding the pane's id would make the lookup ambiguous.
    EXPECT_EQ(summary->GetDlgCtrlID(), kNameForm);
    EXPECT_TRUE(name->IsWindowVisible());
    EXPECT_FALSE(summary->IsWindowVisible());
    // The form is filled before the pane shows it, and only once: coming back to it later reuses
    // the same object, and the counter stays at 1 until a new document arrives.
    EXPECT_EQ(name->m_nInitialUpdates, 1);
    CString text;
    name->GetDlgItemText(IDC_NAME, text);
    EXPECT_EQ(text, "Beta");
    // The keyboard stays in the tree.
    EXPECT_EQ(Frame()->GetActiveView(), Tree());

    // The pane's slot: right of the tree's column and the bar.
    int cx0 = 0;
    int cxMin = 0;
    splitter.GetColumnInfo(0, cx0, cxMin);
    EXPECT_EQ(cx0, 200);
    CRect rc;
    name->GetWindowRect(&rc);
    // GetWindowRect gives screen coordinates, which have to be converted before they can be
    // compared with the column width and the client area.
    splitter.ScreenToClient(&rc);
    // Column 0 takes 200, then comes the bar, then the border drawn round the pane; the form
    // starts after these three.
    EXPECT_EQ(rc.left, 200 + CSplitterWnd::kBarSize + CSplitterWnd::kPaneBorder);
    CRect client;
    splitter.GetClientRect(&client);
    EXPECT_EQ(rc.right, client.right - CSplitterWnd::kPaneBorder);

    tree.SelectItem(tree.GetRootItem());
    EXPECT_EQ(splitter.GetPane(0, 1), summary);
    EXPECT_EQ(name->GetDlgCtrlID(), kSummaryForm);
    tree.SelectItem(NameItem(Tree(), 0));
    EXPECT_EQ(splitter.GetPane(0, 1), name);
    EXPECT_EQ(name->m_nInitialUpdates, 1);
    EXPECT_EQ(summary->m_nInitialUpdates, 1);
    name->GetDlgItemText(IDC_NAME, text);
    EXPECT_EQ(text, "Alpha");
    // Asking for the form that is already shown returns it and leaves it the pane's id.
    EXPECT_EQ(Frame()->SwitchToForm(kNameForm), name);
    EXPECT_EQ(name->GetDlgCtrlID(), paneId);

    // A new document reaches every view of the frame, the hidden form too.
    Command(ID_FILE_NEW);
    // Both counters go from 1 to 2, although only one form is visible. The new document also moves
    // the selection off the name, so the summary form is back in the pane.
    EXPECT_EQ(summary->m_nInitialUpdates, 2);
    EXPECT_EQ(name->m_nInitialUpdates, 2);
    EXPECT_EQ(splitter.GetPane(0, 1), summary);
}

TEST_F(FrameTest, AButtonOnAFormSendsItsCommandToTheForm) {
    const CString path = WriteNames("a.names", {"Alpha"});
    ASSERT_TRUE(Start({path.str()}));
    // The Apply button belongs to the name form, so a name must be selected before the form can be
    // fetched.
    Tree()->GetTreeCtrl().SelectItem(NameItem(Tree(), 0));
    auto* name = DYNAMIC_DOWNCAST(CNameFormView, Frame()->m_wndSplitter.GetPane(0, 1));
    ASSERT_NE(name, nullptr);
    QWidget* apply = name->GetDlgItem(IDC_APPLY)->GetQWidget();
    ASSERT_NE(apply, nullptr);
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(TheLog().Count("form:apply"), 1);
    // Clicking into the form made it the active view.
    EXPECT_EQ(Frame()->GetActiveView(), name);
}

// The window that has the keyboard, as the framework names it.
HWND FocusWindow() {
    return AfxWindowFromWidget(QApplication::focusWidget());
}

// Sends the key to whatever holds the focus, as a real keyboard would, so some widget must have
// it. The events are processed afterwards so that a focus change has settled before the caller
// looks.
void PressKey(int key, Qt::KeyboardModifiers mods = {}) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), mods);
    QApplication::processEvents();
}

// A form given the keyboard hands it to a control, as a dialog does: the first in tab order, or
// the one that had it when the keyboard left the form. Shift+Tab from the first control goes
// back to the tree; a form without controls keeps the keyboard itself.
TEST_F(FrameTest, AFormPassesTheKeyboardToItsControls) {
    const CString path = WriteNames("a.names", {"Alpha", "Beta"});
    ASSERT_TRUE(Start({path.str()}));
    // Qt gives the keyboard focus to widgets of the active window only, so the window must be
    // activated before the focus is checked.
    Frame()->GetQWidget()->activateWindow();
    CTreeCtrl& tree = Tree()->GetTreeCtrl();
    tree.SelectItem(NameItem(Tree(), 0));
    auto* name = DYNAMIC_DOWNCAST(CNameFormView, Frame()->m_wndSplitter.GetPane(0, 1));
    ASSERT_NE(name, nullptr);
    const HWND edit = name->GetDlgItem(IDC_NAME)->GetSafeHwnd();
    const HWND apply = name->GetDlgItem(IDC_APPLY)->GetSafeHwnd();
    const HWND treeWnd = Tree()->GetSafeHwnd();

    Tree()->SetFocus();
    PressKey(Qt::Key_Tab);
    EXPECT_EQ(FocusWindow(), edit) << "Tab from the tree";
    EXPECT_EQ(Frame()->GetActiveView(), name);
    // This leaves Apply as the control that last had the keyboard, which the cases below depend
    // on.
    PressKey(Qt::Key_Tab);
    EXPECT_EQ(FocusWindow(), apply);

    struct Case {
        const char* name;
        std::function<void()> enter;
    };
    const Case cases[] = {
        {"Tab", [] { PressKey(Qt::Key_Tab); }},
        {"SetFocus on the form", [name] { name->SetFocus(); }},
        {"activation", [this, name] { Frame()->SetActiveView(name, TRUE); }},
    };
    // Each round starts in the tree and ends on Apply again, so the remembered control is the same
    // for the next way of entering the form.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree()->SetFocus();
        ASSERT_EQ(FocusWindow(), treeWnd);
        EXPECT_EQ(Frame()->GetActiveView(), Tree());
        c.enter();
        EXPECT_EQ(FocusWindow(), apply) << "the control that had the keyboard last";
        EXPECT_EQ(Frame()->GetActiveView(), name);
    }

    // Moves the remembered control from Apply to the edit field. That is why the Tab after the
    // Shift+Tab lands on the edit field and not on Apply.
    name->GetDlgItem(IDC_NAME)->SetFocus();
    PressKey(Qt::Key_Backtab);
    EXPECT_EQ(FocusWindow(), treeWnd) << "Shift+Tab from the first control";
    EXPECT_EQ(Frame()->GetActiveView(), Tree());
    PressKey(Qt::Key_Tab);
    EXPECT_EQ(FocusWindow(), edit);

    // A control that can no longer take the keyboard gives way to the first one.
    PressKey(Qt::Key_Tab);
    Tree()->SetFocus();
    // Apply is remembered from the Tab above but is disabled only after the focus has gone back to
    // the tree. The choice of another control is thus made on entering the form, not by the
    // disabling itself.
    name->GetDlgItem(IDC_APPLY)->EnableWindow(FALSE);
    name->SetFocus();
    EXPECT_EQ(FocusWindow(), edit);
    name->GetDlgItem(IDC_APPLY)->EnableWindow(TRUE);

    tree.SelectItem(tree.GetRootItem());
    auto* summary = DYNAMIC_DOWNCAST(CSummaryFormView, Frame()->m_wndSplitter.GetPane(0, 1));
    ASSERT_NE(summary, nullptr);
    Tree()->SetFocus();
    PressKey(Qt::Key_Tab);
    EXPECT_EQ(FocusWindow(), summary->GetSafeHwnd()) << "nothing to hand the keyboard to";
    EXPECT_EQ(Frame()->GetActiveView(), summary);
}

// Commands go to the view that has the keyboard, however the keyboard got there: Shift+Tab from
// the tree into the form's last control or a label's mnemonic.
TEST_F(FrameTest, TheActiveViewFollowsTheKeyboardIntoAForm) {
    const CString path = WriteNames("a.names", {"Alpha"});
    ASSERT_TRUE(Start({path.str()}));
    Frame()->GetQWidget()->activateWindow();
    Tree()->GetTreeCtrl().SelectItem(NameItem(Tree(), 0));
    auto* name = DYNAMIC_DOWNCAST(CNameFormView, Frame()->m_wndSplitter.GetPane(0, 1));
    ASSERT_NE(name, nullptr);
    // The control field is the id of the control expected to have the keyboard after the key is
    // pressed.
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        int control;
    };
    const Case cases[] = {
        {"Shift+Tab", Qt::Key_Backtab, {}, IDC_APPLY},
        {"mnemonic", Qt::Key_N, Qt::AltModifier, IDC_NAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree()->SetFocus();
        ASSERT_EQ(Frame()->GetActiveView(), Tree());
        // Neither key goes through SetFocus on the form. The mnemonic case also runs after Apply
        // had the keyboard, and still has to reach the name field, because a mnemonic names its
        // target.
        PressKey(c.key, c.mods);
        EXPECT_EQ(FocusWindow(), name->GetDlgItem(c.control)->GetSafeHwnd());
        EXPECT_EQ(Frame()->GetActiveView(), name);
    }
}

// Switching forms from the tree activates the new form while it is still hidden and then the
// tree again: no control of either form may see the keyboard meanwhile (its focus handlers would
// run on a form not yet filled), and hiding the old form must not tab into the new one.
TEST_F(FrameTest, SwitchingFormsLeavesTheKeyboardInTheTree) {
    const CString path = WriteNames("a.names", {"Alpha"});
    ASSERT_TRUE(Start({path.str()}));
    Frame()->GetQWidget()->activateWindow();
    CTreeCtrl& tree = Tree()->GetTreeCtrl();
    tree.SelectItem(NameItem(Tree(), 0));
    CWnd* name = Frame()->m_wndSplitter.GetPane(0, 1);
    // Gives the form a remembered control, so that activating it during the switch would have
    // somewhere to send the keyboard.
    name->GetDlgItem(IDC_NAME)->SetFocus();
    Tree()->SetFocus();
    // Settles the focus moves made so far before the recording starts.
    QApplication::processEvents();
    std::vector<HWND> focused;
    const auto connection =
        QObject::connect(qApp, &QApplication::focusChanged, [&focused](QWidget*, QWidget* now) {
            focused.push_back(AfxWindowFromWidget(now));
        });
    tree.SelectItem(tree.GetRootItem());
    tree.SelectItem(NameItem(Tree(), 0));
    // Two switches have happened, to the summary form and back, and neither may move the focus
    // even briefly.
    EXPECT_TRUE(focused.empty()) << focused.size() << " focus changes";
    // With the keyboard in the form that goes away.
    name->GetDlgItem(IDC_NAME)->SetFocus();
    // Drops the entry caused by putting the focus into the form, so that only the switch itself is
    // recorded.
    focused.clear();
    tree.SelectItem(tree.GetRootItem());
    // The handler writes into a local vector, so it must be disconnected before the test returns.
    QObject::disconnect(connection);
    // Exactly two changes are allowed: the focus leaves the form that is being hidden, then
    // arrives in the tree. A stop in the new form would add an entry.
    EXPECT_EQ(focused, std::vector<HWND>({nullptr, Tree()->GetSafeHwnd()}));
    EXPECT_EQ(FocusWindow(), Tree()->GetSafeHwnd());
}

TEST_F(FrameTest, ToolTipsOnlyWithTheToolTipsStyle) {
    ASSERT_TRUE(Start());
    QToolBar* toolBar = Frame()->m_wndToolBar.GetQToolBar();
    QWidget* button = toolBar->widgetForAction(ToolBarAction(Frame(), ID_NAME_ADD));
    ASSERT_NE(button, nullptr);
    // Asks the button for its tip and returns the text shown, or an empty string if no tip
    // appeared. An earlier tip is hidden first and waited for, because Qt hides it with a delay
    // and its old text could be taken for a new answer.
    auto shown = [button] {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000));
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(shown(), "Add Name");
    CToolBar& bar = Frame()->m_wndToolBar;
    // Only the one style bit changes. The toolbar is not rebuilt, so the style has to be looked at
    // when the tip is asked for.
    bar.SetBarStyle(bar.GetBarStyle() & ~CBRS_TOOLTIPS);
    EXPECT_EQ(shown(), "");
    bar.SetBarStyle(bar.GetBarStyle() | CBRS_TOOLTIPS);
    EXPECT_EQ(shown(), "Add Name");
    QToolTip::hideText();
}

TEST_F(FrameTest, TheNameFormScrollsOnlyWhileThePaneIsSmaller) {
    const CString path = WriteNames("a.names", {"Alpha"});
    ASSERT_TRUE(Start({path.str()}));
    Tree()->GetTreeCtrl().SelectItem(NameItem(Tree(), 0));
    auto* name = DYNAMIC_DOWNCAST(CNameFormView, Frame()->m_wndSplitter.GetPane(0, 1));
    ASSERT_NE(name, nullptr);
    QScrollArea* area = name->GetScrollArea();
    ASSERT_NE(area, nullptr);
    QApplication::processEvents();
    const CSize total = name->GetTotalSize();
    // At its starting size the pane must be narrower than the form, otherwise the check for a
    // scroll range would prove nothing.
    EXPECT_GT(total.cx, area->width());
    EXPECT_GT(area->horizontalScrollBar()->maximum(), 0);
    Frame()->MoveWindow(0, 0, 1600, 1400, TRUE);
    QApplication::processEvents();
    EXPECT_GT(area->width(), total.cx);
    // A scroll bar maximum of 0 means that there is nothing left to scroll in that direction.
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
}

TEST_F(FrameTest, FrameBarsTitleAndPlacement) {
    ASSERT_TRUE(Start());
    CRect rc;
    Frame()->GetWindowRect(&rc);
    EXPECT_EQ(rc.left, 100);
    EXPECT_EQ(rc.top, 100);
    QMainWindow* window = Frame()->GetMainWindow();
    QToolBar* toolBar = Frame()->m_wndToolBar.GetQToolBar();
    ASSERT_NE(toolBar, nullptr);
    EXPECT_EQ(window->toolBarArea(toolBar), Qt::TopToolBarArea);
    EXPECT_EQ(Frame()->m_wndToolBar.GetCount(), 7);
    // Separators count as positions, so this one is among the seven, and buttons after it have an
    // index one higher than their rank among the buttons.
    EXPECT_EQ(Frame()->m_wndToolBar.GetItemID(3), ID_SEPARATOR);
    EXPECT_EQ(ToolBarAction(Frame(), ID_NAME_ADD)->toolTip(), "Add Name");
    EXPECT_EQ(Frame()->GetControlBar(AFX_IDW_TOOLBAR), &Frame()->m_wndToolBar);

    CStatusBar& status = Frame()->m_wndStatusBar;
    ASSERT_EQ(status.GetCount(), 4);
    EXPECT_EQ(status.GetItemID(1), ID_INDICATOR_CAPS);
    EXPECT_EQ(status.GetPaneText(0), "Ready");
    // Pane 0 and the bar's window text are the same text: it is written as a pane and read as the
    // window here, then written as the window and read from the pane's label.
    status.SetPaneText(0, "File saved");
    CString text;
    status.GetWindowText(text);
    EXPECT_EQ(text, "File saved");
    status.SetWindowText("Checked");
    EXPECT_EQ(status.GetPaneLabel(0)->text(), "Checked");

    // The lock indicators show while their key is toggled on.
    QWidget* treeWidget = Tree()->GetTreeCtrl().GetTreeWidget();
    // The low bit of the key state is the toggle. The machine may start with Caps Lock on, so the
    // test expects a change and not a fixed state: from off it sees CAP and then nothing, from on
    // the reverse.
    const bool capsWasOn = (::GetKeyState(static_cast<int>(VK_CAPITAL)) & 1) != 0;
    QTest::keyClick(treeWidget, Qt::Key_CapsLock);
    Idle();
    const bool capsOn = (::GetKeyState(static_cast<int>(VK_CAPITAL)) & 1) != 0;
    EXPECT_NE(capsOn, capsWasOn);
    EXPECT_EQ(status.GetPaneText(1), capsOn ? "CAP" : "");
    // The second press also puts the lock back to the state it had before the test.
    QTest::keyClick(treeWidget, Qt::Key_CapsLock);
    Idle();
    EXPECT_EQ(status.GetPaneText(1), capsOn ? "" : "CAP");

    // Fly-by help: a hovered button or menu item shows its prompt, leaving brings back Ready.
    QWidget* button = toolBar->widgetForAction(ToolBarAction(Frame(), ID_NAME_ADD));
    ASSERT_NE(button, nullptr);
    // Qt sends this event when the mouse enters a button; sending it directly avoids moving the
    // real pointer. The event with an empty tip further down stands for leaving.
    QStatusTipEvent tip(button->statusTip());
    QApplication::sendEvent(button, &tip);
    EXPECT_EQ(status.GetPaneText(0), "Add a name to the list");
    QStatusTipEvent none{QString()};
    QApplication::sendEvent(button, &none);
    EXPECT_EQ(status.GetPaneText(0), "Ready");
    QMenu* file = BarMenu(Frame(), "&File");
    ASSERT_NE(file, nullptr);
    file->popup(window->mapToGlobal(QPoint(10, 10)));
    QTest::keyClick(file, Qt::Key_Down);
    // The first Down highlights the first item and the second moves on to Open, whose prompt is
    // expected.
    QTest::keyClick(file, Qt::Key_Down);
    EXPECT_EQ(status.GetPaneText(0), "Open an existing name list");
    QTest::keyClick(file, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(status.GetPaneText(0), "Ready");
}

TEST_F(FrameTest, TheContextMenuSendsItsCommandToTheMainWindow) {
    const CString path = WriteNames("a.names", {"Alpha"});
    ASSERT_TRUE(Start({path.str()}));
    Tree()->GetTreeCtrl().SelectItem(NameItem(Tree(), 0));
    bool shown = false;
    QString items;
    CString prompt;
    // The context menu runs its own event loop inside sendEvent below. The timer must be set
    // beforehand so that it fires within that loop and can work the open menu; without it nothing
    // would choose an item.
    QTimer::singleShot(0, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Leaves shown false when no menu is open, and the check after sendEvent then fails.
        if (popup == nullptr) {
            return;
        }
        shown = true;
        for (QAction* a : popup->actions()) {
            items += a->text() + (a->isEnabled() ? "|" : "(off)|");
        }
        QTest::keyClick(popup, Qt::Key_Up); // wraps round to the last item
        // Must be read before Return closes the menu, since the pane goes back to Ready then.
        prompt = Frame()->m_wndStatusBar.GetPaneText(0);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    QWidget* viewport = Tree()->GetTreeCtrl().GetTreeWidget()->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            viewport->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(viewport, &event);
    EXPECT_TRUE(shown);
    EXPECT_EQ(items, "&Add Name|&Delete Name|S&hout|");
    EXPECT_EQ(prompt, "Say who handles this command");
    EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(0), "Ready");
    EXPECT_EQ(TheLog().Count("shout:view"), 0); // posted, not yet delivered
    QApplication::processEvents();
    EXPECT_EQ(TheLog().Count("shout:view"), 1);
}

TEST_F(FrameTest, ExitChosenInTheFileMenuClosesTheWindowFromInsideTheMenu) {
    ASSERT_TRUE(Start());
    // The handle is fetched while the frame exists, because the closed frame can no longer be
    // asked for it.
    const HWND hFrame = Frame()->GetSafeHwnd();
    QMenuBar* bar = Frame()->GetMainWindow()->menuBar();
    QMenu* file = BarMenu(Frame(), "&File");
    ASSERT_NE(file, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
    QApplication::processEvents();
    ASSERT_TRUE(file->isVisible());
    QTest::keyClick(file, Qt::Key_Up); // wraps round to Exit
    QTest::keyClick(file, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(::IsWindow(hFrame));
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

TEST(MenuTest, MenusFromTemplatesAndStaleHandles) {
    // The template is a flat list: a popup entry is followed by its items up to the one with
    // MF_END, and MF_END on a popup marks it as the last of its own level. So First holds One, a
    // separator and Two, and Second holds Three.
    const AFX_MENUITEM items[] = {
        {MF_POPUP, 0, "&First"},           {MF_STRING, 10, "&One"},
        {MF_SEPARATOR, 0, nullptr},        {MF_STRING | MF_GRAYED | MF_END, 11, "&Two"},
        {MF_POPUP | MF_END, 0, "&Second"}, {MF_STRING | MF_CHECKED | MF_END, 20, "&Three"},
    };
    const AFX_MENU_TEMPLATE tpl{1, items};
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenuIndirect(&tpl));
    EXPECT_EQ(menu.GetMenuItemCount(), 2u);
    CMenu* first = menu.GetSubMenu(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetMenuItemCount(), 3u);
    EXPECT_EQ(first->GetMenuItemID(0), 10u);
    // A separator counts as an item and has the id 0.
    EXPECT_EQ(first->GetMenuItemID(1), 0u);
    CString text;
    // Item 20 sits in the second submenu, so a search by command from the top has to go down into
    // submenus.
    menu.GetMenuString(20, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "&Three");
    // The return value is the state before the call, here the greyed state from the template; the
    // check mark below works the same way.
    EXPECT_EQ(menu.EnableMenuItem(11, MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(menu.CheckMenuItem(20, MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(menu.GetSubMenu(1)->GetMenuItemCount(), 1u);
    // The submenu goes away with its parent, so its handle is read first. Afterwards the old
    // handle must be recognised as stale instead of leading to a menu object.
    const HMENU hFirst = first->GetSafeHmenu();
    EXPECT_TRUE(IsMenu(hFirst));
    EXPECT_TRUE(menu.DestroyMenu());
    EXPECT_FALSE(IsMenu(hFirst));
    EXPECT_EQ(CMenu::FromHandle(hFirst), nullptr);
    EXPECT_FALSE(menu.LoadMenu(999));
}

TEST(SplitterTest, SlotSizes) {
    struct Case {
        int total;
        std::vector<int> ideal;
        std::vector<int> minimum;
        std::vector<int> sizes;
    };
    // The bar width is 5. From 605 one bar leaves 600, enough for 200 and 400. From 405 the last
    // pane gets the remaining 200. From 100 there are 95 left, and the first pane gets 85 so that
    // the last keeps its minimum of 10. A total of 3 is less than the bar and gives zeros. From
    // 710 two bars leave 700, and the last pane grows to 500.
    const Case cases[] = {
        {605, {200, 400}, {10, 10}, {200, 400}},
        {405, {200, 400}, {10, 10}, {200, 200}},
        {100, {200, 400}, {10, 10}, {85, 10}},
        {3, {200, 400}, {10, 10}, {0, 0}},
        {710, {100, 100, 100}, {10, 10, 10}, {100, 100, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(CSplitterWnd::SplitSizes(c.total, c.ideal, c.minimum, 5), c.sizes);
    }
}

} // namespace
