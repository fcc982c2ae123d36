#pragma once

#include "afx/ui/afxwin.h"
#include "grid/grid_core.h"

// The grid as a window of the class library. Its window holds the grid's view; the view's keys,
// mouse and focus come to the window as its messages first, and what the window's message map
// leaves alone is the grid's own handling.
class CGXGridWnd : public CWnd, public CGXGridCore {
    DECLARE_DYNCREATE(CGXGridWnd)
public:
    // The window class of grids that dialog templates name; a window of it makes its own
    // CGXGridWnd object, which deletes itself with the window.
    static constexpr const char* GX_WNDCLASS = "GXWND";
    static BOOL RegisterClass(HINSTANCE hInstance = nullptr);

    CGXGridWnd();
    ~CGXGridWnd() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void Initialize() override;

    // The grid rectangle in the window's client coordinates (see GetGridRectPixels).
    CRect GetGridRect() const;
    void SetGridRect(BOOL bSet, LPCRECT pRect = nullptr);

    // The grid objects that are deleted when their window is destroyed.
    static void AddAutoDeleteGrid(CGXGridWnd* pGrid);
    static BOOL RemoveAutoDeleteGrid(CGXGridWnd* pGrid);
    static BOOL IsAutoDeleteGrid(const CGXGridWnd* pGrid);

protected:
    void PreSubclassWindow() override;
    void PostNcDestroy() override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    // The kit's own size handling: lays the columns out for the new size.
    void OnSize(UINT nType, int cx, int cy);

    DECLARE_MESSAGE_MAP()

private:
    static LRESULT GXWndProcHook(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
    // Makes the view inside the window, once.
    void CreateGridView();
};
