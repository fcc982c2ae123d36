#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct _TREEITEM;
using HTREEITEM = _TREEITEM*;

// The special handles of the tree control's insert and expand operations.
inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(-static_cast<std::intptr_t>(0x10000));
inline HTREEITEM const TVI_FIRST =
    reinterpret_cast<HTREEITEM>(-static_cast<std::intptr_t>(0x0FFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(-static_cast<std::intptr_t>(0x0FFFE));

// The items of a tree control: labels in a hierarchy, without any Qt. A handle is a serial
// number that is never reused, so a handle of a deleted item is recognised as stale and never
// reaches freed memory.
class CTreeItemStore {
public:
    struct Node {
        std::string text;
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
        int row = 0; // position among the parent's children, kept current on every change
        std::uintptr_t id = 0;
    };

    CTreeItemStore();
    ~CTreeItemStore() { Clear(); }
    CTreeItemStore(const CTreeItemStore&) = delete;
    CTreeItemStore& operator=(const CTreeItemStore&) = delete;

    // The invisible node above the top-level items.
    Node* Root() const { return m_root.get(); }

    // nullptr for a null, special or stale handle.
    Node* Find(HTREEITEM hItem) const;
    // TVI_ROOT and nullptr mean the invisible root; other stale handles give nullptr.
    Node* FindParent(HTREEITEM hParent) const;
    static HTREEITEM Handle(const Node* node);

    // Inserts a child at row (clamped to the end) and returns it.
    Node* Insert(Node* parent, int row, std::string text);
    // Removes node and its subtree; the node must not be the invisible root.
    void Remove(Node* node);
    void Clear();

    int Count() const { return static_cast<int>(m_byId.size()); }
    // True when node is ancestor or the same as item.
    static bool Contains(const Node* node, const Node* item);

private:
    void Unregister(Node* node);

    std::unique_ptr<Node> m_root;
    std::unordered_map<std::uintptr_t, Node*> m_byId;
    std::uintptr_t m_nextId = 1;
};
