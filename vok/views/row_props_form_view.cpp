/*
 * Shows one row's name, its part's name and its properties, and turns the form's buttons and edit
 * commands into operations of the property grid. The row is not handed in: RefreshFromDocument
 * derives it from the tree's current part and the position of the selected item, and keeps it in
 * m_pCurrentRow. Later changes arrive through OnUpdate and ShowEditChanges, which either reset the
 * name field or refresh the whole form. Sizing runs from OnSize through ResizeControls into
 * LayoutGrid, which measures against the grid rectangle recorded at the first initial update.
 */
#include "vok/views/row_props_form_view.h"

#include "vok/grids/row_grid_support.h"
#include "vok/grids/row_props_ctrl.h"
#include "vok/model/hint_object.h"
#include "vok/model/vok_doc.h"
#include "vok/views/main_frame.h"
#include "vok/views/tree_view.h"

namespace {

const int kGridIDs[] = {IDC_VOK_ROW_PROPS};

} // namespace

IMPLEMENT_DYNCREATE(CVokRowPropsFormView, CVokFormView)

BEGIN_MESSAGE_MAP(CVokRowPropsFormView, CVokFormView)
ON_WM_SIZE()
ON_COMMAND(IDC_VOK_ROW_PROPS_ADD, OnAdd)
ON_COMMAND(IDC_VOK_ROW_PROPS_DELETE, OnDelete)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
ON_COMMAND(ID_VOK_FILL_DOWN, OnEditFillDown)
END_MESSAGE_MAP()

CVokRowPropsFormView::CVokRowPropsFormView() : CVokFormView(IDD_VOK_ROW_PROPS_FORM) {}

CVokRowPropsFormView::~CVokRowPropsFormView() = default;

CVokRowPropsCtrl* CVokRowPropsFormView::GetPropsGrid() const {
    return dynamic_cast<CVokRowPropsCtrl*>(GetDlgItem(IDC_VOK_ROW_PROPS));
}

// The stored pointer can outlive its row, so it is checked against the current part here;
// ShowEditChanges asks through this method before it reads the row's name.
CVokDocRowObj* CVokRowPropsFormView::GetCurrentRow() {
    return VokLinkedRow(VokGetCurrentPart(), VokRowEntry(m_pCurrentRow));
}

void CVokRowPropsFormView::OnInitialUpdate() {
    CVokFormView::OnInitialUpdate();
    if (m_bGridSetUp) {
        return;
    }
    m_bGridSetUp = TRUE;
    if (CVokRowPropsCtrl* grid = GetPropsGrid()) {
        VokSetUpNameValueGrid(*grid);
        // LayoutGrid compares the form's width with this rectangle, so it must be recorded before
        // the call below.
        m_rectGrid = grid->GetGridRect();
    }
    // The form got its first size before its grid was set up.
    LayoutGrid();
}

void CVokRowPropsFormView::OnSize(UINT nType, int cx, int cy) {
    ResizeControls(nType, cx, cy);
}

void CVokRowPropsFormView::ResizeControls(UINT nType, int cx, int cy) {
    CVokFormView::OnSize(nType, cx, cy);
    LayoutGrid();
    Invalidate();
}

void CVokRowPropsFormView::LayoutGrid() {
    const int shares[] = {1};
    StretchGridsToHeight(kGridIDs, shares, 1);
    CRect form;
    GetWindowRect(&form);
    // With a recorded width of 400, a form 400 wide or more stretches the grid, and one of 399
    // puts the template width back. The height is stretched in both cases.
    if (form.Width() >= m_rectGrid.Width()) {
        StretchControlsToWidth(kGridIDs, 1);
    } else {
        VokRestoreTemplateWidths(*this, kGridIDs, 1);
    }
}

void CVokRowPropsFormView::RefreshFromDocument() {
    auto* frame = dynamic_cast<CVokMainFrame*>(AfxGetMainWnd());
    auto* tree = frame != nullptr ? dynamic_cast<CVokTreeView*>(frame->GetTreeView()) : nullptr;
    CVokDocPartObj* part = tree != nullptr ? tree->GetCurrentPartObj() : nullptr;
    if (part == nullptr) {
        return;
    }
    // The item's place among its siblings serves as the index into the part's rows, which works
    // because the tree keeps row items in row order. With no row there, m_pCurrentRow becomes null
    // and the controls keep what they showed.
    const int position = tree->GetItemPosition(tree->GetTreeCtrl().GetSelectedItem());
    m_pCurrentRow = part->GetRowObjAt(position);
    if (m_pCurrentRow == nullptr) {
        return;
    }
    SetDlgItemText(IDC_VOK_ROW_PROPS_PART_NAME, part->GetName());
    SetDlgItemText(IDC_VOK_ROW_PROPS_ROW_NAME, m_pCurrentRow->GetName());
    if (CVokRowPropsCtrl* grid = GetPropsGrid()) {
        // A row shown afresh starts at its first cell, not where the last one was left.
        grid->ResetCurrentCell();
        grid->GetDataFromDocument();
    }
}

void CVokRowPropsFormView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    CVokFormView::OnUpdate(pSender, lHint, pHint);
    // A form out of sight ignores hints: the tree calls RefreshFromDocument when it switches to a
    // form, so it catches up then.
    if (lHint != CVokHintObject::hintModelChanged || !VokIsVisibleForm(this)) {
        return;
    }
    switch (theHintObject.GetHintCode()) {
    case CVokHintObject::hintRowRenamedInTree:
        SetDlgItemText(IDC_VOK_ROW_PROPS_ROW_NAME, theHintObject.GetText());
        break;
    case CVokHintObject::hintPhysPropsPropagated:
        RefreshFromDocument();
        Invalidate();
        break;
    default:
        break;
    }
}

void CVokRowPropsFormView::ShowEditChanges(const CVokChangeDescription& changes) {
    CVokDocRowObj* row = GetCurrentRow();
    if (row == nullptr) {
        return;
    }
    for (const CVokEditChange& change : changes) {
        // Rows are matched by address, not by name. The first match ends the loop, since GetName
        // already gives the row's present name however many renames the step holds.
        if (change.what == CVokEditChange::row && change.how == CVokEditChange::renamed &&
            change.owningRow == row) {
            SetDlgItemText(IDC_VOK_ROW_PROPS_ROW_NAME, row->GetName());
            return;
        }
    }
}

void CVokRowPropsFormView::OnAdd() {
    if (CVokRowPropsCtrl* grid = GetPropsGrid()) {
        // Taken before AddRow, so that FocusAddedRow gets the count without the new row.
        const ROWCOL nRows = grid->GetRowCount();
        grid->AddRow();
        FocusAddedRow(grid, nRows);
    }
}

void CVokRowPropsFormView::OnDelete() {
    if (CVokRowPropsCtrl* grid = GetPropsGrid()) {
        grid->DeleteCurrentRow();
    }
}

void CVokRowPropsFormView::OnEditCopy() {
    if (CVokPropsCtrl* grid = GetFocusGrid(kGridIDs, 1)) {
        grid->CopyToClipBoard();
    }
}

void CVokRowPropsFormView::OnEditFillDown() {
    FillDownInFocusGrid(kGridIDs, 1);
}

void CVokRowPropsFormView::OnEditPaste() {
    if (CVokPropsCtrl* grid = GetFocusGrid(kGridIDs, 1)) {
        grid->PasteFromClipBoard();
    }
}

std::span<const int> CVokRowPropsFormView::GetGridIDs() const {
    return kGridIDs;
}

std::span<const VokControlName> CVokRowPropsFormView::GetControlNames() const {
    static const VokControlName names[] = {
        {IDC_VOK_ROW_PROPS_PART_NAME, "Part name"},
        {IDC_VOK_ROW_PROPS_ROW_NAME, "Row name"},
        {IDC_VOK_ROW_PROPS, "Row properties"},
        {IDC_VOK_ROW_PROPS_ADD, "Add row property"},
        {IDC_VOK_ROW_PROPS_DELETE, "Delete row property"},
    };
    return names;
}
