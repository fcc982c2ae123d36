#pragma once

#include <utility>
#include <vector>

#include "grid/grid_wnd.h"
#include "vok/grids/ctrl_helper.h"

// The window class of a grid class, named after the class: RegisterClass (the host calls it at
// start-up) registers it, and a window of it, such as a custom control of a dialog template,
// gets a new object of the class on its first message, which deletes itself with the window.
#define DECLARE_VOK_GRID_CLASS(class_name)                                                         \
public:                                                                                            \
    static LPCTSTR RegisterClass();                                                                \
    static LPCTSTR RegisterClass(HINSTANCE hInstance);                                             \
    static BOOL UnregisterClass();                                                                 \
    static BOOL UnregisterClass(HINSTANCE hInstance);                                              \
                                                                                                   \
protected:                                                                                         \
    static LRESULT WndProcHook(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);                \
                                                                                                   \
private:

#define IMPLEMENT_VOK_GRID_CLASS(class_name)                                                       \
    LPCTSTR class_name::RegisterClass() {                                                          \
        return RegisterClass(AfxGetInstanceHandle());                                              \
    }                                                                                              \
    LPCTSTR class_name::RegisterClass(HINSTANCE hInstance) {                                       \
        return VokRegisterGridClass(hInstance, #class_name, &class_name::WndProcHook);             \
    }                                                                                              \
    BOOL class_name::UnregisterClass() {                                                           \
        return UnregisterClass(AfxGetInstanceHandle());                                            \
    }                                                                                              \
    BOOL class_name::UnregisterClass(HINSTANCE hInstance) {                                        \
        return ::UnregisterClass(#class_name, hInstance);                                          \
    }                                                                                              \
    LRESULT class_name::WndProcHook(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {          \
        return (new class_name)->AttachToNewWindow(hWnd, nMsg, wParam, lParam);                    \
    }

// The control id under which the header key grid registers its Yes/No drop-down list.
inline constexpr WORD yesNoControlId = 52529;

// Registers the window class lpszClassName for hInstance unless it is registered already, and
// returns the name; throws the framework's resource exception when registration fails.
LPCTSTR VokRegisterGridClass(HINSTANCE hInstance, LPCTSTR lpszClassName, WNDPROC pfnWndProc);

// The common base of the property grids: the row-to-object map, the fill primitives, the
// editing defaults, the last column that fills the grid, the Alt keys that move the focus, and
// cell copy and paste through the library's own cell clipboard.
class CVokPropsCtrl : public CGXGridWnd {
    DECLARE_DYNCREATE(CVokPropsCtrl)
    DECLARE_VOK_GRID_CLASS(CVokPropsCtrl)
public:
    CVokPropsCtrl();
    ~CVokPropsCtrl() override;

    virtual void SetAutoScroll(BOOL bAutoScroll);
    // The kit's own size handling; the forms call it when they lay out their grids.
    virtual void OnSize(UINT nType, int cx, int cy);
    // Empties the current row in place, so that no other row moves.
    virtual void DeleteCurrentRow();
    virtual BOOL CopyToClipBoard();
    // Pastes another program's newer text from the system clipboard as cells, or else the cell
    // clipboard.
    virtual BOOL PasteFromClipBoard();
    // Copies the first selected cell of each column into the selected cells below it, each
    // through the grid's editing path; FALSE when fewer than two rows are selected.
    BOOL FillDown();
    // Empties the value cells of the selection (the current cell when nothing is selected),
    // each through the grid's editing path, as one step; FALSE when no cell changed.
    BOOL ClearSelectedCells();
    // Copy, then the copied value cells emptied: one step.
    BOOL CutToClipBoard();
    // Whole selected rows (the selection spans every column) go; otherwise the selected cells
    // are emptied, as in a spreadsheet.
    void DeleteSelection();
    // Every selected grid row (the current one when no other is selected) as DeleteCurrentRow
    // does, the last first, as one step.
    void DeleteSelectedRows();
    BOOL HasWholeRowSelection();
    void SelectAllCells();
    // Whether a cell of the column holds a value that Clear may empty; names of properties,
    // whose empty form the file cannot hold, and Yes/No choices do not.
    virtual BOOL IsValueCol(ROWCOL nCol) const { return nCol == 2; }
    virtual BOOL isInitialized();
    virtual void GetDataFromDocument();
    virtual void AddRow();
    // Writes one cell, growing the grid first when the cell lies beyond it.
    virtual void SetGridEntry(ROWCOL nRow, ROWCOL nCol, const CString& strText);
    // Empties the text of every cell; counts, fonts, controls and choice lists stay.
    virtual void ClearGridEntries();

    // Alt+M: the keyboard to the first button after the grid in the form; FALSE when none.
    BOOL FocusButtonAfter();

    void MoveRowReferencesInHelper(DWORD nFirstRow, int nDelta);
    // The grid row that shows pObject, 0 when none does.
    ROWCOL FindObjectRow(const CObject* pObject) const;
    // Which grid row shows which model object, for finding an object's row again.
    const CVokCtrlHelper& GetRowObjects() const { return m_helper; }

    // Which columns take the width the grid has beyond its columns' own widths, in equal parts
    // (the last of them shown takes what the division leaves): the listed ones, or every
    // column with SetStretchAllCols. With neither, the last column takes it all.
    void SetStretchCols(std::vector<ROWCOL> cols) { m_stretchCols = std::move(cols); }
    void SetStretchAllCols(BOOL bAll) { m_bStretchAll = bAll; }
    int GetColWidth(ROWCOL nCol) override;
    BOOL OnStartEditing(ROWCOL nRow, ROWCOL nCol) override;
    void OnModifyCell(ROWCOL nRow, ROWCOL nCol) override;
    BOOL OnEndEditing(ROWCOL nRow, ROWCOL nCol) override;

protected:
    void PostNcDestroy() override;
    void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    // The first message of a window of a grid class: this object takes the window over.
    LRESULT AttachToNewWindow(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
    // Column nCol's own width nWidth with its part of the spare width, for the stretch columns.
    int StretchedColWidth(ROWCOL nCol, int nWidth);
    // Writes one cell's text, leaving its other attributes alone.
    void SetCellText(ROWCOL nRow, ROWCOL nCol, const CString& strText);

    CVokCtrlHelper m_helper;
    BOOL m_bInitialized = FALSE;
    std::vector<ROWCOL> m_stretchCols;
    BOOL m_bStretchAll = FALSE;
    CString m_strStartValue;

    DECLARE_MESSAGE_MAP()
};
