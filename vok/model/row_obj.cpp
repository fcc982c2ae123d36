#include "vok/model/row_obj.h"

#include <typeinfo>
#include <vector>

#include "kpl/row_name.h"

// An exact type test is far cheaper than dynamic_cast on the writer's and loader's hot paths;
// nothing derives from these classes.
CVokPropertyObj* VokAsProperty(CObject* obj) {
    return obj != nullptr && typeid(*obj) == typeid(CVokPropertyObj)
               ? static_cast<CVokPropertyObj*>(obj)
               : nullptr;
}

CVokDocRowObj* VokAsRow(CObject* obj) {
    return obj != nullptr && typeid(*obj) == typeid(CVokDocRowObj)
               ? static_cast<CVokDocRowObj*>(static_cast<CVokNamedObj*>(obj))
               : nullptr;
}

CVokDocRowObj::CVokDocRowObj() : CVokNamedObj("") {}

CVokDocRowObj::CVokDocRowObj(CString& name) : CVokNamedObj(name) {}

CVokDocRowObj::CVokDocRowObj(const CVokDocRowObj& other)
    : CVokGenList<3>(), CVokNamedObj(other), m_subString(other.m_subString),
      m_subType(other.m_subType) {
    const CVokUndoSuspend building;
    SetParent(nullptr);
    for (int k = keyProperty; k <= addedProperty; ++k) {
        other.ForEachObj(k, [&](CObject* obj) {
            if (const CVokPropertyObj* prop = VokAsProperty(obj)) {
                auto* copy = new CVokPropertyObj(*prop);
                copy->SetParent(this);
                AddObj(copy, k);
            }
        });
    }
}

CVokDocRowObj::~CVokDocRowObj() = default;

void CVokDocRowObj::InitPropertyIteration(propertyKind kind) const {
    self().InitIteration(kind);
}

CVokPropertyObj* CVokDocRowObj::GetNextProperty(propertyKind kind) const {
    return VokAsProperty(self().GetNext(kind));
}

void CVokDocRowObj::AddPropertyObj(CVokPropertyObj* prop, propertyKind kind, int position) {
    if (position == 0) {
        AddObj(prop, kind);
    } else if (position > 0) {
        InsertObjAt(prop, position, kind);
    }
    if (prop != nullptr) {
        prop->SetParent(this);
    }
}

void CVokDocRowObj::DeletePropertyObj(CString name, propertyKind kind) {
    // The key carries only the name, and the lists' equality matches it against the properties'
    // names.
    CVokNamedObj key(name);
    DeleteObj(&key, kind);
}

void CVokDocRowObj::DeletePropertyObj(int index, propertyKind kind) {
    DeleteObjAt(index, kind);
}

CVokPropertyObj* CVokDocRowObj::GetPropertyObjAt(int index, propertyKind kind) {
    return VokAsProperty(GetObjAt(index, kind));
}

int CVokDocRowObj::GetObjectPosition(CVokPropertyObj* prop, int kind) {
    return GetObjPosition(prop, kind);
}

void CVokDocRowObj::UpdateName() {
    const CVokNamedObj* part = GetParent();
    if (part == nullptr) {
        return;
    }
    std::vector<kplRowKey> keys;
    InitPropertyIteration(keyProperty);
    while (CVokPropertyObj* prop = GetNextProperty(keyProperty)) {
        keys.push_back({prop->GetName().view(), prop->GetValue().view()});
    }
    SetName(CString(kplRowName(part->GetName().view(), keys, m_subType, m_subString.Get().view())));
}
