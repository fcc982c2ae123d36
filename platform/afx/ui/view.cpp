/*
 * Connects a window to a document and to its frame's idea of the active view. Creation registers
 * the window class on first use, watches Qt focus changes and joins the document from the creation
 * context. Mouse activation, focus on the view and focus on a window inside it all end in the
 * frame's SetActiveView, which is skipped when this view is active already. Painting runs from the
 * Qt widget back to the view object and its OnDraw. Teardown clears the frame's active view first,
 * and the object deletes itself last.
 */
#include "afx/ui/view.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include "afx/ui/create_context.h"
#include "afx/ui/document.h"
#include "afx/ui/frame_wnd.h"
#include "afx/ui/qt_text.h"
#include "afx/ui/win_app.h"
#include "afx/ui/window_internal.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_MOUSEACTIVATE()
ON_WM_SETFOCUS()
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

namespace {

// The widget of a plain view: it paints through the view's OnDraw.
class CViewWidget : public QWidget {
public:
    explicit CViewWidget(QWidget* parent) : QWidget(parent) {
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Base);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The view is looked up at each paint rather than stored, so a widget with no CView
        // attached shows just its background.
        auto* pView = DYNAMIC_DOWNCAST(CView, CWnd::FromHandlePermanent(AfxWindowFromWidget(this)));
        if (pView != nullptr) {
            QPainter painter(this);
            CDC dc(&painter);
            pView->OnDraw(&dc);
        }
    }
};

QWidget* CreateViewWidget(const CREATESTRUCT&, QWidget* pParent) {
    return new CViewWidget(pParent);
}

LRESULT ViewWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
}

} // namespace

void CDC::TextOut(int x, int y, const CString& str) {
    // Callers give the top of the text, but Qt draws from the baseline. With y = 10 and an ascent
    // of 12 the baseline is 22.
    const QFontMetrics metrics(m_pPainter->font());
    m_pPainter->drawText(x, y + metrics.ascent(), AfxToQString(str));
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
    // The right and bottom edges are exclusive, so 10 to 30 is 20 pixels wide. Red is the low byte
    // of the colour: 0x00FF8000 gives red 0, green 128, blue 255.
    m_pPainter->fillRect(QRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                               lpRect->bottom - lpRect->top),
                         QColor(clr & 0xFF, (clr >> 8) & 0xFF, (clr >> 16) & 0xFF));
}

LPCTSTR CView::GetViewClassName() {
    // The initializer of a function-local static runs once, so the class is registered on the
    // first call and later calls just return the name.
    static const char* const name = [] {
        WNDCLASS wc{};
        wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
        wc.lpfnWndProc = &ViewWndProc;
        wc.hInstance = AfxGetInstanceHandle();
        wc.lpszClassName = "AfxView";
        AfxRegisterWidgetClass(&wc, &CreateViewWidget);
        return "AfxView";
    }();
    return name;
}

CView::CView() = default;

CView::~CView() {
    // A view deleted while it is still joined must leave here, or the document would go on listing
    // a dead object.
    if (m_pDocument != nullptr) {
        m_pDocument->RemoveView(this);
    }
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
    // A class chosen by a derived view stays; CTreeView sets its own before it calls this.
    if (cs.lpszClass == nullptr) {
        cs.lpszClass = GetViewClassName();
    }
    return CWnd::PreCreateWindow(cs);
}

int CView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) {
        return -1;
    }
    if (QWidget* w = GetQWidget()) {
        // Qt tells every focus change once, wherever it happens; the connection goes with the
        // view's widget.
        QObject::connect(qApp, &QApplication::focusChanged, w,
                         [hWnd = m_hWnd](QWidget*, QWidget* now) {
                             // The lambda holds the handle, not the view pointer, and looks the
                             // view up again on each focus change. A view that is no longer
                             // attached comes back as null and is skipped.
                             auto* pView = DYNAMIC_DOWNCAST(CView, CWnd::FromHandlePermanent(hWnd));
                             const HWND hFocus = AfxWindowFromWidget(now);
                             if (pView != nullptr && hFocus != nullptr &&
                                 (hFocus == hWnd || ::IsChild(hWnd, hFocus))) {
                                 AfxDispatchScope scope;
                                 pView->OnFocusWithin(CWnd::FromHandle(hFocus));
                             }
                         });
    }
    // The cast is unchecked: creation parameters for a view must be null or point to a
    // CCreateContext. Without a context or a document the view is created unattached.
    auto* pContext = static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams);
    if (pContext != nullptr && pContext->m_pCurrentDoc != nullptr) {
        pContext->m_pCurrentDoc->AddView(this);
    }
    return 0;
}

void CView::OnDestroy() {
    CFrameWnd* pFrame = GetParentFrame();
    // Done while the window still has its parent frame, so the frame does not keep this view as
    // active after it is gone.
    if (pFrame != nullptr && pFrame->GetActiveView() == this) {
        pFrame->SetActiveView(nullptr, FALSE);
    }
    CWnd::OnDestroy();
}

void CView::PostNcDestroy() {
    // Views must therefore be allocated with new, and nothing may touch the object after this
    // call.
    delete this;
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
    const int nResult = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame != nullptr && pFrame->GetActiveView() != this) {
        pFrame->SetActiveView(this);
    }
    return nResult;
}

void CView::OnSetFocus(CWnd* pOldWnd) {
    CWnd::OnSetFocus(pOldWnd);
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame != nullptr && pFrame->GetActiveView() != this) {
        pFrame->SetActiveView(this, TRUE);
    }
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
    OnInitialUpdate();
    return 0;
}

void CView::OnInitialUpdate() {
    // A null sender and no hint mean a full refresh; the default OnUpdate invalidates the whole
    // window.
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*) {
    Invalidate(TRUE);
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
    // An activated view takes the keyboard unless it (or a window inside it) has it already;
    // a hidden one cannot use it.
    const HWND hFocus = ::GetFocus();
    if (bActivate && pActivateView == this && hFocus != m_hWnd && !::IsChild(m_hWnd, hFocus) &&
        IsWindowVisible()) {
        SetFocus();
    }
}

void CView::OnFocusWithin(CWnd*) {
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame != nullptr && pFrame->GetActiveView() != this) {
        pFrame->SetActiveView(this, TRUE);
    }
}

void CView::OnActivateFrame(UINT, CFrameWnd*) {}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The view's own handlers come first, and the document is asked only when they leave the
    // command unhandled.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
        return TRUE;
    }
    return m_pDocument != nullptr && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
