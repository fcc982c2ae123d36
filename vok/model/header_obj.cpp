/*
 * Copies a header by duplicating its properties into new objects; the copy belongs to no part
 * until SetPart.
 */
#include "vok/model/header_obj.h"

#include "vok/model/row_obj.h"

CVokDocHeaderObj::CVokDocHeaderObj() = default;

CVokDocHeaderObj::CVokDocHeaderObj(const CVokDocHeaderObj& other) : CVokGenList<3>() {
    const CVokUndoSuspend building;
    auto& source = const_cast<CVokDocHeaderObj&>(other);
    for (int k = keyList; k <= globalList; ++k) {
        // Moves the source's own cursor, so copying disturbs a walk in progress.
        source.InitIteration(k);
        while (CVokPropertyObj* prop = VokAsProperty(source.GetNext(k))) {
            AddObj(new CVokPropertyObj(*prop), k);
        }
    }
}

CVokDocHeaderObj::~CVokDocHeaderObj() = default;
