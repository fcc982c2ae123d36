/*
 * Checks which part of the editor window handles a key: the grid, the editor open in one of its
 * cells, or the tree. The fixture puts a grid into the right pane of the real frame, so the
 * frame's accelerators compete for the same keys. Keys go to the widget that has the focus, so
 * each test first clicks a cell or focuses the tree and lets the pending events run.
 */
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "../views/editor_test_env.h"
#include "afx/ui/tree_ctrl_widget.h"
#include "grid/grid_view.h"
#include "vok/grids/grid_clipboard.h"
#include "vok/grids/props_ctrl.h"

namespace {

// A grid in the right pane of the editor's own window, under the host's menus and accelerators.
class GridInEditorTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_NE(Open(Example("resistors.vok")), nullptr);
        // The file item shows the empty form, whatever forms the other items have.
        ASSERT_TRUE(Ctrl().SelectItem(Ctrl().GetRootItem()));
        CWnd* form = Frame()->GetSplitterWnd()->GetPane(0, 1);
        ASSERT_NE(form, nullptr);
        QWidget* window = Frame()->GetQWidget();
        // The window must be shown and active, because Qt reports a focus widget only for an
        // active window, and Key() sends its keys there.
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The window is created by its class name, so the C++ object has to be looked up from the
        // handle. The cast gives null if the object is of another class, which the next check
        // catches.
        HWND hGrid =
            ::CreateWindowEx(0, "CVokPropsCtrl", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 300, 200,
                             form->GetSafeHwnd(), nullptr, AfxGetInstanceHandle(), nullptr);
        m_grid = DYNAMIC_DOWNCAST(CVokPropsCtrl, CWnd::FromHandlePermanent(hGrid));
        ASSERT_NE(m_grid, nullptr);
        m_grid->Initialize();
        m_grid->SetGridEntry(1, 1, "alpha");
        m_grid->SetGridEntry(1, 2, "beta");
        Pump();
    }
    // The pointer is still null if SetUp stopped early. A living grid is destroyed before the base
    // class takes down the window around it.
    void TearDown() override {
        if (m_grid != nullptr && ::IsWindow(m_grid->GetSafeHwnd())) {
            m_grid->DestroyWindow();
        }
        EditorTest::TearDown();
    }
    void ClickCell(ROWCOL nRow, ROWCOL nCol) {
        CGXGridView* view = m_grid->GetGridView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->CellRect(nRow, nCol).center());
        Pump();
    }
    // The target is looked up at each call, so a key follows the focus into a cell editor opened
    // by the key before.
    static void Key(int key, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), mods);
        Pump();
    }
    // Null when the focus is on something other than a line edit, which is how the tests see that
    // no cell editor has it.
    static QLineEdit* CellEditor() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

    CVokPropsCtrl* m_grid = nullptr;
};

TEST_F(GridInEditorTest, F2InAGridOpensTheCellEditorAndInTheTreeRenames) {
    ClickCell(1, 2);
    ASSERT_EQ(CWnd::GetFocus(), m_grid);
    Key(Qt::Key_F2);
    ROWCOL nRow = 0;
    ROWCOL nCol = 0;
    EXPECT_TRUE(m_grid->GetEditingCell(nRow, nCol));
    EXPECT_EQ(nRow, 1u);
    EXPECT_EQ(nCol, 2u);
    ASSERT_NE(CellEditor(), nullptr);
    EXPECT_EQ(CellEditor()->text(), "beta");
    EXPECT_EQ(Ctrl().GetTreeWidget()->Editor(), nullptr) << "no label edit in the tree";
    // Closes the cell editor first, so the second F2 meets no open edit in the grid.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(m_grid->IsEditing());

    TreeWidget()->setFocus();
    ASSERT_TRUE(Ctrl().SelectItem(Ctrl().GetChildItem(Ctrl().GetRootItem())));
    Pump();
    Key(Qt::Key_F2);
    EXPECT_NE(Ctrl().GetTreeWidget()->Editor(), nullptr) << "F2 still renames in the tree";
    EXPECT_FALSE(m_grid->IsEditing());
    Key(Qt::Key_Escape);
}

// The editing keys of an open cell editor work on its text; the frame's Copy, Paste and Delete
// accelerators take none of them, so no cell and not the cell clipboard changes.
TEST_F(GridInEditorTest, EditingKeysInTheCellEditorWorkOnItsText) {
    // Copying beta first gives the cell clipboard a known length, so a later copy or cut that
    // reached the grid could show up there.
    ClickCell(1, 2);
    m_grid->CopyToClipBoard();
    const auto nCopied = theGridClipboard.GetLength();
    const UINT nTreeItems = Ctrl().GetCount();
    ClickCell(1, 1);
    Key(Qt::Key_F2);
    QLineEdit* editor = CellEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->text(), "alpha");

    struct Step {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* text;
        const char* clipboard;
    };
    // Each step works on the state the last one left, so their order is fixed. After the cut, two
    // pastes give alphaalpha and the undo takes back the second; Home moves the cursor to the
    // front, so Delete removes the a.
    const Step steps[] = {
        {"Ctrl+A, Ctrl+C copies the text", Qt::Key_C, Qt::ControlModifier, "alpha", "alpha"},
        {"Ctrl+X cuts it", Qt::Key_X, Qt::ControlModifier, "", "alpha"},
        {"Ctrl+V pastes it", Qt::Key_V, Qt::ControlModifier, "alpha", "alpha"},
        {"Ctrl+V again", Qt::Key_V, Qt::ControlModifier, "alphaalpha", "alpha"},
        {"Ctrl+Z undoes the paste", Qt::Key_Z, Qt::ControlModifier, "alpha", "alpha"},
        {"Home", Qt::Key_Home, {}, "alpha", "alpha"},
        {"Delete deletes a character", Qt::Key_Delete, {}, "lpha", "alpha"},
    };
    // The copy of the cell put text here as well; after clearing, alpha can only come from the
    // Ctrl+C in the editor.
    QApplication::clipboard()->clear();
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editor->selectedText(), "alpha") << "Ctrl+A selects the text";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Key(step.key, step.mods);
        ASSERT_EQ(CellEditor(), editor);
        EXPECT_EQ(editor->text(), step.text);
        EXPECT_EQ(QApplication::clipboard()->text(), step.clipboard);
        // The cell keeps its old value while the editor is open; Return below stores lpha.
        EXPECT_EQ(m_grid->GetValueRowCol(1, 1), "alpha");
        EXPECT_EQ(m_grid->GetValueRowCol(1, 2), "beta");
        EXPECT_EQ(theGridClipboard.GetLength(), nCopied);
    }
    EXPECT_EQ(Ctrl().GetCount(), nTreeItems) << "Delete deleted nothing in the tree";
    Key(Qt::Key_Return);
    EXPECT_EQ(m_grid->GetValueRowCol(1, 1), "lpha");
}

} // namespace
