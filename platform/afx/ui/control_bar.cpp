/*
 * Ties a bar to its frame by window handle: AttachToFrame stores the handle and registers the bar,
 * and OnDestroy or the destructor takes it off the frame's list. The frame pointer is looked up
 * from the handle at each use instead of being kept.
 */
#include "afx/ui/control_bar.h"

#include "afx/ui/frame_wnd.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CControlBar::CControlBar() = default;

CControlBar::~CControlBar() {
    if (auto* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(m_hWndFrame))) {
        pFrame->RemoveControlBar(this);
    }
}

void CControlBar::SetBarStyle(DWORD dwStyle) {
    m_dwStyle = dwStyle;
}

void CControlBar::EnableDocking(DWORD dwDockStyle) {
    // Keeps the edge bits alone: CBRS_TOP (0x2800) becomes CBRS_ALIGN_TOP (0x2000).
    m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY;
}

CFrameWnd* CControlBar::GetDockingFrame() const {
    return DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(m_hWndFrame));
}

BOOL CControlBar::IsVisible() const {
    return (GetStyle() & WS_VISIBLE) != 0;
}

void CControlBar::AttachToFrame(CWnd* pParentWnd, DWORD dwStyle) {
    // Window style bits are dropped here: 0x50002800 leaves the bar style 0x2800.
    m_dwStyle = dwStyle & CBRS_ALL;
    CFrameWnd* pFrame = pParentWnd != nullptr ? pParentWnd->AsFrameWnd() : nullptr;
    if (pFrame == nullptr && pParentWnd != nullptr) {
        pFrame = pParentWnd->GetParentFrame();
    }
    if (pFrame != nullptr) {
        m_hWndFrame = pFrame->GetSafeHwnd();
        pFrame->AddControlBar(this);
    }
}

void CControlBar::OnDestroy() {
    if (auto* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(m_hWndFrame))) {
        pFrame->RemoveControlBar(this);
    }
    // Cleared so that the destructor does not find the frame and remove the bar a second time.
    m_hWndFrame = nullptr;
    CWnd::OnDestroy();
}
