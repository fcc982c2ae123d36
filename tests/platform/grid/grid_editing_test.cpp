/*
 * Drives the grid with simulated keys and mouse clicks and checks which callbacks it makes, in
 * which order, and what the cells hold afterwards. RecordingGrid turns callbacks into short texts
 * such as "end 1,1=ab"; a test usually brings the grid into a state, empties the log with Take,
 * acts, and compares the next Take with the expected texts. The dialog holds the grid and an OK
 * button, which is where the focus goes when it leaves the grid. Keys mostly go to the widget that
 * has the focus, so the focus must follow the editor and come back. DropDownTest repeats this with
 * a combo box as the cell's editor.
 */
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "afx/ui/dialog.h"
#include "grid/grid_view.h"
#include "grid/grid_wnd.h"

namespace {

// Ties the registered combo box to the cells that use it: RegisterControl and SetControl must be
// given the same value.
constexpr WORD yesNoControlId = 52529;

// A grid that writes down every callback the kit makes, with the cell's text where it matters.
class RecordingGrid : public CGXGridWnd {
public:
    std::vector<std::string> log;
    // Cells whose edit OnStartEditing turns down, as row and column; while it is empty, no edit is
    // refused.
    std::set<std::pair<ROWCOL, ROWCOL>> refused;
    // What a derived grid does in its callbacks.
    std::function<void(ROWCOL, ROWCOL)> afterEnd;
    std::function<void(ROWCOL, ROWCOL)> afterMove;

    // Logs before it decides, so a refused attempt leaves a "start" entry too.
    BOOL OnStartEditing(ROWCOL nRow, ROWCOL nCol) override {
        Note("start", nRow, nCol);
        return refused.count({nRow, nCol}) == 0;
    }
    void OnModifyCell(ROWCOL nRow, ROWCOL nCol) override { Note("modify", nRow, nCol); }
    // The value is read before afterEnd runs, so the text after "=" is what the grid has already
    // stored, not what a test's callback makes of it. The entry it is added to is the one Note has
    // just pushed.
    BOOL OnEndEditing(ROWCOL nRow, ROWCOL nCol) override {
        Note("end", nRow, nCol);
        log.back() += "=" + GetValueRowCol(nRow, nCol).str();
        if (afterEnd) {
            afterEnd(nRow, nCol);
        }
        return TRUE;
    }
    void OnMovedCurrentCell(ROWCOL nRow, ROWCOL nCol) override {
        Note("moved", nRow, nCol);
        if (afterMove) {
            afterMove(nRow, nCol);
        }
    }

    // The cells OnCurrentCellChanged reported, apart from the log.
    std::vector<std::string> changes;
    // Kept out of the log because it also reports moves made by code, which OnMovedCurrentCell
    // leaves out; mixed in, it would change the expected log of tests that call SetCurrentCell.
    void OnCurrentCellChanged(ROWCOL nRow, ROWCOL nCol) override {
        changes.push_back(std::to_string(nRow) + "," + std::to_string(nCol));
    }

    // Hands the log over and leaves an empty one, so that the next call returns only what happened
    // in between.
    std::vector<std::string> Take() { return std::exchange(log, {}); }

private:
    void Note(const char* what, ROWCOL r, ROWCOL c) {
        log.push_back(std::string(what) + " " + std::to_string(r) + "," + std::to_string(c));
    }
};

using Log = std::vector<std::string>;

// The window class needs a procedure before the dialog can create the control; the grid object
// takes over the messages when it subclasses it.
LRESULT HostWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hWnd, nMsg, wParam, lParam);
}

constexpr int kGridId = 2001;
// These are the only two tab stops, so going forward from the last cell and going back from the
// first both end on the OK button.
const AFX_DLGITEM theItems[] = {
    {nullptr, kGridId, "EditingTestGrid", WS_VISIBLE | WS_BORDER | WS_TABSTOP, 0, 0, 280, 150},
    {"OK", IDOK, "BUTTON", WS_VISIBLE | WS_TABSTOP, 5, 155, 50, 14},
};
const AFX_DLGTEMPLATE theTemplate{
    29991, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 280, 172, "Editing", nullptr, 8, theItems};

// A dialog with one grid of 5 rows and 3 columns, "r,c" in every cell; the grid object
// subclasses the template's control, as a form's grid does.
class GridEditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASS wc{};
        wc.lpfnWndProc = &HostWndProc;
        wc.lpszClassName = "EditingTestGrid";
        wc.hInstance = AfxGetInstanceHandle();
        // The class must be known before the template that names it is created. SetUp runs anew
        // for each test while the class stays registered, and AfxRegisterClass accepts that where
        // RegisterClass would answer 0.
        ASSERT_TRUE(AfxRegisterClass(&wc));
        ASSERT_TRUE(dialog.CreateIndirect(&theTemplate));
        ASSERT_TRUE(grid.SubclassDlgItem(kGridId, &dialog));
        // Comes after the subclassing, since the grid needs its window, and before the view is
        // fetched and the cells are filled.
        grid.Initialize();
        view = grid.GetGridView();
        ASSERT_NE(view, nullptr);
        grid.SetRowCount(5);
        grid.SetColCount(3);
        // Cells count from 1 in both directions, so the data runs from 1,1 to 5,3.
        for (ROWCOL r = 1; r <= 5; ++r) {
            for (ROWCOL c = 1; c <= 3; ++c) {
                grid.SetValueRange(CGXRange(r, c),
                                   (std::to_string(r) + "," + std::to_string(c)).c_str());
            }
        }
        QWidget* window = dialog.GetQWidget();
        window->activateWindow();
        // The focus can only settle once the window is up, hence the wait before SetFocus and the
        // event round after it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        grid.SetFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), view);
    }
    void TearDown() override { dialog.DestroyWindow(); }

    // Falls back to the view when no widget has the focus, so that key events always have a
    // target.
    QWidget* Focus() const {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr ? focus : view;
    }
    QPoint CellCenter(ROWCOL r, ROWCOL c) const { return view->CellRect(r, c).center(); }
    // Goes to the viewport, because an item view receives its mouse events there and the cell
    // rectangle is used in its coordinates.
    void Click(ROWCOL r, ROWCOL c) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, CellCenter(r, c));
    }
    // The target is looked up anew for each key: the editor while a cell is being edited, the view
    // once the edit has ended.
    void Key(int key, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(Focus(), static_cast<Qt::Key>(key), mods);
    }
    // Null when the focus is on something other than a line edit, such as the view, so it also
    // tells whether a text edit is open.
    QLineEdit* Editor() const { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

    CDialog dialog;
    RecordingGrid grid;
    CGXGridView* view = nullptr;
};

// Every way the current cell changes is reported once, whether the user moved it or the code
// did; a cell made current again, or a refused move, is not a change.
TEST_F(GridEditingTest, EveryChangeOfTheCurrentCellIsReportedHoweverItCame) {
    Click(2, 2);
    Key(Qt::Key_Down);
    Key(Qt::Key_Tab);
    grid.SetCurrentCell(5, 1);
    grid.SetCurrentCell(5, 1);
    // There are five rows, so row 6 is refused and the current cell stays at 5,1.
    EXPECT_FALSE(grid.SetCurrentCell(6, 1));
    Click(5, 1);
    Key(Qt::Key_Down); // the last row: nowhere to go
    // Eight steps give four changes: the repeated 5,1, the refused 6,1, the click on the current
    // cell and the key at the last row add nothing.
    EXPECT_EQ(grid.changes, (Log{"2,2", "3,2", "3,3", "5,1"}));
    EXPECT_EQ(grid.Take(), (Log{"moved 2,2", "moved 3,2", "moved 3,3"}))
        << "the code's own moves are not the user's";
}

// The current cell's frame is drawn in the highlight colour while the grid has the keyboard,
// and dimmed (but still drawn) once another control has it.
TEST_F(GridEditingTest, TheCurrentCellsFrameIsStrongOnlyWhileTheGridHasTheKeyboard) {
    Click(2, 2);
    QApplication::processEvents();
    const QRect cell = view->CellRect(2, 2);
    // One pixel in from the left edge at half height, a point on the frame and away from its
    // corners.
    const QPoint edge(cell.left() + 1, cell.center().y());
    // Takes a new picture on each call, after the waiting events, so a repaint caused by a focus
    // change is in it.
    auto frameColor = [&] {
        QApplication::processEvents();
        return view->viewport()->grab().toImage().pixelColor(edge);
    };
    const QColor highlight = view->palette().color(QPalette::Highlight);
    const QColor base = view->palette().color(QPalette::Base);
    EXPECT_EQ(frameColor(), highlight);
    dialog.GetDlgItem(IDOK)->SetFocus();
    QApplication::processEvents();
    const QColor dimmed = frameColor();
    EXPECT_NE(dimmed, highlight);
    EXPECT_NE(dimmed, base) << "still drawn";
    grid.SetFocus();
    EXPECT_EQ(frameColor(), highlight);
}

TEST_F(GridEditingTest, ClicksAndArrowKeysMoveTheCurrentCellAndReportEveryMove) {
    Click(2, 2);
    Key(Qt::Key_Right);
    Key(Qt::Key_Right); // the last column: no move, no callback
    Key(Qt::Key_Down);
    Key(Qt::Key_Left);
    Key(Qt::Key_Up);
    // Up has already brought the current cell back to 2,2, so this click is no move either.
    Click(2, 2);
    Click(2, 2); // the current cell again: no move
    EXPECT_EQ(grid.Take(), (Log{"moved 2,2", "moved 2,3", "moved 3,3", "moved 3,2", "moved 2,2"}));
    ROWCOL r = 0, c = 0;
    EXPECT_TRUE(grid.GetCurrentCell(r, c));
    EXPECT_EQ(r, 2u);
    EXPECT_EQ(c, 2u);
}

TEST_F(GridEditingTest, NavigationKeysMoveWithinTheCells) {
    struct Case {
        ROWCOL fromRow, fromCol;
        int key;
        Qt::KeyboardModifiers mods;
        ROWCOL toRow, toCol;
    };
    const Case cases[] = {
        {3, 2, Qt::Key_Home, {}, 3, 1},
        {3, 2, Qt::Key_End, {}, 3, 3},
        {3, 2, Qt::Key_Home, Qt::ControlModifier, 1, 1},
        {3, 2, Qt::Key_End, Qt::ControlModifier, 5, 3},
        {2, 2, Qt::Key_PageDown, {}, 5, 2},
        {4, 3, Qt::Key_PageUp, {}, 1, 3},
        {1, 1, Qt::Key_Up, {}, 1, 1},
        {1, 1, Qt::Key_Left, {}, 1, 1},
        {5, 3, Qt::Key_Down, {}, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromRow << "," << c.fromCol << " key " << c.key);
        Click(c.fromRow, c.fromCol);
        // Drops the "moved" entry of the click, so that the count below belongs to the key alone.
        grid.Take();
        Key(c.key, c.mods);
        ROWCOL r = 0, col = 0;
        grid.GetCurrentCell(r, col);
        EXPECT_EQ(r, c.toRow);
        EXPECT_EQ(col, c.toCol);
        // The expected number of callbacks follows from the cell reached: Home from 3,2 to 3,1
        // gives one, while Up on 1,1 stays put and gives none.
        const bool moved = r != c.fromRow || col != c.fromCol;
        EXPECT_EQ(grid.Take().size(), moved ? 1u : 0u);
    }
}

TEST_F(GridEditingTest, TypingStartsAnEditThatReplacesTheTextAndEnterStoresIt) {
    Click(1, 1);
    grid.Take();
    // Both keys are sent to the view, although the editor has the focus after the first. The view
    // therefore has to pass the second on, which gives "ab" and one "modify" for each character.
    QTest::keyClicks(view, "ab");
    ASSERT_NE(Editor(), nullptr) << "the editor has the focus";
    EXPECT_EQ(Editor()->text(), "ab");
    EXPECT_EQ(grid.GetValueRowCol(1, 1), "1,1") << "stored only when the edit ends";
    Key(Qt::Key_Return);
    EXPECT_EQ(grid.Take(), (Log{"start 1,1", "modify 1,1", "modify 1,1", "end 1,1=ab"}));
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(QApplication::focusWidget(), view) << "the focus goes back to the grid";
}

TEST_F(GridEditingTest, F2EnterAndDoubleClickEditInPlace) {
    struct Case {
        const char* name;
        bool doubleClick;
        int key;
    };
    const Case cases[] = {
        {"F2", false, Qt::Key_F2}, {"Enter", false, Qt::Key_Return}, {"double click", true, 0}};
    grid.SetStyleRange(CGXRange(3, 2), CGXStyle().SetFont(CGXFont().SetBold(TRUE)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Click(3, 2);
        grid.Take();
        if (c.doubleClick) {
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, CellCenter(3, 2));
        } else {
            Key(c.key);
        }
        ASSERT_NE(Editor(), nullptr);
        EXPECT_EQ(Editor()->text(), "3,2");
        // Without a selection the typed x is added to the text, giving "3,2x"; a selected text
        // would be replaced by it.
        EXPECT_FALSE(Editor()->hasSelectedText());
        EXPECT_TRUE(Editor()->font().bold()) << "the editor shows the cell's font";
        QTest::keyClicks(Editor(), "x");
        Key(Qt::Key_Return);
        EXPECT_EQ(grid.Take(), (Log{"start 3,2", "modify 3,2", "end 3,2=3,2x"}));
        // Restores the text, and the click below leaves the cell, so the next way of opening the
        // editor meets the same state.
        grid.SetValueRange(CGXRange(3, 2), "3,2");
        Click(1, 1);
    }
}

TEST_F(GridEditingTest, TabEndsTheEditAndMovesOnWrappingToTheNextRow) {
    Click(1, 3);
    grid.Take();
    QTest::keyClicks(view, "z");
    Key(Qt::Key_Tab);
    // The edit is stored and reported before the move is. 1,3 is in the last column, so Tab goes
    // on to 2,1, and Shift+Tab below takes the same step back.
    EXPECT_EQ(grid.Take(), (Log{"start 1,3", "modify 1,3", "end 1,3=z", "moved 2,1"}));
    Key(Qt::Key_Backtab);
    EXPECT_EQ(grid.Take(), (Log{"moved 1,3"}));
    EXPECT_EQ(QApplication::focusWidget(), view) << "Tab stays in the grid";
}

// The grid has the focus from SetUp (a program's SetFocus), without a current cell.
TEST_F(GridEditingTest, FocusFromTheKeyboardMakesTheFirstCellCurrentAndOnlyThat) {
    struct Case {
        Qt::FocusReason reason;
        bool current;
    };
    const Case cases[] = {
        {Qt::TabFocusReason, true},      {Qt::BacktabFocusReason, true},
        {Qt::ShortcutFocusReason, true}, {Qt::MouseFocusReason, false},
        {Qt::OtherFocusReason, false},   {Qt::ActiveWindowFocusReason, false},
        {Qt::PopupFocusReason, false},
    };
    QWidget* ok = dialog.GetDlgItem(IDOK)->GetQWidget();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // The button must take the focus first: setting it on a widget that already has it
        // produces no focus event, and the reason would never reach the grid.
        ok->setFocus();
        view->setFocus(c.reason);
        ASSERT_EQ(QApplication::focusWidget(), view);
        ROWCOL r = 0, col = 0;
        EXPECT_EQ(grid.GetCurrentCell(r, col), c.current ? TRUE : FALSE);
        EXPECT_EQ(grid.Take(), c.current ? Log{"moved 1,1"} : Log{});
        // A cell that is current already stays current.
        grid.SetCurrentCell(3, 2);
        ok->setFocus();
        view->setFocus(c.reason);
        grid.GetCurrentCell(r, col);
        EXPECT_EQ(r, 3u);
        EXPECT_EQ(col, 2u);
        // SetCurrentCell is a move by code and writes no "moved", so an empty log shows that the
        // returning focus moved nothing.
        EXPECT_EQ(grid.Take(), Log{});
        // Without rows there is no current cell, which is the state the next reason has to start
        // from. The new rows are empty, but this test reads no text.
        grid.SetRowCount(0);
        grid.SetRowCount(5);
    }
}

TEST_F(GridEditingTest, TabFromTheButtonIntoTheGridIsReadyForTyping) {
    dialog.GetDlgItem(IDOK)->SetFocus();
    // Tab from the button comes round to the grid and makes 1,1 current, so typing works without a
    // click or an arrow key.
    Key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), view);
    QTest::keyClicks(Focus(), "ab");
    Key(Qt::Key_Return);
    EXPECT_EQ(grid.GetValueRowCol(1, 1), "ab");
    EXPECT_EQ(grid.Take(),
              (Log{"moved 1,1", "start 1,1", "modify 1,1", "modify 1,1", "end 1,1=ab"}));
}

TEST_F(GridEditingTest, AClickIntoAnUnfocusedGridMakesTheClickedCellCurrent) {
    dialog.GetDlgItem(IDOK)->SetFocus();
    Click(4, 3);
    EXPECT_EQ(QApplication::focusWidget(), view);
    // One entry only: the focus that comes with a mouse click does not make 1,1 current first.
    EXPECT_EQ(grid.Take(), Log{"moved 4,3"});
}

// Tab goes through the cells; past the last cell (Shift+Tab: the first) it goes on to the next
// (previous) control, an open edit stored first.
TEST_F(GridEditingTest, TabPastTheLastCellOrShiftTabBeforeTheFirstLeavesTheGrid) {
    QWidget* ok = dialog.GetDlgItem(IDOK)->GetQWidget();
    struct Case {
        const char* name;
        ROWCOL row, col;
        int key;
        const char* typed;
        Log log;
    };
    const Case cases[] = {
        {"Tab on the last cell", 5, 3, Qt::Key_Tab, "", {}},
        {"Shift+Tab on the first cell", 1, 1, Qt::Key_Backtab, "", {}},
        {"Tab in an edit of the last cell",
         5,
         3,
         Qt::Key_Tab,
         "z",
         {"start 5,3", "modify 5,3", "end 5,3=z"}},
        {"Shift+Tab in an edit of the first cell",
         1,
         1,
         Qt::Key_Backtab,
         "y",
         {"start 1,1", "modify 1,1", "end 1,1=y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Click(c.row, c.col);
        grid.Take();
        // An empty text sends no key, so those cases test a plain Tab without an edit.
        QTest::keyClicks(Focus(), c.typed);
        Key(c.key);
        EXPECT_EQ(QApplication::focusWidget(), ok);
        EXPECT_FALSE(grid.IsEditing());
        // No "moved" appears in these logs, since the focus leaves the grid and the current cell
        // does not change.
        EXPECT_EQ(grid.Take(), c.log);
        ROWCOL r = 0, col = 0;
        grid.GetCurrentCell(r, col);
        EXPECT_EQ(r, c.row) << "the current cell stays for the way back";
        EXPECT_EQ(col, c.col);
    }
    // With no rows there is no cell to step through, so the first Tab already goes to the button.
    grid.SetRowCount(0);
    grid.SetFocus();
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ok) << "an empty grid passes Tab on";
}

TEST_F(GridEditingTest, AnEndedEditLeavesNoEditorOverTheCell) {
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Down}) {
        SCOPED_TRACE(key);
        Click(2, 2);
        QTest::keyClicks(Focus(), "typed");
        // Kept in a variable because Editor() finds nothing once the focus is back in the view.
        // The check below relies on the widget being hidden, not deleted at once, when the edit
        // ends.
        QLineEdit* editor = Editor();
        ASSERT_NE(editor, nullptr);
        Key(key);
        EXPECT_FALSE(editor->isVisible()) << "its text would hide the cell's";
        EXPECT_EQ(QApplication::focusWidget(), view);
        // Enter and Down store "typed" while Escape does not; resetting the text gives the next
        // key the same start.
        grid.SetValueRange(CGXRange(2, 2), "2,2");
    }
}

TEST_F(GridEditingTest, EscapeCancelsWithoutStoringOrEndEditing) {
    Click(2, 1);
    grid.Take();
    QTest::keyClicks(view, "q");
    Key(Qt::Key_Escape);
    // No "end" entry: cancelling skips OnEndEditing, so a derived grid gets no call there for a
    // dropped edit.
    EXPECT_EQ(grid.Take(), (Log{"start 2,1", "modify 2,1"}));
    EXPECT_EQ(grid.GetValueRowCol(2, 1), "2,1");
    EXPECT_FALSE(grid.IsEditing());
}

TEST_F(GridEditingTest, AClickElsewhereOrAnArrowKeyEndsTheEditBeforeMoving) {
    Click(1, 1);
    Key(Qt::Key_F2);
    QTest::keyClicks(Editor(), "!");
    // Clears the entries for the click, the start and the typed character, so the next log begins
    // with the end of the edit.
    grid.Take();
    Click(4, 3);
    EXPECT_EQ(grid.Take(), (Log{"end 1,1=1,1!", "moved 4,3"}));

    QTest::keyClicks(view, "k");
    Key(Qt::Key_Up);
    EXPECT_EQ(grid.Take(), (Log{"start 4,3", "modify 4,3", "end 4,3=k", "moved 3,3"}));
}

TEST_F(GridEditingTest, ARefusedEditOpensNoEditorAndDropsTheKey) {
    grid.refused.insert({2, 2});
    Click(2, 2);
    grid.Take();
    QTest::keyClicks(view, "a");
    Key(Qt::Key_F2);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, CellCenter(2, 2));
    // Typing, F2 and the double click each ask once. No "modify" follows, because the typed
    // character is dropped together with the refused edit.
    EXPECT_EQ(grid.Take(), (Log{"start 2,2", "start 2,2", "start 2,2"}));
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_EQ(grid.GetValueRowCol(2, 2), "2,2");
    Key(Qt::Key_Right);
    EXPECT_EQ(grid.Take(), (Log{"moved 2,3"})) << "the grid still moves";
}

TEST_F(GridEditingTest, CallbacksMayRewriteCellsAndChangeTheGridUnderTheKit) {
    // Rewrites the cell from inside the callback, after the value is stored: "  ab " becomes "AB",
    // and the grid must not put the typed text back.
    grid.afterEnd = [this](ROWCOL r, ROWCOL c) {
        CString text = grid.GetValueRowCol(r, c);
        grid.SetValueRange(CGXRange(r, c), text.Trim().MakeUpper());
    };
    grid.afterMove = [this](ROWCOL r, ROWCOL) {
        if (grid.GetValueRowCol(r, 3).IsEmpty()) {
            grid.SetValueRange(CGXRange(r, 3), "Yes");
        }
    };
    // Emptied beforehand, so that moving into row 2 makes afterMove fill it with "Yes".
    grid.SetValueRange(CGXRange(2, 3), "");
    Click(1, 1);
    QTest::keyClicks(view, "  ab ");
    Key(Qt::Key_Down);
    EXPECT_EQ(grid.GetValueRowCol(1, 1), "AB");
    EXPECT_EQ(grid.GetValueRowCol(2, 3), "Yes");

    // A grid that refills itself when an edit ends: the rows under the kit go away.
    grid.afterEnd = [this](ROWCOL, ROWCOL) {
        // When the callback returns, row 5, whose edit has just ended, no longer exists and one
        // empty row is left. The lock spans both calls, so the state without rows is not shown.
        grid.LockUpdate(TRUE);
        grid.SetRowCount(0);
        grid.SetRowCount(1);
        grid.LockUpdate(FALSE);
    };
    Click(5, 2);
    QTest::keyClicks(view, "x");
    // Tab would go from 5,2 to 5,3, but the callback removes that row between the end of the edit
    // and the move.
    Key(Qt::Key_Tab);
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(grid.GetRowCount(), 1u);
    ROWCOL r = 0, c = 0;
    grid.GetCurrentCell(r, c);
    // No particular cell is required, only that the current row does not lie beyond the one row
    // left. The steps after it show that moving and editing still work.
    EXPECT_LE(r, 1u);
    Key(Qt::Key_Down);
    Click(1, 1);
    QTest::keyClicks(view, "y");
    Key(Qt::Key_Escape);
    EXPECT_EQ(grid.GetValueRowCol(1, 1), "");
}

class DropDownTest : public GridEditingTest {
protected:
    void SetUp() override {
        // Must come first: the combo box is created for the grid, and the styles need its rows and
        // columns.
        GridEditingTest::SetUp();
        combo = new CGXComboBoxWnd(&grid);
        combo->Create(0x00200003, 18010);
        combo->m_bFillWithChoiceList = TRUE;
        combo->m_bDispChoice = TRUE;
        combo->m_bWantArrowKeys = FALSE;
        grid.RegisterControl(yesNoControlId, combo);
        // Covers column 2 from row 1 to row 5. The line breaks separate the choices, and the last
        // one adds no empty third entry.
        grid.SetStyleRange(CGXRange(1, 2, 5, 2),
                           CGXStyle().SetControl(yesNoControlId).SetChoiceList("No\nYes\n"));
        // Only row 1 starts with one of the choices; the other rows keep texts such as "2,2",
        // which are in neither entry.
        grid.SetValueRange(CGXRange(1, 2), "No");
    }
    // While the list is open it takes the keys, so tests send them here and not to the combo box
    // or the grid.
    QListView* List() const { return qobject_cast<QListView*>(combo->GetComboBox()->view()); }

    CGXComboBoxWnd* combo = nullptr;
};

TEST_F(DropDownTest, ClickingTheButtonOpensTheCellsChoicesAndAChoiceEndsTheEdit) {
    const QRect rect = view->CellRect(1, 2);
    // Four pixels in from the right edge is on the drop-down button. The cell is not current yet,
    // so this one click moves to it, starts the edit and opens the list.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      QPoint(rect.right() - 4, rect.center().y()));
    ASSERT_TRUE(grid.IsEditing());
    QComboBox* box = combo->GetComboBox();
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), "No");
    EXPECT_EQ(box->itemText(1), "Yes");
    EXPECT_EQ(box->currentText(), "No");
    ASSERT_TRUE(combo->IsPopupOpen());
    EXPECT_EQ(box->geometry(), rect) << "the combo box sits over its cell";

    // Down goes from "No" to "Yes", and Enter both takes the choice and ends the edit, with a
    // single "modify".
    QTest::keyClick(List(), Qt::Key_Down);
    QTest::keyClick(List(), Qt::Key_Return);
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(grid.GetValueRowCol(1, 2), "Yes");
    EXPECT_EQ(grid.Take(), (Log{"moved 1,2", "start 1,2", "modify 1,2", "end 1,2=Yes"}));
}

// On a display the open list takes the mouse: the release of the click that opened it comes to
// the list, outside its entries, and must not close it again. A click outside later does.
TEST_F(DropDownTest, TheReleaseOfTheOpeningClickLeavesTheListOpen) {
    const QRect rect = view->CellRect(2, 2);
    const QPoint button(rect.right() - 4, rect.center().y());
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, button);
    ASSERT_TRUE(combo->IsPopupOpen());
    QWidget* popup = List()->window();
    // Carries the point of the press over the screen into the popup's coordinates, because the
    // release arrives there and not at the grid.
    const QPoint onCell = popup->mapFromGlobal(view->viewport()->mapToGlobal(button));
    ASSERT_FALSE(popup->rect().contains(onCell)) << "the list lies below the cell";
    QTest::mouseRelease(popup, Qt::LeftButton, {}, onCell);
    EXPECT_TRUE(combo->IsPopupOpen());
    QTest::keyClick(List(), Qt::Key_Down);
    QTest::keyClick(List(), Qt::Key_Return);
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(grid.GetValueRowCol(2, 2), "Yes");

    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, button);
    ASSERT_TRUE(combo->IsPopupOpen());
    QTest::mouseRelease(popup, Qt::LeftButton, {}, onCell);
    // The release above belongs to the opening press and is ignored as before; this is a full
    // click of its own, and it closes the list.
    QTest::mouseClick(popup, Qt::LeftButton, {}, onCell);
    EXPECT_FALSE(combo->IsPopupOpen()) << "a second click outside the list closes it";
}

TEST_F(DropDownTest, ArrowKeysAreLeftToTheGrid) {
    Click(2, 2);
    grid.Take();
    Key(Qt::Key_F2);
    ASSERT_TRUE(combo->IsPopupOpen());
    // The first Escape goes to the list and closes just that. The edit stays open, so the Down key
    // below reaches the combo box, ends the edit and moves to row 3.
    QTest::keyClick(List(), Qt::Key_Escape);
    EXPECT_FALSE(combo->IsPopupOpen());
    EXPECT_TRUE(grid.IsEditing()) << "closing the list leaves the cell in edit";
    Key(Qt::Key_Down);
    EXPECT_EQ(grid.Take(), (Log{"start 2,2", "end 2,2=2,2", "moved 3,2"}))
        << "a text that is not among the choices stays when nothing is chosen";
}

TEST_F(DropDownTest, TypingPicksTheMatchingChoice) {
    Click(3, 2);
    grid.Take();
    QTest::keyClicks(view, "y");
    Key(Qt::Key_Return);
    // A lower-case y is enough to pick "Yes", and the choice is stored, not the typed letter.
    EXPECT_EQ(grid.GetValueRowCol(3, 2), "Yes");
    EXPECT_EQ(grid.Take(), (Log{"start 3,2", "modify 3,2", "end 3,2=Yes"}));
}

TEST_F(DropDownTest, WithoutChoiceTextTheCellHoldsTheIndexOfTheChoice) {
    combo->m_bDispChoice = FALSE;
    // Indexes count from 0, so "1" stands for "Yes". Up goes to "No", and the cell then holds "0".
    grid.SetValueRange(CGXRange(4, 2), "1");
    Click(4, 2);
    Key(Qt::Key_F2);
    ASSERT_TRUE(combo->IsPopupOpen());
    EXPECT_EQ(combo->GetComboBox()->currentText(), "Yes");
    QTest::keyClick(List(), Qt::Key_Up);
    QTest::keyClick(List(), Qt::Key_Return);
    EXPECT_EQ(grid.GetValueRowCol(4, 2), "0");
}

} // namespace
