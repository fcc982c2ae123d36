/*
 * Drives the part rows form and the row properties form as a user would, with mouse clicks and
 * keys sent to real widgets, and then compares the document model, the grid cells, the dialog
 * controls and the tree labels. The fixture loads a small diode table for each test, and its
 * helpers look up the form in the right pane at every call, so a tree node has to be selected
 * before they are used. Grid rows and columns count from 1 while model positions count from 0, so
 * grid row 3 is the row object at position 2. The model, the modified flag, the undo history, the
 * clipboard and the shared hint object carry state from one step to the next, so the order of
 * steps within a test matters. The later tests cover saving and reading back, layout at several
 * pane widths, copy and paste, fill down, and sorting.
 */
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "editor_test_env.h"
#include "grid/grid_view.h"
#include "vok/file/part_list.h"
#include "vok/grids/row_added_props_ctrl.h"
#include "vok/grids/row_part_rows_ctrl.h"
#include "vok/grids/row_props_ctrl.h"
#include "vok/model/hint_object.h"
#include "vok/model/model_delete.h"
#include "vok/resources/resource.h"
#include "vok/views/row_form_view.h"
#include "vok/views/row_props_form_view.h"
#include "vok/views/tree_clipboard.h"

namespace {

// The line break at its end lets the tables put it straight before and after the header line.
const char* const kBanner =
    "{========================================================================================}\n";

// Three key and two injected properties, four rows in the three naming modes, added
// properties on rows 1 and 3.
std::string diodeTable() {
    // A row reads as key values, a naming mark in brackets, injected values after the equals sign
    // and added properties after the colon. The mark (!) gives a default name, (A2) a suffix and
    // (~MYDIODE) a name of the row's own.
    return std::string("FILE_TYPE = MULTI_PHYS_TABLE;\n\nPART 'DIODE'\nCLASS=DISCRETE\n\n") +
           kBanner + ":PACK_TYPE | VRRM | IF = PART_NUMBER | MAKER ;\n" + kBanner +
           " 'SOD123' | '100V' | '1A'(!) = 'D-100' | 'Ardent' : NOTE = 'fast'\n"
           " 'SOD123' | '200V' | '1A'(A2) = 'D-200' | 'Ardent'\n"
           " 'SMA' | '400V' | '1A'(~MYDIODE) = 'D-400' | 'Ardent' : NOTE = 'slow' , GRADE = "
           "'auto'\n"
           " 'SMA' | '600V' | '2A'(!) = 'D-600' | 'Ardent'\n\nEND_PART\n\nEND.\n";
}

// A default name is the part name, an underscore, the pack type, a hyphen and the other key values
// joined by commas: DIODE, SOD123, 100V and 1A give this text. Changing a key value therefore
// changes the name.
const char* const kRow1 = "DIODE_SOD123-100V,1A";
// In a suffix row the text A2 stands where the key values after the pack type would, so an edit of
// VRRM or IF leaves this name alone.
const char* const kRow2 = "DIODE_SOD123-A2";
// A row with its own name takes nothing from the part name or the key values.
const char* const kRow3 = "MYDIODE";
const char* const kRow4 = "DIODE_SMA-600V,2A";

// Reads columns 1 up to the grid's own column count, so a comparison with a literal list checks
// the number of columns along with the texts. Row 0 would give the column headings.
std::vector<CString> gridRow(CGXGridCore& grid, ROWCOL nRow) {
    std::vector<CString> cells;
    for (ROWCOL c = 1; c <= grid.GetColCount(); ++c) {
        cells.push_back(grid.GetValueRowCol(nRow, c));
    }
    return cells;
}

// The model as text: every part, its header lists and its rows with naming and properties.
std::string dumpModel(CVokGenList<1>& parts) {
    // The lists hold their own iteration position, so each walk starts with an Init call, and a
    // list must not be walked again inside its own loop.
    std::string text;
    parts.InitIteration(0);
    while (CVokDocPartObj* part = VokAsPart(parts.GetNext(0))) {
        text += "PART " + std::string(part->GetName()) + "\n";
        CVokDocHeaderObj* header = part->GetHeaderObj();
        // The list number goes into the text, so a property that moved from one header list to
        // another makes two dumps differ even if its name and value are the same.
        for (int k = 0; k < 3; ++k) {
            header->InitIteration(k);
            while (CVokPropertyObj* prop = VokAsProperty(header->GetNext(k))) {
                text += " H" + std::to_string(k) + " " + std::string(prop->GetName()) + "=" +
                        std::string(prop->GetValue()) + "\n";
            }
        }
        part->InitRowIteration();
        while (CVokDocRowObj* row = part->GetNextRow()) {
            // A default-named row's naming text is kept for the session but has no place in
            // the file.
            const int subType = row->GetSubType();
            const bool byText =
                subType == CVokDocRowObj::subTypeName || subType == CVokDocRowObj::subTypeSuffix;
            text += " ROW " + std::string(row->GetName()) + " " + std::to_string(subType) + " " +
                    (byText ? std::string(row->GetSubString()) : std::string()) + "\n";
            // As with the header lists, the kind is written beside each property: a key that
            // turned into an added property shows up as a difference.
            for (auto kind : {CVokDocRowObj::keyProperty, CVokDocRowObj::injectedProperty,
                              CVokDocRowObj::addedProperty}) {
                row->InitPropertyIteration(kind);
                while (CVokPropertyObj* prop = row->GetNextProperty(kind)) {
                    text += "  P" + std::to_string(kind) + " " + std::string(prop->GetName()) +
                            "=" + std::string(prop->GetValue()) + "\n";
                }
            }
        }
    }
    return text;
}

// The standard output of the vok executable run with arguments, without a display.
std::string runVokOutput(const std::string& arguments) {
    // The command goes through the shell, so a caller quotes any path in the arguments itself.
    // Error output is discarded and the exit status is not looked at; callers judge the run by its
    // text alone.
    const std::string command =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ") + VOK_EXE + " " +
        arguments + " 2>/dev/null";
    std::string output;
    // If the pipe cannot be opened the result is an empty string, which then fails the caller's
    // comparison with the expected text.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        // A read may return fewer bytes than the buffer holds and adds no terminator, so exactly n
        // bytes are appended. A count of 0 ends the loop.
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            output.append(buffer, n);
        }
        ::pclose(pipe);
    }
    return output;
}

// The fixture for tests of both row forms. Tests act on whichever form the tree selection has put
// in the right pane, and the helpers let pending events run after each action, so that results can
// be checked on the next line.
class RowForms : public EditorTest {
protected:
    // The base set-up comes first because Reload needs the frame and the document. The window is
    // shown, activated and waited for, since mouse and key events go to visible widgets and the
    // helpers type into the widget that has the focus.
    void SetUp() override {
        EditorTest::SetUp();
        Reload();
        QWidget* window = Frame()->GetQWidget()->window();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    // Opens the diode table afresh; a file of a new name, since opening the open file again
    // keeps the document as it is.
    void Reload() {
        // Clearing the flag first means that the edits of an earlier case do not stand in the way
        // of opening the next file.
        if (CVokDoc* doc = Doc()) {
            doc->SetModifiedFlag(FALSE);
        }
        const std::string name = "diodes" + std::to_string(m_nLoads++) + ".vok";
        ASSERT_NE(Open(WriteFile(name, diodeTable())), nullptr);
    }
    // Numbers the files: SetUp opens diodes0.vok, the first Reload within a test diodes1.vok, and
    // so on.
    int m_nLoads = 0;

    // Follows the tree's current part, so a test selects a node of the part first, and does so
    // again after Reload.
    CVokDocPartObj* Part() { return Tree()->GetCurrentPartObj(); }
    // Unlinks every property of list k, which the document then keeps.
    void UnlinkAll(CVokGenList<3>& owner, int k) {
        // The properties are handed to the document while the list can still reach them; emptying
        // the list first would leave nothing to walk. Pointers to them held elsewhere stay usable.
        owner.InitIteration(k);
        while (CVokPropertyObj* prop = VokAsProperty(owner.GetNext(k))) {
            Doc()->KeepUnlinkedProperty(prop);
        }
        owner.DeleteAllObjects(k);
    }
    // Null when the right pane shows another form. It is looked up at each call, because selecting
    // another tree node can put a different form in the pane.
    CVokRowFormView* RowForm() const {
        return dynamic_cast<CVokRowFormView*>(Frame()->GetSplitterWnd()->GetPane(0, 1));
    }
    // Null unless a single row is selected in the tree and its properties form is in the pane.
    CVokRowPropsFormView* PropsForm() const {
        return dynamic_cast<CVokRowPropsFormView*>(Frame()->GetSplitterWnd()->GetPane(0, 1));
    }
    // Requires the part rows form to be in the pane, as does Added: the pointer from RowForm is
    // used without a test for null.
    CVokRowPartRowsCtrl* Rows() const { return RowForm()->GetPartRowsGrid(); }
    CVokRowAddedPropsCtrl* Added() const { return RowForm()->GetAddedPropsGrid(); }

    // Shows the part rows form of DIODE with the document unmodified.
    void ShowRows() {
        // The flag is cleared after the form has been filled, so a later check of it speaks only
        // of what the test itself did.
        Select("DIODE/Part Rows");
        ASSERT_NE(RowForm(), nullptr);
        Doc()->SetModifiedFlag(FALSE);
    }

    // The cell is scrolled into view and events are run before its rectangle is read, because the
    // rectangle is in viewport coordinates and changes with scrolling.
    static void Click(CGXGridWnd* grid, ROWCOL r, ROWCOL c) {
        grid->ScrollCellInView(r, c);
        Pump();
        CGXGridView* view = grid->GetGridView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->CellRect(r, c).center());
        Pump();
    }
    // Asked anew for each key, since typing into a cell opens an editor that takes the focus from
    // the grid.
    static QWidget* FocusWidget() { return QApplication::focusWidget(); }
    // Clicks the cell, types the text over it and presses Enter.
    static void TypeInto(CGXGridWnd* grid, ROWCOL r, ROWCOL c, const char* text) {
        // The click makes the cell current, and the first character typed opens its editor in
        // place of the old text.
        Click(grid, r, c);
        QTest::keyClicks(FocusWidget(), text);
        Pump();
        // A cell that refuses editing opens no editor. Enter is then left out, so the helper also
        // serves the tests that expect a refusal.
        if (auto* editor = qobject_cast<QLineEdit*>(FocusWidget())) {
            QTest::keyClick(editor, Qt::Key_Return);
        }
        Pump();
    }
    // Opens the cell's editor on its text, as a double click does; the editor, or null.
    static QLineEdit* OpenEditor(CGXGridWnd* grid, ROWCOL r, ROWCOL c) {
        // The single click makes the cell current before the double click opens it. The result is
        // null if the cell refuses and no line edit gets the focus.
        Click(grid, r, c);
        CGXGridView* view = grid->GetGridView();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->CellRect(r, c).center());
        Pump();
        return qobject_cast<QLineEdit*>(FocusWidget());
    }
    // Opens the cell's editor and leaves it with Enter without changing the text.
    static void ReEnter(CGXGridWnd* grid, ROWCOL r, ROWCOL c) {
        // Serves to show that merely opening and closing an editor does not count as a change to
        // the document.
        QLineEdit* editor = OpenEditor(grid, r, c);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Return);
        Pump();
    }
    // The control is looked up in the pane's present form, so the same helper works for the
    // buttons of both row forms.
    void ClickButton(int nID) {
        CWnd* button = Frame()->GetSplitterWnd()->GetPane(0, 1)->GetDlgItem(nID);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button->GetQWidget(), Qt::LeftButton);
        Pump();
    }
    // An id the form does not have is not reported here, so a test has to bring up the right form
    // first.
    CString ItemText(int nID) const {
        CString text;
        Frame()->GetSplitterWnd()->GetPane(0, 1)->GetDlgItemText(nID, text);
        return text;
    }
    // The control must exist in the present form, as its pointer is used at once.
    BOOL Enabled(int nID) const {
        return Frame()->GetSplitterWnd()->GetPane(0, 1)->GetDlgItem(nID)->IsWindowEnabled();
    }
    UINT Checked(int nID) const {
        return Frame()->GetSplitterWnd()->GetPane(0, 1)->IsDlgButtonChecked(nID);
    }
    // The row names as the tree shows them, in tree order. Tests compare them with the model's
    // names to see that the two have stayed in step.
    std::vector<CString> RowLabels() const { return Labels(Item("DIODE/Part Rows")); }
};

TEST_F(RowForms, PartRowsShowOneColumnPerKeyAndInjectedPropertyAndTheFirstRowIsCurrent) {
    // Selected directly and not through ShowRows, which clears the modified flag and would hide a
    // change made by filling the form.
    Select("DIODE/Part Rows");
    Picture(Frame(), "part-rows-form");
    CVokRowPartRowsCtrl* rows = Rows();
    ASSERT_EQ(rows->GetColCount(), 5u);
    ASSERT_EQ(rows->GetRowCount(), 4u);
    EXPECT_EQ(rows->GetKeyCount(), 3u);
    EXPECT_EQ(rows->GetPropCount(), 5u);
    const char* names[] = {"PACK_TYPE", "VRRM", "IF", "PART_NUMBER", "MAKER"};
    for (ROWCOL c = 1; c <= 5; ++c) {
        SCOPED_TRACE(c);
        CGXStyle style;
        rows->GetStyleRowCol(0, c, style);
        EXPECT_EQ(style.GetValue(), names[c - 1]);
        // Columns 1 to 3 are PACK_TYPE, VRRM and IF, the keys; 4 and 5 are PART_NUMBER and MAKER,
        // the injected properties. Weight and colour are expected to change between columns 3 and
        // 4.
        const bool key = c <= 3;
        EXPECT_EQ(style.GetFontRef().GetWeight(), key ? GX_FW_BOLD : GX_FW_NORMAL);
        EXPECT_EQ(style.GetTextColor(), key ? RGB(8, 8, 8) : RGB(8, 0, 8));
    }
    EXPECT_EQ(gridRow(*rows, 3), (std::vector<CString>{"SMA", "400V", "1A", "D-400", "Ardent"}));
    // Listing rows changes nothing.
    EXPECT_FALSE(Doc()->IsModified());
    // The form has a current row as soon as it opens, before any cell is clicked, and its name,
    // naming mode and added properties are already shown.
    EXPECT_EQ(RowForm()->GetCurrentRow(), Part()->GetRowObjAt(0));
    EXPECT_EQ(ItemText(IDC_VOK_ROW_PART_NAME), "DIODE");
    EXPECT_EQ(ItemText(IDC_VOK_ROW_NAME), kRow1);
    EXPECT_EQ(Checked(IDC_VOK_ROW_DEFAULT), BST_CHECKED);
    EXPECT_EQ(Added()->GetValueRowCol(1, 1), "NOTE");
    EXPECT_EQ(Added()->GetValueRowCol(1, 2), "fast");
}

TEST_F(RowForms, APartWithoutRowsShowsItsColumnsOnlyAndDisablesTheNamingControls) {
    // One key and one injected property with no rows beneath: two columns are expected from the
    // header alone.
    const std::string path = WriteFile(
        "empty.vok", std::string("FILE_TYPE = MULTI_PHYS_TABLE;\n\nPART 'EMPTY'\n\n") + kBanner +
                         ":VALUE = PART_NUMBER ;\n" + kBanner + "\nEND_PART\n\nEND.\n");
    ASSERT_NE(Open(path), nullptr);
    Select("EMPTY/Part Rows");
    EXPECT_EQ(Rows()->GetColCount(), 2u);
    EXPECT_EQ(Rows()->GetRowCount(), 0u);
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(RowForm()->GetCurrentRow(), nullptr);
    // Besides being disabled, the controls must be unchecked, so that the form does not seem to
    // show the naming of some row.
    for (int id : {IDC_VOK_ROW_DEFAULT, IDC_VOK_ROW_NAMING_TEXT, IDC_VOK_ROW_BY_NAME,
                   IDC_VOK_ROW_BY_SUFFIX}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Enabled(id));
        EXPECT_EQ(Checked(id), BST_UNCHECKED);
    }
    EXPECT_EQ(ItemText(IDC_VOK_ROW_NAME), "");
    // Without a current row the added properties refuse editing.
    TypeInto(Added(), 1, 1, "X");
    EXPECT_EQ(Added()->GetValueRowCol(1, 1), "");
}

TEST_F(RowForms, AddStartsARowWithTheHeadersValuesNamesItAndShowsItInTheTree) {
    ShowRows();
    // Values are put on the second key and the first injected property of the header itself. The
    // new row must take them over, which gives blank, 50V, blank, D-NEW, blank in its five
    // columns.
    CVokDocHeaderObj* header = Part()->GetHeaderObj();
    VokAsProperty(header->GetObjAt(1, CVokDocHeaderObj::keyList))->SetValue("50V");
    VokAsProperty(header->GetObjAt(0, CVokDocHeaderObj::injectedList))->SetValue("D-NEW");
    ClickButton(IDC_VOK_ROW_ADD);
    ASSERT_EQ(Rows()->GetRowCount(), 5u);
    EXPECT_EQ(gridRow(*Rows(), 5), (std::vector<CString>{"", "50V", "", "D-NEW", ""}));
    CVokDocRowObj* added = Part()->GetRowObjAt(4);
    ASSERT_NE(added, nullptr);
    // Blank key values leave no separators behind: with no pack type the underscore part is
    // missing, and with no IF there is no comma after 50V.
    EXPECT_EQ(added->GetName(), "DIODE-50V");
    EXPECT_EQ(added->GetParent(), Part());
    // The new row's key property names the row as its parent, not the header whose value it took.
    EXPECT_EQ(VokAsProperty(added->GetObjAt(1, CVokDocRowObj::keyProperty))->GetParent(), added);
    EXPECT_EQ(RowLabels().back(), "DIODE-50V");
    EXPECT_EQ(RowForm()->GetCurrentRow(), added);
    EXPECT_EQ(ItemText(IDC_VOK_ROW_NAME), "DIODE-50V");
    EXPECT_EQ(Added()->GetValueRowCol(1, 1), "");
    EXPECT_TRUE(Doc()->IsModified());

    // The current cell is on the new row, so that what the user types next goes there.
    ROWCOL nRow = 0;
    ROWCOL nCol = 0;
    Rows()->GetCurrentCell(nRow, nCol);
    EXPECT_EQ(nRow, 5u);
    EXPECT_EQ(nCol, 1u);
}

// The visible part rows form hears of a row that came into its part from the step's
// description: once, whether a hint follows (a tree paste) or not (an operation on its own).
TEST_F(RowForms, ARowThatComesIntoThePartShowsOnceInTheGrid) {
    ShowRows();
    CVokDocRowObj* first = Part()->GetRowObjAt(0);
    // The operation is called straight on the document, with no update hint sent by the test, so
    // the grid can learn of the new row only from the step itself.
    Doc()->Edit().PasteRow(*Part(), *first, false);
    ASSERT_EQ(Part()->GetList(0)->GetCount(), 5);
    EXPECT_EQ(Rows()->GetRowCount(), 5u);
    EXPECT_EQ(RowLabels().size(), 5u);

    // Selecting the row in order to copy it leaves the part rows form, so that form is selected
    // again before the paste, which has to find it open.
    Select("DIODE/Part Rows/" + Part()->GetRowObjAt(1)->GetName().str());
    Command(ID_EDIT_COPY);
    Select("DIODE/Part Rows");
    Command(ID_EDIT_PASTE);
    ASSERT_EQ(Part()->GetList(0)->GetCount(), 6);
    ASSERT_NE(RowForm(), nullptr);
    // The count went from 5 to 6. A grid that added the row once for the step and again for the
    // hint would show 7.
    EXPECT_EQ(Rows()->GetRowCount(), 6u);
    EXPECT_EQ(RowLabels().size(), 6u);
}

TEST_F(RowForms, AddOnAPartWithoutKeysDoesNothing) {
    ShowRows();
    // Empties the key list of the header only; the four rows keep their own key properties. AddRow
    // must then leave both the grid and the model at four rows.
    UnlinkAll(*Part()->GetHeaderObj(), CVokDocHeaderObj::keyList);
    Rows()->AddRow();
    EXPECT_EQ(Rows()->GetRowCount(), 4u);
    EXPECT_EQ(rowNames(*Part()).size(), 4u);
}

// Each case edits one cell and follows the value through the property, the cell, the row's name,
// the tree label and the name shown in the form.
TEST_F(RowForms, EditsInThePartRowsGridStoreTheValueAndRenameTheRow) {
    struct Case {
        const char* name;
        ROWCOL row;
        ROWCOL col;
        const char* typed; // nullptr: F2, a blank before and after the text, Enter
        const char* stored;
        const char* rowName;
    };
    // In the first case 100V becomes 150V, so the default name turns into DIODE_SOD123-150V,1A.
    // The suffix row stores 250V but keeps its name, and a part number takes no part in naming at
    // all.
    const Case cases[] = {
        {"key value renames", 1, 2, "150V", "150V", "DIODE_SOD123-150V,1A"},
        {"key value of a suffix row keeps the suffix", 2, 2, "250V", "250V", kRow2},
        {"pack type renames", 4, 1, "SMB", "SMB", "DIODE_SMB-600V,2A"},
        {"injected value renames nothing", 1, 4, "D-101", "D-101", kRow1},
        {"blanks around the value still count", 1, 2, nullptr, "100V", kRow1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowRows();
        // Reset so that the code read after the edit can only have been set by that edit.
        theHintObject.SetHintCode(0);
        if (c.typed != nullptr) {
            TypeInto(Rows(), c.row, c.col, c.typed);
        } else {
            // A blank goes in at each end, which makes the editor's text differ from the stored
            // 100V; the value stored must still be 100V without them.
            QLineEdit* editor = OpenEditor(Rows(), c.row, c.col);
            ASSERT_NE(editor, nullptr);
            QTest::keyClick(editor, Qt::Key_Home);
            QTest::keyClicks(editor, " ");
            QTest::keyClick(editor, Qt::Key_End);
            QTest::keyClicks(editor, " ");
            QTest::keyClick(editor, Qt::Key_Return);
            Pump();
        }
        CVokDocRowObj* row = Part()->GetRowObjAt(static_cast<int>(c.row) - 1);
        const bool key = c.col <= 3;
        // Turns a grid column into a position within its property kind: column 2 is key 1, column
        // 4 is injected property 0.
        CVokPropertyObj* prop = row->GetPropertyObjAt(
            key ? static_cast<int>(c.col) - 1 : static_cast<int>(c.col) - 4,
            key ? CVokDocRowObj::keyProperty : CVokDocRowObj::injectedProperty);
        EXPECT_EQ(prop->GetValue(), c.stored);
        EXPECT_EQ(Rows()->GetValueRowCol(c.row, c.col), c.stored);
        EXPECT_EQ(row->GetName(), c.rowName);
        EXPECT_EQ(RowLabels()[c.row - 1], c.rowName);
        EXPECT_EQ(ItemText(IDC_VOK_ROW_NAME), c.rowName);
        // Expected for all five cases, so the hint is sent even where the name stays the same or
        // only blanks were typed.
        EXPECT_EQ(theHintObject.GetHintCode(), CVokHintObject::hintRowEdited);
        // Blanks around the old value leave the table as it was.
        EXPECT_EQ(Doc()->IsModified(), c.typed != nullptr);
        // Several cases use row 1, and each expects the table's original values to start from.
        Reload();
    }
}

TEST_F(RowForms, AnEditIsStoredAlsoWhileEveryValueOfTheFirstRowIsBlank) {
    ShowRows();
    CVokDocRowObj* first = Part()->GetRowObjAt(0);
    // Each typed blank is stored as an empty value. Once the keys are empty the default name
    // shrinks to the part name alone.
    for (ROWCOL c = 1; c <= 5; ++c) {
        TypeInto(Rows(), 1, c, " ");
    }
    ASSERT_EQ(gridRow(*Rows(), 1), std::vector<CString>(5, ""));
    EXPECT_EQ(first->GetName(), "DIODE");
    // With row 1 entirely blank, an edit of row 2 must still reach the model; position 2 among the
    // keys is IF.
    TypeInto(Rows(), 2, 3, "3A");
    EXPECT_EQ(Part()->GetRowObjAt(1)->GetPropertyObjAt(2, CVokDocRowObj::keyProperty)->GetValue(),
              "3A");
}

TEST_F(RowForms, DeleteRemovesTheRowFromModelGridAndTreeAndTheFirstRowBecomesCurrent) {
    ShowRows();
    // Both rows are remembered as objects before the delete, so the checks can tell that grid rows
    // 2 and 3 now stand for them and do not merely show their texts.
    CVokDocRowObj* third = Part()->GetRowObjAt(2);
    CVokDocRowObj* fourth = Part()->GetRowObjAt(3);
    Click(Rows(), 2, 2);
    EXPECT_EQ(ItemText(IDC_VOK_ROW_NAME), kRow2);
    ClickButton(IDC_VOK_ROW_DELETE);
    EXPECT_EQ(rowNames(*Part()), (std::vector<CString>{kRow1, kRow3, kRow4}));
    EXPECT_EQ(RowLabels(), (std::vector<CString>{kRow1, kRow3, kRow4}));
    ASSERT_EQ(Rows()->GetRowCount(), 3u);
    EXPECT_EQ(Rows()->GetRowObj(2), third);
    EXPECT_EQ(Rows()->GetRowObj(3), fourth);
    EXPECT_EQ(Rows()->GetValueRowCol(2, 2), "400V");
    // The deleted row was the current one, and the form moves to the first row, not to the one
    // that took its place.
    EXPECT_EQ(RowForm()->GetCurrentRow(), Part()->GetRowObjAt(0));
    EXPECT_EQ(ItemText(IDC_VOK_ROW_NAME), kRow1);
    EXPECT_TRUE(Doc()->IsModified());

    // The rows that moved up are edited through their own objects.
    TypeInto(Rows(), 3, 2, "800V");
    EXPECT_EQ(fourth->GetName(), "DIODE_SMA-800V,2A");
    EXPECT_EQ(RowLabels()[2], "DIODE_SMA-800V,2A");
}

TEST_F(RowForms, DeletingTheLastRowLeavesNoCurrentRow) {
    ShowRows();
    // Without a current cell Delete has nothing to delete.
    ClickButton(IDC_VOK_ROW_DELETE);
    EXPECT_EQ(Rows()->GetRowCount(), 4u);
    // One click is enough for the loop below: after each delete the first row becomes current, so
    // the next press has a row to delete until none of the four is left.
    Click(Rows(), 1, 1);
    for (int i = 0; i < 4; ++i) {
        ClickButton(IDC_VOK_ROW_DELETE);
    }
    EXPECT_EQ(Rows()->GetRowCount(), 0u);
    EXPECT_TRUE(rowNames(*Part()).empty());
    EXPECT_TRUE(RowLabels().empty());
    EXPECT_EQ(RowForm()->GetCurrentRow(), nullptr);
    // The form falls back to the state it has for a part without rows: no current row, naming
    // controls disabled, added properties empty.
    EXPECT_FALSE(Enabled(IDC_VOK_ROW_DEFAULT));
    EXPECT_EQ(Added()->GetValueRowCol(1, 1), "");
}

TEST_F(RowForms, MovingOntoARowShowsItsNamingAndAddedProperties) {
    ShowRows();
    // A click in an injected column serves as well as one in a key column; the row half follows
    // the row, not the column.
    Click(Rows(), 3, 4);
    EXPECT_EQ(RowForm()->GetCurrentRow(), Part()->GetRowObjAt(2));
    EXPECT_EQ(ItemText(IDC_VOK_ROW_NAME), kRow3);
    EXPECT_EQ(Checked(IDC_VOK_ROW_BY_NAME), BST_CHECKED);
    EXPECT_EQ(ItemText(IDC_VOK_ROW_NAMING_TEXT), "MYDIODE");
    EXPECT_EQ(Added()->GetValueRowCol(1, 1), "NOTE");
    EXPECT_EQ(Added()->GetValueRowCol(1, 2), "slow");
    EXPECT_EQ(Added()->GetValueRowCol(2, 1), "GRADE");
    // Down by key onto a row without added properties.
    QTest::keyClick(FocusWidget(), Qt::Key_Down);
    Pump();
    EXPECT_EQ(ItemText(IDC_VOK_ROW_NAME), kRow4);
    EXPECT_EQ(Added()->GetValueRowCol(1, 1), "");
    // Walking over rows with the mouse or the keys must not mark the document.
    EXPECT_FALSE(Doc()->IsModified());
}

// However the part rows grid's current row changes (a find, undo and redo, a paste that adds
// rows), the row half of the form shows that row before a key reaches it, and what is typed
// there lands in that row.
TEST_F(RowForms, TheRowHalfShowsTheGridsCurrentRowHoweverItBecameCurrent) {
    ShowRows();
    // Keys go to whatever has the focus at that moment, so they travel from the grid to the find
    // bar and on to the added properties, as a user's would.
    auto press = [](int key, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(FocusWidget(), static_cast<Qt::Key>(key), mods);
        Pump();
    };
    auto type = [](const char* text) {
        QTest::keyClicks(FocusWidget(), text);
        Pump();
    };
    // Takes the model position the current row should have and checks three things against it: the
    // row object under the grid's current cell, the form's current row, and the name, mode and
    // added properties on display.
    auto expectRowHalfShows = [&](int position, const char* how) {
        SCOPED_TRACE(how);
        ROWCOL r = 0, c = 0;
        ASSERT_TRUE(Rows()->GetCurrentCell(r, c));
        CVokDocRowObj* row = Part()->GetRowObjAt(position);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(Rows()->GetRowObj(r), row) << "the grid's current row";
        EXPECT_EQ(RowForm()->GetCurrentRow(), row);
        EXPECT_EQ(ItemText(IDC_VOK_ROW_NAME), row->GetName());
        const BOOL byDefault = row->GetSubType() == CVokDocRowObj::subTypeDefault;
        EXPECT_EQ(Checked(IDC_VOK_ROW_DEFAULT), byDefault ? BST_CHECKED : BST_UNCHECKED);
        std::vector<CString> shown;
        std::vector<CString> added;
        // Compares three lines even when the row has fewer added properties. Past the end of its
        // list an empty name is expected, so lines left over from the row shown before are caught.
        for (int i = 0; i < 3; ++i) {
            shown.push_back(Added()->GetValueRowCol(static_cast<ROWCOL>(i + 1), 1));
            CVokPropertyObj* prop = row->GetPropertyObjAt(i, CVokDocRowObj::addedProperty);
            added.push_back(prop != nullptr ? prop->GetName() : CString());
        }
        EXPECT_EQ(shown, added);
    };

    // Find a value of the last row by keys, then type into the added properties grid.
    Click(Rows(), 1, 1);
    // The search text is typed in lower case while the cell holds D-600, so the find has to ignore
    // case. It lands on the fourth row, position 3.
    press(Qt::Key_F, Qt::ControlModifier);
    type("d-600");
    press(Qt::Key_Return);
    expectRowHalfShows(3, "find");
    press(Qt::Key_Escape);
    // Moves the focus to the added properties grid by its access key, without a click that might
    // itself refresh the row half.
    press(Qt::Key_O, Qt::AltModifier);
    ASSERT_EQ(CWnd::GetFocus(), Added());
    type("TEST_PROP");
    press(Qt::Key_Tab);
    type("1");
    press(Qt::Key_Return);
    CVokPropertyObj* typed =
        Part()->GetRowObjAt(3)->GetPropertyObjAt(0, CVokDocRowObj::addedProperty);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetName(), "TEST_PROP");
    EXPECT_EQ(typed->GetValue(), "1");
    // The first row was current before the find. A form that still pointed at it would have added
    // TEST_PROP there and made the count 2.
    EXPECT_EQ(Part()->GetRowObjAt(0)->GetList(CVokDocRowObj::addedProperty)->GetCount(), 1)
        << "the first row keeps its one added property";

    // Undo and redo of an edit in the second row, from another row.
    TypeInto(Rows(), 2, 2, "300V");
    Click(Rows(), 1, 1);
    press(Qt::Key_Z, Qt::ControlModifier);
    expectRowHalfShows(1, "undo");
    Click(Rows(), 3, 1);
    press(Qt::Key_Y, Qt::ControlModifier);
    expectRowHalfShows(1, "redo");

    // A paste that runs past the last row adds rows; the last one added is current.
    QGuiApplication::clipboard()->setText("SMB\t700V\r\nSMC\t800V\r\n");
    Click(Rows(), 4, 1);
    Command(ID_EDIT_PASTE);
    ASSERT_EQ(Part()->GetList(0)->GetCount(), 5);
    expectRowHalfShows(4, "paste");
}

// A row copied from a part with four keys into one with three: the paste asks whether to fit
// it; either way each value shows under its own name only, the check names what differs, and
// one undo takes the paste back.
TEST_F(RowForms, ARowPastedUnderAnotherHeaderShowsItsValuesByNameAndCanBeFitted) {
    // The two headers share VALUE, TOL, VOLT and PART_NUMBER, but at different places among the
    // keys: VALUE is second in FOUR and first in THREE. Going by position would put SMD under
    // VALUE, so the test tells matching by name from matching by place.
    ASSERT_NE(Open(WriteFile("headers.vok", "FILE_TYPE = MULTI_PHYS_TABLE;\n"
                                            "PART 'FOUR'\n"
                                            ":PACK | VALUE | TOL | VOLT = PART_NUMBER ;\n"
                                            " 'SMD' | '10K' | '1%' | '16V' = 'F-1' : NOTE = 'n'\n"
                                            "END_PART\n"
                                            "PART 'THREE'\n"
                                            ":VALUE | TOL | VOLT = PART_NUMBER | MAKER ;\n"
                                            " '22K' | '5%' | '50V' = 'T-1' | 'Ardent'\n"
                                            "END_PART\n"
                                            "END.\n")),
              nullptr);
    // The tree gets the focus before the key, because the copy and paste keys act on the pane that
    // has it.
    auto treeKey = [&](Qt::Key key) {
        TreeWidget()->setFocus();
        Pump();
        QTest::keyClick(TreeWidget(), key, Qt::ControlModifier);
        Pump();
    };
    ASSERT_TRUE(Ctrl().SelectItem(Ctrl().GetChildItem(Item("FOUR/Part Rows"))));
    Pump();
    treeKey(Qt::Key_C);
    auto names = [](CVokDocRowObj& row, CVokDocRowObj::propertyKind kind) {
        std::vector<CString> out;
        row.InitPropertyIteration(kind);
        while (CVokPropertyObj* prop = row.GetNextProperty(kind)) {
            out.push_back(prop->GetName() + "=" + prop->GetValue());
        }
        return out;
    };
    // The whole list written as text is the reference that the undo at the end of each case has to
    // restore exactly.
    std::ostringstream original;
    Doc()->m_partList.Write(original);

    struct Case {
        const char* name;
        int answer;
        std::vector<CString> gridRow; // VALUE, TOL, VOLT, PART_NUMBER, MAKER
        std::vector<CString> keys, injected, added;
        const char* checkLine; // a line the check lists, or null for none about the row
    };
    // Left as it is, the row keeps PACK among its keys and has no MAKER. Fitted, PACK=SMD becomes
    // an added property after NOTE and an empty MAKER is created. The grid shows the same five
    // cells in both cases, so the property lists are what tell them apart.
    const Case cases[] = {
        {"as it is",
         IDNO,
         {"10K", "1%", "16V", "F-1", ""},
         {"PACK=SMD", "VALUE=10K", "TOL=1%", "VOLT=16V"},
         {"PART_NUMBER=F-1"},
         {"NOTE=n"},
         "the row has PACK, which the header has not; the header has MAKER, which the row has "
         "not."},
        {"fitted",
         IDYES,
         {"10K", "1%", "16V", "F-1", ""},
         {"VALUE=10K", "TOL=1%", "VOLT=16V"},
         {"PART_NUMBER=F-1", "MAKER="},
         {"NOTE=n", "PACK=SMD"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select("THREE/Part Rows");
        // The boxes of the earlier case are cleared so that exactly one can be expected, and the
        // answer is queued before the key because the paste asks its question while the key is
        // being handled.
        m_seams.m_messageBoxes.clear();
        m_seams.m_messageBoxAnswers.push_back(c.answer);
        treeKey(Qt::Key_V);
        ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
        const CString& question = m_seams.m_messageBoxes[0].strText;
        EXPECT_GE(question.Find("the row has PACK, which the header has not; the header has "
                                "MAKER, which the row has not"),
                  0)
            << question.GetString();
        ASSERT_EQ(Part()->GetList(0)->GetCount(), 2);
        CVokDocRowObj* pasted = Part()->GetRowObjAt(1);
        EXPECT_EQ(names(*pasted, CVokDocRowObj::keyProperty), c.keys);
        EXPECT_EQ(names(*pasted, CVokDocRowObj::injectedProperty), c.injected);
        EXPECT_EQ(names(*pasted, CVokDocRowObj::addedProperty), c.added);
        ASSERT_EQ(Rows()->GetRowCount(), 2u);
        EXPECT_EQ(gridRow(*Rows(), 2), c.gridRow) << "in the open form";
        // Going to the part node and back makes the form fill its grid from the model again, so
        // the row is checked both as the paste added it and as a new fill shows it.
        Select("THREE");
        Select("THREE/Part Rows");
        EXPECT_EQ(gridRow(*Rows(), 2), c.gridRow) << "filled afresh";

        // Typing goes to the property of the column's name; a column the row lacks is refused.
        TypeInto(Rows(), 2, 4, "F-2");
        // Column 4 is PART_NUMBER, the first injected property in either case.
        EXPECT_EQ(Part()
                      ->GetRowObjAt(1)
                      ->GetPropertyObjAt(0, CVokDocRowObj::injectedProperty)
                      ->GetValue(),
                  "F-2");
        // A find goes to the value's own column too.
        Click(Rows(), 1, 1);
        Command(ID_VOK_FIND);
        Frame()->GetFindBar()->SetText("F-2");
        Command(ID_VOK_FIND_NEXT);
        ROWCOL r = 0, col = 0;
        Rows()->GetCurrentCell(r, col);
        EXPECT_EQ(std::make_pair(r, col), std::make_pair(ROWCOL{2}, ROWCOL{4}));
        Frame()->GetFindBar()->Close();
        // Only the unfitted row lacks MAKER. Typing in that column must create no property: the
        // cell stays empty and the status line says why.
        if (c.answer == IDNO) {
            TypeInto(Rows(), 2, 5, "ACME");
            EXPECT_EQ(Rows()->GetValueRowCol(2, 5), "");
            EXPECT_GE(StatusText().Find("has no MAKER"), 0) << StatusText().GetString();
            EXPECT_EQ(names(*Part()->GetRowObjAt(1), CVokDocRowObj::keyProperty), c.keys);
        }

        Command(ID_VOK_CHECK);
        CVokCheckDlg* results = LastResults();
        ASSERT_NE(results, nullptr);
        // For the fitted row there is no expected line, so found stays false and the last
        // comparison holds without a search of its own.
        bool found = false;
        for (const CString& line : results->GetLines()) {
            found = found || (c.checkLine != nullptr && line.Find(c.checkLine) >= 0);
            EXPECT_LT(line.Find("required fields are empty"), 0) << line.GetString();
        }
        EXPECT_EQ(found, c.checkLine != nullptr);

        // The first undo takes back the typed F-2, the second the paste with any fitting. The
        // refused ACME must have left no step, or two would not be enough.
        Command(ID_EDIT_UNDO);
        Command(ID_EDIT_UNDO);
        std::ostringstream undone;
        Doc()->m_partList.Write(undone);
        EXPECT_EQ(undone.str(), original.str()) << "the edit, then the paste as one step";
    }

    // Cancel pastes nothing and records nothing.
    Select("THREE/Part Rows");
    // The undos of the last case left steps that can be redone. A cancelled paste that recorded
    // anything would discard them, so the redo name has to be the same afterwards.
    const CString redo = Doc()->GetUndoHistory().GetRedoName();
    m_seams.m_messageBoxAnswers.push_back(IDCANCEL);
    treeKey(Qt::Key_V);
    EXPECT_EQ(Part()->GetList(0)->GetCount(), 1);
    EXPECT_EQ(Doc()->GetUndoHistory().GetUndoName(), CString());
    EXPECT_EQ(Doc()->GetUndoHistory().GetRedoName(), redo) << "the redo branch stays";
    // Takes the copied row out of the shared tree clipboard before this document goes away.
    theTreeClipboard.Clear();
}

TEST_F(RowForms, NamingControlsSetTheModeAndRenameTheRowAtOnce) {
    struct Case {
        const char* name;
        ROWCOL row;
        int button;
        int mode;
        const char* rowName;
        int checked; // the radio button checked afterwards, 0 for none
    };
    // Default makes row 3 DIODE_SMA-400V,1A again. Turning Default off on row 1 gives name mode
    // with no text yet, hence an empty name. Name on row 2 uses A2 by itself, and Suffix on row 3
    // puts MYDIODE after the pack type.
    const Case cases[] = {
        {"Default on a name row", 3, IDC_VOK_ROW_DEFAULT, CVokDocRowObj::subTypeDefault,
         "DIODE_SMA-400V,1A", 0},
        {"Default off with no radio checked", 1, IDC_VOK_ROW_DEFAULT, CVokDocRowObj::subTypeName,
         "", IDC_VOK_ROW_BY_NAME},
        {"Name on a suffix row", 2, IDC_VOK_ROW_BY_NAME, CVokDocRowObj::subTypeName, "A2",
         IDC_VOK_ROW_BY_NAME},
        {"Suffix on a name row", 3, IDC_VOK_ROW_BY_SUFFIX, CVokDocRowObj::subTypeSuffix,
         "DIODE_SMA-MYDIODE", IDC_VOK_ROW_BY_SUFFIX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes a row's mode, and two of them use row 3, so the table is loaded again
        // each time.
        Reload();
        ShowRows();
        Click(Rows(), c.row, 1);
        ClickButton(c.button);
        CVokDocRowObj* row = Part()->GetRowObjAt(static_cast<int>(c.row) - 1);
        EXPECT_EQ(row->GetSubType(), c.mode);
        EXPECT_EQ(row->GetName(), c.rowName);
        EXPECT_EQ(ItemText(IDC_VOK_ROW_NAME), c.rowName);
        EXPECT_EQ(RowLabels()[c.row - 1], c.rowName);
        const bool byText = c.mode != CVokDocRowObj::subTypeDefault;
        EXPECT_EQ(Checked(IDC_VOK_ROW_DEFAULT), byText ? BST_UNCHECKED : BST_CHECKED);
        EXPECT_EQ(Enabled(IDC_VOK_ROW_NAMING_TEXT), byText);
        EXPECT_EQ(Enabled(IDC_VOK_ROW_BY_NAME), byText);
        // With the value 0 for none, neither id matches and both buttons are expected unchecked,
        // as they are for a default-named row.
        for (int radio : {IDC_VOK_ROW_BY_NAME, IDC_VOK_ROW_BY_SUFFIX}) {
            EXPECT_EQ(Checked(radio), radio == c.checked ? BST_CHECKED : BST_UNCHECKED);
        }
        EXPECT_TRUE(Doc()->IsModified());
    }
}

TEST_F(RowForms, TypedNamingTextIsUpperCaseAndRenamesASuffixRowWhenTheFieldIsLeft) {
    ShowRows();
    Click(Rows(), 2, 1);
    CWnd* text = RowForm()->GetDlgItem(IDC_VOK_ROW_NAMING_TEXT);
    text->SetFocus();
    Pump();
    QWidget* edit = FocusWidget();
    ASSERT_NE(edit, nullptr);
    // Selects the old A2, so the typed text replaces it and is not added to it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "x1");
    Pump();
    // The field shows capitals while the user is still typing, but the row keeps its old name
    // until Tab takes the focus away; then the text, the name and the tree label change together.
    EXPECT_EQ(ItemText(IDC_VOK_ROW_NAMING_TEXT), "X1");
    EXPECT_EQ(Part()->GetRowObjAt(1)->GetName(), kRow2);
    QTest::keyClick(edit, Qt::Key_Tab);
    Pump();
    EXPECT_EQ(Part()->GetRowObjAt(1)->GetSubString(), "X1");
    EXPECT_EQ(Part()->GetRowObjAt(1)->GetName(), "DIODE_SOD123-X1");
    EXPECT_EQ(ItemText(IDC_VOK_ROW_NAME), "DIODE_SOD123-X1");
    EXPECT_EQ(RowLabels()[1], "DIODE_SOD123-X1");
    EXPECT_TRUE(Doc()->IsModified()) << "the row's naming changed";
}

TEST_F(RowForms, AddedPropertiesAreCreatedChangedAndDeletedOnTheCurrentRow) {
    ShowRows();
    Click(Rows(), 3, 1);
    CVokDocRowObj* row = Part()->GetRowObjAt(2);
    // Leaving the cell with its text unchanged changes nothing.
    ReEnter(Added(), 1, 2);
    EXPECT_FALSE(Doc()->IsModified());
    TypeInto(Added(), 1, 2, "very slow");
    EXPECT_EQ(row->GetPropertyObjAt(0, CVokDocRowObj::addedProperty)->GetValue(), "very slow");
    EXPECT_TRUE(Doc()->IsModified());
    // A new property's name is upper-cased when it is created.
    TypeInto(Added(), 3, 1, " rating ");
    CVokPropertyObj* created = row->GetPropertyObjAt(2, CVokDocRowObj::addedProperty);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetName(), "RATING");
    EXPECT_EQ(created->GetParent(), row);
    EXPECT_EQ(Added()->GetValueRowCol(3, 1), "RATING");
    TypeInto(Added(), 3, 2, "A");
    EXPECT_EQ(created->GetValue(), "A");

    Click(Added(), 1, 1);
    ClickButton(IDC_VOK_ROW_ADDED_DELETE);
    EXPECT_EQ(row->GetPropertyObjAt(0, CVokDocRowObj::addedProperty)->GetName(), "GRADE");
    EXPECT_EQ(Added()->GetValueRowCol(1, 1), "");
    EXPECT_EQ(Added()->GetValueRowCol(2, 1), "GRADE");
    EXPECT_EQ(row->GetList(CVokDocRowObj::addedProperty)->GetCount(), 2);
}

TEST_F(RowForms, ARowPastedInTheTreeAppearsInTheOpenPartRowsForm) {
    struct Case {
        const char* name;
        bool injected;
    };
    for (const Case& c : {Case{"with injected values", true}, Case{"keys only", false}}) {
        SCOPED_TRACE(c.name);
        ShowRows();
        CVokDocPartObj* part = Part();
        // For the case without injected values the list is emptied in the header and in each row,
        // so that they agree, and the form is then refreshed by hand because no hint was sent.
        if (!c.injected) {
            UnlinkAll(*part->GetHeaderObj(), CVokDocHeaderObj::injectedList);
            part->InitRowIteration();
            while (CVokDocRowObj* row = part->GetNextRow()) {
                UnlinkAll(*row, CVokDocRowObj::injectedProperty);
            }
            RowForm()->RefreshFromDocument();
        }
        // The copy of MYDIODE goes into the part before the views are told of it, since a view
        // that reacts to the hint has to find the row there.
        auto* pasted = new CVokDocRowObj(*part->GetRowObjAt(2));
        part->AddRowObj(pasted);
        // The shared hint object is filled in before the update, because that is where the views
        // read what happened. The tree is passed as the sender, which leaves it out of the update.
        theHintObject.SetHintCode(CVokHintObject::hintRowPasted);
        theHintObject.SetRowObj(pasted);
        Doc()->UpdateAllViews(Tree(), CVokHintObject::hintModelChanged, nullptr);
        Pump();
        ASSERT_EQ(Rows()->GetRowCount(), 5u);
        EXPECT_EQ(Rows()->GetRowObj(5), pasted);
        EXPECT_EQ(gridRow(*Rows(), 5),
                  c.injected ? (std::vector<CString>{"SMA", "400V", "1A", "D-400", "Ardent"})
                             : (std::vector<CString>{"SMA", "400V", "1A"}));
        TypeInto(Rows(), 5, 2, "900V");
        // The copy keeps the naming mode of its source, so a new key value leaves its own name
        // standing.
        EXPECT_EQ(pasted->GetName(), "MYDIODE");
        EXPECT_EQ(pasted->GetPropertyObjAt(1, CVokDocRowObj::keyProperty)->GetValue(), "900V");
        Reload();
    }
}

TEST_F(RowForms, ARowUnlinkedElsewhereIsNeverWrittenThroughTheForm) {
    struct Case {
        const char* name;
        // Plain function pointers do here, since the functions below capture nothing and get the
        // document and the part as arguments.
        void (*unlink)(CVokDoc&, CVokDocPartObj&);
    };
    const Case cases[] = {
        {"row deleted as the tree deletes it",
         [](CVokDoc& doc, CVokDocPartObj& part) {
             CVokDocRowObj* row = part.GetRowObjAt(0);
             part.DeleteRowObj(row);
             doc.KeepUnlinkedRow(row);
         }},
        {"rows dropped as a header paste drops them",
         [](CVokDoc& doc, CVokDocPartObj& part) {
             // The rows are handed to the document while the part can still list them; only then
             // is the part emptied.
             part.InitRowIteration();
             while (CVokDocRowObj* row = part.GetNextRow()) {
                 doc.KeepUnlinkedRow(row);
             }
             part.DeleteAllRowObjects();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowRows();
        CVokDocRowObj* first = Part()->GetRowObjAt(0);
        const CString name = first->GetName();
        c.unlink(*Doc(), *Part());
        // The unlinking sent no hint, so the form has to find out by itself that its row is no
        // longer in the part.
        EXPECT_EQ(RowForm()->GetCurrentRow(), nullptr);
        // The naming controls still show the row; using them must not reach it.
        ClickButton(IDC_VOK_ROW_DEFAULT);
        TypeInto(Rows(), 1, 2, "999V");
        TypeInto(Added(), 2, 1, "EXTRA");
        // The pointer may still be read because the document keeps unlinked rows. Name, mode, key
        // value and the one added property must all be as the table gave them.
        EXPECT_EQ(first->GetName(), name);
        EXPECT_EQ(first->GetSubType(), CVokDocRowObj::subTypeDefault);
        EXPECT_EQ(first->GetPropertyObjAt(1, CVokDocRowObj::keyProperty)->GetValue(), "100V");
        EXPECT_EQ(first->GetList(CVokDocRowObj::addedProperty)->GetCount(), 1);
        Reload();
    }
}

// The row properties form shows the name its row gets from an operation that sent no hint.
TEST_F(RowForms, TheShownRowsNewNameComesFromTheStep) {
    Select(std::string("DIODE/Part Rows/") + kRow3);
    ASSERT_NE(PropsForm(), nullptr);
    CVokDocRowObj* row = PropsForm()->GetCurrentRow();
    ASSERT_NE(row, nullptr);
    // The form is told of the rename by nothing but the step. Its text is compared with the name
    // the row really got, which need not be the text passed in.
    Doc()->Edit().RenameRow(*row, "OWN_NAME");
    EXPECT_EQ(ItemText(IDC_VOK_ROW_PROPS_ROW_NAME), row->GetName());
    EXPECT_NE(row->GetName(), kRow3);
    // Another row's rename leaves the shown name alone.
    Doc()->Edit().RenameRow(Part()->GetRowObjAt(0) == row ? *Part()->GetRowObjAt(1)
                                                          : *Part()->GetRowObjAt(0),
                            "OTHER_NAME");
    EXPECT_EQ(ItemText(IDC_VOK_ROW_PROPS_ROW_NAME), row->GetName());
}

TEST_F(RowForms, RowPropertiesShowKeysBoldInjectedItalicAndAddedPlainly) {
    Select(std::string("DIODE/Part Rows/") + kRow3);
    Picture(Frame(), "row-properties-form");
    CVokRowPropsFormView* form = PropsForm();
    ASSERT_NE(form, nullptr);
    CVokRowPropsCtrl* grid = form->GetPropsGrid();
    EXPECT_EQ(ItemText(IDC_VOK_ROW_PROPS_PART_NAME), "DIODE");
    EXPECT_EQ(ItemText(IDC_VOK_ROW_PROPS_ROW_NAME), kRow3);
    // These counts cover the header's properties alone: three keys plus two injected make 5, and
    // the two added ones are left out.
    EXPECT_EQ(grid->GetKeyCount(), 3u);
    EXPECT_EQ(grid->GetPropCount(), 5u);
    struct Row {
        const char* name;
        const char* value;
        int weight;
        BOOL italic;
    };
    const Row expected[] = {
        {"PACK_TYPE", "SMA", GX_FW_BOLD, FALSE}, {"VRRM", "400V", GX_FW_BOLD, FALSE},
        {"IF", "1A", GX_FW_BOLD, FALSE},         {"PART_NUMBER", "D-400", GX_FW_NORMAL, TRUE},
        {"MAKER", "Ardent", GX_FW_NORMAL, TRUE}, {"NOTE", "slow", GX_FW_NORMAL, FALSE},
        {"GRADE", "auto", GX_FW_NORMAL, FALSE},  {"", "", GX_FW_NORMAL, FALSE},
    };
    for (ROWCOL r = 1; r <= 8; ++r) {
        SCOPED_TRACE(r);
        const Row& e = expected[r - 1];
        EXPECT_EQ(grid->GetValueRowCol(r, 1), e.name);
        EXPECT_EQ(grid->GetValueRowCol(r, 2), e.value);
        CGXStyle style;
        grid->GetStyleRowCol(r, 2, style);
        EXPECT_EQ(style.GetFontRef().GetWeight(), e.weight);
        EXPECT_EQ(style.GetFontRef().GetItalic(), e.italic);
    }
}

// A fill writes the whole style of every cell, so nothing of the row shown before stays: rows
// that were injected (italic) become keys, keys become added properties, and back.
TEST_F(RowForms, EachRowPropertiesFillStylesEveryCellAfresh) {
    ASSERT_NE(Open(WriteFile("styles.vok", "FILE_TYPE = MULTI_PHYS_TABLE;\n"
                                           "PART 'WIDE'\n"
                                           ":A | B | C | D = E ;\n"
                                           " 'a' | 'b' | 'c' | 'd' = 'e'\n"
                                           "END_PART\n"
                                           "PART 'NARROW'\n"
                                           ":A = B | C ;\n"
                                           " 'a' = 'b' | 'c' : X = 'x' , Y = 'y' , Z = 'z'\n"
                                           "END_PART\n"
                                           "END.\n")),
              nullptr);
    enum Kind { key, injected, plain };
    struct Visit {
        const char* part;
        std::vector<Kind> rows; // rows 1 to 7
    };
    const Visit visits[] = {
        {"WIDE", {key, key, key, key, injected, plain, plain}},
        {"NARROW", {key, injected, injected, plain, plain, plain, plain}},
        {"WIDE", {key, key, key, key, injected, plain, plain}},
    };
    for (const Visit& v : visits) {
        SCOPED_TRACE(v.part);
        HTREEITEM rows = Item(std::string(v.part) + "/Part Rows");
        ASSERT_NE(rows, nullptr);
        ASSERT_TRUE(Ctrl().SelectItem(Ctrl().GetChildItem(rows)));
        Pump();
        CVokRowPropsCtrl* grid = PropsForm()->GetPropsGrid();
        for (ROWCOL r = 1; r <= 7; ++r) {
            for (ROWCOL c = 1; c <= 2; ++c) {
                SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
                CGXStyle style;
                grid->GetStyleRowCol(r, c, style);
                const Kind kind = v.rows[r - 1];
                EXPECT_EQ(style.GetFontRef().GetWeight(), kind == key ? GX_FW_BOLD : GX_FW_NORMAL);
                EXPECT_EQ(style.GetFontRef().GetItalic(), kind == injected ? TRUE : FALSE);
            }
        }
    }
}

TEST_F(RowForms, RowPropertiesEditValuesButRefuseTheHeadersNamesAndRows) {
    const std::string rowPath = std::string("DIODE/Part Rows/") + kRow1;
    Select(rowPath);
    Doc()->SetModifiedFlag(FALSE);
    CVokRowPropsCtrl* grid = PropsForm()->GetPropsGrid();
    CVokDocRowObj* row = Part()->GetRowObjAt(0);

    Click(grid, 2, 1);
    EXPECT_FALSE(Doc()->IsModified());
    // The name cell of a key opens no editor, so the typed text goes nowhere and neither the grid,
    // the property nor the flag changes.
    TypeInto(grid, 2, 1, "RENAMED");
    EXPECT_EQ(grid->GetValueRowCol(2, 1), "VRRM");
    EXPECT_EQ(row->GetPropertyObjAt(1, CVokDocRowObj::keyProperty)->GetName(), "VRRM");
    EXPECT_FALSE(Doc()->IsModified());

    Click(grid, 2, 2);
    // Delete on a key line is refused with a message, and the row keeps its three keys.
    ClickButton(IDC_VOK_ROW_PROPS_DELETE);
    EXPECT_EQ(StatusText(), "Use the header form to modify Key and Injected properties.");
    EXPECT_EQ(grid->GetValueRowCol(2, 2), "100V");
    EXPECT_EQ(row->GetList(CVokDocRowObj::keyProperty)->GetCount(), 3);

    TypeInto(grid, 2, 2, "300V");
    const char* renamed = "DIODE_SOD123-300V,1A";
    EXPECT_EQ(row->GetName(), renamed);
    EXPECT_EQ(ItemText(IDC_VOK_ROW_PROPS_ROW_NAME), renamed);
    EXPECT_EQ(RowLabels()[0], renamed);
    EXPECT_TRUE(Doc()->IsModified());

    TypeInto(grid, 4, 2, "D-999");
    EXPECT_EQ(row->GetPropertyObjAt(0, CVokDocRowObj::injectedProperty)->GetValue(), "D-999");
    EXPECT_EQ(row->GetName(), renamed);

    // Added properties: renamed upper-case, created, deleted.
    Doc()->SetModifiedFlag(FALSE);
    ReEnter(grid, 6, 2);
    EXPECT_FALSE(Doc()->IsModified());
    TypeInto(grid, 6, 1, "speed");
    EXPECT_EQ(row->GetPropertyObjAt(0, CVokDocRowObj::addedProperty)->GetName(), "SPEED");
    // Typing a value on an empty line creates a property whose name is still empty.
    TypeInto(grid, 7, 2, "only a value");
    CVokPropertyObj* created = row->GetPropertyObjAt(1, CVokDocRowObj::addedProperty);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetName(), "");
    EXPECT_EQ(created->GetValue(), "only a value");
    Click(grid, 6, 1);
    ClickButton(IDC_VOK_ROW_PROPS_DELETE);
    EXPECT_EQ(row->GetList(CVokDocRowObj::addedProperty)->GetCount(), 1);
    EXPECT_EQ(grid->GetValueRowCol(6, 1), "");
    EXPECT_EQ(grid->GetValueRowCol(7, 2), "only a value");
}

TEST_F(RowForms, ARowWithEighteenPropertiesGrowsTheGrid) {
    CVokDocRowObj* row = nullptr;
    // Selecting the part's node is what makes Part give DIODE.
    Select("DIODE/Part Rows");
    row = Part()->GetRowObjAt(3);
    // The row has five properties from the header and none added, so thirteen more make eighteen.
    // They go straight into the model before the row's form is opened, and the fill has to make
    // room for them.
    for (int i = 0; i < 13; ++i) {
        CString name;
        name.Format("EXTRA_%02d", i);
        CString value;
        value.Format("%d", i);
        row->AddPropertyObj(new CVokPropertyObj(name, value), CVokDocRowObj::addedProperty, 0);
    }
    Select(std::string("DIODE/Part Rows/") + kRow4);
    CVokRowPropsCtrl* grid = PropsForm()->GetPropsGrid();
    ASSERT_GE(grid->GetRowCount(), 18u);
    EXPECT_EQ(grid->GetValueRowCol(5, 1), "MAKER");
    for (ROWCOL r = 6; r <= 18; ++r) {
        CString name;
        name.Format("EXTRA_%02d", static_cast<int>(r - 6));
        EXPECT_EQ(grid->GetValueRowCol(r, 1), name);
    }
}

TEST_F(RowForms, TheRowPropertiesFormFollowsARenameInTheTreeAndIgnoresAnUnlinkedRow) {
    Select(std::string("DIODE/Part Rows/") + kRow4);
    TypeRename("LAST_ONE");
    EXPECT_EQ(ItemText(IDC_VOK_ROW_PROPS_ROW_NAME), "LAST_ONE");

    CVokDocRowObj* row = Part()->GetRowObjAt(3);
    // Taken out of the part with no hint to the form, then kept by the document, so the pointer
    // can still be read below.
    Part()->DeleteRowObj(row);
    Doc()->KeepUnlinkedRow(row);
    EXPECT_EQ(PropsForm()->GetCurrentRow(), nullptr);
    TypeInto(PropsForm()->GetPropsGrid(), 2, 2, "1000V");
    TypeInto(PropsForm()->GetPropsGrid(), 6, 1, "NEW");
    EXPECT_EQ(row->GetPropertyObjAt(1, CVokDocRowObj::keyProperty)->GetValue(), "600V");
    EXPECT_EQ(row->GetList(CVokDocRowObj::addedProperty)->GetCount(), 0);
}

TEST_F(RowForms, EditsSaveToAFileThatReadsBackIntoTheSameModelAndIsFormatted) {
    ShowRows();
    // A default-named row gets a new key value, which turns its name into DIODE_SOD123-120V,1A;
    // the tree path used further down relies on that.
    TypeInto(Rows(), 1, 2, "120V");
    ClickButton(IDC_VOK_ROW_ADD);
    TypeInto(Rows(), 5, 1, "SOD323");
    TypeInto(Rows(), 5, 2, "30V");
    TypeInto(Rows(), 5, 3, "200mA");
    TypeInto(Rows(), 5, 4, "D-NEW");
    TypeInto(Added(), 1, 1, "note");
    TypeInto(Added(), 1, 2, "new one");
    // Turning Default off gives name mode and enables the other naming controls, which the next
    // click needs in order to switch to a suffix.
    ClickButton(IDC_VOK_ROW_DEFAULT);
    ClickButton(IDC_VOK_ROW_BY_SUFFIX);
    CWnd* text = RowForm()->GetDlgItem(IDC_VOK_ROW_NAMING_TEXT);
    text->SetFocus();
    Pump();
    QTest::keyClicks(FocusWidget(), "n1");
    // This click also takes the focus from the naming text, and that is what stores N1 in the new
    // row. The delete then removes the row with the suffix A2.
    Click(Rows(), 2, 1);
    ClickButton(IDC_VOK_ROW_DELETE);
    // After the delete MYDIODE stands in row 2. Its return to the default name gives
    // DIODE_SMA-400V,1A.
    Click(Rows(), 2, 1);
    ClickButton(IDC_VOK_ROW_DEFAULT);
    EXPECT_EQ(rowNames(*Part()), (std::vector<CString>{"DIODE_SOD123-120V,1A", "DIODE_SMA-400V,1A",
                                                       kRow4, "DIODE_SOD323-N1"}));
    Select("DIODE/Part Rows/DIODE_SOD123-120V,1A");
    TypeInto(PropsForm()->GetPropsGrid(), 7, 1, "grade");
    TypeInto(PropsForm()->GetPropsGrid(), 7, 2, "industrial");

    const std::string path = Path("saved.vok");
    ASSERT_TRUE(Doc()->OnSaveDocument(path.c_str())) << dumpModel(Doc()->m_partList);
    const std::string saved = ReadFile(path);
    // The file is read into a separate list, so the comparison is between what was written and
    // what is in memory.
    CVokPartList reread;
    ASSERT_EQ(reread.LoadFile(path.c_str()), 1);
    EXPECT_EQ(dumpModel(reread), dumpModel(Doc()->m_partList));
    // The parts read for the comparison are this test's to delete; the document does not know of
    // them.
    VokDeleteAllParts(reread);
    // Formatting the saved file must give the very same text, so saving already writes the layout
    // that the format command produces.
    EXPECT_EQ(runVokOutput("format '" + path + "'"), saved);
}

} // namespace

namespace {

// A part of seven key and seven injected properties with three rows.
std::string wideTable() {
    // PACK_TYPE and KEY_1 to KEY_6 are the keys, PART_NUMBER and INJECTED_1 to INJECTED_6 the
    // injected properties: 14 columns in all, well over the limit for stretching.
    std::string header = ":PACK_TYPE";
    for (int k = 1; k < 7; ++k) {
        header += " | KEY_" + std::to_string(k);
    }
    header += " = PART_NUMBER";
    for (int i = 1; i < 7; ++i) {
        header += " | INJECTED_" + std::to_string(i);
    }
    std::string rows;
    for (int r = 0; r < 3; ++r) {
        // For r = 0 the row begins 'PK0' | 'K1_0' and goes on to 'K6_0'(!) = 'PN0' | 'I1' up to
        // 'I6'. The injected values apart from the part number are the same in the three rows.
        std::string row = " 'PK" + std::to_string(r) + "'";
        for (int k = 1; k < 7; ++k) {
            row += " | 'K" + std::to_string(k) + "_" + std::to_string(r) + "'";
        }
        row += "(!) = 'PN" + std::to_string(r) + "'";
        for (int i = 1; i < 7; ++i) {
            row += " | 'I" + std::to_string(i) + "'";
        }
        rows += row + "\n";
    }
    return std::string("FILE_TYPE = MULTI_PHYS_TABLE;\n\nPART 'WIDE'\n\n") + kBanner + header +
           " ;\n" + kBanner + rows + "\nEND_PART\n\nEND.\n";
}

TEST_F(RowForms, GridsFollowThePaneWidthUnlessThePartHasMoreThanEightColumns) {
    struct Case {
        std::string file;
        const char* part;
        bool stretched;
    };
    // A null part name means the first part the tree lists.
    const Case cases[] = {
        {Example("resistors.vok"), "RES_0805", true},
        {Example("capacitors.vok"), "CAP_ELECTROLYTIC", true},
        {Example("ic.vok"), nullptr, true},
        {WriteFile("wide.vok", wideTable()), "WIDE", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_NE(Open(c.file), nullptr);
        const CString part = c.part != nullptr
                                 ? CString(c.part)
                                 : Ctrl().GetItemText(Ctrl().GetChildItem(Ctrl().GetRootItem()));
        Select(std::string(part) + "/Part Rows");
        CVokRowFormView* form = RowForm();
        ASSERT_NE(form, nullptr);
        for (int width : {700, 1400}) {
            SCOPED_TRACE(width);
            // The rectangles are taken before the frame is resized, so the checks can tell what
            // the new width changed and what it left alone.
            CRect before;
            Rows()->GetWindowRect(&before);
            CRect formBefore;
            form->GetWindowRect(&formBefore);
            CRect addedBefore;
            Added()->GetWindowRect(&addedBefore);
            Frame()->MoveWindow(0, 0, width, 650, TRUE);
            Pump();
            const std::string name =
                std::string("part-rows-") + std::string(part) + "-" + std::to_string(width);
            Picture(Frame(), name.c_str());
            CRect formRect;
            form->GetWindowRect(&formRect);
            CRect rowsRect;
            Rows()->GetWindowRect(&rowsRect);
            CRect addedRect;
            Added()->GetWindowRect(&addedRect);
            if (c.stretched) {
                EXPECT_EQ(rowsRect.right, formRect.right - 20);
                EXPECT_EQ(addedRect.right, formRect.right - 20);
            } else {
                // At the template's width, whatever width an earlier part left.
                CRect units(0, 0, 340, 90);
                form->MapDialogRect(&units);
                EXPECT_EQ(rowsRect.Width(), units.Width());
                EXPECT_EQ(rowsRect.Width(), before.Width());
            }
            // Left edges stay where the template put them; heights follow the pane's
            // (FormLayout), the row half keeping its own.
            EXPECT_EQ(rowsRect.left - formRect.left, before.left - formBefore.left);
            EXPECT_EQ(addedRect.Height(), addedBefore.Height());
        }
        // The next file is opened with the frame at a common size again.
        Frame()->MoveWindow(100, 100, 700, 650, TRUE);
        Pump();
    }
}

// The grids are placed in the form's scrolled coordinates: a part with too many columns to
// stretch gives them back their template width under their labels, however far the form is
// scrolled.
TEST_F(RowForms, GridsKeepTheirPlaceUnderTheirLabelsInAScrolledForm) {
    // Joins two parts into one file: the diode table loses its closing END., and the wide part is
    // appended from its PART line on, bringing its own END. with it.
    std::string table = diodeTable();
    table.erase(table.rfind("END."));
    const std::string wide = wideTable();
    table += wide.substr(wide.find("PART 'WIDE'"));
    ASSERT_NE(Open(WriteFile("scrolled.vok", table)), nullptr);
    // A height of 380 leaves the form taller than its pane, so that there is something to scroll.
    Frame()->MoveWindow(0, 0, 1400, 380, TRUE);
    Pump();
    Select("DIODE/Part Rows");
    CVokRowFormView* form = RowForm();
    ASSERT_NE(form, nullptr);
    // Each control's corner from the part name edit's, as the template places them.
    auto offsets = [&] {
        // Scrolling shifts all the controls alike, so distances from one of them stay the same
        // unless a control was put in the wrong place.
        CRect anchor;
        form->GetDlgItem(IDC_VOK_ROW_PART_NAME)->GetWindowRect(&anchor);
        std::vector<std::pair<int, int>> result;
        for (int nID : {IDC_VOK_ROW_PART_ROWS, IDC_VOK_ROW_ADDED_PROPS, IDC_VOK_ROW_NAME,
                        IDC_VOK_ROW_DEFAULT}) {
            CRect rect;
            form->GetDlgItem(nID)->GetWindowRect(&rect);
            result.emplace_back(rect.left - anchor.left, rect.top - anchor.top);
        }
        return result;
    };
    const auto placed = offsets();
    CRect before;
    form->GetDlgItem(IDC_VOK_ROW_PART_NAME)->GetWindowRect(&before);
    form->ScrollToPosition(CPoint(0, 120));
    Pump();
    CRect after;
    form->GetDlgItem(IDC_VOK_ROW_PART_NAME)->GetWindowRect(&after);
    // Without this check a form that did not scroll would pass the test and show nothing.
    ASSERT_LT(after.top, before.top) << "the form scrolled";
    // WIDE takes the template width, DIODE stretches, and WIDE comes back from the stretched
    // state, all while the form is scrolled.
    for (const char* part : {"WIDE", "DIODE", "WIDE"}) {
        SCOPED_TRACE(part);
        Select(std::string(part) + "/Part Rows");
        Picture(Frame(), (std::string("part-rows-scrolled-") + part).c_str());
        EXPECT_EQ(offsets(), placed);
    }
    Frame()->MoveWindow(100, 100, 700, 650, TRUE);
    Pump();
}

} // namespace

namespace {

TEST_F(RowForms, AReloadDropsAnOpenCellEdit) {
    Select(std::string("DIODE/Part Rows/") + kRow3);
    CVokRowPropsCtrl* grid = PropsForm()->GetPropsGrid();
    QLineEdit* editor = OpenEditor(grid, 6, 2);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "typed");
    // The propagation of physical properties reloads the form while the editor is open.
    theHintObject.SetHintCode(CVokHintObject::hintPhysPropsPropagated);
    // With no sender given, the update reaches all the views of the document.
    Doc()->UpdateAllViews(nullptr, CVokHintObject::hintModelChanged, nullptr);
    Pump();
    EXPECT_FALSE(grid->IsEditing());
    // Enter goes to whatever has the focus now. If the dropped edit were still alive, this key
    // would store its text.
    QTest::keyClick(FocusWidget(), Qt::Key_Return);
    Pump();
    CVokDocRowObj* row = Part()->GetRowObjAt(2);
    EXPECT_EQ(row->GetPropertyObjAt(0, CVokDocRowObj::addedProperty)->GetValue(), "slow");
    EXPECT_EQ(row->GetList(CVokDocRowObj::addedProperty)->GetCount(), 2);
    EXPECT_EQ(grid->GetValueRowCol(6, 2), "slow");
}

} // namespace

namespace {

TEST_F(RowForms, CopyAndPasteGoToTheGridThatHasTheFocus) {
    ShowRows();
    // Copy the first row's pack type and key value; paste them as a new added property.
    Click(Rows(), 1, 1);
    // Shift and an arrow key extend the selection, here to SOD123 and 100V side by side.
    QTest::keyClick(FocusWidget(), Qt::Key_Right, Qt::ShiftModifier);
    Pump();
    Command(ID_EDIT_COPY);
    EXPECT_EQ(StatusText(), "Cells copied");
    Click(Added(), 2, 1);
    Command(ID_EDIT_PASTE);
    CVokDocRowObj* row = Part()->GetRowObjAt(0);
    CVokPropertyObj* pasted = row->GetPropertyObjAt(1, CVokDocRowObj::addedProperty);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetName(), "SOD123");
    EXPECT_EQ(pasted->GetValue(), "100V");
    EXPECT_EQ(Added()->GetValueRowCol(2, 2), "100V");

    // With the focus outside the grids Paste changes nothing and marks nothing.
    Doc()->SetModifiedFlag(FALSE);
    // A button holds the focus, so neither grid may take the paste.
    RowForm()->GetDlgItem(IDC_VOK_ROW_ADD)->SetFocus();
    Pump();
    Command(ID_EDIT_PASTE);
    EXPECT_EQ(row->GetList(CVokDocRowObj::addedProperty)->GetCount(), 2);
    EXPECT_EQ(Rows()->GetRowCount(), 4u);
    EXPECT_FALSE(Doc()->IsModified());
}

} // namespace

namespace {

TEST_F(RowForms, TheRowPropertiesGridWidensWithThePaneButNeverBelowItsTemplateWidth) {
    Select(std::string("DIODE/Part Rows/") + kRow2);
    CRect original;
    PropsForm()->GetPropsGrid()->GetWindowRect(&original);
    // The wide pane comes first, so that the narrower ones show the grid shrinking back and not
    // just staying as it was made.
    for (int width : {1400, 500, 700}) {
        SCOPED_TRACE(width);
        Frame()->MoveWindow(100, 100, width, 650, TRUE);
        Pump();
        Picture(Frame(), ("row-properties-" + std::to_string(width)).c_str());
        CRect form;
        PropsForm()->GetWindowRect(&form);
        CRect grid;
        PropsForm()->GetPropsGrid()->GetWindowRect(&grid);
        EXPECT_EQ(grid.left, original.left);
        if (width == 1400) {
            EXPECT_EQ(grid.right, form.right - 20);
        } else {
            // Narrower than the grid was made: back at its template width, within the reach of
            // the form's scrolling.
            EXPECT_EQ(grid.Width(), original.Width());
        }
    }
}

} // namespace

namespace {

// What a spreadsheet puts on the clipboard: tabs, CRLF, quotes where a cell needs them.
TEST_F(RowForms, PasteOfAnotherProgramsTextGoesCellByCellAndAppendsRows) {
    ShowRows();
    // The first line fills row 3: the doubled quote stands for one, giving 3\"A, and the line
    // break inside quotes belongs to the cell and does not end the row. The x and y fall beyond
    // column 5. The second line fills row 4, and the third needs a new row.
    QGuiApplication::clipboard()->setText(
        "SMB\t\"800V\"\t\"3\"\"A\"\t\"D-8\nrev B\"\tArdent\tx\ty\r\n"
        "SMC\t900V\t4A\tD-9\tArdent\r\n"
        "SMD\t1000V\t5A\r\n");
    Click(Rows(), 3, 1);
    Command(ID_EDIT_PASTE);
    EXPECT_EQ(StatusText(), "Cells pasted");
    ASSERT_EQ(Part()->GetList(0)->GetCount(), 5);
    // The named row keeps its name; the default row and the appended one are named by keys.
    EXPECT_EQ(rowNames(*Part()), (std::vector<CString>{kRow1, kRow2, kRow3, "DIODE_SMC-900V,4A",
                                                       "DIODE_SMD-1000V,5A"}));
    EXPECT_EQ(RowLabels(), rowNames(*Part()));
    CVokDocRowObj* row3 = Part()->GetRowObjAt(2);
    EXPECT_EQ(row3->GetPropertyObjAt(1, CVokDocRowObj::keyProperty)->GetValue(), "800V");
    EXPECT_EQ(row3->GetPropertyObjAt(2, CVokDocRowObj::keyProperty)->GetValue(), "3\"A");
    EXPECT_EQ(row3->GetPropertyObjAt(0, CVokDocRowObj::injectedProperty)->GetValue(), "D-8\nrev B");
    // Cells beyond the last column are dropped, not added as properties.
    EXPECT_EQ(row3->GetList(CVokDocRowObj::addedProperty)->GetCount(), 2);
    // A short line leaves the rest of its row as the header made it.
    CVokDocRowObj* row5 = Part()->GetRowObjAt(4);
    EXPECT_EQ(row5->GetPropertyObjAt(0, CVokDocRowObj::injectedProperty)->GetValue(), "");
    EXPECT_EQ(gridRow(*Rows(), 5), (std::vector<CString>{"SMD", "1000V", "5A", "", ""}));
    EXPECT_TRUE(Doc()->IsModified());
}

TEST_F(RowForms, CopyPutsAnHtmlTableBesideTheTextAndOwnCopiesPasteFromTheCellClipboard) {
    ShowRows();
    // The click and the two extensions select rows 1 and 2 in columns 1 and 2, which is the two by
    // two block expected in both formats.
    Click(Rows(), 1, 1);
    QTest::keyClick(FocusWidget(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(FocusWidget(), Qt::Key_Right, Qt::ShiftModifier);
    Pump();
    Command(ID_EDIT_COPY);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text().toStdString(), "SOD123\t100V\nSOD123\t200V\n");
    ASSERT_TRUE(data->hasHtml());
    EXPECT_EQ(data->html().toStdString(), "<table>\n<tr><td>SOD123</td><td>100V</td></tr>\n"
                                          "<tr><td>SOD123</td><td>200V</td></tr>\n</table>\n");
    CString text;
    // While the clipboard still holds the grid's own copy it does not count as foreign. Text set
    // from elsewhere does, and it comes back as it is, with its markup characters unchanged.
    EXPECT_FALSE(CGXGridCore::GetForeignClipboardText(text));
    QGuiApplication::clipboard()->setText("<b>&");
    ASSERT_TRUE(CGXGridCore::GetForeignClipboardText(text));
    EXPECT_EQ(text, "<b>&");
}

TEST_F(RowForms, FillDownCopiesTheFirstSelectedCellDownAndRenamesTheRows) {
    ShowRows();
    // The selection grows to rows 2 to 4 in columns 2 and 3, so the values copied down are 200V
    // and 1A from row 2.
    Click(Rows(), 2, 3);
    QTest::keyClick(FocusWidget(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(FocusWidget(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(FocusWidget(), Qt::Key_Left, Qt::ShiftModifier);
    Pump();
    // Ctrl+D, as the menu's accelerator.
    QTest::keyClick(FocusWidget(), Qt::Key_D, Qt::ControlModifier);
    Pump();
    // Row 4 had 600V and 2A, and only these two cells change. Its default name follows them, while
    // the row with its own name keeps it.
    EXPECT_EQ(gridRow(*Rows(), 4), (std::vector<CString>{"SMA", "200V", "1A", "D-600", "Ardent"}));
    EXPECT_EQ(gridRow(*Rows(), 3), (std::vector<CString>{"SMA", "200V", "1A", "D-400", "Ardent"}));
    EXPECT_EQ(rowNames(*Part()), (std::vector<CString>{kRow1, kRow2, kRow3, "DIODE_SMA-200V,1A"}));
    EXPECT_EQ(RowLabels(), rowNames(*Part()));
    EXPECT_EQ(Part()->GetRowObjAt(3)->GetPropertyObjAt(1, CVokDocRowObj::keyProperty)->GetValue(),
              "200V");
    EXPECT_TRUE(Doc()->IsModified());

    // One selected row has nothing below it to fill.
    Doc()->SetModifiedFlag(FALSE);
    Click(Rows(), 1, 2);
    Command(ID_VOK_FILL_DOWN);
    EXPECT_EQ(Rows()->GetValueRowCol(2, 2), "200V");
    EXPECT_FALSE(Doc()->IsModified());
}

TEST_F(RowForms, DeleteRemovesEverySelectedRowByButtonOrDelKey) {
    // Both ways of deleting must end in the same state, so the checks below the branch are shared.
    for (const bool button : {true, false}) {
        SCOPED_TRACE(button ? "Delete button" : "Del key");
        Reload();
        ShowRows();
        Click(Rows(), 2, 1);
        // Rows 2 and 3 are selected, so the first and the last row of the table remain.
        QTest::keyClick(FocusWidget(), Qt::Key_Down, Qt::ShiftModifier);
        Pump();
        if (button) {
            ClickButton(IDC_VOK_ROW_DELETE);
        } else {
            // Del takes whole rows only: Shift+Space widens the cells to them.
            QTest::keyClick(FocusWidget(), Qt::Key_Space, Qt::ShiftModifier);
            QTest::keyClick(FocusWidget(), Qt::Key_Delete);
            Pump();
        }
        EXPECT_EQ(rowNames(*Part()), (std::vector<CString>{kRow1, kRow4}));
        EXPECT_EQ(RowLabels(), rowNames(*Part()));
        ASSERT_EQ(Rows()->GetRowCount(), 2u);
        // The vector counts from 0, so this is column 2, VRRM, of the row that used to be the
        // fourth.
        EXPECT_EQ(gridRow(*Rows(), 2)[1], "600V");
        EXPECT_EQ(RowForm()->GetCurrentRow(), Part()->GetRowObjAt(0));
        EXPECT_TRUE(Doc()->IsModified());
    }
    // Del outside the part rows grid leaves the rows alone.
    Click(Added(), 1, 1);
    QTest::keyClick(FocusWidget(), Qt::Key_Delete);
    Pump();
    EXPECT_EQ(Part()->GetList(0)->GetCount(), 2);
}

// Ctrl+S while a cell is being typed into saves the typed text: the open edit ends first.
TEST_F(RowForms, SavingWithACellEditOpenSavesTheTypedText) {
    ShowRows();
    Click(Rows(), 1, 4);
    QTest::keyClicks(FocusWidget(), "D-777");
    Pump();
    // Makes sure that the text is still in an open editor when the save key comes; otherwise the
    // test would say nothing about unfinished edits.
    ASSERT_NE(qobject_cast<QLineEdit*>(FocusWidget()), nullptr) << "the cell editor is open";
    QTest::keyClick(FocusWidget(), Qt::Key_S, Qt::ControlModifier);
    Pump();
    EXPECT_FALSE(Rows()->IsEditing());
    EXPECT_EQ(
        Part()->GetRowObjAt(0)->GetPropertyObjAt(0, CVokDocRowObj::injectedProperty)->GetValue(),
        "D-777");
    // Read from the disk and not from the model, since a save that ran before the edit ended would
    // leave the old value in the file.
    std::ifstream saved(Doc()->GetPathName().str(), std::ios::binary);
    // The extra brackets around the first argument are needed: without them the line would declare
    // a function and not a string.
    const std::string text((std::istreambuf_iterator<char>(saved)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("'D-777'"), std::string::npos);
    EXPECT_FALSE(Doc()->IsModified());
}

} // namespace

namespace {

// Adds a click on a column heading and a check that compares the order in three places to the row
// forms fixture; each test still starts from the diode table.
class RowSort : public RowForms {
protected:
    void ClickHeader(ROWCOL nCol) {
        // Header sections count from 0, so grid column 2 is section 1. Its position is asked of
        // the header in viewport coordinates, so the click is right even when the grid is scrolled
        // sideways.
        QHeaderView* header = Rows()->GetGridView()->horizontalHeader();
        const int section = static_cast<int>(nCol) - 1;
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        Pump();
    }
    // The model's row order, the grid's and the tree's, which must agree.
    void ExpectOrder(const std::vector<CString>& names) {
        EXPECT_EQ(rowNames(*Part()), names);
        EXPECT_EQ(RowLabels(), names);
        ASSERT_EQ(Rows()->GetRowCount(), names.size());
        for (ROWCOL r = 1; r <= Rows()->GetRowCount(); ++r) {
            // Compares the objects themselves: a grid that showed the right names but kept its
            // rows tied to the old order would fail here.
            EXPECT_EQ(Rows()->GetRowObj(r), Part()->GetRowObjAt(static_cast<int>(r) - 1)) << r;
        }
    }
};

TEST_F(RowSort, AHeaderClickAndPartSortRowsSortTheCurrentColumnAsOneUndoableEdit) {
    ShowRows();
    Click(Rows(), 1, 1);
    // VRRM already stands ascending, so the first sort of it turns it round.
    ClickHeader(2);
    ExpectOrder({kRow4, kRow3, kRow2, kRow1});
    EXPECT_EQ(gridRow(*Rows(), 1), (std::vector<CString>{"SMA", "600V", "2A", "D-600", "Ardent"}));
    EXPECT_EQ(StatusText(), "Rows sorted by VRRM, descending");
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(Doc()->GetUndoHistory().GetUndoName(), "Sort Rows");
    // The row the user was on stays current, now in the last grid row of the sorted column.
    EXPECT_EQ(RowForm()->GetCurrentRow(), Part()->GetRowObjAt(3));
    ROWCOL nRow = 0;
    ROWCOL nCol = 0;
    Rows()->GetCurrentCell(nRow, nCol);
    EXPECT_EQ(nRow, 4u);
    EXPECT_EQ(nCol, 2u);
    EXPECT_EQ(ItemText(IDC_VOK_ROW_NAME), kRow1);
    EXPECT_EQ(Added()->GetValueRowCol(1, 1), "NOTE") << "the row half shows the current row";

    // The menu command sorts by the current column, and works from the tree too.
    Tree()->SetFocus();
    Pump();
    Command(ID_VOK_SORT_ROWS);
    ExpectOrder({kRow1, kRow2, kRow3, kRow4});

    // The two sorts are separate steps. The first undo brings back the descending order and the
    // second the order of the file, where the document counts as unmodified again.
    Command(ID_EDIT_UNDO);
    ExpectOrder({kRow4, kRow3, kRow2, kRow1});
    Command(ID_EDIT_UNDO);
    ExpectOrder({kRow1, kRow2, kRow3, kRow4});
    EXPECT_FALSE(Doc()->IsModified());

    // The file keeps the order the sort gave.
    Command(ID_EDIT_REDO);
    const std::string path = Path("sorted.vok");
    ASSERT_TRUE(Doc()->OnSaveDocument(path.c_str()));
    CVokPartList reread;
    ASSERT_EQ(reread.LoadFile(path.c_str()), 1);
    EXPECT_EQ(dumpModel(reread), dumpModel(Doc()->m_partList));
    // The names are checked against literals as well, since the two dumps would also agree if
    // neither list were sorted.
    EXPECT_EQ(rowNames(*VokAsPart(reread.GetObjAt(0, 0))),
              (std::vector<CString>{kRow4, kRow3, kRow2, kRow1}));
    VokDeleteAllParts(reread);
}

} // namespace
