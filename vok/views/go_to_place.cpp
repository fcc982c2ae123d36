/*
 * Turns a find match or a check message into a place in the editor and moves the window there.
 * VokPlaceOfMatch only computes a place, VokGoToPlace carries one out, and VokGoToCheckTarget
 * first finds the part that owns the message's object and then goes through VokGoToPlace as well.
 * A move has a fixed order: the tree selection comes first because it decides which form the right
 * pane holds, and only after it can the place's grid be looked up there.
 */
#include "vok/views/go_to_place.h"

#include <strings.h>

#include "vok/check/check_dlg.h"
#include "vok/grids/props_ctrl.h"
#include "vok/grids/row_grid_support.h"
#include "vok/model/header_obj.h"
#include "vok/model/part_obj.h"
#include "vok/model/row_obj.h"
#include "vok/model/table_search.h"
#include "vok/model/vok_doc.h"
#include "vok/resources/resource.h"
#include "vok/views/form_view.h"
#include "vok/views/main_frame.h"
#include "vok/views/tree_view.h"

namespace {

// The part rows grid's column (from 1) of the header's key or injected property named as prop,
// ASCII letter case aside; 0 for none.
int headerColumnOf(CVokDocPartObj* part, const CVokPropertyObj* prop) {
    CVokDocHeaderObj* header = part != nullptr ? part->GetHeaderObj() : nullptr;
    if (header == nullptr || prop == nullptr) {
        return 0;
    }
    // The count runs on through both lists: with two keys, the first injected property is column
    // 3. Of two names that differ only in case, the earlier one wins.
    int col = 0;
    for (int list : {CVokDocHeaderObj::keyList, CVokDocHeaderObj::injectedList}) {
        header->InitIteration(list);
        while (CVokPropertyObj* column = VokAsProperty(header->GetNext(list))) {
            ++col;
            if (::strcasecmp(column->GetName().GetString(), prop->GetName().GetString()) == 0) {
                return col;
            }
        }
    }
    return 0;
}

} // namespace

CVokPlace VokPlaceOfMatch(const CVokFindMatch& match) {
    CVokPlace place;
    place.part = match.part;
    place.row = match.row;
    // For the grids with the name in column 1 and the value in column 2; the rowValue case below
    // hides it with a column of its own.
    const int col = match.inValue ? 2 : 1;
    switch (match.place) {
    case CVokFindMatch::partName:
        break;
    case CVokFindMatch::rowName:
        place.form = 3;
        break;
    case CVokFindMatch::headerProperty:
        place.form = 1;
        // A list that is neither the keys nor the injected one counts as the globals.
        place.gridID = match.list == CVokDocHeaderObj::keyList        ? IDC_VOK_KEY_GRID
                       : match.list == CVokDocHeaderObj::injectedList ? IDC_VOK_INJECTED_GRID
                                                                      : IDC_VOK_GLOBAL_GRID;
        place.gridObject = match.prop;
        place.col = col;
        break;
    case CVokFindMatch::rowValue: {
        // One column per header key, then per injected property; the value shows under its
        // property's name, which a row pasted from another part may have elsewhere or not at
        // all. A value without a column is shown in the row properties form.
        const int col = headerColumnOf(match.part, match.prop);
        if (col == 0) {
            place.form = 3;
            place.gridID = IDC_VOK_ROW_PROPS;
            place.gridObject = match.prop;
            place.col = 2;
            break;
        }
        place.form = 2;
        place.gridID = IDC_VOK_ROW_PART_ROWS;
        // A row of this grid stands for a whole part row, so it is found by the row's entry; the
        // property has only chosen the column.
        place.gridObject = VokRowEntry(match.row);
        place.col = col;
        break;
    }
    case CVokFindMatch::addedProperty:
        place.form = 3;
        place.gridID = IDC_VOK_ROW_PROPS;
        place.gridObject = match.prop;
        place.col = col;
        break;
    }
    return place;
}

namespace {

CVokPropsCtrl* gridOf(CVokMainFrame& frame, const CVokPlace& place) {
    if (place.gridID == 0) {
        return nullptr;
    }
    // Both casts give nullptr when the pane holds another kind of view or a form without this
    // control.
    auto* form = dynamic_cast<CVokFormView*>(frame.GetSplitterWnd()->GetPane(0, 1));
    return form != nullptr ? dynamic_cast<CVokPropsCtrl*>(form->GetDlgItem(place.gridID)) : nullptr;
}

} // namespace

void VokFocusPlace(CVokMainFrame& frame, const CVokPlace& place) {
    if (CVokPropsCtrl* grid = gridOf(frame, place)) {
        grid->SetFocus();
    } else if (CView* tree = frame.GetTreeView()) {
        tree->SetFocus();
    }
}

BOOL VokGoToPlace(CVokMainFrame& frame, const CVokPlace& place, BOOL bFocus) {
    auto* tree = dynamic_cast<CVokTreeView*>(frame.GetTreeView());
    if (tree == nullptr || !tree->SelectModelItem(place.part, place.form, place.row)) {
        return FALSE;
    }
    if (place.gridID == 0) {
        return TRUE;
    }
    CWnd* pane = frame.GetSplitterWnd()->GetPane(0, 1);
    auto* form = dynamic_cast<CVokFormView*>(pane);
    auto* grid =
        form != nullptr ? dynamic_cast<CVokPropsCtrl*>(form->GetDlgItem(place.gridID)) : nullptr;
    if (grid == nullptr) {
        return TRUE;
    }
    const ROWCOL row = grid->FindObjectRow(place.gridObject);
    // Row 0 means that no grid row shows the object. A column past the grid's last, say 5 of 4,
    // also leaves the form as it is.
    if (row == 0 || static_cast<ROWCOL>(place.col) > grid->GetColCount()) {
        return TRUE;
    }
    // The cell becomes current without bFocus too, so a caller can show a place without asking for
    // the keyboard.
    grid->SetCurrentCell(row, static_cast<ROWCOL>(place.col));
    if (bFocus) {
        grid->SetFocus();
    }
    return TRUE;
}

BOOL VokGoToCheckTarget(CVokMainFrame& frame, const CVokCheckTarget& target) {
    auto* doc = dynamic_cast<CVokDoc*>(frame.GetActiveDocument());
    if (doc == nullptr || target.object == nullptr) {
        return FALSE;
    }
    CObList& parts = *doc->m_partList.GetList(0);
    for (POSITION pos = parts.GetHeadPosition(); pos != nullptr;) {
        CVokDocPartObj* part = VokAsPart(parts.GetNext(pos));
        if (part == nullptr) {
            continue;
        }
        CVokPlace place;
        place.part = part;
        switch (target.kind) {
        case CVokLineMap::kindPart:
        case CVokLineMap::kindHeader:
            // A part's messages are all about its header: keys, injected or globals.
            if (target.object != part && target.object != part->GetHeaderObj()) {
                // This goes on with the next part: continue belongs to the loop, not to the
                // switch.
                continue;
            }
            place.form = 1;
            break;
        case CVokLineMap::kindRow: {
            auto* row = static_cast<CVokDocRowObj*>(target.object);
            if (part->GetRowPosition(row) < 0) {
                continue;
            }
            place.form = 3;
            place.row = row;
            break;
        }
        default:
            return FALSE;
        }
        // The place names no grid, so the move ends with the tree selection.
        return VokGoToPlace(frame, place);
    }
    return FALSE;
}
