#pragma once

#include "afx/core/afx.h"

// Row and column numbers of the grid kit. Rows and columns count from 1; row 0 holds the column
// headers and column 0 the row headers.
using ROWCOL = DWORD;
using COLORREF = DWORD;

using CRowColArray = CArray<ROWCOL, ROWCOL>;

// How a style is merged into the stored style of a cell.
enum GXModifyType {
    gxOverride, // only the attributes the new style carries replace the stored ones
    gxApplyNew, // only attributes the cell does not have yet are taken
    gxCopy,     // the new style replaces the stored one as a whole
    gxExclude   // the attributes the new style carries are removed from the cell
};

// Repaint options of the operations that change the grid. Writes always repaint what they
// changed at the next paint (never under the update lock); Redraw with GX_UPDATENOW paints
// before it returns.
inline constexpr UINT GX_INVALIDATE = 0x0001;
inline constexpr UINT GX_UPDATENOW = 0x0002;
inline constexpr UINT GX_NOREDRAW = 0x0000;

// Options of SetCurrentCell.
inline constexpr UINT GX_SCROLLINVIEW = 0x0010;

// Control id of the kit's own text control, the default of every cell.
inline constexpr WORD GX_IDS_CTRL_EDIT = 0xE001;

// Font weights.
inline constexpr int GX_FW_NORMAL = 400;
inline constexpr int GX_FW_BOLD = 700;

// Row count that means "up to the last row or column" in a range.
inline constexpr ROWCOL GX_MAXROWCOL = 0xFFFFFFFFu;
