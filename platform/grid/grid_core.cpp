/*
 * Runs a grid on top of the cell store: table shape, column widths, current cell, selection,
 * clipboard copies and the in-cell editor. Key and mouse input arrives through the Process
 * methods, which close an open edit where needed, then move the current cell or change the
 * selection. Rows and columns count from 1 with 0 for headers, while the Qt view's sections count
 * from 0. Structure changes drop the edit and the selection, change the model, shift the current
 * cell and finish in AfterStructureChange; under a lock the view work waits for the unlock.
 */
#include "grid/grid_core.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "grid/grid_model.h"
#include "grid/grid_text.h"
#include "grid/grid_view.h"

// m_cols starts with the entry of column 0, the row headers, and is kept at GetColCount() + 1
// entries from then on. The edit control registered here is the fallback that GetControl returns
// for a cell whose style names no registered control.
CGXGridCore::CGXGridCore()
    : m_pModel(std::make_unique<CGXGridModel>(m_store)), m_pParam(std::make_unique<CGXGridParam>()),
      m_cols(1) {
    m_pParam->m_pGrid = this;
    RegisterControl(GX_IDS_CTRL_EDIT, new CGXEditControl(this), TRUE, TRUE);
}

CGXGridCore::~CGXGridCore() {
    // Cleared first, so that a focus loss or a DetachView set off by deleting the view finds no
    // edit to commit into a grid that is going away.
    m_pEditControl = nullptr;
    if (CGXGridView* view = m_pView.data()) {
        // The view must not outlive the model and the grid it shows.
        delete view;
    }
    // The controls go after the view: the grid has stopped using them by then, and their
    // destructors still run while the rest of the grid exists.
    m_ownedControls.clear();
}

void CGXGridCore::Initialize() {
    LayoutColumns();
}

CGXGridView* CGXGridCore::GetGridView() const {
    return m_pView.data();
}

QWidget* CGXGridCore::GetGridWidget() const {
    return m_pView.data();
}

void CGXGridCore::AttachView(CGXGridView* pView) {
    m_pView = pView;
    // The model must be set before the calls below: the header gets its sections from it, which
    // LayoutColumns sizes, and the view gets the selection model that SyncViewCurrent needs.
    pView->setModel(m_pModel.get());
    m_pModel->SetBaseFont(pView->font());
    pView->horizontalHeader()->setSectionsClickable(m_bColHeaderClicks);
    UpdateRowHeaders();
    LayoutColumns();
    SyncViewCurrent();
}

void CGXGridCore::EnableColHeaderClicks(BOOL bEnable) {
    // Remembered as well as applied, because AttachView hands the setting to a view that comes
    // later.
    m_bColHeaderClicks = bEnable != FALSE;
    if (m_pView != nullptr) {
        m_pView->horizontalHeader()->setSectionsClickable(m_bColHeaderClicks);
    }
}

void CGXGridCore::OnClickedColHeader(ROWCOL /*nCol*/) {}

void CGXGridCore::FitColToContents(ROWCOL nCol) {
    if (m_pView == nullptr || nCol < 1 || nCol > GetColCount()) {
        return;
    }
    const int section = static_cast<int>(nCol) - 1;
    const int width = m_pView->ContentWidth(section);
    // A width of 0 or less leaves the column as it is; storing 0 would make LayoutColumns hide it.
    if (width > 0) {
        SetColWidth(nCol, nCol, width);
    }
}

// Forgets the view and drops an open edit without storing its text. A call from a view that is not
// the attached one is ignored, so a late call from an old view cannot disconnect its successor.
void CGXGridCore::DetachView(CGXGridView* pView) {
    if (m_pView != pView) {
        return;
    }
    m_pEditControl = nullptr;
    m_pView = nullptr;
}

// Returns the previous state so that nested callers can restore it. An inner caller that locks an
// already locked grid gets TRUE back, and passing that TRUE in again keeps the outer lock in
// force.
BOOL CGXGridCore::LockUpdate(BOOL bLock) {
    const BOOL old = m_pParam->IsLockUpdate();
    m_pParam->SetLockUpdate(bLock);
    return old;
}

// Unlocking catches up on what was skipped: the model leaves its deferred state first, the view
// may paint again, and AfterStructureChange then redoes headers, column layout, current cell and
// editor position. IsLockUpdate must already answer FALSE here, or AfterStructureChange would
// return before that work.
void CGXGridCore::OnLockUpdateChanged(bool bLock) {
    m_pModel->SetDeferred(bLock);
    if (m_pView != nullptr) {
        m_pView->setUpdatesEnabled(!bLock);
    }
    if (!bLock) {
        AfterStructureChange();
    }
}

// The common end of a change to the table's shape. The current cell and the edit are brought into
// range even under a lock, since other methods use those numbers right away; the view work is left
// to the unlock.
void CGXGridCore::AfterStructureChange() {
    const ROWCOL rows = GetRowCount();
    const ROWCOL cols = GetColCount();
    if (m_nCurRow > rows || m_nCurCol > cols) {
        // Pulls the current cell back to the last row or column. With the current cell at row 10,
        // column 3, a cut to 8 rows gives row 8, column 3; a cut to 0 rows gives 0, 0, which means
        // no current cell.
        m_nCurRow = std::min(m_nCurRow, rows);
        m_nCurCol = std::min(m_nCurCol, cols);
        if (m_nCurRow == 0 || m_nCurCol == 0) {
            m_nCurRow = m_nCurCol = 0;
        }
    }
    if (m_pEditControl != nullptr && (m_nEditRow > rows || m_nEditCol > cols)) {
        CancelEditing();
    }
    if (IsLockUpdate()) {
        return;
    }
    UpdateRowHeaders();
    LayoutColumns();
    SyncViewCurrent();
    // Last, because the cell's rectangle depends on the column layout made above.
    PlaceEditor();
}

BOOL CGXGridCore::SetRowCount(ROWCOL nRows, UINT) {
    if (nRows != GetRowCount()) {
        // Edit and selection hold row numbers of the old table, so they go before the model
        // changes. A call with the present count skips this and leaves both alone.
        CancelEditing();
        ClearSelection(FALSE);
        m_pModel->SetRowCount(nRows);
        AfterStructureChange();
    }
    return TRUE;
}

BOOL CGXGridCore::SetColCount(ROWCOL nCols, UINT) {
    if (nCols != GetColCount()) {
        CancelEditing();
        ClearSelection(FALSE);
        m_pModel->SetColCount(nCols);
        // Kept in step with the model before AfterStructureChange lays out the columns from it.
        m_cols.resize(static_cast<size_t>(nCols) + 1);
        AfterStructureChange();
    }
    return TRUE;
}

// Inserts before nRow, where GetRowCount() + 1 appends. A count of 0 succeeds without touching an
// open edit or the selection.
BOOL CGXGridCore::InsertRows(ROWCOL nRow, ROWCOL nCount, UINT) {
    if (nRow < 1 || nRow > GetRowCount() + 1) {
        return FALSE;
    }
    if (nCount == 0) {
        return TRUE;
    }
    CancelEditing();
    ClearSelection(FALSE);
    m_pModel->InsertRows(nRow, nCount);
    // The current cell moves with its row: at row 5, inserting 2 rows before row 5 makes it row 7,
    // while inserting before row 6 leaves it at 5.
    if (m_nCurRow >= nRow) {
        m_nCurRow += nCount;
    }
    AfterStructureChange();
    return TRUE;
}

// Limits the span to real rows, so the header row cannot be removed, and answers FALSE when
// nothing is left of it. The current cell follows its row or, when that is removed, passes to a
// neighbour.
BOOL CGXGridCore::RemoveRows(ROWCOL nFromRow, ROWCOL nToRow, UINT) {
    nFromRow = std::max<ROWCOL>(nFromRow, 1);
    nToRow = std::min(nToRow, GetRowCount());
    if (nFromRow > nToRow) {
        return FALSE;
    }
    CancelEditing();
    ClearSelection(FALSE);
    m_pModel->RemoveRows(nFromRow, nToRow);
    // Removing rows 3 to 5 moves a current row 8 to 5. A current row 4 becomes row 3, or the new
    // last row if the table now ends before 3; GetRowCount() already gives the count after the
    // removal.
    if (m_nCurRow > nToRow) {
        m_nCurRow -= nToRow - nFromRow + 1;
    } else if (m_nCurRow >= nFromRow) {
        // The current cell's row went away; the row that took its place is current now.
        m_nCurRow = std::min(nFromRow, GetRowCount());
    }
    AfterStructureChange();
    return TRUE;
}

BOOL CGXGridCore::InsertCols(ROWCOL nCol, ROWCOL nCount, UINT) {
    if (nCol < 1 || nCol > GetColCount() + 1) {
        return FALSE;
    }
    if (nCount == 0) {
        return TRUE;
    }
    CancelEditing();
    ClearSelection(FALSE);
    m_pModel->InsertCols(nCol, nCount);
    // The new entries go in at the same place as in the model, so that the columns to the right
    // keep their own widths and hidden flags.
    m_cols.insert(m_cols.begin() + nCol, nCount, ColInfo());
    if (m_nCurCol >= nCol) {
        m_nCurCol += nCount;
    }
    AfterStructureChange();
    return TRUE;
}

BOOL CGXGridCore::RemoveCols(ROWCOL nFromCol, ROWCOL nToCol, UINT) {
    nFromCol = std::max<ROWCOL>(nFromCol, 1);
    nToCol = std::min(nToCol, GetColCount());
    if (nFromCol > nToCol) {
        return FALSE;
    }
    CancelEditing();
    ClearSelection(FALSE);
    m_pModel->RemoveCols(nFromCol, nToCol);
    // Erases the same columns as the model did; otherwise the remaining columns would take over
    // widths and hidden flags of removed ones.
    m_cols.erase(m_cols.begin() + nFromCol, m_cols.begin() + nToCol + 1);
    if (m_nCurCol > nToCol) {
        m_nCurCol -= nToCol - nFromCol + 1;
    } else if (m_nCurCol >= nFromCol) {
        m_nCurCol = std::min(nFromCol, GetColCount());
    }
    AfterStructureChange();
    return TRUE;
}

// Merges style into the cells of range one by one and announces the changes once at the end. TRUE
// means the range named cells of the table, even when no cell changed.
BOOL CGXGridCore::SetStyleRange(const CGXRange& range, const CGXStyle& style, GXModifyType mt, int,
                                UINT) {
    const CGXRange cells = range.GetCells(GetRowCount(), GetColCount());
    if (!cells.IsValid()) {
        return FALSE;
    }
    // Only the cells the write changed are announced: a paste or an edit that ends on the text
    // the cell had repaints nothing.
    CGXRange changed(GX_MAXROWCOL, GX_MAXROWCOL, 0, 0);
    // The box starts inverted, with its top and left at the maximum and its bottom and right at 0,
    // so the first changed cell pulls all four edges onto itself. Changes at row 2, column 3 and
    // row 5, column 1 give rows 2 to 5, columns 1 to 3, including unchanged cells in between.
    for (ROWCOL r = cells.top; r <= cells.bottom; ++r) {
        for (ROWCOL c = cells.left; c <= cells.right; ++c) {
            if (m_store.ChangeStyle(r, c, style, mt)) {
                changed.top = std::min(changed.top, r);
                changed.bottom = std::max(changed.bottom, r);
                changed.left = std::min(changed.left, c);
                changed.right = std::max(changed.right, c);
            }
        }
    }
    if (changed.IsValid()) {
        CellsChanged(changed.top, changed.left, changed.bottom, changed.right);
    }
    return TRUE;
}

BOOL CGXGridCore::SetValueRange(const CGXRange& range, const char* pszValue, GXModifyType mt,
                                int nType, UINT flags) {
    return SetStyleRange(range, CGXStyle().SetValue(pszValue), mt, nType, flags);
}

void CGXGridCore::CellsChanged(ROWCOL nTop, ROWCOL nLeft, ROWCOL nBottom, ROWCOL nRight) {
    m_pModel->CellsChanged(nTop, nLeft, nBottom, nRight);
    // Column 0 is the row header, which lies outside the cell area. Under a lock the update is
    // left to the AfterStructureChange of the unlock.
    if (nLeft == 0 && !IsLockUpdate()) {
        UpdateRowHeaders();
    }
}

const CString& CGXGridCore::GetValueRowCol(ROWCOL nRow, ROWCOL nCol) const {
    return m_store.GetValue(nRow, nCol);
}

// On FALSE, style keeps what the caller had in it.
BOOL CGXGridCore::GetStyleRowCol(ROWCOL nRow, ROWCOL nCol, CGXStyle& style) const {
    if (!m_store.IsValidCell(nRow, nCol)) {
        return FALSE;
    }
    m_store.GetStyle(nRow, nCol, style);
    return TRUE;
}

// Sets the width of a span that may start at 0, the row header column. The width lasts until the
// next call or the removal of the column, whatever the default width becomes.
BOOL CGXGridCore::SetColWidth(ROWCOL nFromCol, ROWCOL nToCol, int nWidth, UINT) {
    nToCol = std::min(nToCol, GetColCount());
    if (nFromCol > nToCol) {
        return FALSE;
    }
    for (ROWCOL c = nFromCol; c <= nToCol; ++c) {
        // A negative stored width means "use the default", so a negative argument is raised to 0,
        // which LayoutColumns treats as hidden.
        m_cols[c].width = std::max(nWidth, 0);
    }
    if (nFromCol == 0) {
        UpdateRowHeaders();
    }
    LayoutColumns();
    return TRUE;
}

// The width of a column regardless of its hidden flag. A column without a width of its own gets
// the default, and the row headers half of that but at least 1: a default of 70 gives them 35.
int CGXGridCore::GetNormalColWidth(ROWCOL nCol) const {
    if (nCol >= m_cols.size() || m_cols[nCol].width < 0) {
        // Row headers show numbers and need less room than cells.
        return nCol == 0 ? std::max(m_nDefaultColWidth / 2, 1) : m_nDefaultColWidth;
    }
    return m_cols[nCol].width;
}

void CGXGridCore::SetDefaultColWidth(int nWidth) {
    m_nDefaultColWidth = std::max(nWidth, 1);
    LayoutColumns();
}

BOOL CGXGridCore::HideCols(ROWCOL nFromCol, ROWCOL nToCol, BOOL bHide, UINT) {
    nToCol = std::min(nToCol, GetColCount());
    if (nFromCol > nToCol) {
        return FALSE;
    }
    for (ROWCOL c = nFromCol; c <= nToCol; ++c) {
        m_cols[c].hidden = bHide != FALSE;
    }
    // The current cell may not sit in a hidden column, so it is given up along with an edit in it,
    // whose text is discarded. The test against 0 keeps a hide that starts at the row headers from
    // acting on a current column of 0, which means none.
    if (m_nCurCol >= nFromCol && m_nCurCol <= nToCol && bHide && m_nCurCol != 0) {
        CancelEditing();
        m_nCurRow = m_nCurCol = 0;
    }
    UpdateRowHeaders();
    LayoutColumns();
    return TRUE;
}

BOOL CGXGridCore::IsColHidden(ROWCOL nCol) const {
    return nCol < m_cols.size() && m_cols[nCol].hidden;
}

bool CGXGridCore::IsColVisible(ROWCOL nCol) const {
    return nCol >= 1 && nCol <= GetColCount() && !IsColHidden(nCol);
}

// The view uses one height for its rows, so the row number plays no part.
int CGXGridCore::GetRowHeight(ROWCOL) const {
    if (m_pView == nullptr) {
        return 0;
    }
    return m_pView->verticalHeader()->defaultSectionSize();
}

int CGXGridCore::GetColWidth(ROWCOL nCol) {
    if (IsColHidden(nCol)) {
        return 0;
    }
    return GetNormalColWidth(nCol);
}

void CGXGridCore::UpdateRowHeaders() {
    if (m_pView == nullptr || IsLockUpdate()) {
        return;
    }
    QHeaderView* vh = m_pView->verticalHeader();
    const bool show = !IsColHidden(0);
    vh->setVisible(show);
    if (show) {
        vh->setFixedWidth(std::max(GetColWidth(0), 1));
    }
}

// Makes the header sections match the stored widths and hidden flags. A width of 0 hides a section
// just as the hidden flag does, and sections that already fit are left alone, which spares the
// view needless resizes.
void CGXGridCore::LayoutColumns() {
    if (m_pView == nullptr || m_bInLayout || IsLockUpdate()) {
        return;
    }
    // Calls made in the loop may lead back here, for example through OnGridSize; the flag turns
    // such a nested call into a no-op until this pass is done.
    m_bInLayout = true;
    QHeaderView* hh = m_pView->horizontalHeader();
    // The header may have fewer sections than the grid has columns, so the loop stops at the
    // smaller count.
    const ROWCOL cols = std::min<ROWCOL>(GetColCount(), static_cast<ROWCOL>(hh->count()));
    for (ROWCOL c = 1; c <= cols; ++c) {
        const int section = static_cast<int>(c) - 1;
        const int width = IsColHidden(c) ? 0 : GetColWidth(c);
        if (width <= 0) {
            if (!hh->isSectionHidden(section)) {
                hh->hideSection(section);
            }
            continue;
        }
        if (hh->isSectionHidden(section)) {
            hh->showSection(section);
        }
        if (hh->sectionSize(section) != width) {
            hh->resizeSection(section, width);
        }
    }
    m_bInLayout = false;
}

void CGXGridCore::OnGridSize() {
    LayoutColumns();
    PlaceEditor();
}

// The column at the left edge of the cell area, even if it is partly scrolled out. Without a view,
// or with no section there, the answer is 1.
ROWCOL CGXGridCore::GetLeftCol() const {
    if (m_pView == nullptr) {
        return 1;
    }
    const int logical = m_pView->horizontalHeader()->logicalIndexAt(0);
    return logical < 0 ? 1 : static_cast<ROWCOL>(logical) + 1;
}

ROWCOL CGXGridCore::GetTopRow() const {
    if (m_pView == nullptr) {
        return 1;
    }
    const int logical = m_pView->verticalHeader()->logicalIndexAt(0);
    return logical < 0 ? 1 : static_cast<ROWCOL>(logical) + 1;
}

ROWCOL CGXGridCore::GetLastVisibleRow() const {
    if (m_pView == nullptr) {
        return GetRowCount();
    }
    // The row at the lowest pixel of the cell area, so a row cut off by the edge counts as
    // visible. When the rows end above that pixel there is no section, and the last row is the
    // answer.
    const int logical =
        m_pView->verticalHeader()->logicalIndexAt(m_pView->viewport()->height() - 1);
    return logical < 0 ? GetRowCount() : static_cast<ROWCOL>(logical) + 1;
}

// Translates a column into its position on screen, 1 being the leftmost one in view. The answer is
// 0 for the row headers, a hidden column and one scrolled out to either side.
ROWCOL CGXGridCore::GetClientCol(ROWCOL nCol) const {
    if (nCol == 0 || m_pView == nullptr || !IsColVisible(nCol)) {
        return 0;
    }
    const ROWCOL left = GetLeftCol();
    if (nCol < left) {
        return 0;
    }
    const int x = m_pView->horizontalHeader()->sectionViewportPosition(static_cast<int>(nCol) - 1);
    if (x >= m_pView->viewport()->width()) {
        return 0;
    }
    // Hidden columns take no position: with column 2 at the left edge and column 3 hidden, column
    // 5 counts 2 and 4 before it and gets position 3.
    ROWCOL position = 1;
    for (ROWCOL c = left; c < nCol; ++c) {
        if (IsColVisible(c)) {
            ++position;
        }
    }
    return position;
}

// The reverse of GetClientCol: with column 2 at the left edge and column 3 hidden, position 2 is
// column 4. It does not stop at the right edge of the view, so a position beyond it still gives a
// column as long as the table has one.
ROWCOL CGXGridCore::GetClientColumn(ROWCOL nClientCol) const {
    if (nClientCol == 0) {
        return 0;
    }
    ROWCOL position = 0;
    for (ROWCOL c = GetLeftCol(); c <= GetColCount(); ++c) {
        if (IsColVisible(c) && ++position == nClientCol) {
            return c;
        }
    }
    return 0;
}

// Adds the widths of the screen positions nFrom to nTo, where position 0 is the row header column.
// The sum ends at the first position that has no column, so a large nTo adds up the rest of the
// table.
int CGXGridCore::CalcSumOfClientColWidths(ROWCOL nFrom, ROWCOL nTo) {
    int sum = 0;
    for (ROWCOL p = nFrom; p <= nTo; ++p) {
        if (p == 0) {
            sum += IsColHidden(0) ? 0 : GetColWidth(0);
            continue;
        }
        const ROWCOL col = GetClientColumn(p);
        if (col == 0) {
            break;
        }
        sum += GetColWidth(col);
    }
    return sum;
}

QRect CGXGridCore::GetGridRectPixels() const {
    if (m_pView == nullptr) {
        return m_bGridRectSet ? m_rectGrid : QRect();
    }
    const QRect area = m_pView->GridArea();
    // A rectangle set by SetGridRectPixels is cut to the view's area, so the answer does not reach
    // outside it; without a view there is nothing to cut it with.
    return m_bGridRectSet ? m_rectGrid.intersected(area) : area;
}

void CGXGridCore::SetGridRectPixels(BOOL bSet, const QRect& rect) {
    m_bGridRectSet = bSet != FALSE;
    m_rectGrid = rect;
    LayoutColumns();
}

BOOL CGXGridCore::ScrollCellInView(ROWCOL nRow, ROWCOL nCol, UINT) {
    if (m_pView == nullptr) {
        return FALSE;
    }
    // Cell numbers outside the table move to the nearest cell, so a header row 0 scrolls to row 1.
    // The inner max keeps the upper bound of the clamp from falling below 1 in an empty table.
    const ROWCOL row = std::clamp<ROWCOL>(nRow, 1, std::max<ROWCOL>(GetRowCount(), 1));
    const ROWCOL col = std::clamp<ROWCOL>(nCol, 1, std::max<ROWCOL>(GetColCount(), 1));
    // Without rows or columns there is no model index to scroll to, so the scroll bars are set
    // directly.
    if (GetRowCount() == 0 || GetColCount() == 0) {
        if (row == 1) {
            m_pView->verticalScrollBar()->setValue(0);
        }
        if (col == 1) {
            m_pView->horizontalScrollBar()->setValue(0);
        }
        return TRUE;
    }
    m_pView->scrollTo(m_pModel->index(static_cast<int>(row) - 1, static_cast<int>(col) - 1));
    // Brings the view fully back to its left end when the first visible column is asked for,
    // instead of stopping where that column just fits.
    if (col == FirstVisibleCol()) {
        m_pView->horizontalScrollBar()->setValue(0);
    }
    return TRUE;
}

void CGXGridCore::SetAutoScrollMode(BOOL bAutoScroll) {
    m_bAutoScroll = bAutoScroll != FALSE;
}

BOOL CGXGridCore::GetCurrentCell(ROWCOL& nRow, ROWCOL& nCol) const {
    nRow = m_nCurRow;
    nCol = m_nCurCol;
    // The outputs are filled in either way; FALSE says that they do not name a cell.
    return m_nCurRow != 0 && m_nCurCol != 0;
}

BOOL CGXGridCore::GetCurrentCell(ROWCOL* pnRow, ROWCOL* pnCol) const {
    ROWCOL row = 0, col = 0;
    const BOOL result = GetCurrentCell(row, col);
    if (pnRow != nullptr) {
        *pnRow = row;
    }
    if (pnCol != nullptr) {
        *pnCol = col;
    }
    return result;
}

QRect CGXGridCore::CellRect(ROWCOL nRow, ROWCOL nCol) const {
    return m_pView != nullptr ? m_pView->CellRect(nRow, nCol) : QRect();
}

void CGXGridCore::RedrawCell(ROWCOL nRow, ROWCOL nCol) {
    if (m_pView != nullptr && !IsLockUpdate()) {
        m_pView->viewport()->update(CellRect(nRow, nCol));
    }
}

void CGXGridCore::Redraw(UINT flags) {
    if (m_pView == nullptr || IsLockUpdate()) {
        return;
    }
    // update queues a repaint for the event loop, while the repaint asked for by GX_UPDATENOW has
    // painted before the call returns.
    m_pView->viewport()->update();
    if ((flags & GX_UPDATENOW) != 0) {
        m_pView->viewport()->repaint();
    }
}

void CGXGridCore::SyncViewCurrent() {
    if (m_pView == nullptr || IsLockUpdate() || m_pView->selectionModel() == nullptr) {
        return;
    }
    const QModelIndex index =
        (m_nCurRow != 0 && m_nCurCol != 0)
            ? m_pModel->index(static_cast<int>(m_nCurRow) - 1, static_cast<int>(m_nCurCol) - 1)
            : QModelIndex();
    // NoUpdate moves the view's current index without letting Qt select anything, since the
    // selection is kept in m_selection.
    m_pView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

// Makes a cell current, storing the text of an edit in another cell first. FALSE means the cell is
// outside the table. The call leaves m_selection alone; MoveCurrentCellByUser is the one that
// clears it.
BOOL CGXGridCore::SetCurrentCell(ROWCOL nRow, ROWCOL nCol, UINT flags) {
    if (nRow < 1 || nRow > GetRowCount() || nCol < 1 || nCol > GetColCount()) {
        return FALSE;
    }
    if (IsEditing() && (nRow != m_nEditRow || nCol != m_nEditCol)) {
        EndEditing();
        // EndEditing runs OnEndEditing, which may have removed rows or columns, so the target is
        // checked again.
        if (nRow > GetRowCount() || nCol > GetColCount()) {
            return FALSE;
        }
    }
    // The old cell is redrawn while m_nCurRow and m_nCurCol still name it.
    RedrawCell(m_nCurRow, m_nCurCol);
    const bool bChanged = nRow != m_nCurRow || nCol != m_nCurCol;
    m_nCurRow = nRow;
    m_nCurCol = nCol;
    // The moving corner of a selection starts at the new current cell, so a later extension grows
    // from there.
    m_nExtRow = nRow;
    m_nExtCol = nCol;
    SyncViewCurrent();
    if ((flags & GX_SCROLLINVIEW) != 0) {
        ScrollCellInView(nRow, nCol);
    }
    RedrawCell(nRow, nCol);
    // Told after the state and the view agree on the new cell, and left out when the call named
    // the cell that was current already.
    if (bChanged) {
        OnCurrentCellChanged(nRow, nCol);
    }
    return TRUE;
}

void CGXGridCore::ResetCurrentCell() {
    CancelEditing();
    m_selection.clear();
    RedrawCell(m_nCurRow, m_nCurCol);
    m_nCurRow = m_nCurCol = m_nExtRow = m_nExtCol = 0;
    SyncViewCurrent();
    Redraw();
}

// The route for moves made by key or mouse. With bExtend the current cell stays as the fixed
// corner and the selection is stretched to the given cell; otherwise the selection is cleared and
// the cell made current. OnMovedCurrentCell follows OnCurrentCellChanged and is left out when the
// cell was current already, which still counts as success.
bool CGXGridCore::MoveCurrentCellByUser(ROWCOL nRow, ROWCOL nCol, bool bExtend) {
    if (bExtend && m_nCurRow != 0 && m_nCurCol != 0) {
        ExtendSelection(nRow, nCol);
        ScrollCellInView(nRow, nCol);
        return true;
    }
    ClearSelection();
    if (nRow == m_nCurRow && nCol == m_nCurCol) {
        return true;
    }
    if (!SetCurrentCell(nRow, nCol)) {
        return false;
    }
    OnMovedCurrentCell(nRow, nCol);
    return true;
}

// Replaces the selection with the rectangle between the current cell and the given one, whichever
// way it lies. From row 4, column 2 to row 2, column 5 it covers rows 2 to 4, columns 2 to 5.
// Coming back to the current cell leaves no selected range.
void CGXGridCore::ExtendSelection(ROWCOL nRow, ROWCOL nCol) {
    m_nExtRow = nRow;
    m_nExtCol = nCol;
    m_selection.clear();
    if (nRow != m_nCurRow || nCol != m_nCurCol) {
        m_selection.push_back(CGXRange(std::min(m_nCurRow, nRow), std::min(m_nCurCol, nCol),
                                       std::max(m_nCurRow, nRow), std::max(m_nCurCol, nCol)));
    }
    Redraw();
}

namespace {

// Sorts spans of rows or columns and joins those that overlap or touch; returns their number.
ROWCOL mergeSpans(std::vector<std::pair<ROWCOL, ROWCOL>>& spans, CRowColArray& starts,
                  CRowColArray& ends) {
    // Sorted by start, a span can only join the last one written. Spans 1-3, 4-6 and 8-9 become
    // 1-6 and 8-9: 4 touches the end 3, while 8 leaves out row 7.
    std::sort(spans.begin(), spans.end());
    starts.RemoveAll();
    ends.RemoveAll();
    for (const auto& [from, to] : spans) {
        if (starts.GetSize() > 0 && from <= ends[ends.GetSize() - 1] + 1) {
            ROWCOL& end = ends.ElementAt(ends.GetSize() - 1);
            // The maximum keeps the longer end when the new span lies inside the previous one.
            end = std::max(end, to);
        } else {
            starts.Add(from);
            ends.Add(to);
        }
    }
    return static_cast<ROWCOL>(starts.GetSize());
}

} // namespace

ROWCOL CGXGridCore::GetSelectedRows(CRowColArray& awRowStart, CRowColArray& awRowEnd,
                                    BOOL bRangeRowsOnly, BOOL bCanUseCurrentCell) {
    std::vector<std::pair<ROWCOL, ROWCOL>> spans;
    for (const CGXRange& r : m_selection) {
        // With bRangeRowsOnly, a range counts if it reaches from column 1 or the header to the
        // last column; a block of some columns does not.
        if (bRangeRowsOnly && !(r.left <= 1 && r.right >= GetColCount())) {
            continue;
        }
        spans.emplace_back(r.top, r.bottom);
    }
    // The current cell stands in when no range has counted, which includes ranges that the filter
    // above passed over.
    if (spans.empty() && bCanUseCurrentCell && m_nCurRow != 0 && m_nCurCol != 0) {
        spans.emplace_back(m_nCurRow, m_nCurRow);
    }
    return mergeSpans(spans, awRowStart, awRowEnd);
}

// Works as GetSelectedRows does, with rows and columns exchanged.
ROWCOL CGXGridCore::GetSelectedCols(CRowColArray& awColStart, CRowColArray& awColEnd,
                                    BOOL bRangeColsOnly, BOOL bCanUseCurrentCell) {
    std::vector<std::pair<ROWCOL, ROWCOL>> spans;
    for (const CGXRange& r : m_selection) {
        if (bRangeColsOnly && !(r.top <= 1 && r.bottom >= GetRowCount())) {
            continue;
        }
        spans.emplace_back(r.left, r.right);
    }
    if (spans.empty() && bCanUseCurrentCell && m_nCurRow != 0 && m_nCurCol != 0) {
        spans.emplace_back(m_nCurCol, m_nCurCol);
    }
    return mergeSpans(spans, awColStart, awColEnd);
}

// Adds the range to the selection or takes it out. Added ranges may overlap earlier ones;
// mergeSpans joins them when rows or columns are asked for.
void CGXGridCore::SelectRange(const CGXRange& range, BOOL bSelect, BOOL bUpdate) {
    const CGXRange cells = range.GetCells(GetRowCount(), GetColCount());
    if (!cells.IsValid()) {
        return;
    }
    if (bSelect) {
        m_selection.push_back(cells);
    } else {
        // Cut the range out of every selected range, keeping the parts around it.
        std::vector<CGXRange> kept;
        for (const CGXRange& s : m_selection) {
            const bool overlaps = s.left <= cells.right && cells.left <= s.right &&
                                  s.top <= cells.bottom && cells.top <= s.bottom;
            if (!overlaps) {
                kept.push_back(s);
                continue;
            }
            // Up to four pieces remain of a range. Cutting rows 3-4, columns 2-3 out of rows 1-10,
            // columns 1-5 leaves rows 1-2 and rows 5-10 in full width, then column 1 and columns
            // 4-5 of rows 3-4.
            if (s.top < cells.top) {
                kept.emplace_back(s.top, s.left, cells.top - 1, s.right);
            }
            if (s.bottom > cells.bottom) {
                kept.emplace_back(cells.bottom + 1, s.left, s.bottom, s.right);
            }
            // The side pieces span just the rows common to both ranges, because the pieces above
            // and below already cover the others.
            const ROWCOL top = std::max(s.top, cells.top);
            const ROWCOL bottom = std::min(s.bottom, cells.bottom);
            if (s.left < cells.left) {
                kept.emplace_back(top, s.left, bottom, cells.left - 1);
            }
            if (s.right > cells.right) {
                kept.emplace_back(top, cells.right + 1, bottom, s.right);
            }
        }
        m_selection = std::move(kept);
    }
    if (bUpdate) {
        Redraw();
    }
}

void CGXGridCore::ClearSelection(BOOL bUpdate) {
    // Reset even when nothing is selected, since ProcessDrag and the Shift moves start from this
    // corner.
    m_nExtRow = m_nCurRow;
    m_nExtCol = m_nCurCol;
    if (m_selection.empty()) {
        return;
    }
    m_selection.clear();
    if (bUpdate) {
        Redraw();
    }
}

// Selects full rows from the topmost to the lowest row among the current cell and the selected
// ranges, gaps included: current row 3 with rows 7-8 selected gives rows 3-8. The former ranges
// are replaced by this one.
void CGXGridCore::SelectWholeRows() {
    if (m_nCurRow == 0 || GetColCount() == 0) {
        return;
    }
    ROWCOL top = m_nCurRow;
    ROWCOL bottom = m_nCurRow;
    for (const CGXRange& r : m_selection) {
        top = std::min(top, r.top);
        bottom = std::max(bottom, r.bottom);
    }
    m_selection.assign(1, CGXRange(std::max<ROWCOL>(top, 1), 1, bottom, GetColCount()));
    Redraw();
}

BOOL CGXGridCore::IsCellSelected(ROWCOL nRow, ROWCOL nCol) const {
    return std::any_of(m_selection.begin(), m_selection.end(),
                       [&](const CGXRange& r) { return r.IsCellInRange(nRow, nCol); });
}

namespace {
// What the last Copy of any grid put on the system clipboard, to tell it from what another
// program put there since: its text as UTF-8.
QByteArray& lastCopiedText() {
    static QByteArray text;
    return text;
}

// Byte classes of a copied text: bytes that make a spreadsheet's field quoted, bytes the HTML
// table writes as entities, bytes outside ASCII.
enum : unsigned char { kTsvSpecial = 1, kHtmlSpecial = 2, kHighByte = 4 };

// Builds the table at compile time. The bits are combined with |= because a byte can be in two
// classes, as the double quote and the line feed are.
constexpr std::array<unsigned char, 256> makeCopyClasses() {
    std::array<unsigned char, 256> classes{};
    for (const char ch : {'\t', '\r', '\n', '"'}) {
        classes[static_cast<unsigned char>(ch)] |= kTsvSpecial;
    }
    for (const char ch : {'&', '<', '>', '"', '\n'}) {
        classes[static_cast<unsigned char>(ch)] |= kHtmlSpecial;
    }
    for (std::size_t b = 0x80; b < classes.size(); ++b) {
        classes[b] |= kHighByte;
    }
    return classes;
}
constexpr std::array<unsigned char, 256> kCopyClasses = makeCopyClasses();

// Joins the classes of the bytes in a text. One pass decides whether quoting, entities or decoding
// are needed, and a result of 0 lets the cell be copied as it stands.
unsigned copyClasses(std::string_view text) {
    unsigned classes = 0;
    for (const char ch : text) {
        classes |= kCopyClasses[static_cast<unsigned char>(ch)];
    }
    return classes;
}

// True for well-formed UTF-8 that the decoder of cell texts hands back as it is: no byte order
// mark (a leading one is dropped) and no noncharacter. Anything else takes the decoder's way.
bool isPlainUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p < end) {
        const unsigned b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        int nTrail = 0;
        char32_t cp = 0;
        char32_t min = 0;
        // The lead byte gives the length and the first bits of the code point. 0xC0 and 0xC1 are
        // left out because they could only begin an overlong form; for example 0xC3 0xA9 yields 3
        // shifted left by 6, plus 0x29, which is 0xE9.
        if (b >= 0xC2 && b <= 0xDF) {
            nTrail = 1;
            cp = b & 0x1F;
            min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            nTrail = 2;
            cp = b & 0x0F;
            min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            nTrail = 3;
            cp = b & 0x07;
            min = 0x10000;
        } else {
            return false;
        }
        // The lead byte itself counts in end - p, so a sequence with 2 trailing bytes needs at
        // least 3 left. This check comes before the loop reads them.
        if (end - p <= nTrail) {
            return false;
        }
        for (int i = 1; i <= nTrail; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        // The mask finds the last two code points of each plane, such as 0xFFFE and 0x1FFFF.
        const bool nonCharacter = (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
        // min catches overlong forms that a valid lead byte lets through: 0xE0 0x80 0x80 decodes
        // to 0, below 0x800. The upper limit matters for a lead of 0xF4, which can reach past
        // 0x10FFFF. 0xFEFF is turned down anywhere in the text.
        if (cp < min || cp > 0x10FFFF || surrogate || nonCharacter || cp == 0xFEFF) {
            return false;
        }
        p += nTrail + 1;
    }
    return true;
}

// A spreadsheet reads a field in double quotes when it holds a separator or a quote; a quote
// inside is doubled.
std::size_t tsvFieldSize(std::string_view text, unsigned classes) {
    if ((classes & kTsvSpecial) == 0) {
        return text.size();
    }
    // Two enclosing quotes plus one more for each quote inside. This must match what putTsvField
    // writes, because the caller reserves this many bytes.
    return text.size() + 2 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '"'));
}

// Writes the field at out and returns the position after it. There is no bounds check here; the
// caller must have reserved tsvFieldSize bytes for the same text and classes.
char* putTsvField(char* out, std::string_view text, unsigned classes) {
    if ((classes & kTsvSpecial) == 0) {
        return std::copy(text.begin(), text.end(), out);
    }
    *out++ = '"';
    for (const char ch : text) {
        if (ch == '"') {
            *out++ = '"';
        }
        *out++ = ch;
    }
    *out++ = '"';
    return out;
}

// The replacement for a character in the HTML table, or an empty view for one that is copied as it
// is. The cases must agree with the kHtmlSpecial bytes in makeCopyClasses: without that bit a text
// is copied without a call to this.
std::string_view htmlEntity(char ch) {
    switch (ch) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\n':
        return "<br>";
    default:
        return {};
    }
}

constexpr std::string_view kCellOpen = "<td>";
constexpr std::string_view kCellClose = "</td>";
constexpr std::string_view kRowOpen = "<tr>";
constexpr std::string_view kRowClose = "</tr>\n";
constexpr std::string_view kTableOpen = "<table>\n";
constexpr std::string_view kTableClose = "</table>\n";

char* put(char* out, std::string_view text) {
    return std::copy(text.begin(), text.end(), out);
}

std::size_t htmlFieldSize(std::string_view text, unsigned classes) {
    std::size_t n = kCellOpen.size() + text.size() + kCellClose.size();
    if ((classes & kHtmlSpecial) != 0) {
        for (const char ch : text) {
            const std::string_view entity = htmlEntity(ch);
            // The character was counted in text.size() already, so an entity adds its length less
            // one: 3 for the four bytes that replace a less-than sign.
            n += entity.empty() ? 0 : entity.size() - 1;
        }
    }
    return n;
}

char* putHtmlField(char* out, std::string_view text, unsigned classes) {
    out = put(out, kCellOpen);
    if ((classes & kHtmlSpecial) == 0) {
        out = put(out, text);
    } else {
        for (const char ch : text) {
            const std::string_view entity = htmlEntity(ch);
            if (entity.empty()) {
                *out++ = ch;
            } else {
                out = put(out, entity);
            }
        }
    }
    return put(out, kCellClose);
}

// Bytes written through a pointer into a QByteArray that grows at least twofold; Finish cuts it
// to what was written.
class CCopySink {
public:
    CCopySink(QByteArray& bytes, std::size_t nExpected) : m_bytes(bytes) { grow(nExpected); }

    // Room for n more bytes at p.
    void Reserve(std::size_t n) {
        // Growing moves the block and sets p anew, so a copy of p taken before this call must not
        // be used after it.
        if (static_cast<std::size_t>(m_end - p) < n) {
            grow(n);
        }
    }
    // Must be the last call: until then the array has its full reserved size, with uninitialized
    // bytes after p.
    void Finish() { m_bytes.resize(p - m_bytes.data()); }

    char* p = nullptr;

private:
    void grow(std::size_t n) {
        const std::size_t nUsed = p != nullptr ? static_cast<std::size_t>(p - m_bytes.data()) : 0;
        // Doubling keeps the number of copies small when the estimate was too low. With 90 of 100
        // bytes used and 20 wanted, the new size is 200 rather than 110.
        const std::size_t nSize = std::max(nUsed + n, 2 * static_cast<std::size_t>(m_bytes.size()));
        // Of the size asked for: QByteArray's own growth would round a large block up to a power
        // of two.
        QByteArray bigger(static_cast<qsizetype>(nSize), Qt::Uninitialized);
        std::copy(m_bytes.constData(), m_bytes.constData() + nUsed, bigger.data());
        m_bytes.swap(bigger);
        p = m_bytes.data() + nUsed;
        m_end = m_bytes.data() + nSize;
    }

    QByteArray& m_bytes;
    char* m_end = nullptr;
};

// The selected cells as Copy puts them on the clipboard: the tab-separated text and the HTML
// table (each when asked for), both UTF-8, each cell as the grid shows it. A large selection has
// a million cells: every cell's text is written straight from the store into outputs sized for
// the selection's bytes, and only a cell that is not plain UTF-8 is converted.
class CCopyBuilder {
public:
    CCopyBuilder(CGXGridCore& grid, QByteArray* pText, QByteArray* pHtml)
        : m_store(grid.GetCellStore()), m_pText(pText), m_pHtml(pHtml) {
        // Rows and columns are collected separately, so the copy covers the crossing of both sets.
        // Two single cells at row 1, column 1 and row 2, column 2 give four cells, and the lines
        // have the same number of fields.
        grid.GetSelectedRows(m_rowStart, m_rowEnd);
        grid.GetSelectedCols(m_colStart, m_colEnd);
    }

    // Goes over the cells twice: first to add up sizes for the outputs, then to write. The sizes
    // are an estimate, and the Reserve before each write covers quotes, entities and converted
    // cells that need more.
    void Build() {
        std::size_t nBytes = 0;
        std::size_t nCells = 0;
        std::size_t nRows = 0;
        forEachRow([&](ROWCOL r) {
            ++nRows;
            forEachCell(r, [&](std::string_view text) {
                nBytes += text.size();
                ++nCells;
            });
        });
        QByteArray unusedText;
        QByteArray unusedHtml;
        // Exact for cells that need no quotes, entities or conversion: a TAB or a line end after
        // every cell of the text.
        const std::size_t nText = nBytes + nCells;
        const std::size_t nHtml = kTableOpen.size() + kTableClose.size() + nBytes +
                                  (kCellOpen.size() + kCellClose.size()) * nCells +
                                  (kRowOpen.size() + kRowClose.size()) * nRows;
        CCopySink text(m_pText != nullptr ? *m_pText : unusedText, m_pText != nullptr ? nText : 0);
        CCopySink html(m_pHtml != nullptr ? *m_pHtml : unusedHtml, m_pHtml != nullptr ? nHtml : 0);
        if (m_pHtml != nullptr) {
            html.Reserve(kTableOpen.size());
            html.p = put(html.p, kTableOpen);
        }
        forEachRow([&](ROWCOL r) {
            bool first = true;
            if (m_pHtml != nullptr) {
                html.Reserve(kRowOpen.size());
                html.p = put(html.p, kRowOpen);
            }
            forEachCell(r, [&](std::string_view cell) {
                unsigned classes = copyClasses(cell);
                QByteArray decoded;
                if ((classes & kHighByte) != 0 && !isPlainUtf8(cell)) {
                    // Bytes that are not UTF-8 show as Latin-1, as in the cell itself.
                    decoded = GXTextToQString(cell).toUtf8();
                    cell = std::string_view(decoded.constData(),
                                            static_cast<std::size_t>(decoded.size()));
                    // Determined again because the decoded text has other bytes than the one first
                    // looked at.
                    classes = copyClasses(cell);
                }
                if (m_pText != nullptr) {
                    // The extra byte is for the tab, which goes before a cell unless it is the
                    // first of its row.
                    text.Reserve(1 + tsvFieldSize(cell, classes));
                    if (!first) {
                        *text.p++ = '\t';
                    }
                    text.p = putTsvField(text.p, cell, classes);
                }
                if (m_pHtml != nullptr) {
                    html.Reserve(htmlFieldSize(cell, classes));
                    html.p = putHtmlField(html.p, cell, classes);
                }
                first = false;
            });
            if (m_pText != nullptr) {
                text.Reserve(1);
                *text.p++ = '\n';
            }
            if (m_pHtml != nullptr) {
                html.Reserve(kRowClose.size());
                html.p = put(html.p, kRowClose);
            }
        });
        if (m_pHtml != nullptr) {
            html.Reserve(kTableClose.size());
            html.p = put(html.p, kTableClose);
        }
        text.Finish();
        html.Finish();
    }

private:
    // Header cells are never copied.
    template <class Fn>
    void forEachRow(Fn&& fn) const {
        for (int i = 0; i < m_rowStart.GetSize(); ++i) {
            for (ROWCOL r = std::max<ROWCOL>(m_rowStart[i], 1); r <= m_rowEnd[i]; ++r) {
                fn(r);
            }
        }
    }
    template <class Fn>
    void forEachCell(ROWCOL r, Fn&& fn) const {
        for (int j = 0; j < m_colStart.GetSize(); ++j) {
            for (ROWCOL c = std::max<ROWCOL>(m_colStart[j], 1); c <= m_colEnd[j]; ++c) {
                // The view refers to the text inside the store, so nothing is copied here; fn must
                // be done with it before the cell is changed.
                fn(m_store.GetValue(r, c).view());
            }
        }
    }

    const CGXCellStore& m_store;
    QByteArray* m_pText;
    QByteArray* m_pHtml;
    CRowColArray m_rowStart, m_rowEnd, m_colStart, m_colEnd;
};

CString toCString(const QByteArray& bytes) {
    return CString(bytes.constData(), static_cast<int>(bytes.size()));
}
} // namespace

CString CGXGridCore::GetCopyText() {
    QByteArray text;
    CCopyBuilder(*this, &text, nullptr).Build();
    return toCString(text);
}

CString CGXGridCore::GetCopyHtml() {
    QByteArray html;
    CCopyBuilder(*this, nullptr, &html).Build();
    return toCString(html);
}

BOOL CGXGridCore::Copy() {
    QByteArray text;
    QByteArray html;
    CCopyBuilder(*this, &text, &html).Build();
    // A row writes at least its line end, so even a single blank cell gives text. Empty means
    // there was nothing to copy, and the clipboard keeps its content.
    if (text.isEmpty()) {
        return FALSE;
    }
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        // Both go on as UTF-8 bytes, the form the system clipboard hands out: a large copy is
        // never converted to UTF-16 and back. The HTML table beside the text: word processors
        // then receive cells, not one line.
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/plain"), text);
        data->setData(QStringLiteral("text/html"), html);
        // Recorded before the clipboard changes, so that code reacting to the change can already
        // recognise the text as a grid's own. The clipboard takes ownership of data.
        lastCopiedText() = text;
        clipboard->setMimeData(data);
    }
    return TRUE;
}

// Fetches clipboard text unless it is what a grid in this program last copied. FALSE leaves
// strText as it was and stands for no data, no text or the grid's own copy.
BOOL CGXGridCore::GetForeignClipboardText(CString& strText) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    if (data == nullptr) {
        return FALSE;
    }
    // The last copy's own bytes, while they are on the clipboard, are the same block: a large
    // copy is told from another program's text without converting it.
    const QByteArray& last = lastCopiedText();
    const QByteArray bytes = data->data(QStringLiteral("text/plain"));
    // The cheap tests come first: differing sizes settle it at once, and a shared block is
    // recognised by its address. The bytes are compared when neither decides.
    if (!last.isEmpty() && bytes.size() == last.size() &&
        (bytes.constData() == last.constData() || bytes == last)) {
        return FALSE;
    }
    const QString text = data->text();
    if (text.isEmpty()) {
        return FALSE;
    }
    strText = GXTextFromQString(text);
    return TRUE;
}

void CGXGridCore::RegisterControl(WORD nID, CGXControl* pControl, BOOL bDefault,
                                  BOOL bDeleteWithGrid) {
    if (pControl == nullptr) {
        return;
    }
    // Registering an id again redirects it to the new control. A former control that the grid owns
    // stays alive until the grid is destroyed.
    m_controls[nID] = pControl;
    if (bDeleteWithGrid) {
        // One control may be registered under several ids, but it may be owned once, or it would
        // be deleted twice.
        const bool owned = std::any_of(m_ownedControls.begin(), m_ownedControls.end(),
                                       [&](const auto& p) { return p.get() == pControl; });
        if (!owned) {
            m_ownedControls.emplace_back(pControl);
        }
    }
    if (bDefault) {
        m_nDefaultControl = nID;
    }
}

CGXControl* CGXGridCore::GetRegisteredControl(WORD nID) const {
    const auto it = m_controls.find(nID);
    return it != m_controls.end() ? it->second : nullptr;
}

// An id of 0 means the style names no control. That, like an id nobody registered, leads to the
// default control.
CGXControl* CGXGridCore::GetControl(ROWCOL nRow, ROWCOL nCol) const {
    const WORD id = m_store.GetAttributes(nRow, nCol).GetControl();
    if (CGXControl* control = id != 0 ? GetRegisteredControl(id) : nullptr) {
        return control;
    }
    return GetRegisteredControl(m_nDefaultControl);
}

BOOL CGXGridCore::GetEditingCell(ROWCOL& nRow, ROWCOL& nCol) const {
    nRow = m_pEditControl != nullptr ? m_nEditRow : 0;
    nCol = m_pEditControl != nullptr ? m_nEditCol : 0;
    return m_pEditControl != nullptr;
}

BOOL CGXGridCore::StartEditing(BOOL bOpenList) {
    return BeginEdit(false, bOpenList != FALSE);
}

bool CGXGridCore::ProcessTypedStart() {
    return BeginEdit(true, false) != FALSE;
}

// Opens the editor over the current cell. TRUE also when an edit is already open, which then goes
// on unchanged. The request is refused without a view or a valid current cell, while another edit
// is being stored, and when OnStartEditing says no.
BOOL CGXGridCore::BeginEdit(bool bTyped, bool bOpenList) {
    if (m_pEditControl != nullptr) {
        return TRUE;
    }
    if (m_bEnding || m_pView == nullptr || m_nCurRow == 0 || m_nCurCol == 0 ||
        m_nCurRow > GetRowCount() || m_nCurCol > GetColCount()) {
        return FALSE;
    }
    const ROWCOL row = m_nCurRow;
    const ROWCOL col = m_nCurCol;
    if (!OnStartEditing(row, col)) {
        return FALSE;
    }
    // The callback may have changed the grid.
    if (m_pView == nullptr || row != m_nCurRow || col != m_nCurCol || row > GetRowCount() ||
        col > GetColCount()) {
        return FALSE;
    }
    // Looked up after the callback, which may have given the cell another control.
    CGXControl* control = GetControl(row, col);
    if (control == nullptr) {
        return FALSE;
    }
    // Scrolled first, so that the rectangle taken for Show is the cell's final place.
    ScrollCellInView(row, col);
    CGXStyle style;
    m_store.GetStyle(row, col, style);
    QWidget* editor = control->GetEditor(m_pView->viewport());
    m_pView->WatchEditor(editor);
    // Loaded before m_pEditControl is set: a change reported during the load finds no edit in
    // ProcessEditorModified and is not taken for the user's.
    control->Init(row, col, style);
    // The edit counts as open before Show, so events that showing the editor sets off find its
    // cell.
    m_pEditControl = control;
    m_nEditRow = row;
    m_nEditCol = col;
    control->Show(CellRect(row, col), bTyped, bOpenList);
    return TRUE;
}

void CGXGridCore::PlaceEditor() {
    if (m_pEditControl == nullptr || m_pView == nullptr) {
        return;
    }
    QWidget* editor = m_pEditControl->GetEditor(m_pView->viewport());
    const QRect rect = CellRect(m_nEditRow, m_nEditCol);
    // A cell without a valid rectangle leaves the editor where it was, and an unchanged one avoids
    // a needless move.
    if (rect.isValid() && editor->geometry() != rect) {
        editor->setGeometry(rect);
    }
}

void CGXGridCore::HideEditor() {
    CGXControl* control = m_pEditControl;
    // Cleared before the focus moves below: the editor's focus loss can call
    // ProcessEditorFocusLost, and EndEditing then finds no edit to close a second time.
    m_pEditControl = nullptr;
    if (control == nullptr) {
        return;
    }
    if (m_pView != nullptr) {
        QWidget* editor = control->GetEditor(m_pView->viewport());
        QWidget* focus = QApplication::focusWidget();
        if (focus != nullptr && (focus == editor || editor->isAncestorOf(focus))) {
            // Hiding the focused editor would pass the focus to the next window.
            m_pView->setFocus(Qt::OtherFocusReason);
        }
    }
    control->Hide();
    RedrawCell(m_nEditRow, m_nEditCol);
}

// Stores the editor's text in the cell and closes the editor. FALSE when no edit is open or one is
// already being stored; otherwise the answer is that of OnEndEditing, which runs after the text is
// in the cell, so a FALSE from it does not undo the write.
BOOL CGXGridCore::EndEditing() {
    if (m_pEditControl == nullptr || m_bEnding) {
        return FALSE;
    }
    // While this is set, BeginEdit, EndEditing and CancelEditing refuse to act, so what hiding the
    // editor or writing the cell sets off cannot disturb the edit being closed.
    m_bEnding = true;
    // Cell and text are taken before the editor is hidden; the write below uses these copies.
    const ROWCOL row = m_nEditRow;
    const ROWCOL col = m_nEditCol;
    const CString text = m_pEditControl->GetEditText();
    HideEditor();
    SetStyleRange(CGXRange(row, col), CGXStyle().SetValue(text));
    // Reset before the callback, so that OnEndEditing may start the next edit.
    m_bEnding = false;
    return OnEndEditing(row, col);
}

void CGXGridCore::CancelEditing() {
    if (m_pEditControl != nullptr && !m_bEnding) {
        HideEditor();
    }
}

void CGXGridCore::ProcessEditorModified() {
    if (m_pEditControl != nullptr && !m_bEnding) {
        OnModifyCell(m_nEditRow, m_nEditCol);
    }
}

void CGXGridCore::ProcessEditorChosen() {
    EndEditing();
}

void CGXGridCore::ProcessEditorFocusLost() {
    EndEditing();
}

ROWCOL CGXGridCore::FirstVisibleCol() const {
    return NextVisibleCol(0, true);
}

ROWCOL CGXGridCore::LastVisibleCol() const {
    return NextVisibleCol(GetColCount() + 1, false);
}

// The nearest visible column after or before nCol, not counting nCol itself; 0 when there is none.
// Starting from 0 forward or from one past the last column backward gives the first and last
// visible columns.
ROWCOL CGXGridCore::NextVisibleCol(ROWCOL nCol, bool bForward) const {
    if (bForward) {
        for (ROWCOL c = nCol + 1; c <= GetColCount(); ++c) {
            if (IsColVisible(c)) {
                return c;
            }
        }
        return 0;
    }
    // The test comes before the decrement: from column 5 the loop looks at 4, 3, 2 and 1 and ends
    // there, so column 0 is not tried.
    for (ROWCOL c = std::min(nCol, GetColCount() + 1); c-- > 1;) {
        if (IsColVisible(c)) {
            return c;
        }
    }
    return 0;
}

// Stores an open edit, then moves the current cell or, with bExtend, the moving corner of the
// selection. A table without rows or visible columns still answers true, so the key counts as
// handled.
bool CGXGridCore::ProcessMoveKey(MoveKey key, bool bExtend) {
    if (m_pEditControl != nullptr) {
        EndEditing();
    }
    // Read after EndEditing, whose callback may have changed the table.
    const ROWCOL rows = GetRowCount();
    const ROWCOL first = FirstVisibleCol();
    if (rows == 0 || first == 0) {
        return true;
    }
    if (m_nCurRow == 0 || m_nCurCol == 0) {
        // Without a current cell any move key makes the first cell current.
        return MoveCurrentCellByUser(1, first, false);
    }
    ROWCOL row = bExtend ? m_nExtRow : m_nCurRow;
    ROWCOL col = bExtend ? m_nExtCol : m_nCurCol;
    // One less than the rows in view, so that a row stays visible across a page: with rows 5 to 14
    // showing, the step is 9. The comparison avoids an unsigned subtraction below 0, and the step
    // is at least 1.
    const ROWCOL page = std::max<ROWCOL>(
        GetLastVisibleRow() >= GetTopRow() ? GetLastVisibleRow() - GetTopRow() : 1, 1);
    switch (key) {
    case MoveKey::Left:
        // With no visible column on that side the cell stays put; Left and Right do not wrap to
        // another row.
        if (ROWCOL c = NextVisibleCol(col, false); c != 0) {
            col = c;
        }
        break;
    case MoveKey::Right:
        if (ROWCOL c = NextVisibleCol(col, true); c != 0) {
            col = c;
        }
        break;
    case MoveKey::Up:
        row = row > 1 ? row - 1 : 1;
        break;
    case MoveKey::Down:
        row = row < rows ? row + 1 : rows;
        break;
    case MoveKey::PageUp:
        // Compared before subtracting, because row numbers are unsigned and would wrap around
        // instead of going below 1.
        row = row > page ? row - page : 1;
        break;
    case MoveKey::PageDown:
        row = std::min(rows, row + page);
        break;
    case MoveKey::Home:
        col = first;
        break;
    case MoveKey::End:
        col = LastVisibleCol();
        break;
    case MoveKey::First:
        row = 1;
        col = first;
        break;
    case MoveKey::Last:
        row = rows;
        col = LastVisibleCol();
        break;
    }
    return MoveCurrentCellByUser(row, col, bExtend);
}

// Unlike ProcessMoveKey, this answers false when there is nowhere to go. With 2 rows and 3
// columns, Tab goes from row 1, column 3 to row 2, column 1, and from row 2, column 3 it returns
// false.
bool CGXGridCore::ProcessTab(bool bBackward) {
    if (m_pEditControl != nullptr) {
        EndEditing();
    }
    const ROWCOL rows = GetRowCount();
    const ROWCOL first = FirstVisibleCol();
    if (rows == 0 || first == 0) {
        return false;
    }
    if (m_nCurRow == 0 || m_nCurCol == 0) {
        return MoveCurrentCellByUser(1, first, false);
    }
    ROWCOL row = m_nCurRow;
    ROWCOL col = NextVisibleCol(m_nCurCol, !bBackward);
    if (col == 0) {
        // Past the end of a row Tab goes on in the next row; past the last cell (Shift+Tab:
        // the first) there is nowhere left to go in the grid.
        if (!bBackward && row < rows) {
            ++row;
            col = first;
        } else if (bBackward && row > 1) {
            --row;
            col = LastVisibleCol();
        } else {
            return false;
        }
    }
    return MoveCurrentCellByUser(row, col, false);
}

// Gives a grid without a current cell one when the keyboard focus arrives. An existing current
// cell or an open edit is left alone, and GetFirstFocusCell, asked last, can decline.
void CGXGridCore::ProcessKeyboardFocus() {
    ROWCOL row = 0;
    ROWCOL col = 0;
    if (m_pEditControl != nullptr || (m_nCurRow != 0 && m_nCurCol != 0) ||
        !GetFirstFocusCell(row, col)) {
        return;
    }
    MoveCurrentCellByUser(row, col, false);
}

// Answers with row 1 and the first visible column, or FALSE when the table has no rows or no
// visible column.
BOOL CGXGridCore::GetFirstFocusCell(ROWCOL& nRow, ROWCOL& nCol) {
    nRow = GetRowCount() != 0 ? 1 : 0;
    nCol = FirstVisibleCol();
    return nRow != 0 && nCol != 0;
}

void CGXGridCore::ProcessClick(ROWCOL nRow, ROWCOL nCol, bool bExtend, bool bOnButton) {
    if (m_pEditControl != nullptr) {
        // A click in the cell being edited leaves the edit open; a click elsewhere stores the text
        // first.
        if (nRow == m_nEditRow && nCol == m_nEditCol) {
            return;
        }
        EndEditing();
    }
    // Checked after EndEditing, since its callback may have made the table smaller.
    if (nRow > GetRowCount() || nCol > GetColCount()) {
        return;
    }
    if (bExtend && m_nCurRow != 0 && m_nCurCol != 0) {
        ExtendSelection(nRow, nCol);
        return;
    }
    MoveCurrentCellByUser(nRow, nCol, false);
    // The move can fail, or a callback can send the current cell elsewhere; the list opens only if
    // the clicked cell is current now.
    if (bOnButton && nRow == m_nCurRow && nCol == m_nCurCol) {
        StartEditing(TRUE);
    }
}

void CGXGridCore::ProcessDrag(ROWCOL nRow, ROWCOL nCol) {
    if (m_pEditControl != nullptr || m_nCurRow == 0 || m_nCurCol == 0) {
        return;
    }
    // Mouse moves within one cell change nothing, so they cause no new selection and no redraw.
    if (nRow != m_nExtRow || nCol != m_nExtCol) {
        ExtendSelection(nRow, nCol);
    }
}

void CGXGridCore::ProcessDoubleClick(ROWCOL nRow, ROWCOL nCol) {
    // The cell must be current already, which the first click of the pair normally sees to. A
    // double click elsewhere, or during an edit, does nothing.
    if (m_pEditControl == nullptr && nRow == m_nCurRow && nCol == m_nCurCol) {
        StartEditing(TRUE);
    }
}

// Called by BeginEdit before an editor is chosen; an answer of FALSE would keep the cell from
// being edited.
BOOL CGXGridCore::OnStartEditing(ROWCOL, ROWCOL) {
    return TRUE;
}

void CGXGridCore::OnModifyCell(ROWCOL, ROWCOL) {}

// The answer becomes the result of EndEditing; the text is already in the store at this point.
BOOL CGXGridCore::OnEndEditing(ROWCOL, ROWCOL) {
    return TRUE;
}

void CGXGridCore::OnMovedCurrentCell(ROWCOL, ROWCOL) {}

void CGXGridCore::OnCurrentCellChanged(ROWCOL, ROWCOL) {}
