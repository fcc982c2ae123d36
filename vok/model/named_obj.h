#pragma once

#include "afx/core/afx.h"
#include "vok/model/undo_hooks.h"

// A model object known by its name: a property, a part row, a part.
class CVokNamedObj : public CObject {
    DECLARE_DYNAMIC(CVokNamedObj)

public:
    CVokNamedObj(const char* name);
    CVokNamedObj(const CString& name);
    CVokNamedObj(CString&& name);
    CVokNamedObj(const CVokNamedObj& other);
    ~CVokNamedObj() override;

    virtual const CString& GetName() const;
    virtual void SetName(const CString& name);
    virtual operator const char*();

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
    CString m_strName;
};

// The equality of every search in the model: exact names between named objects, identity
// otherwise.
int operator==(CVokNamedObj& a, CObject& b);
