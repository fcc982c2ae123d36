#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vok/model/undo_history.h"
#include "vok/model/vok_doc.h"
#include "vok/views/tree_view.h"

// After an undo or redo the tree follows the description of what the step changed rather than
// rebuilding: part items come and go at the positions the description names, and only the parts the
// step touched get their labels and row items compared with the model. Items carry no pointers, so
// nothing in the tree can outlive the objects undo takes away.

HTREEITEM CVokTreeView::ChildAt(HTREEITEM parent, int index) const {
    const CTreeCtrl& tree = GetTreeCtrl();
    if (parent == nullptr || index < 0) {
        return nullptr;
    }
    HTREEITEM child = tree.GetChildItem(parent);
    for (int i = 0; child != nullptr && i < index; ++i) {
        child = tree.GetNextSiblingItem(child);
    }
    return child;
}

// Pairs items and rows by position, not by name. With items A, B, C and rows A, C, the second item
// is relabelled C and the third is deleted. The iteration's place is kept in the part, so nothing
// else may iterate its rows meanwhile.
void CVokTreeView::SyncRowItems(HTREEITEM rowsItem, CVokDocPartObj& part) {
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM child = tree.GetChildItem(rowsItem);
    part.InitRowIteration();
    CVokDocRowObj* row = part.GetNextRow();
    while (row != nullptr && child != nullptr) {
        if (tree.GetItemText(child) != row->GetName()) {
            tree.SetItemText(child, row->GetName());
        }
        child = tree.GetNextSiblingItem(child);
        row = part.GetNextRow();
    }
    for (; row != nullptr; row = part.GetNextRow()) {
        tree.InsertItem(row->GetName(), rowsItem);
    }
    while (child != nullptr) {
        // The sibling is fetched first, because a deleted item can no longer lead to it.
        HTREEITEM next = tree.GetNextSiblingItem(child);
        tree.DeleteItem(child);
        child = next;
    }
}

namespace {

int childCount(const CTreeCtrl& tree, HTREEITEM parent) {
    int n = 0;
    for (HTREEITEM child = parent != nullptr ? tree.GetChildItem(parent) : nullptr;
         child != nullptr; child = tree.GetNextSiblingItem(child)) {
        ++n;
    }
    return n;
}

int listCount(const CObList* list) {
    return list != nullptr ? static_cast<int>(list->GetCount()) : 0;
}

} // namespace

void CVokTreeView::ShowUndoStep(const CVokUndoStepData& step, bool redo) {
    if (ApplyChanges(CVokUndoHistory::Describe(step, redo))) {
        SelectUndoPlace(redo ? step.after : step.before);
    }
}

void CVokTreeView::ShowEditChanges(const CVokChangeDescription& changes) {
    ApplyChanges(changes);
}

bool CVokTreeView::ApplyChanges(const CVokChangeDescription& changes) {
    CVokDoc* doc = GetVokDoc();
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM root = tree.GetRootItem();
    if (doc == nullptr || root == nullptr) {
        return false;
    }
    // A command of the tree itself (a paste, a delete, a new part) changes its items as it goes,
    // so the items may show the step already: the counts tell. Items that show the table before
    // the step take the described changes at their positions; items that show it after are
    // left alone; anything else is compared with the model.
    int partDelta = 0;
    std::unordered_map<CVokDocPartObj*, int> rowDelta;
    for (const CVokEditChange& change : changes) {
        const int delta = change.how == CVokEditChange::added     ? 1
                          : change.how == CVokEditChange::removed ? -1
                                                                  : 0;
        if (change.what == CVokEditChange::part) {
            partDelta += delta;
        } else if (change.what == CVokEditChange::row && change.owningPart != nullptr) {
            rowDelta[change.owningPart] += delta;
        }
    }
    const int partItems = childCount(tree, root);
    const int parts = listCount(doc->m_partList.GetList(0));
    const bool replayParts = partItems == parts - partDelta && partDelta != 0;
    bool partsMoved = false;
    for (const CVokEditChange& change : changes) {
        partsMoved = partsMoved ||
                     (change.what == CVokEditChange::part && change.how != CVokEditChange::renamed);
    }
    // Parts whose row items are compared with the model at the end, and rows to relabel.
    std::unordered_set<CVokDocPartObj*> resync;
    std::unordered_set<CVokDocPartObj*> built;
    std::unordered_map<CVokDocPartObj*, std::vector<CVokDocRowObj*>> renamed;
    std::unordered_map<CVokDocPartObj*, HTREEITEM> rowsItems;
    auto rowsItemOf = [&](CVokDocPartObj* part) -> HTREEITEM {
        auto [it, added] = rowsItems.emplace(part, nullptr);
        if (added) {
            const int index = doc->m_partList.GetObjPosition(static_cast<CVokNamedObj*>(part), 0);
            it->second = PartRowsItemOf(ChildAt(root, index));
        }
        return it->second;
    };
    // Whether the row items of part show it before the step (replay), after it (leave), or
    // neither (resync).
    std::unordered_map<CVokDocPartObj*, bool> replayRows;
    auto replaysRows = [&](CVokDocPartObj* part) {
        auto [it, added] = replayRows.emplace(part, false);
        if (added) {
            HTREEITEM rows = rowsItemOf(part);
            const int items = childCount(tree, rows);
            const int model = listCount(part->GetList(0));
            it->second = rows != nullptr && items == model - rowDelta[part];
            if (!it->second && items != model) {
                resync.insert(part);
            }
        }
        return it->second;
    };
    for (const CVokEditChange& change : changes) {
        const bool listChange =
            change.how == CVokEditChange::added || change.how == CVokEditChange::removed;
        if (change.what == CVokEditChange::part && listChange) {
            CVokDocPartObj* part = change.owningPart;
            if (!replayParts) {
                continue;
            }
            if (change.how == CVokEditChange::added) {
                HTREEITEM after =
                    change.position == 0 ? TVI_FIRST : ChildAt(root, change.position - 1);
                HTREEITEM item = tree.InsertItem(VokPartLabel(part->GetName()), root,
                                                 after != nullptr ? after : TVI_LAST);
                tree.InsertItem("Header", item);
                SyncRowItems(tree.InsertItem("Part Rows", item), *part);
                built.insert(part);
            } else if (HTREEITEM item = ChildAt(root, change.position)) {
                tree.DeleteItem(item);
            }
        } else if (change.what == CVokEditChange::row && listChange) {
            CVokDocPartObj* part = change.owningPart;
            if (partsMoved) {
                // Positions of part items may differ from the model's in between.
                resync.insert(part);
            } else if (built.count(part) == 0 && replaysRows(part)) {
                HTREEITEM rows = rowsItemOf(part);
                if (change.how == CVokEditChange::added) {
                    HTREEITEM after =
                        change.position == 0 ? TVI_FIRST : ChildAt(rows, change.position - 1);
                    tree.InsertItem(change.owningRow->GetName(), rows,
                                    after != nullptr ? after : TVI_LAST);
                } else if (HTREEITEM item = ChildAt(rows, change.position)) {
                    tree.DeleteItem(item);
                }
            }
        } else if (change.how == CVokEditChange::renamed && change.what == CVokEditChange::part) {
            renamed[change.owningPart];
        } else if (change.how == CVokEditChange::renamed && change.what == CVokEditChange::row &&
                   change.owningPart != nullptr) {
            renamed[change.owningPart].push_back(change.owningRow);
        }
    }
    // Relabelling costs the tree far more than comparing, so only labels that differ are set:
    // a few renamed rows by their positions, many by one walk over the part's rows.
    constexpr std::size_t kWalkFrom = 64;
    for (auto& [part, rows] : renamed) {
        if (rows.size() >= kWalkFrom) {
            resync.insert(part);
        }
    }
    for (auto& [part, rows] : renamed) {
        const int index = doc->m_partList.GetObjPosition(static_cast<CVokNamedObj*>(part), 0);
        HTREEITEM item = ChildAt(root, index);
        if (item == nullptr) {
            continue;
        }
        if (const CString label = VokPartLabel(part->GetName()); tree.GetItemText(item) != label) {
            tree.SetItemText(item, label);
        }
        HTREEITEM rowsItem = PartRowsItemOf(item);
        if (resync.count(part) != 0 || rowsItem == nullptr) {
            continue;
        }
        for (CVokDocRowObj* row : rows) {
            if (HTREEITEM rowItem = ChildAt(rowsItem, part->GetRowPosition(row))) {
                if (tree.GetItemText(rowItem) != row->GetName()) {
                    tree.SetItemText(rowItem, row->GetName());
                }
            }
        }
    }
    for (CVokDocPartObj* part : resync) {
        const int index = doc->m_partList.GetObjPosition(static_cast<CVokNamedObj*>(part), 0);
        if (HTREEITEM rows = PartRowsItemOf(ChildAt(root, index))) {
            SyncRowItems(rows, *part);
        }
    }
    return true;
}

// Falls back step by step when something is not found: from the row to Part Rows, then to the
// part, then to the file's item.
void CVokTreeView::SelectUndoPlace(const CVokUndoPlace& place) {
    CVokDoc* doc = GetVokDoc();
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM target = tree.GetRootItem();
    if (doc == nullptr || target == nullptr) {
        return;
    }
    const int index =
        place.part != nullptr
            ? doc->m_partList.GetObjPosition(static_cast<CVokNamedObj*>(place.part), 0)
            : -1;
    if (HTREEITEM partItem = ChildAt(target, index)) {
        target = partItem;
        HTREEITEM header = tree.GetChildItem(partItem);
        HTREEITEM rows = PartRowsItemOf(partItem);
        if (place.level == 2) {
            target = place.header ? header : rows;
        } else if (place.level == 3 && rows != nullptr) {
            const int position = place.part->GetRowPosition(place.row);
            HTREEITEM rowItem = ChildAt(rows, position);
            target = rowItem != nullptr ? rowItem : rows;
        }
        if (target == nullptr) {
            target = partItem;
        }
        if (target != partItem) {
            tree.Expand(partItem, TVE_EXPAND);
        }
        // A row item is two levels below its part, so Part Rows must be opened as well.
        if (target != partItem && target != header && target != rows) {
            tree.Expand(rows, TVE_EXPAND);
        }
    }
    if (tree.GetSelectedItem() != target) {
        tree.SelectItem(target);
    }
    // The selection may be the same item with a new label or new contents: take the part name
    // and the form from it again.
    OnSelchanged(nullptr, nullptr);
}
