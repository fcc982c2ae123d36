/*
 * Checks the pointer list, the string list and the arrays, first with short sequences worked out
 * by hand and then with 2000 pseudo-random edits mirrored in a std::list. The object lists hold
 * bare pointers: the items belong to the tests and must outlive their use in a list. Walks go
 * through a POSITION that the list itself moves on and sets to null past the last element.
 */
#include "afx/core/collections.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <list>
#include <vector>

namespace {

// Gives list elements a number to compare. The lists hand back CObject pointers, and the
// static_cast to Item is valid because these tests store nothing else in them, apart from one null
// that is not dereferenced.
class Item : public CObject {
public:
    explicit Item(int v) : value(v) {}
    int value;
};

// Collects the numbers from head to tail. GetNext returns the element at pos and then moves pos
// on, which is why the loop has no step of its own. A null element would be dereferenced here, so
// callers must not have stored one.
std::vector<int> values(const CObList& list) {
    std::vector<int> out;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        out.push_back(static_cast<Item*>(list.GetNext(pos))->value);
    }
    return out;
}

TEST(CObList, InsertsAndRemovesByPosition) {
    Item a(1), b(2), c(3), d(4);
    CObList list;
    // The position stays usable while other elements are added. The list grows as 1; 1 3; 1 2 3; 4
    // 1 2 3.
    const POSITION pa = list.AddTail(&a);
    list.AddTail(&c);
    list.InsertAfter(pa, &b);
    list.AddHead(&d);
    EXPECT_EQ(values(list), (std::vector<int>{4, 1, 2, 3}));
    EXPECT_EQ(list.GetCount(), 4);

    list.RemoveAt(list.Find(&a));
    EXPECT_EQ(values(list), (std::vector<int>{4, 2, 3}));
    EXPECT_EQ(list.RemoveHead(), &d);
    EXPECT_EQ(list.RemoveTail(), &c);
    EXPECT_EQ(values(list), (std::vector<int>{2}));
    list.InsertBefore(list.GetHeadPosition(), &a);
    EXPECT_EQ(values(list), (std::vector<int>{1, 2}));
    // The list never destroys what it held.
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(a.value + b.value + c.value + d.value, 10);
}

TEST(CObList, WalksBackwardsAndFindsByIndex) {
    Item a(1), b(2), c(3);
    CObList list;
    list.AddTail(&a);
    list.AddTail(&b);
    list.AddTail(&c);
    std::vector<int> back;
    for (POSITION pos = list.GetTailPosition(); pos != nullptr;) {
        back.push_back(static_cast<Item*>(list.GetPrev(pos))->value);
    }
    EXPECT_EQ(back, (std::vector<int>{3, 2, 1}));
    // Indexes count from 0, so with three elements 2 is the tail, and both 3 and -1 give a null
    // position.
    EXPECT_EQ(list.GetAt(list.FindIndex(2)), &c);
    EXPECT_EQ(list.FindIndex(3), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
    // The second argument is the position after which the search starts. As b is in the list once,
    // nothing is found behind it.
    EXPECT_EQ(list.Find(&b, list.Find(&b)), nullptr);
    CObject* null = nullptr;
    list.AddTail(null);
    // A stored null is an element like others: searching for it gives its position, not "not
    // found".
    EXPECT_EQ(list.Find(nullptr), list.GetTailPosition());
}

TEST(CObList, RefillsAfterEmptying) {
    // The vector is filled completely before an address is taken, since growing it would move the
    // items and leave the list with dangling pointers.
    std::vector<Item> items;
    for (int i = 0; i < 100; ++i) {
        items.emplace_back(i);
    }
    // A block size of 3 is far below the 100 elements, so the list needs many blocks, and the
    // later rounds refill a list that was emptied.
    CObList list(3);
    EXPECT_EQ(list.GetBlockSize(), 3);
    for (int round = 0; round < 3; ++round) {
        for (Item& it : items) {
            list.AddTail(&it);
        }
        for (int i = 0; i < 50; ++i) {
            list.RemoveHead();
        }
        // The values 0 to 99 went in at the tail and 50 came off the head, so 50 is now first.
        EXPECT_EQ(static_cast<Item*>(list.GetHead())->value, 50);
        while (!list.IsEmpty()) {
            list.RemoveTail();
        }
    }
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

// The head, the tail and the count are kept by every operation at every place in the list,
// checked against a std::list after each step, both ways through.
TEST(CObList, EveryEditKeepsHeadTailAndCountRight) {
    std::vector<Item> items;
    for (int i = 0; i < 64; ++i) {
        items.emplace_back(i);
    }
    CObList list;
    std::list<int> expected;
    // The fixed start value makes each run repeat the same edits, so a failing step number can be
    // reproduced.
    std::uint32_t state = 12345;
    auto next = [&](int n) {
        // Unsigned arithmetic may wrap without harm. The shift drops the low eight bits, which
        // repeat after short periods in a generator of this kind.
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
    };
    for (int step = 0; step < 2000; ++step) {
        SCOPED_TRACE(step);
        const int size = static_cast<int>(expected.size());
        const int at = size > 0 ? next(size) : 0;
        // The same item can be drawn again while it is still in the list, so duplicates are
        // covered as well.
        Item* item = &items[static_cast<size_t>(next(64))];
        auto it = std::next(expected.begin(), at);
        // An empty list allows only the two additions, 0 and 1; the other cases need an existing
        // element. Otherwise the draw is 0 to 6, and 6 reaches the default branch.
        switch (size > 0 ? next(7) : next(2)) {
        case 0:
            list.AddHead(item);
            expected.push_front(item->value);
            break;
        case 1:
            list.AddTail(item);
            expected.push_back(item->value);
            break;
        case 2:
            list.InsertBefore(list.FindIndex(at), item);
            expected.insert(it, item->value);
            break;
        case 3:
            list.InsertAfter(list.FindIndex(at), item);
            // std::list inserts before the given iterator, so inserting after the element means
            // passing its successor.
            expected.insert(std::next(it), item->value);
            break;
        case 4:
            list.RemoveAt(list.FindIndex(at));
            expected.erase(it);
            break;
        case 5:
            list.RemoveHead();
            expected.pop_front();
            break;
        default:
            list.RemoveTail();
            expected.pop_back();
            break;
        }
        ASSERT_EQ(values(list), std::vector<int>(expected.begin(), expected.end()));
        ASSERT_EQ(list.GetCount(), static_cast<int>(expected.size()));
        std::vector<int> back;
        // The forward walk does not use the backward links, so a wrong one would show only here.
        for (POSITION pos = list.GetTailPosition(); pos != nullptr;) {
            back.push_back(static_cast<Item*>(list.GetPrev(pos))->value);
        }
        ASSERT_EQ(back, std::vector<int>(expected.rbegin(), expected.rend()));
        if (!expected.empty()) {
            ASSERT_EQ(static_cast<Item*>(list.GetHead())->value, expected.front());
            ASSERT_EQ(static_cast<Item*>(list.GetTail())->value, expected.back());
        } else {
            ASSERT_EQ(list.GetHeadPosition(), nullptr);
            ASSERT_EQ(list.GetTailPosition(), nullptr);
        }
    }
}

TEST(CStringList, HoldsCopiesOfStrings) {
    CStringList list;
    CString s("first");
    list.AddTail(s);
    s = "changed";
    list.AddTail("second");
    POSITION pos = list.GetHeadPosition();
    EXPECT_STREQ(list.GetNext(pos), "first");
    EXPECT_STREQ(list.GetNext(pos), "second");
    EXPECT_EQ(pos, nullptr);
    // The search compares text: the literal is not the object stored in the list.
    EXPECT_NE(list.Find("second"), nullptr);
    EXPECT_EQ(list.Find("third"), nullptr);
}

TEST(CArray, GrowsInsertsAndRemoves) {
    CArray<int, int> a;
    a.Add(1);
    a.Add(3);
    a.InsertAt(1, 2);
    // Writing past the end fills the gap with zeros: 1 2 3 becomes 1 2 3 0 0 6. Removing two
    // elements from index 3 then leaves 1 2 3 6.
    a.SetAtGrow(5, 6);
    EXPECT_EQ(a.GetSize(), 6);
    EXPECT_EQ(a[1], 2);
    EXPECT_EQ(a[4], 0);
    a.RemoveAt(3, 2);
    EXPECT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a.GetAt(3), 6);
    EXPECT_EQ(a.GetUpperBound(), 3);

    CObArray objs;
    Item x(9);
    objs.Add(&x);
    objs.Add(nullptr);
    EXPECT_EQ(objs.GetAt(0), &x);
    EXPECT_EQ(objs.GetAt(1), nullptr);
}

} // namespace
