#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "afx/core/cstring.h"
#include "afx/core/fixed_pool.h"
#include "afx/core/object.h"

namespace afx_detail {

// Linked list; a POSITION is a node address. Nodes link forwards only: the model holds millions
// of short lists, and a backward link would make every node half as large again. Stepping back,
// inserting before and removing therefore walk from the head, which costs little on the short
// lists this serves. The last node links back to the first, so that the list itself keeps only
// its tail and stays at 16 bytes. The block size is kept for callers that ask for it but nodes
// are allocated one by one: blocks of ten nodes for lists of two or three elements would
// multiply their memory.
template <class T>
class LinkedList {
public:
    explicit LinkedList(int nBlockSize) : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}
    LinkedList(const LinkedList&) = delete;
    LinkedList& operator=(const LinkedList&) = delete;
    ~LinkedList() { RemoveAll(); }

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }
    int GetBlockSize() const { return m_nBlockSize; }

    POSITION GetHeadPosition() const { return pos(head()); }
    POSITION GetTailPosition() const { return pos(m_pTail); }

    T& GetHead() { return head()->data; }
    const T& GetHead() const { return head()->data; }
    T& GetTail() { return m_pTail->data; }
    const T& GetTail() const { return m_pTail->data; }

    T& GetNext(POSITION& rPosition) {
        Node* n = node(rPosition);
        rPosition = pos(after(n));
        return n->data;
    }
    const T& GetNext(POSITION& rPosition) const {
        Node* n = node(rPosition);
        rPosition = pos(after(n));
        return n->data;
    }
    T& GetPrev(POSITION& rPosition) {
        Node* n = node(rPosition);
        rPosition = pos(before(n));
        return n->data;
    }
    const T& GetPrev(POSITION& rPosition) const {
        Node* n = node(rPosition);
        rPosition = pos(before(n));
        return n->data;
    }
    T& GetAt(POSITION position) { return node(position)->data; }
    const T& GetAt(POSITION position) const { return node(position)->data; }
    void SetAt(POSITION position, const T& value) { node(position)->data = value; }

    POSITION AddHead(const T& value) { return pos(linkAfter(nullptr, value)); }
    POSITION AddTail(const T& value) { return pos(linkAfter(m_pTail, value)); }
    POSITION InsertBefore(POSITION position, const T& value) {
        if (position == nullptr) {
            return AddHead(value);
        }
        return pos(linkAfter(before(node(position)), value));
    }
    POSITION InsertAfter(POSITION position, const T& value) {
        if (position == nullptr) {
            return AddTail(value);
        }
        return pos(linkAfter(node(position), value));
    }

    T RemoveHead() {
        T value = head()->data;
        RemoveAt(pos(head()));
        return value;
    }
    T RemoveTail() {
        T value = m_pTail->data;
        RemoveAt(pos(m_pTail));
        return value;
    }
    void RemoveAt(POSITION position) {
        Node* n = node(position);
        if (n->next == n) {
            m_pTail = nullptr;
        } else {
            Node* prev = before(n);
            (prev ? prev : m_pTail)->next = n->next;
            if (m_pTail == n) {
                m_pTail = prev;
            }
        }
        delete n;
        --m_nCount;
    }
    void RemoveAll() {
        Node* n = head();
        for (int i = 0; i < m_nCount; ++i) {
            Node* next = n->next;
            delete n;
            n = next;
        }
        m_pTail = nullptr;
        m_nCount = 0;
    }

    POSITION FindIndex(int nIndex) const {
        if (nIndex < 0 || nIndex >= m_nCount) {
            return nullptr;
        }
        Node* n = head();
        while (nIndex-- > 0) {
            n = n->next;
        }
        return pos(n);
    }

protected:
    template <class Eq>
    POSITION FindIf(Eq eq, POSITION startAfter) const {
        Node* n = startAfter == nullptr ? head() : after(node(startAfter));
        for (; n != nullptr; n = after(n)) {
            if (eq(n->data)) {
                return pos(n);
            }
        }
        return nullptr;
    }

private:
    struct Node {
        AFX_DECLARE_POOLED(Node)
        Node* next;
        T data;
    };
    static POSITION pos(Node* n) { return reinterpret_cast<POSITION>(n); }
    static Node* node(POSITION p) { return reinterpret_cast<Node*>(p); }

    Node* head() const { return m_pTail != nullptr ? m_pTail->next : nullptr; }
    // The node after n, or null for the tail.
    Node* after(const Node* n) const { return n != m_pTail ? n->next : nullptr; }
    // The node before n, or null for the head.
    Node* before(const Node* n) const {
        Node* prev = head();
        if (n == prev) {
            return nullptr;
        }
        while (prev->next != n) {
            prev = prev->next;
        }
        return prev;
    }
    // Links a new node after prev, or at the head for null.
    Node* linkAfter(Node* prev, const T& value) {
        Node* n = new Node{nullptr, value};
        if (m_pTail == nullptr) {
            n->next = n;
            m_pTail = n;
        } else {
            Node* at = prev != nullptr ? prev : m_pTail;
            n->next = at->next;
            at->next = n;
            if (prev == m_pTail) {
                m_pTail = n;
            }
        }
        ++m_nCount;
        return n;
    }

    // The last node, whose link is the first; null for an empty list.
    Node* m_pTail = nullptr;
    int m_nCount = 0;
    int m_nBlockSize;
};

} // namespace afx_detail

// List of object pointers. It never owns or destroys the objects it holds. Not a CObject itself:
// every model row holds three, and a virtual table pointer each would grow them by half.
class CObList : public afx_detail::LinkedList<CObject*> {
public:
    explicit CObList(int nBlockSize = 10) : LinkedList(nBlockSize) {}
    POSITION Find(CObject* searchValue, POSITION startAfter = nullptr) const {
        return FindIf([searchValue](CObject* p) { return p == searchValue; }, startAfter);
    }
};

class CPtrList : public CObject, public afx_detail::LinkedList<void*> {
public:
    explicit CPtrList(int nBlockSize = 10) : LinkedList(nBlockSize) {}
    POSITION Find(void* searchValue, POSITION startAfter = nullptr) const {
        return FindIf([searchValue](void* p) { return p == searchValue; }, startAfter);
    }
};

class CStringList : public CObject, public afx_detail::LinkedList<CString> {
public:
    explicit CStringList(int nBlockSize = 10) : LinkedList(nBlockSize) {}
    POSITION Find(const char* searchValue, POSITION startAfter = nullptr) const {
        return FindIf([searchValue](const CString& s) { return s == searchValue; }, startAfter);
    }
};

// Growable array; indexes count from 0. Out-of-range reads are the caller's fault, as in the
// class library; SetAtGrow and InsertAt grow the array.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    int GetSize() const { return static_cast<int>(m_data.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    BOOL IsEmpty() const { return m_data.empty(); }
    void SetSize(int nNewSize, int /*nGrowBy*/ = -1) {
        m_data.resize(static_cast<size_t>(nNewSize > 0 ? nNewSize : 0));
    }
    void RemoveAll() { m_data.clear(); }
    void FreeExtra() { m_data.shrink_to_fit(); }

    TYPE GetAt(int nIndex) const { return m_data[static_cast<size_t>(nIndex)]; }
    void SetAt(int nIndex, ARG_TYPE newElement) {
        m_data[static_cast<size_t>(nIndex)] = newElement;
    }
    TYPE& ElementAt(int nIndex) { return m_data[static_cast<size_t>(nIndex)]; }
    TYPE& operator[](int nIndex) { return ElementAt(nIndex); }
    TYPE operator[](int nIndex) const { return GetAt(nIndex); }
    TYPE* GetData() { return m_data.data(); }
    const TYPE* GetData() const { return m_data.data(); }

    void SetAtGrow(int nIndex, ARG_TYPE newElement) {
        if (nIndex >= GetSize()) {
            SetSize(nIndex + 1);
        }
        SetAt(nIndex, newElement);
    }
    int Add(ARG_TYPE newElement) {
        m_data.push_back(newElement);
        return GetUpperBound();
    }
    void InsertAt(int nIndex, ARG_TYPE newElement, int nCount = 1) {
        if (nIndex >= GetSize()) {
            SetSize(nIndex);
        }
        m_data.insert(m_data.begin() + nIndex, static_cast<size_t>(nCount), newElement);
    }
    void RemoveAt(int nIndex, int nCount = 1) {
        m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
    }

private:
    std::vector<TYPE> m_data;
};

// Array of object pointers; it never owns the objects.
class CObArray : public CArray<CObject*, CObject*> {};
class CPtrArray : public CArray<void*, void*> {};
class CStringArray : public CArray<CString, const CString&> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CUIntArray : public CArray<UINT, UINT> {};
