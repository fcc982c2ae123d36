/*
 * Implements how a property is built and named: constructors copy, move or share the name text,
 * while storing names and recording their changes is left to CVokNamedObj.
 */
#include "vok/model/property_obj.h"

#include <utility>

CVokPropertyObj::CVokPropertyObj() : CVokNamedObj("") {}

CVokPropertyObj::CVokPropertyObj(CString& name) : CVokNamedObj(name) {}

CVokPropertyObj::CVokPropertyObj(CString& name, CString& value)
    : CVokNamedObj(name), m_value(value) {}

CVokPropertyObj::CVokPropertyObj(CString&& name, CString&& value)
    : CVokNamedObj(std::move(name)), m_value(std::move(value)) {}

CVokPropertyObj::CVokPropertyObj(const CVokSharedName& name, CString&& value)
    : CVokNamedObj(name), m_value(std::move(value)) {}

// The copy belongs to nothing until it is linked.
CVokPropertyObj::CVokPropertyObj(const CVokPropertyObj& other)
    : CVokNamedObj(other), m_valueOptional(other.m_valueOptional), m_addAsPhys(other.m_addAsPhys),
      m_value(other.GetValue()) {
    // Clearing the parent taken over from other is part of building the copy, so the recorder is
    // suspended until the constructor ends.
    const CVokUndoSuspend building;
    SetParent(nullptr);
}

CVokPropertyObj::~CVokPropertyObj() = default;

const CString& CVokPropertyObj::GetName() const {
    return CVokNamedObj::GetName();
}

void CVokPropertyObj::SetName(CString& name) {
    // The qualified call runs the base version directly, and that one records the old name for
    // undo.
    CVokNamedObj::SetName(name);
}
