#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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
// A tree holds an item for every row of a table, so an item is kept small: items live in
// blocks of slots rather than one allocation each, the slot is the item's place in them, an
// item without children keeps no child list, and the labels are packed one after another in
// blocks of text of their own.
class CTreeItemStore {
public:
    struct Node;

    // An item's children in order. Handed out as pointers; the list itself is allocated only
    // once the first child comes.
    class Children {
    public:
        // What an element gives: the child, the way an owning pointer would.
        class Ref {
        public:
            explicit Ref(Node* node) : m_node(node) {}
            Node* get() const { return m_node; }
            Node* operator->() const { return m_node; }
            Node& operator*() const { return *m_node; }

        private:
            Node* m_node;
        };

        size_t size() const { return m_items ? m_items->size() : 0; }
        bool empty() const { return size() == 0; }
        Ref operator[](size_t i) const { return Ref((*m_items)[i]); }
        Ref front() const { return Ref(m_items->front()); }
        Ref back() const { return Ref(m_items->back()); }

    private:
        friend class CTreeItemStore;
        std::unique_ptr<std::vector<Node*>> m_items;
    };

    struct Node {
        // Never a null pointer, not even for an empty label: callers copy from it.
        std::string_view Text() const { return {m_text != nullptr ? m_text : "", m_textLength}; }

        Node* parent = nullptr;
        Children children;
        int row = 0; // position among the parent's children, kept current on every change
        std::uint32_t slot = 0;
        // Zero for the invisible root and for a free slot's item, which no handle names.
        std::uint32_t generation = 0;
        // The views know this item but not yet its children: to them it has none until the
        // model announces them (see CTreeItemModel::BeginFill).
        bool childrenPending = false;
        bool live = false;

    private:
        friend class CTreeItemStore;
        const char* m_text = nullptr; // in the store's text blocks
        std::uint32_t m_textLength = 0;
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
    // Null for the invisible root.
    static HTREEITEM Handle(const Node* node);

    // Inserts a child at row (clamped to the end) and returns it.
    Node* Insert(Node* parent, int row, std::string_view text);
    void SetText(Node* node, std::string_view text);
    // Removes node and its subtree; the node must not be the invisible root.
    void Remove(Node* node);
    void Clear();

    int Count() const { return m_count; }
    // True when node is ancestor or the same as item.
    static bool Contains(const Node* node, const Node* item);

private:
    static_assert(sizeof(std::uintptr_t) >= 8, "a handle holds a slot and its generation");
    static constexpr std::uint32_t kBlockBits = 10;
    static constexpr std::uint32_t kBlockSize = 1u << kBlockBits;
    static constexpr size_t kTextBlockSize = 64 * 1024;

    Node& At(std::uint32_t slot) const {
        return m_blocks[slot >> kBlockBits][slot & (kBlockSize - 1)];
    }
    void Unregister(Node* node);
    // A copy of text in the text blocks.
    const char* Keep(std::string_view text);
    void Forget(Node* node);
    // Copies the labels of the items there are into new blocks, once most of the text held is
    // of labels changed or items deleted since.
    void PackTexts();
    void PackTextsWhenMostlyUnused();

    std::unique_ptr<Node> m_root;
    // Slots never move: a block once made stays until the store goes.
    std::vector<std::unique_ptr<Node[]>> m_blocks;
    std::uint32_t m_slotCount = 0; // slots ever handed out
    std::vector<std::uint32_t> m_freeSlots;
    int m_count = 0;
    std::vector<std::unique_ptr<char[]>> m_textBlocks;
    size_t m_textRoom = 0;   // free bytes at the end of the last text block
    size_t m_textHeld = 0;   // bytes of all text blocks
    size_t m_textUnused = 0; // of them, bytes no item's label uses any more
};
