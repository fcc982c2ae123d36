#include "vok/model/header_obj.h"

#include "vok/model/row_obj.h"

CVokDocHeaderObj::CVokDocHeaderObj() = default;

CVokDocHeaderObj::CVokDocHeaderObj(const CVokDocHeaderObj& other) : CVokGenList<3>() {
    const CVokUndoSuspend building;
    for (int k = keyList; k <= globalList; ++k) {
        other.ForEachObj(k, [&](CObject* obj) {
            if (const CVokPropertyObj* prop = VokAsProperty(obj)) {
                AddObj(new CVokPropertyObj(*prop), k);
            }
        });
    }
}

CVokDocHeaderObj::~CVokDocHeaderObj() = default;
