/*
 * Drives the editor with simulated clicks and keys and checks that a user's command can be undone
 * and redone as a whole. The yardstick is the table text: it is written out before and after a
 * command, and undo and redo must reproduce those strings, while the tree and forms are compared
 * with the model. One fixture reads the text, tree and Edit menu, and two parameterised ones
 * derived from it run tables of tree commands and form gestures. A document must be opened first,
 * and the window shown before grid cells are clicked. Single tests then cover the modified flag,
 * status texts and dropped redo steps, and a seeded random walk mixes the commands.
 */
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>

#include "afx/ui/menu.h"
#include "afx/ui/qt_text.h"
#include "afx/ui/tree_ctrl_widget.h"
#include "editor_test_env.h"
#include "grid/grid_view.h"
#include "grid/grid_wnd.h"
#include "vok/file/part_list.h"
#include "vok/grids/props_ctrl.h"
#include "vok/model/model_delete.h"
#include "vok/resources/resource.h"
#include "vok/views/row_form_view.h"

namespace {

// Base fixture with helpers that read the document, tree and menu afresh on each call. They keep
// no state of their own, so they can be called at any point between two commands.
class Undo : public EditorTest {
protected:
    // Runs the list's own writer into a string, so two equal results mean two equal tables as far
    // as the writer records them. Undo is judged by this text and not by object identity: a
    // restored part may be a different object.
    std::string Text() const {
        std::ostringstream out;
        Doc()->m_partList.Write(out);
        return out.str();
    }

    // The tree as a fresh one would show the model: parts, their two items, the row names.
    void ExpectTreeShowsModel() const {
        std::vector<CString> parts;
        CVokPartList& list = Doc()->m_partList;
        // Iteration is started on the list and then advanced by GetNext, so this loop must run to
        // its end before anything else iterates the same list. It stops at the first null part.
        list.InitIteration(0);
        while (CVokDocPartObj* part = VokAsPart(list.GetNext(0))) {
            parts.push_back(part->GetName());
        }
        HTREEITEM root = Ctrl().GetRootItem();
        // The labels must match before the walk below, because that walk takes one sibling per
        // model part and would run out of items if the tree had fewer. The assertion leaves only
        // this helper; the calling test goes on with the failure recorded.
        ASSERT_EQ(Labels(root), parts);
        HTREEITEM item = Ctrl().GetChildItem(root);
        // Index and tree item advance together. This is valid because the root's labels were just
        // found equal to the part names in the same order, so sibling i stands for part i.
        for (std::size_t i = 0; i < parts.size(); ++i, item = Ctrl().GetNextSiblingItem(item)) {
            ASSERT_EQ(Labels(item), (std::vector<CString>{"Header", "Part Rows"}));
            std::vector<CString> rows;
            CVokDocPartObj* part = VokAsPart(list.GetObjAt(static_cast<int>(i), 0));
            part->InitRowIteration();
            while (CVokDocRowObj* row = part->GetNextRow()) {
                rows.push_back(row->GetName());
            }
            // The first child is "Header" and its next sibling "Part Rows", as asserted above, so
            // this reads the labels below "Part Rows". A mismatch doesn't end the loop, so the
            // remaining parts are still compared, and the part's name is printed with it.
            EXPECT_EQ(Labels(Ctrl().GetNextSiblingItem(Ctrl().GetChildItem(item))), rows)
                << parts[i].GetString();
        }
    }

    // The selected item as a path "PART/Part Rows/ROW".
    std::string SelectedPath() const {
        std::string path;
        // Climbs from the selected item towards the root and stops at the item without a parent,
        // so the root's own label is left out. With the root selected, or nothing selected, the
        // result is the empty string.
        for (HTREEITEM item = Ctrl().GetSelectedItem();
             item != nullptr && Ctrl().GetParentItem(item) != nullptr;
             item = Ctrl().GetParentItem(item)) {
            const std::string label = Ctrl().GetItemText(item).str();
            // Labels are put in front while climbing: with the header of RES_0603 selected, path
            // is first "Header" and then "RES_0603/Header".
            path = path.empty() ? label : label + "/" + path;
        }
        return path;
    }

    // Searches the menu bar by title, with the mnemonic ampersand as part of the text. The result
    // is null if no menu carries that title, and OpenEditMenuAt passes that on as null.
    QMenu* EditMenu() const {
        for (QAction* a : Frame()->GetMainWindow()->menuBar()->actions()) {
            if (a->menu() != nullptr && a->menu()->title() == "&Edit") {
                return a->menu();
            }
        }
        return nullptr;
    }

    // The Edit menu's item for nID as the user sees it: opened from the menu bar.
    QAction* OpenEditMenuAt(UINT nID) {
        QMenuBar* bar = Frame()->GetMainWindow()->menuBar();
        QMenu* edit = EditMenu();
        if (edit == nullptr) {
            return nullptr;
        }
        // A click on the bar opens the menu the way a user would, so its items are read in the
        // state they have when shown. When the item is found the popup is still open, and the
        // caller has to close it or choose from it.
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(edit->menuAction()).center());
        Pump();
        for (QAction* a : edit->actions()) {
            // Items are matched by command id because their text changes with the history, for
            // example from "&Undo" to "&Undo Delete Part".
            if (AfxActionCommandId(a) == nID) {
                return a;
            }
        }
        return nullptr;
    }

    // Menu text and enabling of nID, read from the opened menu.
    std::pair<CString, bool> MenuItem(UINT nID) {
        QAction* a = OpenEditMenuAt(nID);
        if (a == nullptr) {
            return {CString("(missing)"), false};
        }
        // Text and state are copied out while the menu is open; the pair stays valid after Escape
        // has closed it and later commands have changed the action.
        std::pair<CString, bool> item{AfxFromQString(a->text()), a->isEnabled()};
        QTest::keyClick(EditMenu(), Qt::Key_Escape);
        Pump();
        return item;
    }

    // Chooses the item by keyboard in the opened menu: it is made the active action and Return
    // triggers it. A missing or disabled item fails here, before a key is sent that would have no
    // effect.
    void ChooseFromEditMenu(UINT nID) {
        QAction* a = OpenEditMenuAt(nID);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEnabled());
        EditMenu()->setActiveAction(a);
        QTest::keyClick(EditMenu(), Qt::Key_Return);
        Pump();
    }

    // Gives the tree the keyboard focus before sending the key, so a shortcut arrives there even
    // if a grid or a form control was used last. To send a key to a grid, use the form fixture's
    // Press, which leaves the focus alone.
    void Keys(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* tree = TreeWidget();
        tree->window()->activateWindow();
        tree->setFocus();
        QTest::keyClick(tree, key, modifiers);
        Pump();
    }

    CString RowLabel(const std::string& part, int i) const {
        return Labels(Item(part + "/Part Rows"))[static_cast<std::size_t>(i)];
    }
};

// One row of the tree command table. The name becomes the suffix of the test's name, so it must be
// unique in the table and made of letters, digits or underscores. The step text is inserted into
// the expected menu captions.
struct TreeStepCase {
    const char* name;
    const char* step;         // as the menu names it
    const char* select;       // selected before the command
    const char* selectedUndo; // where undo puts the selection ("" the root)
    // Takes the base fixture because the derived one is declared only further down. The table's
    // lambdas cast to UndoTreeStep, which is valid because the parameterised test runs on an
    // object of that class.
    std::function<void(Undo&)> act;
};

// Offers public entry points to the inherited protected helpers, since the lambdas in the table
// are not members and could not call those directly.
class UndoTreeStep : public Undo, public ::testing::WithParamInterface<TreeStepCase> {
public:
    void TypeRenameTo(const char* text) { TypeRename(text); }
    void Press(Qt::Key key) { Keys(key); }
    // Copies source in the tree and pastes onto target; a header paste is confirmed with OK.
    void CopyPaste(const char* source, const char* target) {
        Select(source);
        Keys(Qt::Key_C, Qt::ControlModifier);
        Select(target);
        // The answer has to be queued before the paste, because a confirmation dialog would ask
        // for it while Ctrl+V is being handled. A paste that asks nothing leaves it unused, and
        // the clear below keeps it from answering some later dialog.
        m_seams.m_dialogAnswers.push_back({IDOK, nullptr, nullptr});
        Keys(Qt::Key_V, Qt::ControlModifier);
        m_seams.m_dialogAnswers.clear();
        if (QLineEdit* editor = Ctrl().GetTreeWidget()->Editor()) {
            // A pasted part is offered for renaming; Enter keeps the proposed name.
            QTest::keyClick(editor, Qt::Key_Return);
            Pump();
        }
    }
    // The command opens a rename box on the new part, and Enter accepts the proposed name
    // unchanged. That must not add a rename step: the table expects "New Part" as the step to
    // undo, and one undo must restore the starting text.
    void NewPart() {
        Command(ID_VOK_NEW_PART);
        QLineEdit* editor = Ctrl().GetTreeWidget()->Editor();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Return);
        Pump();
    }
};

// Goes back and forth twice so that both routes are used in both directions: Ctrl+Z, redo from the
// menu, undo from the menu, then Ctrl+Shift+Z. The text is compared after each move, and the tree
// after three of the four.
TEST_P(UndoTreeStep, UndoesAndRedoesWholeThroughMenuAndKeys) {
    const TreeStepCase& c = GetParam();
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    const std::string before = Text();
    Select(c.select);
    c.act(*this);
    const std::string after = Text();
    // A command that changed nothing would let the later comparisons pass without testing
    // anything, so the test stops here in that case.
    ASSERT_NE(before, after);
    EXPECT_TRUE(doc->IsModified());
    // For the DeletePart case this expects "&Undo Delete Part\tCtrl+Z" and an enabled item.
    EXPECT_EQ(MenuItem(ID_EDIT_UNDO),
              std::make_pair(CString("&Undo ") + c.step + "\tCtrl+Z", true));

    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(), before);
    ExpectTreeShowsModel();
    EXPECT_EQ(SelectedPath(), c.selectedUndo);
    EXPECT_FALSE(doc->IsModified()) << "back at the text of the file";
    EXPECT_EQ(MenuItem(ID_EDIT_REDO),
              std::make_pair(CString("&Redo ") + c.step + "\tCtrl+Y", true));

    ChooseFromEditMenu(ID_EDIT_REDO);
    EXPECT_EQ(Text(), after);
    ExpectTreeShowsModel();
    EXPECT_TRUE(doc->IsModified());

    ChooseFromEditMenu(ID_EDIT_UNDO);
    EXPECT_EQ(Text(), before);
    // Ctrl+Shift+Z is a second shortcut for redo; the menu item itself shows Ctrl+Y.
    Keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Text(), after);
    ExpectTreeShowsModel();
}

// Each entry runs as its own test on a newly opened example, so entries don't build on one another
// and their order is free. Paths and names must exist in resistors.vok.
const TreeStepCase kTreeSteps[] = {
    {"NewPart", "New Part", "RES_0603", "RES_0603",
     [](Undo& t) { static_cast<UndoTreeStep&>(t).NewPart(); }},
    {"RenamePart", "Rename Part", "RES_0805", "RES_0805",
     [](Undo& t) { static_cast<UndoTreeStep&>(t).TypeRenameTo("res_0402"); }},
    {"RenameRow", "Rename Row", "RES_0805/Part Rows/RES_0805_SMD-220,1%",
     "RES_0805/Part Rows/RES_0805_SMD-220,1%",
     [](Undo& t) { static_cast<UndoTreeStep&>(t).TypeRenameTo("MY_ROW"); }},
    {"DeletePart", "Delete Part", "RES_0805", "RES_0805",
     [](Undo& t) { static_cast<UndoTreeStep&>(t).Press(Qt::Key_Delete); }},
    {"DeleteRow", "Delete Row", "RES_AXIAL/Part Rows/RES_AXIAL_AX_0207-470,1%",
     "RES_AXIAL/Part Rows/RES_AXIAL_AX_0207-470,1%",
     [](Undo& t) { static_cast<UndoTreeStep&>(t).Press(Qt::Key_Delete); }},
    {"PastePart", "Paste Part", "RES_0603", "RES_0603",
     [](Undo& t) { static_cast<UndoTreeStep&>(t).CopyPaste("RES_AXIAL", "RES_0603"); }},
    {"PasteHeader", "Paste Header", "RES_0603/Header", "RES_0603/Header",
     [](Undo& t) {
         static_cast<UndoTreeStep&>(t).CopyPaste("RES_AXIAL/Header", "RES_0603/Header");
     }},
    {"PasteRow", "Paste Row", "RES_0603/Part Rows", "RES_0603/Part Rows",
     [](Undo& t) {
         // The source row belongs to another part than the target. The target is the "Part Rows"
         // item and not a row, and undo must leave that item selected.
         static_cast<UndoTreeStep&>(t).CopyPaste("RES_AXIAL/Part Rows/RES_AXIAL_AX_0207-470,1%",
                                                 "RES_0603/Part Rows");
     }},
};

// The generator uses the case's name as the test suffix instead of a running number, so a failing
// case can be recognised and filtered by name.
INSTANTIATE_TEST_SUITE_P(Tree, UndoTreeStep, ::testing::ValuesIn(kTreeSteps),
                         [](const auto& info) { return std::string(info.param.name); });

// The forms' actions through real clicks and keys: cell edits, buttons, the naming check box and
// a paste of cells, each one step; undo puts the current cell back where the change was.
struct FormStepCase {
    const char* name;
    const char* step;
    const char* select;
    int grid; // the grid whose current cell undo sets, and that cell
    ROWCOL row;
    ROWCOL col;
    // The words "class UndoFormStep" also declare the class at this point, ahead of its
    // definition. The form lambdas therefore take the derived fixture directly and need no casts,
    // unlike those of the tree table.
    std::function<void(class UndoFormStep&)> act;
};

// Adds access to the form beside the tree: real mouse clicks on cells and buttons, typing into
// cells, and a comparison of the visible form with the model. Its members are public so that the
// table's lambdas can use them.
class UndoFormStep : public Undo, public ::testing::WithParamInterface<FormStepCase> {
public:
    // Clicks need the window on the screen.
    void Show() {
        QWidget* window = Frame()->GetQWidget()->window();
        window->show();
        window->activateWindow();
        // Showing a window may complete only later in the event loop. Waiting for the exposure
        // gives cells a valid place on the screen before the first click, and a timeout fails the
        // test here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    // Looks the pane up anew on each call, since the selected tree item decides which form is
    // shown there. Don't keep a form or grid pointer across a Select or an undo.
    CWnd* Form() const { return Frame()->GetSplitterWnd()->GetPane(0, 1); }
    // Returns null when the form on show has no such control, or when the control isn't a grid.
    // ExpectFormShowsModel relies on this to find out which lists it can compare.
    CGXGridWnd* Grid(int nID) const { return dynamic_cast<CGXGridWnd*>(Form()->GetDlgItem(nID)); }
    void Click(int nGrid, ROWCOL r, ROWCOL c, Qt::KeyboardModifiers modifiers = {}) {
        CGXGridWnd* grid = Grid(nGrid);
        ASSERT_NE(grid, nullptr);
        // The cell is scrolled into view and the events are processed before its rectangle is
        // asked for. Otherwise the click could land outside the viewport or on the cell that was
        // there before the scroll.
        grid->ScrollCellInView(r, c);
        Pump();
        CGXGridView* view = grid->GetGridView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                          view->CellRect(r, c).center());
        Pump();
    }
    // Types over the cell and leaves it with Enter.
    void Type(int nGrid, ROWCOL r, ROWCOL c, const char* text) {
        Click(nGrid, r, c);
        QTest::keyClicks(QApplication::focusWidget(), text);
        // The focus widget is looked up again because typing may have opened an editor inside the
        // cell. Enter is sent only if such an editor has the focus, so it doesn't reach the grid
        // itself.
        if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
            QTest::keyClick(editor, Qt::Key_Return);
        }
        Pump();
    }
    // Uses a real click and not a command message, so the focus and enabling rules apply as for a
    // user: a disabled button ignores the click and nothing changes.
    void Button(int nID) {
        CWnd* button = Form()->GetDlgItem(nID);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button->GetQWidget(), Qt::LeftButton);
        Pump();
    }
    // Sends the command straight to the form, past menus and keyboard focus. The cell paste case
    // uses it for copy and paste.
    void FormCommand(UINT nID) {
        Form()->SendMessage(WM_COMMAND, nID, 0);
        Pump();
    }

    // The visible form shows the model: the header form its three lists, the part rows form
    // one grid row per row of the part with its key and injected values and, for its current
    // row, the row's name.
    void ExpectFormShowsModel() const {
        CVokDocPartObj* part = Tree()->GetCurrentPartObj();
        // Without a current part, as when the root is selected, there is no part form to compare.
        if (part == nullptr) {
            return;
        }
        // Flattens one property list into "NAME=VALUE" strings in list order. It takes the list
        // type shared by headers and rows, so the same code serves the three header lists and the
        // lists of a row.
        auto values = [](CVokGenList<3>& owner, int k) {
            std::vector<CString> out;
            CObList& list = *owner.GetList(k);
            for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
                CVokPropertyObj* p = VokAsProperty(list.GetNext(pos));
                out.push_back(p->GetName() + "=" + p->GetValue());
            }
            return out;
        };
        // Pairs each header grid with its model list and with the column that holds the value. The
        // name is in column 1 in all three, but the key grid has its value in column 3 and the
        // other two in column 2.
        const struct {
            int grid;
            int list;
            ROWCOL valueCol;
        } lists[] = {{IDC_VOK_KEY_GRID, CVokDocHeaderObj::keyList, 3},
                     {IDC_VOK_INJECTED_GRID, CVokDocHeaderObj::injectedList, 2},
                     {IDC_VOK_GLOBAL_GRID, CVokDocHeaderObj::globalList, 2}};
        for (const auto& l : lists) {
            CGXGridWnd* grid = Grid(l.grid);
            if (grid == nullptr) {
                continue;
            }
            const std::vector<CString> model = values(*part->GetHeaderObj(), l.list);
            std::vector<CString> shown;
            // Reads no more grid rows than the model has entries, so extra rows at the end of the
            // grid are not compared. With two entries and three grid rows, rows 1 and 2 are read.
            // A grid with too few rows gives a shorter list and fails.
            for (ROWCOL r = 1; r <= grid->GetRowCount() && shown.size() < model.size(); ++r) {
                shown.push_back(grid->GetValueRowCol(r, 1) + "=" +
                                grid->GetValueRowCol(r, l.valueCol));
            }
            EXPECT_EQ(shown, model) << "grid " << l.grid;
        }
        if (CGXGridWnd* rows = Grid(IDC_VOK_ROW_PART_ROWS)) {
            std::vector<std::vector<CString>> model;
            part->InitRowIteration();
            while (CVokDocRowObj* row = part->GetNextRow()) {
                std::vector<CString> cells;
                // Key properties come before injected ones because the cells are matched by
                // position with the grid's columns, read from left to right below.
                for (int k : {CVokDocRowObj::keyProperty, CVokDocRowObj::injectedProperty}) {
                    for (const CString& entry : values(*row, k)) {
                        // Keeps what follows the first equals sign: for "VALUE=4K7" Find gives 5
                        // and Mid(6) gives "4K7". Later equals signs stay in the value.
                        cells.push_back(entry.Mid(entry.Find('=') + 1));
                    }
                }
                // Brings the row to the grid's width, since the vectors are compared whole.
                // Missing values become empty cells.
                cells.resize(rows->GetColCount());
                model.push_back(cells);
            }
            std::vector<std::vector<CString>> shown;
            for (ROWCOL r = 1; r <= rows->GetRowCount(); ++r) {
                std::vector<CString> cells;
                for (ROWCOL c = 1; c <= rows->GetColCount(); ++c) {
                    cells.push_back(rows->GetValueRowCol(r, c));
                }
                shown.push_back(cells);
            }
            if (!shown.empty()) {
                EXPECT_EQ(shown, model) << "part rows grid";
            }
            auto* form = dynamic_cast<CVokRowFormView*>(Form());
            // The name field is compared only if the pane is the part rows form and it has a
            // current row; otherwise there is no name to expect.
            if (form != nullptr && form->GetCurrentRow() != nullptr) {
                CString name;
                form->GetDlgItemText(IDC_VOK_ROW_NAME, name);
                EXPECT_EQ(name, form->GetCurrentRow()->GetName());
            }
        }
    }

    // A real key to whatever has the keyboard, a grid after a click.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        Pump();
    }
};

// Checks the form gestures in the same way, and beyond the text also where undo leads the user:
// the tree item, the form and the current cell must be those of the change.
TEST_P(UndoFormStep, UndoesAndRedoesWholeAndShowsTheChangedCell) {
    const FormStepCase& c = GetParam();
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    Show();
    Select(c.select);
    doc->SetModifiedFlag(FALSE); // a form's fill may mark it
    const std::string before = Text();
    c.act(*this);
    const std::string after = Text();
    ASSERT_NE(before, after);
    EXPECT_EQ(MenuItem(ID_EDIT_UNDO).first, CString("&Undo ") + c.step + "\tCtrl+Z");
    // The whole gesture, however many cells or rows it touches, must be recorded as exactly one
    // step.
    EXPECT_EQ(doc->GetUndoHistory().GetStepCount(), 1u);

    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(), before);
    ExpectTreeShowsModel();
    EXPECT_EQ(SelectedPath(), c.select);
    EXPECT_FALSE(doc->IsModified());
    // The grid is looked up only after the undo, because undo decides which form is shown. A null
    // here means that the form with the changed cell didn't come back.
    CGXGridWnd* grid = Grid(c.grid);
    ASSERT_NE(grid, nullptr) << "the form of the change is shown";
    ROWCOL row = 0;
    ROWCOL col = 0;
    // The call reports whether there is a current cell at all; row and col mean something only
    // when it returns true.
    ASSERT_TRUE(grid->GetCurrentCell(row, col));
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(col, c.col);

    Keys(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Text(), after);
    ExpectTreeShowsModel();
    EXPECT_TRUE(doc->IsModified());
}

const char* const kRow0603 = "RES_0603/Part Rows/RES_0603_SMD-JUMPER";

// Rows and columns count from 1. The expected cell is where the change began, not where the
// gesture ended: filling column 2 from row 1 to row 3 expects 1,2 after the undo.
const FormStepCase kFormSteps[] = {
    {"PartRowsCellEdit", "Edit Value", "RES_0603/Part Rows", IDC_VOK_ROW_PART_ROWS, 2, 2,
     [](UndoFormStep& t) { t.Type(IDC_VOK_ROW_PART_ROWS, 2, 2, "220"); }},
    // The added row is gone again; the cell the user was on is current.
    {"PartRowsAdd", "Add Row", "RES_0603/Part Rows", IDC_VOK_ROW_PART_ROWS, 2, 3,
     [](UndoFormStep& t) {
         t.Click(IDC_VOK_ROW_PART_ROWS, 2, 3);
         t.Button(IDC_VOK_ROW_ADD);
     }},
    {"PartRowsDelete", "Delete Row", "RES_0603/Part Rows", IDC_VOK_ROW_PART_ROWS, 3, 1,
     [](UndoFormStep& t) {
         t.Click(IDC_VOK_ROW_PART_ROWS, 3, 1);
         t.Button(IDC_VOK_ROW_DELETE);
     }},
    {"NamingMode", "Change Naming", "RES_0603/Part Rows", IDC_VOK_ROW_PART_ROWS, 2, 1,
     [](UndoFormStep& t) {
         t.Click(IDC_VOK_ROW_PART_ROWS, 2, 1);
         t.Button(IDC_VOK_ROW_DEFAULT);
     }},
    {"PasteCells", "Paste Cells", "RES_0603/Part Rows", IDC_VOK_ROW_PART_ROWS, 2, 2,
     [](UndoFormStep& t) {
         // Copies the value of cell 1,2 and pastes it onto 2,2. Undo must go to 2,2, the cell that
         // was changed, and not to the source.
         t.Click(IDC_VOK_ROW_PART_ROWS, 1, 2);
         t.FormCommand(ID_EDIT_COPY);
         t.Click(IDC_VOK_ROW_PART_ROWS, 2, 2);
         t.FormCommand(ID_EDIT_PASTE);
     }},
    {"FillDown", "Fill Down", "RES_0603/Part Rows", IDC_VOK_ROW_PART_ROWS, 1, 2,
     [](UndoFormStep& t) {
         t.Click(IDC_VOK_ROW_PART_ROWS, 1, 2);
         t.Click(IDC_VOK_ROW_PART_ROWS, 3, 2, Qt::ShiftModifier);
         // Sent to the focused widget directly, because Keys would move the focus to the tree and
         // the shortcut would miss the selected cells.
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier);
         t.Pump();
     }},
    // Del on a range of cells empties them; whole rows (Shift+Space) it deletes.
    {"DelClearsCells", "Clear Cells", "RES_0603/Part Rows", IDC_VOK_ROW_PART_ROWS, 2, 2,
     [](UndoFormStep& t) {
         t.Click(IDC_VOK_ROW_PART_ROWS, 2, 2);
         // The Shift click extends the selection to a block of four cells, rows 2 to 3 by columns
         // 2 to 3. Undo goes to its first cell.
         t.Click(IDC_VOK_ROW_PART_ROWS, 3, 3, Qt::ShiftModifier);
         t.Press(Qt::Key_Delete);
     }},
    {"CutCells", "Cut Cells", "RES_0603/Part Rows", IDC_VOK_ROW_PART_ROWS, 2, 2,
     [](UndoFormStep& t) {
         t.Click(IDC_VOK_ROW_PART_ROWS, 2, 2);
         t.Click(IDC_VOK_ROW_PART_ROWS, 2, 3, Qt::ShiftModifier);
         t.Press(Qt::Key_X, Qt::ControlModifier);
     }},
    {"DelWholeRows", "Delete Rows", "RES_0603/Part Rows", IDC_VOK_ROW_PART_ROWS, 2, 1,
     [](UndoFormStep& t) {
         t.Click(IDC_VOK_ROW_PART_ROWS, 2, 1);
         // Shift+Down extends the selection from row 2 to row 3, and Shift+Space widens it to
         // whole rows. That makes Del remove the two rows where it would otherwise empty their
         // cells.
         t.Press(Qt::Key_Down, Qt::ShiftModifier);
         t.Press(Qt::Key_Space, Qt::ShiftModifier);
         t.Press(Qt::Key_Delete);
     }},
    {"DelClearsHeaderValues", "Clear Cells", "RES_0603/Header", IDC_VOK_GLOBAL_GRID, 1, 2,
     [](UndoFormStep& t) {
         t.Click(IDC_VOK_GLOBAL_GRID, 1, 2);
         t.Click(IDC_VOK_GLOBAL_GRID, 2, 2, Qt::ShiftModifier);
         t.Press(Qt::Key_Delete);
     }},
    {"KeyRename", "Rename Property", "RES_0603/Header", IDC_VOK_KEY_GRID, 2, 1,
     [](UndoFormStep& t) { t.Type(IDC_VOK_KEY_GRID, 2, 1, "RESISTANCE"); }},
    {"GlobalDelete", "Delete Property", "RES_0603/Header", IDC_VOK_GLOBAL_GRID, 2, 1,
     [](UndoFormStep& t) {
         t.Click(IDC_VOK_GLOBAL_GRID, 2, 1);
         t.Button(IDC_VOK_GLOBAL_DELETE);
     }},
    {"AddedPropertyValue", "Edit Value", kRow0603, IDC_VOK_ROW_PROPS, 7, 2,
     [](UndoFormStep& t) { t.Type(IDC_VOK_ROW_PROPS, 7, 2, "2A"); }},
};

INSTANTIATE_TEST_SUITE_P(Forms, UndoFormStep, ::testing::ValuesIn(kFormSteps),
                         [](const auto& info) { return std::string(info.param.name); });

using UndoForms = UndoFormStep;

// UndoForms is the same fixture under a second name, so that plain tests can use it beside the
// parameterised suite. Such tests have no parameter and must not call GetParam.
TEST_F(UndoForms, ACellStillBeingTypedInIsAStepOfItsOwnBeforeTheButtons) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    Show();
    Select("RES_0603/Part Rows");
    const std::string before = Text();
    Click(IDC_VOK_ROW_PART_ROWS, 4, 2);
    // The keys are sent without a closing Enter, which is why Type isn't used here: the cell must
    // still be in editing when the button is pressed.
    QTest::keyClicks(QApplication::focusWidget(), "4K7");
    Pump();
    Button(IDC_VOK_ROW_DELETE); // ends the edit of row 4, then deletes it
    CVokUndoHistory& history = doc->GetUndoHistory();
    ASSERT_EQ(history.GetStepCount(), 2u);
    EXPECT_EQ(history.GetUndoName(), "Delete Row");
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(history.GetUndoName(), "Edit Value");
    // After the first undo row 4 is back with the newly typed value, which the writer puts in
    // quotes. Only the second undo takes that value away too.
    EXPECT_NE(Text().find("'4K7'"), std::string::npos);
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(), before);
}

// Run under the sanitizers: a grid that kept a row which undo took out, and which a new change
// then freed, would be caught writing through it.
TEST_F(UndoForms, GridsNeverReachARowThatUndoTookOutAndANewChangeFreed) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    Show();
    Select("RES_0603/Part Rows");
    // The part has eight rows, so adding after row 8 puts the new one at index 8; the model counts
    // from 0 and the grid from 1.
    Click(IDC_VOK_ROW_PART_ROWS, 8, 1);
    Button(IDC_VOK_ROW_ADD);
    CVokDocPartObj* part = Tree()->GetCurrentPartObj();
    ASSERT_NE(part, nullptr);
    // This pointer is kept only for comparing addresses. It must not be dereferenced after the
    // undo, since a later change may free the object.
    CObject* added = static_cast<CVokNamedObj*>(part->GetRowObjAt(8));
    ASSERT_NE(added, nullptr);
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(part->GetRowObjAt(8), nullptr);
    auto* rows = dynamic_cast<CVokPropsCtrl*>(Grid(IDC_VOK_ROW_PART_ROWS));
    ASSERT_NE(rows, nullptr);
    const CVokCtrlHelper& pairs = rows->GetRowObjects();
    // Goes through the grid's own pairs of row number and object. None of them may still hold the
    // row that undo removed from the part.
    for (int i = 0; i < pairs.GetCount(); ++i) {
        EXPECT_NE(pairs.GetAt(i).pObject, added) << "grid row " << pairs.GetAt(i).nRow;
    }
    // A new change drops the redo step and frees the row; the grids go on working.
    Type(IDC_VOK_ROW_PART_ROWS, 1, 2, "12");
    EXPECT_FALSE(doc->GetUndoHistory().CanRedo());
    Type(IDC_VOK_ROW_PART_ROWS, 8, 2, "1");
    Click(IDC_VOK_ROW_PART_ROWS, 8, 1);
    Button(IDC_VOK_ROW_DELETE);
    // Switching to the header and back makes the form show the part rows anew after the deletion.
    Select("RES_0603/Header");
    Select("RES_0603/Part Rows");
    // Three undos match the three changes made since the first one was undone: the deletion of row
    // 8, the value "1" in it, and the value "12" in row 1.
    for (int i = 0; i < 3; ++i) {
        Keys(Qt::Key_Z, Qt::ControlModifier);
    }
    ExpectTreeShowsModel();
    EXPECT_EQ(Text().find("'12'"), std::string::npos);
}

TEST_F(Undo, MenuItemsAreEnabledOnlyWithSomethingToUndoOrRedo) {
    ASSERT_NE(Open(Example("resistors.vok")), nullptr);
    EXPECT_EQ(MenuItem(ID_EDIT_UNDO), std::make_pair(CString("&Undo\tCtrl+Z"), false));
    EXPECT_EQ(MenuItem(ID_EDIT_REDO), std::make_pair(CString("&Redo\tCtrl+Y"), false));
    // Two steps of different kinds are recorded so that, after one undo, the menu names the
    // deletion for undo and the rename for redo at the same time.
    Select("RES_0603");
    Keys(Qt::Key_Delete);
    Select("RES_0805");
    TypeRename("PRECISION");
    EXPECT_EQ(MenuItem(ID_EDIT_UNDO).first, "&Undo Rename Part\tCtrl+Z");
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(MenuItem(ID_EDIT_UNDO).first, "&Undo Delete Part\tCtrl+Z");
    EXPECT_EQ(MenuItem(ID_EDIT_REDO).first, "&Redo Rename Part\tCtrl+Y");
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(MenuItem(ID_EDIT_UNDO), std::make_pair(CString("&Undo\tCtrl+Z"), false));
    // Ctrl+Z with nothing left does nothing.
    const std::string text = Text();
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(), text);
    // A new change after undoing drops what could have been redone.
    Select("RES_AXIAL");
    Keys(Qt::Key_Delete);
    EXPECT_EQ(MenuItem(ID_EDIT_REDO), std::make_pair(CString("&Redo\tCtrl+Y"), false));
}

// "Undone: ..." says what the last command did; it stays while that holds (moving about, the
// event loop going idle) and goes once a later edit moves the history on.
TEST_F(Undo, TheUndoneAndRedoneTextsGoWhenALaterEditMovesTheHistoryOn) {
    ASSERT_NE(Open(Example("resistors.vok")), nullptr);
    // Sends the message by which MFC refreshes its command UI when idle, so the status bar gets
    // its update at a known moment of the test.
    auto idle = [this] {
        Frame()->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        Pump();
    };
    Select("RES_0805");
    TypeRename("PRECISION");
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(StatusText(), CString("Undone: Rename Part"));
    Select("RES_0603");
    idle();
    EXPECT_EQ(StatusText(), CString("Undone: Rename Part")) << "still true";
    TypeRename("RES_0201");
    idle();
    EXPECT_EQ(StatusText(), CString("Ready"));

    // The same again for redo. It puts the name RES_0201 back, so the part can be selected under
    // that name for the next rename.
    Keys(Qt::Key_Z, Qt::ControlModifier);
    Keys(Qt::Key_Y, Qt::ControlModifier);
    idle();
    EXPECT_EQ(StatusText(), CString("Redone: Rename Part"));
    Select("RES_0201");
    TypeRename("RES_0402");
    idle();
    EXPECT_EQ(StatusText(), CString("Ready"));
}

TEST_F(Undo, TheSavedPointDecidesTheModifiedFlagAndUndoWorksAfterSaving) {
    // Works on a copy, because the test saves over the file it opened.
    const std::string path = WriteFile("table.vok", ReadFile(Example("resistors.vok")));
    CVokDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    Select("RES_0603");
    TypeRename("RES_0201");
    const std::string renamed = Text();
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    EXPECT_FALSE(doc->IsModified());
    // The file's content is kept to show that undo changes only the table in memory and leaves the
    // saved file as it was.
    const std::string saved = ReadFile(path);

    // One step was done when the file was saved. Undo goes to zero steps, so the table differs
    // from the file; redo returns to one and the flag is cleared.
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(doc->IsModified()) << "the table differs from the file again";
    EXPECT_EQ(ReadFile(path), saved);
    Keys(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(Text(), renamed);

    // A second step beyond the saved point marks the table, and undoing that step alone reaches
    // the saved point again.
    Select("RES_0805");
    Keys(Qt::Key_Delete);
    EXPECT_TRUE(doc->IsModified());
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(Undo, NewAndOpenStartWithAnEmptyHistory) {
    ASSERT_NE(Open(Example("resistors.vok")), nullptr);
    Select("RES_0603");
    Keys(Qt::Key_Delete);
    // A modified MFC document asks about saving before it is replaced. Clearing the flag keeps
    // that question out of the test.
    Doc()->SetModifiedFlag(FALSE);
    CVokDoc* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->GetUndoHistory().CanUndo());
    EXPECT_EQ(MenuItem(ID_EDIT_UNDO).second, false);

    Command(ID_VOK_NEW_PART);
    // Closes the rename box that the New Part command opened, so that no edit is pending when the
    // next document is opened.
    Ctrl().GetTreeWidget()->EndEditNow(false);
    Pump();
    EXPECT_TRUE(doc->GetUndoHistory().CanUndo());
    doc->SetModifiedFlag(FALSE);
    ASSERT_NE(Open(Example("capacitors.vok")), nullptr);
    // The document is fetched again after opening and not taken from the earlier pointer, so the
    // check applies to whatever object now holds the table.
    EXPECT_FALSE(Doc()->GetUndoHistory().CanUndo());
    EXPECT_FALSE(Doc()->GetUndoHistory().CanRedo());
    EXPECT_EQ(MenuItem(ID_EDIT_UNDO).second, false);
}

TEST_F(Undo, TypingANameIsOneStepAndTheNewPartAnother) {
    CVokDoc* doc = NewDocument();
    Command(ID_VOK_NEW_PART);
    QLineEdit* editor = Ctrl().GetTreeWidget()->Editor();
    ASSERT_NE(editor, nullptr);
    // Ctrl+A selects the proposed name, so the typed text replaces it and isn't added to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "op_amp");
    QTest::keyClick(editor, Qt::Key_Return);
    Pump();
    EXPECT_EQ(doc->GetUndoHistory().GetUndoName(), "Rename Part");
    Keys(Qt::Key_Z, Qt::ControlModifier);
    // The first undo takes back only the typed name and leaves the part with the proposed one. The
    // second undo removes the part.
    EXPECT_EQ(Labels(Ctrl().GetRootItem()), std::vector<CString>{"NEW PART"});
    EXPECT_EQ(SelectedPath(), "NEW PART");
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Labels(Ctrl().GetRootItem()).empty());
    EXPECT_FALSE(doc->GetUndoHistory().CanUndo());
}

// Only a change marks the table: looking at every form and grid, moving through cells and
// typing a value and then its old value back leave it as the file has it.
TEST_F(UndoForms, LookingAndTypingTheOldValueBackLeaveTheTableUnmodified) {
    CVokDoc* doc = Open(WriteFile("look.vok", ReadFile(Example("resistors.vok"))));
    ASSERT_NE(doc, nullptr);
    Show();
    const std::string before = Text();
    // Lists the tree items to visit and the grids to move through on each form. An empty list
    // means that the item is only selected, and the empty path stands for the root.
    const struct {
        const char* item;
        std::vector<int> grids;
    } forms[] = {
        {"", {}},
        {"RES_0603", {}},
        {"RES_0603/Header", {IDC_VOK_KEY_GRID, IDC_VOK_INJECTED_GRID, IDC_VOK_GLOBAL_GRID}},
        {"RES_0603/Part Rows", {IDC_VOK_ROW_PART_ROWS, IDC_VOK_ROW_ADDED_PROPS}},
        {kRow0603, {IDC_VOK_ROW_PROPS}},
        {"RES_0805/Part Rows", {IDC_VOK_ROW_PART_ROWS}},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.item);
        Select(form.item);
        for (int id : form.grids) {
            Click(id, 1, 1);
            // These keys move the current cell without typing anything. They go to whatever has
            // the focus, which after the click is the grid.
            for (Qt::Key key : {Qt::Key_Down, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Right}) {
                QTest::keyClick(QApplication::focusWidget(), key);
                Pump();
            }
            Click(id, 2, 2);
        }
        EXPECT_FALSE(doc->IsModified());
    }
    Select("RES_0603/Part Rows");
    const CString old = Grid(IDC_VOK_ROW_PART_ROWS)->GetValueRowCol(2, 2);
    Type(IDC_VOK_ROW_PART_ROWS, 2, 2, "220");
    EXPECT_TRUE(doc->IsModified());
    // Two edits have been made by now, yet the table equals the file again. The modified flag must
    // therefore follow the content and not the number of edits.
    Type(IDC_VOK_ROW_PART_ROWS, 2, 2, old.GetString());
    Select("RES_0603/Header");
    EXPECT_EQ(Text(), before);
    EXPECT_FALSE(doc->IsModified()) << "the old value typed back";

    // One real change marks it; undo takes the mark away with the change.
    Type(IDC_VOK_GLOBAL_GRID, 1, 2, "PASSIVE");
    Select("RES_0805");
    EXPECT_TRUE(doc->IsModified());
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(), before);
    EXPECT_FALSE(doc->IsModified());
}

// A new table that was never saved counts as modified once it has content, also content that
// came without the history (as a recovered table does); saving it under a name ends that.
TEST_F(Undo, ANewTableWithContentIsModifiedUntilItIsSaved) {
    CVokDoc* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->IsModified());
    {
        // The file is loaded while this object lives, so its content enters the table without a
        // step in the history. The block ends its lifetime before the rename below, which has to
        // be recorded.
        const CVokUndoSuspend building;
        ASSERT_EQ(doc->m_partList.LoadFile(Example("resistors.vok").c_str()), 1);
    }
    // The parts were loaded directly into the list, so the tree is filled again here to show them
    // before an item is selected.
    Tree()->OnInitialUpdate();
    Pump();
    // Any publication of the state: here a change and its undo.
    Select("RES_0603");
    TypeRename("RES_0402");
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(doc->IsModified()) << "content that no file holds";
    // Creates an empty file only to obtain a path to save to; the save fills it.
    const std::string path = WriteFile("saved.vok", "");
    ASSERT_TRUE(doc->DoSave(path.c_str()));
    EXPECT_FALSE(doc->IsModified());
    Select("RES_0603");
    TypeRename("RES_0402");
    EXPECT_TRUE(doc->IsModified());
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(doc->IsModified());
}

// Del on several selected part rows is one user action, one step.
TEST_F(UndoForms, DelOnSeveralSelectedRowsIsOneStep) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    Show();
    Select("RES_0603/Part Rows");
    const std::string before = Text();
    Click(IDC_VOK_ROW_PART_ROWS, 2, 1);
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ShiftModifier);
        Pump();
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    Pump();
    // The click on row 2 and two Shift+Down select rows 2 to 4, so five of the eight rows remain.
    EXPECT_EQ(Tree()->GetCurrentPartObj()->GetList(0)->GetCount(), 5);
    EXPECT_EQ(doc->GetUndoHistory().GetStepCount(), 1u);
    EXPECT_EQ(MenuItem(ID_EDIT_UNDO).first, "&Undo Delete Rows\tCtrl+Z");
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(), before) << "all three rows are back";
    ExpectTreeShowsModel();
    EXPECT_FALSE(doc->GetUndoHistory().CanUndo());
}

// Escape in a rename box cancels: nothing changes and nothing is recorded, for rows and parts,
// after one character or several.
TEST_F(Undo, EscapeInARenameBoxChangesNothing) {
    CVokDoc* doc = Open(Example("transistors.vok"));
    ASSERT_NE(doc, nullptr);
    const std::string before = Text();
    const std::string row = "NPN_SMALL/Part Rows/NPN_SMALL_SOT23-A";
    ASSERT_NE(Item(row), nullptr);
    // The four combinations run on the same document without reopening it. A step left behind by
    // one of them would therefore also show up in the checks of the next.
    for (const char* item : {row.c_str(), "NPN_SMALL"}) {
        for (const char* typed : {"p", "pqr"}) {
            SCOPED_TRACE(std::string(item) + " " + typed);
            Select(item);
            Keys(Qt::Key_F2);
            QLineEdit* editor = Ctrl().GetTreeWidget()->Editor();
            ASSERT_NE(editor, nullptr);
            QTest::keyClicks(editor, typed);
            QTest::keyClick(editor, Qt::Key_Escape);
            Pump();
            EXPECT_EQ(Text(), before);
            EXPECT_FALSE(doc->GetUndoHistory().CanUndo());
            EXPECT_FALSE(doc->IsModified());
            ExpectTreeShowsModel();
        }
    }
}

// A part read with a lower-case name is labelled in upper case, also after an undo.
TEST_F(Undo, UndoOfAPartRenameLabelsThePartInUpperCase) {
    // The smallest table for this check: one part with a lower-case name and one row. A label
    // taken unchanged from the name as read would show as "cap_a".
    const std::string table = "FILE_TYPE = MULTI_PHYS_TABLE;\n"
                              "PART 'cap_a'\n"
                              ":VALUE = PN ;\n"
                              " '1u' = 'a'\n"
                              "END_PART\n"
                              "END.\n";
    ASSERT_NE(Open(WriteFile("lower.vok", table)), nullptr);
    EXPECT_EQ(Labels(Ctrl().GetRootItem()), std::vector<CString>{"CAP_A"});
    Select("CAP_A");
    TypeRename("CAP_B");
    EXPECT_EQ(Labels(Ctrl().GetRootItem()), std::vector<CString>{"CAP_B"});
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Labels(Ctrl().GetRootItem()), std::vector<CString>{"CAP_A"});
    Keys(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Labels(Ctrl().GetRootItem()), std::vector<CString>{"CAP_B"});
    // Back to the name as read, then the part deleted and given back.
    Keys(Qt::Key_Z, Qt::ControlModifier);
    // Deleting and restoring the part creates its tree item anew, which is a different route to
    // the label than undoing a rename.
    Select("CAP_A");
    Keys(Qt::Key_Delete);
    EXPECT_TRUE(Labels(Ctrl().GetRootItem()).empty());
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Labels(Ctrl().GetRootItem()), std::vector<CString>{"CAP_A"});
    EXPECT_EQ(SelectedPath(), "CAP_A");
}

// A seeded walk of the tree's commands, undos and redos on an example. After each of them the
// written table must be the text recorded for that point of the history, and the tree must
// show the model. VOK_UNDO_SEQUENCE_STEPS sets the length (VOK_UNDO_SEQUENCE_SEED the seed).
TEST_F(UndoForms, RandomSequencesOfCommandsUndosAndRedosKeepModelTextAndTreeTogether) {
    const char* stepsVar = std::getenv("VOK_UNDO_SEQUENCE_STEPS");
    const char* seedVar = std::getenv("VOK_UNDO_SEQUENCE_SEED");
    // The walk has 60 commands by default. A variable that doesn't start with a number reads as 0,
    // which leaves out the walk and runs only the closing checks.
    const int steps = stepsVar != nullptr ? std::atoi(stepsVar) : 60;
    const unsigned seed = seedVar != nullptr ? static_cast<unsigned>(std::atoi(seedVar)) : 17u;
    // The generator's sequence for a given seed is fixed by the C++ standard, and pick uses its
    // raw output with a remainder. The same seed therefore gives the same choices again, which
    // makes a failure repeatable.
    std::mt19937 random(seed);
    const std::string path = WriteFile("walk.vok", ReadFile(Example("resistors.vok")));
    CVokDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    Show();
    CVokUndoHistory& history = doc->GetUndoHistory();
    // Entry k holds the table's text after k done steps, so entry 0 is the text as opened. Entries
    // above the current count belong to steps that can still be redone.
    std::vector<std::string> texts{Text()};
    // Gives a number from 0 to n - 1. The argument must be above 0, which is why the callers below
    // check for an empty tree, part or grid first.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto anyPart = [&]() -> HTREEITEM {
        const int n = static_cast<int>(Labels(Ctrl().GetRootItem()).size());
        if (n == 0) {
            return nullptr;
        }
        HTREEITEM item = Ctrl().GetChildItem(Ctrl().GetRootItem());
        for (int i = pick(n); i > 0; --i) {
            item = Ctrl().GetNextSiblingItem(item);
        }
        return item;
    };
    // Picks a part first and then one of its rows. The result is null when there is no part or
    // when the chosen part has no rows, although another part may have some.
    auto anyRow = [&]() -> HTREEITEM {
        HTREEITEM part = anyPart();
        if (part == nullptr) {
            return nullptr;
        }
        HTREEITEM rows = Ctrl().GetNextSiblingItem(Ctrl().GetChildItem(part));
        const int n = static_cast<int>(Labels(rows).size());
        if (n == 0) {
            return nullptr;
        }
        HTREEITEM item = Ctrl().GetChildItem(rows);
        for (int i = pick(n); i > 0; --i) {
            item = Ctrl().GetNextSiblingItem(item);
        }
        return item;
    };
    // Numbers the typed names and values, so that each typing brings a text not used before in the
    // walk and is a real change.
    int names = 0;
    for (int i = 0; i < steps; ++i) {
        // Of the 14 values, 0 and 1 undo, 2 redoes, 3 adds a part, 4 to 7 delete or rename, 8
        // pastes, 9 and 10 use the part rows grid, 11 and 12 the header and 13 the naming. The
        // branches for 11 to 13 must stay ahead of the test for 9 and above, which would catch
        // them too.
        const int command = pick(14);
        std::string what;
        const std::size_t doneBefore = history.GetDoneCount();
        if (command <= 1) {
            what = "undo";
            Keys(Qt::Key_Z, Qt::ControlModifier);
        } else if (command == 2) {
            what = "redo";
            Keys(Qt::Key_Y, Qt::ControlModifier);
        } else if (command == 3) {
            what = "new part";
            Command(ID_VOK_NEW_PART);
            Ctrl().GetTreeWidget()->EndEditNow(false);
            Pump();
        } else if (command == 11 || command == 12) {
            // The header form: a key's name or value, or a global's value, typed.
            HTREEITEM part = anyPart();
            if (part != nullptr) {
                ASSERT_TRUE(Ctrl().SelectItem(Ctrl().GetChildItem(part)));
                Pump();
                const int grid = command == 11 ? IDC_VOK_KEY_GRID : IDC_VOK_GLOBAL_GRID;
                CVokDocPartObj* model = Tree()->GetCurrentPartObj();
                const int list =
                    command == 11 ? CVokDocHeaderObj::keyList : CVokDocHeaderObj::globalList;
                // Counts the properties in the model and not the rows of the grid, so the typed
                // row is one that holds an existing property.
                const int n =
                    model != nullptr ? model->GetHeaderObj()->GetList(list)->GetCount() : 0;
                if (n > 0) {
                    const auto r = static_cast<ROWCOL>(1 + pick(n));
                    // Key names only where the new name cannot clash.
                    const ROWCOL c = command == 11 && pick(2) == 0 ? 1 : (command == 11 ? 3 : 2);
                    // Names start with K and values with H, so the fifth text is "K5" in the name
                    // column and "H5" in a value column.
                    const std::string text = (c == 1 ? "K" : "H") + std::to_string(++names);
                    what = "header " + std::to_string(grid) + " " + std::to_string(r) + "," +
                           std::to_string(c) + " = " + text;
                    Type(grid, r, c, text.c_str());
                }
            }
        } else if (command == 13) {
            // The naming controls of the part rows form, on some row.
            HTREEITEM part = anyPart();
            if (part != nullptr) {
                ASSERT_TRUE(
                    Ctrl().SelectItem(Ctrl().GetNextSiblingItem(Ctrl().GetChildItem(part))));
                Pump();
                CGXGridWnd* rows = Grid(IDC_VOK_ROW_PART_ROWS);
                ASSERT_NE(rows, nullptr);
                if (rows->GetRowCount() > 0 && rows->GetColCount() > 0) {
                    const auto r =
                        static_cast<ROWCOL>(1 + pick(static_cast<int>(rows->GetRowCount())));
                    Click(IDC_VOK_ROW_PART_ROWS, r, 1);
                    const int buttons[] = {IDC_VOK_ROW_DEFAULT, IDC_VOK_ROW_BY_NAME,
                                           IDC_VOK_ROW_BY_SUFFIX};
                    const int button = buttons[pick(3)];
                    CWnd* control = Form()->GetDlgItem(button);
                    // A naming control that is disabled for the chosen row is skipped. The
                    // description then stays empty and the checks below expect an unchanged table.
                    if (control != nullptr && control->IsWindowEnabled()) {
                        what = "naming " + std::to_string(button) + " of row " + std::to_string(r);
                        Button(button);
                    }
                }
            }
        } else if (command >= 9) {
            // The part rows form of some part: a typed cell, or Add or Delete.
            HTREEITEM part = anyPart();
            if (part != nullptr) {
                ASSERT_TRUE(
                    Ctrl().SelectItem(Ctrl().GetNextSiblingItem(Ctrl().GetChildItem(part))));
                Pump();
                CGXGridWnd* rows = Grid(IDC_VOK_ROW_PART_ROWS);
                ASSERT_NE(rows, nullptr);
                const ROWCOL nRows = rows->GetRowCount();
                const ROWCOL nCols = rows->GetColCount();
                if (command == 9 && nRows > 0 && nCols > 0) {
                    const auto r = static_cast<ROWCOL>(1 + pick(static_cast<int>(nRows)));
                    const auto c = static_cast<ROWCOL>(1 + pick(static_cast<int>(nCols)));
                    what = "type into " + std::to_string(r) + "," + std::to_string(c);
                    Type(IDC_VOK_ROW_PART_ROWS, r, c, ("V" + std::to_string(++names)).c_str());
                } else if (nRows > 0 && nCols > 0) {
                    const auto r = static_cast<ROWCOL>(1 + pick(static_cast<int>(nRows)));
                    Click(IDC_VOK_ROW_PART_ROWS, r, 1);
                    // Only command 10 gets here, as command 9 has the same grid conditions and is
                    // handled above. It adds or deletes with equal chance.
                    const bool add = pick(2) == 0;
                    what = add ? "add row" : "delete row " + std::to_string(r);
                    Button(add ? IDC_VOK_ROW_ADD : IDC_VOK_ROW_DELETE);
                }
            }
        } else if (command == 8) {
            // Copy a part, a header or a row and paste it onto a part or its Part Rows.
            const int kind = pick(3);
            // Kind 0 copies a part, 1 its header and 2 a row. For a header the part is picked here
            // and replaced by its first child below.
            HTREEITEM source = kind == 2 ? anyRow() : anyPart();
            HTREEITEM target = anyPart();
            if (source != nullptr && target != nullptr) {
                if (kind == 1) {
                    source = Ctrl().GetChildItem(source);
                }
                what = "paste " + Ctrl().GetItemText(source).str();
                ASSERT_TRUE(Ctrl().SelectItem(source));
                Keys(Qt::Key_C, Qt::ControlModifier);
                ASSERT_TRUE(Ctrl().SelectItem(
                    pick(2) == 0 ? target
                                 : Ctrl().GetNextSiblingItem(Ctrl().GetChildItem(target))));
                m_seams.m_dialogAnswers.push_back({IDOK, nullptr, nullptr});
                Keys(Qt::Key_V, Qt::ControlModifier);
                m_seams.m_dialogAnswers.clear();
                // A pasted part opens a rename box. It is closed here so that the next command
                // doesn't start with an edit pending.
                Ctrl().GetTreeWidget()->EndEditNow(false);
                Pump();
            }
        } else if (HTREEITEM item = command <= 5 ? anyPart() : anyRow()) {
            ASSERT_TRUE(Ctrl().SelectItem(item));
            Pump();
            // Only 4 to 7 are left at this point. Even numbers delete and odd ones rename; 4 and 5
            // act on a part, 6 and 7 on a row.
            if (command % 2 == 0) {
                what = "delete " + Ctrl().GetItemText(item).str();
                Keys(Qt::Key_Delete);
            } else {
                what = "rename " + Ctrl().GetItemText(item).str();
                TypeRename(("N" + std::to_string(++names)).c_str());
            }
        }
        SCOPED_TRACE("step " + std::to_string(i) + ": " + what);
        // A typed cell's step ends at the user's next input.
        history.CloseImplicitStep();
        const std::size_t done = history.GetDoneCount();
        if (what == "undo" || what == "redo") {
            // Undo and redo only move within the recorded texts, so the count must stay a valid
            // index and the list itself is left alone.
            ASSERT_LT(done, texts.size());
        } else if (done != doneBefore) {
            ASSERT_EQ(done, doneBefore + 1) << "one command, one step";
            // A new step drops the texts of the steps that could have been redone. With texts for
            // 0 to 4 steps and two of them undone, a new command makes the count 3: entries 0 to 2
            // stay and the new text becomes entry 3.
            texts.resize(done);
            texts.push_back(Text());
        }
        // Runs also when a command found nothing to do. The count is then unchanged, and the text
        // must still be the one recorded for it.
        ASSERT_EQ(Text(), texts[done]);
        ExpectTreeShowsModel();
        ExpectFormShowsModel();
        // Ends the walk at the first failed step. Assertions inside the helpers return only from
        // the helper, so without this the walk would go on and bury the first failure under later
        // ones.
        if (HasFatalFailure() || HasFailure()) {
            return;
        }
    }
    // All the way back and forth again. New parts have no key properties and the reader
    // refuses them, so the table saved and read back is the one at the start.
    while (history.CanUndo()) {
        Keys(Qt::Key_Z, Qt::ControlModifier);
    }
    ASSERT_EQ(Text(), texts.front());
    ExpectTreeShowsModel();
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    CVokPartList reread;
    ASSERT_EQ(reread.LoadFile(path.c_str()), 1);
    std::ostringstream out;
    reread.Write(out);
    // The list that was read back is written out again and compared as text, so the saved file
    // must give the same table as the one in memory.
    EXPECT_EQ(out.str(), Text());
    while (history.CanRedo()) {
        Keys(Qt::Key_Y, Qt::ControlModifier);
    }
    // Saving must not have dropped the steps that can be redone: redoing them all has to reach the
    // last recorded text, even if the walk itself ended some steps before it.
    EXPECT_EQ(Text(), texts.back());
    ExpectTreeShowsModel();
    // The second list is local to this test and its parts are deleted explicitly before it goes
    // out of scope.
    VokDeleteAllParts(reread);
}

} // namespace
