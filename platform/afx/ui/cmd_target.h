#pragma once

#include <cstring>

#include "afx/core/afx.h"
#include "afx/ui/messages.h"

class CCmdTarget;
class CCmdUI;
class CWnd;
class QAction;

// A message map handler in its stored form; the entry's signature says what it really is.
using AFX_PMSG = void (CCmdTarget::*)();

// Handler signatures the framework knows how to call.
enum AfxSig : UINT_PTR {
    AfxSig_end = 0,
    AfxSigCmd_v,        // void ()                      commands, control notifications
    AfxSigCmd_RANGE,    // void (UINT)                  command ranges
    AfxSigCmd_EX,       // BOOL (UINT)                  commands that may pass routing on
    AfxSigCmdUI,        // void (CCmdUI*)               command update
    AfxSigCmdUI_RANGE,  // void (CCmdUI*)               command update ranges
    AfxSigNotify_v,     // void (NMHDR*, LRESULT*)      notifications, reflected notifications
    AfxSigNotify_RANGE, // void (UINT, NMHDR*, LRESULT*)
    AfxSig_v_v_v,       // void ()                      WM_DESTROY, WM_CLOSE, WM_NCDESTROY, ...
    AfxSig_i_v_s,       // int (LPCREATESTRUCT)         WM_CREATE
    AfxSig_v_u_ii,      // void (UINT, int, int)        WM_SIZE
    AfxSig_v_W_p,       // void (CWnd*, CPoint)         WM_CONTEXTMENU
    AfxSig_v_uuu,       // void (UINT, UINT, UINT)      key messages
    AfxSig_v_W,         // void (CWnd*)                 WM_SETFOCUS, WM_KILLFOCUS
    AfxSig_v_u_p,       // void (UINT, CPoint)          mouse buttons and moves
    AfxSig_i_W_uu,      // int (CWnd*, UINT, UINT)      WM_MOUSEACTIVATE
    AfxSig_v_b_u,       // void (BOOL, UINT)            WM_SHOWWINDOW
    AfxSig_v_D,         // void (HDROP)                 WM_DROPFILES
    AfxSig_l_w_l,       // LRESULT (WPARAM, LPARAM)     ON_MESSAGE
    AfxSig_l_v_v,       // void ()                      reflected WM_COMMAND notifications
};

struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // window message, or WM_COMMAND / WM_NOTIFY (plus WM_REFLECT_BASE)
    UINT nCode;    // control or notification code, 16 bits
    UINT nID;      // control id, or first of a range
    UINT nLastID;  // last of a range
    UINT_PTR nSig; // AfxSig
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// What a WM_NOTIFY handler receives through OnCmdMsg's pExtra.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// Filled by OnCmdMsg instead of calling, when a caller only asks whether a handler exists.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    AFX_PMSG pmf;
};

// Converts a typed member function pointer of a class into the stored form. The first cast
// checks the handler's signature at compile time; the stored pointer is cast back to exactly
// this type before it is called.
template <class Fn>
AFX_PMSG AfxStorePmsg(Fn fn) {
    static_assert(sizeof(Fn) == sizeof(AFX_PMSG));
    AFX_PMSG stored;
    std::memcpy(&stored, &fn, sizeof stored);
    return stored;
}
template <class Fn>
Fn AfxLoadPmsg(AFX_PMSG stored) {
    static_assert(sizeof(Fn) == sizeof(AFX_PMSG));
    Fn fn;
    std::memcpy(&fn, &stored, sizeof fn);
    return fn;
}

#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;                                              \
                                                                                                   \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                            \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                              \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        using TheBaseClass = baseClass;                                                            \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                          \
    { 0, 0, 0, 0, AfxSig_end, nullptr }                                                            \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};  \
    return &messageMap;                                                                            \
    }

#define AFX_PMSG_OF(sigType, memberFxn)                                                            \
    AfxStorePmsg(static_cast<sigType>(                                                             \
        static_cast<AfxMemberOf_t<ThisClass, sigType>>(&ThisClass::memberFxn)))

// `void (CCmdTarget::*)(Args...)` -> `void (ThisClass::*)(Args...)`, for the signature check.
template <class C, class F>
struct AfxMemberOf;
template <class C, class R, class B, class... A>
struct AfxMemberOf<C, R (B::*)(A...)> {
    using type = R (C::*)(A...);
};
template <class C, class F>
using AfxMemberOf_t = typename AfxMemberOf<C, F>::type;

using AfxPmsgCmd_v = void (CCmdTarget::*)();
using AfxPmsgCmd_u = void (CCmdTarget::*)(UINT);
using AfxPmsgCmd_EX = BOOL (CCmdTarget::*)(UINT);
using AfxPmsgCmdUI = void (CCmdTarget::*)(CCmdUI*);
using AfxPmsgNotify = void (CCmdTarget::*)(NMHDR*, LRESULT*);
using AfxPmsgNotifyRange = void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*);
using AfxPmsg_i_s = int (CCmdTarget::*)(LPCREATESTRUCT);
using AfxPmsg_v_u_ii = void (CCmdTarget::*)(UINT, int, int);
using AfxPmsg_v_W_p = void (CCmdTarget::*)(CWnd*, CPoint);
using AfxPmsg_v_uuu = void (CCmdTarget::*)(UINT, UINT, UINT);
using AfxPmsg_v_W = void (CCmdTarget::*)(CWnd*);
using AfxPmsg_v_u_p = void (CCmdTarget::*)(UINT, CPoint);
using AfxPmsg_i_W_uu = int (CCmdTarget::*)(CWnd*, UINT, UINT);
using AfxPmsg_v_b_u = void (CCmdTarget::*)(BOOL, UINT);
using AfxPmsg_v_D = void (CCmdTarget::*)(HDROP);
using AfxPmsg_l_w_l = LRESULT (CCmdTarget::*)(WPARAM, LPARAM);

// Commands (menu items, tool bar buttons, accelerators, push buttons).
#define ON_COMMAND(id, memberFxn)                                                                  \
    {                                                                                              \
        WM_COMMAND,                                                                                \
        static_cast<WORD>(CN_COMMAND),                                                             \
        static_cast<UINT>(id),                                                                     \
        static_cast<UINT>(id),                                                                     \
        AfxSigCmd_v,                                                                               \
        AFX_PMSG_OF(AfxPmsgCmd_v, memberFxn)},
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                    \
    {WM_COMMAND,                                                                                   \
     static_cast<WORD>(CN_COMMAND),                                                                \
     static_cast<UINT>(id),                                                                        \
     static_cast<UINT>(idLast),                                                                    \
     AfxSigCmd_RANGE,                                                                              \
     AFX_PMSG_OF(AfxPmsgCmd_u, memberFxn)},
#define ON_COMMAND_EX(id, memberFxn)                                                               \
    {WM_COMMAND,                                                                                   \
     static_cast<WORD>(CN_COMMAND),                                                                \
     static_cast<UINT>(id),                                                                        \
     static_cast<UINT>(id),                                                                        \
     AfxSigCmd_EX,                                                                                 \
     AFX_PMSG_OF(AfxPmsgCmd_EX, memberFxn)},
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                        \
    {WM_COMMAND,                                                                                   \
     static_cast<WORD>(CN_UPDATE_COMMAND_UI),                                                      \
     static_cast<UINT>(id),                                                                        \
     static_cast<UINT>(id),                                                                        \
     AfxSigCmdUI,                                                                                  \
     AFX_PMSG_OF(AfxPmsgCmdUI, memberFxn)},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                          \
    {WM_COMMAND,                                                                                   \
     static_cast<WORD>(CN_UPDATE_COMMAND_UI),                                                      \
     static_cast<UINT>(id),                                                                        \
     static_cast<UINT>(idLast),                                                                    \
     AfxSigCmdUI_RANGE,                                                                            \
     AFX_PMSG_OF(AfxPmsgCmdUI, memberFxn)},

// Control notifications that arrive as WM_COMMAND.
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                     \
    {                                                                                              \
        WM_COMMAND,                                                                                \
        static_cast<WORD>(wNotifyCode),                                                            \
        static_cast<UINT>(id),                                                                     \
        static_cast<UINT>(id),                                                                     \
        AfxSigCmd_v,                                                                               \
        AFX_PMSG_OF(AfxPmsgCmd_v, memberFxn)},
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                                       \
    {WM_COMMAND,                                                                                   \
     static_cast<WORD>(wNotifyCode),                                                               \
     static_cast<UINT>(id),                                                                        \
     static_cast<UINT>(idLast),                                                                    \
     AfxSigCmd_RANGE,                                                                              \
     AFX_PMSG_OF(AfxPmsgCmd_u, memberFxn)},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)

// Notifications that arrive as WM_NOTIFY; the handler sets *pResult.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                      \
    {WM_NOTIFY,                                                                                    \
     static_cast<WORD>(wNotifyCode),                                                               \
     static_cast<UINT>(id),                                                                        \
     static_cast<UINT>(id),                                                                        \
     AfxSigNotify_v,                                                                               \
     AFX_PMSG_OF(AfxPmsgNotify, memberFxn)},
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                        \
    {WM_NOTIFY,                                                                                    \
     static_cast<WORD>(wNotifyCode),                                                               \
     static_cast<UINT>(id),                                                                        \
     static_cast<UINT>(idLast),                                                                    \
     AfxSigNotify_RANGE,                                                                           \
     AFX_PMSG_OF(AfxPmsgNotifyRange, memberFxn)},
// Notifications reflected to the control that sent them.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                                  \
    {WM_NOTIFY + WM_REFLECT_BASE,          static_cast<WORD>(wNotifyCode), 0, 0, AfxSigNotify_v,   \
     AFX_PMSG_OF(AfxPmsgNotify, memberFxn)},
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                                 \
    {WM_COMMAND + WM_REFLECT_BASE,        static_cast<WORD>(wNotifyCode), 0, 0, AfxSigCmd_v,       \
     AFX_PMSG_OF(AfxPmsgCmd_v, memberFxn)},
#define ON_EN_KILLFOCUS_REFLECT(memberFxn) ON_CONTROL_REFLECT(EN_KILLFOCUS, memberFxn)
#define ON_BN_CLICKED_REFLECT(memberFxn) ON_CONTROL_REFLECT(BN_CLICKED, memberFxn)

// Any message, handled as LRESULT (WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                                             \
    {static_cast<UINT>(message), 0, 0, 0, AfxSig_l_w_l, AFX_PMSG_OF(AfxPmsg_l_w_l, memberFxn)},

// Window messages with the conventional handler names.
#define ON_WM_CREATE() {WM_CREATE, 0, 0, 0, AfxSig_i_v_s, AFX_PMSG_OF(AfxPmsg_i_s, OnCreate)},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, AfxSig_v_v_v, AFX_PMSG_OF(AfxPmsgCmd_v, OnDestroy)},
#define ON_WM_NCDESTROY()                                                                          \
    {WM_NCDESTROY, 0, 0, 0, AfxSig_v_v_v, AFX_PMSG_OF(AfxPmsgCmd_v, OnNcDestroy)},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, AfxSig_v_v_v, AFX_PMSG_OF(AfxPmsgCmd_v, OnClose)},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, AfxSig_v_v_v, AFX_PMSG_OF(AfxPmsgCmd_v, OnPaint)},
#define ON_WM_SIZE() {WM_SIZE, 0, 0, 0, AfxSig_v_u_ii, AFX_PMSG_OF(AfxPmsg_v_u_ii, OnSize)},
#define ON_WM_CONTEXTMENU()                                                                        \
    {WM_CONTEXTMENU, 0, 0, 0, AfxSig_v_W_p, AFX_PMSG_OF(AfxPmsg_v_W_p, OnContextMenu)},
#define ON_WM_KEYDOWN() {WM_KEYDOWN, 0, 0, 0, AfxSig_v_uuu, AFX_PMSG_OF(AfxPmsg_v_uuu, OnKeyDown)},
#define ON_WM_KEYUP() {WM_KEYUP, 0, 0, 0, AfxSig_v_uuu, AFX_PMSG_OF(AfxPmsg_v_uuu, OnKeyUp)},
#define ON_WM_CHAR() {WM_CHAR, 0, 0, 0, AfxSig_v_uuu, AFX_PMSG_OF(AfxPmsg_v_uuu, OnChar)},
#define ON_WM_SYSKEYDOWN()                                                                         \
    {WM_SYSKEYDOWN, 0, 0, 0, AfxSig_v_uuu, AFX_PMSG_OF(AfxPmsg_v_uuu, OnSysKeyDown)},
#define ON_WM_SYSKEYUP()                                                                           \
    {WM_SYSKEYUP, 0, 0, 0, AfxSig_v_uuu, AFX_PMSG_OF(AfxPmsg_v_uuu, OnSysKeyUp)},
#define ON_WM_SETFOCUS() {WM_SETFOCUS, 0, 0, 0, AfxSig_v_W, AFX_PMSG_OF(AfxPmsg_v_W, OnSetFocus)},
#define ON_WM_KILLFOCUS()                                                                          \
    {WM_KILLFOCUS, 0, 0, 0, AfxSig_v_W, AFX_PMSG_OF(AfxPmsg_v_W, OnKillFocus)},
#define ON_WM_LBUTTONDOWN()                                                                        \
    {WM_LBUTTONDOWN, 0, 0, 0, AfxSig_v_u_p, AFX_PMSG_OF(AfxPmsg_v_u_p, OnLButtonDown)},
#define ON_WM_LBUTTONUP()                                                                          \
    {WM_LBUTTONUP, 0, 0, 0, AfxSig_v_u_p, AFX_PMSG_OF(AfxPmsg_v_u_p, OnLButtonUp)},
#define ON_WM_LBUTTONDBLCLK()                                                                      \
    {WM_LBUTTONDBLCLK, 0, 0, 0, AfxSig_v_u_p, AFX_PMSG_OF(AfxPmsg_v_u_p, OnLButtonDblClk)},
#define ON_WM_RBUTTONDOWN()                                                                        \
    {WM_RBUTTONDOWN, 0, 0, 0, AfxSig_v_u_p, AFX_PMSG_OF(AfxPmsg_v_u_p, OnRButtonDown)},
#define ON_WM_RBUTTONUP()                                                                          \
    {WM_RBUTTONUP, 0, 0, 0, AfxSig_v_u_p, AFX_PMSG_OF(AfxPmsg_v_u_p, OnRButtonUp)},
#define ON_WM_MOUSEMOVE()                                                                          \
    {WM_MOUSEMOVE, 0, 0, 0, AfxSig_v_u_p, AFX_PMSG_OF(AfxPmsg_v_u_p, OnMouseMove)},
#define ON_WM_MOUSEACTIVATE()                                                                      \
    {WM_MOUSEACTIVATE, 0, 0, 0, AfxSig_i_W_uu, AFX_PMSG_OF(AfxPmsg_i_W_uu, OnMouseActivate)},
#define ON_WM_SHOWWINDOW()                                                                         \
    {WM_SHOWWINDOW, 0, 0, 0, AfxSig_v_b_u, AFX_PMSG_OF(AfxPmsg_v_b_u, OnShowWindow)},
#define ON_WM_DROPFILES()                                                                          \
    {WM_DROPFILES, 0, 0, 0, AfxSig_v_D, AFX_PMSG_OF(AfxPmsg_v_D, OnDropFiles)},

// Every object that can receive commands. OnCmdMsg looks a command up in the message maps of the
// object's class and its bases; routing classes (frame, view, document, application) override it
// to offer the command to other targets as well.
class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // nCode is CN_COMMAND, CN_UPDATE_COMMAND_UI (pExtra is the CCmdUI*), a control notification
    // code, or MAKELONG(code, WM_NOTIFY) / MAKELONG(code, WM_REFLECT_BASE + msg) with an
    // AFX_NOTIFY in pExtra. With pHandlerInfo only the presence of a handler is reported.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    // Looks an entry up in one map chain; nullptr when none matches.
    static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* pMap, UINT nMsg, UINT nCode,
                                                    UINT nID);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // Calls a command handler entry; TRUE when the command counts as handled.
    static BOOL DispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, const AFX_MSGMAP_ENTRY* e,
                               void* pExtra);
};

// Command update: offered to the handlers of one command id, applied to the item (menu entry,
// tool bar button, control) the derived class stands for.
class CCmdUI {
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    UINT m_nIndexMax = 0;
    CWnd* m_pOther = nullptr;     // the control or bar the item lives in, if any
    QAction* m_pAction = nullptr; // the menu or tool bar action, if any
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCTSTR lpszText);
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks pTarget's routing for an update handler; without one, and when bDisableIfNoHndler,
    // an item whose command nobody handles is disabled.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

// Whether command nID is enabled as a menu item routed through pTarget would show it: by its
// update handler, else by whether anybody handles it.
BOOL AfxIsCommandEnabled(CCmdTarget* pTarget, UINT nID);

// Updates one action (menu item or tool bar button) through pTarget's routing.
void AfxUpdateActionCmdUI(QAction* pAction, UINT nID, CCmdTarget* pTarget,
                          BOOL bDisableIfNoHndler = TRUE);
