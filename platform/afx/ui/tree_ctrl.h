#pragma once

#include "afx/ui/controls.h"
#include "afx/ui/tree_item_store.h"

class CTreeCtrlWidget;

// Tree control styles.
inline constexpr DWORD TVS_HASBUTTONS = 0x0001;
inline constexpr DWORD TVS_HASLINES = 0x0002;
inline constexpr DWORD TVS_LINESATROOT = 0x0004;
inline constexpr DWORD TVS_EDITLABELS = 0x0008;
inline constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
inline constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;

// Expand codes.
inline constexpr UINT TVE_COLLAPSE = 0x0001;
inline constexpr UINT TVE_EXPAND = 0x0002;
inline constexpr UINT TVE_TOGGLE = 0x0003;

// GetNextItem relations.
inline constexpr UINT TVGN_ROOT = 0x0000;
inline constexpr UINT TVGN_NEXT = 0x0001;
inline constexpr UINT TVGN_PREVIOUS = 0x0002;
inline constexpr UINT TVGN_PARENT = 0x0003;
inline constexpr UINT TVGN_CHILD = 0x0004;
inline constexpr UINT TVGN_CARET = 0x0009;

// Item fields and states.
inline constexpr UINT TVIF_TEXT = 0x0001;
inline constexpr UINT TVIF_STATE = 0x0008;
inline constexpr UINT TVIF_HANDLE = 0x0010;
inline constexpr UINT TVIS_SELECTED = 0x0002;
inline constexpr UINT TVIS_EXPANDED = 0x0020;

// How a selection changed.
inline constexpr UINT TVC_UNKNOWN = 0x0000;
inline constexpr UINT TVC_BYMOUSE = 0x0001;
inline constexpr UINT TVC_BYKEYBOARD = 0x0002;

struct TVITEM {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
};
using LPTVITEM = TVITEM*;

struct NMTREEVIEW {
    NMHDR hdr;
    UINT action;
    TVITEM itemOld;
    TVITEM itemNew;
    POINT ptDrag;
};
using LPNMTREEVIEW = NMTREEVIEW*;

struct NMTVDISPINFO {
    NMHDR hdr;
    TVITEM item;
};
using LPNMTVDISPINFO = NMTVDISPINFO*;

inline constexpr const char* WC_TREEVIEW = "SysTreeView32";

// A tree of labelled items on a window of class "SysTreeView32". It tells its parent through
// WM_NOTIFY: TVN_SELCHANGED when the selection moves (also when deleting the selected item
// makes the control choose another one; inserting never selects), TVN_BEGINLABELEDIT (a
// result of 1 refuses the edit) and TVN_ENDLABELEDIT (pszText null after a cancel; a non-zero
// result makes the control take the text). Editing starts with a slow second click on the
// selected item, F2 or EditLabel; Enter accepts and Escape cancels.
class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    CTreeCtrl();
    ~CTreeCtrl() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Inserts as the last child of hParent (TVI_ROOT for the top level), or after
    // hInsertAfter, or first with TVI_FIRST.
    HTREEITEM InsertItem(LPCTSTR lpszItem, HTREEITEM hParent = TVI_ROOT,
                         HTREEITEM hInsertAfter = TVI_LAST);
    BOOL DeleteItem(HTREEITEM hItem);
    BOOL DeleteAllItems();

    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM hItem) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const;
    HTREEITEM GetParentItem(HTREEITEM hItem) const;
    HTREEITEM GetSelectedItem() const;
    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const;
    BOOL ItemHasChildren(HTREEITEM hItem) const;
    UINT GetCount() const;
    UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const;

    BOOL SelectItem(HTREEITEM hItem);
    BOOL EnsureVisible(HTREEITEM hItem);
    CString GetItemText(HTREEITEM hItem) const;
    BOOL SetItemText(HTREEITEM hItem, LPCTSTR lpszItem);
    BOOL Expand(HTREEITEM hItem, UINT nCode);
    // Hides an item with everything below it, or shows it again; a hidden item keeps its place,
    // children and text, and the item functions above still find it.
    BOOL SetItemHidden(HTREEITEM hItem, BOOL bHidden);
    BOOL IsItemHidden(HTREEITEM hItem) const;
    BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;

    // Starts editing the label; the edit control, or null when the edit was refused.
    CEdit* EditLabel(HTREEITEM hItem);
    // The edit control of the running label edit, or null.
    CEdit* GetEditControl() const;
    // Ends the running label edit, as Escape (bCancel) or Enter does.
    BOOL EndEditLabelNow(BOOL bCancel);

    CTreeCtrlWidget* GetTreeWidget() const;
    // Registers the window class on first use.
    static LPCTSTR GetTreeClassName();
};

// TRUE while the keyboard focus is in the label editor of a tree control; the frame then leaves
// the keys to the editor instead of translating them as accelerators.
BOOL AfxIsTreeLabelEditFocused();
