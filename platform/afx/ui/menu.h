#pragma once

#include "afx/ui/resources.h"
#include "afx/ui/wnd.h"

class QAction;
class QMenu;

// TrackPopupMenu flags.
inline constexpr UINT TPM_LEFTBUTTON = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_CENTERALIGN = 0x0004;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_TOPALIGN = 0x0000;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

// A menu handle stands for a Qt menu kept in a table of its own; sub-menus have handles too and
// go with the menu that holds them. A handle of a destroyed menu is stale, never dangling.
class CMenu : public CObject {
public:
    HMENU m_hMenu = nullptr;

    CMenu() = default;
    // Destroys the menu still attached, as the class library's menu object does.
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }

    // Builds the menu of resource nIDResource, found through the resource modules.
    BOOL LoadMenu(UINT nIDResource);
    BOOL LoadMenuIndirect(const AFX_MENU_TEMPLATE* pTemplate);
    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL DestroyMenu();
    BOOL Attach(HMENU hMenu);
    HMENU Detach();
    // The object of a menu handle: a temporary one owned by the menu when none is attached.
    static CMenu* FromHandle(HMENU hMenu);

    CMenu* GetSubMenu(int nPos) const;
    UINT GetMenuItemCount() const;
    UINT GetMenuItemID(int nPos) const;
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);

    // Shows the menu at (x, y) in screen coordinates and waits for the choice. The items are
    // updated through pWnd's command routing first; the chosen command is posted to pWnd as
    // WM_COMMAND, or returned with TPM_RETURNCMD.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);

    QMenu* GetQMenu() const;
};

QMenu* AfxGetMenuWidget(HMENU hMenu);
BOOL IsMenu(HMENU hMenu);
// The command id of a menu or tool bar action (0 for separators and sub-menus).
UINT AfxActionCommandId(const QAction* pAction);
void AfxSetActionCommandId(QAction* pAction, UINT nID);
// Runs the command-update handlers of a menu's items (not its sub-menus) through pTarget.
void AfxUpdateMenuCmdUI(QMenu* pMenu, CCmdTarget* pTarget);
