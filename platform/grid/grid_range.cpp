/*
 * Sets up ranges of cells, whole rows, whole columns or the table, and resolves them against a
 * grid's size. The type decides which bounds count: a whole-row range ignores its column bounds, a
 * whole-column range its row bounds.
 */
#include "grid/grid_range.h"

#include <algorithm>

CGXRange& CGXRange::SetCells(ROWCOL nTop, ROWCOL nLeft, ROWCOL nBottom, ROWCOL nRight) {
    top = nTop;
    left = nLeft;
    bottom = nBottom;
    right = nRight;
    m_type = rtCells;
    return *this;
}

CGXRange& CGXRange::SetRows(ROWCOL nFrom, ROWCOL nTo) {
    top = nFrom;
    bottom = nTo;
    left = 0;
    right = GX_MAXROWCOL;
    m_type = rtRows;
    return *this;
}

CGXRange& CGXRange::SetCols(ROWCOL nFrom, ROWCOL nTo) {
    left = nFrom;
    right = nTo;
    top = 0;
    bottom = GX_MAXROWCOL;
    m_type = rtCols;
    return *this;
}

CGXRange& CGXRange::SetTable() {
    top = left = 0;
    bottom = right = GX_MAXROWCOL;
    m_type = rtTable;
    return *this;
}

// The result is a plain cell range that includes header cells: rows 2 to 3 in a 10 x 4 grid give
// (2, 0)-(3, 4).
CGXRange CGXRange::GetCells(ROWCOL nRows, ROWCOL nCols) const {
    CGXRange r(std::min(top, bottom), std::min(left, right), std::max(top, bottom),
               std::max(left, right));
    if (m_type == rtRows || m_type == rtTable) {
        r.left = 0;
        r.right = nCols;
    }
    if (m_type == rtCols || m_type == rtTable) {
        r.top = 0;
        r.bottom = nRows;
    }
    // Only the far edges are cut, so rows 12 to 15 of 10 become 12 to 10, which IsValid rejects.
    r.bottom = std::min(r.bottom, nRows);
    r.right = std::min(r.right, nCols);
    return r;
}

BOOL CGXRange::IsCellInRange(ROWCOL nRow, ROWCOL nCol) const {
    const bool rowIn = m_type == rtCols || m_type == rtTable ||
                       (nRow >= std::min(top, bottom) && nRow <= std::max(top, bottom));
    const bool colIn = m_type == rtRows || m_type == rtTable ||
                       (nCol >= std::min(left, right) && nCol <= std::max(left, right));
    return rowIn && colIn;
}
