#include "vok/model/property_obj.h"

#include <utility>

namespace {

CVokSharedName valueText(CString&& value) {
    return value.IsEmpty() ? CVokSharedName::Empty() : CVokSharedName(std::move(value));
}

} // namespace

static_assert(sizeof(CVokPropertyObj) == 32, "a property is the bulk of a table's memory");

CVokPropertyObj::CVokPropertyObj() : CVokNamedObj(""), m_value(CVokSharedName::Empty()) {
    m_value.SetSpare(kOptional);
}

CVokPropertyObj::CVokPropertyObj(CString& name)
    : CVokNamedObj(name), m_value(CVokSharedName::Empty()) {
    m_value.SetSpare(kOptional);
}

CVokPropertyObj::CVokPropertyObj(CString& name, CString& value)
    : CVokNamedObj(name), m_value(valueText(CString(value))) {
    m_value.SetSpare(kOptional);
}

CVokPropertyObj::CVokPropertyObj(CString&& name, CString&& value)
    : CVokNamedObj(std::move(name)), m_value(valueText(std::move(value))) {
    m_value.SetSpare(kOptional);
}

CVokPropertyObj::CVokPropertyObj(const CVokSharedName& name, CString&& value)
    : CVokNamedObj(name), m_value(valueText(std::move(value))) {
    m_value.SetSpare(kOptional);
}

CVokPropertyObj::CVokPropertyObj(const CVokSharedName& name, const CVokSharedName& value)
    : CVokNamedObj(name), m_value(value) {
    m_value.SetSpare(kOptional);
}

// The copy belongs to nothing until it is linked; it shares the value until either is edited.
CVokPropertyObj::CVokPropertyObj(const CVokPropertyObj& other)
    : CVokNamedObj(other), m_value(other.m_value) {
    m_value.SetSpare(other.m_value.Spare());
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
