/*
 * Drives grid windows inside live dialogs and checks what reaches the grid object and its Qt view.
 * A grid gets its window in three ways here: from a dialog template that names its class, by
 * subclassing a plain host control, and by Create. The fixture registers both window classes and
 * builds the dialog before each test, and destroys the dialog afterwards, so a grid object on the
 * stack must lose its window before it leaves scope. Simulated mouse and key events go to the view
 * or its editor, and the tests compare the resulting callbacks, focus and sizes.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "afx/ui/dialog.h"
#include "grid/grid_view.h"
#include "grid/grid_wnd.h"
#include <QHeaderView>

namespace {

constexpr int kGridId = 1001;
constexpr int kHostId = 1003;

// A grid that writes down its callbacks and the Alt keys its message map receives, the way the
// library's grids take part in the kit's work.
class RecordingGridWnd : public CGXGridWnd {
public:
    std::vector<std::string> log;

    // The comma operator records the call first and then yields TRUE, so editing goes ahead.
    BOOL OnStartEditing(ROWCOL r, ROWCOL c) override { return Note("start", r, c), TRUE; }
    void OnModifyCell(ROWCOL r, ROWCOL c) override { Note("modify", r, c); }
    // Note must run first, because the value is appended to the entry it has just pushed. Reading
    // the cell inside the callback shows that the typed text is already stored by then, as in "end
    // 1,1=hi".
    BOOL OnEndEditing(ROWCOL r, ROWCOL c) override {
        Note("end", r, c);
        log.back() += "=" + GetValueRowCol(r, c).str();
        return TRUE;
    }
    void OnMovedCurrentCell(ROWCOL r, ROWCOL c) override { Note("moved", r, c); }

protected:
    // The key is logged before the base class handles it, so an entry appears whatever the base
    // class does with it.
    void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
        log.push_back("syskeyup " + std::to_string(nChar));
        CGXGridWnd::OnSysKeyUp(nChar, nRepCnt, nFlags);
    }
    DECLARE_MESSAGE_MAP()

private:
    void Note(const char* what, ROWCOL r, ROWCOL c) {
        log.push_back(std::string(what) + " " + std::to_string(r) + "," + std::to_string(c));
    }
};

// Without this map the handler above would not be called for key messages, since OnSysKeyUp is not
// marked as an override.
BEGIN_MESSAGE_MAP(RecordingGridWnd, CGXGridWnd)
ON_WM_SYSKEYUP()
END_MESSAGE_MAP()

// A class without an object of its own, for a grid object that subclasses its window.
LRESULT PlainWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hWnd, nMsg, wParam, lParam);
}

constexpr DWORD kGridStyle = WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL;
// The first item is a grid from the start because its class is the grid's own. The second has a
// plain class, which leaves its window free for a grid object that a test attaches.
const AFX_DLGITEM theItems[] = {
    {nullptr, kGridId, CGXGridWnd::GX_WNDCLASS, kGridStyle, 5, 5, 200, 80},
    {nullptr, kHostId, "GridTestHost", kGridStyle, 5, 90, 200, 80},
    {"OK", IDOK, "BUTTON", WS_VISIBLE | WS_TABSTOP, 5, 175, 50, 14},
};
const AFX_DLGTEMPLATE theTemplate{
    29990, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 220, 195, "Grids", nullptr, 8, theItems};

class GridWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both classes have to be registered before CreateIndirect, since the template names them
        // for its controls.
        ASSERT_TRUE(CGXGridWnd::RegisterClass());
        ASSERT_TRUE(CGXGridWnd::RegisterClass()) << "a second registration is harmless";
        WNDCLASS wc{};
        wc.lpfnWndProc = &PlainWndProc;
        wc.lpszClassName = "GridTestHost";
        wc.hInstance = AfxGetInstanceHandle();
        ASSERT_TRUE(AfxRegisterClass(&wc));
        dialog = new CDialog;
        ASSERT_TRUE(dialog->CreateIndirect(&theTemplate));
        // Lets the pending show and layout events run, so that the tests start with a dialog that
        // has its final sizes.
        QApplication::processEvents();
    }
    void TearDown() override {
        if (dialog != nullptr) {
            // Several tests have already destroyed the window themselves, so this call also runs
            // on a dialog without one. The recording grid is deleted last because its window is a
            // child of the dialog and goes first.
            dialog->DestroyWindow();
            delete dialog;
        }
        delete recording;
    }

    CDialog* dialog = nullptr;
    // Set by one test only and null in the others, where deleting it does nothing. It is held by
    // the fixture so that it is freed even when a failed assertion leaves the test early.
    RecordingGridWnd* recording = nullptr;
};

TEST_F(GridWndTest, ATemplateControlOfTheRegisteredClassIsAGridThatDeletesItself) {
    CWnd* item = dialog->GetDlgItem(kGridId);
    auto* grid = DYNAMIC_DOWNCAST(CGXGridWnd, item);
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(CGXGridWnd::IsAutoDeleteGrid(grid));
    grid->Initialize();
    grid->SetRowCount(3);
    grid->SetColCount(2);
    grid->SetValueRange(CGXRange(2, 2), "cell");
    ASSERT_NE(grid->GetGridView(), nullptr);
    EXPECT_EQ(grid->GetGridView()->parentWidget(), grid->GetQWidget());
    // The model counts the three data rows only; the header row 0 is not part of the number.
    EXPECT_EQ(grid->GetGridView()->model()->rowCount(), 3);

    CRect client;
    grid->GetClientRect(&client);
    const CRect rect = grid->GetGridRect();
    EXPECT_GT(rect.Width(), 0);
    EXPECT_LE(rect.Width(), client.Width());
    EXPECT_LE(rect.Height(), client.Height());
    grid->SetGridRect(TRUE, CRect(0, 0, 100, 50));
    EXPECT_LE(grid->GetGridRect().Width(), 100);

    // After this call grid points at an object that is expected to be gone. Nothing may be called
    // on it any more; the static check below is given the address alone.
    dialog->DestroyWindow();
    EXPECT_FALSE(CGXGridWnd::IsAutoDeleteGrid(grid)) << "deleted with its window";
}

TEST_F(GridWndTest, InputReachesTheKitThroughTheWindowAndItsMessageMap) {
    recording = new RecordingGridWnd;
    ASSERT_TRUE(recording->SubclassDlgItem(kHostId, dialog));
    recording->Initialize();
    recording->SetRowCount(3);
    recording->SetColCount(2);
    CGXGridView* view = recording->GetGridView();
    ASSERT_NE(view, nullptr);
    // Qt gives keyboard focus only within the active window, so the focus checks below need the
    // activation and the event round that follows.
    dialog->GetQWidget()->activateWindow();
    QApplication::processEvents();

    // Mouse events of a scrolling Qt view go to its viewport, whereas the keys further down are
    // sent to the view itself or to the editor.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->CellRect(1, 1).center());
    EXPECT_EQ(CWnd::GetFocus(), recording) << "the grid window has the focus";
    QTest::keyClicks(view, "hi");
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
    // Tab ends the edit and moves from 1,1 to 1,2, then Down moves on to 2,2. The editor must get
    // the Tab, since it holds the focus at this point.
    QTest::keyClick(editor, Qt::Key_Tab);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_T, Qt::AltModifier);
    // The order matters as much as the entries. Typing "hi" gives one start and two modify calls,
    // one for each letter. The end comes before the move to the next cell. The test library
    // releases T (84) before Alt (18), hence the order of the last two.
    EXPECT_EQ(recording->log,
              (std::vector<std::string>{"moved 1,1", "start 1,1", "modify 1,1", "modify 1,1",
                                        "end 1,1=hi", "moved 1,2", "moved 2,2", "syskeyup 84",
                                        "syskeyup 18"}));
    EXPECT_EQ(CWnd::GetFocus(), recording);

    dialog->DestroyWindow();
    EXPECT_EQ(recording->GetGridView(), nullptr) << "the view goes with the window";
}

TEST_F(GridWndTest, CreateMakesAChildGridWindowWithItsView) {
    // This object lives on the stack, so it must not delete itself with its window, and its window
    // has to be destroyed before the test returns.
    CGXGridWnd grid;
    ASSERT_TRUE(grid.Create(WS_VISIBLE | WS_BORDER, CRect(10, 10, 210, 110), dialog, 1010));
    EXPECT_EQ(dialog->GetDlgItem(1010), &grid);
    EXPECT_FALSE(CGXGridWnd::IsAutoDeleteGrid(&grid));
    ASSERT_NE(grid.GetGridView(), nullptr);
    grid.SetRowCount(2);
    grid.SetColCount(2);
    QApplication::processEvents();
    EXPECT_EQ(grid.GetGridView()->size(), grid.GetQWidget()->size()) << "the view fills it";
    grid.MoveWindow(10, 10, 300, 150);
    QApplication::processEvents();
    EXPECT_EQ(grid.GetGridView()->size(), QSize(300, 150));
    grid.DestroyWindow();
    EXPECT_EQ(grid.GetGridView(), nullptr);
}

// The library's width rule, in the window's terms: the last column fills the grid rectangle.
class LastColumnGridWnd : public CGXGridWnd {
public:
    // Only the last column stretches, and it never gets narrower than its normal width. With a
    // grid rectangle 500 wide and 275 taken by the columns before it, it gets 500 - 275 - 1 = 224.
    // When it is the first client column there is no column k - 1 to sum up to, so the normal
    // width is used.
    int GetColWidth(ROWCOL nCol) override {
        const int w = GetNormalColWidth(nCol);
        if (nCol != GetColCount()) {
            return w;
        }
        const CRect rect = GetGridRect();
        const ROWCOL k = GetClientCol(nCol);
        return k == 0 ? w : std::max(w, rect.Width() - CalcSumOfClientColWidths(0, k - 1) - 1);
    }
};

const AFX_DLGITEM theFormItems[] = {
    {"Add", 29905, "BUTTON", WS_VISIBLE | WS_TABSTOP, 175, 110, 50, 14},
    {"Delete", 29906, "BUTTON", WS_VISIBLE | WS_TABSTOP, 235, 110, 50, 14},
    {"&Key Properties", -1, "STATIC", WS_VISIBLE | WS_GROUP, 15, 5, 55, 8},
    {nullptr, kHostId, "GridTestHost", kGridStyle, 16, 19, 281, 85},
};
const AFX_DLGTEMPLATE theFormTemplate{29992,   WS_POPUP | WS_VISIBLE, 0, 0,           0, 311, 130,
                                      nullptr, "MS Sans Serif",       8, theFormItems};

// A filled grid as the header form shows it, with the list of a Yes/No cell open; the picture
// is written for a person to look at.
TEST_F(GridWndTest, PictureOfAFilledGridWithBoldHeaderAndOpenDropDown) {
    // The same dialog object is used again: its first window goes, and the form template gives it
    // a new one.
    dialog->DestroyWindow();
    ASSERT_TRUE(dialog->CreateIndirect(&theFormTemplate));
    LastColumnGridWnd grid;
    ASSERT_TRUE(grid.SubclassDlgItem(kHostId, dialog));
    grid.Initialize();
    grid.GetParam()->EnableUndo(FALSE);
    grid.SetRowCount(15);
    grid.SetColCount(4);
    grid.GetParam()->EnableUndo(TRUE);
    const char* headers[] = {"Name", "Optional", "Value", "Add As Phys"};
    const int widths[] = {100, 75, 100, 75};
    for (ROWCOL c = 1; c <= 4; ++c) {
        // Row 0 is the header row and columns count from 1, while the arrays count from 0. Weight
        // 700 is bold.
        grid.SetStyleRange(CGXRange(0, c),
                           CGXStyle().SetValue(headers[c - 1]).SetFont(CGXFont().SetWeight(700)));
        grid.SetColWidth(c, c, widths[c - 1]);
    }
    // With the row header column hidden, only columns 1 to 4 take up width, which the width check
    // near the end relies on.
    grid.HideCols(0, 0);
    auto* combo = new CGXComboBoxWnd(&grid);
    combo->Create(WS_VSCROLL | 0x0003, 18010);
    grid.RegisterControl(52529, combo);
    // The styles refer to the control by the number it was registered under, so the two numbers
    // must stay equal.
    const CGXStyle yesNo = CGXStyle().SetControl(52529).SetChoiceList("No\nYes\n");
    grid.SetStyleRange(CGXRange(1, 2, 15, 2), yesNo);
    grid.SetStyleRange(CGXRange(1, 4, 15, 4), yesNo);
    const char* rows[][4] = {{"PACKAGE", "No", "SOT23", "No"},
                             {"VOLTAGE", "Yes", "5V", "Yes"},
                             {"TOLERANCE", "Yes", "1%", "No"},
                             {"TEMP_RANGE", "No", "-40..85", "No"}};
    grid.LockUpdate(TRUE);
    for (ROWCOL r = 1; r <= 4; ++r) {
        for (ROWCOL c = 1; c <= 4; ++c) {
            grid.SetValueRange(CGXRange(r, c), rows[r - 1][c - 1]);
        }
    }
    grid.LockUpdate(FALSE);
    QWidget* window = dialog->GetQWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    CGXGridView* view = grid.GetGridView();
    const QRect cell = view->CellRect(2, 2);
    // The click lands four pixels inside the right edge of cell 2,2, not in its centre, because it
    // has to hit the button that opens the list.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      QPoint(cell.right() - 4, cell.center().y()));
    QApplication::processEvents();
    ASSERT_TRUE(combo->IsPopupOpen());
    const CRect rect = grid.GetGridRect();
    // Sections count from 0, so section 3 is grid column 4. The sum repeats the rule in
    // GetColWidth with the widths 100, 75 and 100 set above.
    EXPECT_EQ(view->horizontalHeader()->sectionSize(3), rect.Width() - (100 + 75 + 100) - 1)
        << "the last column reaches the right edge";

    // Grabbing the window leaves out the open list, which is a window of its own. It is therefore
    // grabbed separately and painted at its place, converted through screen coordinates.
    QImage image = window->grab().toImage();
    QWidget* popup = combo->GetComboBox()->view()->window();
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&image);
        p.drawPixmap(window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    ASSERT_TRUE(image.save(QStringLiteral("/tmp/gridkit_dropdown.png")));
    dialog->DestroyWindow();
}

} // namespace
