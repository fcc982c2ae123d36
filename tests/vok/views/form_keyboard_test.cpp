#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "afx/ui/tree_ctrl_widget.h"
#include "editor_test_env.h"
#include "grid/grid_view.h"
#include "vok/file/part_list.h"
#include "vok/grids/props_ctrl.h"
#include "vok/resources/resource.h"
#include "vok/views/row_form_view.h"

namespace {

// One part whose row names are built from its two keys, with one injected and one global
// property and an added property on the first row.
const char* const kTable = R"(FILE_TYPE = MULTI_PHYS_TABLE;

PART 'P'
CLASS=IC

{=====}
:PACK | VALUE = CODE ;
{=====}
 'SMD' | '10K' = 'c1' : NOTE = 'n1'
 'DIP' | '22K' = 'c2'

END_PART

END.
)";

std::string S(const CString& text) {
    return std::string(text.GetString(), static_cast<size_t>(text.GetLength()));
}

// A form as the keyboard meets it: the tree item that shows it, the grid and cell that Tab from
// the tree lands on, and the model text that typing into that cell changes.
struct FormCase {
    const char* name;
    const char* item; // the first row when null
    int grid;
    ROWCOL row, col;
    std::function<std::string(CVokDocPartObj&)> typedText;
};

std::string firstKeyName(CVokDocPartObj& part) {
    auto* key = VokAsProperty(part.GetHeaderObj()->GetObjAt(0, CVokDocHeaderObj::keyList));
    return key != nullptr ? S(key->GetName()) : std::string();
}

std::string firstRowsFirstKey(CVokDocPartObj& part) {
    CVokDocRowObj* row = part.GetRowObjAt(0);
    CVokPropertyObj* key =
        row != nullptr ? row->GetPropertyObjAt(0, CVokDocRowObj::keyProperty) : nullptr;
    return key != nullptr ? S(key->GetValue()) : std::string();
}

const FormCase kForms[] = {
    {"header", "P/Header", IDC_VOK_KEY_GRID, 1, 1, firstKeyName},
    {"part rows", "P/Part Rows", IDC_VOK_ROW_PART_ROWS, 1, 1, firstRowsFirstKey},
    // The key's name belongs to the header; its value is the first cell one can type in.
    {"row properties", nullptr, IDC_VOK_ROW_PROPS, 1, 2, firstRowsFirstKey},
};

class FormKeyboard : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        m_doc = Open(WriteFile("keyboard.vok", kTable));
        ASSERT_NE(m_doc, nullptr);
        Frame()->GetQWidget()->window()->activateWindow();
        Pump();
    }

    void Show(const FormCase& c) {
        if (c.item != nullptr) {
            Select(c.item);
        } else {
            ASSERT_TRUE(Ctrl().SelectItem(Ctrl().GetChildItem(Item("P/Part Rows"))));
            Pump();
        }
    }
    CWnd* Form() const { return Frame()->GetSplitterWnd()->GetPane(0, 1); }
    CVokPropsCtrl* Grid(int nID) const {
        return dynamic_cast<CVokPropsCtrl*>(Form()->GetDlgItem(nID));
    }
    CVokDocPartObj* Part() const { return Tree()->GetCurrentPartObj(); }

    // Real keys to whatever has the keyboard.
    static void Press(int key, Qt::KeyboardModifiers mods = {}) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "nobody has the keyboard";
        QTest::keyClick(focus, static_cast<Qt::Key>(key), mods);
        Pump();
    }
    static void Type(const char* text) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(text));
        Pump();
    }
    void TabFromTheTree() {
        TreeWidget()->setFocus();
        Pump();
        ASSERT_EQ(CWnd::GetFocus(), Tree());
        Press(Qt::Key_Tab);
    }
    static std::pair<ROWCOL, ROWCOL> Current(CGXGridCore* grid) {
        ROWCOL r = 0, c = 0;
        grid->GetCurrentCell(r, c);
        return {r, c};
    }

    CVokDoc* m_doc = nullptr;
};

TEST_F(FormKeyboard, TabFromTheTreeIsReadyToTypeInTheFormsFirstGrid) {
    int typed = 0;
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.name);
        // A text of its own for each form: two forms show the same key value.
        const std::string text = "R" + std::to_string(++typed);
        m_doc->SetModifiedFlag(FALSE);
        Show(c);
        CVokPropsCtrl* grid = Grid(c.grid);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(Current(grid), std::make_pair(ROWCOL{0}, ROWCOL{0})) << "nothing clicked yet";
        TabFromTheTree();
        EXPECT_EQ(CWnd::GetFocus(), grid);
        EXPECT_EQ(Frame()->GetActiveView(), Form()) << "commands go to the form";
        EXPECT_EQ(Current(grid), std::make_pair(c.row, c.col));
        Type(text.c_str());
        Press(Qt::Key_Return);
        EXPECT_EQ(grid->GetValueRowCol(c.row, c.col), text.c_str());
        EXPECT_EQ(c.typedText(*Part()), text);
        EXPECT_TRUE(m_doc->IsModified());
    }
}

// A new key's Optional and Add As Phys start as Yes and No however the cell of the empty row
// became current: Tab from the tree or a mnemonic into a new part's empty header (the cell is
// made current without a move), Down or a click onto the empty row after the keys.
TEST_F(FormKeyboard, ANewKeyHasTheDefaultFlagsOnEveryWayToItsRow) {
    enum Way { tab, mnemonic, down };
    const struct {
        const char* name;
        bool newPart;
        Way way;
        ROWCOL row;
    } cases[] = {
        {"Tab from the tree", true, tab, 1},
        {"mnemonic", true, mnemonic, 1},
        {"Down", false, down, 3},
    };
    int parts = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.newPart) {
            Command(ID_VOK_NEW_PART);
            Ctrl().GetTreeWidget()->EndEditNow(false);
            Pump();
            Select((parts++ == 0 ? std::string("NEW PART") : "NEW PART(1)") + "/Header");
        } else {
            Select("P/Header");
        }
        if (c.way == mnemonic) {
            TreeWidget()->setFocus();
            Pump();
            Press(Qt::Key_K, Qt::AltModifier);
        } else {
            TabFromTheTree();
        }
        if (c.way == down) {
            Press(Qt::Key_Down);
            Press(Qt::Key_Down);
        }
        CVokPropsCtrl* keys = Grid(IDC_VOK_KEY_GRID);
        ASSERT_EQ(CWnd::GetFocus(), keys);
        ASSERT_EQ(Current(keys), std::make_pair(c.row, ROWCOL{1}));
        Type("size");
        Press(Qt::Key_Return);
        auto* key = VokAsProperty(Part()->GetHeaderObj()->GetObjAt(static_cast<int>(c.row) - 1,
                                                                   CVokDocHeaderObj::keyList));
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->GetName(), "SIZE");
        EXPECT_EQ(key->IsValueOptional(), 1);
        EXPECT_EQ(key->IsAddAsPhys(), 0);
        EXPECT_EQ(keys->GetValueRowCol(c.row, 2), "Yes");
        EXPECT_EQ(keys->GetValueRowCol(c.row, 4), "No");
    }
}

// A key renamed to a name the header has already, letter case ignored, is refused where it
// is typed: the key and the rows keep their names, the editor opens again with the typed
// text and the status bar says why; Escape then leaves the key's name in the cell.
TEST_F(FormKeyboard, AKeyRenamedToANameTheHeaderHasIsRefusedWhereItIsTyped) {
    auto text = [&] {
        std::ostringstream out;
        m_doc->m_partList.Write(out);
        return out.str();
    };
    const std::string before = text();
    Select("P/Header");
    CVokPropsCtrl* keys = Grid(IDC_VOK_KEY_GRID);
    TabFromTheTree();
    Press(Qt::Key_Down);
    // Another key's name and an injected property's.
    const struct {
        const char* typed;
        ROWCOL row;
        const char* cellAfter;
    } cases[] = {{"pack", 2, "VALUE"}, {"Code", 2, "VALUE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_EQ(Current(keys), std::make_pair(c.row, ROWCOL{1}));
        Type(c.typed);
        Press(Qt::Key_Return);
        EXPECT_EQ(text(), before);
        EXPECT_FALSE(m_doc->IsModified());
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "the cell is in edit again";
        EXPECT_EQ(editor->text().toStdString(), CString(c.typed).MakeUpper().GetString());
        const CString status = Frame()->GetStatusBar()->GetPaneText(0);
        EXPECT_NE(status.Find("already"), -1) << status.GetString();
        Press(Qt::Key_Escape);
        EXPECT_EQ(keys->GetValueRowCol(c.row, 1), c.cellAfter);
    }
    // A name of its own is taken.
    Type("size");
    Press(Qt::Key_Return);
    EXPECT_EQ(keys->GetValueRowCol(2, 1), "SIZE");
    EXPECT_TRUE(m_doc->IsModified());
}

// A label's mnemonic is the keyboard too: the grid it moves to starts on its first cell. (Alt+P,
// the part rows and row properties grids' own, is the menu bar's Part menu.)
// A label's mnemonic is the keyboard too: the grid it moves to starts on its first cell.
TEST_F(FormKeyboard, AMnemonicIntoAGridIsReadyToTypeToo) {
    struct Case {
        const char* item;
        Qt::Key key;
        int grid;
    };
    const Case cases[] = {
        {"P/Header", Qt::Key_K, IDC_VOK_KEY_GRID},
        {"P/Header", Qt::Key_I, IDC_VOK_INJECTED_GRID},
        {"P/Header", Qt::Key_G, IDC_VOK_GLOBAL_GRID},
        {"P/Part Rows", Qt::Key_O, IDC_VOK_ROW_ADDED_PROPS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid);
        m_doc->SetModifiedFlag(FALSE);
        Select(c.item);
        CVokPropsCtrl* grid = Grid(c.grid);
        ASSERT_NE(grid, nullptr);
        TreeWidget()->setFocus();
        Pump();
        Press(c.key, Qt::AltModifier);
        ASSERT_EQ(CWnd::GetFocus(), grid);
        EXPECT_EQ(Frame()->GetActiveView(), Form());
        EXPECT_EQ(Current(grid), std::make_pair(ROWCOL{1}, ROWCOL{1}));
        Type("M1");
        Press(Qt::Key_Return);
        EXPECT_EQ(grid->GetValueRowCol(1, 1), "M1");
        EXPECT_TRUE(m_doc->IsModified());
    }
}

// Shift+Tab walks back through the form's tab order, from a grid's first cell to the control
// before it, and from the form's first control to the tree; Tab then comes back to the grid
// and cell the keyboard left.
TEST_F(FormKeyboard, ShiftTabGoesBackToTheTreeAndTabReturnsToTheSameCell) {
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.name);
        Show(c);
        TabFromTheTree();
        CVokPropsCtrl* grid = Grid(c.grid);
        ASSERT_EQ(CWnd::GetFocus(), grid);
        if (c.col > 1) {
            Press(Qt::Key_Backtab);
            EXPECT_EQ(Current(grid), std::make_pair(c.row, ROWCOL{1})) << "a cell back first";
        }
        // The header form's template puts the key grid's buttons before it.
        const std::vector<int> before = c.grid == IDC_VOK_KEY_GRID
                                            ? std::vector<int>{IDC_VOK_KEY_DELETE, IDC_VOK_KEY_ADD}
                                            : std::vector<int>{};
        for (int id : before) {
            Press(Qt::Key_Backtab);
            EXPECT_EQ(CWnd::GetFocus(), Form()->GetDlgItem(id)) << id;
        }
        Press(Qt::Key_Backtab);
        EXPECT_EQ(CWnd::GetFocus(), Tree());
        EXPECT_EQ(Frame()->GetActiveView(), Tree());

        // Back in, to a cell moved to by keys.
        for (size_t i = 0; i <= before.size(); ++i) {
            Press(Qt::Key_Tab);
        }
        ASSERT_EQ(CWnd::GetFocus(), grid);
        Press(Qt::Key_Down);
        const auto cell = Current(grid);
        EXPECT_EQ(cell, std::make_pair(ROWCOL{2}, ROWCOL{1}));
        Press(Qt::Key_T, Qt::AltModifier);
        ASSERT_EQ(CWnd::GetFocus(), Tree());
        Press(Qt::Key_Tab);
        EXPECT_EQ(CWnd::GetFocus(), grid);
        EXPECT_EQ(Current(grid), cell);
    }
}

// A click from the tree into a grid makes the clicked cell current and nothing before it: the
// part rows form follows the clicked row, not the first one.
TEST_F(FormKeyboard, AClickFromTheTreeMakesOnlyTheClickedCellCurrent) {
    Select("P/Part Rows");
    auto* form = dynamic_cast<CVokRowFormView*>(Form());
    ASSERT_NE(form, nullptr);
    CVokPropsCtrl* rows = Grid(IDC_VOK_ROW_PART_ROWS);
    TreeWidget()->setFocus();
    Pump();
    CGXGridView* view = rows->GetGridView();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->CellRect(2, 2).center());
    Pump();
    EXPECT_EQ(CWnd::GetFocus(), rows);
    EXPECT_EQ(Current(rows), std::make_pair(ROWCOL{2}, ROWCOL{2}));
    EXPECT_EQ(form->GetCurrentRow(), Part()->GetRowObjAt(1));
    CVokPropsCtrl* added = Grid(IDC_VOK_ROW_ADDED_PROPS);
    EXPECT_EQ(added->GetValueRowCol(1, 1), "") << "the second row has no added property";

    // The other grid clicked last is where the keyboard comes back to.
    Select("P/Part Rows");
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->CellRect(1, 1).center());
    Pump();
    CGXGridView* addedView = added->GetGridView();
    ASSERT_EQ(added->GetValueRowCol(1, 1), "NOTE");
    QTest::mouseClick(addedView->viewport(), Qt::LeftButton, {},
                      addedView->CellRect(1, 2).center());
    Pump();
    Press(Qt::Key_T, Qt::AltModifier);
    Press(Qt::Key_Tab);
    EXPECT_EQ(CWnd::GetFocus(), added);
    EXPECT_EQ(Current(added), std::make_pair(ROWCOL{1}, ROWCOL{2}));
}

// Tab in the tree's label editor ends the rename as Enter does and leaves the keyboard in the
// tree; the next Tab goes to the form.
TEST_F(FormKeyboard, TabInTheLabelEditorEndsTheRenameAndStaysInTheTree) {
    Select("P");
    TreeWidget()->setFocus();
    Press(Qt::Key_F2);
    QLineEdit* editor = Ctrl().GetTreeWidget()->Editor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    Type("Q");
    Press(Qt::Key_Tab);
    EXPECT_EQ(Ctrl().GetTreeWidget()->Editor(), nullptr);
    EXPECT_EQ(Labels(Ctrl().GetRootItem()), std::vector<CString>{"Q"});
    CVokNamedObj key(CString("Q"));
    EXPECT_NE(m_doc->m_partList.FindObj(&key, 0), nullptr);
    EXPECT_EQ(CWnd::GetFocus(), Tree());

    Select("Q/Header");
    TreeWidget()->setFocus();
    Press(Qt::Key_Tab);
    CVokPropsCtrl* keys = Grid(IDC_VOK_KEY_GRID);
    EXPECT_EQ(CWnd::GetFocus(), keys);
    EXPECT_EQ(Current(keys), std::make_pair(ROWCOL{1}, ROWCOL{1}));
}

std::string lastName(CVokGenList<3>& owner, int list) {
    const int count = static_cast<int>(owner.GetList(list)->GetCount());
    auto* prop = count > 0 ? VokAsProperty(owner.GetObjAt(count - 1, list)) : nullptr;
    return prop != nullptr ? S(prop->GetName()) : std::string();
}

// Add, clicked or by its mnemonic, puts the keyboard on the new row's first cell: what is typed
// goes into the new row, and a further Enter does not press Add again.
TEST_F(FormKeyboard, AddPutsTheKeyboardOnTheNewRowsFirstCell) {
    struct Case {
        const char* name;
        const char* item; // the first row when null
        int button;
        Qt::Key mnemonic; // Alt+mnemonic instead of a click, from the grid given below
        int focusFirst;   // the grid that has the keyboard before, or 0 for the tree
        int grid;
        std::function<std::string(CVokDocPartObj&)> typedText;
    };
    auto header = [](int list) {
        return [list](CVokDocPartObj& part) { return lastName(*part.GetHeaderObj(), list); };
    };
    auto firstRowAdded = [](CVokDocPartObj& part) {
        return lastName(*part.GetRowObjAt(0), CVokDocRowObj::addedProperty);
    };
    auto lastRowsKey = [](CVokDocPartObj& part) {
        const int count = static_cast<int>(part.GetList(0)->GetCount());
        CVokPropertyObj* key =
            part.GetRowObjAt(count - 1)->GetPropertyObjAt(0, CVokDocRowObj::keyProperty);
        return key != nullptr ? S(key->GetValue()) : std::string();
    };
    const Case cases[] = {
        {"key", "P/Header", IDC_VOK_KEY_ADD, Qt::Key_unknown, 0, IDC_VOK_KEY_GRID,
         header(CVokDocHeaderObj::keyList)},
        {"injected", "P/Header", IDC_VOK_INJECTED_ADD, Qt::Key_unknown, 0, IDC_VOK_INJECTED_GRID,
         header(CVokDocHeaderObj::injectedList)},
        {"global", "P/Header", IDC_VOK_GLOBAL_ADD, Qt::Key_unknown, 0, IDC_VOK_GLOBAL_GRID,
         header(CVokDocHeaderObj::globalList)},
        {"part row", "P/Part Rows", IDC_VOK_ROW_ADD, Qt::Key_unknown, 0, IDC_VOK_ROW_PART_ROWS,
         lastRowsKey},
        // Alt+A from the Added Properties grid: the text went there, as nameless properties.
        {"part row by Alt+A", "P/Part Rows", IDC_VOK_ROW_ADD, Qt::Key_A, IDC_VOK_ROW_ADDED_PROPS,
         IDC_VOK_ROW_PART_ROWS, lastRowsKey},
        {"added property", "P/Part Rows", IDC_VOK_ROW_ADDED_ADD, Qt::Key_unknown, 0,
         IDC_VOK_ROW_ADDED_PROPS, firstRowAdded},
        {"row property", nullptr, IDC_VOK_ROW_PROPS_ADD, Qt::Key_unknown, 0, IDC_VOK_ROW_PROPS,
         firstRowAdded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show(FormCase{c.name, c.item, c.grid, 1, 1, nullptr});
        CVokPropsCtrl* grid = Grid(c.grid);
        ASSERT_NE(grid, nullptr);
        if (c.focusFirst != 0) {
            Grid(c.focusFirst)->SetFocus();
            Pump();
        } else {
            TreeWidget()->setFocus();
            Pump();
        }
        const ROWCOL rows = grid->GetRowCount();
        if (c.mnemonic != Qt::Key_unknown) {
            // A mnemonic shows the button down for a moment before it clicks.
            Press(c.mnemonic, Qt::AltModifier);
            EXPECT_TRUE(QTest::qWaitFor([&] { return grid->GetRowCount() == rows + 1; }));
        } else {
            QTest::mouseClick(Form()->GetDlgItem(c.button)->GetQWidget(), Qt::LeftButton);
            Pump();
        }
        ASSERT_EQ(grid->GetRowCount(), rows + 1);
        EXPECT_EQ(CWnd::GetFocus(), grid);
        EXPECT_EQ(Current(grid), std::make_pair(rows + 1, ROWCOL{1}));
        Type("N47");
        Press(Qt::Key_Return);
        EXPECT_EQ(grid->GetValueRowCol(rows + 1, 1), "N47");
        EXPECT_EQ(c.typedText(*Part()), "N47");
        Press(Qt::Key_Return);
        EXPECT_EQ(grid->GetRowCount(), rows + 1) << "Enter stays in the grid";
        EXPECT_EQ(Part()->GetRowObjAt(0)->GetList(CVokDocRowObj::addedProperty)->GetCount(),
                  c.grid == IDC_VOK_ROW_PART_ROWS || c.grid == IDC_VOK_KEY_GRID ||
                          c.grid == IDC_VOK_INJECTED_GRID || c.grid == IDC_VOK_GLOBAL_GRID
                      ? 1
                      : 2)
            << "no nameless property anywhere";
        // Each case starts from the table as read.
        m_doc->SetModifiedFlag(FALSE);
        m_doc = Open(WriteFile("keyboard-" + std::string(c.name) + ".vok", kTable));
        ASSERT_NE(m_doc, nullptr);
    }
}

// In a part without rows Alt+A adds the first row and typing fills its first key.
TEST_F(FormKeyboard, AltAInAPartWithoutRowsTypesIntoItsNewFirstRow) {
    m_doc->SetModifiedFlag(FALSE);
    m_doc = Open(WriteFile("norows.vok", "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'E'\n"
                                         ":VALUE = CODE ;\nEND_PART\nEND.\n"));
    ASSERT_NE(m_doc, nullptr);
    Select("E/Part Rows");
    TabFromTheTree();
    Press(Qt::Key_A, Qt::AltModifier);
    CVokPropsCtrl* rows = Grid(IDC_VOK_ROW_PART_ROWS);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows->GetRowCount() == 1; }));
    Pump();
    EXPECT_EQ(CWnd::GetFocus(), rows);
    Type("47");
    Press(Qt::Key_Return);
    ASSERT_EQ(Part()->GetList(0)->GetCount(), 1);
    CVokDocRowObj* row = Part()->GetRowObjAt(0);
    EXPECT_EQ(S(row->GetPropertyObjAt(0, CVokDocRowObj::keyProperty)->GetValue()), "47");
    EXPECT_EQ(row->GetList(CVokDocRowObj::addedProperty)->GetCount(), 0);
}

// Tab from the tree lands where work starts: in a part without rows the part rows grid (where
// Add makes the first row), and in a newly shown part the first cell of the first grid, not the
// cell the previous part was left at.
TEST_F(FormKeyboard, TabFromTheTreeLandsWhereWorkStarts) {
    m_doc->SetModifiedFlag(FALSE);
    m_doc = Open(WriteFile("two.vok", "FILE_TYPE = MULTI_PHYS_TABLE;\n"
                                      "PART 'A'\nCLASS=IC\n:PACK | VALUE = CODE ;\n"
                                      " 'SMD' | '1' = 'a1'\n 'DIP' | '2' = 'a2'\nEND_PART\n"
                                      "PART 'B'\nCLASS=IC\n:PACK | VALUE = CODE ;\n"
                                      " 'SMD' | '3' = 'b1'\n 'DIP' | '4' = 'b2'\nEND_PART\n"
                                      "PART 'E'\n:VALUE = CODE ;\nEND_PART\nEND.\n"));
    ASSERT_NE(m_doc, nullptr);
    Select("E/Part Rows");
    TabFromTheTree();
    EXPECT_EQ(CWnd::GetFocus(), Grid(IDC_VOK_ROW_PART_ROWS)) << "no row to type in elsewhere";

    // The row properties form starts at the first key's value: its name belongs to the header.
    const std::string rowA =
        "A/Part Rows/" + S(Ctrl().GetItemText(Ctrl().GetChildItem(Item("A/Part Rows"))));
    const std::string rowB =
        "B/Part Rows/" + S(Ctrl().GetItemText(Ctrl().GetChildItem(Item("B/Part Rows"))));
    struct Case {
        std::string first, second;
        int grid;
        ROWCOL startCol;
    };
    const Case cases[] = {{"A/Header", "B/Header", IDC_VOK_KEY_GRID, 1},
                          {"A/Part Rows", "B/Part Rows", IDC_VOK_ROW_PART_ROWS, 1},
                          {rowA, rowB, IDC_VOK_ROW_PROPS, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        Select(c.first);
        TabFromTheTree();
        CVokPropsCtrl* grid = Grid(c.grid);
        ASSERT_EQ(CWnd::GetFocus(), grid);
        Press(Qt::Key_Down);
        ASSERT_EQ(Current(grid).first, ROWCOL{2});
        Select(c.second);
        TabFromTheTree();
        EXPECT_EQ(CWnd::GetFocus(), grid);
        EXPECT_EQ(Current(grid), std::make_pair(ROWCOL{1}, c.startCol));
        // Back to the same form through another item: shown afresh too.
        Select("B");
        Select(c.second);
        TabFromTheTree();
        EXPECT_EQ(Current(grid), std::make_pair(ROWCOL{1}, c.startCol));
    }
}

// The underlined letters of the visible form's buttons and of its labels that have a control to
// move to, upper case, in child order.
std::vector<QChar> FormLetters(QWidget* form) {
    std::vector<QChar> letters;
    for (QWidget* child : form->findChildren<QWidget*>()) {
        QString text;
        if (auto* label = qobject_cast<QLabel*>(child); label != nullptr && label->buddy()) {
            text = label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            text = button->text();
        }
        const qsizetype amp = text.indexOf('&');
        if (amp >= 0 && amp + 1 < text.size()) {
            letters.push_back(text.at(amp + 1).toUpper());
        }
    }
    return letters;
}

void ExpectUniqueLettersWithoutT(QWidget* form) {
    std::vector<QChar> seen;
    for (QChar letter : FormLetters(form)) {
        EXPECT_EQ(std::count(seen.begin(), seen.end(), letter), 0)
            << "two controls use " << QString(letter).toStdString();
        EXPECT_NE(letter, QChar('T'));
        seen.push_back(letter);
    }
}

// Each form's letters are its own: no two controls share one, and none takes T, which goes back
// to the tree from anywhere in a form. Alt+T does so from a button too, where the menu bar's
// Tools would otherwise open; a letter no control uses (E) still reaches the menu bar.
TEST_F(FormKeyboard, FormLettersAreUniqueAndAltTGoesBackToTheTree) {
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.name);
        Show(c);
        ExpectUniqueLettersWithoutT(Form()->GetQWidget());
    }
    Select("P/Header");
    CWnd* button = Form()->GetDlgItem(IDC_VOK_GLOBAL_ADD);
    ASSERT_NE(button, nullptr);
    button->GetQWidget()->setFocus();
    Pump();
    const std::string before = firstKeyName(*Part());
    Press(Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(CWnd::GetFocus(), Tree());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu opened";
    Press(Qt::Key_E, Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    EXPECT_NE(popup, nullptr) << "the tree is no form: E opens the Edit menu";
    if (popup != nullptr) {
        QTest::keyClick(popup, Qt::Key_Escape);
        Pump();
    }

    // Inside the part rows form, P is the Part Rows label's, not the Part menu's.
    Select("P/Part Rows");
    CVokPropsCtrl* added = Grid(IDC_VOK_ROW_ADDED_PROPS);
    ASSERT_NE(added, nullptr);
    added->GetGridView()->setFocus();
    Pump();
    Press(Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu opened";
    EXPECT_EQ(CWnd::GetFocus(), Grid(IDC_VOK_ROW_PART_ROWS));
    // Alt+M on the key press moves on to the grid's button, which Space then presses.
    Press(Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(CWnd::GetFocus(), Form()->GetDlgItem(IDC_VOK_ROW_ADD));
    EXPECT_EQ(firstKeyName(*Part()), before) << "nothing changed on the way";
}

// The part rows form's "Default" is the check box's caption: Alt+U reaches the check box while
// the naming text after the label is read-only, and Space then turns the default naming off.
TEST_F(FormKeyboard, TheDefaultLabelsLetterReachesItsCheckBox) {
    Select("P/Part Rows");
    TabFromTheTree();
    CWnd* check = Form()->GetDlgItem(IDC_VOK_ROW_DEFAULT);
    CWnd* text = Form()->GetDlgItem(IDC_VOK_ROW_NAMING_TEXT);
    ASSERT_TRUE(check != nullptr && text != nullptr);
    ASSERT_EQ(Form()->IsDlgButtonChecked(IDC_VOK_ROW_DEFAULT), BST_CHECKED);
    EXPECT_FALSE(text->IsWindowEnabled());
    Press(Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(CWnd::GetFocus(), check);
    Press(Qt::Key_Space);
    EXPECT_EQ(Form()->IsDlgButtonChecked(IDC_VOK_ROW_DEFAULT), BST_UNCHECKED);
    EXPECT_TRUE(text->IsWindowEnabled());
    EXPECT_EQ(Part()->GetRowObjAt(0)->GetSubType(), CVokDocRowObj::subTypeName);
}

// The header form's three grids share Alt+A and Alt+D: the letters go with the grid the keyboard
// is in or came from last (at first the key grid), so that each grid's Add and Delete are
// reached from it and the form's letters stay unique wherever the keyboard is.
TEST_F(FormKeyboard, AltAAndAltDActOnTheHeaderGridTheKeyboardIsIn) {
    Select("P/Part Rows");
    Select("P/Header");
    auto buttonText = [&](int nID) {
        return Form()->GetDlgItem(nID)->GetQWidget()->property("text").toString().toStdString();
    };
    EXPECT_EQ(buttonText(IDC_VOK_KEY_ADD), "&Add") << "before the keyboard entered any grid";
    EXPECT_EQ(buttonText(IDC_VOK_KEY_DELETE), "&Delete");
    auto counts = [&] {
        CVokDocHeaderObj* header = Part()->GetHeaderObj();
        std::vector<INT_PTR> n;
        for (int list : {CVokDocHeaderObj::keyList, CVokDocHeaderObj::injectedList,
                         CVokDocHeaderObj::globalList}) {
            n.push_back(header->GetList(list)->GetCount());
        }
        return n;
    };
    const struct {
        Qt::Key label;
        int grid, add, del;
        size_t list; // index into counts()
    } grids[] = {
        {Qt::Key_G, IDC_VOK_GLOBAL_GRID, IDC_VOK_GLOBAL_ADD, IDC_VOK_GLOBAL_DELETE, 2},
        {Qt::Key_I, IDC_VOK_INJECTED_GRID, IDC_VOK_INJECTED_ADD, IDC_VOK_INJECTED_DELETE, 1},
        {Qt::Key_K, IDC_VOK_KEY_GRID, IDC_VOK_KEY_ADD, IDC_VOK_KEY_DELETE, 0},
    };
    for (const auto& g : grids) {
        SCOPED_TRACE(g.grid);
        TreeWidget()->setFocus();
        Pump();
        Press(g.label, Qt::AltModifier);
        CVokPropsCtrl* grid = Grid(g.grid);
        ASSERT_EQ(CWnd::GetFocus(), grid);
        ExpectUniqueLettersWithoutT(Form()->GetQWidget());
        EXPECT_EQ(buttonText(g.add), "&Add");
        EXPECT_EQ(buttonText(g.del), "&Delete");

        // Delete takes the grid's first property, and only it.
        std::vector<INT_PTR> expected = counts();
        ASSERT_GT(expected[g.list], 0);
        --expected[g.list];
        Press(Qt::Key_D, Qt::AltModifier);
        EXPECT_EQ(counts(), expected);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

        // Add from the grid's own button puts the keyboard on the new row there.
        grid->SetFocus();
        Pump();
        const ROWCOL rows = grid->GetRowCount();
        Press(Qt::Key_A, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->GetRowCount() == rows + 1; }));
        Pump();
        EXPECT_EQ(CWnd::GetFocus(), grid);
        EXPECT_EQ(Current(grid), std::make_pair(rows + 1, ROWCOL{1}));
        Type("N47");
        Press(Qt::Key_Return);
        ++expected[g.list];
        EXPECT_EQ(counts(), expected);
    }

    // From a button the letters stay with its grid, and from the tree with the grid the
    // keyboard left last.
    Form()->GetDlgItem(IDC_VOK_INJECTED_DELETE)->GetQWidget()->setFocus();
    Pump();
    EXPECT_EQ(buttonText(IDC_VOK_INJECTED_ADD), "&Add");
    EXPECT_EQ(buttonText(IDC_VOK_KEY_ADD), "Add");
    ExpectUniqueLettersWithoutT(Form()->GetQWidget());
    Press(Qt::Key_T, Qt::AltModifier);
    ASSERT_EQ(CWnd::GetFocus(), Tree());
    const ROWCOL injectedRows = Grid(IDC_VOK_INJECTED_GRID)->GetRowCount();
    Press(Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Grid(IDC_VOK_INJECTED_GRID)->GetRowCount() == injectedRows + 1; }));
    Pump();
    EXPECT_EQ(CWnd::GetFocus(), Grid(IDC_VOK_INJECTED_GRID));
}

} // namespace
