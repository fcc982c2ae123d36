/*
 * Fills a grid, opens the list of one of its Yes/No cells and saves a picture of the window with
 * the list on top. The checks cover the width of the last column, the open list and the saving of
 * the file, not how the picture looks.
 */
#include <QComboBox>
#include <QPainter>

#include "grids_fixture.h"

namespace {

using GridPictureTest = GridsFixture;

// A filled grid as a header form shows it, with the list of a Yes/No cell open; the picture is
// written for a person to look at.
TEST_F(GridPictureTest, FilledGridWithBoldHeaderAndOpenDropDown) {
    FillGrid(*grid,
             {{"PACKAGE", "No", "SOT23", "No"},
              {"VOLTAGE", "Yes", "5V", "Yes"},
              {"TOLERANCE", "Yes", "1%", "No"},
              {"TEMP_RANGE", "No", "-40..85", "No"},
              {"", "", "", ""}},
             {"Name", "Optional", "Value", "Add As Phys"});
    // The columns add up to 335 in a grid 470 wide, so the last one is stretched beyond its 60.
    grid->SetColWidth(1, 1, 110);
    grid->SetColWidth(2, 2, 75);
    grid->SetColWidth(3, 3, 90);
    grid->SetColWidth(4, 4, 60);
    CGXComboBoxWnd* combo = RegisterYesNoControl(*grid);
    const CGXStyle yesNo = CGXStyle().SetControl(yesNoControlId).SetChoiceList("No\nYes\n");
    grid->SetStyleRange(CGXRange(1, 2, 5, 2), yesNo);
    grid->SetStyleRange(CGXRange(1, 4, 5, 4), yesNo);
    grid->MoveWindow(8, 40, 470, 170);
    host.MoveWindow(0, 0, 500, 460);
    QApplication::processEvents();
    EXPECT_GT(grid->GetColWidth(4), 60) << "the last column fills the grid";

    Focus(grid);
    const QRect cell = grid->GetGridView()->CellRect(2, 2);
    // Four pixels inside the right edge is where the click meets the drop-down button.
    QTest::mouseClick(grid->GetGridView()->viewport(), Qt::LeftButton, {},
                      QPoint(cell.right() - 4, cell.center().y()));
    QApplication::processEvents();
    ASSERT_TRUE(combo->IsPopupOpen());

    QWidget* window = host.GetQWidget();
    QImage image = window->grab().toImage();
    QWidget* popup = combo->GetComboBox()->view()->window();
    {
        // The open list is a window of its own and missing from the grab of the host, so it is
        // painted in at its place on the screen. The block ends the painter before the image is
        // saved.
        QPainter painter(&image);
        painter.drawPixmap(window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    ASSERT_TRUE(image.save(QStringLiteral("/tmp/vok_grids_dropdown.png")));
    Key(grid, Qt::Key_Escape);
}

} // namespace
