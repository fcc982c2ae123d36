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

// Repaint options of the operations that change the grid.
inline constexpr UINT GX_INVALIDATE = 0x0001; // repaint at the next paint event
inline constexpr UINT GX_UPDATENOW = 0x0002;  // repaint before returning
inline constexpr UINT GX_SMART = 0x0004;      // repaint what changed only
inline constexpr UINT GX_NOREDRAW = 0x0000;   // no repaint

// Options of SetCurrentCell.
inline constexpr UINT GX_SCROLLINVIEW = 0x0010;

// Control ids of the kit's own cell controls.
inline constexpr WORD GX_IDS_CTRL_EDIT = 0xE001;
inline constexpr WORD GX_IDS_CTRL_STATIC = 0xE002;

// Font weights.
inline constexpr int GX_FW_NORMAL = 400;
inline constexpr int GX_FW_BOLD = 700;

// Row count that means "up to the last row or column" in a range.
inline constexpr ROWCOL GX_MAXROWCOL = 0xFFFFFFFFu;
