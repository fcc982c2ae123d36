/*
 * Owns the items as a tree of nodes and gives out handles that can be checked after an item has
 * gone. Insert takes a slot, raises its generation and packs both into the node's id; Find accepts
 * a handle only while both still match. Remove first makes the handles of the whole subtree stale
 * and then frees the nodes. Row numbers are kept current on each insertion and removal, so callers
 * can use a node's row directly.
 */
#include "afx/ui/tree_item_store.h"

CTreeItemStore::CTreeItemStore() : m_root(std::make_unique<Node>()) {}

namespace {

// Generations start at 1, so that no handle is null.
std::uintptr_t handleOf(std::uint32_t slot, std::uint32_t generation) {
    // Slot 5 in generation 2 gives 0x200000005: the generation in the upper half, the slot in the
    // lower.
    return (static_cast<std::uintptr_t>(generation) << 32) | slot;
}

} // namespace

CTreeItemStore::Node* CTreeItemStore::Find(HTREEITEM hItem) const {
    const auto key = reinterpret_cast<std::uintptr_t>(hItem);
    const auto slot = static_cast<std::uint32_t>(key);
    if (slot >= m_slots.size()) {
        return nullptr;
    }
    const Slot& s = m_slots[slot];
    // A null handle reads as slot 0, generation 0, which no live item has. A stale handle fails on
    // the empty slot or on the newer generation.
    return s.node != nullptr && handleOf(slot, s.generation) == key ? s.node : nullptr;
}

CTreeItemStore::Node* CTreeItemStore::FindParent(HTREEITEM hParent) const {
    if (hParent == nullptr || hParent == TVI_ROOT) {
        return m_root.get();
    }
    return Find(hParent);
}

HTREEITEM CTreeItemStore::Handle(const Node* node) {
    return node == nullptr ? nullptr : reinterpret_cast<HTREEITEM>(node->id);
}

CTreeItemStore::Node* CTreeItemStore::Insert(Node* parent, int row, std::string text) {
    auto& children = parent->children;
    if (row < 0 || row > static_cast<int>(children.size())) {
        row = static_cast<int>(children.size());
    }
    auto node = std::make_unique<Node>();
    node->text = std::move(text);
    node->parent = parent;
    node->row = row;
    std::uint32_t slot;
    if (!m_freeSlots.empty()) {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(m_slots.size());
        m_slots.emplace_back();
    }
    Slot& s = m_slots[slot];
    s.node = node.get();
    // Raised on each use, so a new slot starts at 1 and a reused one differs from the handles it
    // gave out before.
    ++s.generation;
    node->id = handleOf(slot, s.generation);
    ++m_count;
    Node* raw = node.get();
    children.insert(children.begin() + row, std::move(node));
    // Inserting at row 1 of three children moves the old rows 1 and 2 to 2 and 3.
    for (size_t i = static_cast<size_t>(row) + 1; i < children.size(); ++i) {
        children[i]->row = static_cast<int>(i);
    }
    return raw;
}

// Only makes the handles stale and frees the slots; the nodes stay alive until Remove releases
// them.
void CTreeItemStore::Unregister(Node* node) {
    // Iterative, so that a deep chain of items cannot exhaust the stack.
    std::vector<Node*> pending{node};
    while (!pending.empty()) {
        Node* n = pending.back();
        pending.pop_back();
        const auto slot = static_cast<std::uint32_t>(n->id);
        m_slots[slot].node = nullptr;
        // A slot whose generations are used up is retired rather than reused.
        if (m_slots[slot].generation != UINT32_MAX) {
            m_freeSlots.push_back(slot);
        }
        --m_count;
        for (auto& child : n->children) {
            pending.push_back(child.get());
        }
    }
}

void CTreeItemStore::Remove(Node* node) {
    Node* parent = node->parent;
    Unregister(node);
    auto& children = parent->children;
    const auto row = static_cast<size_t>(node->row);
    // Ownership is taken out first, so that erase drops an empty pointer and not the subtree.
    std::unique_ptr<Node> doomed = std::move(children[row]);
    children.erase(children.begin() + static_cast<std::ptrdiff_t>(row));
    for (size_t i = row; i < children.size(); ++i) {
        children[i]->row = static_cast<int>(i);
    }
    // Children go first, deepest last-in first-out, for the same reason as above.
    std::vector<std::unique_ptr<Node>> pending;
    pending.push_back(std::move(doomed));
    while (!pending.empty()) {
        std::unique_ptr<Node> n = std::move(pending.back());
        pending.pop_back();
        // The children are moved out before n is destroyed, so its destructor finds nothing left
        // to recurse into.
        for (auto& child : n->children) {
            pending.push_back(std::move(child));
        }
    }
}

void CTreeItemStore::Clear() {
    while (!m_root->children.empty()) {
        // Taking the last child each time leaves no later siblings to renumber.
        Remove(m_root->children.back().get());
    }
}

bool CTreeItemStore::Contains(const Node* node, const Node* item) {
    // Climbs from item towards the root, so the cost is item's depth, not the size of node's
    // subtree. A null item gives false.
    for (; item != nullptr; item = item->parent) {
        if (item == node) {
            return true;
        }
    }
    return false;
}
