#pragma once

#include <QAbstractItemModel>

#include "afx/ui/tree_item_store.h"

// The Qt face of a tree control's item store: one column, the label. Every structural change goes
// through this class so that views hear of it row by row; only emptying the whole tree resets.
class CTreeItemModel : public QAbstractItemModel {
public:
    using Node = CTreeItemStore::Node;

    explicit CTreeItemModel(QObject* parent = nullptr);

    CTreeItemStore& Store() { return m_store; }
    const CTreeItemStore& Store() const { return m_store; }

    Node* InsertItem(Node* parent, int row, std::string text);
    void RemoveItem(Node* node);
    void RemoveAll();
    void SetItemText(Node* node, std::string text);

    QModelIndex IndexOf(const Node* node) const;
    Node* NodeOf(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    CTreeItemStore m_store;
};

// Labels are bytes; they are shown as UTF-8 when valid and as Latin-1 otherwise.
QString TreeLabelToQt(const std::string& bytes);
