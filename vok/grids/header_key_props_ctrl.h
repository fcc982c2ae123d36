#pragma once

#include "vok/grids/props_ctrl.h"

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

protected:
    // Adds the key of nRow to the injected properties grid of the same form, through that
    // grid's own editing, on its first row without a property.
    void CopyKeyToInjectedGrid(ROWCOL nRow);

    DECLARE_MESSAGE_MAP()
};
