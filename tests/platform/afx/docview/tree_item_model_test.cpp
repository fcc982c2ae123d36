#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "afx/ui/tree_item_model.h"

namespace {

using Node = CTreeItemStore::Node;

struct TreeItemModelTest : ::testing::Test {
    CTreeItemModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};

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
    EXPECT_EQ(model.Store().Find(TVI_ROOT), nullptr);
    EXPECT_EQ(model.Store().FindParent(TVI_ROOT), Root());
    EXPECT_EQ(model.Store().FindParent(hPart), nullptr);
}

TEST_F(TreeItemModelTest, LabelsShowUtf8AndFallBackToLatin1) {
    Node* utf8 = Add(Root(), "R\xc3\xa9sistance");
    Node* latin1 = Add(Root(), "R\xe9sistance");
    EXPECT_EQ(model.IndexOf(utf8).data().toString(), QString::fromUtf8("R\xc3\xa9sistance"));
    EXPECT_EQ(model.IndexOf(latin1).data().toString(), QString::fromUtf8("R\xc3\xa9sistance"));
}

TEST_F(TreeItemModelTest, DeepChainIsRemovedWithoutRecursion) {
    Node* n = Root();
    for (int i = 0; i < 200000; ++i) {
        n = model.Store().Insert(n, -1, "x");
    }
    model.RemoveAll();
    EXPECT_EQ(model.Store().Count(), 0);
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
