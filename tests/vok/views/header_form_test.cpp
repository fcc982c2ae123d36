/*
 * Drives the header form of a part with real mouse and key events and checks what the edits do to
 * its three grids, the header's lists, the part's rows, the tree labels and the modified flag. A
 * test calls OpenHeader first, because the accessors for the form, its grids and the current part
 * all depend on the tree selection that it makes. The input helpers then act on a grid and pump
 * the message loop, after which the list helpers read the model and Cells reads what the grid
 * shows. Comparing the two sides is how most edits are verified.
 */
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "editor_test_env.h"
#include "grid/grid_view.h"
#include "vok/file/part_list.h"
#include "vok/grids/grid_clipboard.h"
#include "vok/grids/header_global_props_ctrl.h"
#include "vok/grids/header_injected_props_ctrl.h"
#include "vok/grids/header_key_props_ctrl.h"
#include "vok/model/hint_object.h"
#include "vok/model/model_delete.h"
#include "vok/resources/resource.h"
#include "vok/views/header_form_view.h"

namespace {

using Strings = std::vector<std::string>;

// Copies by length and not up to a terminator, so a stray zero character inside the text would
// show in a comparison.
std::string S(const CString& text) {
    return std::string(text.GetString(), static_cast<size_t>(text.GetLength()));
}

// One part whose row names are built from its two keys, with five injected properties and one
// global property.
const char* const kTable = R"(FILE_TYPE = MULTI_PHYS_TABLE;

PART 'P'
CLASS=IC

{=====}
:PACK | VALUE = A | B | C | D | E ;
{=====}
 'SMD' | '10K' = 'a1' | 'b1' | 'c1' | 'd1' | 'e1'
 'DIP' | '22K' = 'a2' | 'b2' | 'c2' | 'd2' | 'e2'

END_PART

END.
)";

// The fixture's own state is just a file counter. The accessors fetch the form, grids and part
// anew on each call, so they follow a changed selection, while a pointer a test has stored does
// not.
class HeaderForm : public EditorTest {
public:
    // Opens text as a table and selects the part's Header item.
    CVokDoc* OpenHeader(const std::string& text, const std::string& part = "P") {
        // MFC offers to save a modified document before it closes it; clearing the flag lets a
        // loop open its next table without that question.
        if (Doc() != nullptr) {
            Doc()->SetModifiedFlag(FALSE);
        }
        // A file of its own each time: opening the open file again only brings it forward.
        CVokDoc* doc = Open(WriteFile("table" + std::to_string(++m_nTables) + ".vok", text));
        // The method returns a value, so it cannot use a fatal assertion. It records the failure
        // and returns null, and the callers stop on that with ASSERT_NE.
        if (doc == nullptr) {
            ADD_FAILURE() << "the table was refused";
            return nullptr;
        }
        Select(part + "/Header");
        // Qt reports a focus widget only while one of the application's windows is active, and the
        // key helpers send their keys to that widget.
        Frame()->GetQWidget()->window()->activateWindow();
        Pump();
        return doc;
    }

    // Null while the pane shows another view, for example after the part itself is selected
    // instead of its Header item.
    CVokHeaderFormView* Form() const {
        return dynamic_cast<CVokHeaderFormView*>(Frame()->GetSplitterWnd()->GetPane(0, 1));
    }
    // Null when the header form is not shown or when the control is not a properties grid.
    CVokPropsCtrl* Grid(int nID) const {
        return Form() != nullptr ? dynamic_cast<CVokPropsCtrl*>(Form()->GetDlgItem(nID)) : nullptr;
    }
    CVokPropsCtrl* Keys() const { return Grid(IDC_VOK_KEY_GRID); }
    CVokPropsCtrl* Injected() const { return Grid(IDC_VOK_INJECTED_GRID); }
    CVokPropsCtrl* Globals() const { return Grid(IDC_VOK_GLOBAL_GRID); }
    // Follows the tree's selection, so Header and Row also refer to the part that is selected at
    // the time of the call.
    CVokDocPartObj* Part() const { return Tree()->GetCurrentPartObj(); }
    CVokDocHeaderObj* Header() const { return Part()->GetHeaderObj(); }
    CVokDocRowObj* Row(int i) const { return Part()->GetRowObjAt(i); }

    // Names (or values) of a header list.
    Strings HeaderList(int nList, bool bValues = false) const {
        Strings out;
        // The position of the walk is kept in the header, per list. It has to be reset before the
        // first GetNext, and two walks over the same list must not be nested.
        Header()->InitIteration(nList);
        while (CVokPropertyObj* p = VokAsProperty(Header()->GetNext(nList))) {
            out.emplace_back(bValues ? p->GetValue() : p->GetName());
        }
        return out;
    }
    // "NAME=value" of each property in a row's list.
    Strings RowList(int i, CVokDocRowObj::propertyKind kind) const {
        Strings out;
        // For row 0 of kTable and the key kind the result is "PACK=SMD" and "VALUE=10K". The walk
        // position lives in the row, as it does in the header for HeaderList.
        CVokDocRowObj* row = Row(i);
        row->InitPropertyIteration(kind);
        while (CVokPropertyObj* p = row->GetNextProperty(kind)) {
            out.push_back(std::string(p->GetName()) + "=" + std::string(p->GetValue()));
        }
        return out;
    }
    // Reads the names from the model, whereas RowLabels reads the tree. Tests compare the two to
    // see that the tree was refreshed after a rename.
    Strings RowNames() const {
        Strings out;
        Part()->InitRowIteration();
        while (CVokDocRowObj* row = Part()->GetNextRow()) {
            out.emplace_back(row->GetName());
        }
        return out;
    }
    // The path is fixed to part P, so this works with tables that name their part so, as kTable
    // does.
    Strings RowLabels() const {
        Strings out;
        for (const CString& label : Labels(Item("P/Part Rows"))) {
            out.emplace_back(label);
        }
        return out;
    }
    // Gives the text as the grid shows it, from column 1 on, since column 0 is hidden. It can
    // differ from the model, as with the defaults shown on an empty key row.
    Strings Cells(CVokPropsCtrl* grid, ROWCOL nRow) const {
        Strings out;
        for (ROWCOL c = 1; c <= grid->GetColCount(); ++c) {
            out.emplace_back(grid->GetValueRowCol(nRow, c));
        }
        return out;
    }

    // An open cell editor holds the focus, so keys reach it and not the grid. The focus is not
    // checked to lie inside the given grid, hence a test clicks a cell there before it sends keys.
    static QWidget* FocusWidget(CVokPropsCtrl* grid) {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr ? focus : grid->GetGridView();
    }
    static void Click(CVokPropsCtrl* grid, ROWCOL r, ROWCOL c) {
        // A cell outside the visible part has no place to click, so it is scrolled in first. The
        // pump comes before CellRect is asked, so that the rectangle matches the scrolled view.
        grid->ScrollCellInView(r, c);
        Pump();
        CGXGridView* view = grid->GetGridView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->CellRect(r, c).center());
        Pump();
    }
    static void Key(CVokPropsCtrl* grid, int key, Qt::KeyboardModifiers mods = {}) {
        // The focus widget is looked up for each key, because Enter may open or close an editor
        // and so move the focus between two calls.
        QTest::keyClick(FocusWidget(grid), static_cast<Qt::Key>(key), mods);
        Pump();
    }
    // Clicks the cell, types text into it and presses Enter.
    static void TypeInto(CVokPropsCtrl* grid, ROWCOL r, ROWCOL c, const char* text) {
        // The text is typed straight onto the current cell. The tests use this on empty cells and
        // take Retype where a cell already holds text that has to be replaced.
        Click(grid, r, c);
        QTest::keyClicks(FocusWidget(grid), QString::fromUtf8(text));
        Key(grid, Qt::Key_Return);
    }
    // Opens the cell's editor on its text (Enter), selects all of it and types text over it.
    static void Retype(CVokPropsCtrl* grid, ROWCOL r, ROWCOL c, const char* text) {
        Click(grid, r, c);
        Key(grid, Qt::Key_Return);
        // The editor must already be open here: in a grid that is not editing, Ctrl+A selects all
        // cells instead of the text.
        Key(grid, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(FocusWidget(grid), QString::fromUtf8(text));
        Key(grid, Qt::Key_Return);
    }
    // Picks a choice of a Yes/No cell by typing its first letter.
    static void Choose(CVokPropsCtrl* grid, ROWCOL r, ROWCOL c, const char* choice) {
        Click(grid, r, c);
        // Just the first letter is sent, Y or N, which is enough because the two choices differ in
        // it.
        QTest::keyClicks(FocusWidget(grid), QString(QChar(choice[0])));
        Key(grid, Qt::Key_Return);
    }
    // A click acts on the row that is current in the grid, so tests click a cell before they press
    // Delete. The assertion leaves this method alone; the calling test carries on.
    void Button(int nID) {
        auto* button = qobject_cast<QPushButton*>(Form()->GetDlgItem(nID)->GetQWidget());
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        Pump();
    }

    // Gives table1.vok, table2.vok and so on, so a test that opens several tables gets a new name
    // for each.
    int m_nTables = 0;
};

// First checks contents and layout, then that the same layout is there when the form is shown
// again, and last that a new window builds it anew.
TEST_F(HeaderForm, ShowsTheThreeListsInGridsLaidOutOnce) {
    ASSERT_NE(OpenHeader(kTable), nullptr);
    ASSERT_NE(Form(), nullptr);
    Picture(Frame(), "header-form");
    struct Case {
        CVokPropsCtrl* grid;
        Strings headers;
        std::vector<int> widths;
        Strings firstRow;
    };
    const Case cases[] = {
        {Keys(),
         {"Name", "Optional", "Value", "Add As Phys"},
         {100, 75, 100, 75},
         {"PACK", "No", "", "No"}},
        {Injected(), {"Name", "Value"}, {175, 175}, {"A", ""}},
        {Globals(), {"Name", "Value"}, {175, 175}, {"CLASS", "IC"}},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.grid, nullptr);
        SCOPED_TRACE(c.headers.size());
        // Fifteen rows are there however few properties the header has: two keys, five injected
        // and one global in kTable. The spare rows are where new properties are typed.
        EXPECT_EQ(c.grid->GetRowCount(), 15u);
        ASSERT_EQ(c.grid->GetColCount(), c.headers.size());
        EXPECT_TRUE(c.grid->IsColHidden(0));
        for (ROWCOL col = 1; col <= c.grid->GetColCount(); ++col) {
            // Row 0 holds the column titles, and grid columns count from 1 while the expected
            // lists count from 0.
            EXPECT_EQ(S(c.grid->GetValueRowCol(0, col)), c.headers[col - 1]);
            // The normal width is the one before columns are stretched to the pane; GetColWidth,
            // which the layout tests use, gives the wider result.
            EXPECT_EQ(c.grid->GetNormalColWidth(col), c.widths[col - 1]);
        }
        EXPECT_EQ(Cells(c.grid, 1), c.firstRow);
        EXPECT_TRUE(c.grid->GetAutoScrollMode());
    }
    EXPECT_EQ(Cells(Keys(), 2), (Strings{"VALUE", "No", "", "No"}));
    EXPECT_EQ(Cells(Injected(), 5), (Strings{"E", ""}));
    EXPECT_EQ(Cells(Injected(), 6), (Strings{"", ""}));
    EXPECT_TRUE(Keys()->isInitialized());
    // Looks at the first and last of the fifteen rows in both flag columns, so a range set one row
    // or column short would be noticed.
    for (ROWCOL r : {1u, 15u}) {
        for (ROWCOL c : {2u, 4u}) {
            EXPECT_EQ(Keys()->GetControl(r, c), Keys()->GetRegisteredControl(yesNoControlId));
            CGXStyle style;
            Keys()->GetStyleRowCol(r, c, style);
            EXPECT_EQ(style.GetChoiceListRef(), "No\nYes\n");
        }
    }
    // The counterpart: a name cell must not have the Yes/No control.
    EXPECT_NE(Keys()->GetControl(1, 1), Keys()->GetRegisteredControl(yesNoControlId));
    auto* combo = static_cast<CGXComboBoxWnd*>(Keys()->GetRegisteredControl(yesNoControlId));
    EXPECT_EQ(combo->GetDlgCtrlID(), 18010u);

    // Another part reuses the grids and their layout.
    Select("P");
    // With the part selected the pane holds another view, so no grid accessor may be used until
    // the Header item is selected again.
    EXPECT_EQ(Form(), nullptr);
    Select("P/Header");
    EXPECT_EQ(Keys()->GetRowCount(), 15u);
    EXPECT_EQ(Keys()->GetControl(3, 2), Keys()->GetRegisteredControl(yesNoControlId));
    EXPECT_FALSE(Doc()->IsModified()) << "showing the form changes nothing";

    // A new editor window gets header grids of its own, laid out again.
    TheEditorApp().CloseAllDocuments(FALSE);
    Pump();
    ASSERT_NE(OpenHeader(kTable), nullptr);
    ASSERT_EQ(Keys()->GetColCount(), 4u);
    EXPECT_EQ(S(Keys()->GetValueRowCol(0, 4)), "Add As Phys");
    EXPECT_EQ(Keys()->GetControl(1, 2), Keys()->GetRegisteredControl(yesNoControlId));
    EXPECT_EQ(Cells(Injected(), 1), (Strings{"A", ""}));
}

// Runs the form over the example tables, with the header's own global list as the expected
// content, so the test needs no copy of their data.
TEST_F(HeaderForm, EveryExampleShowsItsHeader) {
    for (const char* name : {"resistors.vok", "capacitors.vok", "ic.vok"}) {
        SCOPED_TRACE(name);
        CVokDoc* doc = Open(Example(name));
        ASSERT_NE(doc, nullptr);
        // The walk over the parts keeps its position in m_partList, so nothing in the loop body
        // may restart that list.
        doc->m_partList.InitIteration(0);
        while (CVokDocPartObj* part = VokAsPart(doc->m_partList.GetNext(0))) {
            Select(std::string(part->GetName()) + "/Header");
            ASSERT_NE(Form(), nullptr);
            // Counts the grid rows in step with the list and ends one past the last property,
            // where the name cell must be empty: nothing may follow the header's globals.
            ROWCOL row = 1;
            part->GetHeaderObj()->InitIteration(CVokDocHeaderObj::globalList);
            while (CVokPropertyObj* p =
                       VokAsProperty(part->GetHeaderObj()->GetNext(CVokDocHeaderObj::globalList))) {
                EXPECT_EQ(Cells(Globals(), row++), (Strings{S(p->GetName()), S(p->GetValue())}));
            }
            EXPECT_EQ(Globals()->GetValueRowCol(row, 1), "");
        }
        Picture(Frame(), (std::string("header-") + name).c_str());
    }
}

TEST_F(HeaderForm, MovingOntoAnEmptyKeyRowShowsTheDefaultsAndLeavingItDropsThem) {
    ASSERT_NE(OpenHeader(kTable), nullptr);
    // Keys fill rows 1 and 2, so row 4 is empty; making it current shows "Yes" for Optional and
    // "No" for Add As Phys without creating a key.
    Click(Keys(), 4, 1);
    EXPECT_EQ(Cells(Keys(), 4), (Strings{"", "Yes", "", "No"}));
    Key(Keys(), Qt::Key_Return);
    ASSERT_TRUE(Keys()->IsEditing());
    // The first Enter opened the editor and this one ends it with no text entered. The defaults
    // have to vanish again, or an untouched row would look like a key.
    Key(Keys(), Qt::Key_Return);
    EXPECT_EQ(Cells(Keys(), 4), (Strings{"", "", "", ""}));
    EXPECT_FALSE(Doc()->IsModified());
    Choose(Keys(), 5, 2, "No");
    EXPECT_EQ(Cells(Keys(), 5), (Strings{"", "", "", ""})) << "a flag alone makes no key";
    EXPECT_EQ(HeaderList(CVokDocHeaderObj::keyList), (Strings{"PACK", "VALUE"}));
}

// A new key can start from its name or from its value. Either way the header gets a third key, and
// the rows get a property of the same name and value.
TEST_F(HeaderForm, ANewKeyReachesEveryRow) {
    struct Case {
        const char* name;
        ROWCOL col;
        const char* typed;
        std::string key;
        std::string value;
        int isOptional;
    };
    const Case cases[] = {
        {"name trimmed and upper-cased", 1, "  tol ", "TOL", "", 1},
        {"a value without a name", 3, " 5% ", "", "5%", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(OpenHeader(kTable), nullptr);
        const Strings labels = RowLabels();
        // Row 3 is the first empty one, so the new key takes index 2 in the header's list and in
        // the rows' lists.
        TypeInto(Keys(), 3, c.col, c.typed);
        ASSERT_EQ(Header()->GetList(CVokDocHeaderObj::keyList)->GetCount(), 3);
        auto* key = VokAsProperty(Header()->GetObjAt(2, CVokDocHeaderObj::keyList));
        EXPECT_EQ(S(key->GetName()), c.key);
        EXPECT_EQ(S(key->GetValue()), c.value);
        EXPECT_EQ(key->IsValueOptional(), c.isOptional);
        EXPECT_EQ(key->IsAddAsPhys(), 0);
        // The header's key has no parent, while the property in each row points to that row. They
        // are separate objects, so a change to one does not reach the other by itself.
        EXPECT_EQ(key->GetParent(), nullptr);
        EXPECT_EQ(S(Keys()->GetValueRowCol(3, 1)), c.key);
        for (int i = 0; i < 2; ++i) {
            // New properties go to the end of the list: "TOL=" in the first case and "=5%" in the
            // second.
            EXPECT_EQ(RowList(i, CVokDocRowObj::keyProperty).back(), c.key + "=" + c.value);
            EXPECT_EQ(Row(i)->GetPropertyObjAt(2, CVokDocRowObj::keyProperty)->GetParent(), Row(i));
        }
        // The rows were renamed with the new key: its value, when it has one, joins the names.
        EXPECT_EQ(RowLabels(), RowNames());
        // A key without a value adds nothing to a row's name, so the labels taken before the edit
        // must still hold.
        if (c.value.empty()) {
            EXPECT_EQ(RowNames(), labels);
        }
        EXPECT_TRUE(Doc()->IsModified());
    }
}

TEST_F(HeaderForm, AKeyRenameReachesEveryRowAndRenamesTheRowsBuiltFromIt) {
    ASSERT_NE(OpenHeader(kTable), nullptr);
    // Gives the second row a name of its own through its subtype. Names are built from key values
    // and not key names, so "P_SMD-10K" reads the same after the rename, and "MINE" is what proves
    // that names were rebuilt.
    Row(1)->SetSubType(CVokDocRowObj::subTypeName);
    Row(1)->SetSubString("MINE");
    Retype(Keys(), 1, 1, " pack_type");
    EXPECT_EQ(HeaderList(CVokDocHeaderObj::keyList), (Strings{"PACK_TYPE", "VALUE"}));
    EXPECT_EQ(RowList(0, CVokDocRowObj::keyProperty), (Strings{"PACK_TYPE=SMD", "VALUE=10K"}));
    EXPECT_EQ(RowList(1, CVokDocRowObj::keyProperty), (Strings{"PACK_TYPE=DIP", "VALUE=22K"}));
    EXPECT_EQ(RowNames(), (Strings{"P_SMD-10K", "MINE"}));
    EXPECT_EQ(RowLabels(), RowNames()) << "the tree follows the rename";
    EXPECT_TRUE(Doc()->IsModified());

    // The same name in other letter case is the same name once upper-cased: nothing is renamed.
    Row(0)->SetName(CString("RENAMED ELSEWHERE"));
    // The name just set by hand is a marker: rebuilding the row names would replace it with
    // "P_SMD-10K", so its survival shows that no rename ran.
    Retype(Keys(), 1, 1, "Pack_Type");
    EXPECT_EQ(Keys()->GetValueRowCol(1, 1), "PACK_TYPE");
    EXPECT_EQ(RowNames(), (Strings{"RENAMED ELSEWHERE", "MINE"}));
}

TEST_F(HeaderForm, KeyFlagsAndValueStayInTheHeader) {
    ASSERT_NE(OpenHeader(kTable), nullptr);
    Choose(Keys(), 2, 2, "Yes");
    TypeInto(Keys(), 2, 3, "1K");
    // Grid rows count from 1 and list positions from 0, so the key in grid row 2 is at index 1.
    auto* value = VokAsProperty(Header()->GetObjAt(1, CVokDocHeaderObj::keyList));
    EXPECT_EQ(value->IsValueOptional(), 1);
    EXPECT_EQ(value->GetValue(), "1K");
    // The header's value "1K" is separate from the rows' own values, which stay at "10K" for the
    // first row.
    EXPECT_EQ(RowList(0, CVokDocRowObj::keyProperty), (Strings{"PACK=SMD", "VALUE=10K"}));
    EXPECT_TRUE(Doc()->IsModified());
}

TEST_F(HeaderForm, AddAsPhysCopiesTheKeyIntoTheInjectedGridAndTheRows) {
    ASSERT_NE(OpenHeader(kTable), nullptr);
    // The value is set before the flag so that the copy has something to carry: the header's copy
    // gets "1K", while the rows get the name with an empty value.
    TypeInto(Keys(), 2, 3, "1K");
    Choose(Keys(), 2, 4, "Yes");
    EXPECT_EQ(HeaderList(CVokDocHeaderObj::injectedList),
              (Strings{"A", "B", "C", "D", "E", "VALUE"}));
    EXPECT_EQ(HeaderList(CVokDocHeaderObj::injectedList, true).back(), "1K");
    // A to E take rows 1 to 5 of the injected grid, so the copy lands in row 6, the first empty
    // one.
    EXPECT_EQ(Cells(Injected(), 6), (Strings{"VALUE", "1K"}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(RowList(i, CVokDocRowObj::injectedProperty).back(), "VALUE=");
    }
    // The flag itself is not changed by the edit, and choosing No removes nothing.
    EXPECT_EQ(VokAsProperty(Header()->GetObjAt(1, CVokDocHeaderObj::keyList))->IsAddAsPhys(), 0);
    Choose(Keys(), 2, 4, "No");
    // Five properties and the copy make six, and the count stays there after choosing No.
    EXPECT_EQ(Header()->GetList(CVokDocHeaderObj::injectedList)->GetCount(), 6);
}

// The copy has the key's name, which the reader refuses twice in a header: the status bar says
// so at once and the copy's name cell is in edit, so that the user can rename it there.
TEST_F(HeaderForm, AddAsPhysSaysTheCopyNeedsANameAndOffersItForRenaming) {
    ASSERT_NE(OpenHeader(kTable), nullptr);
    Choose(Keys(), 2, 4, "Yes");
    Pump();
    const CString status = Frame()->GetStatusBar()->GetPaneText(0);
    // Find returns -1 when the text is absent. The quoted name is looked for and not the whole
    // message, so its wording may change.
    EXPECT_NE(status.Find("'VALUE'"), -1) << status.GetString();
    ROWCOL row = 0;
    ROWCOL col = 0;
    ASSERT_TRUE(Injected()->GetEditingCell(row, col)) << "the copy's name is in edit";
    // Row 6 is the copy, after A to E, and column 1 is its name.
    EXPECT_EQ(std::make_pair(row, col), std::make_pair(ROWCOL{6}, ROWCOL{1}));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // The editor is already open, so keys go straight to it. Retype would click the cell first and
    // so not show that the offered editor can be used as it is.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "VALUE_PHYS");
    QTest::keyClick(editor, Qt::Key_Return);
    Pump();
    EXPECT_EQ(HeaderList(CVokDocHeaderObj::injectedList).back(), "VALUE_PHYS");
    EXPECT_EQ(RowList(1, CVokDocRowObj::injectedProperty).back(), "VALUE_PHYS=");
    // Renaming the copy must leave the key it came from alone.
    EXPECT_EQ(HeaderList(CVokDocHeaderObj::keyList), (Strings{"PACK", "VALUE"}));
}

// Sixteen further properties on top of the five make 21, more than the fifteen rows a grid starts
// with, so no empty row is left for the copy.
TEST_F(HeaderForm, AddAsPhysAppendsAnInjectedRowWhenEveryRowHoldsAProperty) {
    std::string table = kTable;
    std::string names;
    std::string values;
    for (int i = 0; i < 16; ++i) {
        names += " | I" + std::to_string(i);
        values += " | 'v'";
    }
    // The first " ;" in the table ends the line of column names, so the new names go in before it.
    table.replace(table.find(" ;"), 2, names + " ;");
    // The four characters of 'e1' are skipped, which appends the sixteen values to the first row;
    // the second row gets as many, because each name needs a value in each row.
    table.replace(table.find("'e1'") + 4, 0, values);
    table.replace(table.find("'e2'") + 4, 0, values);
    ASSERT_NE(OpenHeader(table), nullptr);
    ASSERT_EQ(Injected()->GetRowCount(), 21u);
    Choose(Keys(), 1, 4, "Yes");
    // With all 21 rows taken the grid has to grow by one, and the copy of PACK goes into the new
    // row 22.
    EXPECT_EQ(Injected()->GetRowCount(), 22u);
    EXPECT_EQ(Cells(Injected(), 22), (Strings{"PACK", ""}));
    EXPECT_EQ(HeaderList(CVokDocHeaderObj::injectedList).back(), "PACK");
}

TEST_F(HeaderForm, InjectedAndGlobalPropertiesAreEditedInTheirLists) {
    ASSERT_NE(OpenHeader(kTable), nullptr);
    // A new name is trimmed and put in upper case. It is entered before the value, and both edits
    // go to the same property, as the two checks on the end of the list show.
    TypeInto(Injected(), 6, 1, "  maker ");
    TypeInto(Injected(), 6, 2, "ACME");
    EXPECT_EQ(HeaderList(CVokDocHeaderObj::injectedList).back(), "MAKER");
    EXPECT_EQ(HeaderList(CVokDocHeaderObj::injectedList, true).back(), "ACME");
    EXPECT_EQ(RowList(1, CVokDocRowObj::injectedProperty).back(), "MAKER=")
        << "the value reaches the header only";

    // A rename keeps the letter case typed and reaches the rows; a value stays in the header.
    Retype(Injected(), 1, 1, " alpha ");
    Retype(Injected(), 1, 2, "x");
    EXPECT_EQ(HeaderList(CVokDocHeaderObj::injectedList).front(), "alpha");
    // The rows take the new name but keep their own values, "a1" and "a2"; the header's value "x"
    // does not replace them.
    EXPECT_EQ(RowList(0, CVokDocRowObj::injectedProperty).front(), "alpha=a1");
    EXPECT_EQ(RowList(1, CVokDocRowObj::injectedProperty).front(), "alpha=a2");

    TypeInto(Globals(), 2, 1, "note");
    Retype(Globals(), 1, 2, "PASSIVE");
    EXPECT_EQ(HeaderList(CVokDocHeaderObj::globalList), (Strings{"CLASS", "NOTE"}));
    EXPECT_EQ(HeaderList(CVokDocHeaderObj::globalList, true), (Strings{"PASSIVE", ""}));
    // Global properties belong to the header alone, so adding NOTE must leave the row's list of
    // added properties empty.
    EXPECT_EQ(Row(0)->GetList(CVokDocRowObj::addedProperty)->GetCount(), 0);
}

TEST_F(HeaderForm, DeletingTheThirdOfFiveInjectedPropertiesRemovesTheThirdValueOfEveryRow) {
    ASSERT_NE(OpenHeader(kTable), nullptr);
    // The click makes row 3 current, and the value column serves as well as the name, since Delete
    // works on the row.
    Click(Injected(), 3, 2);
    Button(IDC_VOK_INJECTED_DELETE);
    EXPECT_EQ(HeaderList(CVokDocHeaderObj::injectedList), (Strings{"A", "B", "D", "E"}));
    EXPECT_EQ(RowList(0, CVokDocRowObj::injectedProperty),
              (Strings{"A=a1", "B=b1", "D=d1", "E=e1"}));
    EXPECT_EQ(RowList(1, CVokDocRowObj::injectedProperty),
              (Strings{"A=a2", "B=b2", "D=d2", "E=e2"}));
    // The deleted property leaves a gap in the grid although the list closes up. From here on a
    // grid row number no longer gives the list position: D is in row 4 but at index 2.
    EXPECT_EQ(Cells(Injected(), 3), (Strings{"", ""}));
    EXPECT_EQ(Cells(Injected(), 4), (Strings{"D", ""}));
    EXPECT_EQ(Cells(Injected(), 5), (Strings{"E", ""}));
    EXPECT_TRUE(Doc()->IsModified());
    // The emptied row takes a new property that the rows get at the end of their lists.
    TypeInto(Injected(), 3, 1, "f");
    // Filling the gap in row 3 does not put the property third in the rows' lists; it goes last
    // there.
    EXPECT_EQ(RowList(0, CVokDocRowObj::injectedProperty).back(), "F=");
}

// Presses Add and Delete for each grid with an empty row current. Add gives one more row, and
// Delete leaves the row count as it was.
TEST_F(HeaderForm, ButtonsAddRowsAndDeleteTheCurrentOne) {
    struct Case {
        int button;
        int grid;
        int addedRows;
    };
    const Case cases[] = {
        {IDC_VOK_KEY_ADD, IDC_VOK_KEY_GRID, 1},
        {IDC_VOK_KEY_DELETE, IDC_VOK_KEY_GRID, 0},
        {IDC_VOK_INJECTED_ADD, IDC_VOK_INJECTED_GRID, 1},
        {IDC_VOK_INJECTED_DELETE, IDC_VOK_INJECTED_GRID, 0},
        {IDC_VOK_GLOBAL_ADD, IDC_VOK_GLOBAL_GRID, 1},
        {IDC_VOK_GLOBAL_DELETE, IDC_VOK_GLOBAL_GRID, 0},
    };
    ASSERT_NE(OpenHeader(kTable), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Doc()->SetModifiedFlag(FALSE);
        CVokPropsCtrl* grid = Grid(c.grid);
        // Row 10 is empty in all three grids, since the longest list holds five properties.
        // Neither button may then touch the model, which the cleared modified flag shows.
        Click(grid, 10, 1);
        const ROWCOL rows = grid->GetRowCount();
        Button(c.button);
        EXPECT_EQ(grid->GetRowCount(), rows + c.addedRows);
        EXPECT_FALSE(Doc()->IsModified()) << "the current cell is on an empty row";
    }
    // Row 16 came from the Add button and lies beyond the first fifteen, so its Yes/No control
    // must have been set when the row was added.
    EXPECT_EQ(Keys()->GetControl(16, 4), Keys()->GetRegisteredControl(yesNoControlId))
        << "an added key row has the Yes/No lists";
}

TEST_F(HeaderForm, DeletingAKeyTakesItFromEveryRowAndLeavesTheRowNames) {
    ASSERT_NE(OpenHeader(kTable), nullptr);
    const Strings names = RowNames();
    // The pointer is taken before the deletion, so that the property can be read once it has left
    // the row. Removing a property unlinks it without destroying it.
    CVokPropertyObj* rowKey = Row(0)->GetPropertyObjAt(0, CVokDocRowObj::keyProperty);
    Click(Keys(), 1, 3);
    Button(IDC_VOK_KEY_DELETE);
    EXPECT_EQ(HeaderList(CVokDocHeaderObj::keyList), (Strings{"VALUE"}));
    EXPECT_EQ(RowList(0, CVokDocRowObj::keyProperty), (Strings{"VALUE=10K"}));
    EXPECT_EQ(RowList(1, CVokDocRowObj::keyProperty), (Strings{"VALUE=22K"}));
    // The names still contain "SMD" and "DIP" although the PACK key is gone: a deletion does not
    // rebuild them as a key rename does.
    EXPECT_EQ(RowNames(), names);
    EXPECT_EQ(RowLabels(), names);
    EXPECT_EQ(Cells(Keys(), 1), (Strings{"", "", "", ""}));
    // The emptied row must keep its Yes/No control, because a new key can be typed into it.
    EXPECT_EQ(Keys()->GetControl(1, 2), Keys()->GetRegisteredControl(yesNoControlId));
    EXPECT_EQ(rowKey->GetName(), "PACK") << "an unlinked property stays intact";
    EXPECT_TRUE(Doc()->IsModified());
}

// Opens and closes the editor on a name and a value cell of each grid without typing. Committing
// the text that is already there must not count as a change.
TEST_F(HeaderForm, AnEditThatChangesNothingLeavesTheDocumentUnmodified) {
    struct Case {
        int grid;
        ROWCOL row;
        ROWCOL col;
    };
    const Case cases[] = {
        {IDC_VOK_KEY_GRID, 1, 1},      {IDC_VOK_KEY_GRID, 2, 3},    {IDC_VOK_INJECTED_GRID, 2, 1},
        {IDC_VOK_INJECTED_GRID, 2, 2}, {IDC_VOK_GLOBAL_GRID, 1, 1}, {IDC_VOK_GLOBAL_GRID, 1, 2},
    };
    ASSERT_NE(OpenHeader(kTable), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.grid << " " << c.row << "," << c.col);
        CVokPropsCtrl* grid = Grid(c.grid);
        const Strings before = Cells(grid, c.row);
        Click(grid, c.row, c.col);
        Key(grid, Qt::Key_F2);
        ASSERT_TRUE(grid->IsEditing()) << "F2 edits the cell; renaming is the tree's";
        Key(grid, Qt::Key_Return);
        EXPECT_EQ(Cells(grid, c.row), before);
        EXPECT_FALSE(Doc()->IsModified());
    }
    // The flag cells through their lists: the choice the cell already holds.
    Choose(Keys(), 1, 2, "No");
    Choose(Keys(), 1, 4, "No");
    EXPECT_FALSE(Doc()->IsModified());
}

TEST_F(HeaderForm, APartWithTwentyKeysShowsTheRowsBeyondFifteenAsPlainCells) {
    std::string names;
    std::string values;
    // Builds "K0 | K1 | K2" and so on for the names and "'0' | '1' | '2'" for the values; the
    // first item gets no separator, so there is one fewer bar than keys.
    for (int i = 0; i < 20; ++i) {
        names += (i == 0 ? "" : " | ") + std::string("K") + std::to_string(i);
        values += (i == 0 ? "" : " | ") + std::string("'") + std::to_string(i) + "'";
    }
    const std::string table = "FILE_TYPE = MULTI_PHYS_TABLE;\n\nPART 'P'\n\n{=====}\n:" + names +
                              " = A ;\n{=====}\n " + values + " = 'a'\n\nEND_PART\n\nEND.\n";
    ASSERT_NE(OpenHeader(table), nullptr);
    // The grid has grown to hold all twenty keys, and K19 is in row 20.
    EXPECT_EQ(Cells(Keys(), 20), (Strings{"K19", "No", "", "No"}));
    CGXControl* yesNo = Keys()->GetRegisteredControl(yesNoControlId);
    // Row 15 is the last with the Yes/No control; rows 16 to 20, which were added by filling the
    // grid, show the same texts in ordinary cells.
    EXPECT_EQ(Keys()->GetControl(15, 2), yesNo);
    for (ROWCOL r = 16; r <= 20; ++r) {
        EXPECT_NE(Keys()->GetControl(r, 2), yesNo) << r;
        EXPECT_NE(Keys()->GetControl(r, 4), yesNo) << r;
    }
    Picture(Frame(), "header-twenty-keys");
}

TEST_F(HeaderForm, TheGridsFollowThePaneWidthButNeverShrinkBelowTheirFirstWidth) {
    ASSERT_NE(OpenHeader(kTable), nullptr);
    CVokHeaderFormView* form = Form();
    // A control's rectangle relative to the form's window.
    auto rectOf = [&](int nID) {
        CRect outer;
        form->GetWindowRect(&outer);
        CRect rect;
        form->GetDlgItem(nID)->GetWindowRect(&rect);
        // Relative to the form's window, a control's top still moves when the form scrolls. The
        // checks below therefore compare differences between tops and not the tops themselves.
        rect.OffsetRect(-outer.left, -outer.top);
        return rect;
    };
    // These are dialog units, 281 wide; mapped to pixels they give the least width a grid may
    // have.
    CRect templateGrid(16, 19, 297, 104);
    form->MapDialogRect(&templateGrid);
    const CRect first = rectOf(IDC_VOK_KEY_GRID);
    std::map<int, CRect> firsts;
    for (int nID : {IDC_VOK_KEY_GRID, IDC_VOK_INJECTED_GRID, IDC_VOK_GLOBAL_GRID}) {
        firsts[nID] = rectOf(nID);
    }
    const CRect button = rectOf(IDC_VOK_GLOBAL_DELETE);
    // Measured from the top of the grid to the top of the button, so it includes the grid's
    // height, which is taken off again in the check.
    const int buttonBelowGrid = rectOf(IDC_VOK_KEY_ADD).top - first.top;
    struct Case {
        const char* name;
        int frameWidth;
        int scrolledDown; // pixels the form is scrolled before the resize
    };
    // The order matters: each case starts from the layout the last one left, and the default width
    // comes back at the end to follow the scrolled case.
    const Case cases[] = {
        {"wide", 1400, 0},     {"default", 700, 0}, {"narrow", 420, 0},
        {"scrolled", 900, 60}, {"default", 700, 0},
    };
    int lastWidth = first.Width();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->ScrollToPosition(CPoint(0, c.scrolledDown));
        Pump();
        Frame()->MoveWindow(0, 0, c.frameWidth, 650, TRUE);
        Pump();
        CRect outer;
        form->GetWindowRect(&outer);
        // Decides which rule the grids follow in this case: as wide as the pane allows, or
        // unchanged because the pane is narrower than the template's grid.
        const bool fits = outer.Width() >= templateGrid.Width();
        for (int nID : {IDC_VOK_KEY_GRID, IDC_VOK_INJECTED_GRID, IDC_VOK_GLOBAL_GRID}) {
            const CRect grid = rectOf(nID);
            EXPECT_EQ(grid.left, first.left);
            // Heights follow the pane's height (FormLayout), the three grids alike (their
            // template heights differ by the rounding of dialog units).
            EXPECT_NEAR(grid.Height(), rectOf(IDC_VOK_KEY_GRID).Height(), 2);
            // When the pane is wide enough, the grid ends 20 pixels before the form's right edge;
            // otherwise it keeps the width it had in the previous case.
            EXPECT_EQ(fits ? outer.Width() - grid.right : grid.Width(), fits ? 20 : lastWidth)
                << nID;
            EXPECT_GE(grid.Width(), templateGrid.Width());
        }
        lastWidth = rectOf(IDC_VOK_KEY_GRID).Width();
        // Both sides are the gap between grid and button. With a first grid from 30 to 170 and its
        // button at 176, the distance is 146, less the height of 140 leaves 6, and the gap must
        // still be 6 after a resize.
        EXPECT_EQ(rectOf(IDC_VOK_KEY_ADD).top - rectOf(IDC_VOK_KEY_GRID).bottom,
                  buttonBelowGrid - firsts[IDC_VOK_KEY_GRID].Height())
            << "the buttons stay under their grid";
        EXPECT_EQ(rectOf(IDC_VOK_GLOBAL_DELETE).left, button.left) << "buttons stay";
        EXPECT_EQ(rectOf(IDC_VOK_GLOBAL_DELETE).Width(), button.Width());
        EXPECT_GE(Keys()->GetColWidth(4), 75) << "the last column fills the grid";
        Picture(Frame(), (std::string("header-") + c.name).c_str());
    }
}

TEST_F(HeaderForm, MnemonicsTabAndAltTMoveTheFocus) {
    ASSERT_NE(OpenHeader(kTable), nullptr);
    // Puts the focus inside the form, so that the first Alt key is sent to a widget there.
    Click(Globals(), 1, 1);
    struct Case {
        Qt::Key key;
        int grid;
    };
    const Case cases[] = {
        {Qt::Key_K, IDC_VOK_KEY_GRID},
        {Qt::Key_I, IDC_VOK_INJECTED_GRID},
        {Qt::Key_G, IDC_VOK_GLOBAL_GRID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid);
        QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
        Pump();
        EXPECT_EQ(CWnd::GetFocus(), Grid(c.grid));
    }
    // Tab goes through the form in template order, labels left out.
    // Tab goes through the form in template order, labels left out; in a grid it moves the
    // current cell instead, so each grid ends a run.
    const std::vector<int> runs[] = {
        {IDC_VOK_KEY_ADD, IDC_VOK_KEY_DELETE, IDC_VOK_KEY_GRID},
        {IDC_VOK_INJECTED_ADD, IDC_VOK_INJECTED_DELETE, IDC_VOK_INJECTED_GRID},
        {IDC_VOK_GLOBAL_ADD, IDC_VOK_GLOBAL_DELETE, IDC_VOK_GLOBAL_GRID},
    };
    for (const std::vector<int>& run : runs) {
        Form()->GetDlgItem(run.front())->SetFocus();
        Pump();
        // Starts at 1 because the run's first control was given the focus directly; each Tab must
        // then reach the next entry.
        for (size_t i = 1; i < run.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            Pump();
            EXPECT_EQ(CWnd::GetFocus(), Form()->GetDlgItem(run[i])) << run[i];
        }
    }
    // A button's mnemonic presses it (a pressed button shows itself down for a moment first);
    // Add's belongs to the grid the keyboard is in.
    const ROWCOL injectedRows = Injected()->GetRowCount();
    const ROWCOL globalRows = Globals()->GetRowCount();
    // The last run ended in the global grid, so this Alt+A must add a row there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    // Waits for the row instead of pumping once, because the button acts a moment after the key.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Globals()->GetRowCount() == globalRows + 1; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::AltModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Injected()->GetRowCount() == injectedRows + 1; }));
    // Checked after the second Alt+A, to show that it went to the injected grid and did not add
    // another global row.
    EXPECT_EQ(Globals()->GetRowCount(), globalRows + 1);

    Click(Globals(), 1, 1);
    Key(Globals(), Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), TreeWidget());
}

TEST_F(HeaderForm, TheYesNoListOpensUnderItsCell) {
    ASSERT_NE(OpenHeader(kTable), nullptr);
    CGXGridView* view = Keys()->GetGridView();
    const QRect cell = view->CellRect(2, 4);
    // Clicks four pixels inside the cell's right edge, which opens the list, unlike the click in
    // the middle that Click makes.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      QPoint(cell.right() - 4, cell.center().y()));
    Pump();
    auto* combo = static_cast<CGXComboBoxWnd*>(Keys()->GetRegisteredControl(yesNoControlId));
    ASSERT_TRUE(combo->IsPopupOpen());
    QWidget* popup = combo->GetComboBox()->view()->window();
    const QPoint cellBottomLeft = view->viewport()->mapToGlobal(cell.bottomLeft());
    const QPoint popupTopLeft = popup->mapToGlobal(QPoint(0, 0));
    // Together with the next check this allows the list to start from one pixel above the cell's
    // bottom to four below it.
    EXPECT_GE(popupTopLeft.y(), cellBottomLeft.y() - 1) << "the list does not cover its cell";
    EXPECT_LE(popupTopLeft.y(), cellBottomLeft.y() + 4);
    EXPECT_NEAR(popupTopLeft.x(), cellBottomLeft.x(), 2);
    EXPECT_GE(popup->width(), cell.width() - 2);
    // The picture is made only when the environment variable names a folder, so an ordinary run
    // writes none.
    if (const char* folder = std::getenv("VOK_TEST_PICTURES")) {
        QWidget* window = Frame()->GetQWidget()->window();
        QImage image = window->grab().toImage();
        {
            // The list is a window of its own and is missing from the grabbed picture, so it is
            // painted in at its place. The inner block ends the painter before the image is saved.
            QPainter painter(&image);
            painter.drawPixmap(window->mapFromGlobal(popupTopLeft), popup->grab());
        }
        image.save(QString::fromLocal8Bit(folder) + "/header-dropdown.png");
    }
    // The first Escape goes to the open list and the second to whatever has the focus in the grid.
    QTest::keyClick(combo->GetComboBox()->view(), Qt::Key_Escape);
    Key(Keys(), Qt::Key_Escape);
}

// A row pasted from another part may hold fewer keys or injected values than its header.
TEST_F(HeaderForm, ChangesToAHeaderListSkipRowsThatAreShorterThanIt) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, so the fixture is
        // handed to them as an argument.
        void (*act)(HeaderForm&);
        Strings longRow;  // keys then injected of row 0
        Strings shortRow; // of row 1, which lacks the last key and the last injected value
    };
    const Case cases[] = {
        {"rename the last key",
         [](HeaderForm& t) { Retype(t.Keys(), 2, 1, "SIZE"); },
         {"PACK=SMD", "SIZE=10K", "A=a1", "B=b1", "C=c1", "D=d1", "E=e1"},
         {"PACK=DIP", "A=a2", "B=b2", "C=c2", "D=d2"}},
        {"delete the last key",
         [](HeaderForm& t) {
             Click(t.Keys(), 2, 1);
             t.Button(IDC_VOK_KEY_DELETE);
         },
         {"PACK=SMD", "A=a1", "B=b1", "C=c1", "D=d1", "E=e1"},
         {"PACK=DIP", "A=a2", "B=b2", "C=c2", "D=d2"}},
        {"rename the last injected property",
         [](HeaderForm& t) { Retype(t.Injected(), 5, 1, "F"); },
         {"PACK=SMD", "VALUE=10K", "A=a1", "B=b1", "C=c1", "D=d1", "F=e1"},
         {"PACK=DIP", "A=a2", "B=b2", "C=c2", "D=d2"}},
        {"delete the last injected property",
         [](HeaderForm& t) {
             Click(t.Injected(), 5, 1);
             t.Button(IDC_VOK_INJECTED_DELETE);
         },
         {"PACK=SMD", "VALUE=10K", "A=a1", "B=b1", "C=c1", "D=d1"},
         {"PACK=DIP", "A=a2", "B=b2", "C=c2", "D=d2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(OpenHeader(kTable), nullptr);
        CVokDocRowObj* row = Row(1);
        for (auto kind : {CVokDocRowObj::keyProperty, CVokDocRowObj::injectedProperty}) {
            // The pointer is fetched before the property is unlinked, since its position is gone
            // afterwards; it is then handed to the document to keep. Row 1 is left with one key
            // and four injected values.
            CVokPropertyObj* last = row->GetPropertyObjAt(row->GetList(kind)->GetCount() - 1, kind);
            row->DeletePropertyObj(row->GetList(kind)->GetCount() - 1, kind);
            Doc()->KeepUnlinkedProperty(last);
        }
        // The action works on the last position of a header list, index 1 for the keys and 4 for
        // the injected ones. The shortened row has no such position and must come out unchanged,
        // while row 0 follows the header.
        c.act(*this);
        auto both = [&](int i) {
            Strings out = RowList(i, CVokDocRowObj::keyProperty);
            for (const std::string& v : RowList(i, CVokDocRowObj::injectedProperty)) {
                out.push_back(v);
            }
            return out;
        };
        EXPECT_EQ(both(0), c.longRow);
        EXPECT_EQ(both(1), c.shortRow);
    }
}

// Another view or an undo may take a property out of the header while a grid still shows it.
TEST_F(HeaderForm, AGridRowWhosePropertyLeftTheHeaderIsNeverWrittenThrough) {
    struct Case {
        const char* name;
        int grid;
        int list;
        int kind; // the rows' list, or -1
        bool bDelete;
        Strings shownFirst; // the grid's row 1 afterwards: what was row 2
    };
    const Case cases[] = {
        {"key renamed",
         IDC_VOK_KEY_GRID,
         CVokDocHeaderObj::keyList,
         CVokDocRowObj::keyProperty,
         false,
         {"VALUE", "No", "", "No"}},
        {"key deleted",
         IDC_VOK_KEY_GRID,
         CVokDocHeaderObj::keyList,
         CVokDocRowObj::keyProperty,
         true,
         {"VALUE", "No", "", "No"}},
        {"injected renamed",
         IDC_VOK_INJECTED_GRID,
         CVokDocHeaderObj::injectedList,
         CVokDocRowObj::injectedProperty,
         false,
         {"B", ""}},
        {"injected deleted",
         IDC_VOK_INJECTED_GRID,
         CVokDocHeaderObj::injectedList,
         CVokDocRowObj::injectedProperty,
         true,
         {"B", ""}},
        {"global renamed", IDC_VOK_GLOBAL_GRID, CVokDocHeaderObj::globalList, -1, false, {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(OpenHeader(kTable), nullptr);
        // Takes the first property out of the header behind the grid's back, so that grid row 1
        // still shows a property the header no longer has.
        CVokPropertyObj* gone = VokAsProperty(Header()->GetObjAt(0, c.list));
        Header()->DeleteObjAt(0, c.list);
        Doc()->KeepUnlinkedProperty(gone);
        const CString goneName = gone->GetName();
        const Strings names = HeaderList(c.list);
        // Taken after the removal from the header: the rows still hold their own first property,
        // and the action must not rename or remove it. Globals have no list in the rows, hence the
        // -1.
        const Strings row0 =
            c.kind >= 0 ? RowList(0, static_cast<CVokDocRowObj::propertyKind>(c.kind)) : Strings{};
        Doc()->SetModifiedFlag(FALSE);

        CVokPropsCtrl* grid = Grid(c.grid);
        if (c.bDelete) {
            Click(grid, 1, 1);
            Button(c.grid == IDC_VOK_KEY_GRID ? IDC_VOK_KEY_DELETE : IDC_VOK_INJECTED_DELETE);
        } else {
            Retype(grid, 1, 1, "OTHER");
        }
        // The edit must not be written to the unlinked property, nor to the one that has moved up
        // into its position, which the next check covers.
        EXPECT_EQ(S(gone->GetName()), S(goneName));
        EXPECT_EQ(HeaderList(c.list), names);
        if (c.kind >= 0) {
            EXPECT_EQ(RowList(0, static_cast<CVokDocRowObj::propertyKind>(c.kind)), row0);
        }
        EXPECT_EQ(Cells(grid, 1), c.shownFirst) << "the grid shows the header as it is";
    }
}

TEST_F(HeaderForm, AFillWhileACellIsBeingEditedDropsTheEdit) {
    ASSERT_NE(OpenHeader(kTable), nullptr);
    // Copies of the three lists from before any typing; they are compared once all grids have been
    // through the refresh.
    const Strings lists[] = {HeaderList(CVokDocHeaderObj::keyList),
                             HeaderList(CVokDocHeaderObj::injectedList),
                             HeaderList(CVokDocHeaderObj::globalList)};
    for (CVokPropsCtrl* grid : {Keys(), Injected(), Globals()}) {
        SCOPED_TRACE(grid->GetDlgCtrlID());
        const Strings shown = Cells(grid, 1);
        Click(grid, 1, 1);
        // No Enter follows, so the text exists only in the open editor when the form is refreshed.
        QTest::keyClicks(FocusWidget(grid), "TYPED");
        ASSERT_TRUE(grid->IsEditing());
        // As the refresh after an undo does, while the editor is open.
        Form()->RefreshFromDocument();
        Pump();
        EXPECT_FALSE(grid->IsEditing());
        // The cell must show the document's text again; "TYPED" may reach neither the grid nor the
        // lists.
        EXPECT_EQ(Cells(grid, 1), shown);
    }
    EXPECT_EQ(HeaderList(CVokDocHeaderObj::keyList), lists[0]);
    EXPECT_EQ(HeaderList(CVokDocHeaderObj::injectedList), lists[1]);
    EXPECT_EQ(HeaderList(CVokDocHeaderObj::globalList), lists[2]);
    EXPECT_EQ(RowList(0, CVokDocRowObj::keyProperty), (Strings{"PACK=SMD", "VALUE=10K"}));
}

TEST_F(HeaderForm, APastedHeaderReloadsTheFormOnlyWhileItIsShown) {
    ASSERT_NE(OpenHeader(kTable), nullptr);
    auto pasteHeader = [&](const char* global) {
        // Copies the present header, so the pasted one keeps its values and differs only in the
        // name of its first global property.
        auto* header = new CVokDocHeaderObj(*Header());
        VokAsProperty(header->GetObjAt(0, CVokDocHeaderObj::globalList))->SetName(global);
        // Hands the old header's properties, from all three lists, to the document. This has to
        // come before SetHeaderObj, after which Header would return the new object.
        for (int k = 0; k < 3; ++k) {
            Header()->InitIteration(k);
            while (CVokPropertyObj* p = VokAsProperty(Header()->GetNext(k))) {
                Doc()->KeepUnlinkedProperty(p);
            }
        }
        Part()->SetHeaderObj(header);
        header->SetPart(Part());
        // The hint object carries the details while UpdateAllViews passes just the general code,
        // so it has to be filled in first. The tree is named as the sender, and MFC leaves the
        // sender out of the update.
        theHintObject.SetHintCode(CVokHintObject::hintHeaderPasted);
        theHintObject.SetHeaderObj(header);
        Doc()->UpdateAllViews(Tree(), CVokHintObject::hintModelChanged, nullptr);
        Pump();
    };
    pasteHeader("PASTED");
    EXPECT_EQ(Cells(Globals(), 1), (Strings{"PASTED", "IC"}));
    // The grid's rows now stand for the pasted header's properties.
    Retype(Globals(), 1, 2, "X");
    EXPECT_EQ(HeaderList(CVokDocHeaderObj::globalList, true), (Strings{"X"}));

    // Kept in a variable because Form returns null once the part is selected, while the hidden
    // form can still be read through this pointer.
    CVokHeaderFormView* form = Form();
    Select("P");
    pasteHeader("HIDDEN");
    EXPECT_EQ(S(form->GetDlgItem(IDC_VOK_GLOBAL_GRID)->GetRuntimeClass()->m_lpszClassName),
              "CVokHeaderGlobalPropsCtrl");
    EXPECT_EQ(
        S(static_cast<CVokPropsCtrl*>(form->GetDlgItem(IDC_VOK_GLOBAL_GRID))->GetValueRowCol(1, 1)),
        "PASTED")
        << "a hidden form ignores the hint";
    Select("P/Header");
    // Selecting the item again loads the present header. The "X" is there because the second paste
    // copied the header after that edit.
    EXPECT_EQ(Cells(Globals(), 1), (Strings{"HIDDEN", "X"}));
}

TEST_F(HeaderForm, CellsCopiedInOneGridPasteIntoAnother) {
    ASSERT_NE(OpenHeader(kTable), nullptr);
    // The value contains a space, so the paste also shows that the text stays together in one
    // cell.
    Retype(Globals(), 1, 2, "passive part");
    // This click and the one with Shift select name and value as a range of one row and two
    // columns.
    Click(Globals(), 1, 1);
    QTest::mouseClick(Globals()->GetGridView()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      Globals()->GetGridView()->CellRect(1, 2).center());
    Pump();
    Key(Globals(), Qt::Key_C, Qt::ControlModifier);
    // Cleared because the Retype above has changed the document; the later check then speaks for
    // the paste alone.
    Doc()->SetModifiedFlag(FALSE);
    Click(Injected(), 6, 1);
    Key(Injected(), Qt::Key_V, Qt::ControlModifier);
    // The two copied cells are laid out from the current cell, so the name falls in column 1 and
    // the value in column 2 of the empty row 6.
    EXPECT_EQ(Cells(Injected(), 6), (Strings{"CLASS", "passive part"}));
    EXPECT_EQ(HeaderList(CVokDocHeaderObj::injectedList).back(), "CLASS");
    EXPECT_EQ(HeaderList(CVokDocHeaderObj::injectedList, true).back(), "passive part");
    // A pasted property behaves like a typed one: the rows get its name with an empty value.
    EXPECT_EQ(RowList(1, CVokDocRowObj::injectedProperty).back(), "CLASS=");
    EXPECT_TRUE(Doc()->IsModified());

    // Into the key grid: a new key for every row, renamed rows and all.
    Click(Keys(), 3, 1);
    Key(Keys(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(HeaderList(CVokDocHeaderObj::keyList), (Strings{"PACK", "VALUE", "CLASS"}));
    EXPECT_EQ(RowList(0, CVokDocRowObj::keyProperty).back(), "CLASS=");

    // With the focus on a button, paste changes nothing and marks nothing.
    Doc()->SetModifiedFlag(FALSE);
    Form()->GetDlgItem(IDC_VOK_GLOBAL_ADD)->SetFocus();
    Pump();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(HeaderList(CVokDocHeaderObj::globalList), (Strings{"CLASS"}));
    EXPECT_FALSE(Doc()->IsModified());
}

TEST_F(HeaderForm, ASaveAfterEditsWritesAFileThatFormatsToItselfAndReadsBack) {
    CVokDoc* doc = OpenHeader(kTable);
    ASSERT_NE(doc, nullptr);
    // The edits mix a renamed and a new key, a deleted and a new injected property and a new
    // global one, so the saved text depends on header and rows having stayed in step.
    Retype(Keys(), 1, 1, "pack_type");
    TypeInto(Keys(), 3, 1, "tol");
    Click(Injected(), 2, 1);
    Button(IDC_VOK_INJECTED_DELETE);
    TypeInto(Injected(), 6, 1, "maker");
    TypeInto(Globals(), 2, 1, "note");
    TypeInto(Globals(), 2, 2, "made in a test");
    const std::string path = Path("saved.vok");
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    EXPECT_EQ(doc->GetCheckStatus(), 1);
    const std::string saved = ReadFile(path);

    const std::string formatted = Path("formatted.vok");
    // Runs the program's format command with DISPLAY unset, so it has to work without a display.
    // The paths are in single quotes for the shell, and the output goes to a second file for
    // comparison.
    const std::string command =
        std::string("env -u DISPLAY ") + VOK_EXE + " format '" + path + "' > '" + formatted + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadFile(formatted), saved) << "vok format leaves the saved file as it is";

    // The shown model and the one read back are both written out as text, so one string comparison
    // covers their whole content.
    std::ostringstream shown;
    doc->m_partList.Write(shown);
    CVokPartList reread;
    ASSERT_EQ(reread.LoadFile(path.c_str()), 1);
    std::ostringstream back;
    reread.Write(back);
    EXPECT_EQ(back.str(), shown.str()) << "the file reads back into the model shown";
    auto* part = VokAsPart(reread.GetObjAt(0, 0));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(
        S(VokAsProperty(part->GetHeaderObj()->GetObjAt(2, CVokDocHeaderObj::keyList))->GetName()),
        "TOL");
    // TOL was added without a value, so it leaves no trace in the row's name.
    EXPECT_EQ(S(part->GetRowObjAt(0)->GetName()), "P_SMD-10K");
    // The parts belong to a list that is local to this test, so they are deleted here before it
    // goes out of scope.
    VokDeleteAllParts(reread);
}

} // namespace

// Del empties only values: a property's name, which the file cannot hold empty, and a key's
// Yes/No choices stay; whole rows (Shift+Space) go. Ctrl+A takes the focused grid's cells only.
TEST_F(HeaderForm, DelEmptiesTheValuesOfARangeAndDeletesWholeRows) {
    ASSERT_NE(OpenHeader(kTable), nullptr);
    Click(Keys(), 1, 1);
    Key(Keys(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(Keys()->IsCellSelected(1, 1));
    // Checking the first and the last cell shows that the selection spans the grid; the injected
    // grid must stay out of it.
    EXPECT_TRUE(Keys()->IsCellSelected(Keys()->GetRowCount(), Keys()->GetColCount()));
    EXPECT_FALSE(Injected()->IsCellSelected(1, 1));
    TypeInto(Keys(), 1, 3, "X");
    TypeInto(Keys(), 2, 3, "Y");
    ASSERT_EQ(HeaderList(CVokDocHeaderObj::keyList, true), (Strings{"X", "Y"}));
    // Counted after the two values were typed, so that the later checks see only the steps made by
    // Del.
    const std::size_t steps = Doc()->GetUndoHistory().GetStepCount();
    Strings first = Cells(Keys(), 1);
    // Index 2 is column 3, the value; the name and both flags of the first key are expected to
    // stay.
    first[2] = "";
    // A range short of a whole row: the first key's name and flag, both keys' values.
    Click(Keys(), 1, 2);
    // From cell (1,2) the two Shift keys stretch the selection to (2,3), which takes in the
    // Optional and Value cells of both keys.
    Key(Keys(), Qt::Key_Down, Qt::ShiftModifier);
    Key(Keys(), Qt::Key_Right, Qt::ShiftModifier);
    Key(Keys(), Qt::Key_Delete);
    EXPECT_EQ(Cells(Keys(), 1), first);
    EXPECT_EQ(HeaderList(CVokDocHeaderObj::keyList), (Strings{"PACK", "VALUE"}));
    EXPECT_EQ(HeaderList(CVokDocHeaderObj::keyList, true), (Strings{"", ""}));
    // Two values were emptied, yet the history has grown by one step, so a single undo covers the
    // whole range.
    EXPECT_EQ(Doc()->GetUndoHistory().GetStepCount(), steps + 1);

    Click(Injected(), 2, 1);
    Key(Injected(), Qt::Key_Down, Qt::ShiftModifier);
    // The range covers the name cells of rows 2 and 3, and Shift+Space widens it to the whole
    // rows. Del then removes the properties B and C instead of emptying values.
    Key(Injected(), Qt::Key_Space, Qt::ShiftModifier);
    Key(Injected(), Qt::Key_Delete);
    EXPECT_EQ(HeaderList(CVokDocHeaderObj::injectedList), (Strings{"A", "D", "E"}));
    // The values b1 and c1 leave the row together with the header's properties, and both removals
    // again form one undo step.
    EXPECT_EQ(RowList(0, CVokDocRowObj::injectedProperty), (Strings{"A=a1", "D=d1", "E=e1"}));
    EXPECT_EQ(Doc()->GetUndoHistory().GetStepCount(), steps + 2);
}
