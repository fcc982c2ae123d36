/*
 * Answers run-time type questions by walking CRuntimeClass records through their base pointers,
 * and looks classes up by name in one registry. AFX_CLASSINIT objects fill that registry as they
 * are constructed, so FromName finds a class only after its initialiser has run.
 */
#include "afx/core/object.h"

#include <cstring>
#include <map>
#include <string>

CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr};

namespace {
std::map<std::string, CRuntimeClass*>& classRegistry() {
    // Built on first use, because AFX_CLASSINIT objects in other source files may run before this
    // file's own statics.
    static std::map<std::string, CRuntimeClass*> registry;
    return registry;
}
} // namespace

CObject* CRuntimeClass::CreateObject() const {
    return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass) {
        if (c == pBaseClass) {
            return TRUE;
        }
    }
    return FALSE;
}

const CRuntimeClass* CRuntimeClass::FromName(const char* lpszClassName) {
    if (lpszClassName == nullptr) {
        return nullptr;
    }
    auto& registry = classRegistry();
    auto it = registry.find(lpszClassName);
    return it == registry.end() ? nullptr : it->second;
}

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass) {
    // A second class of the same name replaces the first.
    classRegistry()[pNewClass->m_lpszClassName] = pNewClass;
}

CRuntimeClass* CObject::GetRuntimeClass() const {
    return RUNTIME_CLASS(CObject);
}

void CObject::Serialize(CArchive&) {}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const {
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

BOOL CObject::IsSerializable() const {
    return GetRuntimeClass()->m_wSchema != 0xFFFF;
}
