#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "afx/ui/wnd.h"

// The framework's private view of windows; nothing outside afx/ui includes this.

class AfxEventBridge;

struct AfxWindowClass {
    CString strName;
    WNDCLASS wc{};
    AfxWidgetFactory pfnFactory = nullptr;
    ATOM atom = 0;
};

struct AfxWindowRecord {
    HWND hWnd = nullptr;
    CString strClassName;
    WNDPROC pfnWndProc = nullptr;
    UINT nClassStyle = 0;
    HINSTANCE hInstance = nullptr;
    DWORD dwStyle = 0;
    DWORD dwExStyle = 0;
    UINT nID = 0;
    HWND hWndParent = nullptr;
    HWND hWndOwner = nullptr;
    std::vector<HWND> children; // z-order, top first
    QPointer<QWidget> widget;
    QPointer<QWidget> client;
    std::vector<QPointer<QWidget>> inputWidgets;
    CWnd* pPermanent = nullptr;
    CWnd* pTemporary = nullptr;
    std::unique_ptr<AfxEventBridge> bridge;
    CString strText;
    // The title carries Qt's modified mark ("[*]"), shown while windowModified is set.
    bool bModifiedMark = false;
    LONG_PTR userData = 0;
    bool bDestroying = false;
    bool bCreated = false;
    int nLastWidth = -1;
    int nLastHeight = -1;
};

AfxWindowRecord* AfxLookupWindow(HWND hWnd);
QWidget* AfxClientWidget(const AfxWindowRecord* pRec);

// Sends WM_SIZE when the client size differs from the last one sent.
void AfxSendSizeIfChanged(HWND hWnd);

// While a message translated from a Qt event is processed, reaching the default procedure for
// it means "let Qt handle the event". A class procedure may also ask for Qt's handling itself.
struct AfxQtEventContext {
    HWND hWnd;
    UINT nMsg;
    bool bQtDefault = false;
    AfxQtEventContext* pPrevious = nullptr;
};
void AfxPushQtEvent(AfxQtEventContext* pContext);
void AfxPopQtEvent(AfxQtEventContext* pContext);
void AfxRequestQtDefault(HWND hWnd, UINT nMsg);

// Counts message dispatches that Qt started (events, signals); widgets of windows destroyed
// inside one are deleted later, never under Qt's feet.
struct AfxDispatchScope {
    AfxDispatchScope();
    ~AfxDispatchScope();
    AfxDispatchScope(const AfxDispatchScope&) = delete;
    AfxDispatchScope& operator=(const AfxDispatchScope&) = delete;
};
bool AfxInQtDispatch();

void AfxInstallEventBridge(AfxWindowRecord* pRec);
void AfxBridgeInputWidget(AfxWindowRecord* pRec, QWidget* pWidget);
void AfxRegisterSystemClasses();
// Creates the temporary object for a window without one.
CWnd* AfxCreateTemporaryWnd(const CString& strClassName);

// The template font and the dialog base units derived from it.
QFont AfxDialogQFont(const AFX_DLGTEMPLATE* pTemplate);
// The font whose letters define the dialog units: the dialog font at normal width.
QFont AfxDialogMetricsFont(const QFont& font);
CSize AfxDialogBaseUnits(const QFont& font);
CRect AfxDialogUnitsToPixels(const CRect& rcDlgUnits, CSize baseUnits);
// The base units a dialog window was built with.
CSize AfxGetWindowBaseUnits(HWND hWnd);
void AfxSetWindowBaseUnits(HWND hWnd, CSize baseUnits);

void AfxRegisterControlClasses();
void AfxSetStaticBuddy(HWND hStatic, HWND hBuddy);
// The rules of the controls made from a template, for dialogs and form views alike: a static's
// mnemonic moves the focus to the next control that takes it; automatic radio buttons exclude
// each other within their group (a WS_GROUP control up to the next), and Tab reaches a group at
// its checked button; template order is tab order. controls holds the window of each item of
// tpl; owner parents the button groups.
void AfxApplyTemplateRules(const AFX_DLGTEMPLATE& tpl, const std::vector<HWND>& controls,
                           QWidget* owner);

// SetFocus with the reason Qt's focus events carry (Tab, Shift+Tab, a mnemonic, a click, ...).
HWND AfxSetFocus(HWND hWnd, Qt::FocusReason reason);
// While WM_SETFOCUS is handled: the reason of the focus change it stands for; otherwise
// Qt::OtherFocusReason. A window that hands its focus on passes the reason on with it.
Qt::FocusReason AfxCurrentFocusReason();

// Records a key press for GetKeyState's toggle keys.
void AfxNoteKeyPress(UINT nVirtKey);

// Applies the style bits Qt knows about (visible, enabled) to the widget.
void AfxApplyCommonStyle(AfxWindowRecord* pRec);
