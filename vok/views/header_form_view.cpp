/*
 * Lays out three property grids once, fits them to the pane and sends each command to the right
 * grid. Two tables drive this: kGridIds for what is done to all the grids, and kButtons for what
 * ties a button to its grid. OnInitialUpdate sets the grids up and then stretches them, and OnSize
 * repeats the stretching on later changes of size. A button finds its grid through kButtons, while
 * Copy, Paste and Fill Down go to the grid that has the keyboard. Document data comes in through
 * RefreshFromDocument, which lets each grid load itself.
 */
#include "vok/views/header_form_view.h"

#include "grid/grid_control.h"
#include "vok/grids/header_grid_support.h"
#include "vok/grids/header_key_props_ctrl.h"
#include "vok/model/hint_object.h"
#include "vok/views/main_frame.h"

IMPLEMENT_DYNCREATE(CVokHeaderFormView, CVokFormView)

BEGIN_MESSAGE_MAP(CVokHeaderFormView, CVokFormView)
ON_WM_SIZE()
ON_COMMAND_RANGE(IDC_VOK_KEY_ADD, IDC_VOK_GLOBAL_DELETE, OnGridButton)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
ON_COMMAND(ID_VOK_FILL_DOWN, OnEditFillDown)
END_MESSAGE_MAP()

namespace {

// GetGridIDs hands this array out as the tab order, and kGridShares is matched to it by index, so
// a new or moved grid has to be changed in both, and in kGridCount.
const int kGridIds[] = {IDC_VOK_KEY_GRID, IDC_VOK_INJECTED_GRID, IDC_VOK_GLOBAL_GRID};
constexpr int kGridCount = 3;

struct GridButton {
    UINT nID;
    int nGridID;
    bool bDelete;
};

// The ids must also lie inside the message map's range from IDC_VOK_KEY_ADD to
// IDC_VOK_GLOBAL_DELETE, or a click does not reach OnGridButton.
const GridButton kButtons[] = {
    {IDC_VOK_KEY_ADD, IDC_VOK_KEY_GRID, false},
    {IDC_VOK_KEY_DELETE, IDC_VOK_KEY_GRID, true},
    {IDC_VOK_INJECTED_ADD, IDC_VOK_INJECTED_GRID, false},
    {IDC_VOK_INJECTED_DELETE, IDC_VOK_INJECTED_GRID, true},
    {IDC_VOK_GLOBAL_ADD, IDC_VOK_GLOBAL_GRID, false},
    {IDC_VOK_GLOBAL_DELETE, IDC_VOK_GLOBAL_GRID, true},
};

constexpr ROWCOL kFirstRows = 15;

// The layout every header grid starts with: kFirstRows empty rows, the header texts, no row
// headers.
void setUpGrid(CVokPropsCtrl& grid, const char* const* pHeaders, const int* pWidths, ROWCOL nCols,
               std::vector<ROWCOL> stretchCols) {
    grid.Initialize();
    // The grid's own undo is off while the size is set, so that it cannot take the first rows and
    // columns away again.
    grid.GetParam()->EnableUndo(FALSE);
    grid.SetRowCount(kFirstRows);
    grid.SetColCount(nCols);
    grid.GetParam()->EnableUndo(TRUE);
    // Row 0 holds the header texts. Columns count from 1 and the arrays from 0, so column 2 takes
    // pHeaders[1].
    for (ROWCOL c = 1; c <= nCols; ++c) {
        grid.SetStyleRange(CGXRange(0, c), CGXStyle().SetValue(pHeaders[c - 1]));
    }
    grid.HideCols(0, 0);
    for (ROWCOL c = 1; c <= nCols; ++c) {
        grid.SetColWidth(c, c, pWidths[c - 1]);
    }
    grid.SetStretchCols(std::move(stretchCols));
    grid.SetAutoScroll(TRUE);
}

// The three grids share the height the pane has beyond the form's.
const int kGridShares[] = {1, 1, 1};

} // namespace

CVokHeaderFormView::CVokHeaderFormView() : CVokFormView(IDD_VOK_HEADER_FORM) {}

CVokHeaderFormView::~CVokHeaderFormView() = default;

// Gives nullptr when the control does not exist yet or is no CVokPropsCtrl. OnSize depends on
// this, because it also runs before the template's controls are there.
CVokPropsCtrl* CVokHeaderFormView::GetGrid(int nID) const {
    return dynamic_cast<CVokPropsCtrl*>(GetDlgItem(nID));
}

void CVokHeaderFormView::OnInitialUpdate() {
    CVokFormView::OnInitialUpdate();
    // Has to come before the stretching, which takes the m_rectGrid set here as the least width.
    SetUpGrids();
    // Only at the first initial update; later ones leave the letters with the grid that has them.
    if (m_nLetterGrid == 0) {
        GiveButtonLettersTo(IDC_VOK_KEY_GRID);
    }
    // The form got its first size before the template's controls existed.
    StretchGridsToHeight(kGridIds, kGridShares, kGridCount);
    StretchControlsToWidth(kGridIds, kGridCount);
}

void CVokHeaderFormView::SetUpGrids() {
    auto* pKeys = dynamic_cast<CVokHeaderKeyPropsCtrl*>(GetGrid(IDC_VOK_KEY_GRID));
    CVokPropsCtrl* pInjected = GetGrid(IDC_VOK_INJECTED_GRID);
    CVokPropsCtrl* pGlobals = GetGrid(IDC_VOK_GLOBAL_GRID);
    // The framework repeats the initial update for every new or opened document; the grids
    // keep the layout they got the first time, and so does m_rectGrid.
    if (pKeys == nullptr || pInjected == nullptr || pGlobals == nullptr ||
        pKeys->GetColCount() != 0) {
        // A column count other than 0 marks a key grid that is already laid out. A second pass
        // would also create and register another Yes/No list.
        return;
    }
    const char* const keyHeaders[] = {"Name", "Optional", "Value", "Add As Phys"};
    const int keyWidths[] = {100, 75, 100, 75};
    // Spare width goes to names and values; the Yes/No columns keep theirs.
    setUpGrid(*pKeys, keyHeaders, keyWidths, 4, {1, 3});
    m_rectGrid = pKeys->GetGridRect();

    auto* pYesNo = new CGXComboBoxWnd(pKeys);
    pYesNo->Create(0x00200003, 18010);
    pYesNo->m_bFillWithChoiceList = TRUE;
    pYesNo->m_bDispChoice = TRUE;
    pYesNo->m_bWantArrowKeys = FALSE;
    pKeys->RegisterControl(yesNoControlId, pYesNo, FALSE, TRUE);
    pKeys->SetYesNoCells(1, kFirstRows);

    const char* const listHeaders[] = {"Name", "Value"};
    const int listWidths[] = {175, 175};
    setUpGrid(*pInjected, listHeaders, listWidths, 2, {1, 2});
    setUpGrid(*pGlobals, listHeaders, listWidths, 2, {1, 2});
}

void CVokHeaderFormView::OnSize(UINT nType, int cx, int cy) {
    // Goes straight to the scroll view's handling, past CVokFormView; the stretching with this
    // form's own grids follows below.
    CScrollView::OnSize(nType, cx, cy);
    for (int nID : kGridIds) {
        if (CVokPropsCtrl* pGrid = GetGrid(nID)) {
            pGrid->OnSize(nType, cx, cy);
        }
    }
    StretchGridsToHeight(kGridIds, kGridShares, kGridCount);
    StretchControlsToWidth(kGridIds, kGridCount);
    Invalidate(TRUE);
}

void CVokHeaderFormView::RefreshFromDocument() {
    for (int nID : kGridIds) {
        if (CVokPropsCtrl* pGrid = GetGrid(nID)) {
            // A part shown afresh starts at its first cell, not where the last one was left.
            pGrid->ResetCurrentCell();
            pGrid->GetDataFromDocument();
        }
    }
}

void CVokHeaderFormView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    CView::OnUpdate(pSender, lHint, pHint);
    if (lHint != CVokHintObject::hintModelChanged) {
        return;
    }
    // A form that SwitchToForm has replaced stays a view of the document and still gets its
    // updates. Only the form in the right pane reacts to them.
    auto* pFrame = dynamic_cast<CVokMainFrame*>(GetParentFrame());
    if (pFrame == nullptr || pFrame->GetSplitterWnd()->GetSafeHwnd() == nullptr ||
        pFrame->GetSplitterWnd()->GetPane(0, 1) != this) {
        return;
    }
    // What happened is read from the shared theHintObject, not from pHint.
    if (theHintObject.GetHintCode() == CVokHintObject::hintHeaderPasted) {
        RefreshFromDocument();
        Invalidate(TRUE);
    }
}

void CVokHeaderFormView::OnGridButton(UINT nID) {
    for (const GridButton& button : kButtons) {
        if (button.nID != nID) {
            continue;
        }
        CVokPropsCtrl* pGrid = GetGrid(button.nGridID);
        if (pGrid == nullptr) {
            return;
        }
        // An open cell edit is finished first, so that its text cannot land in the row that
        // the command adds or empties.
        pGrid->EndEditing();
        if (button.bDelete) {
            pGrid->DeleteCurrentRow();
        } else {
            // Taken before AddRow, so that FocusAddedRow can tell whether a row was really added.
            const ROWCOL nRows = pGrid->GetRowCount();
            pGrid->AddRow();
            FocusAddedRow(pGrid, nRows);
        }
        return;
    }
}

void CVokHeaderFormView::OnFocusWithin(CWnd* pFocusWnd) {
    CVokFormView::OnFocusWithin(pFocusWnd);
    CWnd* pControl = m_hWndFocus != nullptr ? CWnd::FromHandle(m_hWndFocus) : nullptr;
    if (pControl == nullptr) {
        return;
    }
    const int nID = pControl->GetDlgCtrlID();
    // The grid and both of its buttons lead to the same grid: focus on IDC_VOK_INJECTED_DELETE
    // gives the letters to IDC_VOK_INJECTED_GRID. Any other control leaves them where they are.
    for (const GridButton& button : kButtons) {
        if (nID == button.nGridID || nID == static_cast<int>(button.nID)) {
            GiveButtonLettersTo(button.nGridID);
            return;
        }
    }
}

void CVokHeaderFormView::GiveButtonLettersTo(int nGridID) {
    // Moving between a grid and its own buttons changes nothing, so the texts are not set again.
    if (nGridID == m_nLetterGrid) {
        return;
    }
    m_nLetterGrid = nGridID;
    for (const GridButton& button : kButtons) {
        // With the key grid chosen, IDC_VOK_KEY_ADD reads "&Add" and the other two read "Add", so
        // Alt+A fits just one button.
        const bool bLetter = button.nGridID == nGridID;
        const char* pszText =
            button.bDelete ? (bLetter ? "&Delete" : "Delete") : (bLetter ? "&Add" : "Add");
        if (CWnd* pButton = GetDlgItem(static_cast<int>(button.nID))) {
            pButton->SetWindowText(pszText);
        }
    }
}

void CVokHeaderFormView::OnEditCopy() {
    if (CVokPropsCtrl* pGrid = GetFocusGrid(kGridIds, kGridCount)) {
        pGrid->CopyToClipBoard();
    }
}

void CVokHeaderFormView::OnEditFillDown() {
    FillDownInFocusGrid(kGridIds, kGridCount);
}

void CVokHeaderFormView::OnEditPaste() {
    if (CVokPropsCtrl* pGrid = GetFocusGrid(kGridIds, kGridCount)) {
        pGrid->PasteFromClipBoard();
    }
}

std::span<const int> CVokHeaderFormView::GetGridIDs() const {
    return kGridIds;
}

std::span<const VokControlName> CVokHeaderFormView::GetControlNames() const {
    // Static, because the returned span only refers to the array and is used after the call.
    static const VokControlName names[] = {
        {IDC_VOK_KEY_GRID, "Key properties"},
        {IDC_VOK_KEY_ADD, "Add key property"},
        {IDC_VOK_KEY_DELETE, "Delete key property"},
        {IDC_VOK_INJECTED_GRID, "Injected properties"},
        {IDC_VOK_INJECTED_ADD, "Add injected property"},
        {IDC_VOK_INJECTED_DELETE, "Delete injected property"},
        {IDC_VOK_GLOBAL_GRID, "Global properties"},
        {IDC_VOK_GLOBAL_ADD, "Add global property"},
        {IDC_VOK_GLOBAL_DELETE, "Delete global property"},
    };
    return names;
}
