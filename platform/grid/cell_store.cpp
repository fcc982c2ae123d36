/*
 * Holds the texts and formatting of a grid's cells in a vector of rows, where a cell stores its
 * text and an index into m_attrs. Writes of styles go through ChangeStyle, which merges a style
 * into the cell and has Intern find or add the matching attribute set, so cells that look alike
 * share one entry. Row 0 and column 0 stay in place through inserts and removals, and each row
 * vector keeps m_nCols + 1 cells.
 */
#include "grid/cell_store.h"

#include <algorithm>

CGXCellStore::CGXCellStore() : m_rows(1, Row(1)) {
    // Attribute set 0 is the empty style: the one every new cell has.
    Intern(CGXStyle());
}

// Returns the index of the set whose AttributeKey equals that of attributes, adding the set on
// first sight. Sets are not removed, so an index held by a cell stays valid.
std::uint32_t CGXCellStore::Intern(const CGXStyle& attributes) {
    std::string key = attributes.AttributeKey();
    auto it = m_attrIndex.find(key);
    if (it != m_attrIndex.end()) {
        return it->second;
    }
    const auto index = static_cast<std::uint32_t>(m_attrs.size());
    m_attrs.push_back(attributes);
    m_attrs.back().SetIncludeValue(FALSE);
    m_attrIndex.emplace(std::move(key), index);
    return index;
}

void CGXCellStore::SetRowCount(ROWCOL nRows) {
    m_rows.resize(static_cast<size_t>(nRows) + 1, Row(static_cast<size_t>(m_nCols) + 1));
}

void CGXCellStore::SetColCount(ROWCOL nCols) {
    m_nCols = nCols;
    for (Row& row : m_rows) {
        row.resize(static_cast<size_t>(nCols) + 1);
    }
}

void CGXCellStore::InsertRows(ROWCOL nBefore, ROWCOL nCount) {
    // An nBefore of 0 becomes 1, so the header row is not pushed down.
    nBefore = std::clamp<ROWCOL>(nBefore, 1, GetRowCount() + 1);
    m_rows.insert(m_rows.begin() + nBefore, nCount, Row(static_cast<size_t>(m_nCols) + 1));
}

void CGXCellStore::RemoveRows(ROWCOL nFrom, ROWCOL nTo) {
    nFrom = std::max<ROWCOL>(nFrom, 1);
    nTo = std::min(nTo, GetRowCount());
    if (nFrom > nTo) {
        return;
    }
    m_rows.erase(m_rows.begin() + nFrom, m_rows.begin() + nTo + 1);
}

void CGXCellStore::InsertCols(ROWCOL nBefore, ROWCOL nCount) {
    nBefore = std::clamp<ROWCOL>(nBefore, 1, m_nCols + 1);
    for (Row& row : m_rows) {
        row.insert(row.begin() + nBefore, nCount, Cell());
    }
    m_nCols += nCount;
}

void CGXCellStore::RemoveCols(ROWCOL nFrom, ROWCOL nTo) {
    nFrom = std::max<ROWCOL>(nFrom, 1);
    nTo = std::min(nTo, m_nCols);
    if (nFrom > nTo) {
        return;
    }
    for (Row& row : m_rows) {
        row.erase(row.begin() + nFrom, row.begin() + nTo + 1);
    }
    m_nCols -= nTo - nFrom + 1;
}

const CString& CGXCellStore::EmptyText() {
    static const CString theEmptyText;
    return theEmptyText;
}

void CGXCellStore::SetValue(ROWCOL nRow, ROWCOL nCol, const CString& value) {
    if (IsValidCell(nRow, nCol)) {
        m_rows[nRow][nCol].value = value;
    }
}

// The reference points into m_attrs, which Intern may reallocate when it adds a set, so it must
// not be held across a ChangeStyle.
const CGXStyle& CGXCellStore::GetAttributes(ROWCOL nRow, ROWCOL nCol) const {
    if (!IsValidCell(nRow, nCol)) {
        return m_attrs[0];
    }
    return m_attrs[m_rows[nRow][nCol].attr];
}

void CGXCellStore::GetStyle(ROWCOL nRow, ROWCOL nCol, CGXStyle& style) const {
    style = GetAttributes(nRow, nCol);
    style.SetValue(GetValue(nRow, nCol));
}

BOOL CGXCellStore::ChangeStyle(ROWCOL nRow, ROWCOL nCol, const CGXStyle& style, GXModifyType mt) {
    if (!IsValidCell(nRow, nCol)) {
        return FALSE;
    }
    Cell& cell = m_rows[nRow][nCol];
    if (style.HasOnlyValue() && mt != gxCopy) {
        // The common write of a fill: text only, attributes untouched.
        if (!style.GetIncludeValue() || (cell.value.IsEmpty() && mt == gxExclude)) {
            return FALSE;
        }
        if (mt == gxExclude) {
            cell.value.Empty();
            return TRUE;
        }
        // gxOverride replaces a differing text; another mode that gets here fills in an empty cell
        // but leaves an existing text alone.
        if ((mt == gxOverride || cell.value.IsEmpty()) && cell.value != style.GetValueRef()) {
            cell.value = style.GetValueRef();
            return TRUE;
        }
        return FALSE;
    }
    CGXStyle merged;
    GetStyle(nRow, nCol, merged);
    // An empty text counts as no value, so gxApplyNew can fill it in.
    if (mt == gxApplyNew && cell.value.IsEmpty()) {
        merged.SetIncludeValue(FALSE);
    }
    merged.ChangeStyle(style, mt);
    const std::uint32_t attr = Intern(merged);
    // Compared before the two writes below, which would hide the difference.
    const bool bChanged = attr != cell.attr || cell.value != merged.GetValueRef();
    cell.value = merged.GetValueRef();
    cell.attr = attr;
    return bChanged;
}
