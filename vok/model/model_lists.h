#pragma once

#include <string_view>
#include <vector>

#include "vok/model/part_obj.h"

// The model's lists as vectors, for the algorithms that pair two or three tables. A list ends at
// its first entry that is not of the kind asked for, as the writer and the cursors see it.

template <class T>
std::vector<T*> VokListElements(const CObList& list, T* (*as)(CObject*)) {
    std::vector<T*> out;
    out.reserve(static_cast<size_t>(list.GetCount()));
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        T* element = as(list.GetNext(pos));
        if (element == nullptr) {
            break;
        }
        out.push_back(element);
    }
    return out;
}

// List k of a header or row; none of an absent one.
template <int N>
std::vector<CVokPropertyObj*> VokPropertiesOf(CVokGenList<N>* owner, int k) {
    if (owner == nullptr) {
        return {};
    }
    return VokListElements(*owner->GetList(k), VokAsProperty);
}

inline std::vector<CVokDocRowObj*> VokRowsOf(CVokDocPartObj* part) {
    if (part == nullptr) {
        return {};
    }
    return VokListElements(*part->GetList(0), VokAsRow);
}

inline std::vector<CVokDocPartObj*> VokPartsOf(CVokGenList<1>& list) {
    return VokListElements(*list.GetList(0), VokAsPart);
}

inline std::vector<std::string_view> VokPropertyNames(const std::vector<CVokPropertyObj*>& props) {
    std::vector<std::string_view> out;
    out.reserve(props.size());
    for (const CVokPropertyObj* p : props) {
        out.push_back(p->GetName().view());
    }
    return out;
}
