#pragma once

#include <vector>

#include "vok/grids/props_ctrl.h"

class CVokDocRowObj;
class CVokPropertyObj;
class CVokRowFormView;

// The part rows grid of the part rows form: one column per key and per injected property of the
// current part's header, one grid row per part row. Its current row drives the form's current
// row, naming controls and added properties grid.
class CVokRowPartRowsCtrl : public CVokPropsCtrl {
    DECLARE_DYNCREATE(CVokRowPartRowsCtrl)
    DECLARE_VOK_GRID_CLASS(CVokRowPartRowsCtrl)
public:
    CVokRowPartRowsCtrl();
    ~CVokRowPartRowsCtrl() override;

    void GetDataFromDocument() override;
    // Appends a part row that starts with the header's values and makes it the form's current
    // row.
    void AddRow() override;
    // Unlinks the current grid row's part row and removes the grid row; the rows below move up.
    void DeleteCurrentRow() override;
    // Every column is a key or injected value.
    BOOL IsValueCol(ROWCOL nCol) const override { return nCol >= 1; }
    // Refuses a cell whose row has no property of the column's name.
    BOOL OnStartEditing(ROWCOL nRow, ROWCOL nCol) override;
    BOOL OnEndEditing(ROWCOL nRow, ROWCOL nCol) override;
    void OnMovedCurrentCell(ROWCOL nRow, ROWCOL nCol) override;
    // However the current cell came to another row (a find, an undo, the user), the form's row
    // half shows that row before anything is typed there.
    void OnCurrentCellChanged(ROWCOL nRow, ROWCOL nCol) override;

    // Sorts the current part's rows by column nCol's property, ascending, or descending when
    // they already stand ascending; the grid shows the new order with the same row current.
    void SortByColumn(ROWCOL nCol);
    // A click on a column's header sorts by it.
    void OnClickedColHeader(ROWCOL nCol) override;

    // The part row shown in grid row nRow, when it is still one of the current part's rows.
    CVokDocRowObj* GetRowObj(ROWCOL nRow);
    // The key or injected property of pRow that column nCol shows: the one of the column's
    // name (ASCII letter case aside), or null when the row has none of that name.
    CVokPropertyObj* GetCellProperty(CVokDocRowObj* pRow, ROWCOL nCol);
    // Shows pRow, already linked into the current part, in a new last grid row.
    void AppendPartRow(CVokDocRowObj* pRow);

    DWORD GetKeyCount() const { return m_nKeyCount; }
    DWORD GetPropCount() const { return m_nPropCount; }

protected:
    DWORD m_nPropCount = 0;
    DWORD m_nKeyCount = 0;

private:
    CVokRowFormView* Form() const;
    // Writes the row's key and injected values into grid row nRow, each under its name.
    void WriteRowValues(ROWCOL nRow, CVokDocRowObj* pRow);
    // m_rowProps becomes pRow's key and then injected properties.
    void RowProperties(CVokDocRowObj* pRow);
    // Of m_rowProps, the one named as column nCol.
    CVokPropertyObj* NamedProperty(ROWCOL nCol) const;
    // Kept between rows, so that a fill of many rows allocates once.
    std::vector<CVokPropertyObj*> m_rowProps;

    DECLARE_MESSAGE_MAP()
};
