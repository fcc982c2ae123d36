/*
 * Checks a list of row and object pairs that keeps the order of insertion and is searched from the
 * front, so a row may occur twice and its oldest pair wins. The property objects serve as markers
 * and are compared by address.
 */
#include <gtest/gtest.h>

#include "vok/grids/ctrl_helper.h"
#include "vok/model/property_obj.h"

namespace {

class CtrlHelperTest : public ::testing::Test {
protected:
    CVokCtrlHelper helper;
    CVokPropertyObj a;
    CVokPropertyObj b;
    CVokPropertyObj c;
};

TEST_F(CtrlHelperTest, AnEmptyHelperFindsNothingAndRemovingAMissingRowChangesNothing) {
    EXPECT_EQ(helper.GetRowObject(1), nullptr);
    // Starts at 7 so that the -1 of a failed search can be seen.
    int index = 7;
    EXPECT_FALSE(helper.FindRow(1, index));
    EXPECT_EQ(index, -1);
    helper.SetRowObject(2, &a);
    helper.RemoveRowObject(3);
    ASSERT_EQ(helper.GetCount(), 1);
    EXPECT_EQ(helper.GetRowObject(2), &a);
}

TEST_F(CtrlHelperTest, LookupsTakeTheFirstPairOfARow) {
    helper.SetRowObject(4, &a);
    helper.SetRowObject(2, &b);
    helper.SetRowObject(4, &c);
    int index = -1;
    ASSERT_TRUE(helper.FindRow(4, index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(helper.GetRowObject(4), &a);
    helper.RemoveRowObject(4);
    EXPECT_EQ(helper.GetRowObject(4), &c) << "the second pair of the row is found next";
    // The list is now row 2 with b, then row 4 with c.
    ASSERT_TRUE(helper.FindRow(4, index));
    EXPECT_EQ(index, 1) << "the gap is closed";
}

TEST_F(CtrlHelperTest, RemovingARowAndMovingTheRowsBelowUpKeepsEveryObjectWithItsRow) {
    helper.SetRowObject(1, &a);
    helper.SetRowObject(2, &b);
    helper.SetRowObject(3, &c);
    // Removal comes first: then row 3 is the one left below, and the move by -1 turns it into row
    // 2.
    helper.RemoveRowObject(2);
    helper.MoveRowReferences(2, -1);
    ASSERT_EQ(helper.GetCount(), 2);
    EXPECT_EQ(helper.GetRowObject(1), &a);
    EXPECT_EQ(helper.GetRowObject(2), &c);
    EXPECT_EQ(helper.GetRowObject(3), nullptr);
}

TEST_F(CtrlHelperTest, MovingFromRowZeroMovesEveryPair) {
    helper.SetRowObject(0, &a);
    helper.SetRowObject(5, &b);
    // Row 0 itself moves too: 0 becomes 1 and 5 becomes 6.
    helper.MoveRowReferences(0, 1);
    EXPECT_EQ(helper.GetAt(0).nRow, 1u);
    EXPECT_EQ(helper.GetAt(1).nRow, 6u);
    EXPECT_EQ(helper.GetAt(1).pObject, &b);
}

TEST_F(CtrlHelperTest, RemoveAllEmptiesTheHelper) {
    for (DWORD row = 1; row <= 100; ++row) {
        helper.SetRowObject(row, &a);
    }
    helper.RemoveAll();
    EXPECT_EQ(helper.GetCount(), 0);
    EXPECT_EQ(helper.GetRowObject(1), nullptr);
}

} // namespace
