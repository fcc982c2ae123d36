#pragma once

#include <span>
#include <utility>
#include <vector>

#include "grid/grid_types.h"
#include "vok/model/undo_history.h"
#include "vok/resources/resource.h"
#include "vok/views/afx_views.h"

class CVokPropsCtrl;

// What a control of a form is called for assistive technology: what it acts on, not its
// caption ("Add key property", not "Add").
struct VokControlName {
    int nID;
    const char* pszName;
};

// The editor's CVokFormView, built on the framework's CFormView (afx/ui/form_view.h).
//
// The base of the right pane's forms, and itself the empty form (form 0).
class CVokFormView : public CFormView {
    DECLARE_DYNCREATE(CVokFormView)
protected:
    CVokFormView();
    explicit CVokFormView(UINT nIDTemplate);

public:
    ~CVokFormView() override;

    void OnInitialUpdate() override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    // Reloads the form's controls from the document for the tree's selection.
    virtual void RefreshFromDocument();
    // While the form is the visible one: a user action's step closed, and changes says what it
    // changed. A form shows there what it does not show yet; the default shows nothing.
    virtual void ShowEditChanges(const CVokChangeDescription& changes);
    // A button, check box or edit of the form is one user action: what it changes is one undo
    // step, apart from a cell edit that it ends first.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // F2 in one of the form's grids edits its current cell, as everywhere in a grid; the
    // host's F2 renames the tree's item and belongs to the tree.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    // The forms are for typing in their grids: the keyboard starts in the first grid in tab
    // order, also where the template puts buttons before it (the header form's key grid).
    CWnd* GetFirstFocusControl() override;

    // Widens the listed controls so that their right edges stay 20 pixels inside the form,
    // never narrower than m_rectGrid.
    void StretchControlsToWidth(const int* pIDs, int nCount);
    // Grows the listed grids downwards into the height the pane has beyond the template's,
    // grid i by pShares[i] parts of it; every control below a grown grid moves down with it and
    // keeps its height. In a pane shorter than the template the grids shrink instead, to no
    // fewer than kLeastGridRows rows, before the form scrolls.
    void StretchGridsToHeight(const int* pIDs, const int* pShares, int nCount);
    static constexpr int kLeastGridRows = 3;

    // The grid among pIDs whose window has the keyboard focus, or nullptr. A grid with an open
    // cell editor does not count: Copy and Paste then belong to the text being edited.
    CVokPropsCtrl* GetFocusGrid(const int* pIDs, int nCount) const;
    // Edit > Fill Down in the focus grid among pIDs; the document is modified when cells were.
    // After Add: when pGrid has more rows than nRowsBefore, the new last row's first cell is
    // current, as if the user had moved there, and the grid has the keyboard, so that what is
    // typed next goes into the new row.
    void FocusAddedRow(CVokPropsCtrl* pGrid, ROWCOL nRowsBefore);
    void FillDownInFocusGrid(const int* pIDs, int nCount);

    // The form's grids, in tab order.
    virtual std::span<const int> GetGridIDs() const { return {}; }
    // The accessible names of the form's controls, given when the form is first updated.
    virtual std::span<const VokControlName> GetControlNames() const { return {}; }
    // Cut, Select All and Delete act on the grid with the keyboard; elsewhere (a text field of
    // the form, the find field) they are off, so that the key goes on to the field.
    void OnEditCut();
    void OnEditSelectAll();
    void OnEditDelete();
    void OnUpdateFocusGridCommand(CCmdUI* pCmdUI);

    CRect m_rectGrid;
    // Each control's place in the template (client coordinates), taken before any growth.
    std::vector<std::pair<CWnd*, CRect>> m_templatePlaces;
    int m_nTemplateHeight = 0;

    void OnSize(UINT nType, int cx, int cy);

    DECLARE_MESSAGE_MAP()
};
