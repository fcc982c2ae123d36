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

    int IsValueOptional() const { return (m_value.Spare() & kOptional) != 0 ? 1 : 0; }
    void SetValueOptional(int optional) {
        optional = optional != 0 ? 1 : 0;
        if (theVokUndoRecorder != nullptr && optional != IsValueOptional()) {
            VokUndoRecordOptional(this, IsValueOptional());
        }
        PutFlag(kOptional, optional);
    }
    int IsAddAsPhys() const { return (m_value.Spare() & kAddAsPhys) != 0 ? 1 : 0; }
    void SetAddAsPhys(int addAsPhys) {
        addAsPhys = addAsPhys != 0 ? 1 : 0;
        if (theVokUndoRecorder != nullptr && addAsPhys != IsAddAsPhys()) {
            VokUndoRecordAddAsPhys(this, IsAddAsPhys());
        }
        PutFlag(kAddAsPhys, addAsPhys);
    }

private:
    friend class CVokUndoHistory;

    enum : unsigned { kOptional = 1, kAddAsPhys = 2 };
    void PutFlag(unsigned flag, int on) {
        m_value.SetSpare(on != 0 ? m_value.Spare() | flag : m_value.Spare() & ~flag);
    }

    // The value text alone: a whole named object per value would cost every property a vtable
    // pointer and a parent link that nothing reads. Shared, as values repeat from row to row;
    // the two flags ride in its spare bits, which keeps a property at 32 bytes.
    CVokSharedName m_value;
};
