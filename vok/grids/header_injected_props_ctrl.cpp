/*
 * Shows the header's injected list in a grid and writes edits and deletions back to it through the
 * shared header grid functions. Each override supplies this grid, its pair table and the list
 * constant, which must be the same in all three.
 */
#include "vok/grids/header_injected_props_ctrl.h"

#include "vok/grids/header_grid_support.h"

IMPLEMENT_DYNCREATE(CVokHeaderInjectedPropsCtrl, CVokPropsCtrl)
IMPLEMENT_VOK_GRID_CLASS(CVokHeaderInjectedPropsCtrl)

BEGIN_MESSAGE_MAP(CVokHeaderInjectedPropsCtrl, CVokPropsCtrl)
END_MESSAGE_MAP()

CVokHeaderInjectedPropsCtrl::CVokHeaderInjectedPropsCtrl() = default;

CVokHeaderInjectedPropsCtrl::~CVokHeaderInjectedPropsCtrl() = default;

void CVokHeaderInjectedPropsCtrl::GetDataFromDocument() {
    // Without a part the fill is skipped, and so is the end call that would release the update
    // lock.
    if (CVokDocPartObj* pPart = VokBeginHeaderGridFill(*this, m_helper)) {
        VokFillHeaderListGrid(*this, m_helper, *pPart, CVokDocHeaderObj::injectedList);
        VokEndHeaderGridFill(*this);
    }
}

BOOL CVokHeaderInjectedPropsCtrl::OnEndEditing(ROWCOL nRow, ROWCOL nCol) {
    VokEndHeaderListEdit(*this, m_helper, nRow, nCol, m_strStartValue,
                         CVokDocHeaderObj::injectedList);
    return TRUE;
}

void CVokHeaderInjectedPropsCtrl::DeleteCurrentRow() {
    VokDeleteHeaderListRow(*this, m_helper, CVokDocHeaderObj::injectedList);
}
