/*
 * Checks the grid's cell storage without any window: how styles merge into a cell, how cells move
 * when rows or columns come and go, and how equal attributes are shared. Each store test builds
 * its own small store, writes through ChangeStyle or SetValue and reads back through GetStyle or
 * GetValue. Index 0 is the header row or column and is not part of the counts, so a row count of 4
 * means rows 0 to 4. The last two tests cover the splitting of choice lists and the resolving of
 * ranges against a table size.
 */
#include <gtest/gtest.h>

#include "grid/cell_store.h"
#include "grid/grid_range.h"

namespace {

CString Text(const CGXCellStore& store, ROWCOL r, ROWCOL c) {
    return store.GetValue(r, c);
}

// Fills every cell with "r,c" so that moves of rows and columns show in the texts.
void FillCoordinates(CGXCellStore& store) {
    // Both bounds are inclusive because the counts leave out the headers: with 4 rows and 2
    // columns this fills 5 by 3 cells.
    for (ROWCOL r = 0; r <= store.GetRowCount(); ++r) {
        for (ROWCOL c = 0; c <= store.GetColCount(); ++c) {
            CString s;
            s.Format("%u,%u", r, c);
            store.SetValue(r, c, s);
        }
    }
}

TEST(CellStore, OverrideKeepsTheAttributesTheStyleDoesNotCarry) {
    CGXCellStore store;
    store.SetRowCount(2);
    store.SetColCount(2);
    store.ChangeStyle(1, 1, CGXStyle().SetControl(52529).SetChoiceList("No\nYes\n").SetValue("Yes"),
                      gxOverride);
    // Each of these three changes names a single attribute, and what the earlier calls set has to
    // survive: the control and the choice list are still there after the value went from "Yes" to
    // "No".
    store.ChangeStyle(1, 1, CGXStyle().SetFont(CGXFont().SetWeight(700)), gxOverride);
    store.ChangeStyle(1, 1, CGXStyle().SetValue("No"), gxOverride);
    store.ChangeStyle(1, 1, CGXStyle().SetTextColor(0x00080008), gxOverride);

    CGXStyle style;
    store.GetStyle(1, 1, style);
    EXPECT_EQ(style.GetValueRef(), "No");
    EXPECT_EQ(style.GetControl(), 52529);
    EXPECT_EQ(style.GetChoiceListRef(), "No\nYes\n");
    EXPECT_EQ(style.GetFontRef().GetWeight(), 700);
    EXPECT_TRUE(style.GetIncludeTextColor());
    EXPECT_EQ(style.GetTextColor(), 0x00080008u);
    // The neighbour is untouched.
    store.GetStyle(1, 2, style);
    // The variable still held the style of cell 1,1 before this read, so the equality also shows
    // that GetStyle replaces its output instead of merging into it.
    EXPECT_EQ(style, CGXStyle().SetValue(""));
}

TEST(CellStore, ModifyTypes) {
    struct Case {
        const char* name;
        GXModifyType mt;
        const char* value;
        WORD control;
        int weight;
    };
    // Each cell starts with "old", control 5 and bold, then gets "new" and control 7. Overriding
    // replaces those two and keeps weight 700. Applying new finds both present and changes
    // nothing. Copying drops the font, so the weight falls back to 400. Excluding removes value
    // and control although the given values differ from the stored ones, and keeps the font.
    const Case cases[] = {
        {"override", gxOverride, "new", 7, 700},
        {"apply new keeps what the cell has", gxApplyNew, "old", 5, 700},
        {"copy replaces the whole style", gxCopy, "new", 7, 400},
        {"exclude removes what the style names", gxExclude, "", 0, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGXCellStore store;
        store.SetRowCount(1);
        store.SetColCount(1);
        store.ChangeStyle(1, 1,
                          CGXStyle().SetValue("old").SetControl(5).SetFont(CGXFont().SetBold(TRUE)),
                          gxOverride);
        store.ChangeStyle(1, 1, CGXStyle().SetValue("new").SetControl(7), c.mt);
        CGXStyle style;
        store.GetStyle(1, 1, style);
        EXPECT_EQ(style.GetValueRef(), c.value);
        EXPECT_EQ(style.GetControl(), c.control);
        EXPECT_EQ(style.GetFontRef().GetWeight(), c.weight);
    }
}

TEST(CellStore, CellsOutsideTheTableReadEmptyAndRefuseWrites) {
    CGXCellStore store;
    store.SetRowCount(2);
    store.SetColCount(3);
    // Row 3 and column 4 lie one past the table of 2 by 3. The write answers FALSE and does not
    // grow the table, while 2,3 below is the last cell that accepts one.
    EXPECT_FALSE(store.ChangeStyle(3, 1, CGXStyle().SetValue("x"), gxOverride));
    EXPECT_FALSE(store.ChangeStyle(1, 4, CGXStyle().SetValue("x"), gxOverride));
    EXPECT_EQ(Text(store, 3, 1), "");
    EXPECT_TRUE(store.ChangeStyle(2, 3, CGXStyle().SetValue("x"), gxOverride));
    EXPECT_EQ(Text(store, 2, 3), "x");
}

TEST(CellStore, InsertingAndRemovingRowsMovesTheRowsBelow) {
    CGXCellStore store;
    store.SetRowCount(4);
    store.SetColCount(2);
    FillCoordinates(store);

    // The first argument is the row to insert before, the second the number of rows. Old row 2
    // moves to 4 and old row 4 to 6, and rows 2 and 3 are new and empty.
    store.InsertRows(2, 2);
    ASSERT_EQ(store.GetRowCount(), 6u);
    EXPECT_EQ(Text(store, 1, 1), "1,1");
    EXPECT_EQ(Text(store, 2, 1), "");
    EXPECT_EQ(Text(store, 3, 2), "");
    EXPECT_EQ(Text(store, 4, 1), "2,1");
    EXPECT_EQ(Text(store, 6, 2), "4,2");
    EXPECT_EQ(Text(store, 0, 1), "0,1") << "the header row stays";

    // Here the second argument is the last row, inclusive, and not a count. Rows 1 to 3 go, which
    // are old row 1 and the two empty ones, so old row 2 becomes row 1.
    store.RemoveRows(1, 3);
    ASSERT_EQ(store.GetRowCount(), 3u);
    EXPECT_EQ(Text(store, 1, 1), "2,1");
    EXPECT_EQ(Text(store, 3, 0), "4,0");

    store.InsertRows(4, 1);
    EXPECT_EQ(store.GetRowCount(), 4u);
    EXPECT_EQ(Text(store, 4, 1), "") << "inserting one past the last appends";
    // The range is cut to the rows that can be removed, here 1 to 4.
    store.RemoveRows(0, 100);
    EXPECT_EQ(store.GetRowCount(), 0u) << "row 0 is never removed";
    EXPECT_EQ(Text(store, 0, 2), "0,2");
}

TEST(CellStore, InsertingAndRemovingColumnsMovesTheColumnsToTheRight) {
    CGXCellStore store;
    store.SetRowCount(2);
    store.SetColCount(3);
    FillCoordinates(store);

    // Column 0 keeps its place as header, and old columns 1 to 3 become 2 to 4.
    store.InsertCols(1, 1);
    ASSERT_EQ(store.GetColCount(), 4u);
    EXPECT_EQ(Text(store, 1, 0), "1,0");
    EXPECT_EQ(Text(store, 1, 1), "");
    EXPECT_EQ(Text(store, 0, 2), "0,1");
    EXPECT_EQ(Text(store, 2, 4), "2,3");

    // Removes columns 2 to 3, which hold old columns 1 and 2, so old column 3 moves from 4 to 2.
    store.RemoveCols(2, 3);
    ASSERT_EQ(store.GetColCount(), 2u);
    EXPECT_EQ(Text(store, 2, 2), "2,3");
    // Growing again after a removal must not bring back texts of removed columns.
    store.SetColCount(3);
    EXPECT_EQ(Text(store, 2, 3), "") << "grown columns are empty";
}

TEST(CellStore, CellsWithEqualAttributesShareOneSet) {
    CGXCellStore store;
    store.SetRowCount(1000);
    store.SetColCount(4);
    for (ROWCOL r = 1; r <= 1000; ++r) {
        store.ChangeStyle(r, 2, CGXStyle().SetControl(52529).SetChoiceList("No\nYes\n"),
                          gxOverride);
        store.ChangeStyle(r, 4, CGXStyle().SetControl(52529).SetChoiceList("No\nYes\n"),
                          gxOverride);
        store.ChangeStyle(r, 1, CGXStyle().SetValue("text"), gxOverride);
    }
    // 3000 cells were styled, yet two sets remain: the number follows the distinct attributes, not
    // the cells.
    EXPECT_EQ(store.GetAttributeSetCount(), 2u);
}

TEST(Style, ChoiceListEntriesEndAtLineFeeds) {
    CStringArray choices;
    // The line feed at the end closes "Yes" and does not start a third entry. In the second list
    // the empty line counts as an entry, and the last entry needs no line feed. The array is
    // refilled on each call, so the size is 3 and not 5.
    CGXStyle().SetChoiceList("No\nYes\n").GetChoices(choices);
    ASSERT_EQ(choices.GetSize(), 2);
    EXPECT_EQ(choices[0], "No");
    EXPECT_EQ(choices[1], "Yes");
    CGXStyle().SetChoiceList("a\n\nb").GetChoices(choices);
    ASSERT_EQ(choices.GetSize(), 3);
    EXPECT_EQ(choices[1], "");
    EXPECT_EQ(choices[2], "b");
}

TEST(Range, WholeRowsAndColumnsResolveAgainstTheTable) {
    // The corners are top, left, bottom and right. Whole rows start at column 0, so the header
    // cells are included.
    EXPECT_EQ(CGXRange().SetRows(2, 3).GetCells(10, 4), CGXRange(2, 0, 3, 4));
    EXPECT_EQ(CGXRange().SetCols(4).GetCells(10, 4), CGXRange(0, 4, 10, 4));
    EXPECT_EQ(CGXRange().SetTable().GetCells(3, 2), CGXRange(0, 0, 3, 2));
    // Corners given in reverse order are sorted. A range that starts beyond the table, as row 5 of
    // 3 does below, comes out invalid.
    EXPECT_EQ(CGXRange(5, 4, 2, 1).GetCells(10, 10), CGXRange(2, 1, 5, 4));
    EXPECT_FALSE(CGXRange(5, 1).GetCells(3, 3).IsValid());
    // A range of whole rows that is not yet resolved has no column limit, so even column 999
    // belongs to it.
    EXPECT_TRUE(CGXRange().SetRows(2).IsCellInRange(2, 999));
    EXPECT_FALSE(CGXRange(1, 1, 2, 2).IsCellInRange(3, 1));
}

} // namespace
