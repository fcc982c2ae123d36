#pragma once

#include "vok/grids/props_ctrl.h"

class CVokDocPartObj;
class CVokPropertyObj;

// The key properties of the current part's header: name, optional flag, header value and the
// add-as-physical flag. A key lives twice in the model, in the header's key list and at the
// same position in every row's key list; this grid keeps the two in step.
class CVokHeaderKeyPropsCtrl : public CVokPropsCtrl {
    DECLARE_DYNCREATE(CVokHeaderKeyPropsCtrl)
    DECLARE_VOK_GRID_CLASS(CVokHeaderKeyPropsCtrl)
public:
    CVokHeaderKeyPropsCtrl();
    ~CVokHeaderKeyPropsCtrl() override;

    void DeleteCurrentRow() override;
    void GetDataFromDocument() override;
    void AddRow() override;

    int GetColWidth(ROWCOL nCol) override;
    // The header value only; the Yes/No columns always hold a choice.
    BOOL IsValueCol(ROWCOL nCol) const override { return nCol == 3; }
    BOOL OnEndEditing(ROWCOL nRow, ROWCOL nCol) override;
    void OnMovedCurrentCell(ROWCOL nRow, ROWCOL nCol) override;

    // Gives the cells of columns 2 and 4 of rows nFirstRow to nLastRow the Yes/No list.
    void SetYesNoCells(ROWCOL nFirstRow, ROWCOL nLastRow);

    // Posted by a refused rename: opens the editor of cell (wParam, lParam) again.
    static constexpr UINT WM_VOK_EDIT_AGAIN = WM_APP + 0x152;
    // Posted by a copy to the injected grid: opens the editor of that grid's row wParam name.
    static constexpr UINT WM_VOK_EDIT_INJECTED = WM_APP + 0x153;

protected:
    LRESULT OnEditAgain(WPARAM wParam, LPARAM lParam);
    LRESULT OnEditInjected(WPARAM wParam, LPARAM lParam);
    // Refuses a key name that the header has already; TRUE when strName was refused.
    BOOL RefuseDuplicateName(ROWCOL nRow, CVokDocPartObj& part, const CString& strName,
                             const CVokPropertyObj* pKey);

    // Adds the key of nRow to the injected properties grid of the same form, through that
    // grid's own editing, on its first row without a property.
    void CopyKeyToInjectedGrid(ROWCOL nRow);

    DECLARE_MESSAGE_MAP()
};
