#pragma once

#include "afx/core/fixed_pool.h"
#include "vok/model/named_obj.h"

// A named value with two flags: whether a header key may stay empty, and whether the key is to
// be added as a physical property.
class CVokPropertyObj : public CVokNamedObj {
public:
    AFX_DECLARE_POOLED(CVokPropertyObj)

    CVokPropertyObj();
    CVokPropertyObj(CString& name);
    CVokPropertyObj(CString& name, CString& value);
    // Takes the texts over; the loader builds a property of a name it has not seen this way.
    CVokPropertyObj(CString&& name, CString&& value);
    // Shares name's text: the loader gives a column's name to every row's property this way.
    CVokPropertyObj(const CVokSharedName& name, CString&& value);
    // Shares both texts: the loader gives a value that repeats in the table this way.
    CVokPropertyObj(const CVokSharedName& name, const CVokSharedName& value);
    CVokPropertyObj(const CVokPropertyObj& other);
    ~CVokPropertyObj() override;

    const CString& GetName() const override;
    using CVokNamedObj::SetName;
    void SetName(CString& name);

    const CString& GetValue() const { return m_value.Get(); }
    void SetValue(CString& value) { SetValue(static_cast<const CString&>(value)); }
    void SetValue(const CString& value) {
        if (theVokUndoRecorder != nullptr && value != m_value.Get()) {
            VokUndoRecordValue(this, m_value.Get());
        }
        m_value.Set(value);
    }
    void SetValue(const char* value) { SetValue(CString(value)); }

    const CVokSharedName& GetSharedValue() const { return m_value; }

    int IsValueOptional() const { return m_valueOptional; }
    void SetValueOptional(int optional) {
        if (theVokUndoRecorder != nullptr && optional != m_valueOptional) {
            VokUndoRecordOptional(this, m_valueOptional);
        }
        m_valueOptional = optional;
    }
    int IsAddAsPhys() const { return m_addAsPhys; }
    void SetAddAsPhys(int addAsPhys) {
        if (theVokUndoRecorder != nullptr && addAsPhys != m_addAsPhys) {
            VokUndoRecordAddAsPhys(this, m_addAsPhys);
        }
        m_addAsPhys = addAsPhys;
    }

private:
    friend class CVokUndoHistory;

    int m_valueOptional = 1;
    int m_addAsPhys = 0;
    // The value text alone: a whole named object per value would cost every property a vtable
    // pointer and a parent link that nothing reads. Shared, as values repeat from row to row.
    CVokSharedName m_value;
};
