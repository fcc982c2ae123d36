#pragma once

#include "afx/ui/wnd.h"

class CFrameWnd;

// Control bar styles (the low word of the window style passed to Create, and SetBarStyle).
inline constexpr DWORD CBRS_NOALIGN = 0x00000000;
inline constexpr DWORD CBRS_SIZE_FIXED = 0x00000002;
inline constexpr DWORD CBRS_SIZE_DYNAMIC = 0x00000004;
inline constexpr DWORD CBRS_HIDE_INPLACE = 0x00000008;
inline constexpr DWORD CBRS_TOOLTIPS = 0x00000010;
inline constexpr DWORD CBRS_FLYBY = 0x00000020;
inline constexpr DWORD CBRS_FLOAT_MULTI = 0x00000040;
inline constexpr DWORD CBRS_BORDER_LEFT = 0x00000100;
inline constexpr DWORD CBRS_BORDER_TOP = 0x00000200;
inline constexpr DWORD CBRS_BORDER_RIGHT = 0x00000400;
inline constexpr DWORD CBRS_BORDER_BOTTOM = 0x00000800;
inline constexpr DWORD CBRS_BORDER_ANY = 0x00000F00;
inline constexpr DWORD CBRS_ALIGN_LEFT = 0x00001000;
inline constexpr DWORD CBRS_ALIGN_TOP = 0x00002000;
inline constexpr DWORD CBRS_ALIGN_RIGHT = 0x00004000;
inline constexpr DWORD CBRS_ALIGN_BOTTOM = 0x00008000;
inline constexpr DWORD CBRS_ALIGN_ANY = 0x0000F000;
inline constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
inline constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
inline constexpr DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
inline constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
inline constexpr DWORD CBRS_GRIPPER = 0x00400000;
inline constexpr DWORD CBRS_ALL = 0x0040FFFF;

// A bar along an edge of a frame (tool bar, status bar). It keeps its bar style apart from the
// window style and is updated through the frame's command routing when the application idles.
class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar();
    ~CControlBar() override;

    DWORD GetBarStyle() const { return m_dwStyle; }
    virtual void SetBarStyle(DWORD dwStyle);
    void EnableDocking(DWORD dwDockStyle);
    DWORD GetDockingStyle() const { return m_dwDockStyle; }
    CFrameWnd* GetDockingFrame() const;
    BOOL IsVisible() const;

    // Updates the bar's items through pTarget's routing.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) = 0;

protected:
    // Called once the bar's window exists: records the bar with its frame.
    void AttachToFrame(CWnd* pParentWnd, DWORD dwStyle);
    void OnDestroy();

    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    HWND m_hWndFrame = nullptr;

    DECLARE_MESSAGE_MAP()
};
