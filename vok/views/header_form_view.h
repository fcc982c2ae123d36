#pragma once

#include "vok/views/form_view.h"

// Form 1: the key, injected and global properties of the current part's header, each in its
// grid with Add and Delete buttons below it. The form holds no model data; the grids load the
// header themselves and write every edit straight into the model.
class CVokHeaderFormView : public CVokFormView {
    DECLARE_DYNCREATE(CVokHeaderFormView)
protected:
    CVokHeaderFormView();

public:
    ~CVokHeaderFormView() override;

    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void RefreshFromDocument() override;

protected:
    void OnSize(UINT nType, int cx, int cy);
    // The six Add and Delete buttons, one table row each.
    void OnGridButton(UINT nID);
    void OnEditCopy();
    void OnEditPaste();
    void OnEditFillDown();
    std::span<const int> GetGridIDs() const override;
    std::span<const VokControlName> GetControlNames() const override;

private:
    CVokPropsCtrl* GetGrid(int nID) const;
    // Columns, header texts, widths and the Yes/No list, once for each new set of grids.
    void SetUpGrids();

    DECLARE_MESSAGE_MAP()
};
