#pragma once

#include "vok/views/form_view.h"

class CVokDocRowObj;
class CVokRowPropsCtrl;

// The row properties form (form 3): the part and row names of the tree's selected row and all
// of its properties in the row properties grid.
class CVokRowPropsFormView : public CVokFormView {
    DECLARE_DYNCREATE(CVokRowPropsFormView)
protected:
    CVokRowPropsFormView();

public:
    ~CVokRowPropsFormView() override;

    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void RefreshFromDocument() override;
    // The row shown that the step renamed shows its new name.
    void ShowEditChanges(const CVokChangeDescription& changes) override;
    virtual void ResizeControls(UINT nType, int cx, int cy);
    // The grid as wide and as tall as the pane allows, never smaller than in the template.
    void LayoutGrid();

    // The row shown while it is one of the current part's rows; a row deleted or replaced
    // elsewhere since it was shown is no row.
    CVokDocRowObj* GetCurrentRow();

    CVokRowPropsCtrl* GetPropsGrid() const;

protected:
    CVokDocRowObj* m_pCurrentRow = nullptr;

    void OnSize(UINT nType, int cx, int cy);
    void OnAdd();
    void OnDelete();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditFillDown();
    std::span<const int> GetGridIDs() const override;
    std::span<const VokControlName> GetControlNames() const override;

private:
    // The grid of a form is set up once, when its first initial update finds it new.
    BOOL m_bGridSetUp = FALSE;

    DECLARE_MESSAGE_MAP()
};
