#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QWidget>

#include "editor_test_env.h"
#include "vok/grids/props_ctrl.h"
#include "vok/model/table_search.h"
#include "vok/resources/resource.h"

namespace {

// "10" is in a row name, a key value and an added value of CAP_A, and in the part name, the row
// name and both values of RES_10.
const char* const kTable = "FILE_TYPE = MULTI_PHYS_TABLE;\n"
                           "PART 'CAP_A'\n"
                           "CLASS=PASSIVE\n"
                           ":VALUE | VOLT = PART_NUMBER ;\n"
                           " '10N' | '16V' = 'CA-1' : NOTE = 'x10n'\n"
                           " '22N' | '50V' = 'CA-2'\n"
                           "END_PART\n"
                           "PART 'RES_10'\n"
                           ":VALUE = PART_NUMBER ;\n"
                           " '10K' = 'R-10'\n"
                           "END_PART\n"
                           "END.\n";

class Find : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_NE(Open(WriteFile("find.vok", kTable)), nullptr);
        QWidget* window = Frame()->GetQWidget()->window();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    CVokFindBar* Bar() const { return Frame()->GetFindBar(); }
    QLineEdit* Field() const {
        return Bar()->GetWidget()->findChild<QLineEdit*>(QStringLiteral("vokFindText"));
    }
    HTREEITEM PartOf(HTREEITEM item) const {
        while (Ctrl().GetParentItem(item) != Ctrl().GetRootItem()) {
            item = Ctrl().GetParentItem(item);
        }
        return item;
    }
    CWnd* Pane() const { return Frame()->GetSplitterWnd()->GetPane(0, 1); }
    CVokPropsCtrl* Grid(int nID) const {
        return dynamic_cast<CVokPropsCtrl*>(Pane()->GetDlgItem(nID));
    }
    std::string CurrentCell(int nID) const {
        CVokPropsCtrl* grid = Grid(nID);
        ROWCOL r = 0, c = 0;
        if (grid == nullptr || !grid->GetCurrentCell(r, c)) {
            return "none";
        }
        return std::to_string(r) + "," + std::to_string(c);
    }
    void Search(const char* text, CVokFindOptions options = CVokFindOptions()) {
        Command(ID_VOK_FIND);
        Bar()->SetText(text);
        Bar()->SetOptions(options);
    }
};

// Each kind of match opens the form that holds it, with its cell current.
TEST_F(Find, StepsThroughTheTableInOrderAndOpensTheFormAndCellOfEachMatch) {
    Search("10");
    struct Step {
        const char* selection;
        int grid; // 0: the tree item alone
        const char* cell;
    };
    const std::string capRow = std::string(Ctrl().GetItemText(
        Ctrl().GetChildItem(Ctrl().GetNextSiblingItem(Ctrl().GetChildItem(Item("CAP_A"))))));
    const std::string resRow = std::string(Ctrl().GetItemText(
        Ctrl().GetChildItem(Ctrl().GetNextSiblingItem(Ctrl().GetChildItem(Item("RES_10"))))));
    const std::string capRowPath = "CAP_A/Part Rows/" + capRow;
    const std::string resRowPath = "RES_10/Part Rows/" + resRow;
    const Step steps[] = {
        {capRowPath.c_str(), 0, ""},                        // the row name
        {"CAP_A/Part Rows", IDC_VOK_ROW_PART_ROWS, "1,1"},  // its key value 10N
        {capRowPath.c_str(), IDC_VOK_ROW_PROPS, "4,2"},     // its added NOTE = x10n
        {"RES_10", 0, ""},                                  // the part name
        {resRowPath.c_str(), 0, ""},                        // the row name
        {"RES_10/Part Rows", IDC_VOK_ROW_PART_ROWS, "1,1"}, // the key value 10K
        {"RES_10/Part Rows", IDC_VOK_ROW_PART_ROWS, "1,2"}, // the injected value R-10
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        Command(ID_VOK_FIND_NEXT);
        EXPECT_EQ(Selection(), steps[i].selection);
        if (steps[i].grid != 0) {
            EXPECT_EQ(CurrentCell(steps[i].grid), steps[i].cell);
        }
        CString status;
        status.Format("match %d of 7", static_cast<int>(i) + 1);
        EXPECT_EQ(StatusText(), status);
    }
    Command(ID_VOK_FIND_NEXT);
    EXPECT_EQ(Selection(), capRowPath);
    EXPECT_EQ(StatusText(), CString("match 1 of 7 (wrapped around to the first match)"));
    Command(ID_VOK_FIND_PREVIOUS);
    EXPECT_EQ(Selection(), "RES_10/Part Rows");
    EXPECT_EQ(StatusText(), CString("match 7 of 7 (wrapped around to the last match)"));
}

TEST_F(Find, HeaderPropertiesOpenTheHeaderFormAtTheirCell) {
    struct Case {
        const char* text;
        int grid;
        const char* cell;
    };
    const Case cases[] = {
        {"volt", IDC_VOK_KEY_GRID, "2,1"}, // a key's name
        {"part_number", IDC_VOK_INJECTED_GRID, "1,1"},
        {"passive", IDC_VOK_GLOBAL_GRID, "1,2"}, // a global's value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Search(c.text);
        Command(ID_VOK_FIND_NEXT);
        EXPECT_EQ(Selection(), "CAP_A/Header");
        EXPECT_EQ(CurrentCell(c.grid), c.cell);
    }
}

TEST_F(Find, OptionsNarrowTheMatches) {
    struct Case {
        const char* text;
        CVokFindOptions options;
        int count;
    };
    const Case cases[] = {
        {"10", {false, true, vokFindAll}, 1},  // only R-10 stands as a word
        {"10n", {true, false, vokFindAll}, 1}, // x10n, not 10N
        {"10", {false, false, vokFindPartNames | vokFindRowNames}, 3},
        {"note", {false, false, vokFindPropertyNames}, 1},
        {"note", {false, false, vokFindPropertyValues}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Search(c.text, c.options);
        Command(ID_VOK_FIND_NEXT);
        EXPECT_EQ(Bar()->GetMatchCount(), c.count);
        if (c.count == 0) {
            EXPECT_EQ(StatusText(), "No match for \"" + CString(c.text) + "\"");
        }
    }
}

// The keys of the bar, typed: Ctrl+F opens it, Enter and F3 step, Shift+F3 steps back, Escape
// closes it and hands the keyboard to the match.
TEST_F(Find, KeysOpenStepAndCloseTheBar) {
    Select("CAP_A");
    TreeWidget()->setFocus();
    QTest::keyClick(TreeWidget(), Qt::Key_F, Qt::ControlModifier);
    Pump();
    ASSERT_TRUE(Bar()->IsOpen());
    ASSERT_EQ(QApplication::focusWidget(), Field());
    QTest::keyClicks(Field(), "10k");
    QTest::keyClick(Field(), Qt::Key_Return);
    Pump();
    EXPECT_EQ(StatusText(), CString("match 1 of 2")); // the row's name
    EXPECT_EQ(QApplication::focusWidget(), Field());
    QTest::keyClick(Field(), Qt::Key_F3);
    Pump();
    EXPECT_EQ(StatusText(), CString("match 2 of 2")); // its key value
    EXPECT_EQ(Selection(), "RES_10/Part Rows");
    QTest::keyClick(Field(), Qt::Key_F3, Qt::ShiftModifier);
    Pump();
    EXPECT_EQ(StatusText(), CString("match 1 of 2"));
    QTest::keyClick(Field(), Qt::Key_Enter);
    Pump();
    EXPECT_EQ(StatusText(), CString("match 2 of 2"));
    Picture(Frame(), "find-bar");
    QTest::keyClick(Field(), Qt::Key_Escape);
    Pump();
    EXPECT_FALSE(Bar()->IsOpen());
    EXPECT_EQ(StatusText(), CString("Ready")) << "the count goes with the bar";
    CVokPropsCtrl* grid = Grid(IDC_VOK_ROW_PART_ROWS);
    ASSERT_NE(grid, nullptr);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus != nullptr &&
                (grid->GetQWidget() == focus || grid->GetQWidget()->isAncestorOf(focus)));
}

// A kept match whose object went away since the count is passed over, never gone to.
TEST_F(Find, AMatchDeletedSinceTheCountIsPassedOver) {
    Search("r-10");
    Command(ID_VOK_FIND_NEXT);
    ASSERT_EQ(Bar()->GetMatchCount(), 1);
    Select("RES_10");
    Command(ID_VOK_DELETE);
    Command(ID_VOK_FIND_NEXT);
    EXPECT_EQ(StatusText(), CString("No match for \"r-10\""));
    EXPECT_EQ(Bar()->GetMatchCount(), 0);
}

// Typing in the filter field leaves the parts and rows whose names hold the text; the others are
// hidden, never deleted, and clearing the field shows them all again.
TEST_F(Find, TheTreeFilterShowsOnlyMatchingPartsAndRows) {
    QLineEdit* field = Tree()->GetFilterField();
    ASSERT_NE(field, nullptr);
    const HTREEITEM cap = Item("CAP_A");
    const HTREEITEM res = Item("RES_10");
    const HTREEITEM capRows = Ctrl().GetNextSiblingItem(Ctrl().GetChildItem(cap));
    const HTREEITEM cap10 = Ctrl().GetChildItem(capRows);
    const HTREEITEM cap22 = Ctrl().GetNextSiblingItem(cap10);
    // Rows under a collapsed "Part Rows" are filtered when it opens.
    Ctrl().Expand(capRows, TVE_EXPAND);
    // An item counts as hidden when it or its part is.
    auto hidden = [&] {
        std::vector<bool> h;
        for (HTREEITEM item : {cap, cap10, cap22, res}) {
            h.push_back(Ctrl().IsItemHidden(item) || Ctrl().IsItemHidden(PartOf(item)));
        }
        return h;
    };
    struct Case {
        const char* text;
        std::vector<bool> hidden; // CAP_A, its 10N row, its 22N row, RES_10
    };
    const Case cases[] = {
        {"22n", {false, true, false, true}}, // a row's name: its part with that row alone
        {"res", {true, true, true, false}},  // a part's name: the part with every row
        {"nothing", {true, true, true, true}},
        {"", {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        field->clear();
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClicks(field, c.text);
        Pump();
        EXPECT_EQ(hidden(), c.hidden);
        if (std::string(c.text) == "22n") {
            Picture(Frame(), "tree-filter");
        }
    }
    EXPECT_EQ(partNames(*Doc()).size(), 2u);

    // A part that opens later shows its matching rows only.
    Ctrl().Expand(capRows, TVE_COLLAPSE);
    field->setText("10n");
    Pump();
    Ctrl().Expand(capRows, TVE_EXPAND);
    Pump();
    EXPECT_EQ(hidden(), (std::vector<bool>{false, false, true, true}));
}

// What is shown is selected and edited as usual; a selection that the filter hides goes to the
// file's item.
TEST_F(Find, SelectionAndEditingWorkOnWhatTheFilterShows) {
    Select("RES_10");
    Tree()->ApplyFilter("22N");
    EXPECT_EQ(Selection(), "");
    const HTREEITEM cap22 = Ctrl().GetNextSiblingItem(Ctrl().GetChildItem(Item("CAP_A/Part Rows")));
    const std::string row = "CAP_A/Part Rows/" + std::string(Ctrl().GetItemText(cap22));
    Select(row);
    TypeRename("R22");
    EXPECT_EQ(Selection(), "CAP_A/Part Rows/R22");
    CVokDocPartObj* cap = Tree()->GetCurrentPartObj();
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(rowNames(*cap)[1], "R22");
    Tree()->ApplyFilter("");
    EXPECT_FALSE(Ctrl().IsItemHidden(Item("RES_10")));

    // Going to a match that the filter hides clears the filter.
    Tree()->GetFilterField()->setText("CAP");
    Pump();
    ASSERT_TRUE(Ctrl().IsItemHidden(Item("RES_10")));
    Search("RES_10");
    Command(ID_VOK_FIND_NEXT);
    EXPECT_EQ(Selection(), "RES_10");
    EXPECT_FALSE(Ctrl().IsItemHidden(Item("RES_10")));
    EXPECT_EQ(Tree()->GetFilterField()->text(), QString());
}

// The tree labels every part in upper case; a part read as 'cap_b' is still found by find and
// by the check's messages, which go by the part itself.
TEST_F(Find, MatchesAndCheckMessagesReachAPartReadInLowerCase) {
    ASSERT_NE(Open(WriteFile("lower.vok", "FILE_TYPE = MULTI_PHYS_TABLE;\n"
                                          "PART 'cap_b'\n"
                                          "CLASS=X\n"
                                          ":VALUE = PART_NUMBER ;\n"
                                          " '47N' = 'CB-1'\n"
                                          " '68N' = 'CB-2'\n"
                                          "END_PART\n"
                                          "END.\n")),
              nullptr);
    ASSERT_NE(Item("CAP_B"), nullptr);
    Select("CAP_B");
    Search("cb-2");
    Command(ID_VOK_FIND_NEXT);
    EXPECT_EQ(StatusText(), CString("match 1 of 1"));
    EXPECT_EQ(Selection(), "CAP_B/Part Rows");
    EXPECT_EQ(CurrentCell(IDC_VOK_ROW_PART_ROWS), "2,2");

    // A global named twice: the check's message names the part's header.
    CVokDocPartObj* part = Tree()->GetCurrentPartObj();
    ASSERT_NE(part, nullptr);
    part->GetHeaderObj()->AddObj(new CVokPropertyObj(CString("CLASS"), CString("Y")),
                                 CVokDocHeaderObj::globalList);
    Select("CAP_B");
    Command(ID_VOK_CHECK);
    CVokCheckDlg* dlg = LastResults();
    ASSERT_NE(dlg, nullptr);
    const std::vector<CString> lines = dlg->GetLines();
    int line = -1;
    for (size_t i = 0; i < lines.size() && line < 0; ++i) {
        if (dlg->GetTarget(static_cast<int>(i)).object != nullptr) {
            line = static_cast<int>(i);
        }
    }
    ASSERT_GE(line, 0) << "a message that names a place";
    dlg->GoToLine(line);
    Pump();
    EXPECT_NE(Selection().rfind("CAP_B/", 0), std::string::npos) << Selection();
}

// The filter keeps what the user selected: a selection it leaves visible stays, a hidden one
// comes back when the filter is cleared, unless the user chose another item meanwhile.
TEST_F(Find, TheTreeFilterKeepsTheSelectionOrGivesItBack) {
    QLineEdit* field = Tree()->GetFilterField();
    ASSERT_NE(field, nullptr);
    const HTREEITEM cap22 = Ctrl().GetNextSiblingItem(Ctrl().GetChildItem(Item("CAP_A/Part Rows")));
    const std::string row22 = "CAP_A/Part Rows/" + std::string(Ctrl().GetItemText(cap22));
    struct Case {
        const char* selected;
        const char* typed;
        const char* whileFiltered;   // "" for the file's item
        const char* chosenMeanwhile; // selected by the user while filtered, or null
        const char* afterClearing;
    };
    const Case cases[] = {
        {"CAP_A/Part Rows", "c", "CAP_A/Part Rows", nullptr, "CAP_A/Part Rows"},
        {"CAP_A/Header", "22", "CAP_A/Header", nullptr, "CAP_A/Header"},
        {row22.c_str(), "22n", row22.c_str(), nullptr, row22.c_str()},
        {"RES_10/Part Rows", "cap", "", nullptr, "RES_10/Part Rows"},
        {"RES_10", "cap", "", "CAP_A/Header", "CAP_A/Header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.selected) + " " + c.typed);
        Select(c.selected);
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClicks(field, c.typed);
        Pump();
        EXPECT_EQ(Selection(), c.whileFiltered);
        if (c.whileFiltered[0] != '\0') {
            EXPECT_NE(Frame()->GetSplitterWnd()->GetPane(0, 1)->GetRuntimeClass(),
                      RUNTIME_CLASS(CVokFormView))
                << "the form stays";
        }
        if (c.chosenMeanwhile != nullptr) {
            Select(c.chosenMeanwhile);
        }
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        Pump();
        EXPECT_EQ(Selection(), c.afterClearing);
    }
}

} // namespace

namespace {

class Replace : public Find {
protected:
    QLineEdit* ReplaceField() const {
        return Frame()->GetQWidget()->window()->findChild<QLineEdit*>(
            QStringLiteral("vokReplaceText"));
    }
    // Clicks the replace line's button for the action of that name.
    void ClickButton(const char* action) {
        auto* bar =
            Frame()->GetQWidget()->window()->findChild<QToolBar*>(QStringLiteral("vokReplaceBar"));
        ASSERT_NE(bar, nullptr);
        QAction* act = bar->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(act, nullptr);
        QWidget* button = bar->widgetForAction(act);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        Pump();
    }
    // Ctrl+H from the tree, then the texts typed into the bar's two fields.
    void TypeReplace(const char* find, const char* with) {
        TreeWidget()->setFocus();
        QTest::keyClick(TreeWidget(), Qt::Key_H, Qt::ControlModifier);
        Pump();
        ASSERT_TRUE(Bar()->IsReplaceOpen());
        ASSERT_EQ(QApplication::focusWidget(), Field()) << "nothing to find yet";
        QTest::keyClicks(Field(), find);
        ReplaceField()->setFocus();
        QTest::keyClicks(ReplaceField(), with);
        Pump();
    }
    CVokDocPartObj* PartNamed(const char* name) {
        CString key(name);
        for (int i = 0; i < Doc()->m_partList.GetList(0)->GetCount(); ++i) {
            if (CVokDocPartObj* part = VokAsPart(Doc()->m_partList.GetObjAt(i, 0));
                part->GetName() == key) {
                return part;
            }
        }
        return nullptr;
    }
    CString Value(const char* part, int row, int list, int index) {
        CVokDocRowObj* r = PartNamed(part)->GetRowObjAt(row);
        return r->GetPropertyObjAt(index, static_cast<CVokDocRowObj::propertyKind>(list))
            ->GetValue();
    }
};

// Enter in the replacement goes to the first match, then replaces each in turn and goes on.
TEST_F(Replace, EnterReplacesTheMatchGoneToAndGoesOnToTheNext) {
    Select("CAP_A");
    TypeReplace("ca-", "CP-");
    QTest::keyClick(ReplaceField(), Qt::Key_Return);
    Pump();
    EXPECT_EQ(StatusText(), CString("match 1 of 2"));
    EXPECT_EQ(Value("CAP_A", 0, CVokDocRowObj::injectedProperty, 0), "CA-1") << "not yet";
    QTest::keyClick(ReplaceField(), Qt::Key_Return);
    Pump();
    EXPECT_EQ(Value("CAP_A", 0, CVokDocRowObj::injectedProperty, 0), "CP-1");
    EXPECT_EQ(Value("CAP_A", 1, CVokDocRowObj::injectedProperty, 0), "CA-2");
    EXPECT_EQ(StatusText(), CString("Replaced; match 1 of 1"));
    EXPECT_EQ(Selection(), "CAP_A/Part Rows");
    EXPECT_EQ(CurrentCell(IDC_VOK_ROW_PART_ROWS), "2,3");
    EXPECT_EQ(Grid(IDC_VOK_ROW_PART_ROWS)->GetValueRowCol(1, 3), "CP-1") << "the grid follows";
    EXPECT_EQ(QApplication::focusWidget(), ReplaceField());
    QTest::keyClick(ReplaceField(), Qt::Key_Return);
    Pump();
    EXPECT_EQ(Value("CAP_A", 1, CVokDocRowObj::injectedProperty, 0), "CP-2");
    EXPECT_EQ(StatusText(), CString("Replaced; nothing more to replace"));
    EXPECT_EQ(Doc()->GetUndoHistory().GetStepCount(), 2u);
    EXPECT_EQ(Doc()->GetUndoHistory().GetUndoName(), "Replace 1 Value");
    EXPECT_TRUE(Doc()->IsModified());
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(Value("CAP_A", 1, CVokDocRowObj::injectedProperty, 0), "CA-2");
}

TEST_F(Replace, ReplaceAllRenamesRowsAndPartsAndTheTreeFollowsInOneStep) {
    Select("CAP_A/Part Rows");
    TypeReplace("16V", "25V");
    ClickButton("vokReplaceAll");
    EXPECT_EQ(Value("CAP_A", 0, CVokDocRowObj::keyProperty, 1), "25V");
    EXPECT_EQ(Labels(Item("CAP_A/Part Rows")),
              (std::vector<CString>{"CAP_A-10N,25V", "CAP_A-22N,50V"}));
    EXPECT_EQ(StatusText(), CString("Replaced in 1 place"));
    EXPECT_EQ(Doc()->GetUndoHistory().GetUndoName(), "Replace 1 Value");

    // Names only when asked: the part and, with it, its rows.
    Bar()->SetText("cap_a");
    Bar()->SetReplaceText("cap_b");
    Bar()->SetOptions({false, false, vokFindPartNames});
    ClickButton("vokReplaceAll");
    EXPECT_EQ(PartNamed("CAP_B"), nullptr);
    EXPECT_EQ(StatusText(), CString("Nothing to replace for \"cap_a\""));
    Bar()->SetReplaceInNames(TRUE);
    ClickButton("vokReplaceAll");
    ASSERT_NE(PartNamed("CAP_B"), nullptr);
    EXPECT_EQ(Labels(Item("CAP_B/Part Rows")),
              (std::vector<CString>{"CAP_B-10N,25V", "CAP_B-22N,50V"}));
    EXPECT_EQ(Doc()->GetUndoHistory().GetUndoName(), "Replace 1 Name");
    EXPECT_EQ(Doc()->GetUndoHistory().GetStepCount(), 2u);
    Command(ID_EDIT_UNDO);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(Labels(Item("CAP_A/Part Rows")),
              (std::vector<CString>{"CAP_A-10N,16V", "CAP_A-22N,50V"}));
    EXPECT_FALSE(Doc()->IsModified());
}

TEST_F(Replace, ARefusedReplaceAllShowsThePlacesAndChangesNothing) {
    Select("RES_10");
    TypeReplace("res_10", "cap_a");
    Bar()->SetReplaceInNames(TRUE);
    m_seams.m_messageBoxes.clear();
    // Ctrl+Enter in the replacement is Replace All.
    QTest::keyClick(ReplaceField(), Qt::Key_Return, Qt::ControlModifier);
    Pump();
    ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
    const std::string text = m_seams.m_messageBoxes[0].strText.str();
    EXPECT_NE(text.find("refused at 1 place"), std::string::npos) << text;
    EXPECT_NE(text.find("part 'RES_10': the new name 'CAP_A' is another part's"), std::string::npos)
        << text;
    EXPECT_NE(PartNamed("RES_10"), nullptr);
    EXPECT_EQ(Doc()->GetUndoHistory().GetStepCount(), 0u);
    EXPECT_FALSE(Doc()->GetUndoHistory().CanUndo());
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(StatusText(), CString("Nothing replaced"));
}

} // namespace
