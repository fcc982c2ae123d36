#pragma once

#include "afx/core/afx.h"
#include "afx/ui/messages.h"

class QWidget;

// The window services under CWnd, on our own handle table: handles are never reused, so a
// stale handle is detected (IsWindow is FALSE and every call on it fails) and never
// dereferenced.

HWND CreateWindowEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                    HINSTANCE hInstance, LPVOID lpParam);
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);

LRESULT SendMessage(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Queued and delivered by the Qt event loop; a message to a window destroyed in between is
// dropped.
BOOL PostMessage(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Dialog windows' default handling: WM_CLOSE becomes the Cancel command.
LRESULT DefDlgProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

// Window classes, registered per module instance. A second registration of a name for the same
// instance fails (0); GetClassInfo tells whether a name is registered.
ATOM RegisterClass(const WNDCLASS* lpWndClass);
BOOL UnregisterClass(LPCTSTR lpszClassName, HINSTANCE hInstance);
BOOL GetClassInfo(HINSTANCE hInstance, LPCTSTR lpszClassName, LPWNDCLASS lpWndClass);
int GetClassName(HWND hWnd, LPTSTR lpszClassName, int nMaxCount);

// Builds the Qt widget of a window of a class. Classes registered without one get a plain
// widget; the framework's controls ("BUTTON", "EDIT", "STATIC", "LISTBOX") and dialogs register
// theirs. A class may create its real widget later and place it with CWnd::SetClientWidget /
// AddInputWidget.
using AfxWidgetFactory = QWidget* (*)(const CREATESTRUCT& cs, QWidget* pParent);
ATOM AfxRegisterWidgetClass(const WNDCLASS* lpWndClass, AfxWidgetFactory pfnFactory);

LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex);
LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
inline LONG GetWindowLong(HWND hWnd, int nIndex) {
    return static_cast<LONG>(GetWindowLongPtr(hWnd, nIndex));
}
inline LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong) {
    return static_cast<LONG>(SetWindowLongPtr(hWnd, nIndex, static_cast<LONG_PTR>(dwNewLong)));
}

HWND GetParent(HWND hWnd);
HWND SetParent(HWND hWndChild, HWND hWndNewParent);
HWND GetWindow(HWND hWnd, UINT nCmd);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
HWND GetFocus();
HWND SetFocus(HWND hWnd);
// Gives hWnd the focus as the Tab key (bBackward: Shift+Tab) moves it there, so that the window
// takes it as from the keyboard: a form view hands it on to its control, a grid without a
// current cell makes its first cell current.
HWND AfxTabFocus(HWND hWnd, BOOL bBackward = FALSE);
HWND GetActiveWindow();
BOOL IsChild(HWND hWndParent, HWND hWnd);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL IsWindowVisible(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL IsWindowEnabled(HWND hWnd);
BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint);
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags);
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
BOOL InvalidateRect(HWND hWnd, LPCRECT lpRect, BOOL bErase);
BOOL UpdateWindow(HWND hWnd);
BOOL SetWindowText(HWND hWnd, LPCTSTR lpszString);
// Shows (or clears) the modified mark in the title of a top-level window, where the platform
// puts it ("name*" after the window text on most desktops); the window text stays as set.
BOOL AfxSetWindowModified(HWND hWnd, BOOL bModified);
int GetWindowText(HWND hWnd, LPTSTR lpszString, int nMaxCount);
int GetWindowTextLength(HWND hWnd);
HWND GetTopWindow(HWND hWnd);
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
// State of a key: the high bit set while down; for Caps, Num and Scroll Lock the low bit is the
// toggle, counted from the presses our windows saw (Qt cannot ask the keyboard).
short GetKeyState(int nVirtKey);

// The Qt widget of a window and the window a widget stands for (the nearest window up the
// widget tree); nullptr for none.
QWidget* AfxGetWidget(HWND hWnd);
HWND AfxWindowFromWidget(const QWidget* pWidget);
// Virtual key of a Qt key code, 0 for none.
UINT AfxVirtualKeyFromQt(int nQtKey);

// The framework's resource exception, thrown (as a pointer, like every framework exception)
// when a window class cannot be registered or a resource is missing.
class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}
    // Frees an exception that was allocated for the throw; shared static ones stay.
    void Delete();
    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError,
                                 UINT* pnHelpContext = nullptr) const;

protected:
    BOOL m_bAutoDelete;
};

class CResourceException : public CException {
    DECLARE_DYNAMIC(CResourceException)
public:
    CResourceException() : CException(FALSE) {}
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError,
                         UINT* pnHelpContext = nullptr) const override;
};

[[noreturn]] void AfxThrowResourceException();
// Registers a class unless one of that name already exists for its instance; FALSE on failure.
BOOL AfxRegisterClass(WNDCLASS* lpWndClass);
