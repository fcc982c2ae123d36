/*
 * Implements the base of the named model objects: constructors that make a text of their own or
 * share one, a setter that tells the undo recorder the old name, and the equality used to look
 * objects up.
 */
#include "vok/model/named_obj.h"

#include <utility>

IMPLEMENT_DYNAMIC(CVokNamedObj, CObject)

CVokNamedObj::CVokNamedObj(const char* name) : m_name(name) {}

CVokNamedObj::CVokNamedObj(const CString& name) : m_name(name) {}

CVokNamedObj::CVokNamedObj(CString&& name) : m_name(std::move(name)) {}

CVokNamedObj::CVokNamedObj(const CVokSharedName& name) : m_name(name) {}

// A copy shares the text until either is renamed.
CVokNamedObj::CVokNamedObj(const CVokNamedObj& other)
    : CObject(other), m_pParent(other.m_pParent), m_name(other.m_name) {}

CVokNamedObj::~CVokNamedObj() = default;

const CString& CVokNamedObj::GetName() const {
    return m_name.Get();
}

void CVokNamedObj::SetName(const CString& name) {
    // The old text has to be recorded before Set overwrites it. An equal name records nothing.
    if (theVokUndoRecorder != nullptr && name != m_name.Get()) {
        VokUndoRecordName(this, m_name.Get());
    }
    m_name.Set(name);
}

CVokNamedObj::operator const char*() {
    return m_name.Get();
}

int operator==(CVokNamedObj& a, CObject& b) {
    // Only b needs the runtime test, and the cast further down relies on it.
    if (!b.IsKindOf(RUNTIME_CLASS(CVokNamedObj))) {
        return static_cast<CObject*>(&a) == &b ? 1 : 0;
    }
    return a.GetName() == static_cast<CVokNamedObj&>(b).GetName() ? 1 : 0;
}
