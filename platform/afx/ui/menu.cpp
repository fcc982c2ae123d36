/*
 * Keeps Qt menus behind HMENU handles and lets CMenu objects work on them. A handle is a key into
 * one process-wide table: the key finds a record, the record holds the QMenu, and the Qt actions
 * carry their command ids as properties. Menus enter the table when created or built from a
 * template, and leave it with everything below them in DestroyMenu. TrackPopupMenu joins the
 * parts: it updates the items through command routing, shows the menu and turns the chosen action
 * into a command id. The table has no lock, so calls must stay on the GUI thread.
 */
#include "afx/ui/menu.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <memory>
#include <optional>
#include <unordered_map>

#include "afx/ui/frame_wnd.h"
#include "afx/ui/qt_text.h"
#include "afx/ui/test_seams.h"
#include "afx/ui/window_api.h"

namespace {

struct MenuRecord {
    // Turns null by itself when Qt deletes the menu, which is how Lookup recognises a stale handle
    // whose record is still in the table.
    QPointer<QMenu> menu;
    // Null for a top-level menu. Unregister follows this link to find sub-menus, and DestroyMenu
    // uses it to decide whether the QMenu is its own to delete.
    HMENU hParent = nullptr;
    // Made on demand by FromHandle and owned by the record, so it dies with the menu's
    // registration.
    std::unique_ptr<CMenu> temporary;
    // The CMenu that created or attached the handle; not owned. FromHandle prefers it to the
    // temporary one.
    CMenu* permanent = nullptr;
};

struct MenuTable {
    std::unordered_map<std::uintptr_t, MenuRecord> menus;
    // Grows by 4 for each menu and does not step back, so a destroyed menu's handle is not given
    // to a later one: the first is 0x20000, the next 0x20004.
    std::uintptr_t nNext = 0x20000;
};

MenuTable& Menus() {
    static MenuTable* table = new MenuTable; // outlives static destructors
    return *table;
}

const char* const kHandleProperty = "afxHmenu";
const char* const kIdProperty = "afxCommandId";

// Returns null for a null, unknown or stale handle. The record's address survives later insertions
// into the map, but not Unregister, so copy what is needed before calling that.
MenuRecord* Lookup(HMENU hMenu) {
    auto it = Menus().menus.find(reinterpret_cast<std::uintptr_t>(hMenu));
    if (it == Menus().menus.end() || it->second.menu.isNull()) {
        return nullptr;
    }
    return &it->second;
}

HMENU Register(QMenu* menu, HMENU hParent) {
    auto& table = Menus();
    auto key = table.nNext;
    table.nNext += 4;
    MenuRecord& rec = table.menus[key];
    rec.menu = menu;
    rec.hParent = hParent;
    // The way back from a QMenu to its handle; HandleOf, and through it GetSubMenu, depends on
    // this property.
    menu->setProperty(kHandleProperty, QVariant::fromValue<qulonglong>(key));
    return reinterpret_cast<HMENU>(key);
}

HMENU HandleOf(const QMenu* menu) {
    if (menu == nullptr) {
        return nullptr;
    }
    // A menu that was not registered has no such property; the value then reads as 0 and the
    // result is a null handle.
    return reinterpret_cast<HMENU>(
        static_cast<std::uintptr_t>(menu->property(kHandleProperty).toULongLong()));
}

// Removes the records of hMenu and of every menu below it.
void Unregister(HMENU hMenu) {
    auto& table = Menus();
    std::vector<std::uintptr_t> doomed{reinterpret_cast<std::uintptr_t>(hMenu)};
    // The list grows while it is walked, so children found in one pass have their own children
    // looked up in a later one. Indexing is needed because push_back may move the elements.
    for (size_t i = 0; i < doomed.size(); ++i) {
        for (auto& [key, rec] : table.menus) {
            if (reinterpret_cast<std::uintptr_t>(rec.hParent) == doomed[i]) {
                doomed.push_back(key);
            }
        }
    }
    for (auto key : doomed) {
        auto it = table.menus.find(key);
        if (it != table.menus.end()) {
            if (it->second.permanent != nullptr) {
                it->second.permanent->m_hMenu = nullptr;
            }
            // Clearing the handle first makes the temporary's destructor a no-op; otherwise its
            // DestroyMenu would come back into this table.
            if (it->second.temporary != nullptr) {
                it->second.temporary->m_hMenu = nullptr;
            }
            // Moved out so that the object is destroyed after its record has been erased, not
            // during the erase.
            std::unique_ptr<CMenu> temp = std::move(it->second.temporary);
            table.menus.erase(it);
        }
    }
}

QAction* FindAction(QMenu* menu, UINT nID, UINT nFlags) {
    const QList<QAction*> actions = menu->actions();
    // By position, separators and sub-menus count too and only this level is looked at. By
    // command, the search goes depth first through sub-menus and the first match wins; sub-menu
    // entries and separators themselves do not match.
    if ((nFlags & MF_BYPOSITION) != 0) {
        return nID < static_cast<UINT>(actions.size()) ? actions[static_cast<int>(nID)] : nullptr;
    }
    for (QAction* a : actions) {
        if (AfxActionCommandId(a) == nID && a->menu() == nullptr && !a->isSeparator()) {
            return a;
        }
        if (a->menu() != nullptr) {
            if (QAction* inner = FindAction(a->menu(), nID, nFlags)) {
                return inner;
            }
        }
    }
    return nullptr;
}

// Builds one menu level from the flat item list. The index is shared with the recursive calls, so
// the caller resumes after the last item the sub-menu consumed. Take popup File, New, Exit with
// MF_END, popup Help with MF_END, About with MF_END: File's call takes items 1 and 2 and returns
// with i = 3, Help's call takes item 4, and Help's own MF_END then closes the top level.
void AddItems(QMenu* menu, HMENU hMenu, std::span<const AFX_MENUITEM> items, size_t& i) {
    while (i < items.size()) {
        const AFX_MENUITEM& item = items[i++];
        // An entry that is nothing but MF_END closes the level without adding an item.
        const bool marker = item.nFlags == MF_END && item.lpszText == nullptr && item.nID == 0;
        if (marker) {
            return;
        }
        if ((item.nFlags & MF_SEPARATOR) != 0) {
            menu->addSeparator();
        } else if ((item.nFlags & MF_POPUP) != 0) {
            auto* sub = new QMenu(AfxToQString(item.lpszText), menu);
            HMENU hSub = Register(sub, hMenu);
            menu->addMenu(sub);
            // The items of the sub-menu follow it; MF_END on the sub-menu itself only says
            // that it is the last entry of this level.
            AddItems(sub, hSub, items, i);
        } else {
            QAction* a = menu->addAction(AfxToQString(item.lpszText));
            AfxSetActionCommandId(a, item.nID);
            a->setEnabled((item.nFlags & (MF_GRAYED | MF_DISABLED)) == 0);
            if ((item.nFlags & MF_CHECKED) != 0) {
                a->setCheckable(true);
                a->setChecked(true);
            }
        }
        if ((item.nFlags & MF_END) != 0) {
            return;
        }
    }
}

} // namespace

UINT AfxActionCommandId(const QAction* pAction) {
    return pAction == nullptr ? 0 : pAction->property(kIdProperty).toUInt();
}

void AfxSetActionCommandId(QAction* pAction, UINT nID) {
    pAction->setProperty(kIdProperty, nID);
}

// Skips actions with id 0, since there is no command to route for them.
void AfxUpdateMenuCmdUI(QMenu* pMenu, CCmdTarget* pTarget) {
    if (pMenu == nullptr || pTarget == nullptr) {
        return;
    }
    for (QAction* a : pMenu->actions()) {
        const UINT nID = AfxActionCommandId(a);
        if (a->menu() == nullptr && !a->isSeparator() && nID != 0) {
            AfxUpdateActionCmdUI(a, nID, pTarget, TRUE);
        }
    }
}

QMenu* AfxGetMenuWidget(HMENU hMenu) {
    MenuRecord* rec = Lookup(hMenu);
    return rec == nullptr ? nullptr : rec->menu.data();
}

BOOL IsMenu(HMENU hMenu) {
    return Lookup(hMenu) != nullptr;
}

CMenu::~CMenu() {
    DestroyMenu();
}

QMenu* CMenu::GetQMenu() const {
    return AfxGetMenuWidget(m_hMenu);
}

BOOL CMenu::LoadMenu(UINT nIDResource) {
    return LoadMenuIndirect(AfxFindMenuTemplate(nIDResource));
}

BOOL CMenu::LoadMenuIndirect(const AFX_MENU_TEMPLATE* pTemplate) {
    if (pTemplate == nullptr || !CreateMenu()) {
        return FALSE;
    }
    size_t i = 0;
    // AddItems returns at an MF_END, so it may stop before the list is used up; the remaining
    // entries are then added to the same top level. Each call consumes at least one entry, so the
    // loop ends.
    while (i < pTemplate->items.size()) {
        AddItems(GetQMenu(), m_hMenu, pTemplate->items, i);
    }
    return TRUE;
}

BOOL CMenu::CreateMenu() {
    // Tests the stored value, not whether the menu is alive: a stale handle also blocks creation
    // until DestroyMenu or Detach clears it.
    if (m_hMenu != nullptr) {
        return FALSE;
    }
    m_hMenu = Register(new QMenu, nullptr);
    Lookup(m_hMenu)->permanent = this;
    return TRUE;
}

BOOL CMenu::CreatePopupMenu() {
    return CreateMenu();
}

BOOL CMenu::DestroyMenu() {
    MenuRecord* rec = Lookup(m_hMenu);
    if (rec == nullptr) {
        m_hMenu = nullptr;
        return FALSE;
    }
    HMENU h = m_hMenu;
    // Copied along with the parent test, because Unregister erases the record that rec points to.
    QPointer<QMenu> menu = rec->menu;
    // A sub-menu's QMenu is a Qt child of the menu holding it and is left for that parent to
    // delete; only its handles go.
    const bool topLevel = rec->hParent == nullptr;
    Unregister(h);
    m_hMenu = nullptr;
    if (topLevel && menu != nullptr) {
        // A menu may be destroyed from inside one of its own signals.
        menu->deleteLater();
        menu->hide();
    }
    return TRUE;
}

BOOL CMenu::Attach(HMENU hMenu) {
    MenuRecord* rec = Lookup(hMenu);
    if (rec == nullptr || m_hMenu != nullptr) {
        return FALSE;
    }
    rec->permanent = this;
    m_hMenu = hMenu;
    return TRUE;
}

// Gives up the menu without destroying it. The destructor then has nothing to destroy, so the
// receiver of the handle becomes responsible for it.
HMENU CMenu::Detach() {
    HMENU h = m_hMenu;
    if (MenuRecord* rec = Lookup(h); rec != nullptr && rec->permanent == this) {
        rec->permanent = nullptr;
    }
    m_hMenu = nullptr;
    return h;
}

CMenu* CMenu::FromHandle(HMENU hMenu) {
    MenuRecord* rec = Lookup(hMenu);
    if (rec == nullptr) {
        return nullptr;
    }
    if (rec->permanent != nullptr) {
        return rec->permanent;
    }
    // Repeated calls return the same object. The menu owns it, so callers must not delete it or
    // keep it beyond the menu's life.
    if (rec->temporary == nullptr) {
        rec->temporary = std::make_unique<CMenu>();
        rec->temporary->m_hMenu = hMenu;
    }
    return rec->temporary.get();
}

CMenu* CMenu::GetSubMenu(int nPos) const {
    QMenu* menu = GetQMenu();
    if (menu == nullptr || nPos < 0 || nPos >= menu->actions().size()) {
        return nullptr;
    }
    // An ordinary item has no menu, which gives a null handle and so a null result.
    return FromHandle(HandleOf(menu->actions()[nPos]->menu()));
}

UINT CMenu::GetMenuItemCount() const {
    QMenu* menu = GetQMenu();
    return menu == nullptr ? static_cast<UINT>(-1) : static_cast<UINT>(menu->actions().size());
}

UINT CMenu::GetMenuItemID(int nPos) const {
    QMenu* menu = GetQMenu();
    if (menu == nullptr || nPos < 0 || nPos >= menu->actions().size()) {
        return 0;
    }
    QAction* a = menu->actions()[nPos];
    // A sub-menu gives 0xFFFFFFFF, while a separator gives 0, the same as a position out of range.
    return a->menu() != nullptr ? static_cast<UINT>(-1) : AfxActionCommandId(a);
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
    rString.Empty();
    QMenu* menu = GetQMenu();
    QAction* a = menu == nullptr ? nullptr : FindAction(menu, nIDItem, nFlags);
    if (a == nullptr) {
        return 0;
    }
    rString = AfxFromQString(a->menu() != nullptr ? a->menu()->title() : a->text());
    return rString.GetLength();
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
    QMenu* menu = GetQMenu();
    if (menu == nullptr) {
        return FALSE;
    }
    if ((nFlags & MF_SEPARATOR) != 0) {
        menu->addSeparator();
        return TRUE;
    }
    if ((nFlags & MF_POPUP) != 0) {
        // With MF_POPUP the id argument carries the handle of the sub-menu.
        MenuRecord* sub = Lookup(reinterpret_cast<HMENU>(nIDNewItem));
        if (sub == nullptr || sub->menu == nullptr) {
            return FALSE;
        }
        sub->menu->setTitle(AfxToQString(lpszNewItem));
        // The flags are passed on because setParent would otherwise reset them and the menu would
        // stop being a popup window.
        sub->menu->setParent(menu, sub->menu->windowFlags());
        // From here on the sub-menu's handle is removed together with this menu's.
        sub->hParent = m_hMenu;
        menu->addMenu(sub->menu);
        return TRUE;
    }
    QAction* a = menu->addAction(AfxToQString(lpszNewItem));
    AfxSetActionCommandId(a, static_cast<UINT>(nIDNewItem));
    a->setEnabled((nFlags & (MF_GRAYED | MF_DISABLED)) == 0);
    return TRUE;
}

// nEnable carries both the lookup mode (MF_BYPOSITION or by command) and the new state. The result
// is the state before the call, or 0xFFFFFFFF if there is no such item.
UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
    QMenu* menu = GetQMenu();
    QAction* a = menu == nullptr ? nullptr : FindAction(menu, nIDEnableItem, nEnable);
    if (a == nullptr) {
        return static_cast<UINT>(-1);
    }
    const UINT previous = a->isEnabled() ? MF_ENABLED : MF_GRAYED;
    a->setEnabled((nEnable & (MF_GRAYED | MF_DISABLED)) == 0);
    return previous;
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
    QMenu* menu = GetQMenu();
    QAction* a = menu == nullptr ? nullptr : FindAction(menu, nIDCheckItem, nCheck);
    if (a == nullptr) {
        return static_cast<UINT>(-1);
    }
    const UINT previous = a->isChecked() ? MF_CHECKED : MF_UNCHECKED;
    // Must come before setChecked, as in Qt only a checkable action can hold a check mark.
    a->setCheckable(true);
    a->setChecked((nCheck & MF_CHECKED) != 0);
    return previous;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT) {
    QPointer<QMenu> menu = GetQMenu();
    if (menu == nullptr) {
        return FALSE;
    }
    // The menu runs its own event loop, in which the window may be destroyed. The callbacks
    // therefore keep the handle and look the window up again each time.
    const HWND hWnd = pWnd != nullptr ? pWnd->GetSafeHwnd() : nullptr;
    CCmdTarget* pTarget = nullptr;
    if (pWnd != nullptr) {
        CFrameWnd* pFrame =
            pWnd->AsFrameWnd() != nullptr ? pWnd->AsFrameWnd() : pWnd->GetParentFrame();
        // The frame is preferred, so that updates take its route through the active view; a window
        // without a frame answers for itself.
        pTarget = pFrame != nullptr ? static_cast<CCmdTarget*>(pFrame) : pWnd;
    }
    AfxUpdateMenuCmdUI(menu, pTarget);
    // Sub-menus are updated as they open.
    QList<QMetaObject::Connection> connections;
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu()) {
            connections.push_back(QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, hWnd] {
                if (CWnd* w = CWnd::FromHandlePermanent(hWnd)) {
                    CFrameWnd* f =
                        w->AsFrameWnd() != nullptr ? w->AsFrameWnd() : w->GetParentFrame();
                    AfxUpdateMenuCmdUI(sub, f != nullptr ? static_cast<CCmdTarget*>(f) : w);
                }
            }));
        }
    }
    // Fly-by help for the items, "Ready" again when the menu has gone.
    auto showPrompt = [hWnd](UINT nID) {
        if (CWnd* w = CWnd::FromHandlePermanent(hWnd)) {
            CFrameWnd* f = w->AsFrameWnd() != nullptr ? w->AsFrameWnd() : w->GetParentFrame();
            if (f != nullptr) {
                f->SetMessageText(nID);
            }
        }
    };
    connections.push_back(QObject::connect(menu, &QMenu::hovered, menu, [showPrompt](QAction* a) {
        if (const UINT nID = AfxActionCommandId(a); nID != 0) {
            showPrompt(nID);
        }
    }));
    QPoint at(x, y);
    // With x = 500 and a menu 200 wide, right alignment gives a left edge of 300 and centring
    // gives 400.
    if ((nFlags & TPM_RIGHTALIGN) != 0) {
        at.rx() -= menu->sizeHint().width();
    } else if ((nFlags & TPM_CENTERALIGN) != 0) {
        at.rx() -= menu->sizeHint().width() / 2;
    }
    UINT nID = 0;
    std::optional<UINT> scripted;
    if (CAfxTestSeams* pSeams = AfxGetTestSeams()) {
        scripted = pSeams->OnPopupMenu(*this, at.x(), at.y());
    }
    // A test can supply the choice, in which case the menu is not shown. An id of 0 means nothing
    // was chosen.
    if (scripted.has_value()) {
        nID = *scripted;
    } else if (QAction* chosen = menu->exec(at); chosen != nullptr) {
        nID = AfxActionCommandId(chosen);
    }
    // The menu can be shown again, and connections left behind would add another set of handlers
    // every time.
    for (const auto& c : connections) {
        QObject::disconnect(c);
    }
    showPrompt(AFX_IDS_IDLEMESSAGE);
    if ((nFlags & TPM_RETURNCMD) != 0) {
        return static_cast<BOOL>(nID);
    }
    // Posted, not sent, so the command runs after this call has returned and the menu loop has
    // ended.
    if (nID != 0 && hWnd != nullptr && (nFlags & TPM_NONOTIFY) == 0) {
        ::PostMessage(hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), 0), 0);
    }
    return TRUE;
}
