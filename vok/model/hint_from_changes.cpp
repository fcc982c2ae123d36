#include "vok/model/hint_from_changes.h"

#include "vok/model/part_obj.h"
#include "vok/model/row_obj.h"

namespace {

struct KindInfo {
    int code;
    // Which change names the row: none (any change will do), a row that came, a row that
    // went, or any change of a row or of its properties.
    enum Row : std::uint8_t { none, added, removed, concerned } row;
    bool setRow;
    bool setIndex;
    int firstIndex;
    bool setText;
};

KindInfo infoOf(CVokHintKind kind) {
    using H = CVokHintObject;
    switch (kind) {
    case CVokHintKind::headerPasted:
        return {H::hintHeaderPasted, KindInfo::none, false, false, 0, false};
    case CVokHintKind::rowPasted:
        return {H::hintRowPasted, KindInfo::added, true, false, 0, false};
    case CVokHintKind::rowDeletedInTree:
        return {H::hintRowDeletedInTree, KindInfo::removed, true, true, 0, false};
    case CVokHintKind::rowRenamedInTree:
        return {H::hintRowRenamedInTree, KindInfo::concerned, true, true, 0, true};
    case CVokHintKind::keyPropsEdited:
        return {H::hintKeyPropsEdited, KindInfo::none, false, false, 0, false};
    case CVokHintKind::rowAddedInGrid:
        return {H::hintRowAddedInGrid, KindInfo::added, true, false, 0, false};
    case CVokHintKind::rowEditedInForm:
        return {H::hintRowEdited, KindInfo::concerned, false, true, 0, true};
    case CVokHintKind::rowEditedInRowsGrid:
        return {H::hintRowEdited, KindInfo::concerned, false, true, 1, false};
    case CVokHintKind::rowEditedInPropsGrid:
        return {H::hintRowEdited, KindInfo::concerned, false, true, 0, false};
    case CVokHintKind::rowDeletedInGrid:
        return {H::hintRowDeletedInGrid, KindInfo::removed, false, true, 0, false};
    case CVokHintKind::physPropsPropagated:
        return {H::hintPhysPropsPropagated, KindInfo::none, false, false, 0, false};
    }
    return {0, KindInfo::none, false, false, 0, false};
}

// The first change that names the kind's row, its row and that row's position.
bool findRow(const CVokChangeDescription& changes, KindInfo::Row wanted, CVokHintSubject& found) {
    for (const CVokEditChange& change : changes) {
        const bool rowItself = change.what == CVokEditChange::row;
        if (wanted == KindInfo::added || wanted == KindInfo::removed) {
            const auto how =
                wanted == KindInfo::added ? CVokEditChange::added : CVokEditChange::removed;
            if (!rowItself || change.how != how) {
                continue;
            }
        } else if (change.owningRow == nullptr ||
                   (rowItself && change.how != CVokEditChange::renamed &&
                    change.how != CVokEditChange::changed)) {
            // A row that came or went is not an edit of a row.
            continue;
        }
        found.row = change.owningRow;
        if (wanted == KindInfo::removed) {
            found.position = change.position;
        } else {
            CVokDocPartObj* part = change.owningPart;
            found.position = part != nullptr ? part->GetRowPosition(found.row) : -1;
        }
        return true;
    }
    return false;
}

} // namespace

BOOL VokHintFromChanges(const CVokChangeDescription& changes, CVokHintKind kind,
                        CVokHintObject& hint, const CVokHintSubject* unchanged) {
    const KindInfo info = infoOf(kind);
    CVokHintSubject subject;
    CVokDocHeaderObj* header = nullptr;
    bool found = false;
    if (kind == CVokHintKind::headerPasted) {
        for (const CVokEditChange& change : changes) {
            if (change.what == CVokEditChange::header) {
                header = change.newHeader;
                found = true;
                break;
            }
        }
    } else if (info.row == KindInfo::none) {
        found = !changes.empty();
    } else {
        found = findRow(changes, info.row, subject);
    }
    if (!found) {
        if (unchanged == nullptr) {
            return FALSE;
        }
        subject = *unchanged;
    }
    hint.SetHintCode(info.code);
    if (kind == CVokHintKind::headerPasted) {
        hint.SetHeaderObj(header);
    }
    if (info.setRow) {
        hint.SetRowObj(subject.row);
    }
    if (info.setIndex) {
        hint.SetIndex(subject.position + info.firstIndex);
    }
    if (info.setText) {
        CString name = subject.row != nullptr ? subject.row->GetName() : CString();
        hint.SetText(name);
    }
    return TRUE;
}
