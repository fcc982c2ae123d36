#include "vok/views/form_view.h"

#include "grid/grid_wnd.h"
#include "vok/grids/props_ctrl.h"
#include "vok/model/undo_history.h"

IMPLEMENT_DYNCREATE(CVokFormView, CFormView)

BEGIN_MESSAGE_MAP(CVokFormView, CFormView)
ON_WM_SIZE()
END_MESSAGE_MAP()

CVokFormView::CVokFormView() : CFormView(IDD_VOK_EMPTY_FORM) {}

CVokFormView::CVokFormView(UINT nIDTemplate) : CFormView(nIDTemplate) {}

CVokFormView::~CVokFormView() = default;

void CVokFormView::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
}

void CVokFormView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
    CFormView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

void CVokFormView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    CView::OnUpdate(pSender, lHint, pHint);
}

void CVokFormView::RefreshFromDocument() {}

void CVokFormView::ShowEditChanges(const CVokChangeDescription&) {}

CWnd* CVokFormView::GetFirstFocusControl() {
    for (CWnd* child = GetTopWindow(); child != nullptr; child = child->GetNextWindow()) {
        if (dynamic_cast<CGXGridWnd*>(child) != nullptr && (child->GetStyle() & WS_TABSTOP) != 0 &&
            child->IsWindowVisible() && child->IsWindowEnabled()) {
            return child;
        }
    }
    return CFormView::GetFirstFocusControl();
}

BOOL CVokFormView::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F2) {
        auto* grid = dynamic_cast<CVokPropsCtrl*>(CWnd::GetFocus());
        if (grid != nullptr && grid->GetParent() == this && !grid->IsEditing()) {
            grid->StartEditing(TRUE);
            return TRUE;
        }
    }
    return CFormView::PreTranslateMessage(pMsg);
}

void CVokFormView::OnSize(UINT nType, int cx, int cy) {
    CScrollView::OnSize(nType, cx, cy);
}

void CVokFormView::StretchControlsToWidth(const int* pIDs, int nCount) {
    CRect form;
    GetWindowRect(&form);
    if (form.Width() < m_rectGrid.Width()) {
        return;
    }
    // Controls are placed in the form's client coordinates, which scroll with the form; the
    // form's own corner in them keeps the right edges 20 pixels inside the visible form.
    CPoint corner = form.TopLeft();
    ScreenToClient(&corner);
    const int right = corner.x + form.Width() - 20;
    for (int i = 0; i < nCount; ++i) {
        CWnd* control = GetDlgItem(pIDs[i]);
        if (control == nullptr) {
            continue;
        }
        CRect rect;
        control->GetWindowRect(&rect);
        ScreenToClient(&rect);
        control->MoveWindow(rect.left, rect.top, right - rect.left, rect.Height(), TRUE);
        if (auto* grid = dynamic_cast<CGXGridWnd*>(control)) {
            CRect client;
            grid->GetClientRect(&client);
            grid->SetGridRect(TRUE, &client);
        }
    }
}

CVokPropsCtrl* CVokFormView::GetFocusGrid(const int* pIDs, int nCount) const {
    CWnd* focus = CWnd::GetFocus();
    if (focus == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < nCount; ++i) {
        auto* grid = dynamic_cast<CVokPropsCtrl*>(GetDlgItem(pIDs[i]));
        if (grid != nullptr && grid == focus) {
            return grid->IsEditing() ? nullptr : grid;
        }
    }
    return nullptr;
}

BOOL CVokFormView::OnCommand(WPARAM wParam, LPARAM lParam) {
    // A cell still being typed in is a change of its own, before the command's.
    for (CWnd* child = GetTopWindow(); child != nullptr; child = child->GetNextWindow()) {
        if (auto* grid = dynamic_cast<CGXGridWnd*>(child); grid != nullptr && grid->IsEditing()) {
            grid->EndEditing();
        }
    }
    const CVokUndoStep step(nullptr);
    return CFormView::OnCommand(wParam, lParam);
}

void CVokFormView::FillDownInFocusGrid(const int* pIDs, int nCount) {
    if (CVokPropsCtrl* grid = GetFocusGrid(pIDs, nCount)) {
        grid->FillDown();
    }
}

void CVokFormView::FocusAddedRow(CVokPropsCtrl* pGrid, ROWCOL nRowsBefore) {
    if (pGrid == nullptr || pGrid->GetRowCount() <= nRowsBefore) {
        return;
    }
    const ROWCOL nRow = pGrid->GetRowCount();
    ROWCOL nCol = 1;
    while (nCol <= pGrid->GetColCount() && pGrid->IsColHidden(nCol)) {
        ++nCol;
    }
    if (nCol > pGrid->GetColCount()) {
        return;
    }
    pGrid->SetCurrentCell(nRow, nCol);
    pGrid->OnMovedCurrentCell(nRow, nCol);
    pGrid->SetFocus();
}
