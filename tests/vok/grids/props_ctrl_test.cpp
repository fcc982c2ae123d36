/*
 * Checks the property grid base class and a class derived from it, from registering the window
 * class to the deletion of the object with its window. Most tests use the fixture's host, where
 * input arrives as Qt mouse and key events and the derived grid logs the callbacks it gets. Set-up
 * clicks are logged too, so a test that compares the log clears it just before the step it
 * examines. Layout and editor changes may finish in queued events, which is why processEvents
 * comes before many checks.
 */
#include <QComboBox>
#include <QHeaderView>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include "grids_fixture.h"
#include "vok/model/property_obj.h"

namespace {

using Log = std::vector<std::string>;

TEST(GridClassTest, RegisteringTwiceReturnsTheNameWithoutASecondClass) {
    // A module of its own keeps these registrations apart from those made for the application's
    // instance, so the unregister calls below count only what this test registered.
    HINSTANCE instance = AfxRegisterModule("grid_class_test");
    EXPECT_STREQ(CVokPropsCtrl::RegisterClass(instance), "CVokPropsCtrl");
    WNDCLASS wc{};
    ASSERT_TRUE(GetClassInfo(instance, "CVokPropsCtrl", &wc));
    EXPECT_EQ(wc.style, CS_DBLCLKS);
    EXPECT_EQ(wc.hInstance, instance);
    EXPECT_EQ(wc.cbClsExtra, 0);
    EXPECT_EQ(wc.cbWndExtra, 0);
    EXPECT_STREQ(CVokPropsCtrl::RegisterClass(instance), "CVokPropsCtrl");
    EXPECT_STREQ(CTestRowsCtrl::RegisterClass(instance), "CTestRowsCtrl");

    EXPECT_TRUE(CVokPropsCtrl::UnregisterClass(instance));
    // The second call fails because the repeated RegisterClass only returned the name. Had it
    // added a class or raised a count, one more unregister would succeed.
    EXPECT_FALSE(CVokPropsCtrl::UnregisterClass(instance)) << "there was only one";
    EXPECT_TRUE(CTestRowsCtrl::UnregisterClass(instance));
}

TEST(GridClassTest, WithoutAnInstanceTheApplicationsIsUsed) {
    EXPECT_STREQ(CVokPropsCtrl::RegisterClass(), "CVokPropsCtrl");
    WNDCLASS wc{};
    ASSERT_TRUE(GetClassInfo(AfxGetInstanceHandle(), "CVokPropsCtrl", &wc));
    EXPECT_EQ(wc.hInstance, AfxGetInstanceHandle());
}

TEST(GridClassTest, AFailedRegistrationThrowsTheResourceException) {
    bool bThrown = false;
    try {
        // The null window procedure is what makes the registration fail.
        VokRegisterGridClass(AfxGetInstanceHandle(), "VokGridWithoutProcedure", nullptr);
    } catch (CResourceException* e) {
        bThrown = true;
        // MFC exceptions are caught by pointer, and a handler that does not pass one on has to
        // delete it.
        e->Delete();
    }
    EXPECT_TRUE(bThrown);
    EXPECT_FALSE(GetClassInfo(AfxGetInstanceHandle(), "VokGridWithoutProcedure", nullptr));
}

using GridBaseTest = GridsFixture;

TEST_F(GridBaseTest, TemplateControlsBecomeGridsOfTheirClassThatDeleteThemselves) {
    EXPECT_EQ(grid->GetRuntimeClass(), RUNTIME_CLASS(CVokPropsCtrl));
    EXPECT_TRUE(rows->IsKindOf(RUNTIME_CLASS(CVokPropsCtrl)));
    EXPECT_TRUE(CGXGridWnd::IsAutoDeleteGrid(grid));
    EXPECT_TRUE(CGXGridWnd::IsAutoDeleteGrid(rows));
    EXPECT_FALSE(grid->isInitialized());
    // The Qt model counts only the data rows; the header row, row 0 in the grid's own numbering,
    // is not among them.
    EXPECT_EQ(rows->GetGridView()->model()->rowCount(), 3);
    const int live = CTestRowsCtrl::s_nLiveObjects;

    // Both grid objects are deleted with their windows, so from here on the two pointers serve
    // only as addresses to look up and must not be used to call a grid.
    host.DestroyWindow();
    EXPECT_EQ(CTestRowsCtrl::s_nLiveObjects, live - 1) << "the object went with its window";
    EXPECT_FALSE(CGXGridWnd::IsAutoDeleteGrid(grid));
    EXPECT_FALSE(CGXGridWnd::IsAutoDeleteGrid(rows));
}

TEST_F(GridBaseTest, AGridThatSubclassesAWindowOutlivesIt) {
    // This object lives on the stack and takes over an existing control, so it must not delete
    // itself with the window. After the window is gone it has no handle but can still be called.
    CVokPropsCtrl own;
    ASSERT_TRUE(own.SubclassDlgItem(IDC_NOTE, &host));
    EXPECT_FALSE(CGXGridWnd::IsAutoDeleteGrid(&own));
    host.DestroyWindow();
    EXPECT_EQ(own.GetSafeHwnd(), nullptr);
    own.GetDataFromDocument();
    EXPECT_TRUE(own.isInitialized());
}

TEST_F(GridBaseTest, CallbacksComeInTheKitsOrderForKeysAndClicks) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*act)(CTestRowsCtrl*);
        Log log;
        const char* cell11;
    };
    // Each case starts on cell 1,1 holding "r1". Typing opens the editor with the text replaced,
    // while F2, Enter and a double click keep the text and append to it. Each typed character logs
    // one modify, so "ab" gives two, and a move is logged after the end of the edit. In the last
    // case the end entry still shows the blanks and only the stored text is trimmed.
    const Case cases[] = {
        {"typing replaces the text, Enter stores it",
         [](CTestRowsCtrl* g) {
             Type(g, "ab");
             Key(g, Qt::Key_Return);
         },
         {"start 1,1", "modify 1,1", "modify 1,1", "end 1,1=ab"},
         "ab"},
        {"F2 edits in place, Tab stores and moves on",
         [](CTestRowsCtrl* g) {
             Key(g, Qt::Key_F2);
             Type(g, "!");
             Key(g, Qt::Key_Tab);
         },
         {"start 1,1", "modify 1,1", "end 1,1=r1!", "moved 1,2"},
         "r1!"},
        {"Escape drops the edit without OnEndEditing",
         [](CTestRowsCtrl* g) {
             Type(g, "q");
             Key(g, Qt::Key_Escape);
         },
         {"start 1,1", "modify 1,1"},
         "r1"},
        {"arrows move the current cell",
         [](CTestRowsCtrl* g) {
             Key(g, Qt::Key_Down);
             Key(g, Qt::Key_Right);
             Key(g, Qt::Key_Up);
         },
         {"moved 2,1", "moved 2,2", "moved 1,2"},
         "r1"},
        {"a click elsewhere ends the edit, then moves",
         [](CTestRowsCtrl* g) {
             Type(g, "k");
             Click(g, 3, 1);
         },
         {"start 1,1", "modify 1,1", "end 1,1=k", "moved 3,1"},
         "k"},
        {"Enter edits in place",
         [](CTestRowsCtrl* g) {
             Key(g, Qt::Key_Return);
             Type(g, "+");
             Key(g, Qt::Key_Return);
         },
         {"start 1,1", "modify 1,1", "end 1,1=r1+"},
         "r1+"},
        {"a double click edits in place",
         [](CTestRowsCtrl* g) {
             CGXGridView* view = g->GetGridView();
             QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                                view->CellRect(1, 1).center());
             Type(g, "-");
             Key(g, Qt::Key_Tab);
         },
         {"start 1,1", "modify 1,1", "end 1,1=r1-", "moved 1,2"},
         "r1-"},
        {"blanks around an edit are removed",
         [](CTestRowsCtrl* g) {
             Type(g, " s t ");
             Key(g, Qt::Key_Return);
         },
         {"start 1,1", "modify 1,1", "modify 1,1", "modify 1,1", "modify 1,1", "modify 1,1",
          "end 1,1= s t "},
         "s t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows->SetGridEntry(1, 1, "r1");
        // The last case may have left the current cell on 1,2 or 3,1, or still on 1,1. Going over
        // 2,2 makes the click on 1,1 a real move in each case, and the log is cleared after it.
        Click(rows, 2, 2);
        Click(rows, 1, 1);
        rows->log.clear();
        c.act(rows);
        QApplication::processEvents();
        EXPECT_EQ(rows->log, c.log);
        EXPECT_EQ(rows->GetValueRowCol(1, 1), c.cell11);
    }
}

TEST_F(GridBaseTest, EditingRemembersTheStartTextAndTheHeaderRowRefuses) {
    Click(rows, 2, 1);
    Key(rows, Qt::Key_F2);
    // The text from before the edit is kept when the editor opens.
    EXPECT_EQ(rows->StartValue(), "r2");
    Key(rows, Qt::Key_Escape);
    // The callbacks are called directly with row 0: the start is refused, and the end reports
    // success without touching the header.
    EXPECT_FALSE(grid->OnStartEditing(0, 1));
    EXPECT_TRUE(grid->OnEndEditing(0, 1));
    EXPECT_EQ(grid->GetValueRowCol(0, 1), "Name") << "the header is left alone";
}

TEST_F(GridBaseTest, ARefusedEditOpensNoEditorAndKeepsTheText) {
    rows->m_nRefusedCol = 2;
    Click(rows, 2, 2);
    rows->log.clear();
    // A typed character, F2 and a double click are the three ways in. Each asks OnStartEditing
    // once, which gives the three refusals in the log.
    Type(rows, "x");
    Key(rows, Qt::Key_F2);
    QTest::mouseDClick(rows->GetGridView()->viewport(), Qt::LeftButton, {},
                       rows->GetGridView()->CellRect(2, 2).center());
    EXPECT_FALSE(rows->IsEditing());
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(rows->GetValueRowCol(2, 2), "Yes");
    EXPECT_EQ(rows->log, (Log{"start 2,2 refused", "start 2,2 refused", "start 2,2 refused"}));
}

TEST_F(GridBaseTest, ADropDownCellOffersItsChoicesAndAChoiceEndsTheEdit) {
    CGXComboBoxWnd* combo = RegisterYesNoControl(*rows);
    // The control has to be registered under this id before a style can name it. The choice list
    // holds one choice per line, each closed by a line feed.
    rows->SetStyleRange(CGXRange(1, 2, 3, 2),
                        CGXStyle().SetControl(yesNoControlId).SetChoiceList("No\nYes\n"));
    Focus(rows);
    const QRect cell = rows->GetGridView()->CellRect(1, 2);
    rows->log.clear();
    QTest::mouseClick(rows->GetGridView()->viewport(), Qt::LeftButton, {},
                      QPoint(cell.right() - 4, cell.center().y()));
    ASSERT_TRUE(combo->IsPopupOpen());
    QComboBox* box = combo->GetComboBox();
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentText(), "No");
    auto* list = qobject_cast<QListView*>(box->view());
    // The list opens on the cell's own text, "No", so one step down reaches "Yes".
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(rows->IsEditing());
    EXPECT_EQ(rows->GetValueRowCol(1, 2), "Yes");
    ASSERT_FALSE(rows->log.empty());
    EXPECT_EQ(rows->log.front(), "moved 1,2");
    EXPECT_EQ(rows->log.back(), "end 1,2=Yes");
    // Only the first and last entries and the number of starts are fixed. A second start would
    // mean that the choice had opened the editor again.
    EXPECT_EQ(std::count(rows->log.begin(), rows->log.end(), "start 1,2"), 1);
}

TEST_F(GridBaseTest, TheLastColumnFillsTheGridAsItIsResized) {
    grid->SetColWidth(1, 1, 50);
    grid->SetColWidth(2, 2, 60);
    grid->SetColWidth(3, 3, 70);
    QHeaderView* header = grid->GetGridView()->horizontalHeader();
    for (const int width : {420, 300, 200}) {
        SCOPED_TRACE(width);
        CRect rect;
        grid->GetWindowRect(&rect);
        // GetWindowRect gives screen coordinates and MoveWindow takes those of the parent, so the
        // rectangle is converted to keep the grid in its place.
        host.ScreenToClient(&rect);
        grid->MoveWindow(rect.left, rect.top, width, rect.Height());
        QApplication::processEvents();
        // The last column gets what the other two leave, less one pixel: a grid rectangle 300 wide
        // gives 300 - 50 - 60 - 1 = 189.
        const int available = grid->GetGridRect().Width() - 50 - 60 - 1;
        // At 70 or less the column's own width would win and the comparison below would not test
        // the filling.
        ASSERT_GT(available, 70);
        EXPECT_EQ(grid->GetColWidth(3), available);
        EXPECT_EQ(header->sectionSize(2), available) << "the layout uses the rule";
        EXPECT_EQ(grid->GetColWidth(2), 60) << "other columns keep their width";
    }
    // At most 150 - 50 - 60 - 1 = 39 pixels are left here, less than the column's own 70, so it
    // keeps 70 and runs past the edge.
    grid->MoveWindow(0, 0, 150, 120);
    QApplication::processEvents();
    EXPECT_EQ(grid->GetColWidth(3), 70) << "never narrower than its own width";
}

TEST_F(GridBaseTest, SpareWidthGoesToTheChosenColumnsInEqualParts) {
    grid->SetColWidth(1, 1, 50);
    grid->SetColWidth(2, 2, 60);
    grid->SetColWidth(3, 3, 70);
    grid->SetStretchCols({1, 3});
    for (const int width : {421, 300}) {
        SCOPED_TRACE(width);
        grid->MoveWindow(0, 0, width, 120);
        QApplication::processEvents();
        // For a grid rectangle 300 wide the spare is 300 - 180 - 1 = 119. Column 1 gets 59 and
        // becomes 109, column 3 gets the other 60 and becomes 130, and with the 60 of column 2
        // that makes 299, one less than the grid. Giving the rest to the last column keeps an odd
        // spare from losing a pixel.
        const int spare = grid->GetGridRect().Width() - 50 - 60 - 70 - 1;
        ASSERT_GT(spare, 1);
        EXPECT_EQ(grid->GetColWidth(2), 60) << "a column not chosen keeps its width";
        EXPECT_EQ(grid->GetColWidth(1), 50 + spare / 2);
        EXPECT_EQ(grid->GetColWidth(3), 70 + spare - spare / 2) << "the last takes the rest";
        QHeaderView* header = grid->GetGridView()->horizontalHeader();
        EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2),
                  grid->GetGridRect().Width() - 1)
            << "the columns fill the grid";
    }
    grid->MoveWindow(0, 0, 150, 120);
    QApplication::processEvents();
    EXPECT_EQ(grid->GetColWidth(1), 50) << "never narrower than their own widths";
    EXPECT_EQ(grid->GetColWidth(3), 70);
}

TEST_F(GridBaseTest, ADoubleClickOnAHeaderEdgeFitsTheColumnToItsTexts) {
    grid->SetColWidth(1, 3, 40);
    grid->MoveWindow(0, 0, 400, 120);
    const char* const longText = "a text much wider than forty pixels";
    grid->SetGridEntry(2, 2, longText);
    QApplication::processEvents();
    CGXGridView* view = grid->GetGridView();
    QHeaderView* header = view->horizontalHeader();
    // Qt counts sections from 0, so section 1 is grid column 2, and this is its last pixel. The
    // double click there fits the column that ends at the edge, not the one after it.
    const int edge = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(edge, header->height() / 2));
    QApplication::processEvents();
    const int needed = view->fontMetrics().horizontalAdvance(QString::fromLatin1(longText));
    EXPECT_GE(grid->GetColWidth(2), needed);
    // The 40 pixels leave room for cell margins but are too few for a column stretched over the
    // grid.
    EXPECT_LT(grid->GetColWidth(2), needed + 40) << "fitted, not stretched";
    EXPECT_EQ(header->sectionSize(1), grid->GetColWidth(2));
    EXPECT_EQ(grid->GetColWidth(1), 40) << "the column left of the edge stays";
}

TEST_F(GridBaseTest, WithAVerticalScrollBarTheLastColumnStillFitsTheGrid) {
    // Sixty rows do not fit the height, so a vertical scroll bar takes part of the width. A last
    // column sized without regard to it would be too wide and bring up the horizontal bar.
    for (ROWCOL r = 4; r <= 60; ++r) {
        grid->SetGridEntry(r, 1, "more");
    }
    grid->SetColWidth(1, 2, 50);
    QApplication::processEvents();
    CGXGridView* view = grid->GetGridView();
    ASSERT_TRUE(view->verticalScrollBar()->isVisible());
    EXPECT_GT(grid->GetColWidth(3), 80);
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible()) << "nothing to scroll sideways";
}

TEST_F(GridBaseTest, ALastColumnScrolledOutOfViewKeepsItsWidth) {
    // Two columns of 400 push the third out of view, where GetClientCol gives 0 for it. With no
    // room left to fill, the column reports the width it was set to.
    grid->SetColWidth(1, 2, 400);
    grid->SetColWidth(3, 3, 70);
    QApplication::processEvents();
    ASSERT_EQ(grid->GetClientCol(3), 0u);
    EXPECT_EQ(grid->GetColWidth(3), 70);
}

TEST_F(GridBaseTest, FillPrimitivesGrowClearAndAddRows) {
    // Writing to row 5 of a grid with three rows makes six, and writing to column 4 of three
    // columns makes five: one spare row or column stays beyond the cell. A write inside the grid
    // changes neither count.
    grid->SetGridEntry(5, 2, "far");
    EXPECT_EQ(grid->GetRowCount(), 6u) << "the grid grows to one row beyond the cell";
    EXPECT_EQ(grid->GetValueRowCol(5, 2), "far");
    EXPECT_EQ(grid->GetValueRowCol(3, 1), "C") << "filled rows keep their places";
    grid->SetGridEntry(2, 4, "wide");
    EXPECT_EQ(grid->GetColCount(), 5u);
    EXPECT_EQ(grid->GetValueRowCol(2, 4), "wide");
    grid->SetGridEntry(1, 1, "in");
    EXPECT_EQ(grid->GetRowCount(), 6u);

    RegisterYesNoControl(*grid);
    grid->SetStyleRange(CGXRange(2, 2), CGXStyle()
                                            .SetControl(yesNoControlId)
                                            .SetChoiceList("No\nYes\n")
                                            .SetFont(CGXFont().SetBold(TRUE)));
    // Clearing removes the texts of the data cells only. The size, the header texts and the cell
    // styles stay, so a drop-down cell is still one when the grid is filled again.
    grid->ClearGridEntries();
    EXPECT_EQ(grid->GetRowCount(), 6u);
    EXPECT_EQ(grid->GetColCount(), 5u);
    for (ROWCOL r = 1; r <= 6; ++r) {
        for (ROWCOL c = 1; c <= 5; ++c) {
            EXPECT_EQ(grid->GetValueRowCol(r, c), "") << r << "," << c;
        }
    }
    EXPECT_EQ(grid->GetValueRowCol(0, 1), "Name") << "headers stay";
    CGXStyle style;
    ASSERT_TRUE(grid->GetStyleRowCol(2, 2, style));
    EXPECT_EQ(style.GetControl(), yesNoControlId);
    EXPECT_EQ(style.GetChoiceListRef(), "No\nYes\n");
    EXPECT_TRUE(style.GetFontRef().GetBold());

    grid->AddRow();
    EXPECT_EQ(grid->GetRowCount(), 7u);
    grid->GetDataFromDocument();
    EXPECT_TRUE(grid->isInitialized());
}

TEST_F(GridBaseTest, DeleteCurrentRowWithoutACurrentCellDoesNothing) {
    // The fixture has set no current cell yet, so there is no row to empty and no status text
    // either.
    grid->DeleteCurrentRow();
    EXPECT_TRUE(host.statusTexts.empty());
    EXPECT_EQ(grid->GetValueRowCol(1, 1), "A");
    EXPECT_EQ(grid->GetRowCount(), 3u);
}

// Each case deletes the current row `times` times; no other row moves and the current cell stays
// on the emptied row, so repeated deletes never reach the next row.
TEST_F(GridBaseTest, DeleteCurrentRowEmptiesTheRowInPlaceAndKeepsTheCurrentCellOnIt) {
    struct Case {
        ROWCOL row;
        ROWCOL col;
        int times;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {2, 3, 1, {"A", "", "C"}}, {2, 1, 2, {"A", "", "C"}}, {3, 2, 1, {"A", "B", ""}},
        {3, 2, 2, {"A", "B", ""}}, {1, 1, 2, {"", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " x" + std::to_string(c.times));
        // Filled again for each case, because the one before left an emptied row.
        FillGrid(*grid, {{"A", "1", "x"}, {"B", "2", "y"}, {"C", "3", "z"}},
                 {"Name", "Value", "Note"});
        host.statusTexts.clear();
        grid->SetCurrentCell(c.row, c.col);
        for (int i = 0; i < c.times; ++i) {
            grid->DeleteCurrentRow();
        }
        ASSERT_EQ(grid->GetRowCount(), 3u);
        for (ROWCOL r = 1; r <= 3; ++r) {
            EXPECT_EQ(grid->GetValueRowCol(r, 1), c.names[r - 1]) << "row " << r;
        }
        EXPECT_EQ(grid->GetValueRowCol(c.row, 3), "");
        ROWCOL nRow = 0;
        ROWCOL nCol = 0;
        EXPECT_TRUE(grid->GetCurrentCell(nRow, nCol));
        EXPECT_EQ(nRow, c.row);
        EXPECT_EQ(nCol, c.col);
        // A delete on a row that is already empty still reports, so the number of texts equals the
        // number of calls.
        EXPECT_EQ(host.statusTexts, Log(static_cast<size_t>(c.times), kRowDeletedText));
    }
}

TEST_F(GridBaseTest, MovingRowReferencesFollowsTheRowsBelow) {
    CVokCtrlHelper& helper = rows->Helper();
    CVokPropertyObj a;
    CVokPropertyObj b;
    helper.SetRowObject(1, &a);
    helper.SetRowObject(3, &b);
    // Rows from 2 on move by -1: the object of row 3 goes to row 2, while row 1 lies above the
    // start and keeps its own.
    rows->MoveRowReferencesInHelper(2, -1);
    EXPECT_EQ(rows->Helper().GetRowObject(1), &a);
    EXPECT_EQ(rows->Helper().GetRowObject(2), &b);
}

TEST_F(GridBaseTest, AltTFocusesTheTreePane) {
    Click(grid, 1, 1);
    Key(grid, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(CWnd::GetFocus(), host.GetDlgItem(IDC_TREE));

    // The host now returns null for the tree pane, as a window without a splitter would.
    host.bHasTree = false;
    Click(rows, 1, 1);
    Key(rows, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(CWnd::GetFocus(), rows) << "no splitter pane: the focus stays";
    EXPECT_FALSE(rows->IsEditing()) << "the Alt key types nothing";
}

TEST_F(GridBaseTest, AltMFocusesTheFirstButtonAfterTheGrid) {
    Click(grid, 1, 1);
    Key(grid, Qt::Key_M, Qt::AltModifier);
    // The search goes through the host's controls in their order after the grid: the label comes
    // first and is passed over, then the button takes the focus.
    EXPECT_EQ(CWnd::GetFocus(), host.GetDlgItem(IDC_BUTTON)) << "the label is passed over";

    Click(rows, 1, 1);
    Key(rows, Qt::Key_M, Qt::AltModifier);
    // Only an edit follows this grid. The search does not wrap round to the button that stands
    // before it.
    EXPECT_EQ(CWnd::GetFocus(), rows) << "no button after the last grid";
}

TEST_F(GridBaseTest, WithoutAHostTheGridsEditAndShowNothing) {
    // With no main window there is nothing to take status texts or to name a tree pane, yet
    // typing, storing and emptying the row have to work. The cell ends up empty because the delete
    // removes the "n" just stored.
    AfxGetApp()->m_pMainWnd = nullptr;
    Click(rows, 1, 1);
    Type(rows, "n");
    Key(rows, Qt::Key_Return);
    rows->DeleteCurrentRow();
    Key(rows, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(rows->GetValueRowCol(1, 1), "");
    EXPECT_TRUE(host.statusTexts.empty());
}

} // namespace
