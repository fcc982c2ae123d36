/*
 * Carries edits between a header grid and the model. A fill empties the grid and its pairs, then
 * writes one row per property and pairs the row with it; later edits and deletions find their
 * property through that pair. Header and row entries belong together only by position, so
 * additions, renames and removals in a header list that has a counterpart in the rows are repeated
 * in every row of the part. Each pair is checked against the header list before use, and a stale
 * one reloads the grid instead.
 */
#include "vok/grids/header_grid_support.h"

#include "vok/grids/grid_host.h"
#include "vok/grids/props_ctrl.h"
#include "vok/model/vok_doc.h"
#include "vok/views/main_frame.h"
#include "vok/views/tree_view.h"

const char* VokYesNoText(int nFlag) {
    return nFlag != 0 ? "Yes" : "No";
}

BOOL VokIsYesText(const CString& strText) {
    return strText.CompareNoCase("Yes") == 0;
}

CVokDocPartObj* VokHeaderGridPart() {
    auto* pFrame = dynamic_cast<CVokMainFrame*>(AfxGetMainWnd());
    auto* pTree = pFrame != nullptr ? dynamic_cast<CVokTreeView*>(pFrame->GetTreeView()) : nullptr;
    return pTree != nullptr ? pTree->GetCurrentPartObj() : nullptr;
}

// Any frame window will do here, whereas VokHeaderGridPart needs the editor's own main frame for
// its tree.
CVokDoc* VokHeaderGridDoc() {
    auto* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    return pFrame != nullptr ? dynamic_cast<CVokDoc*>(pFrame->GetActiveDocument()) : nullptr;
}

void VokHeaderGridModified() {
    if (CVokGridHost* pHost = VokGetGridHost()) {
        pHost->SetGridDocumentModified();
    }
}

// A nullptr result has two meanings, told apart by bStale: false means an empty row that may take
// a new property, true means the grid was just refilled. After a refill the caller must stop,
// because nRow may now show another property or none.
CVokPropertyObj* VokHeaderGridProperty(CVokPropsCtrl& grid, const CVokCtrlHelper& helper,
                                       DWORD nRow, CVokDocPartObj& part, int nList, bool& bStale) {
    CObject* pObject = helper.GetRowObject(nRow);
    // Compared by address only: a stale pair's object may already be gone.
    bStale = pObject != nullptr && part.GetHeaderObj()->GetObjPosition(pObject, nList) < 0;
    if (bStale) {
        grid.GetDataFromDocument();
        return nullptr;
    }
    return VokAsProperty(pObject);
}

CVokDocPartObj* VokBeginHeaderGridFill(CVokPropsCtrl& grid, CVokCtrlHelper& helper) {
    CVokDocPartObj* pPart = VokHeaderGridPart();
    if (pPart == nullptr) {
        helper.RemoveAll();
        return nullptr;
    }
    grid.CancelEditing();
    // The lock stays up until VokEndHeaderGridFill, so each successful start needs that call.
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
    // Row 0 is the grid's header, so the first property goes to row 1.
    ROWCOL nRow = 1;
    while (CVokPropertyObj* pProperty = VokAsProperty(pHeader->GetNext(nList))) {
        grid.SetGridEntry(nRow, 1, pProperty->GetName());
        grid.SetGridEntry(nRow, 2, pProperty->GetValue());
        helper.SetRowObject(nRow, pProperty);
        ++nRow;
    }
}

void VokAppendRowProperties(CVokDocPartObj& part, int nKind, const CString& strName,
                            const CString& strValue, bool bUpdateName) {
    const auto kind = static_cast<CVokDocRowObj::propertyKind>(nKind);
    part.InitRowIteration();
    while (CVokDocRowObj* pRow = part.GetNextRow()) {
        // Built whole before it is linked, so that the model sees one change per row.
        CString strRowName = strName;
        CString strRowValue = strValue;
        // Each row gets a property object of its own, so its value can later differ from the
        // header's and from other rows'.
        pRow->AddPropertyObj(new CVokPropertyObj(strRowName, strRowValue), kind, 0);
        if (bUpdateName) {
            pRow->UpdateName();
        }
    }
}

void VokRenameRowProperties(CVokDocPartObj& part, int nKind, int nPos, const CString& strName,
                            bool bUpdateName) {
    // A negative position means the property is not in the header list, so there is no matching
    // entry to rename.
    if (nPos < 0) {
        return;
    }
    const auto kind = static_cast<CVokDocRowObj::propertyKind>(nKind);
    part.InitRowIteration();
    while (CVokDocRowObj* pRow = part.GetNextRow()) {
        // A row pasted from another part may have fewer entries than the header.
        if (CVokPropertyObj* pProperty = pRow->GetPropertyObjAt(nPos, kind)) {
            CString strRowName = strName;
            pProperty->SetName(strRowName);
        }
        if (bUpdateName) {
            pRow->UpdateName();
        }
    }
}

void VokUnlinkHeaderProperty(CVokDocPartObj& part, int nList, int nKind,
                             CVokPropertyObj* pProperty) {
    CVokDocHeaderObj* pHeader = part.GetHeaderObj();
    // The position is read before the header entry goes: afterwards the property could no longer
    // be found, and the same number is needed for the rows. Removing header entry 2 thus removes
    // entry 2 of each row that has one.
    const int nPos = pHeader->GetObjPosition(pProperty, nList);
    if (nPos < 0) {
        return;
    }
    CVokDoc* pDoc = VokHeaderGridDoc();
    pHeader->DeleteObjAt(nPos, nList);
    if (pDoc != nullptr) {
        pDoc->KeepUnlinkedProperty(pProperty);
    }
    if (nKind < 0) {
        return;
    }
    const auto kind = static_cast<CVokDocRowObj::propertyKind>(nKind);
    part.InitRowIteration();
    while (CVokDocRowObj* pRow = part.GetNextRow()) {
        // A row with fewer entries than the header has nothing at nPos to lose.
        CVokPropertyObj* pRowProperty = pRow->GetPropertyObjAt(nPos, kind);
        if (pRowProperty == nullptr) {
            continue;
        }
        pRow->DeletePropertyObj(nPos, kind);
        if (pDoc != nullptr) {
            pDoc->KeepUnlinkedProperty(pRowProperty);
        }
    }
}

// Ends in one of three ways: a paired row updates its property, an unpaired row with some text
// creates one, and an unpaired row with both cells empty changes nothing in the model.
void VokEndHeaderListEdit(CVokPropsCtrl& grid, CVokCtrlHelper& helper, ROWCOL nRow, ROWCOL nCol,
                          const CString& strStartValue, int nList, int nKind) {
    if (nRow == 0) {
        return;
    }
    // The base is named explicitly because a virtual call would come back to the grid's override,
    // which calls this function, and would never end.
    grid.CVokPropsCtrl::OnEndEditing(nRow, nCol);
    CVokDocPartObj* pPart = VokHeaderGridPart();
    if (pPart == nullptr) {
        return;
    }
    bool bStale = false;
    CVokPropertyObj* pProperty = VokHeaderGridProperty(grid, helper, nRow, *pPart, nList, bStale);
    if (bStale) {
        return;
    }
    if (pProperty != nullptr) {
        CString strText = grid.GetValueRowCol(nRow, nCol);
        // Leaving a cell as it was must not mark the document modified.
        if (strText == strStartValue) {
            return;
        }
        if (nCol == 1) {
            const int nPos = pPart->GetHeaderObj()->GetObjPosition(pProperty, nList);
            pProperty->SetName(strText);
            if (nKind >= 0) {
                VokRenameRowProperties(*pPart, nKind, nPos, strText, false);
            }
        } else {
            // A changed value stays in the header; the rows keep their own values.
            pProperty->SetValue(strText);
        }
        VokHeaderGridModified();
        return;
    }
    CString strName = grid.GetValueRowCol(nRow, 1);
    CString strValue = grid.GetValueRowCol(nRow, 2);
    if (strName.IsEmpty() && strValue.IsEmpty()) {
        return;
    }
    // A new name is stored trimmed and in upper case, so " colour " becomes "COLOUR", and the cell
    // is rewritten to show what the model holds.
    strName.Trim().MakeUpper();
    strValue.Trim();
    grid.SetGridEntry(nRow, 1, strName);
    auto* pNew = new CVokPropertyObj(strName, strValue);
    pPart->GetHeaderObj()->AddObj(pNew, nList);
    // Without this pair the next edit of the row would create a second property instead of
    // changing this one.
    helper.SetRowObject(nRow, pNew);
    if (nKind >= 0) {
        VokAppendRowProperties(*pPart, nKind, strName, strValue, false);
    }
    VokHeaderGridModified();
}

void VokDeleteHeaderListRow(CVokPropsCtrl& grid, CVokCtrlHelper& helper, int nList, int nKind) {
    ROWCOL nRow = 0;
    ROWCOL nCol = 0;
    // The row number is fetched first and kept for the pair lookup after the base has emptied the
    // row.
    grid.GetCurrentCell(nRow, nCol);
    grid.CVokPropsCtrl::DeleteCurrentRow();
    CVokDocPartObj* pPart = VokHeaderGridPart();
    // A row without a pair has nothing in the model, so emptying its cells is the whole deletion.
    if (pPart == nullptr || helper.GetRowObject(nRow) == nullptr) {
        return;
    }
    bool bStale = false;
    CVokPropertyObj* pProperty = VokHeaderGridProperty(grid, helper, nRow, *pPart, nList, bStale);
    if (bStale) {
        return;
    }
    VokUnlinkHeaderProperty(*pPart, nList, nKind, pProperty);
    // The row is emptied in place and the rows below do not move up, so only this pair goes and
    // the others keep their row numbers.
    helper.RemoveRowObject(nRow);
    VokHeaderGridModified();
}
