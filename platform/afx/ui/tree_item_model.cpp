#include "afx/ui/tree_item_model.h"

#include <QStringDecoder>

QString TreeLabelToQt(const std::string& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError()) {
        return text;
    }
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

CTreeItemModel::CTreeItemModel(QObject* parent) : QAbstractItemModel(parent) {}

CTreeItemModel::Node* CTreeItemModel::InsertItem(Node* parent, int row, std::string text) {
    const int count = static_cast<int>(parent->children.size());
    if (row < 0 || row > count) {
        row = count;
    }
    beginInsertRows(IndexOf(parent), row, row);
    Node* node = m_store.Insert(parent, row, std::move(text));
    endInsertRows();
    return node;
}

void CTreeItemModel::RemoveItem(Node* node) {
    beginRemoveRows(IndexOf(node->parent), node->row, node->row);
    m_store.Remove(node);
    endRemoveRows();
}

void CTreeItemModel::RemoveAll() {
    beginResetModel();
    m_store.Clear();
    endResetModel();
}

void CTreeItemModel::SetItemText(Node* node, std::string text) {
    if (node->text == text) {
        return;
    }
    node->text = std::move(text);
    const QModelIndex index = IndexOf(node);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
}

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
    if (row >= static_cast<int>(p->children.size())) {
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
    return static_cast<int>(NodeOf(parent)->children.size());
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
    return TreeLabelToQt(NodeOf(index)->text);
}

Qt::ItemFlags CTreeItemModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // Every label can be edited from code; the view decides which user gestures may start it.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}
