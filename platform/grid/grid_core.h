#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QPointer>
#include <QRect>

#include "grid/cell_store.h"
#include "grid/grid_control.h"
#include "grid/grid_param.h"
#include "grid/grid_range.h"
#include "grid/grid_style.h"

class CGXGridModel;
class CGXGridView;
class QWidget;

// The grid: the cells in their store, the Qt model and view over them, the current cell and
// the selection, the cell controls, and the virtual callbacks through which a derived grid
// takes part in editing. Rows and columns count from 1; row 0 and column 0 are the headers.
class CGXGridCore {
public:
    CGXGridCore();
    virtual ~CGXGridCore();
    CGXGridCore(const CGXGridCore&) = delete;
    CGXGridCore& operator=(const CGXGridCore&) = delete;

    // Lays the grid out; the parameter object and the default control exist from the start.
    // Safe to call more than once.
    virtual void Initialize();
    CGXGridParam* GetParam() { return m_pParam.get(); }

    // Raises or lowers the update lock of the parameter object; returns the previous state.
    BOOL LockUpdate(BOOL bLock = TRUE);
    BOOL IsLockUpdate() const { return m_pParam->IsLockUpdate(); }

    BOOL SetRowCount(ROWCOL nRows, UINT flags = GX_UPDATENOW);
    BOOL SetColCount(ROWCOL nCols, UINT flags = GX_UPDATENOW);
    ROWCOL GetRowCount() const { return m_store.GetRowCount(); }
    ROWCOL GetColCount() const { return m_store.GetColCount(); }
    // Insert nCount empty rows (columns) before nRow (nCol); one past the last appends.
    BOOL InsertRows(ROWCOL nRow, ROWCOL nCount, UINT flags = GX_UPDATENOW);
    BOOL InsertCols(ROWCOL nCol, ROWCOL nCount, UINT flags = GX_UPDATENOW);
    BOOL RemoveRows(ROWCOL nFromRow, ROWCOL nToRow, UINT flags = GX_UPDATENOW);
    BOOL RemoveCols(ROWCOL nFromCol, ROWCOL nToCol, UINT flags = GX_UPDATENOW);

    // Writes style into every cell of range (header cells included); FALSE when the range lies
    // outside the table.
    BOOL SetStyleRange(const CGXRange& range, const CGXStyle& style, GXModifyType mt = gxOverride,
                       int nType = 0, UINT flags = GX_INVALIDATE);
    BOOL SetValueRange(const CGXRange& range, const char* pszValue, GXModifyType mt = gxOverride,
                       int nType = 0, UINT flags = GX_INVALIDATE);
    const CString& GetValueRowCol(ROWCOL nRow, ROWCOL nCol) const;
    BOOL GetStyleRowCol(ROWCOL nRow, ROWCOL nCol, CGXStyle& style) const;

    // Widths in pixels. The normal width is the one SetColWidth gave (or the default);
    // GetColWidth is what the layout uses, asked anew at every layout.
    BOOL SetColWidth(ROWCOL nFromCol, ROWCOL nToCol, int nWidth, UINT flags = GX_UPDATENOW);
    int GetNormalColWidth(ROWCOL nCol) const;
    void SetDefaultColWidth(int nWidth);
    BOOL HideCols(ROWCOL nFromCol, ROWCOL nToCol, BOOL bHide = TRUE, UINT flags = GX_UPDATENOW);
    BOOL IsColHidden(ROWCOL nCol) const;
    int GetRowHeight(ROWCOL nRow) const;

    // Columns on screen are numbered from 0 (the row header column, present even when hidden)
    // and then from 1 for the first scrolled column in view. GetClientCol gives that position
    // of a column, 0 when it is not on screen; GetClientColumn the other way round.
    ROWCOL GetClientCol(ROWCOL nCol) const;
    ROWCOL GetClientColumn(ROWCOL nClientCol) const;
    // Summed widths (GetColWidth) of the columns at screen positions nFrom to nTo.
    int CalcSumOfClientColWidths(ROWCOL nFrom, ROWCOL nTo);
    ROWCOL GetTopRow() const;
    ROWCOL GetLeftCol() const;
    ROWCOL GetLastVisibleRow() const;

    // The area the cells and headers are drawn in, in the grid window's coordinates; its owner
    // may narrow it, never widen it beyond the window's client area.
    QRect GetGridRectPixels() const;
    void SetGridRectPixels(BOOL bSet, const QRect& rect);

    BOOL ScrollCellInView(ROWCOL nRow, ROWCOL nCol, UINT flags = GX_UPDATENOW);
    // Scrolling while the mouse drags a selection beyond the grid's edge.
    void SetAutoScrollMode(BOOL bAutoScroll);
    BOOL GetAutoScrollMode() const { return m_bAutoScroll; }

    // The current cell; FALSE and 0, 0 when there is none.
    BOOL GetCurrentCell(ROWCOL& nRow, ROWCOL& nCol) const;
    BOOL GetCurrentCell(ROWCOL* pnRow, ROWCOL* pnCol) const;
    // Moves the current cell without telling OnMovedCurrentCell; an edit in progress is stored
    // first. FALSE for a cell outside rows 1.. and columns 1...
    BOOL SetCurrentCell(ROWCOL nRow, ROWCOL nCol, UINT flags = GX_SCROLLINVIEW | GX_UPDATENOW);
    // Leaves the grid without a current cell or selection, as a new grid starts; an edit in
    // progress is dropped. The keyboard then starts at GetFirstFocusCell again.
    void ResetCurrentCell();

    // Selected rows (columns) as sorted, merged ranges [start, end]; the count of ranges. With
    // bRangeRowsOnly only whole-row (whole-column) selections count; with bCanUseCurrentCell the
    // current cell stands in when nothing is selected.
    ROWCOL GetSelectedRows(CRowColArray& awRowStart, CRowColArray& awRowEnd,
                           BOOL bRangeRowsOnly = FALSE, BOOL bCanUseCurrentCell = TRUE);
    ROWCOL GetSelectedCols(CRowColArray& awColStart, CRowColArray& awColEnd,
                           BOOL bRangeColsOnly = FALSE, BOOL bCanUseCurrentCell = TRUE);
    void SelectRange(const CGXRange& range, BOOL bSelect = TRUE, BOOL bUpdate = TRUE);
    void ClearSelection(BOOL bUpdate = TRUE);
    // Widens the selection (the current cell when nothing is selected) to whole rows, as
    // Shift+Space does in a spreadsheet.
    void SelectWholeRows();
    BOOL IsCellSelected(ROWCOL nRow, ROWCOL nCol) const;

    // Puts the selected cells (the current cell when nothing is selected; header cells left
    // out) on the system clipboard as tab-separated text, one line per row, in the form that
    // spreadsheets paste, with an HTML table beside it. FALSE when there is nothing to copy.
    BOOL Copy();
    // The text Copy puts on the clipboard, and the HTML table it puts beside it: UTF-8, each
    // cell as the grid shows it (a cell that is not UTF-8 read as Latin-1).
    CString GetCopyText();
    CString GetCopyHtml();
    // The text on the system clipboard when another program put it there after the last Copy
    // of any grid; FALSE when there is none or it is that copy's own.
    static BOOL GetForeignClipboardText(CString& strText);

    // Cell controls. The grid owns the controls registered with bDeleteWithGrid.
    void RegisterControl(WORD nID, CGXControl* pControl, BOOL bDefault = FALSE,
                         BOOL bDeleteWithGrid = TRUE);
    CGXControl* GetRegisteredControl(WORD nID) const;
    CGXControl* GetControl(ROWCOL nRow, ROWCOL nCol) const;

    // Editing. StartEditing asks OnStartEditing first; EndEditing stores the text and calls
    // OnEndEditing, CancelEditing drops it.
    BOOL IsEditing() const { return m_pEditControl != nullptr; }
    BOOL GetEditingCell(ROWCOL& nRow, ROWCOL& nCol) const;
    BOOL StartEditing(BOOL bOpenList = FALSE);
    BOOL EndEditing();
    void CancelEditing();
    CGXControl* GetEditingControl() const { return m_pEditControl; }

    void Redraw(UINT flags = GX_INVALIDATE);

    // The grid's widget; null before the grid has a window.
    QWidget* GetGridWidget() const;
    CGXGridView* GetGridView() const;
    CGXGridModel* GetModel() const { return m_pModel.get(); }
    CGXCellStore& GetCellStore() { return m_store; }

    // Callbacks.
    virtual BOOL OnStartEditing(ROWCOL nRow, ROWCOL nCol);
    virtual void OnModifyCell(ROWCOL nRow, ROWCOL nCol);
    virtual BOOL OnEndEditing(ROWCOL nRow, ROWCOL nCol);
    virtual void OnMovedCurrentCell(ROWCOL nRow, ROWCOL nCol);
    // Called whenever SetCurrentCell, or a move of the user's, makes another cell current
    // (before OnMovedCurrentCell): for what has to show the current cell whichever way it came.
    virtual void OnCurrentCellChanged(ROWCOL nRow, ROWCOL nCol);
    virtual int GetColWidth(ROWCOL nCol);
    // The cell that the keyboard focus makes current in a grid without one: the first cell the
    // user can type in. The kit's answer is row 1 in the first visible column; FALSE for none.
    virtual BOOL GetFirstFocusCell(ROWCOL& nRow, ROWCOL& nCol);
    // A click on the header of column nCol, in a grid whose column headers take clicks.
    virtual void OnClickedColHeader(ROWCOL nCol);
    // Column headers take clicks (they look pressed under the mouse); off by default.
    void EnableColHeaderClicks(BOOL bEnable);
    // Gives column nCol, as its own width, what its header and its cells' texts need (a double
    // click on the right edge of its header).
    void FitColToContents(ROWCOL nCol);

    // The window's size changed; lays the columns out again.
    void OnGridSize();

    // Input from the view, as the user gives it.
    enum class MoveKey { Left, Right, Up, Down, PageUp, PageDown, Home, End, First, Last };
    bool ProcessMoveKey(MoveKey key, bool bExtend);
    // Tab (bBackward: Shift+Tab) ends an edit and moves to the next (previous) cell; false when
    // the grid has no cell in that direction, so that the key moves the focus on instead.
    bool ProcessTab(bool bBackward);
    // The focus came from the keyboard (Tab, Shift+Tab, a mnemonic): without a current cell
    // GetFirstFocusCell becomes current, so that typing edits it. A click leaves it to the click.
    void ProcessKeyboardFocus();
    void ProcessClick(ROWCOL nRow, ROWCOL nCol, bool bExtend, bool bOnButton);
    void ProcessDrag(ROWCOL nRow, ROWCOL nCol);
    void ProcessDoubleClick(ROWCOL nRow, ROWCOL nCol);
    bool ProcessTypedStart();
    void ProcessEditorModified();
    void ProcessEditorChosen();
    void ProcessEditorFocusLost();

    // Kit internals, called by the parameter object and the window.
    void OnLockUpdateChanged(bool bLock);
    void AttachView(CGXGridView* pView);
    // The view is going away: an edit in progress is dropped without callbacks.
    void DetachView(CGXGridView* pView);
    void LayoutColumns();
    // Keeps the editor over its cell when the view scrolls or the columns change.
    void PlaceEditor();

protected:
    // Moves the current cell by the user's action and tells OnMovedCurrentCell.
    bool MoveCurrentCellByUser(ROWCOL nRow, ROWCOL nCol, bool bExtend);

private:
    struct ColInfo {
        int width = -1;
        bool hidden = false;
    };

    void CellsChanged(ROWCOL nTop, ROWCOL nLeft, ROWCOL nBottom, ROWCOL nRight);
    void AfterStructureChange();
    void SyncViewCurrent();
    void UpdateRowHeaders();
    void RedrawCell(ROWCOL nRow, ROWCOL nCol);
    QRect CellRect(ROWCOL nRow, ROWCOL nCol) const;
    bool IsColVisible(ROWCOL nCol) const;
    void HideEditor();
    BOOL BeginEdit(bool bTyped, bool bOpenList);
    void ExtendSelection(ROWCOL nRow, ROWCOL nCol);
    ROWCOL FirstVisibleCol() const;
    ROWCOL LastVisibleCol() const;
    ROWCOL NextVisibleCol(ROWCOL nCol, bool bForward) const;

    CGXCellStore m_store;
    std::unique_ptr<CGXGridModel> m_pModel;
    std::unique_ptr<CGXGridParam> m_pParam;
    QPointer<CGXGridView> m_pView;
    std::vector<ColInfo> m_cols;
    int m_nDefaultColWidth = 80;
    bool m_bAutoScroll = false;
    bool m_bColHeaderClicks = false;
    bool m_bInLayout = false;
    bool m_bGridRectSet = false;
    QRect m_rectGrid;

    ROWCOL m_nCurRow = 0;
    ROWCOL m_nCurCol = 0;
    std::vector<CGXRange> m_selection;
    // The far corner of a selection that grows from the current cell.
    ROWCOL m_nExtRow = 0;
    ROWCOL m_nExtCol = 0;

    std::map<WORD, CGXControl*> m_controls;
    std::vector<std::unique_ptr<CGXControl>> m_ownedControls;
    WORD m_nDefaultControl = GX_IDS_CTRL_EDIT;

    CGXControl* m_pEditControl = nullptr;
    ROWCOL m_nEditRow = 0;
    ROWCOL m_nEditCol = 0;
    bool m_bEnding = false;
};
