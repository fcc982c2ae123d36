#include "vok/grids/props_ctrl.h"

#include <algorithm>

#include "vok/grids/grid_host.h"

namespace {
constexpr UINT kVkT = 0x54;
constexpr UINT kVkM = 0x4D;
constexpr UINT IDS_GRID_ROW_DELETED = 150;
} // namespace

LPCTSTR VokRegisterGridClass(HINSTANCE hInstance, LPCTSTR lpszClassName, WNDPROC pfnWndProc) {
    WNDCLASS wc{};
    // GetClassInfo also answers with a class of another instance; only this one's counts.
    if (::GetClassInfo(hInstance, lpszClassName, &wc) && wc.hInstance == hInstance) {
        return lpszClassName;
    }
    // GetClassInfo may have filled wc with another instance's class, so it is cleared before the
    // new values go in.
    wc = WNDCLASS{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = pfnWndProc;
    wc.hInstance = hInstance;
    wc.lpszClassName = lpszClassName;
    if (::RegisterClass(&wc) == 0) {
        AfxThrowResourceException();
    }
    return lpszClassName;
}

IMPLEMENT_DYNCREATE(CVokPropsCtrl, CGXGridWnd)
IMPLEMENT_VOK_GRID_CLASS(CVokPropsCtrl)

BEGIN_MESSAGE_MAP(CVokPropsCtrl, CGXGridWnd)
ON_WM_SYSKEYUP()
END_MESSAGE_MAP()

CVokPropsCtrl::CVokPropsCtrl() = default;

CVokPropsCtrl::~CVokPropsCtrl() = default;

// Runs once per window: the hook is the class's window procedure, so it is replaced here and later
// messages go straight to the framework. Attach comes before the forwarding, because the framework
// finds the object by its window handle. The first message is passed on at the end so that it is
// not lost.
LRESULT CVokPropsCtrl::AttachToNewWindow(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    Attach(hWnd);
    AddAutoDeleteGrid(this);
    ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxGetAfxWndProc()));
    PreSubclassWindow();
    return ::CallWindowProc(AfxGetAfxWndProc(), hWnd, nMsg, wParam, lParam);
}

void CVokPropsCtrl::PostNcDestroy() {
    // Only an object that AttachToNewWindow registered deletes itself; a grid created another way
    // is left to its owner.
    if (RemoveAutoDeleteGrid(this)) {
        delete this;
    }
}

void CVokPropsCtrl::SetAutoScroll(BOOL bAutoScroll) {
    SetAutoScrollMode(bAutoScroll);
}

void CVokPropsCtrl::OnSize(UINT nType, int cx, int cy) {
    CGXGridWnd::OnSize(nType, cx, cy);
}

void CVokPropsCtrl::SetCellText(ROWCOL nRow, ROWCOL nCol, const CString& strText) {
    SetStyleRange(CGXRange(nRow, nCol), CGXStyle().SetValue(strText));
}

void CVokPropsCtrl::DeleteCurrentRow() {
    ROWCOL nRow = 0;
    ROWCOL nCol = 0;
    GetCurrentCell(nRow, nCol);
    if (nRow == 0 || nCol == 0) {
        return;
    }
    RemoveRows(nRow, nRow);
    InsertRows(nRow, 1);
    // The kit moves the current cell with the rows; it stays on the emptied row, so that a
    // second Delete empties this row again and never the one below.
    SetCurrentCell(nRow, nCol, GX_UPDATENOW);
    VokShowGridStatus(IDS_GRID_ROW_DELETED);
}

BOOL CVokPropsCtrl::isInitialized() {
    return m_bInitialized;
}

void CVokPropsCtrl::GetDataFromDocument() {
    m_bInitialized = TRUE;
}

void CVokPropsCtrl::AddRow() {
    InsertRows(GetRowCount() + 1, 1);
}

void CVokPropsCtrl::SetGridEntry(ROWCOL nRow, ROWCOL nCol, const CString& strText) {
    const ROWCOL nRows = GetRowCount();
    if (nRows < nRow) {
        InsertRows(nRows + 1, nRow - nRows + 1);
    }
    const ROWCOL nCols = GetColCount();
    if (nCols < nCol) {
        InsertCols(nCols + 1, nCol - nCols + 1);
    }
    SetCellText(nRow, nCol, strText);
}

void CVokPropsCtrl::ClearGridEntries() {
    const ROWCOL nRows = GetRowCount();
    const ROWCOL nCols = GetColCount();
    if (nRows == 0 || nCols == 0) {
        return;
    }
    // One range write over all cells; in override mode only the value changes.
    SetStyleRange(CGXRange(1, 1, nRows, nCols), CGXStyle().SetValue(""));
}

ROWCOL CVokPropsCtrl::FindObjectRow(const CObject* pObject) const {
    for (int i = 0; pObject != nullptr && i < m_helper.GetCount(); ++i) {
        if (m_helper.GetAt(i).pObject == pObject) {
            return m_helper.GetAt(i).nRow;
        }
    }
    // 0 can mean "not found" because row 0 holds the headings.
    return 0;
}

void CVokPropsCtrl::MoveRowReferencesInHelper(DWORD nFirstRow, int nDelta) {
    m_helper.MoveRowReferences(nFirstRow, nDelta);
}

int CVokPropsCtrl::GetColWidth(ROWCOL nCol) {
    const int nWidth = CGXGridWnd::GetColWidth(nCol);
    if (nCol != 0 && (m_bStretchAll || !m_stretchCols.empty())) {
        return StretchedColWidth(nCol, nWidth);
    }
    if (nCol == 0 || nCol != GetColCount()) {
        return nWidth;
    }
    const CRect rect = GetGridRect();
    const ROWCOL nClientCol = GetClientCol(nCol);
    if (nClientCol == 0) {
        return nWidth;
    }
    const int nAvailable = rect.Width() - CalcSumOfClientColWidths(0, nClientCol - 1) - 1;
    return std::max(nWidth, nAvailable);
}

int CVokPropsCtrl::StretchedColWidth(ROWCOL nCol, int nWidth) {
    const ROWCOL nCols = GetColCount();
    auto stretches = [&](ROWCOL c) {
        return c >= 1 && c <= nCols && !IsColHidden(c) &&
               (m_bStretchAll ||
                std::find(m_stretchCols.begin(), m_stretchCols.end(), c) != m_stretchCols.end());
    };
    if (!stretches(nCol)) {
        return nWidth;
    }
    int own = 0;
    int count = 0;
    ROWCOL last = 0;
    for (ROWCOL c = 0; c <= nCols; ++c) {
        own += IsColHidden(c) ? 0 : CGXGridWnd::GetColWidth(c);
        if (stretches(c)) {
            ++count;
            last = c;
        }
    }
    const int spare = GetGridRect().Width() - own - 1;
    if (spare <= 0) {
        return nWidth;
    }
    return nWidth + spare / count + (nCol == last ? spare % count : 0);
}

BOOL CVokPropsCtrl::OnStartEditing(ROWCOL nRow, ROWCOL nCol) {
    if (nRow == 0) {
        return FALSE;
    }
    m_strStartValue = GetValueRowCol(nRow, nCol);
    return TRUE;
}

void CVokPropsCtrl::OnModifyCell(ROWCOL /*nRow*/, ROWCOL /*nCol*/) {
    // A keystroke changes the cell, not the table: the table is modified when the edit ends
    // with a change, which the history records.
}

BOOL CVokPropsCtrl::OnEndEditing(ROWCOL nRow, ROWCOL nCol) {
    if (nRow == 0) {
        return TRUE;
    }
    CString strText = GetValueRowCol(nRow, nCol);
    strText.Trim();
    SetCellText(nRow, nCol, strText);
    return TRUE;
}

void CVokPropsCtrl::OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == kVkT) {
        CVokGridHost* pHost = VokGetGridHost();
        if (CWnd* pTree = pHost != nullptr ? pHost->GetGridTreePane() : nullptr) {
            pTree->SetFocus();
        }
    } else if (nChar == kVkM) {
        FocusButtonAfter();
    }
    CGXGridWnd::OnSysKeyUp(nChar, nRepCnt, nFlags);
}

BOOL CVokPropsCtrl::FocusButtonAfter() {
    HWND hParent = ::GetParent(m_hWnd);
    bool bAfterGrid = false;
    for (HWND hChild = hParent != nullptr ? ::GetWindow(hParent, GW_CHILD) : nullptr;
         hChild != nullptr; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        if (hChild == m_hWnd) {
            bAfterGrid = true;
            continue;
        }
        if (!bAfterGrid) {
            continue;
        }
        char szClass[64] = {};
        ::GetClassName(hChild, szClass, 64);
        CString strClass(szClass);
        if (strClass.MakeUpper() == "BUTTON") {
            ::SetFocus(hChild);
            return TRUE;
        }
    }
    return FALSE;
}
