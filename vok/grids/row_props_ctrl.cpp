/*
 * Shows the properties of the form's current row in a name and a value column, and writes edits
 * back to that row. GetDataFromDocument lays out keys, then injected, then added properties, and
 * leaves m_nKeyCount and m_nPropCount behind; the editing, focus and delete methods compare a grid
 * row number with these counts to tell which kind of property it holds. m_helper links grid rows
 * to property objects, so edits and deletions find their target there. Counts and links describe
 * the last fill, so another current row needs a new fill before it is edited.
 */
#include "vok/grids/row_props_ctrl.h"

#include "vok/grids/grid_host.h"
#include "vok/grids/row_grid_support.h"
#include "vok/model/hint_from_changes.h"
#include "vok/model/vok_doc.h"
#include "vok/resources/resource.h"
#include "vok/views/row_props_form_view.h"

namespace {

constexpr COLORREF kPropertyTextColor = RGB(0, 0, 0);

// Every style names each font attribute and the colour, so that a fill leaves nothing of the
// row shown before in a cell.
CGXStyle propertyStyle(int nWeight, BOOL bItalic) {
    return CGXStyle()
        .SetFont(CGXFont().SetWeight(nWeight).SetItalic(bItalic).SetUnderline(FALSE))
        .SetTextColor(kPropertyTextColor);
}

// Built on the first call and shared by later fills. WriteProperty copies it before putting a text
// in.
const CGXStyle& keyStyle() {
    static const CGXStyle style = propertyStyle(GX_FW_BOLD, FALSE);
    return style;
}

// Injected rows are normal weight and italic: set apart from the bold keys and from the added
// properties.
const CGXStyle& injectedStyle() {
    static const CGXStyle style = propertyStyle(GX_FW_NORMAL, TRUE);
    return style;
}

const CGXStyle& addedStyle() {
    static const CGXStyle style = propertyStyle(GX_FW_NORMAL, FALSE);
    return style;
}

} // namespace

IMPLEMENT_DYNCREATE(CVokRowPropsCtrl, CVokPropsCtrl)
IMPLEMENT_VOK_GRID_CLASS(CVokRowPropsCtrl)

BEGIN_MESSAGE_MAP(CVokRowPropsCtrl, CVokPropsCtrl)
END_MESSAGE_MAP()

CVokRowPropsCtrl::CVokRowPropsCtrl() = default;

CVokRowPropsCtrl::~CVokRowPropsCtrl() = default;

// Null when the parent is missing or of another class; CurrentRow then answers that there is no
// row.
CVokRowPropsFormView* CVokRowPropsCtrl::Form() const {
    return dynamic_cast<CVokRowPropsFormView*>(GetParent());
}

CVokDocRowObj* CVokRowPropsCtrl::CurrentRow() const {
    CVokRowPropsFormView* form = Form();
    return form != nullptr ? form->GetCurrentRow() : nullptr;
}

void CVokRowPropsCtrl::WriteProperty(ROWCOL nRow, CVokPropertyObj* pProp, const CGXStyle& style) {
    const ROWCOL nRows = GetRowCount();
    // Adds just the missing rows at the end: with 3 rows and nRow 5, two rows go in at row 4.
    if (nRows < nRow) {
        InsertRows(nRows + 1, nRow - nRows);
    }
    // SetValue changes the style it is called on, so each column gets its own copy of the shared
    // style.
    CGXStyle name = style;
    CGXStyle value = style;
    SetStyleRange(CGXRange(nRow, 1), name.SetValue(pProp->GetName()), gxCopy);
    SetStyleRange(CGXRange(nRow, 2), value.SetValue(pProp->GetValue()), gxCopy);
    m_helper.SetRowObject(static_cast<DWORD>(nRow), pProp);
}

void CVokRowPropsCtrl::GetDataFromDocument() {
    // An edit begun on the rows being replaced must not end in whatever row takes their place.
    CancelEditing();
    // Reset before the early return below, so that without a current row no grid row counts as a
    // key or injected one.
    m_nPropCount = m_nKeyCount = 0;
    // The earlier lock state is put back on both ways out, so a caller that had locked the grid
    // keeps its lock.
    const BOOL bWasLocked = LockUpdate(TRUE);
    // Empty cells take the added properties' style too: what is typed there is one.
    if (GetRowCount() > 0 && GetColCount() > 0) {
        // Old rows are blanked, not removed: a row object with fewer properties leaves empty rows
        // at the end, where new ones can be typed.
        SetStyleRange(CGXRange(1, 1, GetRowCount(), GetColCount()),
                      CGXStyle(addedStyle()).SetValue(""), gxCopy);
    }
    // Dropped before the current row is looked up, so no link to the previous row's properties
    // outlives the fill.
    m_helper.RemoveAll();
    CVokDocRowObj* row = CurrentRow();
    if (row == nullptr) {
        LockUpdate(bWasLocked);
        return;
    }
    ROWCOL nRow = 0;
    row->InitPropertyIteration(CVokDocRowObj::keyProperty);
    while (CVokPropertyObj* prop = row->GetNextProperty(CVokDocRowObj::keyProperty)) {
        WriteProperty(++nRow, prop, keyStyle());
        ++m_nKeyCount;
    }
    // The property count includes the keys. With 2 keys and 3 injected properties the counts
    // become 2 and 5: rows 1 to 2 are keys, 3 to 5 injected, and from 6 on added or blank.
    m_nPropCount = m_nKeyCount;
    row->InitPropertyIteration(CVokDocRowObj::injectedProperty);
    while (CVokPropertyObj* prop = row->GetNextProperty(CVokDocRowObj::injectedProperty)) {
        WriteProperty(++nRow, prop, injectedStyle());
        ++m_nPropCount;
    }
    row->InitPropertyIteration(CVokDocRowObj::addedProperty);
    while (CVokPropertyObj* prop = row->GetNextProperty(CVokDocRowObj::addedProperty)) {
        WriteProperty(++nRow, prop, addedStyle());
    }
    LockUpdate(bWasLocked);
}

// The answer comes from the position alone, not from the base class's result. With m_nPropCount at
// 5, cell (4, 1) is refused while (4, 2) and (6, 1) may be edited.
BOOL CVokRowPropsCtrl::OnStartEditing(ROWCOL nRow, ROWCOL nCol) {
    CVokPropsCtrl::OnStartEditing(nRow, nCol);
    // A key's or injected property's name belongs to the header.
    return nCol == 2 || nRow > m_nPropCount;
}

BOOL CVokRowPropsCtrl::GetFirstFocusCell(ROWCOL& nRow, ROWCOL& nCol) {
    if (!CVokPropsCtrl::GetFirstFocusCell(nRow, nCol)) {
        return FALSE;
    }
    if (nRow <= m_nPropCount && GetColCount() >= 2) {
        nCol = 2;
    }
    return TRUE;
}

BOOL CVokRowPropsCtrl::OnEndEditing(ROWCOL nRow, ROWCOL nCol) {
    if (nRow == 0) {
        return TRUE;
    }
    CVokPropsCtrl::OnEndEditing(nRow, nCol);
    CString name = GetValueRowCol(nRow, 1);
    if (!name.IsEmpty()) {
        // Both calls change name itself, so the cell and a property added below get the same text:
        // " width " becomes "WIDTH".
        name.Trim().MakeUpper();
        SetCellText(nRow, 1, name);
    }
    CVokDocRowObj* row = CurrentRow();
    if (row == nullptr) {
        return TRUE;
    }
    // Null for a blank row. Otherwise the branches below look the entry up among the current row's
    // properties of the expected kind and store nothing when that gives null.
    CObject* entry = m_helper.GetRowObject(static_cast<DWORD>(nRow));
    if (nRow <= m_nKeyCount) {
        CVokPropertyObj* prop = VokLinkedProperty(row, entry, CVokDocRowObj::keyProperty);
        if (nCol != 2 || prop == nullptr) {
            return TRUE;
        }
        // Set up before the value is stored, because its changes are read afterwards to build the
        // hint.
        const CVokChangeWatch watch;
        VokTableEdit().SetRowValue(*row, *prop, GetValueRowCol(nRow, 2));
        if (CWnd* form = GetParent()) {
            form->SetDlgItemText(IDC_VOK_ROW_PROPS_ROW_NAME, row->GetName());
        }
        CVokDocPartObj* part = VokGetCurrentPart();
        if (part == nullptr) {
            return TRUE;
        }
        // A value typed over with itself is announced too.
        const CVokHintSubject edited{row, part->GetRowPosition(row)};
        VokHintFromChanges(watch.Changes(), CVokHintKind::rowEditedInPropsGrid, theHintObject,
                           &edited);
        VokAnnounceModelChange(Form());
    } else if (nRow > m_nPropCount) {
        if (entry != nullptr) {
            CVokPropertyObj* prop = VokLinkedProperty(row, entry, CVokDocRowObj::addedProperty);
            CString text = GetValueRowCol(nRow, nCol);
            // The cell is read after the upper-casing above, so typing "width" over "WIDTH" counts
            // as no change.
            if (prop == nullptr || text == m_strStartValue) {
                return TRUE;
            }
            if (nCol == 1) {
                VokTableEdit().RenameRowProperty(*row, *prop, text);
            } else {
                VokTableEdit().SetRowPropertyValue(*row, *prop, text);
            }
        } else {
            CString value = GetValueRowCol(nRow, 2);
            if (name.IsEmpty() && value.IsEmpty()) {
                return TRUE;
            }
            // Linking the new property to its grid row makes the next edit there change it instead
            // of adding a second one. Either cell may come first: a name alone adds a property
            // with an empty value.
            m_helper.SetRowObject(static_cast<DWORD>(nRow),
                                  VokTableEdit().AddRowProperty(*row, name, value));
        }
    } else if (nCol == 2) {
        CVokPropertyObj* prop = VokLinkedProperty(row, entry, CVokDocRowObj::injectedProperty);
        if (prop != nullptr) {
            VokTableEdit().SetRowValue(*row, *prop, GetValueRowCol(nRow, 2));
        }
    }
    return TRUE;
}

void CVokRowPropsCtrl::DeleteCurrentRow() {
    ROWCOL nRow = 0;
    ROWCOL nCol = 0;
    GetCurrentCell(nRow, nCol);
    if (nRow >= 1 && nRow <= m_nPropCount) {
        VokShowGridStatus(IDS_VOK_USE_HEADER_FORM);
        return;
    }
    CVokPropsCtrl::DeleteCurrentRow();
    // The entry is fetched before its link is dropped, since unlinking the property needs it. A
    // blank row has none and ends here.
    CObject* entry = m_helper.GetRowObject(static_cast<DWORD>(nRow));
    if (entry == nullptr) {
        return;
    }
    VokUnlinkAddedProperty(CurrentRow(), entry);
    m_helper.RemoveRowObject(static_cast<DWORD>(nRow));
}
