#include "vok/grids/row_added_props_ctrl.h"

#include "vok/grids/row_grid_support.h"
#include "vok/model/vok_doc.h"
#include "vok/views/row_form_view.h"

IMPLEMENT_DYNCREATE(CVokRowAddedPropsCtrl, CVokPropsCtrl)
IMPLEMENT_VOK_GRID_CLASS(CVokRowAddedPropsCtrl)

BEGIN_MESSAGE_MAP(CVokRowAddedPropsCtrl, CVokPropsCtrl)
END_MESSAGE_MAP()

CVokRowAddedPropsCtrl::CVokRowAddedPropsCtrl() = default;

CVokRowAddedPropsCtrl::~CVokRowAddedPropsCtrl() = default;

CVokRowFormView* CVokRowAddedPropsCtrl::Form() const {
    return dynamic_cast<CVokRowFormView*>(GetParent());
}

CVokDocRowObj* CVokRowAddedPropsCtrl::CurrentRow() const {
    CVokRowFormView* form = Form();
    return form != nullptr ? form->GetCurrentRow() : nullptr;
}

void CVokRowAddedPropsCtrl::GetDataFromDocument() {
    // An edit begun on the rows being replaced must not end in whatever row takes their place.
    CancelEditing();
    const BOOL bWasLocked = LockUpdate(TRUE);
    ClearGridEntries();
    m_helper.RemoveAll();
    if (CVokDocRowObj* row = CurrentRow()) {
        ROWCOL nRow = 0;
        row->InitPropertyIteration(CVokDocRowObj::addedProperty);
        while (CVokPropertyObj* prop = row->GetNextProperty(CVokDocRowObj::addedProperty)) {
            ++nRow;
            SetGridEntry(nRow, 1, prop->GetName());
            SetGridEntry(nRow, 2, prop->GetValue());
            m_helper.SetRowObject(static_cast<DWORD>(nRow), prop);
        }
        ScrollCellInView(1, 1);
    }
    // The update lock gets back the state it had on entry, so a caller that had already locked
    // drawing keeps its lock.
    LockUpdate(bWasLocked);
    Redraw();
}

BOOL CVokRowAddedPropsCtrl::OnStartEditing(ROWCOL nRow, ROWCOL nCol) {
    if (CurrentRow() == nullptr) {
        return FALSE;
    }
    return CVokPropsCtrl::OnStartEditing(nRow, nCol);
}

BOOL CVokRowAddedPropsCtrl::OnEndEditing(ROWCOL nRow, ROWCOL nCol) {
    CVokDocRowObj* row = CurrentRow();
    if (nRow == 0 || row == nullptr) {
        return TRUE;
    }
    CVokPropsCtrl::OnEndEditing(nRow, nCol);
    if (CObject* entry = m_helper.GetRowObject(static_cast<DWORD>(nRow))) {
        CVokPropertyObj* prop = VokLinkedProperty(row, entry, CVokDocRowObj::addedProperty);
        CString text = GetValueRowCol(nRow, nCol);
        if (prop == nullptr || text == m_strStartValue) {
            return TRUE;
        }
        if (nCol == 1) {
            VokTableEdit().RenameRowProperty(*row, *prop, text);
        } else {
            VokTableEdit().SetRowPropertyValue(*row, *prop, text);
        }
        return TRUE;
    }
    CString name = GetValueRowCol(nRow, 1);
    CString value = GetValueRowCol(nRow, 2);
    if (name.IsEmpty() && value.IsEmpty()) {
        return TRUE;
    }
    name.Trim().MakeUpper();
    SetCellText(nRow, 1, name);
    value.Trim();
    m_helper.SetRowObject(static_cast<DWORD>(nRow),
                          VokTableEdit().AddRowProperty(*row, name, value));
    return TRUE;
}

void CVokRowAddedPropsCtrl::DeleteCurrentRow() {
    ROWCOL nRow = 0;
    ROWCOL nCol = 0;
    GetCurrentCell(nRow, nCol);
    CVokPropsCtrl::DeleteCurrentRow();
    CObject* entry = m_helper.GetRowObject(static_cast<DWORD>(nRow));
    if (entry == nullptr) {
        return;
    }
    VokUnlinkAddedProperty(CurrentRow(), entry);
    m_helper.RemoveRowObject(static_cast<DWORD>(nRow));
}
