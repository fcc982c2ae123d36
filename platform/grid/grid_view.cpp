/*
 * Paints a grid's cells and turns Qt's keyboard, mouse, focus, scroll and resize events into calls
 * on the CGXGridCore behind it. The core decides what an event does; the view converts Qt's
 * 0-based rows and columns to grid numbers, which are one higher, and keeps the state of a mouse
 * drag. While a cell is edited, the view also filters the editor's events, so that closing keys,
 * moves and a loss of focus there reach the core too. Scrolling and geometry changes make the core
 * lay out the columns first and then put the editor back over its cell.
 */
#include "grid/grid_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "grid/grid_core.h"
#include "grid/grid_model.h"

CGXGridDelegate::CGXGridDelegate(CGXGridCore* pCore, QObject* parent)
    : QStyledItemDelegate(parent), m_pCore(pCore) {}

// Qt's own selection is switched off, so the selected state is worked out here from the core. The
// base class then draws the cell, and the drop-down button and the current cell's frame go on top
// of it.
void CGXGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const auto row = static_cast<ROWCOL>(index.row()) + 1;
    const auto col = static_cast<ROWCOL>(index.column()) + 1;
    ROWCOL curRow = 0, curCol = 0;
    m_pCore->GetCurrentCell(curRow, curCol);
    const bool current = row == curRow && col == curCol;

    QStyleOptionViewItem opt = option;
    opt.state &= ~QStyle::State_HasFocus;
    // The current cell is drawn unselected even inside a selection, so that its frame marks where
    // typing goes.
    if (m_pCore->IsCellSelected(row, col) && !current) {
        opt.state |= QStyle::State_Selected;
    } else {
        opt.state &= ~QStyle::State_Selected;
    }
    const CGXControl* control = m_pCore->GetControl(row, col);
    const bool dropDown = control != nullptr && control->IsDropDownList();
    if (dropDown) {
        // Only the copy in opt gets narrower, which keeps the text clear of the button; option
        // keeps the full cell for the button and the frame.
        opt.rect.setRight(opt.rect.right() - ButtonWidth());
    }
    QStyledItemDelegate::paint(painter, opt, index);

    if (dropDown) {
        QStyleOptionButton button;
        button.initFrom(opt.widget);
        // QRect::right() is the last pixel inside the rectangle. For a cell ending at x = 99 and a
        // button width of 16, the text stops at 83 and the button covers 84 to 98, one pixel short
        // of the cell's edge.
        button.rect = QRect(option.rect.right() - ButtonWidth() + 1, option.rect.top() + 1,
                            ButtonWidth() - 1, option.rect.height() - 2);
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        QStyle* style = opt.widget != nullptr ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButtonBevel, &button, painter, opt.widget);
        QStyleOption arrow = button;
        arrow.rect = button.rect.adjusted(3, 4, -3, -4);
        style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, opt.widget);
    }
    if (current) {
        // One frame stands out in a window: the one of the grid that has the keyboard (or whose
        // cell editor has it); the other grids show where they are, dimmed.
        const QWidget* view = opt.widget;
        const QWidget* focus = QApplication::focusWidget();
        const bool keyboard =
            view != nullptr && focus != nullptr && (focus == view || view->isAncestorOf(focus));
        QColor color = option.palette.color(QPalette::Highlight);
        if (!keyboard) {
            const QColor base = option.palette.color(QPalette::Base);
            // One third highlight and two thirds background: a red part of 0 over a base of 255
            // gives (0 + 510) / 3 = 170.
            color =
                QColor((color.red() + 2 * base.red()) / 3, (color.green() + 2 * base.green()) / 3,
                       (color.blue() + 2 * base.blue()) / 3);
        }
        painter->save();
        QPen pen(color);
        pen.setWidth(keyboard ? 2 : 1);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // drawRect puts the right and bottom lines one pixel beyond the rectangle it is given; the
        // inset keeps the frame within the cell, so that repainting the cell also removes it.
        painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
        painter->restore();
    }
}

CGXGridView::CGXGridView(CGXGridCore* pCore, QWidget* parent)
    : QTableView(parent), m_pCore(pCore), m_pDelegate(new CGXGridDelegate(pCore, this)) {
    // setItemDelegate does not take ownership; the delegate is deleted because the view is its
    // parent.
    setItemDelegate(m_pDelegate);
    // The grid keeps its own current cell, selection and editing.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab is handled in event(), and scrolling during a drag by AutoScrollStep, so Qt's versions
    // of both stay off.
    setTabKeyNavigation(false);
    setFocusPolicy(Qt::StrongFocus);
    setAutoScroll(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Whole columns and rows scroll, so the first column in view always starts at the edge.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    // Rows are one text line plus 6 pixels high, and the column header 2 pixels more: a font
    // height of 14 gives 20 and 22. Fixed mode keeps the user from dragging rows to another
    // height.
    const int rowHeight = fontMetrics().height() + 6;
    QHeaderView* vh = verticalHeader();
    vh->setSectionResizeMode(QHeaderView::Fixed);
    vh->setMinimumSectionSize(rowHeight);
    vh->setDefaultSectionSize(rowHeight);
    vh->setSectionsClickable(false);
    vh->setHighlightSections(false);
    QHeaderView* hh = horizontalHeader();
    hh->setSectionsClickable(false);
    hh->setHighlightSections(false);
    hh->setSectionResizeMode(QHeaderView::Interactive);
    hh->setStretchLastSection(false);
    // The style's own minimum would otherwise limit how narrow a column can become.
    hh->setMinimumSectionSize(1);
    hh->setFixedHeight(rowHeight + 2);
    // Only emitted while the core lets its headers take clicks.
    connect(hh, &QHeaderView::sectionClicked, this,
            [this](int logical) { m_pCore->OnClickedColHeader(static_cast<ROWCOL>(logical) + 1); });
    connect(hh, &QHeaderView::sectionHandleDoubleClicked, this,
            [this](int logical) { m_pCore->FitColToContents(static_cast<ROWCOL>(logical) + 1); });
    connect(hh, &QHeaderView::sectionResized, this, [this](int logical, int, int newSize) {
        // A width dragged by the user becomes the column's normal width.
        if (horizontalHeader()->underMouse() && QApplication::mouseButtons() != Qt::NoButton) {
            m_pCore->SetColWidth(static_cast<ROWCOL>(logical) + 1, static_cast<ROWCOL>(logical) + 1,
                                 newSize);
        }
    });
}

// The body runs while the view is still whole, so the core can let go of it properly; the core
// therefore has to outlive the view.
CGXGridView::~CGXGridView() {
    m_pCore->DetachView(this);
}

// Takes a position in viewport coordinates. The headers lie outside the viewport, so a hit has row
// and column of at least 1, and 0, 0 stands for a miss.
BOOL CGXGridView::HitTest(const QPoint& pos, ROWCOL& nRow, ROWCOL& nCol) const {
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) {
        nRow = nCol = 0;
        return FALSE;
    }
    nRow = static_cast<ROWCOL>(index.row()) + 1;
    nCol = static_cast<ROWCOL>(index.column()) + 1;
    return TRUE;
}

// The rectangle is in viewport coordinates. Header cells are not cells of the model and give an
// empty one, as does a number past the last row or column, for which index() is invalid.
QRect CGXGridView::CellRect(ROWCOL nRow, ROWCOL nCol) const {
    if (model() == nullptr || nRow == 0 || nCol == 0) {
        return QRect();
    }
    return visualRect(model()->index(static_cast<int>(nRow) - 1, static_cast<int>(nCol) - 1));
}

// Runs from the inner corner of the frame to the end of the viewport, so that the headers are
// included and scroll bars at the right and bottom are not.
QRect CGXGridView::GridArea() const {
    const QRect vp = viewport()->geometry();
    const QRect cr = contentsRect();
    return QRect(cr.topLeft(), vp.bottomRight());
}

int CGXGridView::ContentWidth(int section) const {
    return std::max(sizeHintForColumn(section), horizontalHeader()->sectionSizeHint(section));
}

// QWidget::event would turn Tab into a change of focus before keyPressEvent saw it, so the key has
// to be caught here.
bool CGXGridView::event(QEvent* event) {
    // Tab moves between cells; only past the last cell (Shift+Tab: the first) does it move the
    // focus on to the next (previous) window.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            if (!HandleKeyPress(key)) {
                LeaveByTab(key);
            }
            return true;
        }
    }
    return QTableView::event(event);
}

// Shift+Tab can come as Key_Backtab or as Key_Tab with Shift held, so both are tested.
void CGXGridView::LeaveByTab(const QKeyEvent* key) {
    const bool backward =
        key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier) != 0;
    focusNextPrevChild(!backward);
}

void CGXGridView::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    // The current cell's frame is bright or dimmed depending on the focus, so both focus handlers
    // repaint.
    viewport()->update();
}

void CGXGridView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    viewport()->update();
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        m_pCore->ProcessKeyboardFocus();
        break;
    default:
        break;
    }
}

void CGXGridView::keyPressEvent(QKeyEvent* event) {
    if (!HandleKeyPress(event)) {
        // An ignored key goes on to the parent widget: Escape, for one, has no printable text,
        // falls through HandleKeyPress and can still close a dialog.
        event->ignore();
    }
}

// The grid's window has had the release as its message; it goes no further up.
void CGXGridView::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
}

// Returns whether the grid has used the key; a false lets event() move the focus on and
// keyPressEvent pass the key up.
bool CGXGridView::HandleKeyPress(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = (mods & Qt::ShiftModifier) != 0;
    const bool ctrl = (mods & Qt::ControlModifier) != 0;
    const bool alt = (mods & Qt::AltModifier) != 0;
    using Move = CGXGridCore::MoveKey;
    switch (event->key()) {
    case Qt::Key_Left:
        return m_pCore->ProcessMoveKey(Move::Left, shift);
    case Qt::Key_Right:
        return m_pCore->ProcessMoveKey(Move::Right, shift);
    case Qt::Key_Up:
        return m_pCore->ProcessMoveKey(Move::Up, shift);
    case Qt::Key_Down:
        if (alt) {
            return m_pCore->StartEditing(TRUE) != FALSE;
        }
        return m_pCore->ProcessMoveKey(Move::Down, shift);
    case Qt::Key_PageUp:
        return m_pCore->ProcessMoveKey(Move::PageUp, shift);
    case Qt::Key_PageDown:
        return m_pCore->ProcessMoveKey(Move::PageDown, shift);
    case Qt::Key_Home:
        return m_pCore->ProcessMoveKey(ctrl ? Move::First : Move::Home, shift);
    case Qt::Key_End:
        return m_pCore->ProcessMoveKey(ctrl ? Move::Last : Move::End, shift);
    case Qt::Key_Tab:
        return m_pCore->ProcessTab(shift);
    case Qt::Key_Backtab:
        return m_pCore->ProcessTab(true);
    case Qt::Key_Space:
        // Space without Shift falls through to the typing code below and starts an edit like other
        // characters.
        if (shift && !ctrl && !alt) {
            m_pCore->SelectWholeRows();
            return true;
        }
        break;
    case Qt::Key_F2:
    case Qt::Key_F4:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The key counts as used even when the edit is refused; otherwise Return could go on to a
        // dialog's default button.
        m_pCore->StartEditing(TRUE);
        return true;
    default:
        break;
    }
    const QString text = event->text();
    // Shortcuts, keys without text and control characters do not start an edit.
    if (ctrl || alt || (mods & Qt::MetaModifier) != 0 || text.isEmpty() || !text.at(0).isPrint()) {
        return false;
    }
    if (!m_pCore->ProcessTypedStart()) {
        return true;
    }
    // The key that started the edit becomes the editor's first keystroke.
    if (CGXControl* control = m_pCore->GetEditingControl()) {
        QWidget* editor = control->GetEditor(viewport());
        // An editor made of several widgets names the one that takes the keys as its focus proxy.
        // The key is sent as a copy, so that what the editor does with it leaves the event in
        // progress untouched.
        QWidget* target = editor->focusProxy() != nullptr ? editor->focusProxy() : editor;
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(),
                       event->isAutoRepeat(), static_cast<ushort>(event->count()));
        QApplication::sendEvent(target, &copy);
    }
    return true;
}

// Calling this again for the same editor does not make the filter run twice. The filter installed
// last runs first, so the view sees the keys ahead of filters set earlier.
void CGXGridView::WatchEditor(QWidget* pEditor) {
    pEditor->removeEventFilter(this);
    pEditor->installEventFilter(this);
}

bool CGXGridView::eventFilter(QObject* watched, QEvent* event) {
    CGXControl* control = m_pCore->GetEditingControl();
    // An editor whose edit is over is no longer of interest, so its events take the base class's
    // way too.
    if (control == nullptr || watched != control->GetEditor(viewport())) {
        return QTableView::eventFilter(watched, event);
    }
    // Qt sends ShortcutOverride ahead of the key press; accepting it keeps the key from triggering
    // a shortcut and brings it back as a KeyPress. The action waits for that press, or it would
    // run twice.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool press = event->type() == QEvent::KeyPress;
        const bool shift = (key->modifiers() & Qt::ShiftModifier) != 0;
        using Move = CGXGridCore::MoveKey;
        switch (key->key()) {
        case Qt::Key_Escape:
            if (press) {
                m_pCore->CancelEditing();
            }
            key->accept();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (press) {
                m_pCore->EndEditing();
            }
            key->accept();
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (press && !m_pCore->ProcessTab(key->key() == Qt::Key_Backtab ||
                                              (key->modifiers() & Qt::ShiftModifier) != 0)) {
                LeaveByTab(key);
            }
            key->accept();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right: {
            // The control has first claim on the arrows, and Alt with an arrow is left to it as
            // well; the others move the current cell.
            if (control->WantsKey(key->key()) || (key->modifiers() & Qt::AltModifier) != 0) {
                return false;
            }
            if (press) {
                const Move move = key->key() == Qt::Key_Up     ? Move::Up
                                  : key->key() == Qt::Key_Down ? Move::Down
                                  : key->key() == Qt::Key_Left ? Move::Left
                                                               : Move::Right;
                m_pCore->ProcessMoveKey(move, shift);
            }
            key->accept();
            return true;
        }
        default:
            return false;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        auto* focus = static_cast<QFocusEvent*>(event);
        // An open popup or a switch to another window takes the focus only for a while, so the
        // edit goes on.
        if (focus->reason() == Qt::PopupFocusReason ||
            focus->reason() == Qt::ActiveWindowFocusReason || control->IsPopupOpen()) {
            return false;
        }
        QWidget* editor = control->GetEditor(viewport());
        QWidget* now = QApplication::focusWidget();
        // focusWidget() already names the new owner here. A move between parts of the same editor
        // does not count as leaving it.
        if (now != nullptr && (now == editor || editor->isAncestorOf(now))) {
            return false;
        }
        m_pCore->ProcessEditorFocusLost();
    }
    return false;
}

// The mouse handlers do not call those of QTableView, so that a click does not also set a current
// index of Qt's own.
void CGXGridView::mousePressEvent(QMouseEvent* event) {
    HandleMousePress(event);
}
void CGXGridView::mouseMoveEvent(QMouseEvent* event) {
    HandleMouseMove(event);
}
void CGXGridView::mouseReleaseEvent(QMouseEvent* event) {
    HandleMouseRelease(event);
}
void CGXGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    HandleDoubleClick(event);
}

void CGXGridView::HandleMousePress(QMouseEvent* event) {
    // During an edit the focus stays where it is: taking it would send the editor a FocusOut, and
    // so call ProcessEditorFocusLost, before the click itself is handled.
    if (!hasFocus() && (m_pCore->GetEditingControl() == nullptr)) {
        setFocus(Qt::MouseFocusReason);
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint pos = event->position().toPoint();
    ROWCOL row = 0, col = 0;
    if (!HitTest(pos, row, col)) {
        if (m_pCore->IsEditing()) {
            m_pCore->EndEditing();
        }
        return;
    }
    const CGXControl* control = m_pCore->GetControl(row, col);
    const QRect rect = CellRect(row, col);
    // Uses the same boundary as paint: with a cell ending at 99 and a button width of 16, x from
    // 84 on is the button.
    const bool onButton = control != nullptr && control->IsDropDownList() &&
                          pos.x() > rect.right() - CGXGridDelegate::ButtonWidth();
    m_bDragging = true;
    m_lastDragPos = pos;
    m_pCore->ProcessClick(row, col, (event->modifiers() & Qt::ShiftModifier) != 0, onButton);
    // The control is asked for after ProcessClick, which can start or end an edit. The release
    // belonging to this press is still to come, hence the call for a press on the button.
    if (CGXControl* editing = m_pCore->GetEditingControl(); onButton && editing != nullptr) {
        editing->KeepPopupOverRelease();
    }
}

void CGXGridView::HandleMouseMove(QMouseEvent* event) {
    // The flag is set only by a left press on a cell, so dragging in from the empty area selects
    // nothing.
    if (!m_bDragging || (event->buttons() & Qt::LeftButton) == 0) {
        return;
    }
    m_lastDragPos = event->position().toPoint();
    if (!viewport()->rect().contains(m_lastDragPos)) {
        // The timer is started only when idle; restarting it at each move would keep putting off
        // the next step. The stored position lets the steps continue while the mouse stands still.
        if (m_pCore->GetAutoScrollMode() && !m_autoScrollTimer.isActive()) {
            m_autoScrollTimer.start(kAutoScrollIntervalMs, this);
        }
        return;
    }
    m_autoScrollTimer.stop();
    ROWCOL row = 0, col = 0;
    if (HitTest(m_lastDragPos, row, col)) {
        m_pCore->ProcessDrag(row, col);
    }
}

void CGXGridView::HandleMouseRelease(QMouseEvent*) {
    m_bDragging = false;
    m_autoScrollTimer.stop();
}

// Qt sends this in place of the second press, so the second click sets no drag flag.
void CGXGridView::HandleDoubleClick(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    ROWCOL row = 0, col = 0;
    if (HitTest(event->position().toPoint(), row, col)) {
        m_pCore->ProcessDoubleClick(row, col);
    }
}

void CGXGridView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_autoScrollTimer.timerId()) {
        AutoScrollStep();
        return;
    }
    // The base class runs timers of its own and has to receive their events.
    QTableView::timerEvent(event);
}

// Each tick scrolls one step towards the mouse, in both directions at once if it is beyond a
// corner, and then extends the drag to the nearest cell in view. setValue stops at the ends of the
// scroll range.
void CGXGridView::AutoScrollStep() {
    if (!m_bDragging) {
        m_autoScrollTimer.stop();
        return;
    }
    const QRect area = viewport()->rect();
    QScrollBar* vs = verticalScrollBar();
    QScrollBar* hs = horizontalScrollBar();
    if (m_lastDragPos.y() < area.top()) {
        vs->setValue(vs->value() - vs->singleStep());
    } else if (m_lastDragPos.y() > area.bottom()) {
        vs->setValue(vs->value() + vs->singleStep());
    }
    if (m_lastDragPos.x() < area.left()) {
        hs->setValue(hs->value() - hs->singleStep());
    } else if (m_lastDragPos.x() > area.right()) {
        hs->setValue(hs->value() + hs->singleStep());
    }
    // Brings the position back to the nearest edge: in a viewport 400 pixels high, a y of 450
    // becomes 399, which hits the lowest row in view.
    const QPoint inside(std::clamp(m_lastDragPos.x(), area.left(), area.right()),
                        std::clamp(m_lastDragPos.y(), area.top(), area.bottom()));
    ROWCOL row = 0, col = 0;
    if (HitTest(inside, row, col)) {
        m_pCore->ProcessDrag(row, col);
    }
}

void CGXGridView::resizeEvent(QResizeEvent* event) {
    // The base class goes first, so that the core measures the new size.
    QTableView::resizeEvent(event);
    m_pCore->OnGridSize();
}

void CGXGridView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0) {
        // The screen positions of the columns changed, and with them the width rule.
        m_pCore->LayoutColumns();
    }
    // Vertical scrolling moves the edited cell too, so this is not tied to dx; it follows
    // LayoutColumns because the cell's place depends on the widths set there.
    m_pCore->PlaceEditor();
}

void CGXGridView::updateGeometries() {
    QTableView::updateGeometries();
    m_pCore->LayoutColumns();
    m_pCore->PlaceEditor();
}
