#pragma once

#include "vok/views/afx_views.h"

class CVokDoc;

// The first occupant of the right pane, replaced by a form as soon as the tree selects its root.
class CVokView : public CView {
    DECLARE_DYNCREATE(CVokView)
protected:
    CVokView();

public:
    ~CVokView() override;

    CVokDoc* GetDocument() const;
    void OnDraw(CDC* pDC) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    DECLARE_MESSAGE_MAP()
};
