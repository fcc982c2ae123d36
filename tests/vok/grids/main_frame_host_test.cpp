/*
 * Runs a property grid inside the program's own main frame instead of the test host. A new
 * document brings up the frame, the grid is created in the right splitter pane, and mouse and key
 * events drive it while the frame's status bar, document flag and tree pane are checked. The
 * application's main window is swapped for the test and put back at its end.
 */
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "grids_test_support.h"
#include "vok/grids/grid_clipboard.h"
#include "vok/model/vok_doc.h"
#include "vok/views/main_frame.h"
#include "vok/views/vok_view.h"

namespace {

// The grids in the editor's own window: a grid in the right pane of a new document's frame.
TEST(MainFrameHostTest, StatusTextsTheTreeAndTheDocumentAreTheMainFramesOwn) {
    CVokPropsCtrl::RegisterClass();
    CWinApp* app = AfxGetApp();
    CWnd* pOldMainWnd = app->m_pMainWnd;
    // Cleared so that the frame OnFileNew creates can become the main window, which is where the
    // cast below picks it up.
    app->m_pMainWnd = nullptr;
    // One template for the program, as in the editor host.
    static const bool bTemplateAdded = [app] {
        // The static's initializer runs once in the process, so a repeated test adds no second
        // template, with which OnFileNew would ask for a choice.
        app->AddDocTemplate(new CSingleDocTemplate(
            128, RUNTIME_CLASS(CVokDoc), RUNTIME_CLASS(CVokMainFrame), RUNTIME_CLASS(CVokView)));
        return true;
    }();
    ASSERT_TRUE(bTemplateAdded);
    app->OnFileNew();
    auto* frame = dynamic_cast<CVokMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    CDocument* doc = frame->GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    CWnd* tree = frame->GetSplitterWnd()->GetPane(0, 0);
    CWnd* right = frame->GetSplitterWnd()->GetPane(0, 1);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(right, nullptr);
    QWidget* window = frame->GetQWidget();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    HWND hGrid =
        ::CreateWindowEx(0, "CVokPropsCtrl", nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 300,
                         200, right->GetSafeHwnd(), nullptr, AfxGetInstanceHandle(), nullptr);
    // Creating the window by its class name also made the C++ object, which belongs to the window
    // and goes with it.
    auto* grid = DYNAMIC_DOWNCAST(CVokPropsCtrl, CWnd::FromHandlePermanent(hGrid));
    ASSERT_NE(grid, nullptr);
    FillGrid(*grid, {{"A", "1"}, {"B", "2"}}, {"Name", "Value"});
    QApplication::processEvents();

    CGXGridView* view = grid->GetGridView();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->CellRect(1, 2).center());
    doc->SetModifiedFlag(FALSE);
    QTest::keyClicks(view, "7");
    EXPECT_FALSE(doc->IsModified()) << "a keystroke changes the cell, not the table";
    // The keystroke opened an editor that now has the focus, so Enter goes there and not to the
    // view.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    grid->CopyToClipBoard();
    EXPECT_EQ(frame->GetStatusBar()->GetPaneText(0), kCopiedText);
    grid->PasteFromClipBoard();
    EXPECT_EQ(frame->GetStatusBar()->GetPaneText(0), kPastedText);
    grid->DeleteCurrentRow();
    EXPECT_EQ(frame->GetStatusBar()->GetPaneText(0), kRowDeletedText);

    grid->SetFocus();
    QTest::keyClick(view, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(CWnd::GetFocus(), tree) << "Alt+T goes to the splitter's tree pane";

    doc->SetModifiedFlag(FALSE);
    frame->DestroyWindow();
    EXPECT_FALSE(CGXGridWnd::IsAutoDeleteGrid(grid)) << "the grid went with the frame";
    app->m_pMainWnd = pOldMainWnd;
}

} // namespace
