#include "afx/core/collections.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Item : public CObject {
public:
    explicit Item(int v) : value(v) {}
    int value;
};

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
    EXPECT_EQ(list.GetAt(list.FindIndex(2)), &c);
    EXPECT_EQ(list.FindIndex(3), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
    EXPECT_EQ(list.Find(&b, list.Find(&b)), nullptr);
    CObject* null = nullptr;
    list.AddTail(null);
    EXPECT_EQ(list.Find(nullptr), list.GetTailPosition());
}

TEST(CObList, RefillsAfterEmptying) {
    std::vector<Item> items;
    for (int i = 0; i < 100; ++i) {
        items.emplace_back(i);
    }
    CObList list(3);
    EXPECT_EQ(list.GetBlockSize(), 3);
    for (int round = 0; round < 3; ++round) {
        for (Item& it : items) {
            list.AddTail(&it);
        }
        for (int i = 0; i < 50; ++i) {
            list.RemoveHead();
        }
        EXPECT_EQ(static_cast<Item*>(list.GetHead())->value, 50);
        while (!list.IsEmpty()) {
            list.RemoveTail();
        }
    }
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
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
    EXPECT_NE(list.Find("second"), nullptr);
    EXPECT_EQ(list.Find("third"), nullptr);
}

TEST(CArray, GrowsInsertsAndRemoves) {
    CArray<int, int> a;
    a.Add(1);
    a.Add(3);
    a.InsertAt(1, 2);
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
