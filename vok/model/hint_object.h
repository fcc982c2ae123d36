/*
 * Passes the details of an edit to the other views through one shared object, theHintObject. The
 * sender sets the code and the fields that go with it before announcing the change; other fields
 * may still hold values from an earlier edit.
 */
#pragma once

#include "afx/core/afx.h"

class CVokDocHeaderObj;
class CVokDocRowObj;

// What an edit changed, for the other views: filled by the sender before
// UpdateAllViews(sender, hintModelChanged, NULL). Fields are never reset.
class CVokHintObject : public CObject {
public:
    enum {
        hintHeaderPasted = 1,
        hintRowPasted = 2,
        hintRowDeletedInTree = 3,
        hintRowRenamedInTree = 4,
        hintKeyPropsEdited = 5,
        hintRowAddedInGrid = 7,
        hintRowEdited = 8,
        hintRowDeletedInGrid = 9,
        hintRowItemText = 10,
        hintPhysPropsPropagated = 11
    };
    // Goes to UpdateAllViews itself, whereas the codes above travel in m_nHintCode.
    enum { hintModelChanged = 100 };

    CVokHintObject() = default;
    ~CVokHintObject() override = default;

    int GetHintCode() const { return m_nHintCode; }
    void SetHintCode(int code) { m_nHintCode = code; }
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int index) { m_nIndex = index; }
    CVokDocHeaderObj* GetHeaderObj() const { return m_pHeader; }
    void SetHeaderObj(CVokDocHeaderObj* header) { m_pHeader = header; }
    CVokDocRowObj* GetRowObj() const { return m_pRow; }
    void SetRowObj(CVokDocRowObj* row) { m_pRow = row; }
    CString GetText() const { return m_strText; }
    // Copies the text; the non-const reference means that a temporary cannot be passed.
    void SetText(CString& text) { m_strText = text; }

private:
    int m_nHintCode = 0;
    int m_nIndex = 0;
    // This class never deletes the header or row it points to.
    CVokDocHeaderObj* m_pHeader = nullptr;
    CVokDocRowObj* m_pRow = nullptr;
    CString m_strText;
};

extern CVokHintObject theHintObject;
