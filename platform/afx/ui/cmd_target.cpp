/*
 * Finds the handler for a command or notification in static message maps and calls it through the
 * signature stored beside it. OnCmdMsg turns an id and a packed code into a lookup key,
 * FindMessageEntry walks from the object's own map to those of its bases, and DispatchCmdMsg
 * restores the pointer's real type for the call. Menu and control updates take the same path:
 * CCmdUI::DoUpdate first offers the item to an update handler and, if none answers, may ask
 * whether the command has a handler at all.
 */
#include "afx/ui/cmd_target.h"

#include <QAction>

#include "afx/ui/qt_text.h"
#include "afx/ui/services.h"
#include "afx/ui/wnd.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

// The root of each map chain: the null base getter is what ends the walk in FindMessageEntry, and
// the table holds just the terminator.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* pMap, UINT nMsg, UINT nCode,
                                                     UINT nID) {
    for (; pMap != nullptr;
         pMap = pMap->pfnGetBaseMap != nullptr ? pMap->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->nSig != AfxSig_end; ++e) {
            // Single entries store the same id twice, so one range test serves both kinds: an
            // entry for 100 to 105 matches 103. The first match wins, so a derived class's entry
            // hides its base's.
            if (e->nMessage == nMsg && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID) {
                return e;
            }
        }
    }
    return nullptr;
}

BOOL CCmdTarget::DispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int, const AFX_MSGMAP_ENTRY* e,
                                void* pExtra) {
    // The cast must restore exactly the type that was stored, and nSig is the sole record of it. A
    // new signature needs a case here with the matching AfxPmsg type.
    switch (e->nSig) {
    case AfxSigCmd_v:
    case AfxSig_l_v_v:
        (pTarget->*AfxLoadPmsg<AfxPmsgCmd_v>(e->pfn))();
        return TRUE;
    case AfxSigCmd_RANGE:
        (pTarget->*AfxLoadPmsg<AfxPmsgCmd_u>(e->pfn))(nID);
        return TRUE;
    // The handler's own result decides: FALSE reports the command as not handled, so a routing
    // caller can offer it elsewhere.
    case AfxSigCmd_EX:
        return (pTarget->*AfxLoadPmsg<AfxPmsgCmd_EX>(e->pfn))(nID);
    case AfxSigCmdUI:
    case AfxSigCmdUI_RANGE: {
        auto* pCmdUI = static_cast<CCmdUI*>(pExtra);
        // Cleared before the call because one CCmdUI can pass through several handlers; a flag
        // left by an earlier one would make this handler seem to pass as well.
        pCmdUI->m_bContinueRouting = FALSE;
        (pTarget->*AfxLoadPmsg<AfxPmsgCmdUI>(e->pfn))(pCmdUI);
        return !pCmdUI->m_bContinueRouting;
    }
    case AfxSigNotify_v: {
        auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
        (pTarget->*AfxLoadPmsg<AfxPmsgNotify>(e->pfn))(notify->pNMHDR, notify->pResult);
        return TRUE;
    }
    case AfxSigNotify_RANGE: {
        auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
        (pTarget->*AfxLoadPmsg<AfxPmsgNotifyRange>(e->pfn))(nID, notify->pNMHDR, notify->pResult);
        return TRUE;
    }
    // Window message signatures are not called from here and count as not handled.
    default:
        return FALSE;
    }
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    UINT nMsg = WM_COMMAND;
    UINT code = static_cast<WORD>(nCode);
    // A high word carries the message: MAKELONG(code, WM_NOTIFY) gives nMsg WM_NOTIFY and the code
    // in the low 16 bits. The update code is excluded so that its own high bits are not read as a
    // message.
    if (nCode != CN_UPDATE_COMMAND_UI && HIWORD(static_cast<UINT>(nCode)) != 0) {
        nMsg = HIWORD(static_cast<UINT>(nCode));
    }
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), nMsg, code, nID);
    if (e == nullptr) {
        return FALSE;
    }
    // A query stops here, so asking about a command never runs it.
    if (pHandlerInfo != nullptr) {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pmf = e->pfn;
        return TRUE;
    }
    return DispatchCmdMsg(this, nID, nCode, e, pExtra);
}

void CCmdTarget::BeginWaitCursor() {
    AfxDoWaitCursor(1);
}
void CCmdTarget::EndWaitCursor() {
    AfxDoWaitCursor(-1);
}
void CCmdTarget::RestoreWaitCursor() {
    AfxDoWaitCursor(0);
}

void CCmdUI::Enable(BOOL bOn) {
    if (m_pAction != nullptr) {
        m_pAction->setEnabled(bOn != FALSE);
    } else if (m_pOther != nullptr) {
        m_pOther->EnableWindow(bOn);
    }
    // Set even when no item is attached: DoUpdate reads it to learn that a handler has made its
    // choice.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
    if (m_pAction != nullptr) {
        // An action is made checkable when it first needs a check mark; clearing the check leaves
        // that property as it was.
        if (nCheck != 0) {
            m_pAction->setCheckable(true);
        }
        m_pAction->setChecked(nCheck != 0);
    } else if (m_pOther != nullptr) {
        m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck), 0);
    }
}

void CCmdUI::SetRadio(BOOL bOn) {
    SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCTSTR lpszText) {
    if (m_pAction != nullptr) {
        m_pAction->setText(AfxToQString(lpszText));
    } else if (m_pOther != nullptr) {
        m_pOther->SetWindowText(lpszText);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    if (pTarget == nullptr) {
        return FALSE;
    }
    m_bEnableChanged = FALSE;
    BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // A handler may call Enable and then ContinueRouting, which returns FALSE here;
    // m_bEnableChanged keeps its choice from being overwritten.
    if (!handled && bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info{nullptr, nullptr};
        BOOL hasHandler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
        Enable(hasHandler);
    }
    return handled;
}

namespace {
// Records the state an update handler gives, touching no item.
class CEnabledCmdUI : public CCmdUI {
public:
    // Starts as TRUE so that a command whose update handler never calls Enable counts as enabled.
    BOOL m_bEnabled = TRUE;
    void Enable(BOOL bOn) override {
        m_bEnabled = bOn;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCTSTR) override {}
};
} // namespace

BOOL AfxIsCommandEnabled(CCmdTarget* pTarget, UINT nID) {
    if (pTarget == nullptr) {
        return FALSE;
    }
    CEnabledCmdUI state;
    state.m_nID = nID;
    // With TRUE, a command without an update handler still reaches the Enable override, carrying
    // whether a command handler exists.
    state.DoUpdate(pTarget, TRUE);
    return state.m_bEnabled;
}

void AfxUpdateActionCmdUI(QAction* pAction, UINT nID, CCmdTarget* pTarget,
                          BOOL bDisableIfNoHndler) {
    if (pAction == nullptr || pAction->isSeparator()) {
        return;
    }
    CCmdUI ui;
    ui.m_nID = nID;
    ui.m_pAction = pAction;
    ui.DoUpdate(pTarget, bDisableIfNoHndler);
}
