/*
 * Gives the view's own window the tree class and lends its handle to an embedded control object,
 * which the teardown code sets back to null.
 */
#include "afx/ui/tree_view.h"

IMPLEMENT_DYNAMIC(CTreeView, CView)

BEGIN_MESSAGE_MAP(CTreeView, CView)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTreeView::CTreeView() = default;

CTreeView::~CTreeView() {
    m_treeCtrl.m_hWnd = nullptr;
}

CTreeCtrl& CTreeView::GetTreeCtrl() const {
    // Copied on each call, so the control follows the view's current handle.
    m_treeCtrl.m_hWnd = m_hWnd;
    return m_treeCtrl;
}

BOOL CTreeView::PreCreateWindow(CREATESTRUCT& cs) {
    cs.lpszClass = CTreeCtrl::GetTreeClassName();
    return CView::PreCreateWindow(cs);
}

void CTreeView::OnDraw(CDC*) {}

void CTreeView::OnDestroy() {
    m_treeCtrl.m_hWnd = nullptr;
    CView::OnDestroy();
}
