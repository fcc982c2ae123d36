/*
 * Moves properties between a part's header lists and the grids that show them. A fill writes the
 * cells and pairs each row with its property; edits and deletions follow that pair back, after
 * checking that the property is still in the list. Table operations then change the model, and the
 * pairs are updated to match.
 */
#include "vok/grids/header_grid_support.h"

#include "vok/grids/props_ctrl.h"
#include "vok/grids/row_grid_support.h"
#include "vok/model/vok_doc.h"

const char* VokYesNoText(int nFlag) {
    return nFlag != 0 ? "Yes" : "No";
}

BOOL VokIsYesText(const CString& strText) {
    return strText.CompareNoCase("Yes") == 0;
}

CVokPropertyObj* VokHeaderGridProperty(CVokPropsCtrl& grid, const CVokCtrlHelper& helper,
                                       DWORD nRow, CVokDocPartObj& part, int nList, bool& bStale) {
    CObject* pObject = helper.GetRowObject(nRow);
    // Compared by address only: a stale pair's object may already be gone.
    bStale = pObject != nullptr && part.GetHeaderObj()->GetObjPosition(pObject, nList) < 0;
    if (bStale) {
        // The reload rebuilds the cells and pairs, so callers must stop here: their row number may
        // now mean another property.
        grid.GetDataFromDocument();
        return nullptr;
    }
    return VokAsProperty(pObject);
}

CVokDocPartObj* VokBeginHeaderGridFill(CVokPropsCtrl& grid, CVokCtrlHelper& helper) {
    CVokDocPartObj* pPart = VokGetCurrentPart();
    if (pPart == nullptr) {
        helper.RemoveAll();
        return nullptr;
    }
    grid.CancelEditing();
    grid.LockUpdate(TRUE);
    grid.ClearGridEntries();
    helper.RemoveAll();
    return pPart;
}

void VokEndHeaderGridFill(CVokPropsCtrl& grid) {
    grid.ScrollCellInView(1, 1);
    grid.LockUpdate(FALSE);
}

void VokFillHeaderListGrid(CVokPropsCtrl& grid, CVokCtrlHelper& helper, CVokDocPartObj& part,
                           int nList) {
    CVokDocHeaderObj* pHeader = part.GetHeaderObj();
    pHeader->InitIteration(nList);
    // Grid rows count from 1, and the same number keys the pair: the third property goes to row 3.
    ROWCOL nRow = 1;
    while (CVokPropertyObj* pProperty = VokAsProperty(pHeader->GetNext(nList))) {
        grid.SetGridEntry(nRow, 1, pProperty->GetName());
        grid.SetGridEntry(nRow, 2, pProperty->GetValue());
        helper.SetRowObject(nRow, pProperty);
        ++nRow;
    }
}

void VokEndHeaderListEdit(CVokPropsCtrl& grid, CVokCtrlHelper& helper, ROWCOL nRow, ROWCOL nCol,
                          const CString& strStartValue, int nList) {
    if (nRow == 0) {
        return;
    }
    // The qualified call runs the base version; a virtual call would enter the override that
    // called this function, without end.
    grid.CVokPropsCtrl::OnEndEditing(nRow, nCol);
    CVokDocPartObj* pPart = VokGetCurrentPart();
    if (pPart == nullptr) {
        return;
    }
    bool bStale = false;
    CVokPropertyObj* pProperty = VokHeaderGridProperty(grid, helper, nRow, *pPart, nList, bStale);
    if (bStale) {
        return;
    }
    CVokTableEdit edit = VokTableEdit();
    if (pProperty != nullptr) {
        CString strText = grid.GetValueRowCol(nRow, nCol);
        // Text equal to what the cell held when editing began leaves the model alone.
        if (strText == strStartValue) {
            return;
        }
        if (nCol == 1) {
            edit.RenameHeaderProperty(*pPart, nList, *pProperty, strText);
        } else {
            edit.SetHeaderValue(*pProperty, strText);
        }
        return;
    }
    // A row without a pair becomes a property once either cell has text, so a value alone is
    // enough. A name typed as "abc" is stored and shown as "ABC"; the value keeps its case.
    CString strName = grid.GetValueRowCol(nRow, 1);
    CString strValue = grid.GetValueRowCol(nRow, 2);
    if (strName.IsEmpty() && strValue.IsEmpty()) {
        return;
    }
    strName.Trim().MakeUpper();
    strValue.Trim();
    grid.SetGridEntry(nRow, 1, strName);
    helper.SetRowObject(nRow, edit.AddHeaderProperty(*pPart, nList, strName, strValue));
}

void VokDeleteHeaderListRow(CVokPropsCtrl& grid, CVokCtrlHelper& helper, int nList) {
    ROWCOL nRow = 0;
    ROWCOL nCol = 0;
    grid.GetCurrentCell(nRow, nCol);
    grid.CVokPropsCtrl::DeleteCurrentRow();
    CVokDocPartObj* pPart = VokGetCurrentPart();
    // A row that never got a property needs only its cells emptied.
    if (pPart == nullptr || helper.GetRowObject(nRow) == nullptr) {
        return;
    }
    bool bStale = false;
    CVokPropertyObj* pProperty = VokHeaderGridProperty(grid, helper, nRow, *pPart, nList, bStale);
    // The reload has already made new pairs, so removing this row's pair now would detach a live
    // property.
    if (bStale) {
        return;
    }
    if (pProperty != nullptr) {
        VokTableEdit().DeleteHeaderProperty(*pPart, nList, *pProperty);
    }
    helper.RemoveRowObject(nRow);
}
