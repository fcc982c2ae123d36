#include "grid/grid_wnd.h"

#include <QVBoxLayout>
#include <QWidget>

#include <set>

#include "grid/grid_view.h"

namespace {
std::set<const CGXGridWnd*>& AutoDeleteGrids() {
    static std::set<const CGXGridWnd*> grids;
    return grids;
}
} // namespace

IMPLEMENT_DYNCREATE(CGXGridWnd, CWnd)

BEGIN_MESSAGE_MAP(CGXGridWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

CGXGridWnd::CGXGridWnd() = default;

CGXGridWnd::~CGXGridWnd() {
    AutoDeleteGrids().erase(this);
}

BOOL CGXGridWnd::RegisterClass(HINSTANCE hInstance) {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &CGXGridWnd::GXWndProcHook;
    wc.hInstance = hInstance != nullptr ? hInstance : AfxGetInstanceHandle();
    wc.lpszClassName = GX_WNDCLASS;
    return AfxRegisterClass(&wc);
}

LRESULT CGXGridWnd::GXWndProcHook(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (CWnd::FromHandlePermanent(hWnd) != nullptr) {
        // An object created this window itself and already stands for it; the hook is then
        // only the class's default handling.
        return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
    // The first message of a window of the class: it gets its grid object, and from then on the
    // framework's window procedure.
    auto* pGrid = new CGXGridWnd;
    pGrid->Attach(hWnd);
    AddAutoDeleteGrid(pGrid);
    SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxGetAfxWndProc()));
    return CallWindowProc(AfxGetAfxWndProc(), hWnd, nMsg, wParam, lParam);
}

void CGXGridWnd::AddAutoDeleteGrid(CGXGridWnd* pGrid) {
    AutoDeleteGrids().insert(pGrid);
}

BOOL CGXGridWnd::RemoveAutoDeleteGrid(CGXGridWnd* pGrid) {
    return AutoDeleteGrids().erase(pGrid) != 0 ? TRUE : FALSE;
}

BOOL CGXGridWnd::IsAutoDeleteGrid(const CGXGridWnd* pGrid) {
    return AutoDeleteGrids().count(pGrid) != 0 ? TRUE : FALSE;
}

BOOL CGXGridWnd::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(nullptr, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CGXGridWnd::PreSubclassWindow() {
    CWnd::PreSubclassWindow();
    CreateGridView();
}

int CGXGridWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) {
        return -1;
    }
    CreateGridView();
    return 0;
}

void CGXGridWnd::CreateGridView() {
    QWidget* window = GetQWidget();
    if (window == nullptr || GetGridView() != nullptr) {
        return;
    }
    auto* view = new CGXGridView(this, window);
    if ((GetStyle() & WS_BORDER) == 0) {
        view->setFrameShape(QFrame::NoFrame);
    }
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window->setFocusProxy(view);
    // Takes the view's focus policy, so that the window has a place in its dialog's tab order
    // and a label's mnemonic can move the focus into it.
    window->setFocusPolicy(view->focusPolicy());
    AddInputWidget(view);
    AddInputWidget(view->viewport());
    AttachView(view);
    view->show();
}

void CGXGridWnd::Initialize() {
    CreateGridView();
    CGXGridCore::Initialize();
}

void CGXGridWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    OnGridSize();
}

void CGXGridWnd::PostNcDestroy() {
    if (RemoveAutoDeleteGrid(this)) {
        delete this;
    }
}

CRect CGXGridWnd::GetGridRect() const {
    QRect r = GetGridRectPixels();
    if (CGXGridView* view = GetGridView()) {
        r.translate(view->pos());
    }
    return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

void CGXGridWnd::SetGridRect(BOOL bSet, LPCRECT pRect) {
    QRect r;
    if (pRect != nullptr) {
        r = QRect(pRect->left, pRect->top, pRect->right - pRect->left, pRect->bottom - pRect->top);
        if (CGXGridView* view = GetGridView()) {
            r.translate(-view->pos());
        }
    }
    SetGridRectPixels(bSet && pRect != nullptr, r);
}
