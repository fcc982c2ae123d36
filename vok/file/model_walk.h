#pragma once

#include "vok/model/part_obj.h"

// Walks of the model lists as the writer walks them: in order, stopping at the first empty entry,
// without touching the lists' cursors.

template <class F>
void VokForEachProperty(CVokGenList<3>& owner, int k, F&& f) {
    CObList& list = *owner.GetList(k);
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        CVokPropertyObj* prop = VokAsProperty(list.GetNext(pos));
        if (prop == nullptr) {
            break;
        }
        f(*prop);
    }
}

template <class F>
void VokForEachRow(CVokDocPartObj& part, F&& f) {
    CObList& rows = *part.GetList(0);
    for (POSITION pos = rows.GetHeadPosition(); pos != nullptr;) {
        CVokDocRowObj* row = VokAsRow(rows.GetNext(pos));
        if (row == nullptr) {
            break;
        }
        f(*row);
    }
}

template <class F>
void VokForEachPart(CVokGenList<1>& parts, F&& f) {
    CObList& list = *parts.GetList(0);
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        CVokDocPartObj* part = VokAsPart(list.GetNext(pos));
        if (part == nullptr) {
            break;
        }
        f(*part);
    }
}
