#pragma once

#include "vok/model/gen_list.h"
#include "vok/model/property_obj.h"

// One physical variant of a part: its key values, injected values and added properties, and how
// it is named.
class CVokDocRowObj : public CVokGenList<3>, public CVokNamedObj {
public:
    AFX_DECLARE_POOLED(CVokDocRowObj)

    enum propertyKind { keyProperty = 0, injectedProperty = 1, addedProperty = 2 };
    enum { subTypeName = 1, subTypeSuffix = 2, subTypeDefault = 3 };

    CVokDocRowObj();
    CVokDocRowObj(CString& name);
    CVokDocRowObj(const CVokDocRowObj& other);
    ~CVokDocRowObj() override;

    void InitPropertyIteration(propertyKind kind) const;
    CVokPropertyObj* GetNextProperty(propertyKind kind) const;
    // Position 0 appends; a positive position inserts before that index (or appends); a negative
    // one links nothing. The property's parent becomes this row in every case.
    void AddPropertyObj(CVokPropertyObj* prop, propertyKind kind, int position);
    void DeletePropertyObj(CString name, propertyKind kind);
    void DeletePropertyObj(int index, propertyKind kind);
    CVokPropertyObj* GetPropertyObjAt(int index, propertyKind kind);
    int GetObjectPosition(CVokPropertyObj* prop, int kind);

    void SetSubString(const CString& subString) {
        if (theVokUndoRecorder != nullptr && subString != m_subString.Get()) {
            VokUndoRecordSubString(this, m_subString.Get());
        }
        m_subString.Set(subString);
    }
    const CString& GetSubString() const { return m_subString.Get(); }
    void SetSubType(int subType) {
        if (theVokUndoRecorder != nullptr && subType != m_subType) {
            VokUndoRecordSubType(this, m_subType);
        }
        m_subType = subType;
    }
    int GetSubType() const { return m_subType; }

    // Renames the row by the row name rule; a row outside any part keeps its name.
    void UpdateName();

private:
    friend class CVokUndoHistory;

    // Most rows have none: they share the one empty text.
    CVokSharedName m_subString{CVokSharedName::Empty()};
    int m_subType = subTypeDefault;
};

// The property behind a list element, or NULL.
CVokPropertyObj* VokAsProperty(CObject* obj);
// The row behind a list element (a row's named-object part), or NULL.
CVokDocRowObj* VokAsRow(CObject* obj);
