#include "vok/grids/row_part_rows_ctrl.h"

#include <algorithm>
#include <strings.h>
#include <vector>

#include "vok/grids/grid_host.h"
#include "vok/grids/row_grid_support.h"
#include "vok/model/hint_from_changes.h"
#include "vok/model/undo_history.h"
#include "vok/model/vok_doc.h"
#include "vok/resources/resource.h"
#include "vok/views/row_form_view.h"

namespace {

constexpr COLORREF kKeyHeaderColor = RGB(8, 8, 8);
constexpr COLORREF kInjectedHeaderColor = RGB(8, 0, 8);

} // namespace

IMPLEMENT_DYNCREATE(CVokRowPartRowsCtrl, CVokPropsCtrl)
IMPLEMENT_VOK_GRID_CLASS(CVokRowPartRowsCtrl)

BEGIN_MESSAGE_MAP(CVokRowPartRowsCtrl, CVokPropsCtrl)
END_MESSAGE_MAP()

CVokRowPartRowsCtrl::CVokRowPartRowsCtrl() = default;

CVokRowPartRowsCtrl::~CVokRowPartRowsCtrl() = default;

CVokRowFormView* CVokRowPartRowsCtrl::Form() const {
    return dynamic_cast<CVokRowFormView*>(GetParent());
}

CVokDocRowObj* CVokRowPartRowsCtrl::GetRowObj(ROWCOL nRow) {
    return VokLinkedRow(VokGetCurrentPart(), m_helper.GetRowObject(static_cast<DWORD>(nRow)));
}

namespace {

bool sameName(const CString& a, const CString& b) {
    return a.GetString() == b.GetString() || ::strcasecmp(a.GetString(), b.GetString()) == 0;
}

} // namespace

void CVokRowPartRowsCtrl::RowProperties(CVokDocRowObj* pRow) {
    m_rowProps.clear();
    for (auto kind : {CVokDocRowObj::keyProperty, CVokDocRowObj::injectedProperty}) {
        pRow->InitPropertyIteration(kind);
        while (CVokPropertyObj* prop = pRow->GetNextProperty(kind)) {
            m_rowProps.push_back(prop);
        }
    }
}

CVokPropertyObj* CVokRowPartRowsCtrl::NamedProperty(ROWCOL nCol) const {
    if (nCol < 1 || nCol > GetColCount()) {
        return nullptr;
    }
    const CString& name = GetValueRowCol(0, nCol);
    // Where the header's lists put it, else anywhere in the row's key and injected lists.
    if (nCol <= m_rowProps.size() && sameName(m_rowProps[nCol - 1]->GetName(), name)) {
        return m_rowProps[nCol - 1];
    }
    for (CVokPropertyObj* prop : m_rowProps) {
        if (sameName(prop->GetName(), name)) {
            return prop;
        }
    }
    return nullptr;
}

CVokPropertyObj* CVokRowPartRowsCtrl::GetCellProperty(CVokDocRowObj* pRow, ROWCOL nCol) {
    if (pRow == nullptr) {
        return nullptr;
    }
    RowProperties(pRow);
    return NamedProperty(nCol);
}

void CVokRowPartRowsCtrl::WriteRowValues(ROWCOL nRow, CVokDocRowObj* pRow) {
    // Cells are matched by the column's property name: a row pasted from a part with another
    // header keeps its own lists, and none of its values may show under another name.
    RowProperties(pRow);
    const ROWCOL nCols = GetColCount();
    for (ROWCOL nCol = 1; nCol <= nCols; ++nCol) {
        if (CVokPropertyObj* prop = NamedProperty(nCol)) {
            SetCellText(nRow, nCol, prop->GetValue());
        } else if (!GetValueRowCol(nRow, nCol).IsEmpty()) {
            SetCellText(nRow, nCol, CString());
        }
    }
}

void CVokRowPartRowsCtrl::GetDataFromDocument() {
    m_nPropCount = m_nKeyCount = 0;
    SetRowCount(0);
    SetColCount(0);
    CVokDocPartObj* part = VokGetCurrentPart();
    CVokDocHeaderObj* header = part != nullptr ? part->GetHeaderObj() : nullptr;
    if (header == nullptr) {
        return;
    }
    const BOOL bWasLocked = LockUpdate(TRUE);
    auto addColumns = [&](int list, const CGXStyle& style) {
        header->InitIteration(list);
        while (CVokPropertyObj* prop = VokAsProperty(header->GetNext(list))) {
            const ROWCOL nCol = ++m_nPropCount;
            InsertCols(nCol, 1);
            SetStyleRange(CGXRange(0, nCol), CGXStyle(style).SetValue(prop->GetName()));
        }
    };
    addColumns(CVokDocHeaderObj::keyList,
               CGXStyle().SetFont(CGXFont().SetWeight(GX_FW_BOLD)).SetTextColor(kKeyHeaderColor));
    m_nKeyCount = m_nPropCount;
    addColumns(
        CVokDocHeaderObj::injectedList,
        CGXStyle().SetFont(CGXFont().SetWeight(GX_FW_NORMAL)).SetTextColor(kInjectedHeaderColor));
    m_helper.RemoveAll();
    // The columns count as the grid's layout from now on (the form's width rule asks for it).
    CVokPropsCtrl::GetDataFromDocument();

    CVokRowFormView* form = Form();
    if (form == nullptr || form->GetCurrentRow() == nullptr) {
        LockUpdate(bWasLocked);
        return;
    }
    int nRows = 0;
    part->InitRowIteration();
    while (part->GetNextRow() != nullptr) {
        ++nRows;
    }
    // One insert for all rows: the store then grows once instead of once per row.
    InsertRows(1, static_cast<ROWCOL>(nRows));
    ROWCOL nRow = 0;
    part->InitRowIteration();
    while (CVokDocRowObj* row = part->GetNextRow()) {
        ++nRow;
        WriteRowValues(nRow, row);
        m_helper.SetRowObject(static_cast<DWORD>(nRow), VokRowEntry(row));
    }
    LockUpdate(bWasLocked);
}

void CVokRowPartRowsCtrl::AddRow() {
    // One step that closes once the grid shows the row, so that the step's description finds
    // it shown.
    const CVokUndoStep step(nullptr);
    const CVokChangeWatch watch;
    // A header without keys gives no row.
    CVokDocPartObj* part = VokGetCurrentPart();
    CVokDocRowObj* row = part != nullptr ? VokTableEdit().AddRow(*part) : nullptr;
    if (row == nullptr) {
        return;
    }
    InsertRows(GetRowCount() + 1, 1);
    const ROWCOL nRow = GetRowCount();
    WriteRowValues(nRow, row);
    Redraw();
    m_helper.SetRowObject(static_cast<DWORD>(nRow), VokRowEntry(row));

    const BOOL announce =
        VokHintFromChanges(watch.Changes(), CVokHintKind::rowAddedInGrid, theHintObject);
    CVokRowFormView* form = Form();
    if (form != nullptr) {
        form->SetCurrentRow(row);
        // The naming controls and added properties must show the row that is now current, or
        // they would edit the new row while showing the previous one.
        form->ShowCurrentRow();
    }
    // The current cell follows, so that what the user types next goes into the new row.
    SetCurrentCell(nRow, 1);
    if (announce) {
        VokAnnounceModelChange(form);
    }
}

BOOL CVokRowPartRowsCtrl::OnStartEditing(ROWCOL nRow, ROWCOL nCol) {
    const BOOL bStart = CVokPropsCtrl::OnStartEditing(nRow, nCol);
    // A row pasted as it was from another part may lack a column's property: a typed value
    // would have nowhere to go.
    CVokDocRowObj* row = GetRowObj(nRow);
    if (bStart && row != nullptr && nCol >= 1 && GetCellProperty(row, nCol) == nullptr) {
        if (CVokGridHost* host = VokGetGridHost()) {
            const CString text = "Row '" + row->GetName() + "' has no " + GetValueRowCol(0, nCol) +
                                 ": paste it again fitted to this part's header.";
            host->ShowGridStatusText(text);
        }
        return FALSE;
    }
    return bStart;
}

BOOL CVokRowPartRowsCtrl::OnEndEditing(ROWCOL nRow, ROWCOL nCol) {
    if (nRow == 0) {
        return TRUE;
    }
    if (GetValueRowCol(nRow, nCol) == m_strStartValue) {
        return TRUE;
    }
    CVokPropsCtrl::OnEndEditing(nRow, nCol);
    CVokDocRowObj* row = GetRowObj(nRow);
    if (row == nullptr) {
        return TRUE;
    }
    // Stored whatever the first grid row holds: requiring a non-empty cell there would drop
    // every edit while the first row's values are all blank, as a new row's usually are.
    CString text = GetValueRowCol(nRow, nCol);
    CVokPropertyObj* prop = GetCellProperty(row, nCol);
    const CVokChangeWatch watch;
    if (prop != nullptr) {
        VokTableEdit().SetRowValue(*row, *prop, text);
    }
    // A value typed over with itself is announced too.
    const CVokHintSubject edited{row, static_cast<int>(nRow) - 1};
    VokHintFromChanges(watch.Changes(), CVokHintKind::rowEditedInRowsGrid, theHintObject, &edited);
    CVokRowFormView* form = Form();
    if (form != nullptr) {
        form->UpdateRowNameControls();
    }
    VokAnnounceModelChange(form);
    return TRUE;
}

void CVokRowPartRowsCtrl::DeleteCurrentRow() {
    ROWCOL nRow = 0;
    ROWCOL nCol = 0;
    GetCurrentCell(nRow, nCol);
    CObject* entry = m_helper.GetRowObject(static_cast<DWORD>(nRow));
    if (entry == nullptr) {
        return;
    }
    CVokDocPartObj* part = VokGetCurrentPart();
    CVokDocRowObj* row = VokLinkedRow(part, entry);
    const int pos = row != nullptr ? part->GetRowPosition(row) : -1;
    const CVokChangeWatch watch;
    if (pos >= 0) {
        VokTableEdit().DeleteRows(*part, {row});
    }
    if (nRow != 0 && nCol != 0) {
        RemoveRows(nRow, nRow);
    }
    m_helper.RemoveRowObject(static_cast<DWORD>(nRow));
    MoveRowReferencesInHelper(static_cast<DWORD>(nRow), -1);

    // A row reference whose row had gone already is announced too, with no position.
    const CVokHintSubject gone{row, pos};
    VokHintFromChanges(watch.Changes(), CVokHintKind::rowDeletedInGrid, theHintObject, &gone);
    CVokRowFormView* form = Form();
    if (form != nullptr) {
        form->SetCurrentRow(nullptr);
        form->ShowCurrentRow();
    }
    VokAnnounceModelChange(form);
}

void CVokRowPartRowsCtrl::OnMovedCurrentCell(ROWCOL nRow, ROWCOL nCol) {
    CVokDocRowObj* row = GetRowObj(nRow);
    if (row != nullptr) {
        row->UpdateName();
    }
    CVokRowFormView* form = Form();
    if (form == nullptr) {
        return;
    }
    m_strStartValue = GetValueRowCol(nRow, nCol);
    // A line without a linked row hands the form null, after which the added properties grid
    // refuses to start an edit.
    form->SetCurrentRow(row);
    form->ShowCurrentRow();
    OnStartEditing(nRow, nCol);
}

void CVokRowPartRowsCtrl::OnCurrentCellChanged(ROWCOL nRow, ROWCOL /*nCol*/) {
    CVokRowFormView* form = Form();
    CVokDocRowObj* row = GetRowObj(nRow);
    if (form != nullptr && row != nullptr && row != form->GetCurrentRow()) {
        form->SetCurrentRow(row);
        form->ShowCurrentRow();
    }
}

void CVokRowPartRowsCtrl::SortByColumn(ROWCOL nCol) {
    CVokDocPartObj* part = VokGetCurrentPart();
    CVokRowFormView* form = Form();
    if (part == nullptr || form == nullptr || nCol < 1 || nCol > GetColCount()) {
        return;
    }
    if (IsEditing()) {
        EndEditing();
    }
    const CString name = GetValueRowCol(0, nCol);
    CVokDocRowObj* current = form->GetCurrentRow();
    const CVokChangeWatch watch;
    const auto order = VokTableEdit().SortRows(*part, name, CVokTableEdit::SortOrder::kToggle);
    GetDataFromDocument();
    // The row the user was on stays current at its new place, in the sorted column.
    const int pos = part->GetRowPosition(current);
    if (pos >= 0) {
        form->SetCurrentRow(current);
        SetCurrentCell(static_cast<ROWCOL>(pos) + 1, nCol);
    }
    form->ShowCurrentRow();
    if (CVokGridHost* host = VokGetGridHost()) {
        host->ShowGridStatusText("Rows sorted by " + name +
                                 (order == CVokTableEdit::SortOrder::kDescending
                                      ? CString(", descending")
                                      : CString(", ascending")));
    }
    // The tree's Part Rows items follow the new order; an order that was there already is
    // announced too.
    const CVokHintSubject sorted;
    VokHintFromChanges(watch.Changes(), CVokHintKind::keyPropsEdited, theHintObject, &sorted);
    VokAnnounceModelChange(form);
}

void CVokRowPartRowsCtrl::OnClickedColHeader(ROWCOL nCol) {
    SortByColumn(nCol);
}

// Meant for a row that is already in the part, since GetRowObj finds only linked rows. Just the
// grid and m_helper change here; no hint is sent.
void CVokRowPartRowsCtrl::AppendPartRow(CVokDocRowObj* pRow) {
    InsertRows(GetRowCount() + 1, 1);
    const ROWCOL nRow = GetRowCount();
    WriteRowValues(nRow, pRow);
    m_helper.SetRowObject(static_cast<DWORD>(nRow), VokRowEntry(pRow));
}
