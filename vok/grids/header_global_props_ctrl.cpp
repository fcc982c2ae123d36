/*
 * Shows the header's global list in a grid and writes edits and deletions back to it. Fill, edit
 * and delete all pass the same list constant and pair table to the shared header grid functions,
 * so a row leads back to the property it was filled from.
 */
#include "vok/grids/header_global_props_ctrl.h"

#include "vok/grids/header_grid_support.h"

IMPLEMENT_DYNCREATE(CVokHeaderGlobalPropsCtrl, CVokPropsCtrl)
IMPLEMENT_VOK_GRID_CLASS(CVokHeaderGlobalPropsCtrl)

BEGIN_MESSAGE_MAP(CVokHeaderGlobalPropsCtrl, CVokPropsCtrl)
END_MESSAGE_MAP()

CVokHeaderGlobalPropsCtrl::CVokHeaderGlobalPropsCtrl() = default;

CVokHeaderGlobalPropsCtrl::~CVokHeaderGlobalPropsCtrl() = default;

// The rows have no global properties: edits and deletions stay in the header.
void CVokHeaderGlobalPropsCtrl::GetDataFromDocument() {
    // The end call runs only when a part was returned, because only then was the update lock
    // raised.
    if (CVokDocPartObj* pPart = VokBeginHeaderGridFill(*this, m_helper)) {
        VokFillHeaderListGrid(*this, m_helper, *pPart, CVokDocHeaderObj::globalList);
        VokEndHeaderGridFill(*this);
    }
}

BOOL CVokHeaderGlobalPropsCtrl::OnEndEditing(ROWCOL nRow, ROWCOL nCol) {
    VokEndHeaderListEdit(*this, m_helper, nRow, nCol, m_strStartValue,
                         CVokDocHeaderObj::globalList);
    return TRUE;
}

void CVokHeaderGlobalPropsCtrl::DeleteCurrentRow() {
    VokDeleteHeaderListRow(*this, m_helper, CVokDocHeaderObj::globalList);
}
