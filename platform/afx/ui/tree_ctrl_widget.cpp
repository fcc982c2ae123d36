/*
 * Runs a one-column Qt tree view as a classic tree control with its own selection, label editing
 * and line drawing. Selection changes made by the program, by a deletion or by the user meet in
 * ChangeSelection, which stores the node, opens its ancestors, copies the choice into Qt and
 * notifies the listener last. While m_quiet is set, Qt's selection signal is ignored as an echo of
 * the widget's own work. An edit begins in CreateLabelEditor and ends in closeEditor, where the
 * listener decides whether the text reaches the model; m_ending holds off further starts and ends
 * during that decision.
 */
#include "afx/ui/tree_ctrl_widget.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

// Hands Qt's editor calls on to the tree, so that creating, filling and deleting an editor go
// through its virtual functions and a derived tree can supply another kind of editor.
class CTreeCtrlWidget::LabelDelegate : public QStyledItemDelegate {
public:
    explicit LabelDelegate(CTreeCtrlWidget* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        return m_tree->CreateLabelEditor(parent, index);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // A label changed by the program while the user edits must not wipe what was typed.
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (edit != nullptr && !m_tree->IsEditorModified(edit)) {
            m_tree->SetEditorText(edit, std::string(m_tree->Model().NodeOf(index)->Text()));
        }
    }
    // The text reaches the model only after the end notification has decided (closeEditor).
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    // Qt would delete the editor itself here; passing it on keeps DeleteLabelEditor the one place
    // where a label editor is disposed of, for refused edits as well.
    void destroyEditor(QWidget* editor, const QModelIndex&) const override {
        m_tree->DeleteLabelEditor(editor);
    }

private:
    CTreeCtrlWidget* m_tree;
};

CTreeCtrlWidget::CTreeCtrlWidget(QWidget* parent)
    : QTreeView(parent), m_model(new CTreeItemModel(this)) {
    // The model has to be set before the connection to selectionModel() below, because setModel
    // gives the view a new selection model.
    setModel(m_model);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new LabelDelegate(this));
    setEditTriggers(NoEditTriggers);
    setRootIsDecorated(false);
    setIndentation(19);
    // One column as wide as the widest label in view (at least the pane), scrolled sideways
    // when the labels are wider than the pane, as the tree control does.
    header()->setStretchLastSection(false);
    // Precision 0 makes sizeHintForColumn look only at the rows in the visible area, which
    // FitColumn relies on.
    header()->setResizeContentsPrecision(0);
    setHorizontalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { OnQtSelectionChanged(); });
    // Rows scrolled into view may have wider labels, so each vertical scroll measures again, but
    // only to grow the column.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { FitColumn(true); });
}

CTreeCtrlWidget::~CTreeCtrlWidget() {
    // Qt's own clean-up may still move the selection; nobody is told any more.
    m_listener = nullptr;
    m_quiet = true;
}

void CTreeCtrlWidget::SetTreeStyle(bool hasButtons, bool hasLines, bool linesAtRoot,
                                   bool editLabels) {
    m_hasButtons = hasButtons;
    m_hasLines = hasLines;
    m_editLabels = editLabels;
    setRootIsDecorated(linesAtRoot);
    // The triggers cover user gestures only: a click on the selected item and the edit key.
    // EditNode still works without them, since it forces the edit.
    setEditTriggers(editLabels ? (SelectedClicked | EditKeyPressed) : NoEditTriggers);
    viewport()->update();
}

// Turns the after argument into a row. Null means first, a child of parent means right behind it
// (after at row 0 gives row 1), and anything else, including parent itself, means last.
CTreeCtrlWidget::Node* CTreeCtrlWidget::InsertNode(Node* parent, Node* after, std::string text) {
    int row = static_cast<int>(parent->children.size());
    if (after == nullptr) {
        row = 0;
    } else if (after != parent && after->parent == parent) {
        row = after->row + 1;
    }
    // Qt may touch its selection while rows are inserted; m_quiet keeps that from being reported
    // as a choice of the user.
    m_quiet = true;
    Node* node = m_model->InsertItem(parent, row, std::move(text));
    m_quiet = false;
    return node;
}

// Only the chain from the parent upwards matters here: node's own children may stay unannounced,
// because its index does not depend on them.
QModelIndex CTreeCtrlWidget::ShownIndex(Node* node) {
    if (!CTreeItemModel::ChildrenShown(node->parent)) {
        m_model->AnnouncePending();
    }
    return m_model->IndexOf(node);
}

// The order matters: the edit ends while its node still exists, the successor is picked while the
// sibling rows are intact, and the listener hears of the new selection only after the removal.
void CTreeCtrlWidget::DeleteNode(Node* node) {
    if (Node* edited = EditedNode(); edited != nullptr && CTreeItemStore::Contains(node, edited)) {
        EndEditNow(true);
    }
    const bool selectionGoes = m_selected != nullptr && CTreeItemStore::Contains(node, m_selected);
    // Taken as a handle now, because the node behind m_selected may be gone by the time the
    // listener is told.
    HTREEITEM oldItem = CTreeItemStore::Handle(m_selected);
    Node* next = nullptr;
    if (selectionGoes) {
        Node* parent = node->parent;
        const auto row = static_cast<size_t>(node->row);
        // With rows 0 to 2, deleting row 1 picks row 2 and deleting row 2 picks row 1. An only
        // child passes the selection to its parent, and an only top-level item leaves next null.
        if (row + 1 < parent->children.size()) {
            next = parent->children[row + 1].get();
        } else if (row > 0) {
            next = parent->children[row - 1].get();
        } else if (parent != m_model->Store().Root()) {
            next = parent;
        }
        // Cleared before the removal so that m_selected never points to a freed node.
        m_selected = nullptr;
    }
    m_quiet = true;
    m_model->RemoveItem(node);
    m_quiet = false;
    if (selectionGoes) {
        ChangeSelection(oldItem, next, 0);
    }
}

// Cancels a running edit, which still notifies the listener, but drops the selection without a
// selection notification, unlike DeleteNode.
void CTreeCtrlWidget::DeleteAllNodes() {
    EndEditNow(true);
    m_selected = nullptr;
    m_quiet = true;
    m_model->RemoveAll();
    m_quiet = false;
}

// Selecting the node that is already selected only scrolls it into view; the listener is not
// called, so repeated calls cause no repeated notifications.
void CTreeCtrlWidget::SelectNode(Node* node, int action) {
    if (node == m_selected) {
        if (node != nullptr) {
            scrollTo(ShownIndex(node));
        }
        return;
    }
    ChangeSelection(CTreeItemStore::Handle(m_selected), node, action);
}

// The caller passes the old item as a handle and has checked that there is a change to report,
// since this function notifies without comparing.
void CTreeCtrlWidget::ChangeSelection(HTREEITEM oldItem, Node* node, int action) {
    m_selected = node;
    if (node != nullptr) {
        // Opens the ancestors from the nearest one up to the top level. The root is left out
        // because it has no index of its own.
        for (Node* a = node->parent; a != m_model->Store().Root(); a = a->parent) {
            setExpanded(ShownIndex(a), true);
        }
    }
    MirrorSelection();
    if (node != nullptr) {
        scrollTo(ShownIndex(node));
    }
    // Comes last because the listener may change the tree, even delete node; nothing after this
    // call uses it.
    if (m_listener != nullptr) {
        m_listener->OnTreeSelChanged(oldItem, CTreeItemStore::Handle(node), action);
    }
}

// Copies m_selected into Qt's selection model. The quiet flag stops the resulting signal from
// coming back through OnQtSelectionChanged as a user action.
void CTreeCtrlWidget::MirrorSelection() {
    m_quiet = true;
    if (m_selected != nullptr) {
        selectionModel()->setCurrentIndex(ShownIndex(m_selected),
                                          QItemSelectionModel::ClearAndSelect);
    } else {
        selectionModel()->clearSelection();
    }
    m_quiet = false;
}

// Gets here unmuted only for changes that Qt made itself, such as clicks and arrow keys.
void CTreeCtrlWidget::OnQtSelectionChanged() {
    if (m_quiet) {
        return;
    }
    const QModelIndexList picked = selectionModel()->selectedIndexes();
    if (picked.isEmpty()) {
        // A click on empty space keeps the selection, as the tree control does.
        MirrorSelection();
        return;
    }
    Node* node = m_model->NodeOf(picked.first());
    if (node != m_selected) {
        // A mouse button still held down when the signal arrives marks a mouse selection (1);
        // otherwise it counts as the keyboard (2).
        const int action = QApplication::mouseButtons() != Qt::NoButton ? 1 : 2;
        ChangeSelection(CTreeItemStore::Handle(m_selected), node, action);
    }
}

void CTreeCtrlWidget::ExpandNode(Node* node, bool expand) {
    if (node->children.empty()) {
        return;
    }
    setExpanded(ShownIndex(node), expand);
}

// Looks the node up by its handle each time, so an item deleted during the edit gives null instead
// of a stale pointer.
CTreeCtrlWidget::Node* CTreeCtrlWidget::EditedNode() const {
    return m_editor.isNull() ? nullptr
                             : m_model->Store().Find(reinterpret_cast<HTREEITEM>(m_editId));
}

QLineEdit* CTreeCtrlWidget::EditNode(Node* node) {
    if (m_ending) {
        // Asked from inside the end notification: start once the current editor is gone.
        m_pendingEditId = reinterpret_cast<std::uintptr_t>(CTreeItemStore::Handle(node));
        return nullptr;
    }
    // A running edit is accepted, not cancelled, before the new one starts.
    EndEditNow(false);
    const QModelIndex index = ShownIndex(node);
    scrollTo(index);
    // AllEditTriggers forces the edit whatever triggers SetTreeStyle has set, and naming the base
    // class skips the override below, whose m_ending test has already been made above.
    if (!QTreeView::edit(index, AllEditTriggers, nullptr)) {
        return nullptr;
    }
    return m_editor;
}

void CTreeCtrlWidget::EndEditNow(bool cancel) {
    if (m_editor.isNull() || m_ending) {
        return;
    }
    // The hint carries the decision: closeEditor treats RevertModelCache as a cancel and every
    // other hint as acceptance.
    closeEditor(m_editor, cancel ? QAbstractItemDelegate::RevertModelCache
                                 : QAbstractItemDelegate::SubmitModelCache);
}

// Keeps user gestures from opening a second editor while the listener is still deciding about the
// first one.
bool CTreeCtrlWidget::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (m_ending) {
        return false;
    }
    return QTreeView::edit(index, trigger, event);
}

QWidget* CTreeCtrlWidget::CreateLabelEditor(QWidget* parent, const QModelIndex& index) {
    Node* node = m_model->NodeOf(index);
    QLineEdit* editor = NewLabelEditor(parent);
    if (editor == nullptr) {
        return nullptr;
    }
    SetEditorText(editor, std::string(node->Text()));
    // The editor is registered before the listener is asked, so that Editor() and EditedNode()
    // already answer during the begin notification. A refusal undoes both fields, and the null
    // result makes Qt's edit call fail.
    m_editor = editor;
    m_editId = reinterpret_cast<std::uintptr_t>(CTreeItemStore::Handle(node));
    if (m_listener != nullptr && !m_listener->OnTreeBeginLabelEdit(node)) {
        m_editor = nullptr;
        m_editId = 0;
        DeleteLabelEditor(editor);
        return nullptr;
    }
    return editor;
}

QLineEdit* CTreeCtrlWidget::NewLabelEditor(QWidget* parent) {
    return new QLineEdit(parent);
}

void CTreeCtrlWidget::SetEditorText(QLineEdit* editor, const std::string& text) {
    editor->setText(TreeLabelToQt(text));
    editor->setModified(false);
}

std::string CTreeCtrlWidget::EditorText(QLineEdit* editor) const {
    return editor->text().toStdString();
}

bool CTreeCtrlWidget::IsEditorModified(QLineEdit* editor) const {
    return editor->isModified();
}

// Deletion is deferred to the event loop because the editor may still be handling the very event
// that ended the edit; hiding it makes it vanish at once.
void CTreeCtrlWidget::DeleteLabelEditor(QWidget* editor) {
    editor->hide();
    editor->deleteLater();
}

// Both Qt's delegate and EndEditNow end an edit here. The text and handle are copied first, the
// listener decides, the editor is closed, and only then is the model changed.
void CTreeCtrlWidget::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (m_ending) {
        // The end notification is running (it may show a message box, which takes the focus
        // from the editor); that notification closes the editor itself.
        return;
    }
    if (editor != m_editor) {
        QTreeView::closeEditor(editor, hint);
        return;
    }
    const bool cancel = hint == QAbstractItemDelegate::RevertModelCache;
    const std::string text = cancel ? std::string() : EditorText(m_editor);
    const std::uintptr_t id = m_editId;
    bool take = false;
    if (Node* node = EditedNode(); node != nullptr && m_listener != nullptr) {
        m_ending = true;
        take = m_listener->OnTreeEndLabelEdit(node, cancel ? nullptr : text.c_str());
        m_ending = false;
    }
    m_editor = nullptr;
    m_editId = 0;
    // NoHint replaces the original hint, so that Tab, for instance, does not make Qt open an
    // editor on the next item.
    QTreeView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    auto& store = m_model->Store();
    // Searched again by handle, since the listener may have deleted the item during the
    // notification.
    if (Node* node = store.Find(reinterpret_cast<HTREEITEM>(id)); take && !cancel && node) {
        m_model->SetItemText(node, text);
    }
    if (m_pendingEditId != 0) {
        Node* again = store.Find(reinterpret_cast<HTREEITEM>(m_pendingEditId));
        // Reset before EditNode runs, so that the request is served once and a new one made from
        // within that edit is not lost.
        m_pendingEditId = 0;
        if (again != nullptr) {
            EditNode(again);
        }
    }
}

void CTreeCtrlWidget::updateGeometries() {
    // A layout only widens the column: narrowed to the labels in view, it would let a scroll
    // bar go, bring a wider label into view and widen again, without end.
    FitColumn(true);
    QTreeView::updateGeometries();
}

void CTreeCtrlWidget::SetTopWidget(QWidget* widget) {
    delete m_top.data();
    m_top = widget;
    if (widget != nullptr) {
        // Makes the tree the owner. Changing a widget's parent hides it, hence the show() that
        // follows.
        widget->setParent(this);
        widget->show();
    }
    PlaceTopWidget();
}

void CTreeCtrlWidget::PlaceTopWidget() {
    // Without a top widget the height is 0, which gives the reserved strip back to the items.
    const int height = m_top != nullptr ? m_top->sizeHint().height() : 0;
    setViewportMargins(0, height, 0, 0);
    if (m_top != nullptr) {
        const QRect inside = contentsRect();
        m_top->setGeometry(inside.left(), inside.top(), inside.width(), height);
    }
}

void CTreeCtrlWidget::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    PlaceTopWidget();
}

void CTreeCtrlWidget::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    // The widest label may be among them; the next fit measures afresh.
    m_nLabelWidth = 0;
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

void CTreeCtrlWidget::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                  const QList<int>& roles) {
    QTreeView::dataChanged(topLeft, bottomRight, roles);
    // Only rows in view count for the column's width: relabelling thousands of rows under a
    // collapsed item, or scrolled away, must not measure the visible rows once per row.
    const QRect first = visualRect(topLeft);
    const QRect last = visualRect(bottomRight);
    const QRect changed =
        first.isValid() && last.isValid() ? first.united(last) : (first.isValid() ? first : last);
    // Two rectangles cannot describe a range that spans different parents, so such a change is
    // always measured. The fit here may also narrow the column, after a label became shorter.
    if (topLeft.parent() != bottomRight.parent() ||
        (changed.isValid() && changed.intersects(viewport()->rect()))) {
        FitColumn(false);
    }
}

// With labels 180 wide, 240 remembered and a viewport of 200, growing gives 240, while a fresh fit
// gives 200. The m_fitting flag stops recursion, as resizing the section can trigger a layout that
// calls this again.
void CTreeCtrlWidget::FitColumn(bool growOnly) {
    if (m_fitting) {
        return;
    }
    m_fitting = true;
    // Only the rows in view are measured, so this stays cheap for a tree of any size; rows
    // scrolled into view widen the column as they come.
    // Growing keeps the widest label seen, never a width the viewport had: a column kept as
    // wide as the viewport was before its vertical scroll bar appeared would bring up the
    // horizontal one.
    const int labels = sizeHintForColumn(0);
    m_nLabelWidth = growOnly ? std::max(m_nLabelWidth, labels) : labels;
    const int width = std::max(m_nLabelWidth, viewport()->width());
    if (width != columnWidth(0)) {
        header()->resizeSection(0, width);
    }
    m_fitting = false;
}

// The strip left of a label is divided into columns one indent wide, the last belonging to the
// item itself. For a rect from 0 to 37 and an indent of 19, midX is 28, the middle of pixels 19 to
// 37.
void CTreeCtrlWidget::drawBranches(QPainter* painter, const QRect& rect,
                                   const QModelIndex& index) const {
    if (rect.width() <= 0) {
        return;
    }
    const Node* node = m_model->NodeOf(index);
    const Node* root = m_model->Store().Root();
    const int indent = indentation();
    const int midX = rect.right() - indent + 1 + indent / 2;
    const int midY = rect.center().y();
    auto hasNextSibling = [](const Node* n) {
        return static_cast<size_t>(n->row) + 1 < n->parent->children.size();
    };
    painter->save();
    if (m_hasLines) {
        painter->setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DotLine));
        const bool firstOfAll = node->parent == root && node->row == 0;
        // The vertical line starts at the middle for the very first item, which has nothing above
        // it, and stops there for a last sibling.
        painter->drawLine(midX, firstOfAll ? midY : rect.top(), midX,
                          hasNextSibling(node) ? rect.bottom() : midY);
        painter->drawLine(midX, midY, rect.right(), midY);
        int x = midX - indent;
        // An ancestor's column gets a line through this row only if a later sibling of that
        // ancestor follows below. The test against rect.left() ends the walk when top-level items
        // have no column.
        for (const Node* a = node->parent; a != root && x >= rect.left(); a = a->parent) {
            if (hasNextSibling(a)) {
                painter->drawLine(x, rect.top(), x, rect.bottom());
            }
            x -= indent;
        }
    }
    // The box is painted after the lines and filled, so it covers their crossing. A collapsed item
    // gets the extra vertical stroke that turns minus into plus.
    if (m_hasButtons && m_model->hasChildren(index)) {
        const QRect box(midX - 4, midY - 4, 8, 8);
        painter->setPen(QPen(palette().color(QPalette::Dark), 1, Qt::SolidLine));
        painter->fillRect(box, palette().color(QPalette::Base));
        painter->drawRect(box);
        painter->setPen(palette().color(QPalette::Text));
        painter->drawLine(midX - 2, midY, midX + 2, midY);
        if (!isExpanded(index)) {
            painter->drawLine(midX, midY - 2, midX, midY + 2);
        }
    }
    painter->restore();
}
