#include "vok/grids/grid_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <string>
#include <vector>

#include "vok/file/delimited_text.h"
#include "vok/grids/grid_host.h"
#include "vok/grids/props_ctrl.h"
#include "vok/model/undo_history.h"

namespace {
constexpr UINT IDS_GRID_CELLS_COPIED = 148;
constexpr UINT IDS_GRID_CELLS_PASTED = 149;
constexpr char kTab = '\t';
constexpr char kLineEnd = '\n';
constexpr char kEscape = '\\';

// The selection's row and column ranges, as GetSelectedRows and GetSelectedCols give them
// (bCurrent: the current cell stands in when nothing is selected).
struct CSelectedRanges {
    CSelectedRanges(CGXGridCore& grid, BOOL bCurrent)
        : rows(static_cast<int>(grid.GetSelectedRows(rowStart, rowEnd, FALSE, bCurrent))),
          cols(static_cast<int>(grid.GetSelectedCols(colStart, colEnd, FALSE, bCurrent))) {}
    CRowColArray rowStart, rowEnd, colStart, colEnd;
    int rows;
    int cols;
};
} // namespace

CVokGridClipboard theGridClipboard;

CVokGridClipboard::CVokGridClipboard(UINT nAllocFlags, UINT nGrowBytes)
    : m_nAllocFlags(nAllocFlags), m_nGrowBytes(nGrowBytes > 0 ? nGrowBytes : 1) {}

namespace {
// The block grows in whole steps, but at least doubles: a step at a time would copy everything
// held at every step, and a large copy would take quadratic time.
void growBlock(std::vector<BYTE>& data, size_t nNeeded, size_t nGrowBytes) {
    if (nNeeded > data.capacity()) {
        const size_t nWanted = std::max(nNeeded, 2 * data.capacity());
        data.reserve((nWanted + nGrowBytes - 1) / nGrowBytes * nGrowBytes);
    }
}
} // namespace

BOOL CVokGridClipboard::Write(const void* lpBuf, UINT nCount) {
    growBlock(m_data, m_pos + nCount, m_nGrowBytes);
    if (m_pos == m_data.size()) {
        // Every write of a copy goes at the end: one copy of the bytes, no filling first.
        const auto* pBytes = static_cast<const BYTE*>(lpBuf);
        m_data.insert(m_data.end(), pBytes, pBytes + nCount);
        m_pos += nCount;
        return TRUE;
    }
    return CSharedFile::Write(lpBuf, nCount);
}

void CVokGridClipboard::Reserve(size_t nBytes) {
    growBlock(m_data, nBytes, m_nGrowBytes);
}

void CVokGridClipboard::Empty() {
    // The block of a large copy goes too; the next copy grows its own.
    std::vector<BYTE>().swap(m_data);
    m_pos = 0;
}

BOOL CVokGridClipboard::IsAtEnd() const {
    return m_pos >= m_data.size();
}

namespace {
bool isEscaped(char ch) {
    return ch == ' ' || ch == kEscape || ch == kTab;
}

// Writes the escaped text and its TAB at out, which has room for 2 * size + 1 bytes; returns the
// end of what it wrote.
char* escapeGridCell(char* out, std::string_view text) {
    for (const char ch : text) {
        // Without a branch: the escape is always written and kept only where it belongs.
        *out = kEscape;
        out += isEscaped(ch) ? 1 : 0;
        *out++ = ch;
    }
    *out++ = kTab;
    return out;
}
} // namespace

void VokWriteGridCell(CFile& file, const CString& strText) {
    const std::string_view text = strText.view();
    // Room for every byte escaped and the TAB; most cells fit the buffer on the stack.
    char local[256];
    std::string heap;
    const size_t nRoom = 2 * text.size() + 1;
    char* const cell = nRoom <= sizeof local ? local : (heap.resize(nRoom), heap.data());
    const char* const end = escapeGridCell(cell, text);
    file.Write(cell, static_cast<UINT>(end - cell));
}

namespace {
// Reads one cell from next, which gives the following byte (false at the end of the data), into
// strText; the bytes gather in text, whose block a paste of many cells reuses.
template <class NextByte>
VokGridCellEnd readGridCell(NextByte&& next, std::string& text, CString& strText) {
    text.clear();
    char ch = 0;
    while (next(ch)) {
        if (ch == kEscape) {
            if (!next(ch)) {
                break;
            }
            text += ch;
        } else if (ch == ' ' || ch == kTab) {
            strText = CString(text);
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

// Reads one cell of data from nPos on.
VokGridCellEnd readGridCell(std::string_view data, size_t& nPos, std::string& text,
                            CString& strText) {
    return readGridCell(
        [&](char& ch) {
            if (nPos >= data.size()) {
                return false;
            }
            ch = data[nPos++];
            return true;
        },
        text, strText);
}
} // namespace

VokGridCellEnd VokReadGridCell(CFile& file, CString& strText) {
    std::string text;
    return readGridCell([&file](char& ch) { return file.Read(&ch, 1) == 1; }, text, strText);
}

BOOL CVokPropsCtrl::CopyToClipBoard() {
    theGridClipboard.Empty();
    // The selected columns are the same for every row.
    CSelectedRanges sel(*this, TRUE);
    const CGXCellStore& store = GetCellStore();
    // Header cells are never copied: a whole-row selection also takes in the row header, whose
    // cell would shift every pasted cell one column to the right.
    auto forEachRow = [&](auto&& fn) {
        for (int i = 0; i < sel.rows; ++i) {
            const ROWCOL nLastRow = std::min(sel.rowEnd[i], GetRowCount());
            for (ROWCOL nRow = std::max<ROWCOL>(sel.rowStart[i], 1); nRow <= nLastRow; ++nRow) {
                fn(nRow);
            }
        }
    };
    auto forEachCell = [&](ROWCOL nRow, auto&& fn) {
        for (int j = 0; j < sel.cols; ++j) {
            const ROWCOL nLastCol = std::min(sel.colEnd[j], GetColCount());
            for (ROWCOL nCol = std::max<ROWCOL>(sel.colStart[j], 1); nCol <= nLastCol; ++nCol) {
                fn(store.GetValue(nRow, nCol).view());
            }
        }
    };
    // A large copy has a million cells: the block grows once, to the most the cells can take
    // (every byte escaped), and each row is escaped into a buffer and written whole. The pages
    // the copy does not fill are reserved, never touched, and cost no memory.
    size_t nMost = 0;
    forEachRow([&](ROWCOL nRow) {
        forEachCell(nRow, [&](std::string_view text) { nMost += 2 * text.size() + 1; });
        ++nMost;
    });
    theGridClipboard.Reserve(nMost);
    std::string line;
    forEachRow([&](ROWCOL nRow) {
        size_t nUsed = 0;
        forEachCell(nRow, [&](std::string_view text) {
            // Room for every byte escaped, the TAB and the line end.
            const size_t nRoom = nUsed + 2 * text.size() + 2;
            if (line.size() < nRoom) {
                line.resize(2 * nRoom);
            }
            nUsed = static_cast<size_t>(escapeGridCell(line.data() + nUsed, text) - line.data());
        });
        if (line.size() < nUsed + 1) {
            line.resize(nUsed + 1);
        }
        line[nUsed++] = kLineEnd;
        theGridClipboard.Write(line.data(), static_cast<UINT>(nUsed));
    });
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
        // Every cell of the paste, and every row it adds, undo as one step.
        const CVokUndoStep step("Paste Cells");
        ROWCOL nRows = GetRowCount();
        const ROWCOL nCols = GetColCount();
        // Every cell goes through the grid's own editing path, so that the grid renames,
        // announces and refuses exactly as for typed text.
        auto pasteCell = [&](ROWCOL nRow, ROWCOL nCol, const CString& strText) {
            if (nRow > nRows) {
                AddRow();
                ++nRows;
            }
            if (nCol <= nCols && OnStartEditing(nRow, nCol)) {
                SetCellText(nRow, nCol, strText);
                OnEndEditing(nRow, nCol);
            }
        };
        CString strForeign;
        const QMimeData* mime = QGuiApplication::clipboard() != nullptr
                                    ? QGuiApplication::clipboard()->mimeData()
                                    : nullptr;
        const bool bTreeCopy =
            mime != nullptr && mime->hasFormat(QString::fromLatin1(kVokPartTableMimeType));
        if (!bTreeCopy && GetForeignClipboardText(strForeign)) {
            // Another program's copy is newer than ours: its lines are rows, its tabs cells.
            CVokDelimitedReader reader(strForeign.view(), kTab, CVokDelimitedReader::lenientQuotes);
            std::vector<std::string> cells;
            for (ROWCOL nRow = nRow0; reader.Next(cells); ++nRow) {
                for (size_t i = 0; i < cells.size(); ++i) {
                    pasteCell(nRow, nCol0 + static_cast<ROWCOL>(i), CString(cells[i]));
                }
            }
        } else {
            ROWCOL nRow = nRow0;
            ROWCOL nCol = nCol0;
            // Read from the block itself: a large paste has a million cells.
            const std::vector<BYTE>& block = theGridClipboard.Data();
            const std::string_view data(reinterpret_cast<const char*>(block.data()), block.size());
            size_t nPos = 0;
            std::string text;
            CString strText;
            while (nPos < data.size()) {
                if (readGridCell(data, nPos, text, strText) == VokGridCellEnd::separator) {
                    pasteCell(nRow, nCol, strText);
                    ++nCol;
                } else {
                    nCol = nCol0;
                    ++nRow;
                }
            }
        }
    }
    VokShowGridStatus(IDS_GRID_CELLS_PASTED);
    return TRUE;
}

BOOL CVokPropsCtrl::FillDown() {
    if (IsEditing()) {
        EndEditing();
    }
    CSelectedRanges sel(*this, FALSE);
    // The first selected cell of a column is the source, even when the selection has gaps.
    if (sel.rows == 0 || sel.cols == 0) {
        return FALSE;
    }
    const CVokUndoStep step("Fill Down");
    const ROWCOL nFirstRow = std::max<ROWCOL>(sel.rowStart[0], 1);
    const ROWCOL nLastRow = std::min(sel.rowEnd[sel.rows - 1], GetRowCount());
    for (int j = 0; j < sel.cols; ++j) {
        const ROWCOL nLastCol = std::min(sel.colEnd[j], GetColCount());
        for (ROWCOL nCol = std::max<ROWCOL>(sel.colStart[j], 1); nCol <= nLastCol; ++nCol) {
            const CString strSource = GetValueRowCol(nFirstRow, nCol);
            for (ROWCOL nRow = nFirstRow + 1; nRow <= nLastRow; ++nRow) {
                if (IsCellSelected(nRow, nCol) && OnStartEditing(nRow, nCol)) {
                    SetCellText(nRow, nCol, strSource);
                    OnEndEditing(nRow, nCol);
                }
            }
        }
    }
    return nLastRow > nFirstRow;
}

BOOL CVokPropsCtrl::ClearSelectedCells() {
    if (IsEditing()) {
        EndEditing();
    }
    CSelectedRanges sel(*this, TRUE);
    // With nothing selected the current cell stands for the selection.
    CRowColArray awSelStart;
    CRowColArray awSelEnd;
    const bool bOnlyCurrent = GetSelectedRows(awSelStart, awSelEnd, FALSE, FALSE) == 0;
    const CVokUndoStep step("Clear Cells");
    BOOL bChanged = FALSE;
    for (int i = 0; i < sel.rows; ++i) {
        const ROWCOL nLastRow = std::min(sel.rowEnd[i], GetRowCount());
        for (ROWCOL nRow = std::max<ROWCOL>(sel.rowStart[i], 1); nRow <= nLastRow; ++nRow) {
            for (int j = 0; j < sel.cols; ++j) {
                const ROWCOL nLastCol = std::min(sel.colEnd[j], GetColCount());
                for (ROWCOL nCol = std::max<ROWCOL>(sel.colStart[j], 1); nCol <= nLastCol; ++nCol) {
                    if ((!bOnlyCurrent && !IsCellSelected(nRow, nCol)) || !IsValueCol(nCol) ||
                        GetValueRowCol(nRow, nCol).IsEmpty() || !OnStartEditing(nRow, nCol)) {
                        continue;
                    }
                    SetCellText(nRow, nCol, CString());
                    OnEndEditing(nRow, nCol);
                    bChanged = TRUE;
                }
            }
        }
    }
    return bChanged;
}

BOOL CVokPropsCtrl::CutToClipBoard() {
    const CVokUndoStep step("Cut Cells");
    CopyToClipBoard();
    return ClearSelectedCells();
}

BOOL CVokPropsCtrl::HasWholeRowSelection() {
    CRowColArray awRowStart;
    CRowColArray awRowEnd;
    return GetRowCount() > 0 && GetSelectedRows(awRowStart, awRowEnd, TRUE, FALSE) > 0;
}

void CVokPropsCtrl::DeleteSelection() {
    if (HasWholeRowSelection()) {
        DeleteSelectedRows();
    } else {
        ClearSelectedCells();
    }
}

void CVokPropsCtrl::DeleteSelectedRows() {
    if (IsEditing()) {
        EndEditing();
    }
    CRowColArray awRowStart;
    CRowColArray awRowEnd;
    const int nRanges = static_cast<int>(GetSelectedRows(awRowStart, awRowEnd, FALSE, TRUE));
    std::vector<ROWCOL> rows;
    for (int i = 0; i < nRanges; ++i) {
        for (ROWCOL nRow = std::max<ROWCOL>(awRowStart[i], 1);
             nRow <= std::min(awRowEnd[i], GetRowCount()); ++nRow) {
            rows.push_back(nRow);
        }
    }
    ClearSelection(FALSE);
    // One user action, one step, however many rows go.
    const CVokUndoStep step(nullptr);
    // From the last to the first, so that the grid rows still to go keep their numbers.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        SetCurrentCell(*it, 1, GX_UPDATENOW);
        DeleteCurrentRow();
    }
}

void CVokPropsCtrl::SelectAllCells() {
    if (IsEditing()) {
        EndEditing();
    }
    if (GetRowCount() == 0 || GetColCount() == 0) {
        return;
    }
    ClearSelection(FALSE);
    SelectRange(CGXRange().SetTable());
}
