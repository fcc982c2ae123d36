/*
 * Gives CScrollView a window built from a Qt scroll area with one inner surface widget.
 * PreCreateWindow selects the window class, whose factory creates both widgets, and OnCreate then
 * makes the surface the view's client widget. SetScrollSizes stores the document's extent, and
 * UpdateBars turns that extent and the pane's size into the surface's size. Painting runs the
 * other way: the surface finds its view and calls OnDraw.
 */
#include "afx/ui/scroll_view.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

// Yields nullptr when the widget has no permanent CWnd or its window is not a CScrollView, so both
// callers test the result before using it.
CScrollView* ScrollViewOf(const QWidget* w) {
    return DYNAMIC_DOWNCAST(CScrollView, CWnd::FromHandlePermanent(AfxWindowFromWidget(w)));
}

// The document surface: it paints through OnDraw in document coordinates.
class CScrollSurface : public QWidget {
public:
    explicit CScrollSurface(QWidget* parent) : QWidget(parent) {}

protected:
    // The scroll area moves the whole surface, so OnDraw gets document coordinates without
    // subtracting the scroll position. The CDC borrows the painter and is declared after it, so it
    // is destroyed first.
    void paintEvent(QPaintEvent*) override {
        if (CScrollView* pView = ScrollViewOf(this)) {
            QPainter painter(this);
            CDC dc(&painter);
            pView->OnDraw(&dc);
        }
    }
};

class CScrollAreaWidget : public QScrollArea {
public:
    explicit CScrollAreaWidget(QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        // UpdateBars alone decides the surface's size; a resizable widget would be stretched or
        // shrunk by the scroll area itself.
        setWidgetResizable(false);
        auto* surface = new CScrollSurface(this);
        surface->setAutoFillBackground(true);
        setWidget(surface);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QScrollArea::resizeEvent(e);
        if (CScrollView* pView = ScrollViewOf(this)) {
            pView->UpdateBars();
        }
    }
};

QWidget* CreateScrollViewWidget(const CREATESTRUCT&, QWidget* pParent) {
    return new CScrollAreaWidget(pParent);
}

LRESULT ScrollViewWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
}

// The class is registered on the first call only, through the initializer of the static name.
LPCTSTR ScrollViewClassName() {
    static const char* const name = [] {
        WNDCLASS wc{};
        wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
        wc.lpfnWndProc = &ScrollViewWndProc;
        wc.lpszClassName = "AfxScrollView";
        AfxRegisterWidgetClass(&wc, &CreateScrollViewWidget);
        return "AfxScrollView";
    }();
    return name;
}

} // namespace

CScrollView::CScrollView() = default;
CScrollView::~CScrollView() = default;

// Returns nullptr before the window exists, and also when the window was created with a class
// whose widget is not a scroll area.
QScrollArea* CScrollView::GetScrollArea() const {
    return dynamic_cast<QScrollArea*>(GetQWidget());
}

BOOL CScrollView::PreCreateWindow(CREATESTRUCT& cs) {
    if (cs.lpszClass == nullptr) {
        cs.lpszClass = ScrollViewClassName();
    }
    return CView::PreCreateWindow(cs);
}

// The surface and viewport are handed over before the base handler runs, so whatever it does
// already finds them in place.
int CScrollView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (QScrollArea* area = GetScrollArea()) {
        SetClientWidget(area->widget());
        AddInputWidget(area->viewport());
    }
    return CView::OnCreate(lpCreateStruct);
}

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage,
                                 const SIZE& sizeLine) {
    m_nMapMode = nMapMode;
    m_totalLog = sizeTotal;
    m_pageDev = sizePage;
    m_lineDev = sizeLine;
    if (QScrollArea* area = GetScrollArea()) {
        // A step of zero or less, such as the default arguments give, leaves the scroll bar's
        // present step alone.
        if (m_lineDev.cx > 0) {
            area->horizontalScrollBar()->setSingleStep(m_lineDev.cx);
        }
        if (m_lineDev.cy > 0) {
            area->verticalScrollBar()->setSingleStep(m_lineDev.cy);
        }
        if (m_pageDev.cx > 0) {
            area->horizontalScrollBar()->setPageStep(m_pageDev.cx);
        }
        if (m_pageDev.cy > 0) {
            area->verticalScrollBar()->setPageStep(m_pageDev.cy);
        }
    }
    UpdateBars();
}

void CScrollView::UpdateBars() {
    QScrollArea* area = GetScrollArea();
    if (area == nullptr || area->widget() == nullptr) {
        return;
    }
    // Scroll bars take room only when needed; the surface then fills what is left.
    const QSize outer = area->size();
    // The outer size does not depend on which bars are showing now, so the decision below cannot
    // flip back and forth as they come and go.
    int w = outer.width();
    int h = outer.height();
    const int sb = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    bool needH = m_totalLog.cx > w;
    bool needV = m_totalLog.cy > h;
    // One bar takes space from the other direction and can make the second necessary. With a 200 x
    // 100 pane, 16-unit bars and a 190 x 150 document, the vertical bar leaves a width of 184, so
    // the horizontal one is needed too and the surface becomes 190 x 150.
    if (needH && !needV) {
        needV = m_totalLog.cy > h - sb;
    }
    if (needV && !needH) {
        needH = m_totalLog.cx > w - sb;
    }
    if (needV) {
        w -= sb;
    }
    if (needH) {
        h -= sb;
    }
    const QSize surface(std::max(w, static_cast<int>(m_totalLog.cx)),
                        std::max(h, static_cast<int>(m_totalLog.cy)));
    if (area->widget()->size() != surface) {
        area->widget()->resize(surface);
    }
}

CPoint CScrollView::GetScrollPosition() const {
    QScrollArea* area = GetScrollArea();
    if (area == nullptr) {
        return CPoint(0, 0);
    }
    return CPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
}

// Qt clamps each value to its bar's range, so a point beyond the document ends at the edge.
void CScrollView::ScrollToPosition(POINT pt) {
    if (QScrollArea* area = GetScrollArea()) {
        area->horizontalScrollBar()->setValue(pt.x);
        area->verticalScrollBar()->setValue(pt.y);
    }
}

void CScrollView::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    UpdateBars();
}
