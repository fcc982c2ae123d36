#pragma once

#include "afx/core/afx.h"
#include "vok/model/shared_name.h"
#include "vok/model/undo_hooks.h"

// A model object known by its name: a property, a part row, a part.
class CVokNamedObj : public CObject {
    DECLARE_DYNAMIC(CVokNamedObj)

public:
    CVokNamedObj(const char* name);
    CVokNamedObj(const CString& name);
    CVokNamedObj(CString&& name);
    // Shares name's text, as the loader gives every row's properties their column's name.
    explicit CVokNamedObj(const CVokSharedName& name);
    CVokNamedObj(const CVokNamedObj& other);
    ~CVokNamedObj() override;

    virtual const CString& GetName() const;
    virtual void SetName(const CString& name);
    virtual operator const char*();

    const CVokSharedName& GetSharedName() const { return m_name; }

    CVokNamedObj* GetParent() const { return m_pParent; }
    void SetParent(CVokNamedObj* parent) {
        if (theVokUndoRecorder != nullptr && parent != m_pParent) {
            VokUndoRecordParent(this, m_pParent);
        }
        m_pParent = parent;
    }

private:
    friend class CVokUndoHistory;

    CVokNamedObj* m_pParent = nullptr;
    CVokSharedName m_name;
};

// The equality of every search in the model: exact names between named objects, identity
// otherwise.
int operator==(CVokNamedObj& a, CObject& b);
