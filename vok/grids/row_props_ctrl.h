#pragma once

#include "vok/grids/props_ctrl.h"

class CVokDocRowObj;
class CVokPropertyObj;
class CVokRowPropsFormView;

// The properties grid of the row properties form: every property of the form's current row,
// its key rows, then its injected rows, then its added properties. Key and injected rows belong
// to the header, so only their values may be edited here.
class CVokRowPropsCtrl : public CVokPropsCtrl {
    DECLARE_DYNCREATE(CVokRowPropsCtrl)
    DECLARE_VOK_GRID_CLASS(CVokRowPropsCtrl)
public:
    CVokRowPropsCtrl();
    ~CVokRowPropsCtrl() override;

    void GetDataFromDocument() override;
    BOOL OnStartEditing(ROWCOL nRow, ROWCOL nCol) override;
    BOOL OnEndEditing(ROWCOL nRow, ROWCOL nCol) override;
    // The keyboard starts on the first row's value when its name belongs to the header.
    BOOL GetFirstFocusCell(ROWCOL& nRow, ROWCOL& nCol) override;
    // Refuses key and injected rows with a status text; empties an added property's row and
    // unlinks the property.
    void DeleteCurrentRow() override;

    DWORD GetKeyCount() const { return m_nKeyCount; }
    DWORD GetPropCount() const { return m_nPropCount; }

protected:
    DWORD m_nPropCount = 0;
    DWORD m_nKeyCount = 0;

private:
    CVokRowPropsFormView* Form() const;
    CVokDocRowObj* CurrentRow() const;
    // Writes name and value into grid row nRow, growing the grid when needed.
    void WriteProperty(ROWCOL nRow, CVokPropertyObj* pProp, const CGXStyle& style);

    DECLARE_MESSAGE_MAP()
};
