// The editor's keyboard in a real window: keys go through an X server (XTest), its window
// manager and Qt's xcb platform before the editor sees them, as a user's do. The offscreen
// platform hands key events straight to a widget and so cannot show what Alt does to the menu
// bar there. tests/vok/views/with_x_server.sh starts the X server this program runs in.
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <string>

#include "editor_test_env.h"
#include "vok/grids/props_ctrl.h"
#include "vok/resources/resource.h"
#include "vok/views/row_form_view.h"
#include "x_keyboard.h"

namespace {

// Generous, for a loaded machine: every wait ends as soon as its condition holds.
constexpr int kWaitMs = 20000;

bool WaitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, kWaitMs);
}

class RealWindow : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run through with_x_server.sh";
        ASSERT_TRUE(m_keys.IsReady()) << "no X server with the test extension";
        m_doc = Open(Example("resistors.vok"));
        ASSERT_NE(m_doc, nullptr);
        QWidget* window = Frame()->GetQWidget()->window();
        window->show();
        window->raise();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, kWaitMs)) << "the window got no focus";
    }

    // A menu that a failed case left open would take the next case's keys.
    void TearDown() override {
        for (int i = 0; i < 8 && QApplication::activePopupWidget() != nullptr; ++i) {
            QApplication::activePopupWidget()->close();
        }
        EditorTest::TearDown();
    }

    CWnd* Form() const { return Frame()->GetSplitterWnd()->GetPane(0, 1); }
    CVokPropsCtrl* Grid(int nID) const {
        return dynamic_cast<CVokPropsCtrl*>(Form()->GetDlgItem(nID));
    }
    // Gives the keyboard to wnd from inside, as a click would, and waits until it has it.
    static void Focus(CWnd* wnd) {
        ASSERT_NE(wnd, nullptr);
        wnd->SetFocus();
        ASSERT_TRUE(WaitFor([&] { return CWnd::GetFocus() == wnd; }));
    }
    void ShowFirstRow() {
        ASSERT_TRUE(Ctrl().SelectItem(Ctrl().GetChildItem(Item("RES_0603/Part Rows"))));
        Pump();
    }
    // Sends a chord through the X server, as the keyboard does.
    void Keys(std::initializer_list<const char*> keys) {
        ASSERT_TRUE(m_keys.Chord(keys)) << "a key the X server's keyboard does not have";
    }
    static QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

    XKeyboard m_keys;
    CVokDoc* m_doc = nullptr;
};

// Alt+T goes back to the tree from a grid of each form and from a button: the Tools menu, whose
// letter T is too, stays closed.
TEST_F(RealWindow, AltTGoesBackToTheTreeFromEveryForm) {
    const struct {
        const char* item; // the first row when null
        int control;
    } cases[] = {
        {"RES_0603/Header", IDC_VOK_KEY_GRID},
        {"RES_0603/Header", IDC_VOK_GLOBAL_ADD},
        {"RES_0603/Part Rows", IDC_VOK_ROW_PART_ROWS},
        {"RES_0603/Part Rows", IDC_VOK_ROW_ADDED_PROPS},
        {nullptr, IDC_VOK_ROW_PROPS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        if (c.item != nullptr) {
            Select(c.item);
        } else {
            ShowFirstRow();
        }
        Focus(Form()->GetDlgItem(c.control));
        Keys({"Alt_L", "t"});
        EXPECT_TRUE(WaitFor([&] { return CWnd::GetFocus() == Tree(); }));
        EXPECT_EQ(OpenMenu(), nullptr) << "Tools opened";
    }
}

// Alt+E opens the Edit menu where no control takes E (the tree, the header form), and Escape
// closes it again.
TEST_F(RealWindow, AltEOpensTheEditMenuWhereNoControlUsesEAndEscapeClosesIt) {
    Select("RES_0603/Header");
    CWnd* places[] = {Tree(), Grid(IDC_VOK_INJECTED_GRID)};
    for (CWnd* place : places) {
        SCOPED_TRACE(place == Tree() ? "tree" : "header form");
        Focus(place);
        Keys({"Alt_L", "e"});
        ASSERT_TRUE(WaitFor([&] { return OpenMenu() != nullptr; })) << "no menu opened";
        EXPECT_EQ(OpenMenu()->title().toStdString(), "&Edit");
        Keys({"Escape"});
        EXPECT_TRUE(WaitFor([&] { return OpenMenu() == nullptr; })) << "Escape left it open";
        // As on desktops, the menu bar keeps the keyboard until a second Escape gives it back.
        EXPECT_NE(qobject_cast<QMenuBar*>(QApplication::focusWidget()), nullptr);
        Keys({"Escape"});
        EXPECT_TRUE(WaitFor([&] { return CWnd::GetFocus() == place; }))
            << "the keyboard is back where it was";
    }
}

// Inside a form a control's letter wins over the menu bar's: in the part rows form Alt+P is the
// Part Rows grid's, not the Part menu's, and Alt+E the Added Properties grid's Delete, not the
// Edit menu's; in the header form Alt+A adds to the grid the keyboard
// is in and leaves the keyboard in the new row.
TEST_F(RealWindow, AFormsLettersGoToItsControlsBeforeTheMenus) {
    Select("RES_0603/Part Rows");
    Focus(Grid(IDC_VOK_ROW_ADDED_PROPS));
    Keys({"Alt_L", "p"});
    EXPECT_TRUE(WaitFor([&] { return CWnd::GetFocus() == Grid(IDC_VOK_ROW_PART_ROWS); }));
    EXPECT_EQ(OpenMenu(), nullptr) << "the Part menu opened";

    // E is the Added Properties grid's Delete, not the Edit menu: it takes the last row's
    // MAX_CURRENT.
    auto* form = dynamic_cast<CVokRowFormView*>(Form());
    ASSERT_NE(form, nullptr);
    CVokDocPartObj* part = Tree()->GetCurrentPartObj();
    CVokDocRowObj* last = part->GetRowObjAt(static_cast<int>(part->GetList(0)->GetCount()) - 1);
    ASSERT_EQ(last->GetList(CVokDocRowObj::addedProperty)->GetCount(), 1);
    while (form->GetCurrentRow() != last && CWnd::GetFocus() == Grid(IDC_VOK_ROW_PART_ROWS)) {
        const CVokDocRowObj* before = form->GetCurrentRow();
        Keys({"Down"});
        ASSERT_TRUE(WaitFor([&] { return form->GetCurrentRow() != before; }));
    }
    Keys({"Alt_L", "o"});
    ASSERT_TRUE(WaitFor([&] { return CWnd::GetFocus() == Grid(IDC_VOK_ROW_ADDED_PROPS); }));
    Keys({"Alt_L", "e"});
    EXPECT_TRUE(
        WaitFor([&] { return last->GetList(CVokDocRowObj::addedProperty)->GetCount() == 0; }));
    EXPECT_EQ(OpenMenu(), nullptr) << "the Edit menu opened";

    Select("RES_0603/Header");
    Focus(Tree());
    Keys({"Alt_L", "i"});
    CVokPropsCtrl* injected = Grid(IDC_VOK_INJECTED_GRID);
    ASSERT_TRUE(WaitFor([&] { return CWnd::GetFocus() == injected; }));
    const ROWCOL rows = injected->GetRowCount();
    const ROWCOL keyRows = Grid(IDC_VOK_KEY_GRID)->GetRowCount();
    Keys({"Alt_L", "a"});
    ASSERT_TRUE(WaitFor([&] { return injected->GetRowCount() == rows + 1; }));
    EXPECT_EQ(Grid(IDC_VOK_KEY_GRID)->GetRowCount(), keyRows);
    EXPECT_TRUE(WaitFor([&] { return CWnd::GetFocus() == injected; }));
    ROWCOL row = 0, col = 0;
    injected->GetCurrentCell(row, col);
    EXPECT_EQ(row, rows + 1);
    EXPECT_EQ(OpenMenu(), nullptr);
}

// Alt+M moves from a grid to its button, and Space then presses the button: Add makes a part row
// and the cell that had the keyboard keeps its text.
TEST_F(RealWindow, AltMThenSpacePressesTheGridsButton) {
    Select("RES_0603/Part Rows");
    CVokPropsCtrl* rows = Grid(IDC_VOK_ROW_PART_ROWS);
    Focus(Tree());
    Keys({"Tab"});
    ASSERT_TRUE(WaitFor([&] { return CWnd::GetFocus() == rows; }));
    ROWCOL row = 0, col = 0;
    rows->GetCurrentCell(row, col);
    ASSERT_GT(row, 0u) << "Tab from the tree starts on the first cell";
    const CString text = rows->GetValueRowCol(row, col);
    const ROWCOL count = rows->GetRowCount();
    Keys({"Alt_L", "m"});
    ASSERT_TRUE(WaitFor([&] { return CWnd::GetFocus() == Form()->GetDlgItem(IDC_VOK_ROW_ADD); }));
    Keys({"space"});
    EXPECT_TRUE(WaitFor([&] { return rows->GetRowCount() == count + 1; }));
    EXPECT_EQ(rows->GetValueRowCol(row, col), text);
}

} // namespace
