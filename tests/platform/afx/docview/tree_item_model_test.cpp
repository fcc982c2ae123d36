/*
 * Drives a Qt tree model and the item store behind it through inserts, renames, removals and bulk
 * fills, and checks the outcome from three sides: the signals sent, the rows a view can reach, and
 * the store's own nodes and count. Most edits go through the model, which hands back node pointers
 * that may be used until the item is removed; handles are the form that may outlive an item.
 * Between BeginFill and EndFill the deeper levels are held back from the views, so signal counts
 * there differ from those of single edits.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <set>
#include <string>
#include <vector>

#include "afx/ui/tree_item_model.h"

namespace {

using Node = CTreeItemStore::Node;

struct TreeItemModelTest : ::testing::Test {
    CTreeItemModel model;
    // Declared after the model, so it is built on a live model and destroyed before it. In Fatal
    // mode an inconsistent signal or index ends the test program instead of only being logged.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};

    // Position -1 puts the item after its siblings, so rows follow the order of these calls.
    Node* Add(Node* parent, const char* text) { return model.InsertItem(parent, -1, text); }
    Node* Root() { return model.Store().Root(); }
};

TEST_F(TreeItemModelTest, StructuralEditsAreAnnouncedRowByRowWithoutReset) {
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    Node* top = Add(Root(), "Untitled.Vok");
    Node* part = Add(top, "ABC");
    Add(part, "Header");
    Node* rows = Add(part, "Part Rows");
    Add(rows, "ABC-1");
    Node* middle = model.InsertItem(rows, 0, "ABC-0");
    model.SetItemText(middle, "ABC-00");
    model.SetItemText(middle, "ABC-00"); // unchanged text announces nothing
    model.RemoveItem(part);

    EXPECT_EQ(resets.count(), 0);
    // Six calls insert one row each. Removing "ABC" takes its four descendants along under a
    // single signal, which leaves only "Untitled.Vok" in the store.
    EXPECT_EQ(inserted.count(), 6);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.rowCount(model.IndexOf(top)), 0);
    EXPECT_EQ(model.Store().Count(), 1);
}

TEST_F(TreeItemModelTest, IndexesFollowRowsAfterInsertAndRemoveInTheMiddle) {
    Node* a = Add(Root(), "a");
    Node* c = Add(Root(), "c");
    Node* b = model.InsertItem(Root(), 1, "b");
    EXPECT_EQ(model.IndexOf(c).row(), 2);
    EXPECT_EQ(model.index(1, 0).data().toString(), "b");
    model.RemoveItem(a);
    EXPECT_EQ(b->row, 0);
    EXPECT_EQ(c->row, 1);
    EXPECT_EQ(model.parent(model.IndexOf(c)), QModelIndex());
}

TEST_F(TreeItemModelTest, HandlesOfDeletedItemsAreStaleNotDangling) {
    Node* part = Add(Root(), "part");
    Node* child = Add(part, "child");
    const HTREEITEM hPart = CTreeItemStore::Handle(part);
    const HTREEITEM hChild = CTreeItemStore::Handle(child);
    EXPECT_EQ(model.Store().Find(hChild), child);
    model.RemoveItem(part);
    EXPECT_EQ(model.Store().Find(hPart), nullptr);
    EXPECT_EQ(model.Store().Find(hChild), nullptr);
    // A new item never takes over an old handle.
    Node* fresh = Add(Root(), "fresh");
    EXPECT_NE(CTreeItemStore::Handle(fresh), hPart);
    EXPECT_NE(CTreeItemStore::Handle(fresh), hChild);
    // TVI_ROOT is no item, so Find gives null for it, while FindParent accepts it as the place for
    // top-level items. A stale handle gets null from both.
    EXPECT_EQ(model.Store().Find(TVI_ROOT), nullptr);
    EXPECT_EQ(model.Store().FindParent(TVI_ROOT), Root());
    EXPECT_EQ(model.Store().FindParent(hPart), nullptr);

    // Items that come and go, one at a time or all at once, never get a handle seen before.
    std::set<HTREEITEM> seen{hPart, hChild, CTreeItemStore::Handle(fresh)};
    // Even rounds remove one subtree and odd rounds clear the store, which takes "fresh" along in
    // round 1. Round 49 is odd, so by the end all 103 handles in the set must be stale.
    for (int round = 0; round < 50; ++round) {
        Node* a = Add(Root(), "a");
        Node* b = Add(a, "b");
        EXPECT_TRUE(seen.insert(CTreeItemStore::Handle(a)).second);
        EXPECT_TRUE(seen.insert(CTreeItemStore::Handle(b)).second);
        if (round % 2 == 0) {
            model.RemoveItem(a);
        } else {
            model.RemoveAll();
        }
    }
    for (HTREEITEM h : seen) {
        EXPECT_EQ(model.Store().Find(h), nullptr);
    }
}

TEST_F(TreeItemModelTest, LabelsShowUtf8AndFallBackToLatin1) {
    Node* utf8 = Add(Root(), "R\xc3\xa9sistance");
    // A lone E9 byte followed by "s" is not valid UTF-8, so this label is read as Latin-1, where
    // E9 is the accented e. Both labels then show the same text.
    Node* latin1 = Add(Root(), "R\xe9sistance");
    EXPECT_EQ(model.IndexOf(utf8).data().toString(), QString::fromUtf8("R\xc3\xa9sistance"));
    EXPECT_EQ(model.IndexOf(latin1).data().toString(), QString::fromUtf8("R\xc3\xa9sistance"));
}

// What a view can reach of the model, as "label(children...)", from the top.
std::string Shown(const QAbstractItemModel& model, const QModelIndex& parent = {}) {
    std::string text;
    // Walks only through rowCount and index, so items that the store holds but the model has not
    // announced are left out.
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex child = model.index(r, 0, parent);
        text += (r > 0 ? " " : "") + child.data().toString().toStdString();
        if (model.rowCount(child) > 0) {
            text += "(" + Shown(model, child) + ")";
        }
    }
    return text;
}

TEST_F(TreeItemModelTest, AFillIsAnnouncedInOneBlockBelowEachItemTheViewsKnew) {
    Node* top = Add(Root(), "table");
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    model.BeginFill();
    for (int p = 0; p < 3; ++p) {
        Node* part = Add(top, ("P" + std::to_string(p)).c_str());
        Add(part, "Header");
        Node* rows = Add(part, "Part Rows");
        for (int r = 0; r < 3; ++r) {
            Add(rows, ("R" + std::to_string(r)).c_str());
        }
    }
    // Changes below items whose children the views do not know yet go unannounced too.
    Node* p1 = top->children[1].get();
    model.RemoveItem(p1->children[1]->children[0].get());
    model.SetItemText(p1->children[0].get(), "Header*");
    Node* doomed = Add(p1, "gone");
    Add(doomed, "child");
    model.RemoveItem(doomed);
    // A new top-level item: the whole of it in two signals.
    Node* second = Add(Root(), "second");
    Node* inside = Add(second, "inside");
    Add(inside, "deeper");
    EXPECT_EQ(Shown(model), "table(P0 P1 P2) second");
    model.EndFill();

    EXPECT_EQ(Shown(model), "table(P0(Header Part Rows(R0 R1 R2)) P1(Header* Part Rows(R1 R2)) "
                            "P2(Header Part Rows(R0 R1 R2))) second(inside(deeper))");
    // Each part as it came, then its items as one block; "second" likewise.
    EXPECT_EQ(inserted.count(), 3 + 3 + 2);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    // One table, three parts of six nodes each (the part, its header, its rows item and three
    // rows), less the removed R0, plus "second" and its two descendants: 21. The item both added
    // and removed during the fill adds nothing.
    EXPECT_EQ(model.Store().Count(), 1 + 3 * 6 - 1 + 3);

    // Afterwards each change is announced on its own again.
    Add(top->children[0].get(), "extra");
    EXPECT_EQ(inserted.count(), 9);
}

TEST_F(TreeItemModelTest, AnnouncingDuringAFillShowsWhatIsThereAndKeepsFilling) {
    model.BeginFill();
    Node* top = Add(Root(), "table");
    Add(top, "A");
    // Makes A known without ending the fill: from here on a new child of "table" is signalled at
    // once, while the children of that new child wait.
    model.AnnouncePending();
    EXPECT_EQ(Shown(model), "table(A)");
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    Node* b = Add(top, "B");
    Add(b, "B1");
    Add(b, "B2");
    EXPECT_EQ(Shown(model), "table(A B)");
    // Also drops B1 and B2, which were still waiting, so nothing of them may surface at EndFill.
    model.RemoveAll();
    EXPECT_EQ(Shown(model), "");
    Node* again = Add(Root(), "again");
    Add(again, "C");
    model.EndFill();
    EXPECT_EQ(Shown(model), "again(C)");
    EXPECT_EQ(inserted.count(), 3); // B, again, again's block
}

TEST_F(TreeItemModelTest, DeepChainIsRemovedWithoutRecursion) {
    Node* n = Root();
    for (int i = 0; i < 200000; ++i) {
        // Inserts straight into the store, one node under the last, for a chain 200,000 levels
        // deep. Freeing it with one nested call per level could exhaust the stack.
        n = model.Store().Insert(n, -1, "x");
    }
    model.RemoveAll();
    EXPECT_EQ(model.Store().Count(), 0);
    EXPECT_EQ(model.rowCount(), 0);
}

// Labels are packed together and repacked once most of their room is of old labels: every
// label reads as last set through renames, deletions and repacking, long and empty ones too.
TEST_F(TreeItemModelTest, LabelsReadAsLastSetThroughRenamesDeletionsAndRepacking) {
    // The text names the item and the round, so a label read from the wrong place or time shows
    // up. Item 41 in round 2 has 17 characters of text and 61 dots, 78 in all.
    auto label = [](int i, int round) {
        return "row " + std::to_string(i) + " of round " + std::to_string(round) +
               std::string(static_cast<size_t>(60 + i % 40), '.');
    };
    Node* top = Add(Root(), "table");
    std::vector<Node*> items;
    for (int i = 0; i < 600; ++i) {
        items.push_back(Add(top, label(i, 0).c_str()));
    }
    const std::string longLabel(200000, 'L');
    Node* longItem = Add(Root(), longLabel.c_str());
    Node* emptyItem = Add(Root(), "");
    for (int round = 1; round <= 6; ++round) {
        for (int i = 0; i < 600; ++i) {
            if (items[static_cast<size_t>(i)] != nullptr) {
                model.SetItemText(items[static_cast<size_t>(i)], label(i, round));
            }
        }
        // Every third item of those left goes, from the end so that rows stay put.
        for (int i = 599 - round; i >= 0; i -= 3 * round) {
            // Rounds can meet the same index: round 1 removes 598, 595 and so on, and round 4
            // starts at 595 again. Null marks a removed item, whose old pointer must not be used.
            if (items[static_cast<size_t>(i)] != nullptr) {
                model.RemoveItem(items[static_cast<size_t>(i)]);
                items[static_cast<size_t>(i)] = nullptr;
            }
        }
    }
    int left = 0;
    for (int i = 0; i < 600; ++i) {
        if (Node* item = items[static_cast<size_t>(i)]) {
            ++left;
            ASSERT_EQ(item->Text(), label(i, 6)) << i;
            ASSERT_EQ(model.IndexOf(item).data().toString().toStdString(), label(i, 6)) << i;
        }
    }
    EXPECT_EQ(model.rowCount(model.IndexOf(top)), left);
    EXPECT_LT(left, 600);
    EXPECT_EQ(longItem->Text(), longLabel);
    EXPECT_EQ(emptyItem->Text(), "");
    model.SetItemText(emptyItem, "now named");
    model.SetItemText(longItem, "");
    EXPECT_EQ(emptyItem->Text(), "now named");
    EXPECT_EQ(longItem->Text(), "");
}

} // namespace
