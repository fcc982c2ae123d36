#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <functional>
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

// Each form's letters are its own: no two controls share one, and none takes T, which goes back
// to the tree from anywhere in a form. Alt+T does so from a button too, where the menu bar's
// Tools would otherwise open; a letter no control uses (E) still reaches the menu bar.
TEST_F(FormKeyboard, FormLettersAreUniqueAndAltTGoesBackToTheTree) {
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.name);
        Show(c);
        std::vector<QChar> letters;
        for (QWidget* child : Form()->GetQWidget()->findChildren<QWidget*>()) {
            QString text;
            if (auto* label = qobject_cast<QLabel*>(child); label != nullptr && label->buddy()) {
                text = label->text();
            } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
                text = button->text();
            }
            const qsizetype amp = text.indexOf('&');
            if (amp >= 0 && amp + 1 < text.size()) {
                const QChar letter = text.at(amp + 1).toUpper();
                EXPECT_EQ(std::count(letters.begin(), letters.end(), letter), 0)
                    << "two controls use " << QString(letter).toStdString();
                EXPECT_NE(letter, QChar('T')) << text.toStdString();
                letters.push_back(letter);
            }
        }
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

} // namespace
