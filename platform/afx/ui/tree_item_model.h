#pragma once

#include <QAbstractItemModel>

#include <string_view>

#include "afx/ui/tree_item_store.h"

// The Qt face of a tree control's item store: one column, the label. Every structural change goes
// through this class so that views hear of it row by row; only emptying the whole tree resets.
// During a fill, items below an item inserted in that fill are announced with it as one block.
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

    // Between BeginFill and EndFill an item inserted below an announced item is announced at
    // once, and everything inserted below it later waits: views see it without children until
    // AnnouncePending (or EndFill) announces them, one block per such item. A fill of any size
    // thus costs a few signals instead of one per item. Nested fills count as one.
    void BeginFill();
    void EndFill();
    void AnnouncePending();
    bool IsFilling() const { return m_filling; }

    QModelIndex IndexOf(const Node* node) const;
    Node* NodeOf(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // True when views may know node's children: neither it nor an ancestor keeps them waiting.
    static bool ChildrenShown(const Node* node);

private:
    static int ShownChildCount(const Node* node);

    CTreeItemStore m_store;
    bool m_filling = false;
    // Items whose children wait, by handle, so that one deleted meanwhile is skipped. None of
    // them lies below another: only an item that views can see is made to wait.
    std::vector<std::uintptr_t> m_pending;
};

// Labels are bytes; they are shown as UTF-8 when valid and as Latin-1 otherwise.
QString TreeLabelToQt(std::string_view bytes);
