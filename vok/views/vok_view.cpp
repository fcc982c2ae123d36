/*
 * A view that draws nothing; its GetDocument gives null when the attached document is missing or
 * is not a CVokDoc.
 */
#include "vok/views/vok_view.h"

#include "vok/model/vok_doc.h"

IMPLEMENT_DYNCREATE(CVokView, CView)

BEGIN_MESSAGE_MAP(CVokView, CView)
END_MESSAGE_MAP()

CVokView::CVokView() = default;

CVokView::~CVokView() = default;

CVokDoc* CVokView::GetDocument() const {
    return dynamic_cast<CVokDoc*>(CView::GetDocument());
}

void CVokView::OnDraw(CDC*) {}

BOOL CVokView::PreCreateWindow(CREATESTRUCT& cs) {
    return CView::PreCreateWindow(cs);
}
