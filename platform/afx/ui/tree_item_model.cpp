/*
 * Presents the item store to Qt as a one-column model and can hold back rows during a bulk fill.
 * Between BeginFill and EndFill, an item added where the view can see it is announced at once, but
 * its children go into the store silently until AnnouncePending reports them as one block. Every
 * change therefore asks ChildrenShown first, because Qt may only be told about rows whose parents
 * it knows.
 */
#include "afx/ui/tree_item_model.h"

#include <QStringDecoder>

// Bytes that are not valid UTF-8 are read again as Latin-1, the whole label at once. The bytes 6E
// E9 65 fail because E9 needs a continuation byte, and become "née".
QString TreeLabelToQt(std::string_view bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError()) {
        return text;
    }
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

CTreeItemModel::CTreeItemModel(QObject* parent) : QAbstractItemModel(parent) {}

// One pending node anywhere on the way up hides everything below it, so the walk covers node
// itself and all its ancestors.
bool CTreeItemModel::ChildrenShown(const Node* node) {
    for (; node != nullptr; node = node->parent) {
        if (node->childrenPending) {
            return false;
        }
    }
    return true;
}

int CTreeItemModel::ShownChildCount(const Node* node) {
    return node->childrenPending ? 0 : static_cast<int>(node->children.size());
}

CTreeItemModel::Node* CTreeItemModel::InsertItem(Node* parent, int row, std::string text) {
    if (!ChildrenShown(parent)) {
        return m_store.Insert(parent, row, std::move(text));
    }
    const int count = static_cast<int>(parent->children.size());
    // Qt must be told the final row before the insertion, so a row out of range is turned into an
    // append here.
    if (row < 0 || row > count) {
        row = count;
    }
    beginInsertRows(IndexOf(parent), row, row);
    Node* node = m_store.Insert(parent, row, std::move(text));
    endInsertRows();
    if (m_filling) {
        node->childrenPending = true;
        // Queued by handle, so that an item deleted before the announcement is simply not found
        // later.
        m_pending.push_back(reinterpret_cast<std::uintptr_t>(CTreeItemStore::Handle(node)));
    }
    return node;
}

void CTreeItemModel::RemoveItem(Node* node) {
    if (!ChildrenShown(node->parent)) {
        m_store.Remove(node);
        return;
    }
    beginRemoveRows(IndexOf(node->parent), node->row, node->row);
    m_store.Remove(node);
    endRemoveRows();
}

void CTreeItemModel::RemoveAll() {
    beginResetModel();
    m_store.Clear();
    m_pending.clear();
    endResetModel();
}

void CTreeItemModel::SetItemText(Node* node, std::string text) {
    if (node->Text() == text) {
        return;
    }
    m_store.SetText(node, text);
    // The view does not know this row yet and will read the new text once it is announced.
    if (!ChildrenShown(node->parent)) {
        return;
    }
    const QModelIndex index = IndexOf(node);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
}

void CTreeItemModel::BeginFill() {
    m_filling = true;
}

void CTreeItemModel::EndFill() {
    m_filling = false;
    AnnouncePending();
}

void CTreeItemModel::AnnouncePending() {
    std::vector<std::uintptr_t> pending;
    // The list is emptied first, so handles queued while the views react go into a fresh list and
    // not into the one being walked.
    pending.swap(m_pending);
    for (std::uintptr_t id : pending) {
        Node* node = m_store.Find(reinterpret_cast<HTREEITEM>(id));
        if (node == nullptr) {
            continue;
        }
        if (node->children.empty()) {
            node->childrenPending = false;
            continue;
        }
        // The flag is cleared between begin and end, so the row count goes from 0 to the full
        // number exactly where Qt expects it. Three children are announced as rows 0 to 2.
        beginInsertRows(IndexOf(node), 0, static_cast<int>(node->children.size()) - 1);
        node->childrenPending = false;
        endInsertRows();
    }
}

// The root maps to the invalid index, Qt's sign for the top level, and NodeOf maps it back.
// Indexes carry the raw node pointer, so they must not be used after the node is removed.
QModelIndex CTreeItemModel::IndexOf(const Node* node) const {
    if (node == nullptr || node == m_store.Root()) {
        return {};
    }
    return createIndex(node->row, 0, const_cast<Node*>(node));
}

CTreeItemModel::Node* CTreeItemModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_store.Root();
}

QModelIndex CTreeItemModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0 || (parent.isValid() && parent.column() != 0)) {
        return {};
    }
    const Node* p = NodeOf(parent);
    if (row >= ShownChildCount(p)) {
        return {};
    }
    return createIndex(row, 0, p->children[static_cast<size_t>(row)].get());
}

QModelIndex CTreeItemModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) {
        return {};
    }
    return IndexOf(NodeOf(child)->parent);
}

int CTreeItemModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0) {
        return 0;
    }
    return ShownChildCount(NodeOf(parent));
}

int CTreeItemModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool CTreeItemModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QVariant CTreeItemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    return TreeLabelToQt(NodeOf(index)->Text());
}

Qt::ItemFlags CTreeItemModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // Every label can be edited from code; the view decides which user gestures may start it.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}
