/*
 * Mirrors the part table as a tree and makes its selection drive the rest of the window.
 * OnInitialUpdate builds the items from the document; they hold no model pointers, so parts are
 * found again by label or list position and rows by their position among siblings. OnSelchanged
 * stores the current part's name and switches the form, which then reads its data back through
 * this view. Renaming, adding and deleting go through the document's Edit() and are announced to
 * the other views. The filter hides items without removing them, so positions stay valid.
 */
#include "vok/views/tree_view.h"

#include <QLineEdit>
#include <string>
#include <strings.h>
#include <unordered_map>
#include <vector>

#include "afx/ui/qt_text.h"
#include "afx/ui/tree_ctrl_widget.h"
#include "vok/model/hint_from_changes.h"
#include "vok/model/undo_history.h"
#include "vok/model/vok_doc.h"
#include "vok/resources/resource.h"
#include "vok/views/form_view.h"
#include "vok/views/main_frame.h"
#include "vok/views/status_text.h"

// Labels are upper case while the part keeps its name as read, so a label is no exact key;
// FindPart allows for that by ignoring case.
CString VokPartLabel(const CString& name) {
    CString label = name;
    label.MakeUpper();
    return label;
}

IMPLEMENT_DYNCREATE(CVokTreeView, CTreeView)

BEGIN_MESSAGE_MAP(CVokTreeView, CTreeView)
ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelchanged)
ON_NOTIFY_REFLECT(TVN_BEGINLABELEDIT, OnBeginlabeledit)
ON_NOTIFY_REFLECT(TVN_ENDLABELEDIT, OnEndlabeledit)
ON_COMMAND(ID_VOK_NEW_PART, OnFileNewPart)
ON_COMMAND(ID_VOK_DELETE, OnEditDelete)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
ON_COMMAND(ID_VOK_PHYS_PROPS, OnPhysProps)
ON_UPDATE_COMMAND_UI(ID_VOK_PHYS_PROPS, OnUpdatePhysProps)
ON_WM_KEYUP()
END_MESSAGE_MAP()

namespace {

// TVS_EDITLABELS is what lets the user edit labels in place; OnBeginlabeledit then narrows it to
// parts and rows.
constexpr DWORD kTreeStyle =
    WS_CHILD | WS_VISIBLE | WS_VSCROLL | TVS_HASBUTTONS | TVS_HASLINES | TVS_EDITLABELS;
// OnSelchanged tells the two children of a part apart by this text, and ApplyChanges inserts the
// same two texts for a part that undo brings back, so the places must agree.
const char* const kHeaderLabel = "Header";
const char* const kPartRowsLabel = "Part Rows";

CVokMainFrame* theMainFrame() {
    return dynamic_cast<CVokMainFrame*>(AfxGetMainWnd());
}

CDocument* activeDocument() {
    CVokMainFrame* frame = theMainFrame();
    return frame != nullptr ? frame->GetActiveDocument() : nullptr;
}

} // namespace

CVokTreeView::CVokTreeView() = default;

CVokTreeView::~CVokTreeView() = default;

CDocument* CVokTreeView::GetDocument() const {
    return CTreeView::GetDocument();
}

CVokDoc* CVokTreeView::GetVokDoc() const {
    // Null when the view has no document or one of another class; callers test for it.
    return dynamic_cast<CVokDoc*>(CTreeView::GetDocument());
}

// The tree control paints itself.
void CVokTreeView::OnDraw(CDC*) {}

// Counts the ancestors: the file's item is 0, a part 1, Header and Part Rows 2, a row 3. No item
// gives 0 as well, so having no selection is handled like having the file's item selected.
int CVokTreeView::ItemLevel(HTREEITEM hItem) const {
    if (hItem == nullptr) {
        return 0;
    }
    const CTreeCtrl& tree = GetTreeCtrl();
    int level = 0;
    for (HTREEITEM parent = tree.GetParentItem(hItem); parent != nullptr;
         parent = tree.GetParentItem(parent)) {
        ++level;
    }
    return level;
}

int CVokTreeView::GetSelectedItemLevel() {
    return ItemLevel(GetTreeCtrl().GetSelectedItem());
}

// Climbs to the part from the part itself, one of its two children or a row. The file's item and a
// null item belong to no part and give null.
HTREEITEM CVokTreeView::PartItemOf(HTREEITEM hItem) const {
    const CTreeCtrl& tree = GetTreeCtrl();
    switch (ItemLevel(hItem)) {
    case 1:
        return hItem;
    case 2:
        return tree.GetParentItem(hItem);
    case 3:
        return tree.GetParentItem(tree.GetParentItem(hItem));
    default:
        return nullptr;
    }
}

// Depends on the order of insertion: Header is a part's first child and Part Rows the second. Code
// that builds a part item must keep that order.
HTREEITEM CVokTreeView::PartRowsItemOf(HTREEITEM hPart) const {
    if (hPart == nullptr) {
        return nullptr;
    }
    const CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM header = tree.GetChildItem(hPart);
    return header != nullptr ? tree.GetNextSiblingItem(header) : nullptr;
}

// The direct lookup comes first. The walk that ignores case follows because callers mostly pass a
// label: for a part named "Door" the tree gives "DOOR". Among names that differ just in case, the
// walk takes the first in list order.
CVokDocPartObj* CVokTreeView::FindPart(const CString& name) const {
    CVokDoc* doc = GetVokDoc();
    if (doc == nullptr) {
        return nullptr;
    }
    CVokNamedObj key(name);
    if (CVokDocPartObj* exact = VokAsPart(doc->m_partList.FindObj(&key, 0))) {
        return exact;
    }
    CObList* parts = doc->m_partList.GetList(0);
    for (POSITION pos = parts->GetHeadPosition(); pos != nullptr;) {
        CVokDocPartObj* part = VokAsPart(parts->GetNext(pos));
        if (part != nullptr && ::strcasecmp(part->GetName().GetString(), name.GetString()) == 0) {
            return part;
        }
    }
    return nullptr;
}

CVokDocPartObj* CVokTreeView::GetCurrentPartObj() {
    return FindPart(m_strCurrentPartName);
}

// Zero-based place among the siblings, which for a row item is also the row's index in its part.
// The root has no siblings to count and gives 0; a null item gives -1.
int CVokTreeView::GetItemPosition(HTREEITEM hItem) {
    if (hItem == nullptr) {
        return -1;
    }
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM parent = tree.GetParentItem(hItem);
    if (parent == nullptr) {
        return 0;
    }
    int position = 0;
    for (HTREEITEM child = tree.GetChildItem(parent); child != nullptr;
         child = tree.GetNextSiblingItem(child), ++position) {
        if (child == hItem) {
            return position;
        }
    }
    return -1;
}

// nForm 0 asks for the part's own item, 1 for its Header, 2 for Part Rows and 3 for the item of
// pRow. ChildAt answers null for a null parent or a negative index, so a part or row that is not
// found, or another form number, ends in null.
HTREEITEM CVokTreeView::FindModelItem(CVokDocPartObj* pPart, int nForm, CVokDocRowObj* pRow) const {
    // The part items stand in the part list's order, so the part is found by its place there:
    // a label is upper case, the name as read, and a pointer kept elsewhere may be of a part
    // deleted since.
    CVokDoc* doc = GetVokDoc();
    const CTreeCtrl& tree = GetTreeCtrl();
    const int index = pPart != nullptr && doc != nullptr
                          ? doc->m_partList.GetObjPosition(static_cast<CVokNamedObj*>(pPart), 0)
                          : -1;
    HTREEITEM partItem = ChildAt(tree.GetRootItem(), index);
    if (partItem == nullptr || nForm == 0) {
        return partItem;
    }
    if (nForm == 1) {
        return tree.GetChildItem(partItem);
    }
    if (nForm == 2) {
        return PartRowsItemOf(partItem);
    }
    // The rows' items stand in the part's row order.
    const int position = nForm == 3 && pRow != nullptr ? pPart->GetRowPosition(pRow) : -1;
    return ChildAt(PartRowsItemOf(partItem), position);
}

BOOL CVokTreeView::SelectModelItem(CVokDocPartObj* pPart, int nForm, CVokDocRowObj* pRow) {
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM target = FindModelItem(pPart, nForm, pRow);
    HTREEITEM partItem = target != nullptr ? PartItemOf(target) : nullptr;
    if (target == nullptr) {
        return FALSE;
    }
    tree.Expand(partItem, TVE_EXPAND);
    if (nForm == 3) {
        tree.Expand(PartRowsItemOf(partItem), TVE_EXPAND);
    }
    // What is gone to must be seen: a filter that hides it goes.
    if (m_hiddenItems.count(partItem) > 0 || m_hiddenItems.count(target) > 0) {
        if (QLineEdit* field = GetFilterField()) {
            // The field's textChanged signal runs ApplyFilter with the empty text, which may
            // itself reselect an item the filter had displaced. The selection is therefore
            // compared with target only after this.
            field->clear();
        } else {
            ApplyFilter("");
        }
    }
    if (tree.GetSelectedItem() == target) {
        // No selection change would be announced; the form is shown all the same.
        OnSelchanged(nullptr, nullptr);
    } else {
        tree.SelectItem(target);
    }
    tree.EnsureVisible(target);
    return TRUE;
}

// The field is not kept in a member: it is the tree widget's top widget, and null until
// OnInitialUpdate has made one.
QLineEdit* CVokTreeView::GetFilterField() const {
    CTreeCtrlWidget* widget = GetTreeCtrl().GetTreeWidget();
    return widget != nullptr ? qobject_cast<QLineEdit*>(widget->TopWidget()) : nullptr;
}

namespace {

// Folds the letters A to Z and leaves other bytes alone, so the result does not depend on the
// locale.
char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether name holds needle, which is lower case already.
bool holds(const CString& name, const std::string& needle) {
    const std::string_view text = name.view();
    if (needle.size() > text.size()) {
        return false;
    }
    // Tries each start at which the needle still fits. In "DOOR-12" the needle "r-1" fails at 0 to
    // 2 and matches at 3. An empty needle matches at once.
    for (size_t at = 0; at + needle.size() <= text.size(); ++at) {
        size_t k = 0;
        while (k < needle.size() && lowerAscii(text[at + k]) == needle[k]) {
            ++k;
        }
        if (k == needle.size()) {
            return true;
        }
    }
    return false;
}

} // namespace

// Hides or shows the rows of one part by the current filter. A part whose own label matches shows
// all its rows: with "door", part DOOR keeps every row, while part WALL keeps its row "DOOR 1" and
// loses "WINDOW".
void CVokTreeView::FilterRows(HTREEITEM hRowsItem) {
    CTreeCtrl& tree = GetTreeCtrl();
    std::string needle = m_strFilter.str();
    for (char& c : needle) {
        c = lowerAscii(c);
    }
    const bool partShown =
        needle.empty() || holds(tree.GetItemText(tree.GetParentItem(hRowsItem)), needle);
    for (HTREEITEM row = tree.GetChildItem(hRowsItem); row != nullptr;
         row = tree.GetNextSiblingItem(row)) {
        const bool hide = !partShown && !holds(tree.GetItemText(row), needle);
        // insert reports true just for a row not hidden before, and erase a count above 0 just for
        // one that was, so the tree is called for real changes alone and m_hiddenItems stays in
        // step with it.
        if (hide ? m_hiddenItems.insert(row).second : m_hiddenItems.erase(row) > 0) {
            tree.SetItemHidden(row, hide ? TRUE : FALSE);
        }
    }
    // No longer waiting: expanding this item again does no work until the next ApplyFilter puts it
    // back.
    m_filteredRows.erase(hRowsItem);
}

// Decides part by part what is visible, leaves the rows of collapsed parts for later, then moves
// the selection off an item that has become hidden or back to one that shows again. An empty text
// shows everything.
void CVokTreeView::ApplyFilter(const CString& text) {
    m_strFilter = text;
    std::string needle = text.str();
    for (char& c : needle) {
        c = lowerAscii(c);
    }
    CTreeCtrl& tree = GetTreeCtrl();
    // Only changes reach the tree: hiding is what costs, not the names.
    auto setHidden = [&](HTREEITEM item, bool hide) {
        if (hide ? m_hiddenItems.insert(item).second : m_hiddenItems.erase(item) > 0) {
            tree.SetItemHidden(item, hide ? TRUE : FALSE);
        }
    };
    // The waiting list belongs to the previous text and is built anew below.
    m_filteredRows.clear();
    for (HTREEITEM part = tree.GetChildItem(tree.GetRootItem()); part != nullptr;
         part = tree.GetNextSiblingItem(part)) {
        const bool partShown = needle.empty() || holds(tree.GetItemText(part), needle);
        const HTREEITEM rowsItem = PartRowsItemOf(part);
        bool anyRow = partShown;
        // A part stays visible when its label or at least one of its rows matches; the walk stops
        // at the first match, and does not start when the label already did.
        for (HTREEITEM row = tree.GetChildItem(rowsItem); row != nullptr && !anyRow;
             row = tree.GetNextSiblingItem(row)) {
            anyRow = holds(tree.GetItemText(row), needle);
        }
        setHidden(part, !anyRow);
        // Rows are filtered when they can be seen: hiding each of 200,000 rows in the tree
        // costs far more than reading their names. A hidden part's rows wait until it shows.
        if (anyRow && rowsItem != nullptr) {
            if ((tree.GetItemState(rowsItem, TVIS_EXPANDED) & TVIS_EXPANDED) != 0) {
                FilterRows(rowsItem);
            } else {
                // The expanded signal connected in OnInitialUpdate looks here and calls FilterRows
                // when the user opens the item.
                m_filteredRows.insert(rowsItem);
            }
        }
    }
    // Looks at the ancestors too: a row under a hidden part is out of sight although it carries no
    // hidden mark of its own.
    auto isHidden = [&](HTREEITEM item) {
        for (; item != nullptr; item = tree.GetParentItem(item)) {
            if (tree.IsItemHidden(item)) {
                return true;
            }
        }
        return false;
    };
    HTREEITEM selected = tree.GetSelectedItem();
    if (isHidden(selected)) {
        // A hidden item cannot stay selected: the file's item takes over until it shows again.
        HTREEITEM part = PartItemOf(selected);
        HiddenSelection hidden;
        // The place is remembered as model objects and a form number rather than as an item, in
        // the terms FindModelItem takes to find the item again.
        hidden.part = part != nullptr ? FindPart(tree.GetItemText(part)) : nullptr;
        switch (ItemLevel(selected)) {
        case 2:
            hidden.form = selected == tree.GetChildItem(part) ? 1 : 2;
            break;
        case 3:
            hidden.form = 3;
            hidden.row = hidden.part != nullptr
                             ? hidden.part->GetRowObjAt(GetItemPosition(selected))
                             : nullptr;
            break;
        default:
            break;
        }
        m_hiddenSelection = hidden;
        tree.SelectItem(tree.GetRootItem());
    } else if (selected != tree.GetRootItem()) {
        // Something visible other than the file's item is selected, so the user has moved on and
        // the remembered place is dropped.
        m_hiddenSelection = HiddenSelection();
    } else if (m_hiddenSelection.part != nullptr) {
        HTREEITEM item =
            FindModelItem(m_hiddenSelection.part, m_hiddenSelection.form, m_hiddenSelection.row);
        // The remembered part or row has no item any more, so there is nothing to go back to.
        if (item == nullptr) {
            m_hiddenSelection = HiddenSelection();
        } else if (!isHidden(item)) {
            // Copied and cleared before the call: SelectModelItem expands items and may clear the
            // filter, which comes back into this method, and that nested run must not restore the
            // same place again.
            const HiddenSelection back = m_hiddenSelection;
            m_hiddenSelection = HiddenSelection();
            SelectModelItem(back.part, back.form, back.row);
        }
    }
}

void CVokTreeView::OnInitialUpdate() {
    m_nNewPartCount = 0;
    // These hold item handles and model pointers of the table shown before; they must go before
    // the items are deleted, since a new item could otherwise be taken for a hidden one.
    m_hiddenItems.clear();
    m_filteredRows.clear();
    m_hiddenSelection = HiddenSelection();
    if (CVokMainFrame* frame = theMainFrame()) {
        frame->GetFindBar()->Invalidate();
    }
    CTreeView::OnInitialUpdate();
    CTreeCtrl& tree = GetTreeCtrl();
    tree.DeleteAllItems();
    ::SetWindowLongPtr(GetSafeHwnd(), GWL_STYLE, static_cast<LONG_PTR>(kTreeStyle));
    if (CTreeCtrlWidget* widget = tree.GetTreeWidget()) {
        widget->setAccessibleName(QStringLiteral("Parts and rows"));
    }
    CVokDoc* doc = GetVokDoc();
    if (doc == nullptr) {
        return;
    }
    const CString fileName = doc->GetFileName();
    if (fileName.IsEmpty()) {
        return;
    }
    // The field is made once, at the first table with a file name. Later tables reuse it along
    // with its text and its connections.
    if (GetFilterField() == nullptr) {
        if (CTreeCtrlWidget* widget = tree.GetTreeWidget()) {
            auto* field = new QLineEdit;
            field->setObjectName(QStringLiteral("vokTreeFilter"));
            field->setPlaceholderText(QStringLiteral("Filter parts and rows"));
            field->setAccessibleName(QStringLiteral("Filter parts and rows"));
            field->setClearButtonEnabled(true);
            // Tab keeps moving between the tree and the form; the field is clicked into.
            field->setFocusPolicy(Qt::ClickFocus);
            // The field is the connection's context object, so the connection ends with it.
            QObject::connect(field, &QLineEdit::textChanged, field,
                             [this](const QString& text) { ApplyFilter(AfxFromQString(text)); });
            widget->SetTopWidget(field);
            QObject::connect(
                widget, &QTreeView::expanded, field, [this, widget](const QModelIndex& index) {
                    const HTREEITEM item = CTreeItemStore::Handle(widget->Model().NodeOf(index));
                    // Handles the rows that ApplyFilter postponed, at the moment they come into
                    // view; other items are not in the set.
                    if (m_filteredRows.count(item) > 0) {
                        FilterRows(item);
                    }
                });
        }
    }
    // Repainting is held back while the items go in, which matters with many rows, and must be
    // switched on again below.
    SetRedraw(FALSE);
    HTREEITEM root = tree.InsertItem(fileName);

    // Rows come from the first part of each name, as a lookup by name would find them; the
    // index makes that one pass instead of a search per part.
    std::unordered_map<std::string, CVokDocPartObj*> firstByName;
    doc->m_partList.InitIteration(0);
    while (CVokDocPartObj* part = VokAsPart(doc->m_partList.GetNext(0))) {
        firstByName.emplace(part->GetName().GetString(), part);
    }
    doc->m_partList.InitIteration(0);
    while (CVokDocPartObj* part = VokAsPart(doc->m_partList.GetNext(0))) {
        HTREEITEM partItem = tree.InsertItem(VokPartLabel(part->GetName()), root);
        tree.InsertItem(kHeaderLabel, partItem);
        HTREEITEM rowsItem = tree.InsertItem(kPartRowsLabel, partItem);
        CVokDocPartObj* found = firstByName[part->GetName().GetString()];
        // Started afresh for each item, because two parts of the same name lead to the same found
        // part and its iteration has run to the end after the first.
        found->InitRowIteration();
        while (CVokDocRowObj* row = found->GetNextRow()) {
            tree.InsertItem(row->GetName(), rowsItem);
        }
    }
    SetRedraw(TRUE);
    Invalidate();
    tree.Expand(root, TVE_EXPAND);
    tree.SelectItem(root);
    // The filter text outlives the table, so the new items are filtered at once. This comes last
    // because it needs both the items and a selection.
    if (!m_strFilter.IsEmpty()) {
        ApplyFilter(m_strFilter);
    }
}

// Runs for the tree's notification and is also called directly, with null arguments, to show the
// form again when the selection has not moved. The part name is set before the form is refreshed,
// since the form finds its part through GetCurrentPartObj.
void CVokTreeView::OnSelchanged(NMHDR*, LRESULT* pResult) {
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM selected = tree.GetSelectedItem();
    int form = CVokMainFrame::formEmpty;
    switch (ItemLevel(selected)) {
    case 1:
        m_strCurrentPartName = tree.GetItemText(selected);
        break;
    case 2:
        m_strCurrentPartName = tree.GetItemText(tree.GetParentItem(selected));
        form = tree.GetItemText(selected) == kHeaderLabel ? CVokMainFrame::formHeader
                                                          : CVokMainFrame::formPartRows;
        break;
    case 3:
        m_strCurrentPartName = tree.GetItemText(tree.GetParentItem(tree.GetParentItem(selected)));
        form = CVokMainFrame::formRowProperties;
        break;
    default:
        m_strCurrentPartName.Empty();
        break;
    }
    if (CVokMainFrame* frame = theMainFrame()) {
        if (CVokFormView* view = frame->SwitchToForm(form)) {
            view->RefreshFromDocument();
            view->Invalidate();
        }
        // The tree becomes the active view again after the switch, so that commands keep reaching
        // it while the user moves through the items.
        frame->SetActiveView(this, TRUE);
    }
    if (pResult != nullptr) {
        *pResult = 0;
    }
}

// Looks for a name no other child of parent carries, ignoring case and leaving out the selected
// item. With DOOR and "Copy Of DOOR" present, DOOR clashes and becomes "Copy Of DOOR", that
// clashes too, and "Copy (2) Of DOOR" is returned. A null parent means the parts.
CString CVokTreeView::GetUniqueName(const CString& name, HTREEITEM parent) {
    CTreeCtrl& tree = GetTreeCtrl();
    if (parent == nullptr) {
        parent = tree.GetRootItem();
    }
    const HTREEITEM selected = tree.GetSelectedItem();
    CString candidate = name;
    int n = 1;
    bool clash = true;
    while (clash) {
        clash = false;
        for (HTREEITEM child = tree.GetChildItem(parent); child != nullptr;
             child = tree.GetNextSiblingItem(child)) {
            if (child == selected) {
                continue;
            }
            if (::strcasecmp(tree.GetItemText(child).GetString(), candidate.GetString()) == 0) {
                if (n == 1) {
                    candidate.Format("Copy Of %s", name.GetString());
                } else {
                    candidate.Format("Copy (%d) Of %s", n, name.GetString());
                }
                ++n;
                clash = true;
                // The new candidate may clash with a child already passed, so the scan starts over
                // from the first.
                break;
            }
        }
    }
    return candidate;
}

// Brings the row items of the selected part in line with the model by position: labels are reset
// where they differ, missing items added and surplus ones deleted.
void CVokTreeView::UpdatePartRowEntries() {
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM rowsItem = PartRowsItemOf(PartItemOf(tree.GetSelectedItem()));
    if (rowsItem == nullptr) {
        return;
    }
    if (CVokDocPartObj* part = GetCurrentPartObj()) {
        SyncRowItems(rowsItem, *part);
    }
}

void CVokTreeView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    CTreeView::OnUpdate(pSender, lHint, pHint);
    // Every announced change of the table may add or remove matches.
    if (CVokMainFrame* frame = theMainFrame()) {
        frame->GetFindBar()->Invalidate();
    }
    // With the file's item or nothing selected there is no current part whose rows could need a
    // change.
    if (lHint != CVokHintObject::hintModelChanged || GetSelectedItemLevel() == 0) {
        return;
    }
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM rowsItem = PartRowsItemOf(PartItemOf(tree.GetSelectedItem()));
    if (rowsItem == nullptr) {
        return;
    }
    auto childAt = [&](int index) -> HTREEITEM {
        if (index < 0) {
            return nullptr;
        }
        HTREEITEM child = tree.GetChildItem(rowsItem);
        for (int i = 0; child != nullptr && i < index; ++i) {
            child = tree.GetNextSiblingItem(child);
        }
        return child;
    };
    // An edit's step reaches the items at its close, from its description (ShowEditStep), so a
    // hint that follows finds them showing the rows already and changes nothing.
    int items = 0;
    for (HTREEITEM child = tree.GetChildItem(rowsItem); child != nullptr;
         child = tree.GetNextSiblingItem(child)) {
        ++items;
    }
    const CVokDocPartObj* part = GetCurrentPartObj();
    // Without a current part the count is taken as equal to the items, so neither the add nor the
    // delete case below does anything.
    const int rows = part != nullptr ? static_cast<int>(part->ConstList(0).GetCount()) : items;
    switch (theHintObject.GetHintCode()) {
    case CVokHintObject::hintKeyPropsEdited:
    case CVokHintObject::hintRowEdited:
        UpdatePartRowEntries();
        break;
    case CVokHintObject::hintRowAddedInGrid:
        // The counts show whether the item is still due: with 5 rows and 4 items one is inserted,
        // with 5 and 5 the tree has it already.
        if (CVokDocRowObj* row = theHintObject.GetRowObj(); row != nullptr && items < rows) {
            tree.InsertItem(row->GetName(), rowsItem);
        }
        break;
    case CVokHintObject::hintRowDeletedInGrid:
        // The reverse test: an item goes just while the tree shows more items than the part has
        // rows, so a deletion already shown does not take a second one.
        if (HTREEITEM child = childAt(theHintObject.GetIndex()); child != nullptr && items > rows) {
            tree.DeleteItem(child);
        }
        break;
    case CVokHintObject::hintRowItemText:
        if (HTREEITEM child = childAt(theHintObject.GetIndex())) {
            tree.SetItemText(child, theHintObject.GetText());
        }
        break;
    default:
        break;
    }
}

void CVokTreeView::OnBeginlabeledit(NMHDR*, LRESULT* pResult) {
    // A nonzero result refuses the edit, which keeps the file's item, Header and Part Rows from
    // being renamed.
    const int level = GetSelectedItemLevel();
    *pResult = (level == 1 || level == 3) ? 0 : 1;
}

void CVokTreeView::OnEndlabeledit(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* info = reinterpret_cast<NMTVDISPINFO*>(pNMHDR);
    *pResult = 0;
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM item = info->item.hItem;
    if (item == nullptr) {
        return;
    }
    // Escape gives no text: the edit is cancelled, and nothing changes or is recorded.
    if (info->item.pszText == nullptr) {
        return;
    }
    const CString previous = tree.GetItemText(item);
    CString text(info->item.pszText);
    text.Trim();
    // A label left blank falls back to the one it had.
    if (text.IsEmpty()) {
        text = previous;
        text.Trim();
    }
    text.MakeUpper();
    tree.SetItemText(item, text);

    const int level = ItemLevel(item);
    // Part names must differ without regard to case, because FindPart could not tell such parts
    // apart by label. Rows are not checked; they are addressed by position and may share a name.
    if (level == 1) {
        for (HTREEITEM other = tree.GetChildItem(tree.GetRootItem()); other != nullptr;
             other = tree.GetNextSiblingItem(other)) {
            if (other != item &&
                ::strcasecmp(tree.GetItemText(other).GetString(), text.GetString()) == 0) {
                AfxMessageBox("There exists a part of the same name.\nPlease enter a new name",
                              MB_OK);
                // The old label returns and editing opens again; the model has not been touched
                // yet.
                tree.SetItemText(item, previous);
                tree.EditLabel(item);
                return;
            }
        }
    }
    // An edit closed without typing records no rename.
    if (CEdit* edit = tree.GetEditControl(); edit != nullptr && !edit->GetModify()) {
        *pResult = 1;
        return;
    }
    CVokDoc* doc = GetVokDoc();
    // Found through m_strCurrentPartName, which still holds the old name; the item already shows
    // the new one.
    CVokDocPartObj* part = GetCurrentPartObj();
    if (part == nullptr || doc == nullptr) {
        return;
    }
    if (level == 1) {
        doc->Edit().RenamePart(*part, tree.GetItemText(item));
        // The stored name has to follow the rename, or GetCurrentPartObj would go on looking for
        // the old one.
        m_strCurrentPartName = part->GetName();
        UpdatePartRowEntries();
    } else if (level == 3) {
        const int position = GetItemPosition(item);
        CVokDocRowObj* row = part->GetRowObjAt(position);
        if (row == nullptr) {
            return;
        }
        // Must exist before the rename, so that its Changes include it for the hint.
        const CVokChangeWatch watch;
        doc->Edit().RenameRow(*row, tree.GetItemText(item));
        // A label typed as it was is announced all the same.
        const CVokHintSubject typed{row, position};
        VokHintFromChanges(watch.Changes(), CVokHintKind::rowRenamedInTree, theHintObject, &typed);
        if (CDocument* doc = activeDocument()) {
            // Passing this view as the sender leaves it out of the update; its item already
            // carries the new label.
            doc->UpdateAllViews(this, CVokHintObject::hintModelChanged, nullptr);
        }
    }
    *pResult = 0;
}

void CVokTreeView::OnFileNewPart() {
    // The step begins where the user is, before the tree selects the new item.
    const CVokUndoStep step("New Part");
    CString name = "New Part";
    // The first new part of a table is NEW PART, the next NEW PART(1), then NEW PART(2).
    // OnInitialUpdate starts the count again.
    if (m_nNewPartCount != 0) {
        name.AppendFormat("(%d)", m_nNewPartCount);
    }
    ++m_nNewPartCount;
    name.Trim();
    name.MakeUpper();

    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM root = tree.GetRootItem();
    if (root == nullptr) {
        return;
    }
    HTREEITEM item = tree.InsertItem(name, root);
    tree.Expand(root, TVE_EXPAND);
    tree.InsertItem(kHeaderLabel, item);
    HTREEITEM rowsItem = tree.InsertItem(kPartRowsLabel, item);
    tree.SelectItem(item);
    tree.Expand(item, TVE_EXPAND);
    // The new part and both its children come into view, however long the tree above them.
    tree.EnsureVisible(rowsItem);
    tree.EnsureVisible(item);
    tree.EditLabel(item);

    // Read back from the item, so the model's part gets the label the tree shows at this point.
    CString label = tree.GetItemText(item);
    label.MakeUpper();
    label.Trim();
    tree.SetItemText(item, label);

    if (CVokDoc* doc = GetVokDoc()) {
        // The part joins the model after its item exists. When the step's changes are applied to
        // the tree, the counts agree, say 4 items and 4 parts, and no second item is inserted.
        doc->Edit().AddPart(label);
    }
}

void CVokTreeView::OnEditDelete() {
    // One step that closes once the item is gone too, so that the step's description finds
    // the items showing it already.
    const CVokUndoStep step(nullptr);
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM selected = tree.GetSelectedItem();
    const int level = ItemLevel(selected);
    // Only parts and rows can be deleted; the file's item, Header and Part Rows are fixed.
    if (level != 1 && level != 3) {
        return;
    }
    CVokDoc* doc = GetVokDoc();
    if (level == 1) {
        if (CVokDocPartObj* part = FindPart(tree.GetItemText(selected)); part != nullptr && doc) {
            doc->Edit().DeletePart(*part);
        }
        VokShowStatusText(IDS_VOK_PART_DELETED);
    } else if (CVokDocPartObj* part = GetCurrentPartObj()) {
        // Taken while the item still stands in the tree; both the row lookup and the announcement
        // depend on it.
        const int position = GetItemPosition(selected);
        CVokDocRowObj* row = part->GetRowObjAt(position);
        // The row at the item's position goes, as the item does: by name, a row sharing its
        // name with an earlier one would take that one out and leave the tree showing rows
        // the part no longer has.
        const CVokChangeWatch watch;
        if (row != nullptr && doc != nullptr) {
            doc->Edit().DeleteRows(*part, {row});
        }
        // An item without a row is announced too, with the position it had.
        const CVokHintSubject selectedRow{row, position};
        VokHintFromChanges(watch.Changes(), CVokHintKind::rowDeletedInTree, theHintObject,
                           &selectedRow);
        if (CDocument* active = activeDocument()) {
            active->UpdateAllViews(this, CVokHintObject::hintModelChanged, nullptr);
        }
        VokShowStatusText(IDS_VOK_ROW_DELETED);
    }
    // Last, because the label and position read above come from this item.
    tree.DeleteItem(selected);
}

// Notes whether the latest key pressed in the tree was Tab. A change of focus clears the note, so
// a press made in another window does not count.
LRESULT CVokTreeView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN) {
        m_bTabPressedHere = wParam == VK_TAB ? TRUE : FALSE;
    } else if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
        m_bTabPressedHere = FALSE;
    }
    return CTreeView::WindowProc(message, wParam, lParam);
}

// Moves on to the form when Tab is released, provided it was also pressed here. If Tab in the form
// brought the focus to the tree, the release arrives here without a press, and the focus stays
// instead of jumping straight back.
void CVokTreeView::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
    const BOOL pressedHere = m_bTabPressedHere;
    m_bTabPressedHere = FALSE;
    if (nChar == VK_TAB && pressedHere) {
        if (CVokMainFrame* frame = theMainFrame()) {
            // Row 0, column 1 of the splitter is the form's pane. Without a pane or a main frame
            // the key goes to the base class.
            if (CWnd* pane = frame->GetSplitterWnd()->GetPane(0, 1)) {
                // As from the Tab key, which the form passes on to its control.
                AfxTabFocus(pane->GetSafeHwnd());
                return;
            }
        }
    }
    CTreeView::OnKeyUp(nChar, nRepCnt, nFlags);
}
