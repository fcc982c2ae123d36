#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "afx/ui/qt_text.h"
#include "afx/ui/tree_ctrl_widget.h"
#include "docview_app.h"

namespace {

using FrameTest = DocViewTest;

TEST_F(FrameTest, NewDocumentReachesEveryViewAndShowsTheSummaryForm) {
    ASSERT_TRUE(Start());
    ASSERT_NE(Frame(), nullptr);
    CNamesTreeView* tree = Tree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->m_nInitialUpdates, 1);
    EXPECT_EQ(TheLog().Count("blank:initial"), 1);
    CString title;
    Frame()->GetWindowText(title);
    EXPECT_EQ(title, "Names - DocView Test");
    CTreeCtrl& ctrl = tree->GetTreeCtrl();
    ASSERT_NE(ctrl.GetRootItem(), nullptr);
    EXPECT_EQ(ctrl.GetItemText(ctrl.GetRootItem()), "Names");
    EXPECT_EQ(ctrl.GetSelectedItem(), ctrl.GetRootItem());
    EXPECT_NE(DYNAMIC_DOWNCAST(CSummaryFormView, Frame()->m_wndSplitter.GetPane(0, 1)), nullptr);
    EXPECT_EQ(Frame()->GetActiveView(), tree);
    EXPECT_EQ(Frame()->GetActiveDocument(), Doc());
}

} // namespace

namespace {

TEST_F(FrameTest, PictureOfTheWindow) {
    const CString path = WriteNames("parts.names", {"Resistor", "Capacitor", "Inductor", "Diode"});
    ASSERT_TRUE(Start({path.GetString()}));
    CTreeCtrl& ctrl = Tree()->GetTreeCtrl();
    ctrl.SelectItem(ctrl.GetNextSiblingItem(ctrl.GetChildItem(ctrl.GetRootItem())));
    QApplication::processEvents();
    QWidget* window = Frame()->GetQWidget();
    const QImage image = window->grab().toImage();
    EXPECT_TRUE(image.save("/tmp/docview_window.png"));
    EXPECT_EQ(image.width(), window->width());
}

} // namespace
