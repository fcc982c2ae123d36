/*
 * Implements the tree view control as a window class whose widget is a Qt tree view with a model
 * and item store behind it. CTreeCtrl keeps no tree data here: its methods fetch the widget from
 * the window handle, turn item handles into store nodes and act on the view or its model. In the
 * other direction, the widget listens to its own base class and sends label edits and selection
 * changes to the parent window as WM_NOTIFY, whose result decides whether a label edit may start
 * and whether its text is taken. The window procedure links window messages to the widget, and the
 * class has to be registered before a window of it can be created.
 */
#include "afx/ui/tree_ctrl.h"

#include <QApplication>
#include <QLineEdit>

#include "afx/ui/tree_ctrl_widget.h"
#include "afx/ui/window_api.h"
#include "afx/ui/window_internal.h"

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

namespace {

// Marks the line edits that NewLabelEditor makes, so that AfxIsTreeLabelEditFocused can recognise
// one from the focus widget alone, without knowing which tree it belongs to.
const char* const kLabelEditProperty = "afxTreeLabelEdit";

// The widget of a tree window: it turns the widget's events into the control's notifications
// to the parent window, and edits labels in an edit control window of its own.
class CTreeWindowWidget : public CTreeCtrlWidget, private CTreeCtrlListener {
public:
    // The widget is its own listener. The destructor takes it off again because the base class
    // destructor runs after this part of the object is gone and must not call into it.
    explicit CTreeWindowWidget(QWidget* parent) : CTreeCtrlWidget(parent) { SetListener(this); }
    ~CTreeWindowWidget() override { SetListener(nullptr); }

    // Works from the complete style word, both at creation and on a later change, so a bit that is
    // missing switches its feature off.
    void ApplyStyle(DWORD dwStyle) {
        SetTreeStyle((dwStyle & TVS_HASBUTTONS) != 0, (dwStyle & TVS_HASLINES) != 0,
                     (dwStyle & TVS_LINESATROOT) != 0, (dwStyle & TVS_EDITLABELS) != 0);
        setFrameShape((dwStyle & WS_BORDER) != 0 ? QFrame::StyledPanel : QFrame::NoFrame);
    }
    void Silence() { SetListener(nullptr); }

    // The editor is a real edit control window, a child of the tree with control id 1 (for a child
    // window the menu argument is the id), so GetEditControl can hand it out as a CEdit. It starts
    // with no size. If the window's widget is not a QLineEdit, the window is destroyed again and
    // the result is null.
    QLineEdit* NewLabelEditor(QWidget* parent) override {
        HWND hEdit = ::CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 0,
                                      0, Hwnd(), reinterpret_cast<HMENU>(1), nullptr, nullptr);
        auto* edit = qobject_cast<QLineEdit*>(AfxGetWidget(hEdit));
        if (edit == nullptr) {
            ::DestroyWindow(hEdit);
            return nullptr;
        }
        // The view places its editors on its viewport.
        edit->setParent(parent);
        edit->setProperty(kLabelEditProperty, true);
        return edit;
    }
    void SetEditorText(QLineEdit* editor, const std::string& text) override {
        ::SetWindowText(AfxWindowFromWidget(editor), text.c_str());
    }
    std::string EditorText(QLineEdit* editor) const override {
        const HWND hEdit = AfxWindowFromWidget(editor);
        // One character more than the text, for the terminating null that GetWindowText writes;
        // the resize to the returned count drops it again. For "abc" the buffer has 4 characters,
        // 3 are reported, and the string ends with length 3.
        std::string text(static_cast<size_t>(::GetWindowTextLength(hEdit)) + 1, '\0');
        text.resize(static_cast<size_t>(
            ::GetWindowText(hEdit, text.data(), static_cast<int>(text.size()))));
        return text;
    }
    bool IsEditorModified(QLineEdit* editor) const override {
        return ::SendMessage(AfxWindowFromWidget(editor), EM_GETMODIFY, 0, 0) != 0;
    }
    void DeleteLabelEditor(QWidget* editor) override {
        const HWND hEdit = AfxWindowFromWidget(editor);
        // Only an editor with a live window of its own is destroyed as a window. A handle equal to
        // the tree's own is refused, since destroying it would take the whole tree down; such an
        // editor is left to the base class.
        if (hEdit != nullptr && hEdit != Hwnd() && ::IsWindow(hEdit)) {
            // Qt may be delivering an event to the editor right now (a focus change ends the
            // edit): its widget must outlive that.
            AfxDispatchScope scope;
            ::DestroyWindow(hEdit);
        } else {
            CTreeCtrlWidget::DeleteLabelEditor(editor);
        }
    }

private:
    HWND Hwnd() const { return AfxWindowFromWidget(this); }

    // Fills in the common header and sends the notification synchronously, so buffers the caller
    // points to need to live only until this returns. hdr must be the first member of its
    // structure, because the parent gets its address and reads the whole structure from there.
    // Without a parent the answer is 0, which lets a label edit begin but refuses its text at the
    // end.
    LRESULT Notify(NMHDR& hdr, UINT nCode) {
        const HWND hWnd = Hwnd();
        const HWND hParent = ::GetParent(hWnd);
        if (hParent == nullptr) {
            return 0;
        }
        hdr.hwndFrom = hWnd;
        hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(hWnd));
        hdr.code = nCode;
        // Handlers may destroy windows, this one included, while Qt is inside the widget.
        AfxDispatchScope scope;
        return ::SendMessage(hParent, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
    }

    // A nonzero answer from the parent forbids the edit. The parent sees a local copy of the text,
    // so anything it writes there is dropped and the item stays as it was.
    bool OnTreeBeginLabelEdit(CTreeItemStore::Node* item) override {
        NMTVDISPINFO info{};
        std::string text(item->Text());
        info.item.mask = TVIF_HANDLE | TVIF_TEXT;
        info.item.hItem = CTreeItemStore::Handle(item);
        info.item.pszText = text.data();
        info.item.cchTextMax = static_cast<int>(text.size()) + 1;
        return Notify(info.hdr, TVN_BEGINLABELEDIT) == 0;
    }
    // A null text means the edit was cancelled: the mask then leaves out TVIF_TEXT and pszText is
    // null. Here a nonzero answer means yes, the reverse of the begin notification: the parent has
    // to accept the new text explicitly.
    bool OnTreeEndLabelEdit(CTreeItemStore::Node* item, const char* text) override {
        NMTVDISPINFO info{};
        std::string copy = text != nullptr ? text : "";
        info.item.mask = TVIF_HANDLE | (text != nullptr ? TVIF_TEXT : 0);
        info.item.hItem = CTreeItemStore::Handle(item);
        info.item.pszText = text != nullptr ? copy.data() : nullptr;
        info.item.cchTextMax = static_cast<int>(copy.size()) + 1;
        return Notify(info.hdr, TVN_ENDLABELEDIT) != 0;
    }
    // Either item may be null, when nothing was or nothing is now selected. The parent's answer is
    // ignored, as the change has already happened.
    void OnTreeSelChanged(HTREEITEM oldItem, HTREEITEM newItem, int action) override {
        NMTREEVIEW nm{};
        nm.action = static_cast<UINT>(action);
        nm.itemOld.mask = TVIF_HANDLE | TVIF_STATE;
        nm.itemOld.hItem = oldItem;
        nm.itemNew.mask = TVIF_HANDLE | TVIF_STATE;
        nm.itemNew.hItem = newItem;
        nm.itemNew.state = newItem != nullptr ? TVIS_SELECTED : 0;
        nm.itemNew.stateMask = TVIS_SELECTED;
        Notify(nm.hdr, TVN_SELCHANGED);
    }
};

// The cast gives null for a window whose widget is of another kind, so callers test the result
// before using it.
CTreeWindowWidget* TreeOf(HWND hWnd) {
    return dynamic_cast<CTreeWindowWidget*>(AfxGetWidget(hWnd));
}

QWidget* CreateTreeWidget(const CREATESTRUCT& cs, QWidget* pParent) {
    auto* tree = new CTreeWindowWidget(pParent);
    tree->ApplyStyle(static_cast<DWORD>(cs.style));
    return tree;
}

// The cases only add the tree's share of the work: each one breaks, and the message still goes on
// to DefWindowProc.
LRESULT TreeWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (CTreeWindowWidget* tree = TreeOf(hWnd)) {
        switch (nMsg) {
        case WM_CREATE:
            // Clicks land on the viewport; they are the tree window's mouse messages.
            AfxBridgeInputWidget(AfxLookupWindow(hWnd), tree->viewport());
            break;
        case WM_SETREDRAW:
            // A caller that stops drawing is about to fill the tree: its items are announced
            // to the view in blocks when drawing resumes.
            if (wParam == FALSE) {
                tree->Model().BeginFill();
            } else {
                tree->Model().EndFill();
            }
            break;
        case WM_STYLECHANGED:
            // wParam tells which style word changed; a change of the extended style has no effect
            // on the tree.
            if (static_cast<int>(wParam) == GWL_STYLE) {
                tree->ApplyStyle(reinterpret_cast<const STYLESTRUCT*>(lParam)->styleNew);
            }
            break;
        case WM_DESTROY:
            // A window on its way out notifies nobody.
            tree->Silence();
            // Must follow Silence: the open edit is cancelled without a TVN_ENDLABELEDIT going out
            // to the parent.
            tree->EndEditNow(true);
            break;
        default:
            break;
        }
    }
    return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
}

} // namespace

// A widget without the property gives an invalid variant, which reads as false, so other line
// edits do not count.
BOOL AfxIsTreeLabelEditFocused() {
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && focus->property(kLabelEditProperty).toBool();
}

// The initialiser of the static local runs once, on the first call, and registers the class then.
// Whoever needs the class name gets it here and so cannot be ahead of the registration.
LPCTSTR CTreeCtrl::GetTreeClassName() {
    static const char* const name = [] {
        WNDCLASS wc{};
        wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
        wc.lpfnWndProc = &TreeWndProc;
        wc.lpszClassName = WC_TREEVIEW;
        AfxRegisterWidgetClass(&wc, &CreateTreeWidget);
        return WC_TREEVIEW;
    }();
    return name;
}

// Templates may name the class before any tree object exists.
static const bool g_treeClassRegistered = (CTreeCtrl::GetTreeClassName(), true);

// Naming the flag has no effect at run time; it only counts as a use of a variable that nothing
// else reads.
CTreeCtrl::CTreeCtrl() {
    (void)g_treeClassRegistered;
}
CTreeCtrl::~CTreeCtrl() = default;

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(GetTreeClassName(), nullptr, dwStyle, rect, pParentWnd, nID);
}

// Looked up from the handle on each call instead of being stored, so no pointer is left behind
// when the window goes.
CTreeCtrlWidget* CTreeCtrl::GetTreeWidget() const {
    return TreeOf(m_hWnd);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
    CTreeCtrlWidget* w = GetTreeWidget();
    if (w == nullptr) {
        return nullptr;
    }
    CTreeItemStore& store = w->Model().Store();
    CTreeItemStore::Node* parent = store.FindParent(hParent);
    if (parent == nullptr) {
        return nullptr;
    }
    // Three cases are passed to InsertNode: null for the first place, a sibling to follow, or the
    // parent itself when neither applies. TVI_LAST ends up in the third case, and so does an item
    // that sits under a different parent.
    CTreeItemStore::Node* after = parent;
    if (hInsertAfter == TVI_FIRST) {
        after = nullptr;
    } else if (CTreeItemStore::Node* sibling = store.Find(hInsertAfter);
               sibling != nullptr && sibling->parent == parent) {
        after = sibling;
    }
    return CTreeItemStore::Handle(
        w->InsertNode(parent, after, lpszItem != nullptr ? lpszItem : ""));
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem) {
    CTreeCtrlWidget* w = GetTreeWidget();
    if (w == nullptr) {
        return FALSE;
    }
    // A null handle counts as the root, so passing on the null result of a failed search empties
    // the whole tree.
    if (hItem == TVI_ROOT || hItem == nullptr) {
        return DeleteAllItems();
    }
    CTreeItemStore::Node* node = w->Model().Store().Find(hItem);
    if (node == nullptr) {
        return FALSE;
    }
    w->DeleteNode(node);
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems() {
    CTreeCtrlWidget* w = GetTreeWidget();
    if (w == nullptr) {
        return FALSE;
    }
    w->DeleteAllNodes();
    return TRUE;
}

// Hiding is a matter of the view only: the node stays in the store, so GetCount still counts it
// and the sibling and child lookups still return it.
BOOL CTreeCtrl::SetItemHidden(HTREEITEM hItem, BOOL bHidden) {
    CTreeCtrlWidget* w = GetTreeWidget();
    CTreeItemStore::Node* node = w != nullptr ? w->Model().Store().Find(hItem) : nullptr;
    if (node == nullptr) {
        return FALSE;
    }
    const QModelIndex index = w->Model().IndexOf(node);
    // Comparing with FALSE makes any nonzero BOOL a plain true. The view is touched only when the
    // state really changes, which spares it needless layout work when many items are set in a row.
    if (w->isRowHidden(index.row(), index.parent()) != (bHidden != FALSE)) {
        w->setRowHidden(index.row(), index.parent(), bHidden != FALSE);
    }
    return TRUE;
}

// Reports the item's own flag; an item below a hidden parent is not hidden by this measure.
BOOL CTreeCtrl::IsItemHidden(HTREEITEM hItem) const {
    CTreeCtrlWidget* w = GetTreeWidget();
    CTreeItemStore::Node* node = w != nullptr ? w->Model().Store().Find(hItem) : nullptr;
    if (node == nullptr) {
        return FALSE;
    }
    const QModelIndex index = w->Model().IndexOf(node);
    return w->isRowHidden(index.row(), index.parent()) ? TRUE : FALSE;
}

// The first top-level item. The store's own root node is never given out as an item.
HTREEITEM CTreeCtrl::GetRootItem() const {
    return GetChildItem(TVI_ROOT);
}

// Uses FindParent rather than Find because TVI_ROOT is a valid argument here, standing for the
// level that holds the top-level items.
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const {
    CTreeCtrlWidget* w = GetTreeWidget();
    if (w == nullptr) {
        return nullptr;
    }
    CTreeItemStore::Node* node = w->Model().Store().FindParent(hItem);
    if (node == nullptr || node->children.empty()) {
        return nullptr;
    }
    return CTreeItemStore::Handle(node->children.front().get());
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const {
    CTreeCtrlWidget* w = GetTreeWidget();
    CTreeItemStore::Node* node = w != nullptr ? w->Model().Store().Find(hItem) : nullptr;
    if (node == nullptr) {
        return nullptr;
    }
    // A node's row is its index among its parent's children, so the neighbour is found without a
    // search. With three children, row 2 gives 3, which is not below 3, and the result is null.
    const auto next = static_cast<size_t>(node->row) + 1;
    return next < node->parent->children.size()
               ? CTreeItemStore::Handle(node->parent->children[next].get())
               : nullptr;
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM hItem) const {
    CTreeCtrlWidget* w = GetTreeWidget();
    CTreeItemStore::Node* node = w != nullptr ? w->Model().Store().Find(hItem) : nullptr;
    // Row 0 has to be caught here: the subtraction below is unsigned and would wrap round to a
    // huge index.
    if (node == nullptr || node->row == 0) {
        return nullptr;
    }
    return CTreeItemStore::Handle(node->parent->children[static_cast<size_t>(node->row) - 1].get());
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const {
    CTreeCtrlWidget* w = GetTreeWidget();
    CTreeItemStore::Node* node = w != nullptr ? w->Model().Store().Find(hItem) : nullptr;
    // Top-level items hang from the store's root, which is no item to the caller, so they report
    // no parent.
    if (node == nullptr || node->parent == w->Model().Store().Root()) {
        return nullptr;
    }
    return CTreeItemStore::Handle(node->parent);
}

HTREEITEM CTreeCtrl::GetSelectedItem() const {
    CTreeCtrlWidget* w = GetTreeWidget();
    return w != nullptr ? CTreeItemStore::Handle(w->Selected()) : nullptr;
}

// hItem is ignored for TVGN_ROOT and TVGN_CARET. Codes not listed give null, just like a search
// that finds nothing.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const {
    switch (nCode) {
    case TVGN_ROOT:
        return GetRootItem();
    case TVGN_NEXT:
        return GetNextSiblingItem(hItem);
    case TVGN_PREVIOUS:
        return GetPrevSiblingItem(hItem);
    case TVGN_PARENT:
        return GetParentItem(hItem);
    case TVGN_CHILD:
        return GetChildItem(hItem);
    case TVGN_CARET:
        return GetSelectedItem();
    default:
        return nullptr;
    }
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
    return GetChildItem(hItem) != nullptr;
}

UINT CTreeCtrl::GetCount() const {
    CTreeCtrlWidget* w = GetTreeWidget();
    return w != nullptr ? static_cast<UINT>(w->Model().Store().Count()) : 0;
}

// The state is put together from the view at each call and knows two bits only, selected and
// expanded. A selected and expanded item asked with TVIS_EXPANDED alone returns just that bit; an
// unknown handle returns 0.
UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const {
    CTreeCtrlWidget* w = GetTreeWidget();
    CTreeItemStore::Node* node = w != nullptr ? w->Model().Store().Find(hItem) : nullptr;
    if (node == nullptr) {
        return 0;
    }
    UINT state = 0;
    if (w->Selected() == node) {
        state |= TVIS_SELECTED;
    }
    if (w->isExpanded(w->ShownIndex(node))) {
        state |= TVIS_EXPANDED;
    }
    return state & nStateMask;
}

// Null clears the selection and succeeds, while an unknown handle fails and leaves the selection
// alone. TVC_UNKNOWN says that neither mouse nor keyboard made the change.
BOOL CTreeCtrl::SelectItem(HTREEITEM hItem) {
    CTreeCtrlWidget* w = GetTreeWidget();
    if (w == nullptr) {
        return FALSE;
    }
    if (hItem == nullptr) {
        w->SelectNode(nullptr, TVC_UNKNOWN);
        return TRUE;
    }
    CTreeItemStore::Node* node = w->Model().Store().Find(hItem);
    if (node == nullptr) {
        return FALSE;
    }
    w->SelectNode(node, TVC_UNKNOWN);
    return TRUE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem) {
    CTreeCtrlWidget* w = GetTreeWidget();
    CTreeItemStore::Node* node = w != nullptr ? w->Model().Store().Find(hItem) : nullptr;
    if (node == nullptr) {
        return FALSE;
    }
    // Opens the ancestors from the nearest one up to the top level, but not the item itself. This
    // comes before the scrolling because a row inside a collapsed branch has no place to scroll
    // to.
    for (CTreeItemStore::Node* a = node->parent; a != w->Model().Store().Root(); a = a->parent) {
        w->ExpandNode(a, true);
    }
    w->scrollTo(w->ShownIndex(node));
    return TRUE;
}

// An unknown handle gives an empty string, which cannot be told from an item whose text is empty.
CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
    CTreeCtrlWidget* w = GetTreeWidget();
    CTreeItemStore::Node* node = w != nullptr ? w->Model().Store().Find(hItem) : nullptr;
    return node != nullptr ? CString(node->Text()) : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem) {
    CTreeCtrlWidget* w = GetTreeWidget();
    CTreeItemStore::Node* node = w != nullptr ? w->Model().Store().Find(hItem) : nullptr;
    if (node == nullptr) {
        return FALSE;
    }
    w->Model().SetItemText(node, lpszItem != nullptr ? lpszItem : "");
    return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode) {
    CTreeCtrlWidget* w = GetTreeWidget();
    CTreeItemStore::Node* node = w != nullptr ? w->Model().Store().Find(hItem) : nullptr;
    if (node == nullptr || node->children.empty()) {
        return FALSE;
    }
    const bool expanded = w->isExpanded(w->ShownIndex(node));
    // The low two bits hold the action, and flags above them are dropped: TVE_COLLAPSE with
    // TVE_COLLAPSERESET, 0x8001, becomes 1, a plain collapse that keeps the children. Only 0
    // reaches the default. An item already in the wanted state still gives TRUE.
    switch (nCode & 0x3) {
    case TVE_COLLAPSE:
        w->ExpandNode(node, false);
        break;
    case TVE_EXPAND:
        w->ExpandNode(node, true);
        break;
    case TVE_TOGGLE:
        w->ExpandNode(node, !expanded);
        break;
    default:
        return FALSE;
    }
    return TRUE;
}

// The unnamed argument, which asks for the text part only, is not used: the rectangle is the same
// either way.
BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL) const {
    CTreeCtrlWidget* w = GetTreeWidget();
    CTreeItemStore::Node* node = w != nullptr ? w->Model().Store().Find(hItem) : nullptr;
    if (node == nullptr || lpRect == nullptr) {
        return FALSE;
    }
    // visualRect counts from the viewport's corner, so the viewport's position is added to count
    // from the tree widget's. The rectangle is empty for an item in a collapsed branch, and
    // *lpRect is then left untouched. QRect's right and bottom are the last pixels inside, RECT's
    // the first outside, hence the + 1 below: left 10 and width 50 give right() 59 and a RECT
    // right of 60.
    const QRect r = w->visualRect(w->ShownIndex(node)).translated(w->viewport()->pos());
    if (r.isEmpty()) {
        return FALSE;
    }
    *lpRect = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return TRUE;
}

CEdit* CTreeCtrl::EditLabel(HTREEITEM hItem) {
    CTreeCtrlWidget* w = GetTreeWidget();
    CTreeItemStore::Node* node = w != nullptr ? w->Model().Store().Find(hItem) : nullptr;
    if (node == nullptr) {
        return nullptr;
    }
    w->EditNode(node);
    // Asks the tree afresh whether an editor is open, as the edit may not have started; the result
    // is then null.
    return GetEditControl();
}

CEdit* CTreeCtrl::GetEditControl() const {
    CTreeCtrlWidget* w = GetTreeWidget();
    if (w == nullptr || w->Editor() == nullptr) {
        return nullptr;
    }
    return DYNAMIC_DOWNCAST(CEdit, CWnd::FromHandle(AfxWindowFromWidget(w->Editor())));
}

// FALSE means that no label was being edited, not that the text was refused.
BOOL CTreeCtrl::EndEditLabelNow(BOOL bCancel) {
    CTreeCtrlWidget* w = GetTreeWidget();
    if (w == nullptr || w->Editor() == nullptr) {
        return FALSE;
    }
    w->EndEditNow(bCancel != FALSE);
    return TRUE;
}
