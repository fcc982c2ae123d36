/*
 * Presents the cell store to Qt views as a flat table and turns store changes into the model
 * signals that keep those views right. Reads come in through data or headerData, which shift Qt's
 * zero-based numbers to grid numbers and share CellData. Structural changes wrap the store call in
 * the matching begin and end calls. While deferral is on, they share one open model reset instead,
 * and content changes merge into one dirty rectangle; switching deferral off flushes what is
 * pending.
 */
#include "grid/grid_model.h"

#include <QBrush>
#include <QColor>

#include <algorithm>

#include "grid/grid_text.h"

namespace {
// COLORREF holds red in the lowest byte, then green, then blue, so 0x0000FF gives pure red; the
// top byte is ignored.
QColor ToQColor(COLORREF c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}
} // namespace

CGXGridModel::CGXGridModel(CGXCellStore& store, QObject* parent)
    : QAbstractTableModel(parent), m_store(store) {}

// The table is flat: only the invalid root parent has rows, as Qt expects of table models.
int CGXGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_store.GetRowCount());
}

int CGXGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_store.GetColCount());
}

// Takes grid numbers, so row 0 or column 0 reads a header cell. An empty QVariant leaves the view
// to its own default for that role.
QVariant CGXGridModel::CellData(ROWCOL nRow, ROWCOL nCol, int role) const {
    const CGXStyle& attrs = m_store.GetAttributes(nRow, nCol);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return GXTextToQString(m_store.GetValue(nRow, nCol));
    case Qt::FontRole: {
        const CGXFont& font = attrs.GetFontRef();
        if (font.IsEmpty()) {
            return QVariant();
        }
        // Only the attributes that the style includes override the base font, so a cell with just
        // a weight set keeps the base family and size.
        QFont f = m_baseFont;
        if (font.GetIncludeWeight()) {
            f.setWeight(static_cast<QFont::Weight>(std::clamp(font.GetWeight(), 1, 1000)));
        }
        if (font.GetIncludeItalic()) {
            f.setItalic(font.GetItalic() != FALSE);
        }
        if (font.GetIncludeUnderline()) {
            f.setUnderline(font.GetUnderline() != FALSE);
        }
        return f;
    }
    case Qt::ForegroundRole:
        if (attrs.GetIncludeTextColor()) {
            return QBrush(ToQColor(attrs.GetTextColor()));
        }
        return QVariant();
    case Qt::BackgroundRole:
        if (attrs.GetIncludeInterior()) {
            return QBrush(ToQColor(attrs.GetInterior()));
        }
        return QVariant();
    case ControlRole:
        return static_cast<int>(attrs.GetControl());
    default:
        return QVariant();
    }
}

QVariant CGXGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return QVariant();
    }
    return CellData(static_cast<ROWCOL>(index.row()) + 1, static_cast<ROWCOL>(index.column()) + 1,
                    role);
}

QVariant CGXGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section < 0) {
        return QVariant();
    }
    // Horizontal section 2 becomes grid cell (0, 3), vertical section 2 becomes (3, 0).
    const auto n = static_cast<ROWCOL>(section) + 1;
    const ROWCOL row = orientation == Qt::Horizontal ? 0 : n;
    const ROWCOL col = orientation == Qt::Horizontal ? n : 0;
    if (row > m_store.GetRowCount() || col > m_store.GetColCount()) {
        return QVariant();
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    }
    return CellData(row, col, role);
}

Qt::ItemFlags CGXGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // Editing goes through the grid's callbacks, never through the model.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void CGXGridModel::SetDeferred(bool bDeferred) {
    if (bDeferred == m_bDeferred) {
        return;
    }
    // The flag must change before Flush runs, because CellsChanged would otherwise merge the
    // rectangle again instead of emitting it.
    m_bDeferred = bDeferred;
    if (!bDeferred) {
        Flush();
    }
}

void CGXGridModel::Flush() {
    // A reset makes views read everything anew, so the dirty rectangle is dropped with it.
    if (m_bResetOpen) {
        m_bResetOpen = false;
        m_bDirty = false;
        endResetModel();
        return;
    }
    if (!m_bDirty) {
        return;
    }
    m_bDirty = false;
    CellsChanged(m_dirtyTop, m_dirtyLeft, m_dirtyBottom, m_dirtyRight);
}

// Bounds are inclusive grid numbers, cut to the current table size first. Without deferral, rows 0
// to 3 and columns 0 to 2 of a larger table announce horizontal sections 0 to 1, vertical sections
// 0 to 2 and model cells (0, 0) to (2, 1).
void CGXGridModel::CellsChanged(ROWCOL nTop, ROWCOL nLeft, ROWCOL nBottom, ROWCOL nRight) {
    nBottom = std::min(nBottom, m_store.GetRowCount());
    nRight = std::min(nRight, m_store.GetColCount());
    if (nTop > nBottom || nLeft > nRight) {
        return;
    }
    if (m_bDeferred) {
        // The open reset already covers this change.
        if (m_bResetOpen) {
            return;
        }
        if (!m_bDirty) {
            m_dirtyTop = nTop, m_dirtyLeft = nLeft, m_dirtyBottom = nBottom, m_dirtyRight = nRight;
            m_bDirty = true;
        } else {
            // Grows to the box around both areas: (1, 1)-(2, 2) and (5, 4)-(5, 4) become (1,
            // 1)-(5, 4), so unchanged cells in between are announced too.
            m_dirtyTop = std::min(m_dirtyTop, nTop);
            m_dirtyLeft = std::min(m_dirtyLeft, nLeft);
            m_dirtyBottom = std::max(m_dirtyBottom, nBottom);
            m_dirtyRight = std::max(m_dirtyRight, nRight);
        }
        return;
    }
    if (nTop == 0 && nRight >= 1) {
        emit headerDataChanged(Qt::Horizontal, static_cast<int>(std::max<ROWCOL>(nLeft, 1)) - 1,
                               static_cast<int>(nRight) - 1);
    }
    if (nLeft == 0 && nBottom >= 1) {
        emit headerDataChanged(Qt::Vertical, static_cast<int>(std::max<ROWCOL>(nTop, 1)) - 1,
                               static_cast<int>(nBottom) - 1);
    }
    // Header cells have no model index, so the body part starts at 1 and a change to headers alone
    // emits no dataChanged.
    const ROWCOL top = std::max<ROWCOL>(nTop, 1);
    const ROWCOL left = std::max<ROWCOL>(nLeft, 1);
    if (top <= nBottom && left <= nRight) {
        emit dataChanged(index(static_cast<int>(top) - 1, static_cast<int>(left) - 1),
                         index(static_cast<int>(nBottom) - 1, static_cast<int>(nRight) - 1));
    }
}

// Must be called before the store changes, since beginResetModel has to come before the change it
// covers. True tells the caller to change only the store and send no signals of its own; the first
// such call opens the reset, later ones reuse it, and Flush closes it.
bool CGXGridModel::DeferStructure() {
    if (!m_bDeferred) {
        return false;
    }
    if (!m_bResetOpen) {
        beginResetModel();
        m_bResetOpen = true;
    }
    return true;
}

void CGXGridModel::SetRowCount(ROWCOL nRows) {
    const ROWCOL old = m_store.GetRowCount();
    if (nRows == old) {
        return;
    }
    if (DeferStructure()) {
        m_store.SetRowCount(nRows);
    } else if (nRows > old) {
        // Growing from 3 to 5 rows announces model rows 3 to 4, both inclusive.
        beginInsertRows(QModelIndex(), static_cast<int>(old), static_cast<int>(nRows) - 1);
        m_store.SetRowCount(nRows);
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), static_cast<int>(nRows), static_cast<int>(old) - 1);
        m_store.SetRowCount(nRows);
        endRemoveRows();
    }
}

void CGXGridModel::SetColCount(ROWCOL nCols) {
    const ROWCOL old = m_store.GetColCount();
    if (nCols == old) {
        return;
    }
    if (DeferStructure()) {
        m_store.SetColCount(nCols);
    } else if (nCols > old) {
        beginInsertColumns(QModelIndex(), static_cast<int>(old), static_cast<int>(nCols) - 1);
        m_store.SetColCount(nCols);
        endInsertColumns();
    } else {
        beginRemoveColumns(QModelIndex(), static_cast<int>(nCols), static_cast<int>(old) - 1);
        m_store.SetColCount(nCols);
        endRemoveColumns();
    }
}

void CGXGridModel::InsertRows(ROWCOL nBefore, ROWCOL nCount) {
    // The clamp keeps the header row in place and turns a position past the end into an append.
    nBefore = std::clamp<ROWCOL>(nBefore, 1, m_store.GetRowCount() + 1);
    if (nCount == 0) {
        return;
    }
    if (DeferStructure()) {
        m_store.InsertRows(nBefore, nCount);
        return;
    }
    const int first = static_cast<int>(nBefore) - 1;
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(nCount) - 1);
    m_store.InsertRows(nBefore, nCount);
    endInsertRows();
}

void CGXGridModel::RemoveRows(ROWCOL nFrom, ROWCOL nTo) {
    // Starting at 1 protects the header row; a range wholly past the last row comes out empty and
    // changes nothing.
    nFrom = std::max<ROWCOL>(nFrom, 1);
    nTo = std::min(nTo, m_store.GetRowCount());
    if (nFrom > nTo) {
        return;
    }
    if (DeferStructure()) {
        m_store.RemoveRows(nFrom, nTo);
        return;
    }
    beginRemoveRows(QModelIndex(), static_cast<int>(nFrom) - 1, static_cast<int>(nTo) - 1);
    m_store.RemoveRows(nFrom, nTo);
    endRemoveRows();
}

void CGXGridModel::InsertCols(ROWCOL nBefore, ROWCOL nCount) {
    nBefore = std::clamp<ROWCOL>(nBefore, 1, m_store.GetColCount() + 1);
    if (nCount == 0) {
        return;
    }
    if (DeferStructure()) {
        m_store.InsertCols(nBefore, nCount);
        return;
    }
    // Two columns inserted before grid column 3 are announced as model columns 2 to 3.
    const int first = static_cast<int>(nBefore) - 1;
    beginInsertColumns(QModelIndex(), first, first + static_cast<int>(nCount) - 1);
    m_store.InsertCols(nBefore, nCount);
    endInsertColumns();
}

void CGXGridModel::RemoveCols(ROWCOL nFrom, ROWCOL nTo) {
    nFrom = std::max<ROWCOL>(nFrom, 1);
    nTo = std::min(nTo, m_store.GetColCount());
    if (nFrom > nTo) {
        return;
    }
    if (DeferStructure()) {
        m_store.RemoveCols(nFrom, nTo);
        return;
    }
    beginRemoveColumns(QModelIndex(), static_cast<int>(nFrom) - 1, static_cast<int>(nTo) - 1);
    m_store.RemoveCols(nFrom, nTo);
    endRemoveColumns();
}
