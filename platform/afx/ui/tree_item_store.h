#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _TREEITEM;
using HTREEITEM = _TREEITEM*;

// The special handles of the tree control's insert and expand operations.
inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(-static_cast<std::intptr_t>(0x10000));
inline HTREEITEM const TVI_FIRST =
    reinterpret_cast<HTREEITEM>(-static_cast<std::intptr_t>(0x0FFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(-static_cast<std::intptr_t>(0x0FFFE));

// The items of a tree control: labels in a hierarchy, without any Qt. A handle names a slot and
// the slot's generation; a slot freed by a deletion serves a later item only under the next
// generation, so no handle comes back and a handle of a deleted item is recognised as stale
// and never reaches freed memory, while the slots stay as many as the most items ever held.
class CTreeItemStore {
public:
    struct Node {
        std::string text;
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
        int row = 0; // position among the parent's children, kept current on every change
        std::uintptr_t id = 0;
        // The views know this item but not yet its children: to them it has none until the
        // model announces them (see CTreeItemModel::BeginFill).
        bool childrenPending = false;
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

    int Count() const { return m_count; }
    // True when node is ancestor or the same as item.
    static bool Contains(const Node* node, const Node* item);

private:
    struct Slot {
        Node* node = nullptr;
        std::uint32_t generation = 0;
    };
    static_assert(sizeof(std::uintptr_t) >= 8, "a handle holds a slot and its generation");

    void Unregister(Node* node);

    std::unique_ptr<Node> m_root;
    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_freeSlots;
    int m_count = 0;
};
