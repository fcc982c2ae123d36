#include "vok/model/named_obj.h"

#include <utility>

IMPLEMENT_DYNAMIC(CVokNamedObj, CObject)

CVokNamedObj::CVokNamedObj(const char* name) : m_strName(name) {}

CVokNamedObj::CVokNamedObj(const CString& name) : m_strName(name) {}

CVokNamedObj::CVokNamedObj(CString&& name) : m_strName(std::move(name)) {}

CVokNamedObj::CVokNamedObj(const CVokNamedObj& other)
    : CObject(other), m_pParent(other.m_pParent), m_strName(other.GetName()) {}

CVokNamedObj::~CVokNamedObj() = default;

const CString& CVokNamedObj::GetName() const {
    return m_strName;
}

void CVokNamedObj::SetName(const CString& name) {
    if (theVokUndoRecorder != nullptr && name != m_strName) {
        VokUndoRecordName(this, m_strName);
    }
    m_strName = name;
}

CVokNamedObj::operator const char*() {
    return m_strName;
}

int operator==(CVokNamedObj& a, CObject& b) {
    if (!b.IsKindOf(RUNTIME_CLASS(CVokNamedObj))) {
        return static_cast<CObject*>(&a) == &b ? 1 : 0;
    }
    return a.GetName() == static_cast<CVokNamedObj&>(b).GetName() ? 1 : 0;
}
