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
    // The keyboard came into the form: the letters of Add and Delete follow it to the grid of
    // the control that has it.
    void OnFocusWithin(CWnd* pFocusWnd) override;

private:
    CVokPropsCtrl* GetGrid(int nID) const;
    // Alt+A and Alt+D belong to nGridID's buttons; the other grids' buttons show no letter.
    // Six buttons cannot have unique letters in the words "Add" and "Delete", and a letter that
    // moves with the keyboard works the same in each grid.
    void GiveButtonLettersTo(int nGridID);
    // Columns, header texts, widths and the Yes/No list, once for each new set of grids.
    void SetUpGrids();

    // The grid whose buttons carry the letters, or 0 before the first initial update.
    int m_nLetterGrid = 0;

    DECLARE_MESSAGE_MAP()
};
