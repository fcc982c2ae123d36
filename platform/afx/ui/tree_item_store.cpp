/*
 * Keeps a tree's items in fixed blocks of slots and their labels in separate text blocks, and
 * turns handles back into items. Insertion takes a freed slot or a new one, copies the label and
 * renumbers the siblings behind it. Removal detaches the item from its parent's list first, then
 * frees the slots of its whole subtree. Label bytes given up are only counted; once enough of them
 * pile up, the live labels are copied into new blocks. A label view from Text() therefore lasts
 * only until a removal or text change that packs.
 */
#include "afx/ui/tree_item_store.h"

#include <algorithm>
#include <cstring>

CTreeItemStore::CTreeItemStore() : m_root(std::make_unique<Node>()) {}

namespace {

// Generations start at 1, so that no handle is null.
std::uintptr_t handleOf(std::uint32_t slot, std::uint32_t generation) {
    // Generation in the high 32 bits, slot in the low: slot 5 in generation 2 gives 0x200000005.
    return (static_cast<std::uintptr_t>(generation) << 32) | slot;
}

} // namespace

CTreeItemStore::Node* CTreeItemStore::Find(HTREEITEM hItem) const {
    const auto key = reinterpret_cast<std::uintptr_t>(hItem);
    const auto slot = static_cast<std::uint32_t>(key);
    // The special handles stop here: TVI_ROOT's low half is 0xFFFF0000, far above the slots in
    // use. A null handle reads as slot 0 and fails the generation comparison below.
    if (slot >= m_slotCount) {
        return nullptr;
    }
    Node& node = At(slot);
    return node.live && handleOf(slot, node.generation) == key ? &node : nullptr;
}

CTreeItemStore::Node* CTreeItemStore::FindParent(HTREEITEM hParent) const {
    if (hParent == nullptr || hParent == TVI_ROOT) {
        return m_root.get();
    }
    return Find(hParent);
}

HTREEITEM CTreeItemStore::Handle(const Node* node) {
    if (node == nullptr || node->generation == 0) {
        return nullptr;
    }
    return reinterpret_cast<HTREEITEM>(handleOf(node->slot, node->generation));
}

CTreeItemStore::Node* CTreeItemStore::Insert(Node* parent, int row, std::string_view text) {
    if (!parent->children.m_items) {
        parent->children.m_items = std::make_unique<std::vector<Node*>>();
    }
    auto& children = *parent->children.m_items;
    // A negative row also means the end: with three children, both -1 and 7 become 3.
    if (row < 0 || row > static_cast<int>(children.size())) {
        row = static_cast<int>(children.size());
    }
    std::uint32_t slot;
    if (!m_freeSlots.empty()) {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        slot = m_slotCount++;
        // A new block is due only when the slot is the first past the existing ones: slot 1024
        // with one block gives 1 == 1.
        if ((slot >> kBlockBits) == m_blocks.size()) {
            m_blocks.push_back(std::make_unique<Node[]>(kBlockSize));
        }
    }
    Node& node = At(slot);
    node.m_text = Keep(text);
    node.m_textLength = static_cast<std::uint32_t>(text.size());
    node.parent = parent;
    node.row = row;
    node.slot = slot;
    ++node.generation;
    node.childrenPending = false;
    node.live = true;
    ++m_count;
    children.insert(children.begin() + row, &node);
    for (size_t i = static_cast<size_t>(row) + 1; i < children.size(); ++i) {
        children[i]->row = static_cast<int>(i);
    }
    return &node;
}

void CTreeItemStore::Unregister(Node* node) {
    // Iterative, so that a deep chain of items cannot exhaust the stack.
    std::vector<Node*> pending{node};
    while (!pending.empty()) {
        Node* n = pending.back();
        pending.pop_back();
        if (n->children.m_items) {
            // The children must be queued before their list is released below.
            pending.insert(pending.end(), n->children.m_items->begin(), n->children.m_items->end());
        }
        n->live = false;
        n->parent = nullptr;
        n->children.m_items.reset();
        Forget(n);
        // A slot whose generations are used up is retired rather than reused.
        if (n->generation != UINT32_MAX) {
            m_freeSlots.push_back(n->slot);
        }
        --m_count;
    }
}

void CTreeItemStore::Remove(Node* node) {
    auto& children = *node->parent->children.m_items;
    const auto row = static_cast<size_t>(node->row);
    children.erase(children.begin() + static_cast<std::ptrdiff_t>(row));
    for (size_t i = row; i < children.size(); ++i) {
        children[i]->row = static_cast<int>(i);
    }
    if (children.empty()) {
        node->parent->children.m_items.reset();
    }
    // Comes last because it clears node->parent, which the steps above still need.
    Unregister(node);
    PackTextsWhenMostlyUnused();
}

void CTreeItemStore::Clear() {
    // Taking the last item each time leaves no siblings to renumber.
    while (!m_root->children.empty()) {
        Remove(m_root->children.back().get());
    }
    m_textBlocks.clear();
    m_textRoom = m_textHeld = m_textUnused = 0;
}

void CTreeItemStore::SetText(Node* node, std::string_view text) {
    // text may be a view of this item's own label: the old bytes stay in place until packing,
    // which comes last.
    const char* kept = Keep(text);
    Forget(node);
    node->m_text = kept;
    node->m_textLength = static_cast<std::uint32_t>(text.size());
    PackTextsWhenMostlyUnused();
}

void CTreeItemStore::PackTextsWhenMostlyUnused() {
    // With three standard blocks held (196608 bytes), packing starts above 98304 unused bytes; the
    // second condition keeps small trees from packing at all.
    if (m_textUnused > m_textHeld / 2 && m_textUnused > kTextBlockSize) {
        PackTexts();
    }
}

const char* CTreeItemStore::Keep(std::string_view text) {
    if (text.empty()) {
        return nullptr;
    }
    if (text.size() > m_textRoom) {
        // A label longer than a block has one of its own, and the block being filled stays.
        const size_t size = std::max(text.size(), kTextBlockSize);
        auto block = std::make_unique<char[]>(size);
        char* at = block.get();
        m_textHeld += size;
        if (size > kTextBlockSize) {
            // Goes before the last block, since m_textRoom describes whichever block is last.
            m_textBlocks.insert(m_textBlocks.end() - (m_textBlocks.empty() ? 0 : 1),
                                std::move(block));
            std::memcpy(at, text.data(), text.size());
            return at;
        }
        m_textUnused += m_textRoom; // the rest of the full block
        m_textBlocks.push_back(std::move(block));
        m_textRoom = size;
    }
    // With 65436 bytes free, the next label starts at offset 100.
    char* at = m_textBlocks.back().get() + (kTextBlockSize - m_textRoom);
    std::memcpy(at, text.data(), text.size());
    m_textRoom -= text.size();
    return at;
}

void CTreeItemStore::Forget(Node* node) {
    m_textUnused += node->m_textLength;
    node->m_text = nullptr;
    node->m_textLength = 0;
}

void CTreeItemStore::PackTexts() {
    // Holds the old blocks until every live label has been copied out of them.
    std::vector<std::unique_ptr<char[]>> old;
    old.swap(m_textBlocks);
    m_textRoom = m_textHeld = m_textUnused = 0;
    for (std::uint32_t slot = 0; slot < m_slotCount; ++slot) {
        Node& node = At(slot);
        if (node.live) {
            node.m_text = Keep(node.Text());
        }
    }
}

bool CTreeItemStore::Contains(const Node* node, const Node* item) {
    for (; item != nullptr; item = item->parent) {
        if (item == node) {
            return true;
        }
    }
    return false;
}
