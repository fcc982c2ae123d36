#pragma once

#include "vok/grids/props_ctrl.h"

// The global properties of the current part's header, as name and value; the rows have none.
class CVokHeaderGlobalPropsCtrl : public CVokPropsCtrl {
    DECLARE_DYNCREATE(CVokHeaderGlobalPropsCtrl)
    DECLARE_VOK_GRID_CLASS(CVokHeaderGlobalPropsCtrl)
public:
    CVokHeaderGlobalPropsCtrl();
    ~CVokHeaderGlobalPropsCtrl() override;

    void DeleteCurrentRow() override;
    void GetDataFromDocument() override;
    BOOL OnEndEditing(ROWCOL nRow, ROWCOL nCol) override;

    DECLARE_MESSAGE_MAP()
};
