/*
 * Shows the rows of the current part in one grid and, for the current row, its naming controls and
 * its added properties in a second grid. RefreshFromDocument loads a part and makes its first row
 * current; from then on the handlers reach that row through GetCurrentRow, which checks the
 * remembered pointer against the current part. The naming handlers share one path: a
 * CVokChangeWatch is made, VokTableEdit changes the row, and AnnounceRowChange turns the watched
 * changes into the shared hint object before it tells the other views. Rows added elsewhere arrive
 * through OnUpdate or ShowEditChanges, which append a row unless ShowsRow finds it in the grid.
 */
#include "vok/views/row_form_view.h"

#include <QLabel>

#include "vok/grids/row_added_props_ctrl.h"
#include "vok/grids/row_grid_support.h"
#include "vok/grids/row_part_rows_ctrl.h"
#include "vok/model/hint_from_changes.h"
#include "vok/model/vok_doc.h"

namespace {

// The order matters: OnEditDelete passes a count of 1 with this array to mean the part rows grid
// alone, so that grid has to stay first.
const int kGridIDs[] = {IDC_VOK_ROW_PART_ROWS, IDC_VOK_ROW_ADDED_PROPS};
// Beyond this many key and injected columns the grids keep their width and scroll sideways.
constexpr ROWCOL kMaxStretchedColumns = 8;

} // namespace

IMPLEMENT_DYNCREATE(CVokRowFormView, CVokFormView)

BEGIN_MESSAGE_MAP(CVokRowFormView, CVokFormView)
ON_WM_SIZE()
ON_BN_CLICKED(IDC_VOK_ROW_DEFAULT, OnDefault)
ON_EN_KILLFOCUS(IDC_VOK_ROW_NAMING_TEXT, OnNamingTextKillFocus)
ON_BN_CLICKED(IDC_VOK_ROW_BY_NAME, OnByName)
ON_BN_CLICKED(IDC_VOK_ROW_BY_SUFFIX, OnBySuffix)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
ON_COMMAND(ID_VOK_FILL_DOWN, OnEditFillDown)
ON_COMMAND(ID_VOK_DELETE, OnEditDelete)
ON_COMMAND(ID_VOK_SORT_ROWS, OnSortRows)
ON_UPDATE_COMMAND_UI(ID_VOK_SORT_ROWS, OnUpdateSortRows)
ON_COMMAND(IDC_VOK_ROW_ADD, OnAddRow)
ON_COMMAND(IDC_VOK_ROW_DELETE, OnDeleteRow)
ON_COMMAND(IDC_VOK_ROW_ADDED_ADD, OnAddProperty)
ON_COMMAND(IDC_VOK_ROW_ADDED_DELETE, OnDeleteProperty)
END_MESSAGE_MAP()

CVokRowFormView::CVokRowFormView() : CVokFormView(IDD_VOK_ROW_FORM) {}

CVokRowFormView::~CVokRowFormView() = default;

// Null when the dialog has no such control or when it is not of this class. The callers test for
// that, since sizing can reach them at any stage of the form's life.
CVokRowPartRowsCtrl* CVokRowFormView::GetPartRowsGrid() const {
    return dynamic_cast<CVokRowPartRowsCtrl*>(GetDlgItem(IDC_VOK_ROW_PART_ROWS));
}

CVokRowAddedPropsCtrl* CVokRowFormView::GetAddedPropsGrid() const {
    return dynamic_cast<CVokRowAddedPropsCtrl*>(GetDlgItem(IDC_VOK_ROW_ADDED_PROPS));
}

// The remembered pointer may outlive its row or belong to another part, so it is looked up in the
// current part on every call. Callers must expect null, and should not use m_pCurrentRow directly.
CVokDocRowObj* CVokRowFormView::GetCurrentRow() {
    return VokLinkedRow(VokGetCurrentPart(), VokRowEntry(m_pCurrentRow));
}

void CVokRowFormView::SetCurrentRow(CVokDocRowObj* pRow) {
    m_pCurrentRow = pRow;
}

void CVokRowFormView::OnInitialUpdate() {
    CVokFormView::OnInitialUpdate();
    // The setup must run once: a second pass through SetUpGrids would empty the part rows grid and
    // take m_rectGrid again from a grid that has already been stretched.
    if (!m_bGridsSetUp) {
        m_bGridsSetUp = TRUE;
        // "Default" is the check box's caption, so its letter goes to the check box, not to the
        // naming text after it, which is read-only while the check box is on.
        CWnd* check = GetDlgItem(IDC_VOK_ROW_DEFAULT);
        // This relies on the dialog's control order: the label has to follow the check box
        // directly. With another kind of control there the cast gives null and no buddy is set.
        CWnd* caption = check != nullptr ? check->GetNextWindow() : nullptr;
        if (auto* label =
                caption != nullptr ? qobject_cast<QLabel*>(caption->GetQWidget()) : nullptr) {
            label->setBuddy(check->GetQWidget());
        }
        SetUpGrids();
        // The form got its first size before its grids were set up.
        LayoutGrids();
    }
}

void CVokRowFormView::SetUpGrids() {
    if (CVokRowPartRowsCtrl* rows = GetPartRowsGrid()) {
        rows->Initialize();
        // Undo is off while the grid is cut to zero rows and columns, so that this preparation
        // does not become a step the grid could undo.
        rows->GetParam()->EnableUndo(FALSE);
        rows->SetRowCount(0);
        rows->SetColCount(0);
        rows->GetParam()->EnableUndo(TRUE);
        // Column 0 is the header column. With it hidden the visible cells start at column 1, which
        // OnSortRows and OnDeleteRow count on.
        rows->HideCols(0, 0);
        rows->SetColWidth(0, 0, 90);
        // This width is the threshold LayoutGrids compares the form with. It is kept from setup,
        // so stretching the grid later does not move the threshold.
        m_rectGrid = rows->GetGridRect();
        rows->SetAutoScroll(TRUE);
        rows->EnableColHeaderClicks(TRUE);
        rows->SetStretchAllCols(TRUE);
    }
    if (CVokRowAddedPropsCtrl* added = GetAddedPropsGrid()) {
        VokSetUpNameValueGrid(*added);
    }
    UpdateRowNameControls();
}

void CVokRowFormView::OnSize(UINT nType, int cx, int cy) {
    CVokFormView::OnSize(nType, cx, cy);
    CVokRowPartRowsCtrl* rows = GetPartRowsGrid();
    if (rows != nullptr) {
        rows->OnSize(nType, cx, cy);
    }
    if (CVokRowAddedPropsCtrl* added = GetAddedPropsGrid()) {
        added->OnSize(nType, cx, cy);
    }
    LayoutGrids();
    Invalidate();
}

void CVokRowFormView::LayoutGrids() {
    CVokRowPartRowsCtrl* rows = GetPartRowsGrid();
    if (rows == nullptr) {
        return;
    }
    // The part rows take the height; the row half below keeps its own.
    const int growing[] = {IDC_VOK_ROW_PART_ROWS};
    const int shares[] = {1};
    StretchGridsToHeight(growing, shares, 1);
    CRect form;
    GetWindowRect(&form);
    // Both grids stretch only while the columns are few and the form is at least as wide as the
    // grid was at setup. With 8 columns in a wide form they stretch; a ninth column, or a narrower
    // form, brings back the template widths. A grid not yet initialized is not asked for its
    // column count.
    if ((!rows->isInitialized() || rows->GetColCount() <= kMaxStretchedColumns) &&
        form.Width() >= m_rectGrid.Width()) {
        StretchControlsToWidth(kGridIDs, 2);
    } else {
        VokRestoreTemplateWidths(*this, kGridIDs, 2);
    }
}

// Without a current part the controls stay as they are. The current row is set before the controls
// are filled, because ShowCurrentRow reads it through GetCurrentRow.
void CVokRowFormView::RefreshFromDocument() {
    CVokDocPartObj* part = VokGetCurrentPart();
    if (part == nullptr) {
        return;
    }
    part->InitRowIteration();
    m_pCurrentRow = part->GetNextRow();
    if (CVokRowPartRowsCtrl* rows = GetPartRowsGrid()) {
        rows->GetDataFromDocument();
    }
    SetDlgItemText(IDC_VOK_ROW_PART_NAME, part->GetName());
    ShowCurrentRow();
    // The width rule depends on the part's columns.
    LayoutGrids();
}

// Brings the naming controls in line with the current row. A subtype other than name or suffix
// counts as default: the box is checked, the text is empty and the text controls are disabled.
// With no row the box is both unchecked and disabled, so it cannot be mistaken for a row with
// default naming.
void CVokRowFormView::UpdateRowNameControls() {
    CVokDocRowObj* row = GetCurrentRow();
    const int subType = row != nullptr ? row->GetSubType() : CVokDocRowObj::subTypeDefault;
    const BOOL bByText = row != nullptr && (subType == CVokDocRowObj::subTypeName ||
                                            subType == CVokDocRowObj::subTypeSuffix);
    if (CWnd* check = GetDlgItem(IDC_VOK_ROW_DEFAULT)) {
        check->EnableWindow(row != nullptr);
    }
    CheckDlgButton(IDC_VOK_ROW_DEFAULT, row != nullptr && !bByText ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_VOK_ROW_NAMING_TEXT, bByText ? row->GetSubString() : CString());
    CheckDlgButton(IDC_VOK_ROW_BY_NAME,
                   bByText && subType == CVokDocRowObj::subTypeName ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_VOK_ROW_BY_SUFFIX, bByText && subType == CVokDocRowObj::subTypeSuffix
                                              ? BST_CHECKED
                                              : BST_UNCHECKED);
    for (int id : {IDC_VOK_ROW_NAMING_TEXT, IDC_VOK_ROW_BY_NAME, IDC_VOK_ROW_BY_SUFFIX}) {
        if (CWnd* control = GetDlgItem(id)) {
            control->EnableWindow(bByText);
        }
    }
    SetDlgItemText(IDC_VOK_ROW_NAME, row != nullptr ? row->GetName() : CString());
}

void CVokRowFormView::ShowCurrentRow() {
    UpdateRowNameControls();
    if (CVokRowAddedPropsCtrl* added = GetAddedPropsGrid()) {
        added->GetDataFromDocument();
    }
}

// The caller makes the watch before its edit, so that the edit is among the changes read here. The
// hint object must be filled before VokAnnounceModelChange, because receivers such as OnUpdate
// read the hint code from it.
void CVokRowFormView::AnnounceRowChange(const CVokChangeWatch& watch) {
    CVokDocPartObj* part = VokGetCurrentPart();
    if (part == nullptr) {
        return;
    }
    // A control left as it was is announced too.
    CVokDocRowObj* row = GetCurrentRow();
    const CVokHintSubject current{row, part->GetRowPosition(row)};
    VokHintFromChanges(watch.Changes(), CVokHintKind::rowEditedInForm, theHintObject, &current);
    UpdateRowNameControls();
    VokAnnounceModelChange(this);
}

void CVokRowFormView::OnDefault() {
    CVokDocRowObj* row = GetCurrentRow();
    const BOOL bDefault = IsDlgButtonChecked(IDC_VOK_ROW_DEFAULT) == BST_CHECKED;
    for (int id : {IDC_VOK_ROW_NAMING_TEXT, IDC_VOK_ROW_BY_NAME, IDC_VOK_ROW_BY_SUFFIX}) {
        if (CWnd* control = GetDlgItem(id)) {
            control->EnableWindow(!bDefault);
        }
    }
    int subType = CVokDocRowObj::subTypeDefault;
    if (!bDefault) {
        // UpdateRowNameControls leaves both buttons unchecked for a row with default naming.
        // Clearing the box on such a row therefore ends in the second branch, which picks naming
        // by name and checks that button to match.
        if (IsDlgButtonChecked(IDC_VOK_ROW_BY_SUFFIX) == BST_CHECKED) {
            subType = CVokDocRowObj::subTypeSuffix;
        } else {
            subType = CVokDocRowObj::subTypeName;
            CheckDlgButton(IDC_VOK_ROW_BY_NAME, BST_CHECKED);
        }
    }
    if (row == nullptr) {
        return;
    }
    const CVokChangeWatch watch;
    VokTableEdit().SetRowNaming(*row, subType);
    SetDlgItemText(IDC_VOK_ROW_NAME, row->GetName());
    AnnounceRowChange(watch);
}

void CVokRowFormView::OnByName() {
    OnNamingMode(CVokDocRowObj::subTypeName, IDC_VOK_ROW_BY_NAME);
}

void CVokRowFormView::OnBySuffix() {
    OnNamingMode(CVokDocRowObj::subTypeSuffix, IDC_VOK_ROW_BY_SUFFIX);
}

// A click that leaves the button unchecked chooses no mode and is ignored.
void CVokRowFormView::OnNamingMode(int nSubType, int nButton) {
    if (IsDlgButtonChecked(nButton) != BST_CHECKED) {
        return;
    }
    CVokDocRowObj* row = GetCurrentRow();
    if (row == nullptr) {
        return;
    }
    const CVokChangeWatch watch;
    VokTableEdit().SetRowNaming(*row, nSubType);
    SetDlgItemText(IDC_VOK_ROW_NAME, row->GetName());
    AnnounceRowChange(watch);
}

void CVokRowFormView::OnNamingTextKillFocus() {
    CString text;
    GetDlgItemText(IDC_VOK_ROW_NAMING_TEXT, text);
    const CVokChangeWatch watch;
    if (CVokDocRowObj* row = GetCurrentRow()) {
        // The row's own subtype is passed back, so leaving the field changes the text but not the
        // naming mode. The variable is then reused for the resulting row name; with no row, the
        // typed text itself is displayed.
        VokTableEdit().SetRowNaming(*row, row->GetSubType(), &text);
        text = row->GetName();
    }
    SetDlgItemText(IDC_VOK_ROW_NAME, text);
    AnnounceRowChange(watch);
}

void CVokRowFormView::OnEditCopy() {
    if (CVokPropsCtrl* grid = GetFocusGrid(kGridIDs, 2)) {
        grid->CopyToClipBoard();
    }
}

void CVokRowFormView::OnEditFillDown() {
    FillDownInFocusGrid(kGridIDs, 2);
}

void CVokRowFormView::OnEditPaste() {
    if (CVokPropsCtrl* grid = GetFocusGrid(kGridIDs, 2)) {
        grid->PasteFromClipBoard();
    }
}

// Runs a grid operation on the control with this ID, and does nothing if that control is missing
// or is not a CVokPropsCtrl.
void CVokRowFormView::GridCommand(int nGridID, void (CVokPropsCtrl::*pfnOperation)()) {
    if (auto* grid = dynamic_cast<CVokPropsCtrl*>(GetDlgItem(nGridID))) {
        (grid->*pfnOperation)();
    }
}

void CVokRowFormView::OnAddRow() {
    CVokPropsCtrl* grid = GetPartRowsGrid();
    // The count is taken before the add, because FocusAddedRow needs the old number of rows; read
    // afterwards it would already include a new row.
    const ROWCOL nRows = grid != nullptr ? grid->GetRowCount() : 0;
    GridCommand(IDC_VOK_ROW_PART_ROWS, &CVokPropsCtrl::AddRow);
    FocusAddedRow(grid, nRows);
}

// Whole selected rows in the part rows grid are deleted as rows. Other cases, including focus in
// the added properties grid, go to the base class.
void CVokRowFormView::OnEditDelete() {
    CVokPropsCtrl* grid = GetFocusGrid(kGridIDs, 1);
    if (grid != nullptr && grid->HasWholeRowSelection()) {
        OnDeleteRow();
    } else {
        CVokFormView::OnEditDelete();
    }
}

std::span<const int> CVokRowFormView::GetGridIDs() const {
    return kGridIDs;
}

void CVokRowFormView::OnSortRows() {
    CVokRowPartRowsCtrl* rows = GetPartRowsGrid();
    if (rows == nullptr) {
        return;
    }
    ROWCOL nRow = 0;
    ROWCOL nCol = 0;
    // Sorting follows the current cell: in column 3 it sorts by column 3. Without a current cell,
    // or in header column 0, the first data column is used.
    if (!rows->GetCurrentCell(nRow, nCol) || nCol < 1) {
        nCol = 1;
    }
    rows->SortByColumn(nCol);
}

void CVokRowFormView::OnUpdateSortRows(CCmdUI* pCmdUI) {
    CVokRowPartRowsCtrl* rows = GetPartRowsGrid();
    pCmdUI->Enable(IsVisibleForm() && rows != nullptr && rows->GetRowCount() > 1 &&
                   rows->GetColCount() > 0);
}

void CVokRowFormView::OnDeleteRow() {
    if (CVokRowPartRowsCtrl* rows = GetPartRowsGrid()) {
        rows->DeleteSelectedRows();
        // The first row becomes current, as if the user had moved there.
        if (rows->GetRowCount() > 0) {
            rows->SetCurrentCell(1, 1);
            rows->OnMovedCurrentCell(1, 1);
        }
    }
}

void CVokRowFormView::OnAddProperty() {
    CVokPropsCtrl* grid = GetAddedPropsGrid();
    const ROWCOL nRows = grid != nullptr ? grid->GetRowCount() : 0;
    GridCommand(IDC_VOK_ROW_ADDED_PROPS, &CVokPropsCtrl::AddRow);
    FocusAddedRow(grid, nRows);
}

void CVokRowFormView::OnDeleteProperty() {
    GridCommand(IDC_VOK_ROW_ADDED_PROPS, &CVokPropsCtrl::DeleteCurrentRow);
}

void CVokRowFormView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    CVokFormView::OnUpdate(pSender, lHint, pHint);
    if (lHint != CVokHintObject::hintModelChanged || !IsVisibleForm() ||
        theHintObject.GetHintCode() != CVokHintObject::hintRowPasted) {
        return;
    }
    CVokRowPartRowsCtrl* rows = GetPartRowsGrid();
    if (rows == nullptr) {
        return;
    }
    // Only a row the current part holds may be shown, or an edit would write through it. A
    // paste's step may have shown it already (ShowEditChanges).
    if (CVokDocRowObj* row =
            VokLinkedRow(VokGetCurrentPart(), VokRowEntry(theHintObject.GetRowObj()));
        row != nullptr && !ShowsRow(*rows, row)) {
        rows->AppendPartRow(row);
    }
    Invalidate();
}

// Compares row identity, not contents, so two rows with equal cells still count as different rows.
BOOL CVokRowFormView::ShowsRow(const CVokRowPartRowsCtrl& rows, CVokDocRowObj* row) {
    const CVokCtrlHelper& pairs = rows.GetRowObjects();
    for (int i = 0; i < pairs.GetCount(); ++i) {
        if (pairs.GetAt(i).pObject == VokRowEntry(row)) {
            return TRUE;
        }
    }
    return FALSE;
}

// Appends the rows a step added to the current part and ignores its other changes. If a step adds
// three rows and one belongs to another part, at most two are appended, followed by a single
// repaint.
void CVokRowFormView::ShowEditChanges(const CVokChangeDescription& changes) {
    CVokRowPartRowsCtrl* rows = GetPartRowsGrid();
    CVokDocPartObj* part = VokGetCurrentPart();
    if (rows == nullptr || part == nullptr) {
        return;
    }
    BOOL shown = FALSE;
    for (const CVokEditChange& change : changes) {
        if (change.what != CVokEditChange::row || change.how != CVokEditChange::added ||
            change.owningPart != part) {
            continue;
        }
        // A row the grid added itself is there already; one that has gone again is not shown.
        if (CVokDocRowObj* row = VokLinkedRow(part, VokRowEntry(change.owningRow));
            row != nullptr && !ShowsRow(*rows, row)) {
            rows->AppendPartRow(row);
            shown = TRUE;
        }
    }
    if (shown) {
        Invalidate();
    }
}

BOOL CVokRowFormView::IsVisibleForm() const {
    return VokIsVisibleForm(this);
}

// The array is static because the returned span only points at it and would dangle if the array
// were local.
std::span<const VokControlName> CVokRowFormView::GetControlNames() const {
    static const VokControlName names[] = {
        {IDC_VOK_ROW_PART_NAME, "Part name"},
        {IDC_VOK_ROW_PART_ROWS, "Part rows"},
        {IDC_VOK_ROW_ADD, "Add part row"},
        {IDC_VOK_ROW_DELETE, "Delete selected part rows"},
        {IDC_VOK_ROW_NAME, "Row name"},
        {IDC_VOK_ROW_DEFAULT, "Name the row by its keys"},
        {IDC_VOK_ROW_NAMING_TEXT, "Row naming text"},
        {IDC_VOK_ROW_BY_NAME, "Name the row by the text"},
        {IDC_VOK_ROW_BY_SUFFIX, "Name the row by the text as suffix"},
        {IDC_VOK_ROW_ADDED_PROPS, "Added properties of the row"},
        {IDC_VOK_ROW_ADDED_ADD, "Add added property"},
        {IDC_VOK_ROW_ADDED_DELETE, "Delete added property"},
    };
    return names;
}
