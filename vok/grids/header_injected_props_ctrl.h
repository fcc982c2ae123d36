#pragma once

#include "vok/grids/props_ctrl.h"

// The injected properties of the current part's header, as name and value. Every row of the
// part has an injected list that matches the header's position by position; new properties
// and renames reach it, values stay the rows' own.
class CVokHeaderInjectedPropsCtrl : public CVokPropsCtrl {
    DECLARE_DYNCREATE(CVokHeaderInjectedPropsCtrl)
    DECLARE_VOK_GRID_CLASS(CVokHeaderInjectedPropsCtrl)
public:
    CVokHeaderInjectedPropsCtrl();
    ~CVokHeaderInjectedPropsCtrl() override;

    void DeleteCurrentRow() override;
    void GetDataFromDocument() override;
    BOOL OnEndEditing(ROWCOL nRow, ROWCOL nCol) override;

    // The key grid looks here for the first row without a property.
    CVokCtrlHelper& GetHelper() { return m_helper; }

    DECLARE_MESSAGE_MAP()
};
