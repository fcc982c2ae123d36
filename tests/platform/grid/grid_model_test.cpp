/*
 * Drives a grid through its own calls and checks what its Qt item model then reports. The fixture
 * puts a model tester on the model before a test changes anything, so each change is also held to
 * Qt's rules, and in Fatal mode a breach ends the program. Signal spies are made at the point from
 * which signals are to be counted. Grid rows and columns count from 1, with 0 for headers, while
 * model indexes count from 0, so grid cell (2,1) is model index (1,0).
 */
#include <QAbstractItemModelTester>
#include <QFont>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "grid/grid_core.h"
#include "grid/grid_model.h"

namespace {

// The model is exercised through the grid that owns it; the tester checks every signal and
// answer of the model against Qt's rules as the grid changes.
class GridModelTest : public ::testing::Test {
protected:
    GridModelTest()
        : tester(grid.GetModel(), QAbstractItemModelTester::FailureReportingMode::Fatal) {}

    // Declared before the tester, because members are built in this order and destroyed in
    // reverse: the tester needs a living model and must go before the grid.
    CGXGridCore grid;
    QAbstractItemModelTester tester;
};

TEST_F(GridModelTest, StructuralChangesAreAnnouncedAndCountsMatchTheStore) {
    CGXGridModel* model = grid.GetModel();
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy colsInserted(model, &QAbstractItemModel::columnsInserted);

    grid.SetColCount(3);
    grid.SetRowCount(5);
    grid.InsertRows(2, 3);
    grid.RemoveRows(1, 2);
    grid.InsertCols(4, 1);
    grid.RemoveCols(1, 1);

    // 5 rows plus 3 inserted less 2 removed leaves 6; columns go 3, 4, 3. SetRowCount and
    // SetColCount announce their growth as an insertion too, hence two of each.
    EXPECT_EQ(model->rowCount(), 6);
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(colsInserted.count(), 2);
    // The second signal comes from InsertRows, and its arguments are parent, first and last. Three
    // rows put in at grid row 2 are model rows 1 to 3.
    ASSERT_EQ(inserted.at(1).at(1).toInt(), 1) << "grid row 2 is model row 1";
    EXPECT_EQ(inserted.at(1).at(2).toInt(), 3);
}

TEST_F(GridModelTest, EditsAreAnnouncedForTheirCellsAndHeaders) {
    grid.SetColCount(2);
    grid.SetRowCount(3);
    CGXGridModel* model = grid.GetModel();
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy headers(model, &QAbstractItemModel::headerDataChanged);

    grid.SetStyleRange(CGXRange(2, 1), CGXStyle().SetValue("abc"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model->index(1, 0));
    EXPECT_EQ(model->data(model->index(1, 0)).toString(), "abc");

    grid.SetStyleRange(CGXRange(0, 2), CGXStyle().SetValue("Value"));
    ASSERT_EQ(headers.count(), 1);
    EXPECT_EQ(headers.at(0).at(0).value<Qt::Orientation>(), Qt::Horizontal);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Value");
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "") << "an empty header is empty";
}

TEST_F(GridModelTest, AWriteAnnouncesOnlyTheCellsItChanged) {
    grid.SetColCount(3);
    grid.SetRowCount(3);
    grid.SetStyleRange(CGXRange(1, 1, 3, 3), CGXStyle().SetValue("a"));
    CGXGridModel* model = grid.GetModel();
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

    // Cell (2,2) holds "a", so writing "a" again changes nothing, and gxApplyNew leaves a value
    // that is already set. The third write adds a font and is the one announced.
    grid.SetStyleRange(CGXRange(2, 2), CGXStyle().SetValue("a"));
    grid.SetStyleRange(CGXRange(2, 2), CGXStyle().SetValue("b"), gxApplyNew);
    grid.SetStyleRange(CGXRange(2, 2), CGXStyle().SetFont(CGXFont().SetWeight(700)));
    ASSERT_EQ(changed.count(), 1) << "only the font changed the cell";
    grid.SetStyleRange(CGXRange(2, 2), CGXStyle().SetFont(CGXFont().SetWeight(700)));
    EXPECT_EQ(changed.count(), 1) << "the same font again";

    // These writes leave rows 1 and 2 as x a a and row 3 as a y a. Clearing the spy drops their
    // signals.
    grid.SetStyleRange(CGXRange(1, 1, 2, 1), CGXStyle().SetValue("x"));
    grid.SetStyleRange(CGXRange(3, 2), CGXStyle().SetValue("y"));
    changed.clear();
    // Column 1 already holds what the range writes; columns 2 and 3 change.
    grid.SetStyleRange(CGXRange(1, 1, 2, 3), CGXStyle().SetValue("x"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model->index(0, 1));
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model->index(1, 2));
    changed.clear();
    grid.SetStyleRange(CGXRange(3, 2), CGXStyle().SetValue("y"));
    // (3,2) already held "y", so its rewrite is silent. (3,3) still held "a" from the first fill,
    // and the exclusion takes it away.
    grid.SetStyleRange(CGXRange(3, 3), CGXStyle().SetValue(""), gxExclude);
    EXPECT_EQ(changed.count(), 1) << "the exclusion emptied (3,3)";
    grid.SetStyleRange(CGXRange(3, 3), CGXStyle().SetValue(""), gxExclude);
    EXPECT_EQ(changed.count(), 1) << "an empty cell stays empty";
}

TEST_F(GridModelTest, UnderTheUpdateLockChangesAreAnnouncedOnceWhenItDrops) {
    grid.SetColCount(2);
    grid.SetRowCount(2);
    CGXGridModel* model = grid.GetModel();
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);

    grid.GetParam()->SetLockUpdate(TRUE);
    for (ROWCOL r = 1; r <= 2; ++r) {
        grid.SetStyleRange(CGXRange(r, 2), CGXStyle().SetValue("x"));
    }
    EXPECT_EQ(changed.count(), 0);
    grid.GetParam()->SetLockUpdate(FALSE);
    // The two writes, at model rows 0 and 1 of column 1, come out joined into one range.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model->index(0, 1));
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model->index(1, 1));

    grid.LockUpdate(TRUE);
    // From 0 rows, round r inserts behind the r - 1 rows already there, so 100 rounds give 100
    // rows. Changes to the row structure under the lock come out as one reset.
    grid.SetRowCount(0);
    for (ROWCOL r = 1; r <= 100; ++r) {
        grid.InsertRows(r, 1);
        grid.SetStyleRange(CGXRange(r, 1), CGXStyle().SetValue("y"));
    }
    EXPECT_EQ(reset.count(), 0);
    grid.LockUpdate(FALSE);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model->rowCount(), 100);
    EXPECT_EQ(model->data(model->index(99, 0)).toString(), "y");
}

TEST_F(GridModelTest, CellAttributesBecomeRoles) {
    grid.SetColCount(2);
    grid.SetRowCount(1);
    grid.SetStyleRange(CGXRange(1, 1), CGXStyle().SetFont(CGXFont().SetWeight(700)));
    // The font set by the call before must survive this one, as both are looked up below. The
    // colour is laid out as 0x00bbggrr: red 8, green 0, blue 8.
    grid.SetStyleRange(CGXRange(1, 1), CGXStyle().SetTextColor(0x00080008));
    grid.SetStyleRange(CGXRange(0, 2), CGXStyle().SetValue("Inj").SetFont(
                                           CGXFont().SetWeight(400).SetItalic(TRUE)));
    CGXGridModel* model = grid.GetModel();

    const QFont bold = model->data(model->index(0, 0), Qt::FontRole).value<QFont>();
    EXPECT_EQ(bold.weight(), QFont::Bold);
    EXPECT_EQ(model->data(model->index(0, 0), Qt::ForegroundRole).value<QBrush>().color(),
              QColor(8, 0, 8));
    EXPECT_FALSE(model->data(model->index(0, 1), Qt::FontRole).isValid());
    const QFont header = model->headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>();
    EXPECT_EQ(header.weight(), QFont::Normal);
    EXPECT_TRUE(header.italic());
}

TEST_F(GridModelTest, TextsThatAreNotUtf8ShowAsLatin1) {
    grid.SetColCount(1);
    grid.SetRowCount(2);
    grid.SetValueRange(CGXRange(1, 1), "\xc3\xa9t\xc3\xa9");
    // A lone 0xE9 opens a UTF-8 sequence that never continues, so this text is read as Latin-1,
    // where 0xE9 is é. In the text before it, 0xC3 0xA9 is one é in valid UTF-8.
    grid.SetValueRange(CGXRange(2, 1), "caf\xe9");
    CGXGridModel* model = grid.GetModel();
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), QString::fromUtf8("été"));
    EXPECT_EQ(model->data(model->index(1, 0)).toString(), QString::fromUtf8("café"));
}

} // namespace
