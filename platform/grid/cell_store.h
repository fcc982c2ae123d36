#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "grid/grid_style.h"

// The cells of one grid: (rows + 1) x (cols + 1) cells, row 0 and column 0 being the headers.
// A cell keeps its text and an index into a table of shared attribute sets, so that a large
// table of plain cells costs little more than its texts. Inserting or removing rows costs time in
// proportion to the rows that move, never more.
class CGXCellStore {
public:
    CGXCellStore();

    ROWCOL GetRowCount() const { return static_cast<ROWCOL>(m_rows.size() - 1); }
    ROWCOL GetColCount() const { return m_nCols; }

    void SetRowCount(ROWCOL nRows);
    void SetColCount(ROWCOL nCols);
    // Insert nCount empty rows (columns) before nBefore; nBefore may be one past the last.
    void InsertRows(ROWCOL nBefore, ROWCOL nCount);
    void RemoveRows(ROWCOL nFrom, ROWCOL nTo);
    void InsertCols(ROWCOL nBefore, ROWCOL nCount);
    void RemoveCols(ROWCOL nFrom, ROWCOL nTo);

    BOOL IsValidCell(ROWCOL nRow, ROWCOL nCol) const {
        return nRow <= GetRowCount() && nCol <= m_nCols;
    }

    // The text of a cell; the empty text for a cell outside the table. Inline: a copy of a large
    // selection reads a million cells.
    const CString& GetValue(ROWCOL nRow, ROWCOL nCol) const {
        return IsValidCell(nRow, nCol) ? m_rows[nRow][nCol].value : EmptyText();
    }
    void SetValue(ROWCOL nRow, ROWCOL nCol, const CString& value);
    // The attributes of a cell other than its text.
    const CGXStyle& GetAttributes(ROWCOL nRow, ROWCOL nCol) const;
    // The whole style of a cell, text included.
    void GetStyle(ROWCOL nRow, ROWCOL nCol, CGXStyle& style) const;
    // Merges style into the cell; TRUE when that changed the cell, FALSE when it stays as it was
    // or lies outside the table.
    BOOL ChangeStyle(ROWCOL nRow, ROWCOL nCol, const CGXStyle& style, GXModifyType mt);

    // Number of distinct attribute sets in use or kept (for tests of the sharing).
    size_t GetAttributeSetCount() const { return m_attrs.size(); }

private:
    struct Cell {
        CString value;
        std::uint32_t attr = 0;
    };
    using Row = std::vector<Cell>;

    std::uint32_t Intern(const CGXStyle& attributes);
    static const CString& EmptyText();

    std::vector<Row> m_rows;
    ROWCOL m_nCols = 0;
    std::vector<CGXStyle> m_attrs;
    std::unordered_map<std::string, std::uint32_t> m_attrIndex;
};
