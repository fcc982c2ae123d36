/*
 * Emulates the Win32 window API on top of Qt widgets. One process-wide table maps each numeric
 * handle to a record holding style, text, window procedure and widget, and calls taking a handle
 * resolve it there before touching Qt. Creation finds a registered class, lets its factory build
 * the widget, installs the event bridge and then sends the creation messages; destruction runs the
 * messages first and frees the record and widget last. Messages go synchronously through the
 * record's procedure, and unhandled ones can end in DefWindowProc. Since a handler may destroy its
 * own window, a record pointer must be looked up again after sending a message.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

#include "afx/ui/event_bridge.h"
#include "afx/ui/qt_text.h"
#include "afx/ui/window_internal.h"

namespace {

// Records and classes are held through unique_ptr, so a raw pointer to one stays valid while the
// map rehashes or the vector grows, and dies only when its entry is erased.
struct WindowTable {
    std::unordered_map<std::uintptr_t, std::unique_ptr<AfxWindowRecord>> windows;
    std::vector<std::unique_ptr<AfxWindowClass>> classes;
    // Handles count upward in steps of 4 (0x10000, 0x10004, 0x10008) and a number is not handed
    // out again after its window is gone, so a stale handle fails the lookup instead of reaching a
    // newer window.
    std::uintptr_t nNextHandle = 0x10000;
    ATOM nNextAtom = 0xC000;
    std::vector<HWND> topLevel;
};

WindowTable& Table() {
    static WindowTable* table = new WindowTable; // outlives every static destructor
    return *table;
}

// Head of a linked stack of the Qt events being translated, innermost first. The contexts belong
// to whoever pushes them; this pointer only borrows them.
AfxQtEventContext* g_pQtEvent = nullptr;
// Nesting depth of Qt event dispatch. DestroyWindow reads it through AfxInQtDispatch to choose
// between deleting a widget at once and deferring the deletion.
int g_nQtDispatch = 0;

std::uintptr_t Key(HWND h) {
    return reinterpret_cast<std::uintptr_t>(h);
}

bool SameClassName(const CString& a, LPCTSTR b) {
    return b != nullptr && a.CompareNoCase(b) == 0;
}

// Looks for a class registered by this very instance first, so a module's own class wins over one
// of the same name from elsewhere. Only without bExactInstance does a second pass accept the first
// name match from another instance. Names compare without regard to case, and a null name finds
// nothing.
AfxWindowClass* FindClass(LPCTSTR lpszName, HINSTANCE hInstance, bool bExactInstance) {
    if (lpszName == nullptr) {
        return nullptr;
    }
    auto& classes = Table().classes;
    for (auto& c : classes) {
        if (SameClassName(c->strName, lpszName) && c->wc.hInstance == hInstance) {
            return c.get();
        }
    }
    if (bExactInstance) {
        return nullptr;
    }
    for (auto& c : classes) {
        if (SameClassName(c->strName, lpszName)) {
            return c.get();
        }
    }
    return nullptr;
}

// A literal "[*]" in the text is doubled, so that only the mark's own placeholder is one.
QString QtTitle(const AfxWindowRecord& rec) {
    QString title = AfxToQString(rec.strText);
    if (rec.bModifiedMark) {
        // Doubling must come before the mark is appended, or the mark itself would be doubled. A
        // text of "a[*]b" becomes "a[*][*]b[*]", which Qt shows as "a[*]b" plus its modified
        // indicator.
        title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
        title += QStringLiteral("[*]");
    }
    return title;
}

QWidget* PlainWidgetFactory(const CREATESTRUCT& cs, QWidget* pParent) {
    auto* w = new QWidget(pParent);
    // A widget with a parent is embedded in it by default, so a popup or owned window needs the
    // Window flag to stay a separate top-level window.
    if ((cs.style & WS_CHILD) == 0) {
        w->setWindowFlag(Qt::Window, true);
    }
    return w;
}

// Picks the list by the record's current hWndParent and falls back to the top-level list when
// there is no parent or it no longer exists. The result therefore changes as soon as hWndParent
// does, and callers must unlink before they reassign it.
std::vector<HWND>* SiblingList(AfxWindowRecord* pRec) {
    if (pRec->hWndParent != nullptr) {
        if (AfxWindowRecord* parent = AfxLookupWindow(pRec->hWndParent)) {
            return &parent->children;
        }
    }
    return &Table().topLevel;
}

void Unlink(AfxWindowRecord* pRec) {
    auto* list = SiblingList(pRec);
    list->erase(std::remove(list->begin(), list->end(), pRec->hWnd), list->end());
}

} // namespace

AfxWindowRecord* AfxLookupWindow(HWND hWnd) {
    if (hWnd == nullptr) {
        return nullptr;
    }
    auto& windows = Table().windows;
    auto it = windows.find(Key(hWnd));
    return it != windows.end() ? it->second.get() : nullptr;
}

// Gives the inner client widget if the window has one and the outer widget otherwise. Child
// widgets are parented here and client coordinates are measured from it. The result is null for a
// null record or once the widget has been destroyed.
QWidget* AfxClientWidget(const AfxWindowRecord* pRec) {
    if (pRec == nullptr) {
        return nullptr;
    }
    return pRec->client != nullptr ? pRec->client.data() : pRec->widget.data();
}

void AfxPushQtEvent(AfxQtEventContext* pContext) {
    pContext->pPrevious = g_pQtEvent;
    g_pQtEvent = pContext;
}

// Restores the predecessor of the given context without checking that it is the head, so contexts
// must be popped in the reverse order of their pushing and stay alive until then.
void AfxPopQtEvent(AfxQtEventContext* pContext) {
    g_pQtEvent = pContext->pPrevious;
}

// Marks only the innermost context with this window and message. The same message may be in
// progress more than once through nesting, and an outer one keeps its own answer. Nothing happens
// when the message was sent by code and not by a Qt event.
void AfxRequestQtDefault(HWND hWnd, UINT nMsg) {
    for (AfxQtEventContext* c = g_pQtEvent; c != nullptr; c = c->pPrevious) {
        if (c->hWnd == hWnd && c->nMsg == nMsg) {
            c->bQtDefault = true;
            return;
        }
    }
}

AfxDispatchScope::AfxDispatchScope() {
    ++g_nQtDispatch;
}
AfxDispatchScope::~AfxDispatchScope() {
    --g_nQtDispatch;
}
bool AfxInQtDispatch() {
    return g_nQtDispatch > 0;
}

// Returns 0 for a missing name or procedure, and for a second class with the same name and
// instance. The structure is copied, so the caller may discard it after the call; without a
// factory the class gets a plain QWidget.
ATOM AfxRegisterWidgetClass(const WNDCLASS* lpWndClass, AfxWidgetFactory pfnFactory) {
    if (lpWndClass == nullptr || lpWndClass->lpszClassName == nullptr ||
        lpWndClass->lpszClassName[0] == '\0' || lpWndClass->lpfnWndProc == nullptr) {
        return 0;
    }
    if (FindClass(lpWndClass->lpszClassName, lpWndClass->hInstance, true) != nullptr) {
        return 0;
    }
    auto c = std::make_unique<AfxWindowClass>();
    c->strName = lpWndClass->lpszClassName;
    c->wc = *lpWndClass;
    c->wc.lpszClassName = nullptr; // the stored name is strName; the caller's may not live
    c->wc.lpszMenuName = nullptr;
    c->pfnFactory = pfnFactory != nullptr ? pfnFactory : &PlainWidgetFactory;
    c->atom = Table().nNextAtom++;
    // The atom is read out before the class is moved into the table, because c is empty
    // afterwards.
    ATOM atom = c->atom;
    Table().classes.push_back(std::move(c));
    return atom;
}

ATOM RegisterClass(const WNDCLASS* lpWndClass) {
    AfxRegisterSystemClasses();
    return AfxRegisterWidgetClass(lpWndClass, nullptr);
}

// Windows of the class may outlive it: each record took its own copy of the class name, procedure,
// style and instance at creation and holds no pointer to the class.
BOOL UnregisterClass(LPCTSTR lpszClassName, HINSTANCE hInstance) {
    auto& classes = Table().classes;
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if (SameClassName((*it)->strName, lpszClassName) && (*it)->wc.hInstance == hInstance) {
            classes.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL GetClassInfo(HINSTANCE hInstance, LPCTSTR lpszClassName, LPWNDCLASS lpWndClass) {
    AfxRegisterSystemClasses();
    // The instance's own classes and the global ones, not another module's.
    AfxWindowClass* c = FindClass(lpszClassName, hInstance, true);
    if (c == nullptr) {
        c = FindClass(lpszClassName, hInstance, false);
        if (c != nullptr && (c->wc.style & CS_GLOBALCLASS) == 0) {
            c = nullptr;
        }
    }
    if (c == nullptr) {
        return FALSE;
    }
    if (lpWndClass != nullptr) {
        *lpWndClass = c->wc;
        // The stored structure has a null name, so it is filled in from strName. The pointer
        // refers to the class's own string and is good only while the class stays registered.
        lpWndClass->lpszClassName = c->strName;
    }
    return TRUE;
}

// Unlike RegisterClass, registering the same name and instance twice counts as success here, so
// callers can repeat it before each creation.
BOOL AfxRegisterClass(WNDCLASS* lpWndClass) {
    if (lpWndClass == nullptr) {
        return FALSE;
    }
    if (FindClass(lpWndClass->lpszClassName, lpWndClass->hInstance, true) != nullptr) {
        return TRUE;
    }
    return RegisterClass(lpWndClass) != 0;
}

int GetClassName(HWND hWnd, LPTSTR lpszClassName, int nMaxCount) {
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    if (rec == nullptr || lpszClassName == nullptr || nMaxCount <= 0) {
        return 0;
    }
    // One place is kept for the terminator. With the name "Button" and nMaxCount 4, n is min(6, 3)
    // = 3, the buffer gets "But" and a zero, and 3 is returned.
    int n = std::min(rec->strClassName.GetLength(), nMaxCount - 1);
    std::memcpy(lpszClassName, rec->strClassName.GetString(), static_cast<size_t>(n));
    lpszClassName[n] = '\0';
    return n;
}

namespace {

// The object waiting to be attached to the next window created on this thread. It is per thread so
// that a creation elsewhere cannot pick it up.
thread_local CWnd* t_pWndInit = nullptr;

} // namespace

void AfxHookWindowCreate(CWnd* pWnd) {
    t_pWndInit = pWnd;
}

BOOL AfxUnhookWindowCreate() {
    bool hooked = t_pWndInit != nullptr;
    t_pWndInit = nullptr;
    return hooked ? FALSE : TRUE; // TRUE when the hook was consumed by a creation
}

HWND CreateWindowEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                    HINSTANCE hInstance, LPVOID lpParam) {
    AfxRegisterSystemClasses();
    // The hook is taken and cleared before any message is sent or any check can fail. Otherwise a
    // window created inside a WM_CREATE handler would attach to the same CWnd as its parent.
    CWnd* pWndInit = t_pWndInit;
    t_pWndInit = nullptr;
    AfxWindowClass* cls = FindClass(lpszClassName, hInstance, false);
    if (cls == nullptr) {
        return nullptr;
    }
    AfxWindowRecord* parent = AfxLookupWindow(hWndParent);
    // A child cannot exist without a live parent, whereas for other windows hWndParent merely
    // names an owner and may be null.
    if ((dwStyle & WS_CHILD) != 0 && parent == nullptr) {
        return nullptr;
    }
    // Qt does not allow a QWidget to be constructed before the QApplication exists, so creation
    // fails cleanly here.
    if (QApplication::instance() == nullptr) {
        return nullptr;
    }

    auto& table = Table();
    auto owned = std::make_unique<AfxWindowRecord>();
    AfxWindowRecord* rec = owned.get();
    rec->hWnd = reinterpret_cast<HWND>(table.nNextHandle);
    table.nNextHandle += 4;
    rec->strClassName = cls->strName;
    rec->pfnWndProc = cls->wc.lpfnWndProc;
    rec->nClassStyle = cls->wc.style;
    rec->hInstance = hInstance;
    rec->dwStyle = dwStyle;
    rec->dwExStyle = dwExStyle;
    rec->strText = lpszWindowName != nullptr ? lpszWindowName : "";
    // The hMenu argument has two meanings: for a child it carries the numeric control ID, and for
    // other windows it is a menu handle that is only passed on in the CREATESTRUCT.
    if ((dwStyle & WS_CHILD) != 0) {
        rec->nID = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(hMenu));
        rec->hWndParent = hWndParent;
    } else {
        rec->hWndOwner = hWndParent;
    }

    CREATESTRUCT cs{};
    cs.lpCreateParams = lpParam;
    cs.hInstance = hInstance;
    cs.hMenu = hMenu;
    cs.hwndParent = hWndParent;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.style = static_cast<LONG>(dwStyle);
    cs.lpszName = lpszWindowName;
    cs.lpszClass = rec->strClassName;
    cs.dwExStyle = dwExStyle;

    QWidget* parentWidget = parent != nullptr ? AfxClientWidget(parent) : nullptr;
    QWidget* w = cls->pfnFactory(cs, parentWidget);
    // Nothing has been linked yet at this point, so returning simply frees the record through
    // owned; only the handle number is used up.
    if (w == nullptr) {
        return nullptr;
    }
    rec->widget = w;
    HWND hWnd = rec->hWnd;
    // The record has to be in the table before the event bridge is installed and the first message
    // goes out, since SendMessage and handlers find the window by lookup. Ownership moves to the
    // map, while rec still points to the same object.
    table.windows.emplace(Key(hWnd), std::move(owned));
    if (parent != nullptr) {
        parent->children.push_back(hWnd);
    } else {
        table.topLevel.push_back(hWnd);
    }
    AfxInstallEventBridge(rec);

    if ((dwStyle & WS_CHILD) == 0) {
        w->setWindowTitle(QtTitle(*rec));
    }
    // A value equal to kDefault leaves that choice to Qt. Position and size are applied
    // independently: x = 20, y = 30 with a default width only moves, and a default x with 300 by
    // 200 only resizes. A negative size is ignored in the same way.
    constexpr int kDefault = static_cast<int>(0x80000000u);
    if (nWidth != kDefault && nHeight != kDefault && nWidth >= 0 && nHeight >= 0) {
        if (x != kDefault && y != kDefault) {
            w->setGeometry(x, y, nWidth, nHeight);
        } else {
            w->resize(nWidth, nHeight);
        }
    } else if (x != kDefault && y != kDefault) {
        w->move(x, y);
    }
    w->setEnabled((dwStyle & WS_DISABLED) == 0);

    // The object is attached before WM_NCCREATE, so its handlers already see the creation
    // messages.
    if (pWndInit != nullptr) {
        pWndInit->Attach(hWnd);
        pWndInit->PreSubclassWindow();
        // The class procedure is saved as the object's super procedure and replaced by AfxWndProc.
        // When the class already uses AfxWndProc the swap is skipped, or AfxWndProc would be
        // recorded as its own super procedure.
        if (rec->pfnWndProc != &AfxWndProc) {
            *pWndInit->GetSuperWndProcAddr() = rec->pfnWndProc;
            rec->pfnWndProc = &AfxWndProc;
        }
    }

    // A zero answer cancels the creation. The handler may also have destroyed the window itself,
    // so the handle is checked before DestroyWindow is called and again before WM_CREATE.
    if (SendMessage(hWnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0 &&
        AfxLookupWindow(hWnd) != nullptr) {
        DestroyWindow(hWnd);
        return nullptr;
    }
    if (AfxLookupWindow(hWnd) == nullptr) {
        return nullptr;
    }
    if (SendMessage(hWnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hWnd);
        return nullptr;
    }
    rec = AfxLookupWindow(hWnd);
    if (rec == nullptr) {
        return nullptr;
    }
    // AfxSendSizeIfChanged stays silent until this flag is set, so it sends no WM_SIZE before
    // WM_CREATE has succeeded. The call that follows delivers the initial size.
    rec->bCreated = true;
    AfxSendSizeIfChanged(hWnd);
    rec = AfxLookupWindow(hWnd);
    if (rec == nullptr) {
        return nullptr;
    }
    // The style is read from the record and not from the dwStyle argument, because handlers may
    // have changed it during creation. Showing comes last, when the window is fully set up.
    if ((rec->dwStyle & WS_VISIBLE) != 0 && rec->widget != nullptr) {
        rec->widget->show();
    }
    return hWnd;
}

BOOL IsWindow(HWND hWnd) {
    return AfxLookupWindow(hWnd) != nullptr;
}

// Destroys children and owned windows along with the window. WM_DESTROY reaches a window before
// its children go and WM_NCDESTROY after they have gone, and the record stays valid for lookups
// through both. Returns FALSE only for an unknown handle.
BOOL DestroyWindow(HWND hWnd) {
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    if (rec == nullptr) {
        return FALSE;
    }
    // A handler that calls DestroyWindow again for the same window during its teardown gets TRUE
    // and changes nothing, which stops the recursion.
    if (rec->bDestroying) {
        return TRUE;
    }
    rec->bDestroying = true;
    if (rec->widget != nullptr && rec->widget->isVisible() && (rec->dwStyle & WS_CHILD) == 0) {
        rec->widget->hide();
    }
    SendMessage(hWnd, WM_DESTROY, 0, 0);
    rec = AfxLookupWindow(hWnd);
    if (rec == nullptr) {
        return TRUE;
    }
    // Works on a copy, because each destroyed child unlinks itself from the record's own list.
    std::vector<HWND> children = rec->children;
    for (HWND child : children) {
        DestroyWindow(child);
    }
    // Owned windows are collected first and destroyed afterwards, since DestroyWindow erases from
    // the map that this loop is walking.
    std::vector<HWND> owned;
    for (auto& [key, other] : Table().windows) {
        if (other->hWndOwner == hWnd) {
            owned.push_back(other->hWnd);
        }
    }
    for (HWND o : owned) {
        DestroyWindow(o);
    }
    SendMessage(hWnd, WM_NCDESTROY, 0, 0);
    rec = AfxLookupWindow(hWnd);
    if (rec == nullptr) {
        return TRUE;
    }
    // An object attached without subclassing never saw WM_NCDESTROY; it still must not keep a
    // dead handle.
    if (rec->pPermanent != nullptr && rec->pPermanent->m_hWnd == hWnd) {
        rec->pPermanent->m_hWnd = nullptr;
    }
    CWnd* temp = rec->pTemporary;
    // The temporary object's handle is cleared before the object is deleted further down, so its
    // destructor does not find a handle to a window already removed from the table.
    if (temp != nullptr) {
        temp->m_hWnd = nullptr;
    }
    Unlink(rec);
    // Everything still needed is moved out of the record, because the erase below frees it and rec
    // dangles from then on. The QPointer turns null by itself if Qt destroys the widget in the
    // meantime.
    QPointer<QWidget> widget = rec->widget;
    std::unique_ptr<AfxEventBridge> bridge = std::move(rec->bridge);
    Table().windows.erase(Key(hWnd));
    // The bridge goes before the widget, so it is no longer there when Qt tears the widget down.
    bridge.reset();
    delete temp;
    if (widget != nullptr) {
        // Inside a Qt event the widget may be the one whose handler is still on the stack, and
        // deleting it now would crash on return. It is hidden at once and deleted when control is
        // back in the event loop.
        if (AfxInQtDispatch()) {
            widget->hide();
            widget->deleteLater();
        } else {
            delete widget.data();
        }
    }
    return TRUE;
}

// Calls the procedure directly and returns its result. An unknown handle or a missing procedure
// yields 0, which callers cannot tell from a handler's own 0.
LRESULT SendMessage(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    if (rec == nullptr || rec->pfnWndProc == nullptr) {
        return 0;
    }
    return rec->pfnWndProc(hWnd, nMsg, wParam, lParam);
}

// Runs a given procedure instead of the one in the record, which is how a subclass passes a
// message on to the procedure it replaced. The handle is checked first because an earlier handler
// in the chain may have destroyed the window.
LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (lpPrevWndFunc == nullptr || !IsWindow(hWnd)) {
        return 0;
    }
    return lpPrevWndFunc(hWnd, nMsg, wParam, lParam);
}

LRESULT DefWindowProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    if (rec == nullptr) {
        return 0;
    }
    // A message that gets this far was not fully consumed by a handler, so the Qt event behind it,
    // if there is one, is marked for Qt's default handling.
    AfxRequestQtDefault(hWnd, nMsg);
    switch (nMsg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_SETTEXT: {
        rec->strText =
            reinterpret_cast<LPCTSTR>(lParam) != nullptr ? reinterpret_cast<LPCTSTR>(lParam) : "";
        if ((rec->dwStyle & WS_CHILD) == 0 && rec->widget != nullptr) {
            rec->widget->setWindowTitle(QtTitle(*rec));
        }
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<LPTSTR>(lParam);
        if (buf == nullptr || wParam == 0) {
            return 0;
        }
        // wParam counts the terminator too. For the text "Hello" and a buffer of 4, n is min(5, 3)
        // = 3, so "Hel" is copied and 3 is returned.
        int n = std::min<int>(rec->strText.GetLength(), static_cast<int>(wParam) - 1);
        std::memcpy(buf, rec->strText.GetString(), static_cast<size_t>(n));
        buf[n] = '\0';
        return n;
    }
    case WM_GETTEXTLENGTH:
        return rec->strText.GetLength();
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_CONTEXTMENU:
        // An unhandled context menu goes up to the parent.
        if ((rec->dwStyle & WS_CHILD) != 0 && rec->hWndParent != nullptr) {
            // Takes back the request made at the top of this function: the parent is about to
            // answer, so Qt should not also apply its default for the child. All matching contexts
            // are cleared, not just the innermost.
            for (AfxQtEventContext* c = g_pQtEvent; c != nullptr; c = c->pPrevious) {
                if (c->hWnd == hWnd && c->nMsg == nMsg) {
                    c->bQtDefault = false;
                }
            }
            return SendMessage(rec->hWndParent, nMsg, wParam, lParam);
        }
        return 0;
    case WM_MOUSEACTIVATE:
        // The parent is asked first and any nonzero answer from it wins. The request climbs while
        // windows are children, so the first non-child to reach this code answers MA_ACTIVATE.
        if ((rec->dwStyle & WS_CHILD) != 0 && rec->hWndParent != nullptr) {
            LRESULT r = SendMessage(rec->hWndParent, nMsg, wParam, lParam);
            if (r != 0) {
                return r;
            }
        }
        return MA_ACTIVATE;
    case WM_STYLECHANGED:
        AfxApplyCommonStyle(rec);
        return 0;
    case WM_SETREDRAW:
        if (rec->widget != nullptr) {
            rec->widget->setUpdatesEnabled(wParam != FALSE);
        }
        return 0;
    default:
        return 0;
    }
}

// Closing a dialog is turned into a click on its cancel button, so the command handler decides
// what happens. The window is not destroyed here; other messages get the ordinary defaults.
LRESULT DefDlgProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (nMsg == WM_CLOSE) {
        AfxRequestQtDefault(hWnd, nMsg);
        SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    }
    return DefWindowProc(hWnd, nMsg, wParam, lParam);
}

void AfxApplyCommonStyle(AfxWindowRecord* pRec) {
    if (pRec->widget == nullptr) {
        return;
    }
    pRec->widget->setEnabled((pRec->dwStyle & WS_DISABLED) == 0);
    bool visible = (pRec->dwStyle & WS_VISIBLE) != 0;
    // isHidden reports the widget's own state, while isVisible would also be false under a hidden
    // parent. The two values are equal just when widget and style disagree: hidden (true) with
    // WS_VISIBLE set (true) leads to a show.
    if (pRec->widget->isHidden() == visible) {
        pRec->widget->setVisible(visible);
    }
}

LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex) {
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    if (rec == nullptr) {
        return 0;
    }
    switch (nIndex) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(rec->pfnWndProc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(rec->hInstance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(rec->hWndParent != nullptr ? rec->hWndParent
                                                                     : rec->hWndOwner);
    case GWLP_ID:
        return static_cast<LONG_PTR>(rec->nID);
    case GWL_STYLE: {
        DWORD style = rec->dwStyle;
        if (rec->widget != nullptr) {
            // The visible bit is taken from the widget, because Qt can show or hide it without the
            // stored style being updated. Without a widget the stored bit is returned as it is.
            style = rec->widget->isHidden() ? (style & ~WS_VISIBLE) : (style | WS_VISIBLE);
        }
        return static_cast<LONG_PTR>(style);
    }
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(rec->dwExStyle);
    case GWLP_USERDATA:
        return rec->userData;
    default:
        return 0;
    }
}

// Returns the previous value, and 0 for an unknown handle or an index it does not support. A
// previous value of 0 looks the same.
LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    if (rec == nullptr) {
        return 0;
    }
    LONG_PTR old = GetWindowLongPtr(hWnd, nIndex);
    switch (nIndex) {
    case GWLP_WNDPROC:
        rec->pfnWndProc = reinterpret_cast<WNDPROC>(dwNewLong);
        break;
    case GWLP_ID:
        rec->nID = static_cast<UINT>(dwNewLong);
        break;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        // The structure holds the old style followed by the new one. The record is updated before
        // the message is sent, because the default handler applies what the record says to the
        // widget.
        STYLESTRUCT ss{static_cast<DWORD>(old), static_cast<DWORD>(dwNewLong)};
        if (nIndex == GWL_STYLE) {
            rec->dwStyle = static_cast<DWORD>(dwNewLong);
        } else {
            rec->dwExStyle = static_cast<DWORD>(dwNewLong);
        }
        SendMessage(hWnd, WM_STYLECHANGED, static_cast<WPARAM>(nIndex),
                    reinterpret_cast<LPARAM>(&ss));
        break;
    }
    case GWLP_USERDATA:
        rec->userData = dwNewLong;
        break;
    case GWLP_HWNDPARENT:
        // Changes the owner only; a window with a real parent is left alone, and SetParent is the
        // call for that. An unknown handle or the window itself as owner leaves it without one.
        if (rec->hWndParent == nullptr) {
            HWND hOwner = reinterpret_cast<HWND>(dwNewLong);
            AfxWindowRecord* owner = hOwner != hWnd ? AfxLookupWindow(hOwner) : nullptr;
            rec->hWndOwner = owner != nullptr ? hOwner : nullptr;
            // An owned window stays above its owner and goes with it, as a transient window of
            // the owner's one does.
            if (rec->widget != nullptr && (rec->dwStyle & WS_CHILD) == 0) {
                // QWidget::setParent hides the widget even when the parent stays the same, so its
                // visibility is remembered and restored. The current window flags are passed along
                // to keep it a top-level window.
                const bool visible = !rec->widget->isHidden();
                rec->widget->setParent(owner != nullptr ? AfxClientWidget(owner) : nullptr,
                                       rec->widget->windowFlags());
                rec->widget->setVisible(visible);
            }
        }
        break;
    default:
        return 0;
    }
    return old;
}

HWND GetParent(HWND hWnd) {
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    if (rec == nullptr) {
        return nullptr;
    }
    return (rec->dwStyle & WS_CHILD) != 0 ? rec->hWndParent : rec->hWndOwner;
}

// All checks come before the first change, so a refused call leaves both lists as they were.
// Returns null on refusal and otherwise the old parent, or the new one when there was none.
HWND SetParent(HWND hWndChild, HWND hWndNewParent) {
    AfxWindowRecord* rec = AfxLookupWindow(hWndChild);
    AfxWindowRecord* parent = AfxLookupWindow(hWndNewParent);
    if (rec == nullptr || (hWndNewParent != nullptr && parent == nullptr) ||
        hWndChild == hWndNewParent) {
        return nullptr;
    }
    HWND old = rec->hWndParent;
    // Must run before hWndParent is changed, since Unlink uses it to find the list that holds the
    // window now.
    Unlink(rec);
    rec->hWndParent = hWndNewParent;
    if (parent != nullptr) {
        parent->children.push_back(hWndChild);
    } else {
        Table().topLevel.push_back(hWndChild);
    }
    if (rec->widget != nullptr) {
        bool visible = !rec->widget->isHidden();
        rec->widget->setParent(parent != nullptr ? AfxClientWidget(parent) : nullptr);
        // This form of setParent drops the window type, so a window without WS_CHILD needs its
        // Window flag set again to avoid being embedded in the new parent.
        if ((rec->dwStyle & WS_CHILD) == 0) {
            rec->widget->setWindowFlag(Qt::Window, true);
        }
        rec->widget->setVisible(visible);
    }
    return old != nullptr ? old : hWndNewParent;
}

HWND GetWindow(HWND hWnd, UINT nCmd) {
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    if (rec == nullptr) {
        return nullptr;
    }
    if (nCmd == GW_CHILD) {
        return rec->children.empty() ? nullptr : rec->children.front();
    }
    if (nCmd == GW_OWNER) {
        return rec->hWndOwner;
    }
    // Siblings are kept in stacking order as SetWindowPos arranges them, with the front of the
    // list as the top. Next therefore means one below and previous one above, with null at either
    // end.
    const std::vector<HWND>& siblings = *SiblingList(rec);
    auto it = std::find(siblings.begin(), siblings.end(), hWnd);
    if (it == siblings.end()) {
        return nullptr;
    }
    switch (nCmd) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        return (it + 1) != siblings.end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV:
        return it != siblings.begin() ? *(it - 1) : nullptr;
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND hWnd) {
    return GetWindow(hWnd, GW_CHILD);
}

// Searches direct children only. If several share an ID, the first in the list is returned, so
// reordering the siblings can change the answer.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    AfxWindowRecord* rec = AfxLookupWindow(hDlg);
    if (rec == nullptr) {
        return nullptr;
    }
    for (HWND child : rec->children) {
        AfxWindowRecord* c = AfxLookupWindow(child);
        if (c != nullptr && c->nID == static_cast<UINT>(nIDDlgItem)) {
            return child;
        }
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    return rec != nullptr ? static_cast<int>(rec->nID) : 0;
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    // The climb stops at the first window without WS_CHILD, so being owned does not count as being
    // a child, and a window is not its own child.
    while (rec != nullptr && (rec->dwStyle & WS_CHILD) != 0) {
        if (rec->hWndParent == hWndParent) {
            return TRUE;
        }
        rec = AfxLookupWindow(rec->hWndParent);
    }
    return FALSE;
}

// Climbs from the widget to the nearest ancestor that carries a live handle, so an inner part of a
// control resolves to the control. A widget awaiting deferred deletion can still carry a handle
// that has left the table; it is skipped and the climb goes on.
HWND AfxWindowFromWidget(const QWidget* pWidget) {
    for (const QWidget* w = pWidget; w != nullptr; w = w->parentWidget()) {
        QVariant v = w->property("afxHwnd");
        if (v.isValid()) {
            auto h = reinterpret_cast<HWND>(v.value<qulonglong>());
            if (IsWindow(h)) {
                return h;
            }
        }
    }
    return nullptr;
}

QWidget* AfxGetWidget(HWND hWnd) {
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    return rec != nullptr ? rec->widget.data() : nullptr;
}

HWND GetFocus() {
    if (QApplication::instance() == nullptr) {
        return nullptr;
    }
    return AfxWindowFromWidget(QApplication::focusWidget());
}

HWND SetFocus(HWND hWnd) {
    return AfxSetFocus(hWnd, Qt::OtherFocusReason);
}

HWND AfxTabFocus(HWND hWnd, BOOL bBackward) {
    return AfxSetFocus(hWnd, bBackward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

// Returns the window that had the focus before, so it is read first. Null means either that
// nothing had it or that the target has no widget.
HWND AfxSetFocus(HWND hWnd, Qt::FocusReason reason) {
    HWND old = GetFocus();
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    if (rec == nullptr || rec->widget == nullptr) {
        return nullptr;
    }
    QWidget* target =
        rec->widget->focusProxy() != nullptr ? rec->widget->focusProxy() : rec->widget.data();
    if (target->focusPolicy() == Qt::NoFocus) {
        // Windows may take the focus even when Qt would not give it by Tab or click.
        target->setFocusPolicy(Qt::ClickFocus);
    }
    // Qt gives keyboard focus only within the active window, so a visible but inactive top-level
    // window is activated first.
    if (QWidget* top = target->window();
        top != nullptr && !top->isActiveWindow() && top->isVisible()) {
        top->activateWindow();
    }
    target->setFocus(reason);
    return old;
}

HWND GetActiveWindow() {
    if (QApplication::instance() == nullptr) {
        return nullptr;
    }
    return AfxWindowFromWidget(QApplication::activeWindow());
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    if (rec == nullptr || rec->widget == nullptr) {
        return FALSE;
    }
    // The result is the visibility before the call, not whether the call succeeded.
    BOOL wasVisible = !rec->widget->isHidden();
    QWidget* w = rec->widget;
    switch (nCmdShow) {
    case SW_HIDE:
        rec->dwStyle &= ~WS_VISIBLE;
        if (QWidget* focus = QApplication::focusWidget();
            focus != nullptr && (rec->dwStyle & WS_CHILD) != 0 && w->isAncestorOf(focus)) {
            // Qt would pass the focus on as if Tab had been pressed, into whatever window comes
            // next; the focus of a hidden window waits for whoever gives it next.
            focus->clearFocus();
        }
        w->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        rec->dwStyle |= WS_VISIBLE;
        w->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        rec->dwStyle |= WS_VISIBLE;
        w->showMaximized();
        break;
    case SW_RESTORE:
        rec->dwStyle |= WS_VISIBLE;
        w->showNormal();
        break;
    default:
        rec->dwStyle |= WS_VISIBLE;
        w->show();
        // A plain show brings a top-level window to the front and activates it. The two
        // no-activate commands skip this, and children are only shown.
        if ((rec->dwStyle & WS_CHILD) == 0 && nCmdShow != SW_SHOWNOACTIVATE &&
            nCmdShow != SW_SHOWNA) {
            w->raise();
            w->activateWindow();
        }
        break;
    }
    // Minimizing, maximizing or restoring can change the size, so the window is told here. The
    // handler may destroy it, and neither the record nor the widget is used afterwards.
    AfxSendSizeIfChanged(hWnd);
    return wasVisible;
}

BOOL IsWindowVisible(HWND hWnd) {
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    if (rec == nullptr || rec->widget == nullptr) {
        return FALSE;
    }
    // Visible when it and all its ancestors carry the visible style.
    for (AfxWindowRecord* r = rec; r != nullptr; r = AfxLookupWindow(r->hWndParent)) {
        if (r->widget == nullptr || r->widget->isHidden()) {
            return FALSE;
        }
        // A top-level window ends the walk: whether its owner is visible does not matter.
        if ((r->dwStyle & WS_CHILD) == 0) {
            break;
        }
    }
    return TRUE;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    if (rec == nullptr) {
        return FALSE;
    }
    BOOL wasDisabled = (rec->dwStyle & WS_DISABLED) != 0;
    if (bEnable) {
        rec->dwStyle &= ~WS_DISABLED;
    } else {
        rec->dwStyle |= WS_DISABLED;
    }
    if (rec->widget != nullptr) {
        rec->widget->setEnabled(bEnable != FALSE);
    }
    // WM_ENABLE is sent only on a real change. Enabling a disabled window compares TRUE with true
    // and sends; enabling one already enabled compares FALSE with true and does not.
    if (wasDisabled == (bEnable != FALSE)) {
        SendMessage(hWnd, WM_ENABLE, bEnable != FALSE, 0);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hWnd) {
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    return rec != nullptr && (rec->dwStyle & WS_DISABLED) == 0;
}

// Sends WM_SIZE only when the widget's size differs from the last one reported, so different paths
// can call it freely without duplicate messages.
void AfxSendSizeIfChanged(HWND hWnd) {
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    if (rec == nullptr || rec->widget == nullptr || !rec->bCreated) {
        return;
    }
    QSize s = rec->widget->size();
    if (s.width() == rec->nLastWidth && s.height() == rec->nLastHeight) {
        return;
    }
    // The new size is stored before sending. A handler that triggers this check again without
    // changing the size then finds nothing to report, which prevents endless recursion.
    rec->nLastWidth = s.width();
    rec->nLastHeight = s.height();
    UINT kind = rec->widget->isMaximized()   ? SIZE_MAXIMIZED
                : rec->widget->isMinimized() ? SIZE_MINIMIZED
                                             : SIZE_RESTORED;
    SendMessage(hWnd, WM_SIZE, kind,
                MAKELPARAM(static_cast<WORD>(s.width()), static_cast<WORD>(s.height())));
}

BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    if (rec == nullptr || rec->widget == nullptr) {
        return FALSE;
    }
    QWidget* w = rec->widget;
    if ((rec->dwStyle & WS_CHILD) != 0) {
        w->setGeometry(x, y, std::max(nWidth, 0), std::max(nHeight, 0));
    } else {
        // Top-level rectangles include the frame, as window rectangles do.
        QRect frame = w->frameGeometry();
        QRect inner = w->geometry();
        // Qt's resize sets the inner size, so the frame is subtracted. With a frame of 816 by 639
        // around 800 by 600, a request for 1000 by 700 gives an inner size of 984 by 661.
        // QWidget::move already positions the frame.
        int dw = frame.width() - inner.width();
        int dh = frame.height() - inner.height();
        w->move(x, y);
        w->resize(std::max(nWidth - dw, 0), std::max(nHeight - dh, 0));
    }
    AfxSendSizeIfChanged(hWnd);
    // WM_SIZE may have destroyed the window and its widget, so the handle is looked up before w is
    // touched.
    if (bRepaint && AfxLookupWindow(hWnd) != nullptr && w != nullptr) {
        w->update();
    }
    return TRUE;
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags) {
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    if (rec == nullptr || rec->widget == nullptr) {
        return FALSE;
    }
    if ((uFlags & SWP_NOZORDER) == 0) {
        auto* list = SiblingList(rec);
        // The window is taken out before its new place is sought, so positions refer to the
        // remaining siblings. Moving A behind B in A, B, C leaves B, C first and then gives B, A,
        // C. An unknown predecessor puts it at the end.
        list->erase(std::remove(list->begin(), list->end(), hWnd), list->end());
        const std::uintptr_t after = reinterpret_cast<std::uintptr_t>(hWndInsertAfter);
        if (after == 0) { // top
            list->insert(list->begin(), hWnd);
            rec->widget->raise();
        } else if (after == 1) { // bottom
            list->push_back(hWnd);
            rec->widget->lower();
        } else {
            auto it = std::find(list->begin(), list->end(), hWndInsertAfter);
            list->insert(it == list->end() ? list->end() : it + 1, hWnd);
            if (QWidget* a = AfxGetWidget(hWndInsertAfter)) {
                rec->widget->stackUnder(a);
            }
        }
    }
    // Skipped only when both flags are set. Otherwise the part that is to stay is filled in from
    // the current rectangle, because MoveWindow sets position and size together.
    if ((uFlags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        CRect r;
        GetWindowRect(hWnd, &r);
        // GetWindowRect answers in screen coordinates, but a child is moved in its parent's client
        // coordinates. Without the conversion, a resize that keeps the position would shift the
        // child by the parent's place on the screen.
        if ((rec->dwStyle & WS_CHILD) != 0 && rec->hWndParent != nullptr) {
            POINT tl{r.left, r.top};
            ScreenToClient(rec->hWndParent, &tl);
            r = CRect(tl, r.Size());
        }
        int nx = (uFlags & SWP_NOMOVE) != 0 ? r.left : x;
        int ny = (uFlags & SWP_NOMOVE) != 0 ? r.top : y;
        int ncx = (uFlags & SWP_NOSIZE) != 0 ? r.Width() : cx;
        int ncy = (uFlags & SWP_NOSIZE) != 0 ? r.Height() : cy;
        MoveWindow(hWnd, nx, ny, ncx, ncy, (uFlags & SWP_NOREDRAW) == 0);
    }
    // Moving may have run handlers, so rec is no longer used; ShowWindow looks the handle up for
    // itself.
    if ((uFlags & SWP_SHOWWINDOW) != 0) {
        ShowWindow(hWnd, (uFlags & SWP_NOACTIVATE) != 0 ? SW_SHOWNA : SW_SHOW);
    } else if ((uFlags & SWP_HIDEWINDOW) != 0) {
        ShowWindow(hWnd, SW_HIDE);
    }
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    if (rec == nullptr || rec->widget == nullptr || lpRect == nullptr) {
        return FALSE;
    }
    QWidget* w = rec->widget;
    QRect r;
    // A top-level window is reported with its frame. A child's geometry is relative to its parent
    // widget, so its corner is mapped to the screen instead.
    if (w->isWindow()) {
        r = w->frameGeometry();
    } else {
        r = QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    }
    *lpRect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    if (rec == nullptr || rec->widget == nullptr || lpRect == nullptr) {
        return FALSE;
    }
    QWidget* c = AfxClientWidget(rec);
    QSize s = c == rec->widget.data() ? rec->widget->size() : c->size();
    *lpRect = RECT{0, 0, s.width(), s.height()};
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    QWidget* c = AfxClientWidget(rec);
    if (c == nullptr || lpPoint == nullptr) {
        return FALSE;
    }
    QPoint p = c->mapFromGlobal(QPoint(lpPoint->x, lpPoint->y));
    *lpPoint = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    QWidget* c = AfxClientWidget(rec);
    if (c == nullptr || lpPoint == nullptr) {
        return FALSE;
    }
    QPoint p = c->mapToGlobal(QPoint(lpPoint->x, lpPoint->y));
    *lpPoint = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL InvalidateRect(HWND hWnd, LPCRECT lpRect, BOOL) {
    QWidget* w = AfxGetWidget(hWnd);
    if (w == nullptr) {
        return FALSE;
    }
    if (lpRect != nullptr) {
        w->update(QRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                        lpRect->bottom - lpRect->top));
    } else {
        w->update();
    }
    return TRUE;
}

// Paints at once through repaint, whereas InvalidateRect only queues an update that Qt may merge
// with others. A widget that is not visible is left alone and still counts as success.
BOOL UpdateWindow(HWND hWnd) {
    QWidget* w = AfxGetWidget(hWnd);
    if (w == nullptr) {
        return FALSE;
    }
    if (w->isVisible()) {
        w->repaint();
    }
    return TRUE;
}

BOOL AfxSetWindowModified(HWND hWnd, BOOL bModified) {
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    if (rec == nullptr || rec->widget == nullptr || (rec->dwStyle & WS_CHILD) != 0) {
        return FALSE;
    }
    // The title needs its placeholder before setWindowModified can show anything. The mark is
    // added on first use and then stays, so later title changes keep it through QtTitle.
    if (!rec->bModifiedMark) {
        rec->bModifiedMark = true;
        rec->widget->setWindowTitle(QtTitle(*rec));
    }
    rec->widget->setWindowModified(bModified != FALSE);
    return TRUE;
}

// Goes through WM_SETTEXT, so a window procedure can intercept it; the stored text and title
// change only if the message reaches DefWindowProc or a handler does the same. GetWindowText works
// likewise with WM_GETTEXT.
BOOL SetWindowText(HWND hWnd, LPCTSTR lpszString) {
    if (!IsWindow(hWnd)) {
        return FALSE;
    }
    return SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString)) != 0;
}

int GetWindowText(HWND hWnd, LPTSTR lpszString, int nMaxCount) {
    if (!IsWindow(hWnd) || lpszString == nullptr || nMaxCount <= 0) {
        return 0;
    }
    return static_cast<int>(SendMessage(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                        reinterpret_cast<LPARAM>(lpszString)));
}

int GetWindowTextLength(HWND hWnd) {
    return static_cast<int>(SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

namespace {

bool IsTabStopCandidate(HWND h) {
    AfxWindowRecord* r = AfxLookupWindow(h);
    return r != nullptr && (r->dwStyle & WS_TABSTOP) != 0 && IsWindowVisible(h) &&
           (r->dwStyle & WS_DISABLED) == 0;
}

} // namespace

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    AfxWindowRecord* dlg = AfxLookupWindow(hDlg);
    if (dlg == nullptr || dlg->children.empty()) {
        return nullptr;
    }
    const auto& kids = dlg->children;
    auto n = static_cast<long>(kids.size());
    long start = -1;
    for (long i = 0; i < n; ++i) {
        if (kids[static_cast<size_t>(i)] == hCtl) {
            start = i;
        }
    }
    for (long step = 1; step <= n; ++step) {
        // Multiples of n keep the index from going negative before the modulo. Among 3 children,
        // going back from index 0 gives (0 - 1 + 6) % 3 = 2, and going forward from 2 gives (2 + 1
        // + 3) % 3 = 0. The last step returns to the start, so a lone tab stop finds itself.
        long i = bPrevious ? (start - step + n * 2) % n : (start + step + n) % n;
        HWND h = kids[static_cast<size_t>(i)];
        if (IsTabStopCandidate(h)) {
            return h;
        }
    }
    return nullptr;
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    AfxWindowRecord* dlg = AfxLookupWindow(hDlg);
    if (dlg == nullptr) {
        return nullptr;
    }
    const auto& kids = dlg->children;
    auto it = std::find(kids.begin(), kids.end(), hCtl);
    if (it == kids.end()) {
        return nullptr;
    }
    // The group runs from a WS_GROUP control up to the control before the next one.
    auto first = it;
    while (first != kids.begin()) {
        AfxWindowRecord* r = AfxLookupWindow(*first);
        if (r != nullptr && (r->dwStyle & WS_GROUP) != 0) {
            break;
        }
        --first;
    }
    // The search for the end starts behind the control itself, because a control that carries
    // WS_GROUP begins its own group and must not also end it.
    auto last = it + 1;
    while (last != kids.end()) {
        AfxWindowRecord* r = AfxLookupWindow(*last);
        if (r != nullptr && (r->dwStyle & WS_GROUP) != 0) {
            break;
        }
        ++last;
    }
    std::vector<HWND> group(first, last);
    auto pos = std::find(group.begin(), group.end(), hCtl) - group.begin();
    auto n = static_cast<long>(group.size());
    // Wraps inside the group as arrow keys do in a set of radio buttons. In a group of 3, going
    // forward from position 2 gives (2 + 1) % 3 = 0. When no member is visible and enabled, the
    // control passed in is returned.
    for (long step = 1; step <= n; ++step) {
        long i = bPrevious ? (pos - step + n * 2) % n : (pos + step) % n;
        HWND h = group[static_cast<size_t>(i)];
        if (IsWindowVisible(h) && IsWindowEnabled(h)) {
            return h;
        }
    }
    return hCtl;
}

namespace {

// Toggle keys as pressed in our windows since start-up; Qt cannot ask the keyboard for them,
// so they start off.
bool g_bCapsLock = false;
bool g_bNumLock = false;
bool g_bScrollLock = false;

} // namespace

// Each call flips the state, so it must be called once per real key press; counting auto-repeat as
// presses would leave the state wrong.
void AfxNoteKeyPress(UINT nVirtKey) {
    if (nVirtKey == VK_CAPITAL) {
        g_bCapsLock = !g_bCapsLock;
    } else if (nVirtKey == VK_NUMLOCK) {
        g_bNumLock = !g_bNumLock;
    } else if (nVirtKey == VK_SCROLL) {
        g_bScrollLock = !g_bScrollLock;
    }
}

// Toggle keys answer from the noted presses with the low bit, which also works without an
// application object. Modifier keys and mouse buttons are read from Qt and answer with the high
// bit. Other keys report 0.
short GetKeyState(int nVirtKey) {
    switch (nVirtKey) {
    case static_cast<int>(VK_CAPITAL):
        return g_bCapsLock ? 1 : 0;
    case static_cast<int>(VK_NUMLOCK):
        return g_bNumLock ? 1 : 0;
    case static_cast<int>(VK_SCROLL):
        return g_bScrollLock ? 1 : 0;
    default:
        break;
    }
    if (QGuiApplication::instance() == nullptr) {
        return 0;
    }
    Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    bool down = false;
    switch (nVirtKey) {
    case static_cast<int>(VK_SHIFT):
        down = mods.testFlag(Qt::ShiftModifier);
        break;
    case static_cast<int>(VK_CONTROL):
        down = mods.testFlag(Qt::ControlModifier);
        break;
    case static_cast<int>(VK_MENU):
        down = mods.testFlag(Qt::AltModifier);
        break;
    case static_cast<int>(VK_LBUTTON):
        down = QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
        break;
    case static_cast<int>(VK_RBUTTON):
        down = QGuiApplication::mouseButtons().testFlag(Qt::RightButton);
        break;
    default:
        break;
    }
    // 0x8000 in a short is the sign bit, giving -32768, so callers can test for a held key with a
    // value below zero.
    return down ? static_cast<short>(0x8000) : 0;
}
