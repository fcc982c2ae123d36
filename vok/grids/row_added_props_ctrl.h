#pragma once

#include "vok/grids/props_ctrl.h"

class CVokDocRowObj;
class CVokRowFormView;

// The added properties grid of the part rows form: the added properties of the form's current
// row, created, renamed, changed and deleted here.
class CVokRowAddedPropsCtrl : public CVokPropsCtrl {
    DECLARE_DYNCREATE(CVokRowAddedPropsCtrl)
    DECLARE_VOK_GRID_CLASS(CVokRowAddedPropsCtrl)
public:
    CVokRowAddedPropsCtrl();
    ~CVokRowAddedPropsCtrl() override;

    void GetDataFromDocument() override;
    // Refused while the form has no current row.
    BOOL OnStartEditing(ROWCOL nRow, ROWCOL nCol) override;
    BOOL OnEndEditing(ROWCOL nRow, ROWCOL nCol) override;
    void DeleteCurrentRow() override;

private:
    CVokRowFormView* Form() const;
    CVokDocRowObj* CurrentRow() const;

    DECLARE_MESSAGE_MAP()
};
