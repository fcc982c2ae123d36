/*
 * Gives classes type information that can be queried at run time without the language's own RTTI.
 * The DECLARE macros go into a class body and the matching IMPLEMENT macros into one source file,
 * where they define a static CRuntimeClass record linked to the base's record. GetRuntimeClass
 * returns the record of the most derived class that used the macros, and IsKindOf and
 * DYNAMIC_DOWNCAST compare records by address from there up the base chain.
 */
#pragma once

#include "afx/core/afx_types.h"

class CObject;
class CArchive;

// Run-time class information: name, size, base class and, for creatable classes, a factory.
struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    // 0xFFFF marks a class as not serialisable; IsSerializable tests for it.
    UINT m_wSchema;
    // Null for a class without a factory; CRuntimeClass::CreateObject then returns null.
    CObject* (*m_pfnCreateObject)();
    // Null in CObject's record, which ends the walk in IsDerivedFrom.
    CRuntimeClass* m_pBaseClass;

    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

    // Creatable classes register themselves so that they can be found by name.
    static const CRuntimeClass* FromName(const char* lpszClassName);
};

// Links a creatable class into the by-name registry at static initialisation.
struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
};

class CObject {
public:
    static CRuntimeClass classCObject;

    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const {}

    BOOL IsKindOf(const CRuntimeClass* pClass) const;
    BOOL IsSerializable() const;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// Leaves the class in its public section, so members that follow need their own access specifier.
#define DECLARE_DYNAMIC(class_name)                                                                \
public:                                                                                            \
    static CRuntimeClass class##class_name;                                                        \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                              \
    DECLARE_DYNAMIC(class_name)                                                                    \
    static CObject* CreateObject();

// The initialisers follow the field order of CRuntimeClass. The base must have a record of its
// own, or RUNTIME_CLASS names a member that does not exist and the build fails.
#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, pfnNew)                        \
    CRuntimeClass class_name::class##class_name = {#class_name, sizeof(class_name), schema,        \
                                                   pfnNew, RUNTIME_CLASS(base_class_name)};        \
    CRuntimeClass* class_name::GetRuntimeClass() const {                                           \
        return RUNTIME_CLASS(class_name);                                                          \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                             \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

// Needs a class that new can build without arguments, and registers it under the name as written
// here.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                           \
    CObject* class_name::CreateObject() {                                                          \
        return new class_name;                                                                     \
    }                                                                                              \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)          \
    static const AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));

// Checked down-cast: NULL when the object is not of the class.
template <class T>
T* DYNAMIC_DOWNCAST_IMPL(CObject* p, const CRuntimeClass* cls) {
    return (p != nullptr && p->IsKindOf(cls)) ? static_cast<T*>(p) : nullptr;
}
#define DYNAMIC_DOWNCAST(class_name, object)                                                       \
    DYNAMIC_DOWNCAST_IMPL<class_name>(object, RUNTIME_CLASS(class_name))
