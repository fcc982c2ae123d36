#include "vok/grids/grid_clipboard.h"

#include <algorithm>
#include <string>

#include "vok/grids/grid_host.h"
#include "vok/grids/props_ctrl.h"

namespace {
constexpr UINT IDS_GRID_CELLS_COPIED = 148;
constexpr UINT IDS_GRID_CELLS_PASTED = 149;
constexpr char kTab = '\t';
constexpr char kLineEnd = '\n';
constexpr char kEscape = '\\';
} // namespace

CVokGridClipboard theGridClipboard;

CVokGridClipboard::CVokGridClipboard(UINT nAllocFlags, UINT nGrowBytes)
    : m_nAllocFlags(nAllocFlags), m_nGrowBytes(nGrowBytes > 0 ? nGrowBytes : 1) {}

BOOL CVokGridClipboard::Write(const void* lpBuf, UINT nCount) {
    const size_t nNeeded = m_pos + nCount;
    if (nNeeded > m_data.capacity()) {
        m_data.reserve((nNeeded + m_nGrowBytes - 1) / m_nGrowBytes * m_nGrowBytes);
    }
    return CSharedFile::Write(lpBuf, nCount);
}

void CVokGridClipboard::Empty() {
    m_data.clear();
    m_pos = 0;
}

BOOL CVokGridClipboard::IsAtEnd() const {
    return m_pos >= m_data.size();
}

void VokWriteGridCell(CFile& file, const CString& strText) {
    std::string cell;
    cell.reserve(static_cast<size_t>(strText.GetLength()) + 1);
    for (const char ch : strText.str()) {
        if (ch == ' ' || ch == kEscape || ch == kTab) {
            cell += kEscape;
        }
        cell += ch;
    }
    cell += kTab;
    file.Write(cell.data(), static_cast<UINT>(cell.size()));
}

VokGridCellEnd VokReadGridCell(CFile& file, CString& strText) {
    std::string text;
    char ch = 0;
    while (file.Read(&ch, 1) == 1) {
        if (ch == kEscape) {
            if (file.Read(&ch, 1) != 1) {
                break;
            }
            text += ch;
        } else if (ch == ' ' || ch == kTab) {
            strText = CString(text.data(), static_cast<int>(text.size()));
            return VokGridCellEnd::separator;
        } else if (ch == kLineEnd) {
            break;
        } else {
            text += ch;
        }
    }
    strText.Empty();
    return VokGridCellEnd::lineEnd;
}

BOOL CVokPropsCtrl::CopyToClipBoard() {
    theGridClipboard.Empty();
    CRowColArray awRowStart;
    CRowColArray awRowEnd;
    const int nRowRanges = static_cast<int>(GetSelectedRows(awRowStart, awRowEnd, FALSE, TRUE));
    for (int i = 0; i < nRowRanges; ++i) {
        // Header cells are never copied: a whole-row selection also takes in the row header,
        // whose cell would shift every pasted cell one column to the right.
        const ROWCOL nLastRow = std::min(awRowEnd[i], GetRowCount());
        for (ROWCOL nRow = std::max<ROWCOL>(awRowStart[i], 1); nRow <= nLastRow; ++nRow) {
            CRowColArray awColStart;
            CRowColArray awColEnd;
            const int nColRanges =
                static_cast<int>(GetSelectedCols(awColStart, awColEnd, FALSE, TRUE));
            for (int j = 0; j < nColRanges; ++j) {
                const ROWCOL nLastCol = std::min(awColEnd[j], GetColCount());
                for (ROWCOL nCol = std::max<ROWCOL>(awColStart[j], 1); nCol <= nLastCol; ++nCol) {
                    VokWriteGridCell(theGridClipboard, GetValueRowCol(nRow, nCol));
                }
            }
            theGridClipboard.Write(&kLineEnd, 1);
        }
    }
    VokShowGridStatus(IDS_GRID_CELLS_COPIED);
    // The same cells go on the system clipboard as tab-separated text for other programs.
    Copy();
    return TRUE;
}

BOOL CVokPropsCtrl::PasteFromClipBoard() {
    ROWCOL nRow0 = 0;
    ROWCOL nCol0 = 0;
    GetCurrentCell(nRow0, nCol0);
    // Without a current cell there is no place to paste to; the header row and column never
    // take pasted text.
    if (nRow0 != 0 && nCol0 != 0) {
        // An open editor would write its own text over the pasted one when it closes.
        if (IsEditing()) {
            EndEditing();
        }
        ROWCOL nRow = nRow0;
        ROWCOL nCol = nCol0;
        ROWCOL nRows = GetRowCount();
        const ROWCOL nCols = GetColCount();
        theGridClipboard.SeekToBegin();
        CString strText;
        while (!theGridClipboard.IsAtEnd()) {
            if (VokReadGridCell(theGridClipboard, strText) == VokGridCellEnd::separator) {
                if (nRow > nRows) {
                    AddRow();
                    ++nRows;
                }
                if (nCol <= nCols && OnStartEditing(nRow, nCol)) {
                    SetCellText(nRow, nCol, strText);
                    OnEndEditing(nRow, nCol);
                }
                ++nCol;
            } else {
                nCol = nCol0;
                ++nRow;
            }
        }
    }
    VokShowGridStatus(IDS_GRID_CELLS_PASTED);
    return TRUE;
}
