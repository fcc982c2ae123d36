/*
 * Ties C++ window objects to window handles and routes each message from a handle to a handler in
 * its object. A record found through AfxLookupWindow holds the link: it can name one permanent
 * object, which receives messages, and one cached temporary wrapper, which only gives access to
 * the window. A message enters at AfxWndProc, is put on a per-thread stack, and passes through
 * WindowProc to OnWndMsg, which searches the message map; what no handler takes goes to
 * DefWindowProc. Handlers reach the same default processing through Default, which reads the top
 * of that stack. An object must be attached before messages reach it, and OnNcDestroy ends the
 * link.
 */
#include "afx/ui/wnd.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <vector>

#include "afx/ui/qt_text.h"
#include "afx/ui/resources.h"
#include "afx/ui/services.h"
#include "afx/ui/win_app.h"
#include "afx/ui/window_internal.h"

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

const CWnd CWnd::wndTop(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0)));
// The values 0 and 1 are the Win32 markers for the top and bottom of the Z order, not real
// windows. SetWindowPos passes them on as handles, and the destructor leaves both objects out so
// that it never tries to destroy them.
const CWnd CWnd::wndBottom(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(1)));

namespace {

// Points to the calling thread's stack of messages in progress, and stays null until
// CurrentMessages is first called on that thread.
thread_local std::vector<MSG>* t_pMessages = nullptr;

std::vector<MSG>& CurrentMessages() {
    if (t_pMessages == nullptr) {
        static thread_local std::vector<MSG> messages;
        t_pMessages = &messages;
    }
    return *t_pMessages;
}

} // namespace

// Keeps the message on the stack for as long as its handler runs. Sends can nest: if a WM_CREATE
// handler causes a WM_SIZE, the stack holds two entries and Default acts on WM_SIZE; once that
// returns, the pop makes WM_CREATE current again.
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    auto& stack = CurrentMessages();
    stack.push_back(MSG{hWnd, nMsg, wParam, lParam, 0, {0, 0}});
    LRESULT result = pWnd->WindowProc(nMsg, wParam, lParam);
    // Nothing reads pWnd after WindowProc returns, because an override of PostNcDestroy may have
    // deleted the object during WM_NCDESTROY. The stack belongs to the thread, so it outlives the
    // object.
    stack.pop_back();
    return result;
}

// Only permanent objects receive messages. A window with no object, or with just a temporary
// wrapper, gets the system default here.
LRESULT AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd == nullptr) {
        return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
    return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

WNDPROC AfxGetAfxWndProc() {
    return &AfxWndProc;
}

CWnd::CWnd() = default;

CWnd::~CWnd() {
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd) && this != &wndTop && this != &wndBottom) {
        // The window must not outlive its object; its class procedure gets it back for the
        // destruction messages.
        if (m_pfnSuper != nullptr &&
            ::GetWindowLongPtr(m_hWnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&AfxWndProc)) {
            ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        }
        // Detaching comes first so that messages sent during destruction can't find this object
        // through its record. Its derived parts are already gone by now, so a virtual call would
        // no longer reach their overrides.
        HWND h = Detach();
        ::DestroyWindow(h);
    }
}

// Never creates a wrapper, so null means that no object has been attached to the window. Message
// routing depends on this to tell real objects from temporary ones.
CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    return rec != nullptr ? rec->pPermanent : nullptr;
}

// Prefers the permanent object and otherwise makes a temporary wrapper on first use. The wrapper
// is kept in the record, so later calls for the same window return the same pointer until a
// permanent object is attached. A handle without a record gives null.
CWnd* CWnd::FromHandle(HWND hWnd) {
    AfxWindowRecord* rec = AfxLookupWindow(hWnd);
    if (rec == nullptr) {
        return nullptr;
    }
    if (rec->pPermanent != nullptr) {
        return rec->pPermanent;
    }
    if (rec->pTemporary == nullptr) {
        rec->pTemporary = AfxCreateTemporaryWnd(rec->strClassName);
        // The handle is set directly rather than through Attach, which would register the wrapper
        // as the permanent object and start sending it messages.
        rec->pTemporary->m_hWnd = hWnd;
    }
    return rec->pTemporary;
}

// Keeps the link one to one: it fails if this object already has a handle or if the window belongs
// to another object. On failure neither side is changed.
BOOL CWnd::Attach(HWND hWndNew) {
    AfxWindowRecord* rec = AfxLookupWindow(hWndNew);
    if (rec == nullptr || m_hWnd != nullptr ||
        (rec->pPermanent != nullptr && rec->pPermanent != this)) {
        return FALSE;
    }
    m_hWnd = hWndNew;
    rec->pPermanent = this;
    return TRUE;
}

// Breaks the link without destroying the window, and hands the handle back to the caller. The
// record is cleared only if it names this object, so detaching a temporary wrapper leaves the
// permanent object in place.
HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (AfxWindowRecord* rec = AfxLookupWindow(h); rec != nullptr && rec->pPermanent == this) {
        rec->pPermanent = nullptr;
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!Attach(hWnd)) {
        return FALSE;
    }
    // Runs after Attach, so an override can use m_hWnd, but before the procedure is swapped, so
    // messages it sends still go to the old procedure.
    PreSubclassWindow();
    auto old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // If the window already used AfxWndProc, saving it as the previous procedure would make
    // DefWindowProc call AfxWndProc, which would find this same object and recurse without end.
    if (old != &AfxWndProc) {
        *GetSuperWndProcAddr() = old;
    }
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (pParent == nullptr) {
        return FALSE;
    }
    HWND h = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    return h != nullptr && SubclassWindow(h);
}

// Undoes SubclassWindow and returns the window, still alive, to the caller. The saved procedure is
// cleared once restored, so the object can be attached to another window without carrying over the
// old one. Without a saved procedure, only the link is removed.
HWND CWnd::UnsubclassWindow() {
    if (m_hWnd == nullptr) {
        return nullptr;
    }
    WNDPROC* super = GetSuperWndProcAddr();
    if (*super != nullptr) {
        ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(*super));
        *super = nullptr;
    }
    return Detach();
}

// An override may change any field of cs before the window is made, or return FALSE to stop the
// creation. The base version only fills in a class name when the caller gave none.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (cs.lpszClass == nullptr) {
        cs.lpszClass = AFX_WND;
    }
    return TRUE;
}

void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}
void CWnd::CalcWindowRect(LPRECT, UINT) {}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
    // The rectangle holds edges while the next overload takes a size, so left 10 and right 110
    // become x 10 and width 100. WS_CHILD is always added, and for a child window the menu
    // argument carries the control ID, hence the cast of nID.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(nID)), pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(nID)), lpParam);
}

// The other overloads end here. An object that already has a window is refused, since one object
// can stand for only one handle.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                    LPVOID lpParam) {
    if (m_hWnd != nullptr) {
        return FALSE;
    }
    CREATESTRUCT cs{};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs)) {
        // No window exists yet, so no WM_NCDESTROY will arrive to trigger this call. Classes that
        // delete themselves in PostNcDestroy are released here instead, and their callers must not
        // touch the object after FALSE.
        PostNcDestroy();
        return FALSE;
    }
    // Messages are sent to the new window before CreateWindowEx returns, so the object has to be
    // announced beforehand. The hook must surround just this one call, or it could pick up a
    // window meant for another object.
    AfxHookWindowCreate(this);
    HWND h = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style),
                              cs.x, cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance,
                              cs.lpCreateParams);
    AfxUnhookWindowCreate();
    return h != nullptr;
}

// On success OnNcDestroy has normally run by the time this returns, so the object may be detached,
// or deleted if its PostNcDestroy does that. A caller should not rely on its members afterwards.
BOOL CWnd::DestroyWindow() {
    if (m_hWnd == nullptr) {
        return FALSE;
    }
    return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

// Offers the message to the target window first and then to each parent in turn, stopping at the
// first object that takes it. Windows without a permanent object are skipped, but their parents
// are still asked.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
    for (HWND h = pMsg->hwnd; h != nullptr; h = ::GetParent(h)) {
        CWnd* pWnd = FromHandlePermanent(h);
        if (pWnd != nullptr && pWnd->PreTranslateMessage(pMsg)) {
            return TRUE;
        }
        // Tested after the offer, so hWndStop itself gets its turn. A null hWndStop lets the walk
        // run to the top of the parent chain.
        if (h == hWndStop) {
            break;
        }
    }
    return FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) {
        result = DefWindowProc(message, wParam, lParam);
    }
    return result;
}

// TRUE means the message was handled and its result stored; FALSE sends WindowProc on to the
// default processing. WM_COMMAND and WM_NOTIFY are split off because they are routed by control ID
// and notification code rather than by message number alone.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT lResult = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) {
            return FALSE;
        }
        lResult = 1;
    } else if (message == WM_NOTIFY) {
        auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
        if (pNMHDR == nullptr || !OnNotify(wParam, lParam, &lResult)) {
            return FALSE;
        }
    } else {
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), message, 0, 0);
        if (e == nullptr) {
            return FALSE;
        }
        auto* self = static_cast<CCmdTarget*>(this);
        // The entry stores the handler as an untyped form, and nSig alone decides which function
        // type it is called as, so the two must agree. Each case also unpacks the parameters: with
        // AfxSig_v_u_ii, an lParam of 0x00C80140 gives 320 from the low word and 200 from the high
        // word. Handlers that return nothing leave the result at 0.
        switch (e->nSig) {
        case AfxSig_v_v_v:
            (self->*AfxLoadPmsg<AfxPmsgCmd_v>(e->pfn))();
            break;
        case AfxSig_i_v_s:
            lResult =
                (self->*AfxLoadPmsg<AfxPmsg_i_s>(e->pfn))(reinterpret_cast<LPCREATESTRUCT>(lParam));
            break;
        case AfxSig_v_u_ii:
            (self->*AfxLoadPmsg<AfxPmsg_v_u_ii>(e->pfn))(
                static_cast<UINT>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)),
                HIWORD(static_cast<std::uintptr_t>(lParam)));
            break;
        // The window argument comes from FromHandle, so a handler may receive a temporary wrapper,
        // or null when the handle has no record.
        case AfxSig_v_W_p:
            (self->*AfxLoadPmsg<AfxPmsg_v_W_p>(e->pfn))(FromHandle(reinterpret_cast<HWND>(wParam)),
                                                        CPoint(lParam));
            break;
        case AfxSig_v_uuu:
            (self->*AfxLoadPmsg<AfxPmsg_v_uuu>(e->pfn))(
                static_cast<UINT>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)),
                HIWORD(static_cast<std::uintptr_t>(lParam)));
            break;
        case AfxSig_v_W:
            (self->*AfxLoadPmsg<AfxPmsg_v_W>(e->pfn))(FromHandle(reinterpret_cast<HWND>(wParam)));
            break;
        case AfxSig_v_u_p:
            (self->*AfxLoadPmsg<AfxPmsg_v_u_p>(e->pfn))(static_cast<UINT>(wParam), CPoint(lParam));
            break;
        case AfxSig_i_W_uu:
            lResult = (self->*AfxLoadPmsg<AfxPmsg_i_W_uu>(e->pfn))(
                FromHandle(reinterpret_cast<HWND>(wParam)),
                LOWORD(static_cast<std::uintptr_t>(lParam)),
                HIWORD(static_cast<std::uintptr_t>(lParam)));
            break;
        case AfxSig_v_b_u:
            (self->*AfxLoadPmsg<AfxPmsg_v_b_u>(e->pfn))(static_cast<BOOL>(wParam),
                                                        static_cast<UINT>(lParam));
            break;
        case AfxSig_v_D:
            (self->*AfxLoadPmsg<AfxPmsg_v_D>(e->pfn))(reinterpret_cast<HDROP>(wParam));
            break;
        case AfxSig_l_w_l:
            lResult = (self->*AfxLoadPmsg<AfxPmsg_l_w_l>(e->pfn))(wParam, lParam);
            break;
        // With an unknown signature the handler can't be called correctly, so the message is
        // treated as not handled.
        default:
            return FALSE;
        }
    }
    if (pResult != nullptr) {
        *pResult = lResult;
    }
    return TRUE;
}

// A subclassed window falls back to the procedure it had before, which keeps the control's own
// behaviour. Other windows go to the system default.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper != nullptr) {
        return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    }
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// Repeats the current message with its original parameters, so changes a handler made to its own
// arguments have no effect here. Outside a message it does nothing and returns 0.
LRESULT CWnd::Default() {
    const auto& stack = CurrentMessages();
    if (stack.empty()) {
        return 0;
    }
    // A copy is needed because the call below can send further messages, and growing the stack may
    // move its entries.
    MSG m = stack.back();
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

// The pointer refers into the stack, so it must not be kept beyond the current handler or across
// calls that may send messages.
const MSG* CWnd::GetCurrentMessage() {
    const auto& stack = CurrentMessages();
    return stack.empty() ? nullptr : &stack.back();
}

// A control gets the first chance to handle its own notification; only then is the command routed
// by ID through OnCmdMsg.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT nID = LOWORD(wParam);
    auto hWndCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    if (hWndCtrl == nullptr) {
        // Without a control handle the command came from a menu or an accelerator. The high word
        // then only tells those two apart, so it is replaced by the one code that command handlers
        // are registered under.
        nCode = CN_COMMAND;
    } else {
        CWnd* pChild = FromHandlePermanent(hWndCtrl);
        if (pChild != nullptr && pChild->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr)) {
            return TRUE;
        }
        // Routing goes by ID, so a control without one can't be matched. Its notification ends
        // here once the control itself has declined it.
        if (nID == 0) {
            return FALSE;
        }
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

// Follows the order of OnCommand: the sending control first, then this window's routing. OnWndMsg
// has already ruled out a null header.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
    auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    CWnd* pChild = FromHandlePermanent(pNMHDR->hwndFrom);
    if (pChild != nullptr &&
        pChild->OnChildNotify(WM_NOTIFY, static_cast<WPARAM>(pNMHDR->idFrom), lParam, pResult)) {
        return TRUE;
    }
    // OnCmdMsg takes a single code, so the message number travels in the high word and the
    // notification in the low word. NM_CLICK, which is -2, is cut to 0xFFFE and with WM_NOTIFY
    // (0x004E) gives 0x004EFFFE. The result pointer and header go along in the AFX_NOTIFY.
    AFX_NOTIFY notify{pResult, pNMHDR};
    return OnCmdMsg(static_cast<UINT>(pNMHDR->idFrom),
                    static_cast<int>(MAKELONG(static_cast<WORD>(pNMHDR->code), WM_NOTIFY)), &notify,
                    nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Lets a control handle a notification it sent to its parent. WM_REFLECT_BASE is added to the
// message number so that such entries in the control's map can't be confused with notifications
// from its own children, and the ID is 0 because the control is the target itself. The qualified
// OnCmdMsg call bypasses overrides that would route the notification elsewhere.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_COMMAND) {
        int code = static_cast<int>(
            MAKELONG(HIWORD(wParam), static_cast<WORD>(WM_REFLECT_BASE + WM_COMMAND)));
        return CCmdTarget::OnCmdMsg(0, code, nullptr, nullptr);
    }
    if (message == WM_NOTIFY) {
        auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
        // Gives the handler somewhere to write its result when the caller passed no pointer.
        LRESULT dummy = 0;
        AFX_NOTIFY notify{pResult != nullptr ? pResult : &dummy, pNMHDR};
        int code = static_cast<int>(MAKELONG(static_cast<WORD>(pNMHDR->code),
                                             static_cast<WORD>(WM_REFLECT_BASE + WM_NOTIFY)));
        return CCmdTarget::OnCmdMsg(0, code, &notify, nullptr);
    }
    return FALSE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

// Sends to each child before going down to that child's own children; with bDeep false it stops at
// the direct children.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) const {
    AfxWindowRecord* rec = AfxLookupWindow(m_hWnd);
    if (rec == nullptr) {
        return;
    }
    // A handler may create or destroy windows and so change the record's list during the loop. The
    // copy keeps the iteration valid, and the IsWindow test skips children that an earlier message
    // destroyed.
    std::vector<HWND> children = rec->children;
    for (HWND child : children) {
        if (!::IsWindow(child)) {
            continue;
        }
        ::SendMessage(child, message, wParam, lParam);
        if (bDeep) {
            // Looked up after the send, since the child may have been destroyed by the message and
            // then has no object to descend into.
            if (CWnd* c = FromHandle(child)) {
                c->SendMessageToDescendants(message, wParam, lParam, TRUE);
            }
        }
    }
}

CWnd* CWnd::GetParent() const {
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent) {
    return FromHandle(
        ::SetParent(m_hWnd, pWndNewParent != nullptr ? pWndNewParent->m_hWnd : nullptr));
}

// An owner set through SetOwner takes precedence; otherwise the parent serves as owner.
CWnd* CWnd::GetOwner() const {
    AfxWindowRecord* rec = AfxLookupWindow(m_hWnd);
    if (rec == nullptr) {
        return nullptr;
    }
    return FromHandle(rec->hWndOwner != nullptr ? rec->hWndOwner : ::GetParent(m_hWnd));
}

// The owner is kept as a handle in the window's record, so this has no effect before the window
// exists. Passing null brings back the parent as owner.
void CWnd::SetOwner(CWnd* pOwnerWnd) {
    if (AfxWindowRecord* rec = AfxLookupWindow(m_hWnd)) {
        rec->hWndOwner = pOwnerWnd != nullptr ? pOwnerWnd->m_hWnd : nullptr;
    }
}

// Climbs while the window has WS_CHILD, so a window without that style returns itself, even if it
// has a parent.
CWnd* CWnd::GetTopLevelParent() const {
    HWND h = m_hWnd;
    while (h != nullptr && (::GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD) != 0) {
        h = ::GetParent(h);
    }
    return FromHandle(h);
}

// Starts at the parent, so a frame never gets itself as the answer, and stops at the nearest
// frame.
CFrameWnd* CWnd::GetParentFrame() const {
    for (CWnd* p = GetParent(); p != nullptr; p = p->GetParent()) {
        if (CFrameWnd* f = p->AsFrameWnd()) {
            return f;
        }
    }
    return nullptr;
}

// Unlike GetParentFrame it starts with this window and keeps climbing, so the last frame found
// wins. For a view in a child frame inside a main frame, GetParentFrame gives the child frame and
// this gives the main frame.
CFrameWnd* CWnd::GetTopLevelFrame() const {
    CFrameWnd* result = const_cast<CWnd*>(this)->AsFrameWnd();
    for (CWnd* p = GetParent(); p != nullptr; p = p->GetParent()) {
        if (CFrameWnd* f = p->AsFrameWnd()) {
            result = f;
        }
    }
    return result;
}

CWnd* CWnd::GetWindow(UINT nCmd) const {
    return FromHandle(::GetWindow(m_hWnd, nCmd));
}

BOOL CWnd::IsChild(const CWnd* pWnd) const {
    return pWnd != nullptr && ::IsChild(m_hWnd, pWnd->m_hWnd);
}

CWnd* CWnd::GetDlgItem(int nID) const {
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}
int CWnd::GetDlgCtrlID() const {
    return ::GetDlgCtrlID(m_hWnd);
}

int CWnd::SetDlgCtrlID(int nID) {
    return static_cast<int>(::SetWindowLongPtr(m_hWnd, GWLP_ID, nID));
}

// Checks all direct children before going deeper, so a direct child with the ID wins over a
// grandchild under an earlier sibling. With bOnlyPerm, a match without a permanent object is
// passed over and the search goes on.
CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const {
    AfxWindowRecord* rec = AfxLookupWindow(m_hWnd);
    if (rec == nullptr) {
        return nullptr;
    }
    for (HWND child : rec->children) {
        AfxWindowRecord* c = AfxLookupWindow(child);
        if (c != nullptr && c->nID == static_cast<UINT>(nID)) {
            CWnd* w = bOnlyPerm ? FromHandlePermanent(child) : FromHandle(child);
            if (w != nullptr) {
                return w;
            }
        }
    }
    for (HWND child : rec->children) {
        // The descent uses FromHandle even when bOnlyPerm is set, because a permanent object may
        // sit below a window that has none.
        CWnd* c = FromHandle(child);
        if (CWnd* found = c != nullptr ? c->GetDescendantWindow(nID, bOnlyPerm) : nullptr) {
            return found;
        }
    }
    return nullptr;
}

CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}
CWnd* CWnd::SetFocus() {
    return FromHandle(::SetFocus(m_hWnd));
}
CWnd* CWnd::GetActiveWindow() {
    return FromHandle(::GetActiveWindow());
}

CWnd* CWnd::SetActiveWindow() {
    // Read before the activation below, since the caller expects the window that was active until
    // now.
    CWnd* old = GetActiveWindow();
    if (QWidget* w = GetQWidget()) {
        w->activateWindow();
    }
    return old;
}

void CWnd::SetForegroundWindow() {
    if (QWidget* w = GetQWidget()) {
        w->raise();
        w->activateWindow();
    }
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    return ::ShowWindow(m_hWnd, nCmdShow);
}
BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(m_hWnd);
}
BOOL CWnd::EnableWindow(BOOL bEnable) {
    return ::EnableWindow(m_hWnd, bEnable);
}
BOOL CWnd::IsWindowEnabled() const {
    return ::IsWindowEnabled(m_hWnd);
}
BOOL CWnd::IsWindow() const {
    return ::IsWindow(m_hWnd);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
    if (lpRect != nullptr) {
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                   lpRect->bottom - lpRect->top, bRepaint);
    }
}

// A null pWndInsertAfter means that the Z order stays as it is, so SWP_NOZORDER is added. Passing
// &wndTop also yields a zero handle but without the flag, and so moves the window to the top.
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    return ::SetWindowPos(m_hWnd, pWndInsertAfter != nullptr ? pWndInsertAfter->m_hWnd : nullptr, x,
                          y, cx, cy, pWndInsertAfter == nullptr ? (nFlags | SWP_NOZORDER) : nFlags);
}

void CWnd::GetWindowRect(LPRECT lpRect) const {
    ::GetWindowRect(m_hWnd, lpRect);
}
void CWnd::GetClientRect(LPRECT lpRect) const {
    ::GetClientRect(m_hWnd, lpRect);
}
void CWnd::ScreenToClient(LPPOINT lpPoint) const {
    ::ScreenToClient(m_hWnd, lpPoint);
}
void CWnd::ClientToScreen(LPPOINT lpPoint) const {
    ::ClientToScreen(m_hWnd, lpPoint);
}

// Relies on a RECT being laid out as two POINTs, left/top followed by right/bottom, so each corner
// can be converted in place. ClientToScreen does the same in the other direction.
void CWnd::ScreenToClient(LPRECT lpRect) const {
    auto* pts = reinterpret_cast<POINT*>(lpRect);
    ::ScreenToClient(m_hWnd, &pts[0]);
    ::ScreenToClient(m_hWnd, &pts[1]);
}

void CWnd::ClientToScreen(LPRECT lpRect) const {
    auto* pts = reinterpret_cast<POINT*>(lpRect);
    ::ClientToScreen(m_hWnd, &pts[0]);
    ::ClientToScreen(m_hWnd, &pts[1]);
}

// Centres over the given window, or else over the owner. If there is none, or it is hidden, the
// free area of the primary screen is used instead.
void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    QWidget* w = GetQWidget();
    if (w == nullptr) {
        return;
    }
    CWnd* owner = pAlternateOwner != nullptr ? pAlternateOwner : GetOwner();
    QRect area;
    if (owner != nullptr && owner->GetQWidget() != nullptr && owner->GetQWidget()->isVisible()) {
        CRect r;
        owner->GetWindowRect(&r);
        area = QRect(r.left, r.top, r.Width(), r.Height());
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
        area = s->availableGeometry();
    }
    CRect mine;
    GetWindowRect(&mine);
    // Half the spare width goes on the left: an area at 100 that is 800 wide puts a 300 wide
    // window at 100 + 250 = 350. A window larger than the area gets a negative offset and sticks
    // out on both sides.
    int x = area.left() + (area.width() - mine.Width()) / 2;
    int y = area.top() + (area.height() - mine.Height()) / 2;
    // The position so far is in screen coordinates, but a child is placed relative to its parent's
    // client area.
    if ((GetStyle() & WS_CHILD) != 0) {
        CPoint p(x, y);
        if (CWnd* parent = GetParent()) {
            parent->ScreenToClient(&p);
        }
        x = p.x;
        y = p.y;
    }
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::Invalidate(BOOL bErase) {
    ::InvalidateRect(m_hWnd, nullptr, bErase);
}
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) {
    ::InvalidateRect(m_hWnd, lpRect, bErase);
}
void CWnd::UpdateWindow() {
    ::UpdateWindow(m_hWnd);
}

// Invalidates before updating, so one call with both flags marks the area and paints it at once. A
// null rectangle covers the whole client area.
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, void*, UINT flags) {
    if (!::IsWindow(m_hWnd)) {
        return FALSE;
    }
    if ((flags & RDW_INVALIDATE) != 0) {
        ::InvalidateRect(m_hWnd, lpRectUpdate, (flags & RDW_ERASE) != 0);
    }
    if ((flags & RDW_UPDATENOW) != 0) {
        ::UpdateWindow(m_hWnd);
    }
    return TRUE;
}

void CWnd::SetRedraw(BOOL bRedraw) {
    // A message, so that a control can take it as the bracket around a bulk change.
    ::SendMessage(m_hWnd, WM_SETREDRAW, static_cast<WPARAM>(bRedraw), 0);
}

void CWnd::SetWindowText(LPCTSTR lpszString) {
    ::SetWindowText(m_hWnd, lpszString);
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const {
    return ::GetWindowText(m_hWnd, lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(CString& rString) const {
    int n = GetWindowTextLength();
    // The extra character leaves room for the terminator that the call writes. For \"Save\" the
    // length is 4 and the buffer 5; the call returns 4, and the resize drops the terminator and
    // any unused space.
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    int got = ::GetWindowText(m_hWnd, buf.data(), n + 1);
    buf.resize(static_cast<size_t>(got > 0 ? got : 0));
    rString = CString(std::move(buf));
}

int CWnd::GetWindowTextLength() const {
    return ::GetWindowTextLength(m_hWnd);
}

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) {
    ::SetWindowText(::GetDlgItem(m_hWnd, nID), lpszString);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
    // Emptied first, so a missing control leaves an empty string and not the caller's old text.
    rString.Empty();
    CWnd* item = GetDlgItem(nID);
    if (item == nullptr) {
        return 0;
    }
    item->GetWindowText(rString);
    return rString.GetLength();
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) {
    CString s;
    // The flag only decides how the same bits are shown: 4294967295 is written as -1 when signed.
    if (bSigned) {
        s.Format("%d", static_cast<int>(nValue));
    } else {
        s.Format("%u", nValue);
    }
    SetDlgItemText(nID, s);
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
    CString s;
    GetDlgItemText(nID, s);
    s.Trim();
    char* end = nullptr;
    long long v = std::strtoll(s.GetString(), &end, 10);
    // The whole trimmed text must be a number: \" 42 \" gives 42, while \"42px\" fails because
    // parsing stops at the p. Empty text needs its own test, since the parser also ends at the
    // terminator there. A negative number is accepted only with bSigned and comes back as its
    // unsigned bits, so -5 returns 4294967291.
    bool ok = !s.IsEmpty() && end != nullptr && *end == '\0' && (bSigned || v >= 0);
    if (lpTrans != nullptr) {
        *lpTrans = ok ? TRUE : FALSE;
    }
    // Failure also returns 0, so a caller who must tell it from a typed 0 has to pass lpTrans.
    return ok ? static_cast<UINT>(v) : 0;
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) {
    ::SendMessage(::GetDlgItem(m_hWnd, nIDButton), BM_SETCHECK, nCheck, 0);
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const {
    return static_cast<UINT>(::SendMessage(::GetDlgItem(m_hWnd, nIDButton), BM_GETCHECK, 0, 0));
}

// Treats the group as an unbroken run of IDs, both ends included. If nIDCheckButton lies outside
// the run, every button in it is cleared.
void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
        CheckDlgButton(id, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED);
    }
}

DWORD CWnd::GetStyle() const {
    return static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_STYLE));
}
DWORD CWnd::GetExStyle() const {
    return static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_EXSTYLE));
}

// Bits are removed before others are added, so a bit named in both ends up set: style 6, removing
// 3 and adding 1, gives 4 and then 5. FALSE means that the style was already as requested, and
// nothing is written.
BOOL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT) {
    auto style = static_cast<DWORD>(::GetWindowLongPtr(hWnd, GWL_STYLE));
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    if (style == newStyle) {
        return FALSE;
    }
    ::SetWindowLongPtr(hWnd, GWL_STYLE, static_cast<LONG_PTR>(newStyle));
    return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT) {
    DWORD style = GetExStyle();
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    if (style == newStyle) {
        return FALSE;
    }
    ::SetWindowLongPtr(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(newStyle));
    return TRUE;
}

// The style bit records the setting for code that reads window styles, while the widget needs its
// own switch before Qt delivers drops to it.
void CWnd::DragAcceptFiles(BOOL bAccept) {
    ModifyStyleEx(bAccept ? 0 : WS_EX_ACCEPTFILES, bAccept ? WS_EX_ACCEPTFILES : 0);
    if (QWidget* w = GetQWidget()) {
        w->setAcceptDrops(bAccept != FALSE);
    }
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
    return ::MessageBox(m_hWnd, lpszText, lpszCaption, nType);
}

QWidget* CWnd::GetQWidget() const {
    return AfxGetWidget(m_hWnd);
}
QWidget* CWnd::GetClientWidget() const {
    return AfxClientWidget(AfxLookupWindow(m_hWnd));
}

// The widget is stored in the window's record, so the call is ignored until the window exists. The
// same holds for AddInputWidget.
void CWnd::SetClientWidget(QWidget* pWidget) {
    if (AfxWindowRecord* rec = AfxLookupWindow(m_hWnd)) {
        rec->client = pWidget;
    }
}

void CWnd::AddInputWidget(QWidget* pWidget) {
    if (AfxWindowRecord* rec = AfxLookupWindow(m_hWnd)) {
        AfxBridgeInputWidget(rec, pWidget);
    }
}

// Like the plain handlers further down, this passes the current message on through Default, so a
// derived class that calls its base version gets the standard behaviour.
int CWnd::OnCreate(LPCREATESTRUCT) {
    return static_cast<int>(Default());
}
void CWnd::OnDestroy() {
    Default();
}

void CWnd::OnNcDestroy() {
    // Must come first, because the default processing still needs m_hWnd and the saved procedure,
    // both of which are cleared below.
    Default();
    if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd == this) {
        // The application ends with its main window.
        app->m_pMainWnd = nullptr;
        QCoreApplication::quit();
    }
    // Once detached, the object holds no handle, so its destructor won't try to destroy the window
    // a second time.
    Detach();
    m_pfnSuper = nullptr;
    // Has to stay last, since an override may delete the object and no member can be used after
    // that.
    PostNcDestroy();
}

void CWnd::OnClose() {
    Default();
}
void CWnd::OnPaint() {
    Default();
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint) {
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
// The arguments are not used: Default replays the stored message, so a derived class can't alter
// the point by passing a different one to this base version.
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
// The default's answer is returned because it decides whether the click activates the window and
// whether the click is then passed on.
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) {
    return static_cast<int>(Default());
}
void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}
void CWnd::OnDropFiles(HDROP) {
    Default();
}
