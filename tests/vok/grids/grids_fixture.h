/*
 * Gives the grid tests a shown host window with two filled grids and helpers that send clicks and
 * keys through Qt as a user would. Keys go to whatever widget has the focus, so a test clicks or
 * focuses a grid before it types.
 */
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "grids_test_support.h"

// The host dialog with both grids filled, shown and made the main window.
class GridsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.CreateHost());
        grid = host.Grid();
        rows = host.Rows();
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(rows, nullptr);
        FillGrid(*grid, {{"A", "1", "x"}, {"B", "2", "y"}, {"C", "3", "z"}},
                 {"Name", "Value", "Note"});
        FillGrid(*rows, {{"r1", "No"}, {"r2", "Yes"}, {"r3", "No"}}, {"Row", "Flag"});
        QWidget* window = host.GetQWidget();
        window->activateWindow();
        // Focus and mouse tests need a window that is really on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QApplication::processEvents();
    }

    // Gives the grid the focus as a click would, without moving its current cell.
    static void Focus(CVokPropsCtrl* pGrid) {
        pGrid->SetFocus();
        QApplication::processEvents();
    }
    // The focus may be on an open cell editor, which then gets the keys; the grid's view is used
    // only when nothing has the focus.
    static QWidget* FocusWidget(CVokPropsCtrl* pGrid) {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr ? focus : pGrid->GetGridView();
    }
    static void Click(CVokPropsCtrl* pGrid, ROWCOL r, ROWCOL c) {
        CGXGridView* view = pGrid->GetGridView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->CellRect(r, c).center());
    }
    static void Key(CVokPropsCtrl* pGrid, int key, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(FocusWidget(pGrid), static_cast<Qt::Key>(key), mods);
    }
    static void Type(CVokPropsCtrl* pGrid, const char* text) {
        QTest::keyClicks(FocusWidget(pGrid), text);
    }
    static QLineEdit* Editor() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

    CGridTestHost host;
    // Declared after host, so it is destroyed first and does not outlive the window it points to.
    CMainWindowScope scope{&host};
    CVokPropsCtrl* grid = nullptr;
    CTestRowsCtrl* rows = nullptr;
};
