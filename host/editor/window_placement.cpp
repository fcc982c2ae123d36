/*
 * Writes the main window's place, size, maximised state and tree width to the settings, and puts
 * them back at the next start. Saving and restoring share the section and key names, so a key
 * renamed on one side loses its value on the other. Restoring sets the geometry first, then the
 * tree width, which is limited by the window's width, and maximises last.
 */
#include "editor/window_placement.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTreeView>
#include <algorithm>

#include "afx/ui/tree_ctrl_widget.h"
#include "vok/views/main_frame.h"
#include "vok/views/tree_view.h"

namespace {

constexpr const char* kSection = "Window";
// The longest row name of the examples, three levels down in the tree.
constexpr const char* kLongRowName = "OPAMP_DUAL_SOIC8-INDUSTRIAL,-40C..85C";
constexpr int kTreeDepth = 3;

QWidget* TopWidget(CVokMainFrame& frame) {
    QMainWindow* main = frame.GetMainWindow();
    return main != nullptr ? main->window() : nullptr;
}

QRect AvailableScreen(QWidget* window) {
    QScreen* screen =
        window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    // The fixed size serves only when Qt reports no screen at all.
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Measures the sample name in the tree's own font, or the application's while there is no tree
// widget. With the fallback indentation of 20 the addition is (3 + 1) * 20 + 40 = 120 pixels.
int FittingTreeWidth(CVokMainFrame& frame) {
    auto* tree = dynamic_cast<CVokTreeView*>(frame.GetTreeView());
    QWidget* widget = tree != nullptr ? tree->GetTreeCtrl().GetTreeWidget() : nullptr;
    const QFontMetrics metrics(widget != nullptr ? widget->font() : QGuiApplication::font());
    const auto* view = qobject_cast<QTreeView*>(widget);
    const int indent = view != nullptr ? view->indentation() : 20;
    // Room for the text, its indentation, the item's margins and a vertical scroll bar.
    return metrics.horizontalAdvance(QString::fromLatin1(kLongRowName)) +
           (kTreeDepth + 1) * indent + 40;
}

void SetTreeWidth(CVokMainFrame& frame, int width) {
    CSplitterWnd* splitter = frame.GetSplitterWnd();
    // A splitter without a window has no columns to set yet.
    if (splitter->GetSafeHwnd() == nullptr) {
        return;
    }
    splitter->SetColumnInfo(0, width, 10);
    splitter->RecalcLayout();
}

} // namespace

void VokSaveWindowPlacement(CWinApp& app, CVokMainFrame& frame) {
    QWidget* window = TopWidget(frame);
    if (window == nullptr) {
        return;
    }
    // A maximised window keeps the place it goes back to.
    const QRect normal = window->isMaximized() ? window->normalGeometry() : window->geometry();
    app.WriteProfileInt(kSection, "Left", normal.x());
    app.WriteProfileInt(kSection, "Top", normal.y());
    app.WriteProfileInt(kSection, "Width", normal.width());
    app.WriteProfileInt(kSection, "Height", normal.height());
    app.WriteProfileInt(kSection, "Maximized", window->isMaximized() ? 1 : 0);
    if (const CSplitterWnd* splitter = frame.GetSplitterWnd(); splitter->GetSafeHwnd() != nullptr) {
        int cx = 0;
        int cxMin = 0;
        splitter->GetColumnInfo(0, cx, cxMin);
        app.WriteProfileInt(kSection, "Tree Width", cx);
    }
}

bool VokRestoreWindowPlacement(CWinApp& app, CVokMainFrame& frame) {
    QWidget* window = TopWidget(frame);
    if (window == nullptr) {
        return false;
    }
    // The place is fitted to the screen the window is on now, so one remembered on another monitor
    // moves onto this one.
    const QRect screen = AvailableScreen(window);
    const int width = static_cast<int>(app.GetProfileInt(kSection, "Width", 0));
    const int height = static_cast<int>(app.GetProfileInt(kSection, "Height", 0));
    // Zero is the default for a missing entry, so this covers the first start as well as unusable
    // sizes.
    if (width <= 0 || height <= 0) {
        // On a screen of 1920 by 1080 this gives 1344 by 756, and the tree gets at most 806.
        const QSize size(screen.width() * 7 / 10, screen.height() * 7 / 10);
        QRect placed(QPoint(0, 0), size);
        placed.moveCenter(screen.center());
        window->setGeometry(placed);
        // On a small screen the form keeps two fifths of the window.
        SetTreeWidth(frame, std::min(FittingTreeWidth(frame), size.width() * 3 / 5));
        return false;
    }
    // A screen smaller than last time, or a monitor gone: the window stays reachable.
    QRect placed(static_cast<int>(app.GetProfileInt(kSection, "Left", 0)),
                 static_cast<int>(app.GetProfileInt(kSection, "Top", 0)),
                 std::min(width, screen.width()), std::min(height, screen.height()));
    if (!screen.intersects(placed) || placed.left() < screen.left() ||
        placed.top() < screen.top() || placed.right() > screen.right() ||
        placed.bottom() > screen.bottom()) {
        // QRect's right edge is left + width - 1, hence the + 1: on a screen from 0 to 1919, a
        // window 800 wide may start at 1120 at most. The size was cut to the screen's above, which
        // keeps the upper limit of the clamp from falling below the lower.
        placed.moveLeft(
            std::clamp(placed.left(), screen.left(), screen.right() - placed.width() + 1));
        placed.moveTop(
            std::clamp(placed.top(), screen.top(), screen.bottom() - placed.height() + 1));
    }
    window->setGeometry(placed);
    const int tree = static_cast<int>(app.GetProfileInt(kSection, "Tree Width", 0));
    if (tree > 0) {
        // Leaves at least 50 pixels beside the tree, even if the window is now narrower than when
        // the width was saved.
        SetTreeWidth(frame, std::min(tree, placed.width() - 50));
    }
    if (app.GetProfileInt(kSection, "Maximized", 0) != 0) {
        // Done after setGeometry, so that the window has the remembered place to go back to; the
        // other state flags are kept.
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    }
    return true;
}
