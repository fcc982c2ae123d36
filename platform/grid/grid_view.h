#pragma once

#include <QBasicTimer>
#include <QStyledItemDelegate>
#include <QTableView>

#include "grid/grid_types.h"

class CGXGridCore;

// Paints a cell as the grid shows it: the selection from the grid's own ranges, a frame around
// the current cell and the button of drop-down cells.
class CGXGridDelegate : public QStyledItemDelegate {
public:
    explicit CGXGridDelegate(CGXGridCore* pCore, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Width of the button that drop-down cells show at their right edge.
    static int ButtonWidth() { return 16; }

private:
    CGXGridCore* m_pCore;
};

// The Qt view of a grid. It draws the cells of the model and turns the user's keys and mouse
// into the grid's moves and edits; it holds no data and no state of the grid.
class CGXGridView : public QTableView {
public:
    // While a drag with the button held is past the edge, the grid scrolls a step this often.
    static constexpr int kAutoScrollIntervalMs = 50;

    CGXGridView(CGXGridCore* pCore, QWidget* parent = nullptr);
    ~CGXGridView() override;

    CGXGridCore* Core() const { return m_pCore; }
    // The grid cell under a point of the viewport; FALSE outside the cells.
    BOOL HitTest(const QPoint& pos, ROWCOL& nRow, ROWCOL& nCol) const;
    // The rectangle of a cell in viewport coordinates (empty when it has no model index).
    QRect CellRect(ROWCOL nRow, ROWCOL nCol) const;
    // Where the view and its headers draw, in the view's own coordinates.
    QRect GridArea() const;
    // The width that a section's header text and its cells' texts need.
    int ContentWidth(int section) const;

    // Input handling; the grid window forwards its messages here.
    bool HandleKeyPress(QKeyEvent* event);
    void HandleMousePress(QMouseEvent* event);
    void HandleMouseMove(QMouseEvent* event);
    void HandleMouseRelease(QMouseEvent* event);
    void HandleDoubleClick(QMouseEvent* event);

    // Watches the editors for the keys and focus changes that end an edit.
    void WatchEditor(QWidget* pEditor);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // The current cell's frame is drawn strongly only while the grid has the keyboard.
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void timerEvent(QTimerEvent* event) override;

private:
    void AutoScrollStep();
    // Passes the focus on as Qt's Tab (Shift+Tab) does, past this grid.
    void LeaveByTab(const QKeyEvent* key);

    CGXGridCore* m_pCore;
    CGXGridDelegate* m_pDelegate;
    bool m_bDragging = false;
    QPoint m_lastDragPos;
    QBasicTimer m_autoScrollTimer;
};
