/*
 * Frees model objects from the leaves up: properties first, then the row or header that lists
 * them, and a part last. A list is emptied only after its elements are gone, so in between it
 * holds pointers that must not be followed. The functions that take a pointer do nothing on null.
 */
#include "vok/model/model_delete.h"

#include "vok/model/part_obj.h"

namespace {

// What is destroyed here has left the table for good: nothing of it is an edit to record.
void deleteProperties(CVokGenList<3>& owner) {
    const CVokUndoSuspend retiring;
    for (int k = 0; k < 3; ++k) {
        CObList& list = *owner.GetList(k);
        // GetNext moves pos on before the element it returned is deleted, so the walk does not
        // depend on the freed object.
        for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
            delete list.GetNext(pos);
        }
        owner.DeleteAllObjects(k);
    }
}

} // namespace

void VokDeleteRow(CVokDocRowObj* row) {
    if (row == nullptr) {
        return;
    }
    const CVokUndoSuspend retiring;
    deleteProperties(*row);
    delete row;
}

void VokDeleteHeader(CVokDocHeaderObj* header) {
    if (header == nullptr) {
        return;
    }
    const CVokUndoSuspend retiring;
    deleteProperties(*header);
    delete header;
}

void VokDeletePart(CVokDocPartObj* part) {
    if (part == nullptr) {
        return;
    }
    const CVokUndoSuspend retiring;
    // Only the header's properties are freed here, because the part's destructor deletes the
    // header itself.
    if (CVokDocHeaderObj* header = part->GetHeaderObj()) {
        deleteProperties(*header);
    }
    CObList& rows = *part->GetList(0);
    for (POSITION pos = rows.GetHeadPosition(); pos != nullptr;) {
        VokDeleteRow(VokAsRow(rows.GetNext(pos)));
    }
    part->DeleteAllRowObjects();
    delete part;
}

void VokDeleteAllParts(CVokGenList<1>& parts) {
    const CVokUndoSuspend retiring;
    CObList& list = *parts.GetList(0);
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        VokDeletePart(VokAsPart(list.GetNext(pos)));
    }
    parts.DeleteAllObjects(0);
}
