#include "vok/grids/header_key_props_ctrl.h"

#include "vok/grids/grid_host.h"
#include "vok/grids/header_grid_support.h"
#include "vok/grids/header_injected_props_ctrl.h"
#include "vok/grids/row_grid_support.h"
#include "vok/model/hint_from_changes.h"
#include "vok/model/vok_doc.h"
#include "vok/resources/resource.h"
#include "vok/views/afx_views.h"

IMPLEMENT_DYNCREATE(CVokHeaderKeyPropsCtrl, CVokPropsCtrl)
IMPLEMENT_VOK_GRID_CLASS(CVokHeaderKeyPropsCtrl)

BEGIN_MESSAGE_MAP(CVokHeaderKeyPropsCtrl, CVokPropsCtrl)
ON_MESSAGE(CVokHeaderKeyPropsCtrl::WM_VOK_EDIT_AGAIN, OnEditAgain)
ON_MESSAGE(CVokHeaderKeyPropsCtrl::WM_VOK_EDIT_INJECTED, OnEditInjected)
END_MESSAGE_MAP()

namespace {

constexpr ROWCOL kNameCol = 1;
constexpr ROWCOL kOptionalCol = 2;
constexpr ROWCOL kValueCol = 3;
constexpr ROWCOL kAddAsPhysCol = 4;

// Tells the tree that the part's row names may have changed, when watch saw a change.
void sendKeyPropsEdited(CWnd* pForm, const CVokChangeWatch& watch) {
    CVokDoc* pDoc = VokGetActiveVokDoc();
    if (pDoc == nullptr ||
        !VokHintFromChanges(watch.Changes(), CVokHintKind::keyPropsEdited, theHintObject)) {
        return;
    }
    pDoc->UpdateAllViews(dynamic_cast<CView*>(pForm), CVokHintObject::hintModelChanged, nullptr);
}

} // namespace

CVokHeaderKeyPropsCtrl::CVokHeaderKeyPropsCtrl() = default;

CVokHeaderKeyPropsCtrl::~CVokHeaderKeyPropsCtrl() = default;

// Gives the two flag columns of these rows their Yes/No choice list. Row 0, a reversed range or a
// range past the last row is ignored, so callers may pass a row number that no longer exists.
void CVokHeaderKeyPropsCtrl::SetYesNoCells(ROWCOL nFirstRow, ROWCOL nLastRow) {
    if (nFirstRow == 0 || nLastRow < nFirstRow || nLastRow > GetRowCount()) {
        return;
    }
    const CGXStyle style = CGXStyle().SetControl(yesNoControlId).SetChoiceList(kVokYesNoChoices);
    SetStyleRange(CGXRange(nFirstRow, kOptionalCol, nLastRow, kOptionalCol), style);
    SetStyleRange(CGXRange(nFirstRow, kAddAsPhysCol, nLastRow, kAddAsPhysCol), style);
}

void CVokHeaderKeyPropsCtrl::GetDataFromDocument() {
    CVokDocPartObj* pPart = VokBeginHeaderGridFill(*this, m_helper);
    if (pPart == nullptr) {
        return;
    }
    CVokDocHeaderObj* pHeader = pPart->GetHeaderObj();
    pHeader->InitIteration(CVokDocHeaderObj::keyList);
    ROWCOL nRow = 1;
    while (CVokPropertyObj* pKey = VokAsProperty(pHeader->GetNext(CVokDocHeaderObj::keyList))) {
        SetGridEntry(nRow, kNameCol, pKey->GetName());
        SetGridEntry(nRow, kOptionalCol, VokYesNoText(pKey->IsValueOptional()));
        SetGridEntry(nRow, kValueCol, pKey->GetValue());
        SetGridEntry(nRow, kAddAsPhysCol, VokYesNoText(pKey->IsAddAsPhys()));
        m_helper.SetRowObject(nRow, pKey);
        ++nRow;
    }
    VokEndHeaderGridFill(*this);
    m_bInitialized = TRUE;
}

void CVokHeaderKeyPropsCtrl::AddRow() {
    CVokPropsCtrl::AddRow();
    // Only the new last row needs the choice lists.
    SetYesNoCells(GetRowCount(), GetRowCount());
}

int CVokHeaderKeyPropsCtrl::GetColWidth(ROWCOL nCol) {
    return CVokPropsCtrl::GetColWidth(nCol);
}

void CVokHeaderKeyPropsCtrl::OnMovedCurrentCell(ROWCOL nRow, ROWCOL /*nCol*/) {
    if (nRow == 0 || nRow > GetRowCount()) {
        return;
    }
    // The defaults are for display until a key is created; a row that already has a name or value
    // keeps its flags.
    if (GetValueRowCol(nRow, kNameCol).IsEmpty() && GetValueRowCol(nRow, kValueCol).IsEmpty()) {
        SetGridEntry(nRow, kOptionalCol, "Yes");
        SetGridEntry(nRow, kAddAsPhysCol, "No");
    }
}

BOOL CVokHeaderKeyPropsCtrl::OnEndEditing(ROWCOL nRow, ROWCOL nCol) {
    if (nRow == 0) {
        return TRUE;
    }
    CString strName = GetValueRowCol(nRow, kNameCol);
    CString strValue = GetValueRowCol(nRow, kValueCol);
    if (strName.IsEmpty() && strValue.IsEmpty()) {
        // Drops the Yes/No defaults that moving onto the row showed.
        SetGridEntry(nRow, kOptionalCol, "");
        SetGridEntry(nRow, kAddAsPhysCol, "");
        return TRUE;
    }
    if (nCol == kNameCol || nCol == kValueCol) {
        CVokPropsCtrl::OnEndEditing(nRow, nCol);
        strName.Trim().MakeUpper();
        strValue.Trim();
        SetGridEntry(nRow, kNameCol, strName);
    }
    CVokDocPartObj* pPart = VokGetCurrentPart();
    if (pPart == nullptr) {
        return TRUE;
    }
    bool bStale = false;
    CVokPropertyObj* pKey =
        VokHeaderGridProperty(*this, m_helper, nRow, *pPart, CVokDocHeaderObj::keyList, bStale);
    if (bStale) {
        return TRUE;
    }
    // A copy to the injected grid is part of this edit's step.
    const CVokUndoStep step(nullptr);
    const CVokChangeWatch watch;
    CVokTableEdit edit = VokTableEdit();
    if (pKey == nullptr) {
        if (strName.IsEmpty() && strValue.IsEmpty()) {
            return TRUE;
        }
        // A flag cell still empty takes the empty row's default: its cell may have become
        // current without a move (Tab from the tree, a mnemonic), which shows no defaults.
        const CString strOptional = GetValueRowCol(nRow, kOptionalCol);
        const CString strAddAsPhys = GetValueRowCol(nRow, kAddAsPhysCol);
        const int nOptional = strOptional.IsEmpty() ? TRUE : VokIsYesText(strOptional);
        const int nAddAsPhys = strAddAsPhys.IsEmpty() ? FALSE : VokIsYesText(strAddAsPhys);
        SetGridEntry(nRow, kOptionalCol, VokYesNoText(nOptional));
        SetGridEntry(nRow, kAddAsPhysCol, VokYesNoText(nAddAsPhys));
        pKey = edit.AddHeaderProperty(*pPart, CVokDocHeaderObj::keyList, strName, strValue,
                                      nOptional, nAddAsPhys);
        m_helper.SetRowObject(nRow, pKey);
        sendKeyPropsEdited(GetParent(), watch);
        return TRUE;
    }
    CString strText = GetValueRowCol(nRow, nCol);
    // A name is compared with the key's own: an edit opened again after a refusal starts from
    // the refused text.
    if (nCol == kNameCol ? strText == pKey->GetName() : strText == m_strStartValue) {
        return TRUE;
    }
    switch (nCol) {
    case kNameCol:
        if (RefuseDuplicateName(nRow, *pPart, strText, pKey)) {
            return TRUE;
        }
        edit.RenameHeaderProperty(*pPart, CVokDocHeaderObj::keyList, *pKey, strText);
        // A rename can change row names (a key becoming PACK_TYPE, or no longer being it).
        sendKeyPropsEdited(GetParent(), watch);
        break;
    case kOptionalCol:
        edit.SetKeyOptional(*pKey, VokIsYesText(strText));
        break;
    case kValueCol:
        edit.SetHeaderValue(*pKey, strText);
        break;
    case kAddAsPhysCol:
        if (strText.CompareNoCase("NO") != 0) {
            CopyKeyToInjectedGrid(nRow);
        }
        break;
    default:
        break;
    }
    return TRUE;
}

BOOL CVokHeaderKeyPropsCtrl::RefuseDuplicateName(ROWCOL nRow, CVokDocPartObj& part,
                                                 const CString& strName,
                                                 const CVokPropertyObj* pKey) {
    const CVokPropertyObj* pOther = CVokTableEdit::FindHeaderColumn(part, strName, pKey);
    if (pOther == nullptr) {
        return FALSE;
    }
    // The reader refuses a header with a name twice; say so now, not at the save.
    if (CVokGridHost* pHost = VokGetGridHost()) {
        pHost->ShowGridStatusText("'" + pOther->GetName() +
                                  "' is in the header already: give the key another name.");
    }
    // The typed text comes back in the editor once the key that ended this edit is done.
    PostMessage(WM_VOK_EDIT_AGAIN, nRow, kNameCol);
    return TRUE;
}

LRESULT CVokHeaderKeyPropsCtrl::OnEditAgain(WPARAM wParam, LPARAM lParam) {
    const auto nRow = static_cast<ROWCOL>(wParam);
    const auto nCol = static_cast<ROWCOL>(lParam);
    CVokDocPartObj* pPart = VokGetCurrentPart();
    if (pPart == nullptr || nRow > GetRowCount()) {
        return 0;
    }
    bool bStale = false;
    CVokPropertyObj* pKey =
        VokHeaderGridProperty(*this, m_helper, nRow, *pPart, CVokDocHeaderObj::keyList, bStale);
    if (bStale) {
        return 0;
    }
    SetFocus();
    SetCurrentCell(nRow, nCol);
    StartEditing();
    // The editor holds the typed text now; the cell itself shows the key's name again (none on
    // a row without a key), which is what stays when the user drops the edit.
    SetGridEntry(nRow, nCol, pKey != nullptr ? pKey->GetName() : CString());
    return 0;
}

void CVokHeaderKeyPropsCtrl::CopyKeyToInjectedGrid(ROWCOL nRow) {
    CWnd* pForm = GetParent();
    auto* pInjected =
        pForm != nullptr
            ? dynamic_cast<CVokHeaderInjectedPropsCtrl*>(pForm->GetDlgItem(IDC_VOK_INJECTED_GRID))
            : nullptr;
    if (pInjected == nullptr) {
        return;
    }
    ROWCOL nFree = 0;
    for (ROWCOL i = 1; i <= pInjected->GetRowCount() && nFree == 0; ++i) {
        if (pInjected->GetHelper().GetRowObject(i) == nullptr) {
            nFree = i;
        }
    }
    if (nFree == 0) {
        pInjected->AddRow();
        nFree = pInjected->GetRowCount();
    }
    const CString strName = GetValueRowCol(nRow, kNameCol);
    const CString strValue = GetValueRowCol(nRow, kValueCol);
    if (pInjected->OnStartEditing(nFree, 1)) {
        pInjected->SetGridEntry(nFree, 1, strName);
        pInjected->OnEndEditing(nFree, 1);
    }
    if (pInjected->OnStartEditing(nFree, 2)) {
        pInjected->SetGridEntry(nFree, 2, strValue);
        pInjected->OnEndEditing(nFree, 2);
    }
    // The copy has the key's name, and the reader refuses a header with a name twice: say so
    // now and offer the copy's name for renaming, once the choice that made it is done.
    if (CVokGridHost* pHost = VokGetGridHost()) {
        pHost->ShowGridStatusText("Rename the injected copy of '" + strName +
                                  "': a header cannot hold a name twice.");
    }
    PostMessage(WM_VOK_EDIT_INJECTED, nFree, 0);
}

LRESULT CVokHeaderKeyPropsCtrl::OnEditInjected(WPARAM wParam, LPARAM /*lParam*/) {
    CWnd* pForm = GetParent();
    auto* pInjected =
        pForm != nullptr
            ? dynamic_cast<CVokHeaderInjectedPropsCtrl*>(pForm->GetDlgItem(IDC_VOK_INJECTED_GRID))
            : nullptr;
    const auto nRow = static_cast<ROWCOL>(wParam);
    if (pInjected == nullptr || nRow == 0 || nRow > pInjected->GetRowCount() ||
        pInjected->GetHelper().GetRowObject(nRow) == nullptr) {
        return 0;
    }
    pInjected->SetFocus();
    pInjected->SetCurrentCell(nRow, 1);
    pInjected->StartEditing();
    return 0;
}

void CVokHeaderKeyPropsCtrl::DeleteCurrentRow() {
    ROWCOL nRow = 0;
    ROWCOL nCol = 0;
    GetCurrentCell(nRow, nCol);
    // The rows keep their names until something renames them.
    VokDeleteHeaderListRow(*this, m_helper, CVokDocHeaderObj::keyList);
    if (nCol != 0) {
        SetYesNoCells(nRow, nRow);
    }
}
