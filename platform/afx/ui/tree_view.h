#pragma once

#include "afx/ui/tree_ctrl.h"
#include "afx/ui/view.h"

// The framework's CTreeView; the editor's outline (CVokTreeView) derives from it in
// vok/views/tree_view.h.
//
// A view that is a tree control: its window is of the tree class, so the control's
// notifications come back to the view's own message map as reflected notifications.
class CTreeView : public CView {
    DECLARE_DYNAMIC(CTreeView)
public:
    CTreeView();
    ~CTreeView() override;

    // The tree operations on this view's window.
    CTreeCtrl& GetTreeCtrl() const;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnDraw(CDC* pDC) override;

protected:
    void OnDestroy();

private:
    // Shares the view's handle without owning it; it never outlives the view's window.
    mutable CTreeCtrl m_treeCtrl;

    DECLARE_MESSAGE_MAP()
};
