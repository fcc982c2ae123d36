#pragma once

#include "grid/grid_types.h"

// A rectangle of cells, inclusive at both ends; it may also stand for whole rows, whole columns
// or the whole table.
class CGXRange {
public:
    enum RangeType { rtCells, rtRows, rtCols, rtTable };

    CGXRange() = default;
    CGXRange(ROWCOL nRow, ROWCOL nCol) : top(nRow), left(nCol), bottom(nRow), right(nCol) {}
    CGXRange(ROWCOL nTop, ROWCOL nLeft, ROWCOL nBottom, ROWCOL nRight)
        : top(nTop), left(nLeft), bottom(nBottom), right(nRight) {}

    CGXRange& SetCells(ROWCOL nTop, ROWCOL nLeft, ROWCOL nBottom, ROWCOL nRight);
    CGXRange& SetRows(ROWCOL nFrom, ROWCOL nTo);
    CGXRange& SetRows(ROWCOL nRow) { return SetRows(nRow, nRow); }
    CGXRange& SetCols(ROWCOL nFrom, ROWCOL nTo);
    CGXRange& SetCols(ROWCOL nCol) { return SetCols(nCol, nCol); }
    CGXRange& SetTable();

    BOOL IsCells() const { return m_type == rtCells; }
    BOOL IsRows() const { return m_type == rtRows; }
    BOOL IsCols() const { return m_type == rtCols; }
    BOOL IsTable() const { return m_type == rtTable; }
    RangeType GetType() const { return m_type; }

    // The range as cells of a grid of nRows x nCols (whole rows and columns resolved); the
    // corners are swapped into order.
    CGXRange GetCells(ROWCOL nRows, ROWCOL nCols) const;
    BOOL IsValid() const { return top <= bottom && left <= right; }
    BOOL IsCellInRange(ROWCOL nRow, ROWCOL nCol) const;
    ROWCOL GetHeight() const { return bottom - top + 1; }
    ROWCOL GetWidth() const { return right - left + 1; }

    friend bool operator==(const CGXRange& a, const CGXRange& b) {
        return a.m_type == b.m_type && a.top == b.top && a.left == b.left && a.bottom == b.bottom &&
               a.right == b.right;
    }

    ROWCOL top = 0;
    ROWCOL left = 0;
    ROWCOL bottom = 0;
    ROWCOL right = 0;

private:
    RangeType m_type = rtCells;
};
