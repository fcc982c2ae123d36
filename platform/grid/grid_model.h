#pragma once

#include <QAbstractTableModel>
#include <QFont>

#include "grid/cell_store.h"

// The Qt item model over a grid's cell store. Model row r is grid row r + 1 and model column c
// is grid column c + 1; row 0 and column 0 of the grid are the header data. The model holds no
// data of its own: every change goes through it so that the view hears of it, and while the
// grid's update lock is raised it collects the changes and announces them when the lock drops.
class CGXGridModel : public QAbstractTableModel {
public:
    // The cell's control id, for the view's painting of drop-down cells.
    static constexpr int ControlRole = Qt::UserRole + 1;

    explicit CGXGridModel(CGXCellStore& store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The font that cells without font attributes show in; set by the view.
    void SetBaseFont(const QFont& font) { m_baseFont = font; }

    void SetDeferred(bool bDeferred);
    bool IsDeferred() const { return m_bDeferred; }

    // Cells (in grid numbers) whose content changed in the store.
    void CellsChanged(ROWCOL nTop, ROWCOL nLeft, ROWCOL nBottom, ROWCOL nRight);

    void SetRowCount(ROWCOL nRows);
    void SetColCount(ROWCOL nCols);
    void InsertRows(ROWCOL nBefore, ROWCOL nCount);
    void RemoveRows(ROWCOL nFrom, ROWCOL nTo);
    void InsertCols(ROWCOL nBefore, ROWCOL nCount);
    void RemoveCols(ROWCOL nFrom, ROWCOL nTo);

    CGXCellStore& Store() { return m_store; }

private:
    QVariant CellData(ROWCOL nRow, ROWCOL nCol, int role) const;
    // A structural change under the lock opens one model reset, closed when the lock drops.
    bool DeferStructure();
    void Flush();

    CGXCellStore& m_store;
    QFont m_baseFont;
    bool m_bDeferred = false;
    bool m_bResetOpen = false;
    bool m_bDirty = false;
    ROWCOL m_dirtyTop = 0, m_dirtyLeft = 0, m_dirtyBottom = 0, m_dirtyRight = 0;
};
