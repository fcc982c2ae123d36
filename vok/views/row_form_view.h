#pragma once

#include "vok/views/form_view.h"

class CVokChangeWatch;
class CVokDocRowObj;
class CVokPropsCtrl;
class CVokRowPartRowsCtrl;
class CVokRowAddedPropsCtrl;

// The part rows form (form 2): the current part's rows in the part rows grid, and for the
// current row its naming mode and its added properties. The part rows grid sets the current
// row as the user moves through it.
class CVokRowFormView : public CVokFormView {
    DECLARE_DYNCREATE(CVokRowFormView)
protected:
    CVokRowFormView();

public:
    ~CVokRowFormView() override;

    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    // Rows that came into the current part and its grid does not show yet are appended to it.
    void ShowEditChanges(const CVokChangeDescription& changes) override;
    void RefreshFromDocument() override;

    // The current row while it is one of the current part's rows; a row deleted or replaced
    // elsewhere since it became current is no row.
    CVokDocRowObj* GetCurrentRow();
    void SetCurrentRow(CVokDocRowObj* pRow);
    // The naming controls, their enabling and the row name from the current row.
    void UpdateRowNameControls();
    // UpdateRowNameControls, and the added properties grid lists the current row's properties.
    void ShowCurrentRow();

    CVokRowPartRowsCtrl* GetPartRowsGrid() const;
    CVokRowAddedPropsCtrl* GetAddedPropsGrid() const;

protected:
    CVokDocRowObj* m_pCurrentRow = nullptr;

    void OnSize(UINT nType, int cx, int cy);
    void OnDefault();
    void OnByName();
    void OnBySuffix();
    void OnNamingTextKillFocus();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditFillDown();
    // Edit > Delete (Del) with the focus in the part rows grid: the selected part rows go.
    // Whole part rows selected go as the Delete button takes them; otherwise the selected
    // cells are emptied.
    void OnEditDelete();
    std::span<const int> GetGridIDs() const override;
    std::span<const VokControlName> GetControlNames() const override;
    // Part > Sort Rows: by the part rows grid's current column (the first without one).
    void OnSortRows();
    void OnUpdateSortRows(CCmdUI* pCmdUI);
    void OnAddRow();
    void OnDeleteRow();
    void OnAddProperty();
    void OnDeleteProperty();

private:
    // The grids of a form are set up once, when its first initial update finds them new.
    BOOL m_bGridsSetUp = FALSE;
    // Whether the part rows grid has a line for row.
    static BOOL ShowsRow(const CVokRowPartRowsCtrl& rows, CVokDocRowObj* row);

    void SetUpGrids();
    // Both grids as wide as the pane allows, or at their template width when the part has more
    // than eight columns or the pane is narrower than the part rows grid was made.
    void LayoutGrids();
    // Runs a grid's operation for a button, then marks the document modified.
    void GridCommand(int nGridID, void (CVokPropsCtrl::*pfnOperation)());
    void OnNamingMode(int nSubType, int nButton);
    // Tells the other views that the current row's name may have changed.
    void AnnounceRowChange(const CVokChangeWatch& watch);
    BOOL IsVisibleForm() const;

    DECLARE_MESSAGE_MAP()
};
