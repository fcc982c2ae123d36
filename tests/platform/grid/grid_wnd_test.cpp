#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx/ui/dialog.h"
#include "grid/grid_view.h"
#include "grid/grid_wnd.h"

namespace {

constexpr int kGridId = 1001;
constexpr int kHostId = 1003;

// A grid that writes down its callbacks and the Alt keys its message map receives, the way the
// library's grids take part in the kit's work.
class RecordingGridWnd : public CGXGridWnd {
public:
    std::vector<std::string> log;

    BOOL OnStartEditing(ROWCOL r, ROWCOL c) override { return Note("start", r, c), TRUE; }
    void OnModifyCell(ROWCOL r, ROWCOL c) override { Note("modify", r, c); }
    BOOL OnEndEditing(ROWCOL r, ROWCOL c) override {
        Note("end", r, c);
        log.back() += "=" + GetValueRowCol(r, c).str();
        return TRUE;
    }
    void OnMovedCurrentCell(ROWCOL r, ROWCOL c) override { Note("moved", r, c); }

protected:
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

BEGIN_MESSAGE_MAP(RecordingGridWnd, CGXGridWnd)
ON_WM_SYSKEYUP()
END_MESSAGE_MAP()

// A class without an object of its own, for a grid object that subclasses its window.
LRESULT PlainWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hWnd, nMsg, wParam, lParam);
}

constexpr DWORD kGridStyle = WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL;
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
        ASSERT_TRUE(CGXGridWnd::RegisterClass());
        ASSERT_TRUE(CGXGridWnd::RegisterClass()) << "a second registration is harmless";
        WNDCLASS wc{};
        wc.lpfnWndProc = &PlainWndProc;
        wc.lpszClassName = "GridTestHost";
        wc.hInstance = AfxGetInstanceHandle();
        ASSERT_TRUE(AfxRegisterClass(&wc));
        dialog = new CDialog;
        ASSERT_TRUE(dialog->CreateIndirect(&theTemplate));
        QApplication::processEvents();
    }
    void TearDown() override {
        if (dialog != nullptr) {
            dialog->DestroyWindow();
            delete dialog;
        }
        delete recording;
    }

    CDialog* dialog = nullptr;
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
    EXPECT_EQ(grid->GetGridView()->model()->rowCount(), 3);

    CRect client;
    grid->GetClientRect(&client);
    const CRect rect = grid->GetGridRect();
    EXPECT_GT(rect.Width(), 0);
    EXPECT_LE(rect.Width(), client.Width());
    EXPECT_LE(rect.Height(), client.Height());
    grid->SetGridRect(TRUE, CRect(0, 0, 100, 50));
    EXPECT_LE(grid->GetGridRect().Width(), 100);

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
    dialog->GetQWidget()->activateWindow();
    QApplication::processEvents();

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->CellRect(1, 1).center());
    EXPECT_EQ(CWnd::GetFocus(), recording) << "the grid window has the focus";
    QTest::keyClicks(view, "hi");
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
    QTest::keyClick(editor, Qt::Key_Tab);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(recording->log,
              (std::vector<std::string>{"moved 1,1", "start 1,1", "modify 1,1", "modify 1,1",
                                        "end 1,1=hi", "moved 1,2", "moved 2,2", "syskeyup 84",
                                        "syskeyup 18"}));
    EXPECT_EQ(CWnd::GetFocus(), recording);

    dialog->DestroyWindow();
    EXPECT_EQ(recording->GetGridView(), nullptr) << "the view goes with the window";
}

} // namespace
