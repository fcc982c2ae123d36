#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

#include "afx/ui/qt_application.h"
#include "afx/ui/tree_ctrl.h"
#include "afx/ui/tree_ctrl_widget.h"

namespace {

// A shown tree window with the editor's styles, filled through the control's own interface.
struct ShownTree {
    ShownTree() {
        tree.CreateEx(0, CTreeCtrl::GetTreeClassName(), nullptr,
                      WS_OVERLAPPED | WS_VISIBLE | WS_VSCROLL | TVS_HASBUTTONS | TVS_HASLINES |
                          TVS_EDITLABELS,
                      0, 0, 300, 600, nullptr, nullptr);
        QApplication::processEvents();
    }
    ~ShownTree() { tree.DestroyWindow(); }
    CTreeCtrl tree;
};

// 100,000 items in the shape of a part table: a root, 20,000 parts, each with "Header" and
// "Part Rows", and two rows below "Part Rows". The root is expanded, so every part shows. With
// drawing off during the fill, as the editor fills its tree, the view hears of it in blocks.
void fillPartTree(benchmark::State& state, bool drawingOff) {
    ShownTree t;
    char name[32];
    for (auto _ : state) {
        if (drawingOff) {
            t.tree.SetRedraw(FALSE);
        }
        HTREEITEM root = t.tree.InsertItem("table.ptf");
        for (int p = 0; p < 20000; ++p) {
            std::snprintf(name, sizeof name, "PART %d", p);
            HTREEITEM part = t.tree.InsertItem(name, root);
            t.tree.InsertItem("Header", part);
            HTREEITEM rows = t.tree.InsertItem("Part Rows", part);
            for (int r = 0; r < 2; ++r) {
                std::snprintf(name, sizeof name, "PART %d-%d", p, r);
                t.tree.InsertItem(name, rows);
            }
        }
        if (drawingOff) {
            t.tree.SetRedraw(TRUE);
        }
        t.tree.Expand(root, TVE_EXPAND);
        t.tree.SelectItem(root);
        QApplication::processEvents();
        state.PauseTiming();
        if (t.tree.GetCount() != 100001) {
            state.SkipWithError("wrong item count");
        }
        t.tree.DeleteAllItems();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100001);
}

void BM_FillPartTree(benchmark::State& state) {
    fillPartTree(state, false);
}
BENCHMARK(BM_FillPartTree)->Unit(benchmark::kMillisecond);

void BM_FillPartTreeWhileDrawingIsOff(benchmark::State& state) {
    fillPartTree(state, true);
}
BENCHMARK(BM_FillPartTreeWhileDrawingIsOff)->Unit(benchmark::kMillisecond);

// The worst case for the view: 100,000 visible siblings.
void BM_FillFlatTree(benchmark::State& state) {
    ShownTree t;
    char name[32];
    for (auto _ : state) {
        HTREEITEM root = t.tree.InsertItem("flat");
        t.tree.Expand(root, TVE_EXPAND);
        for (int i = 0; i < 100000; ++i) {
            std::snprintf(name, sizeof name, "ITEM %d", i);
            t.tree.InsertItem(name, root);
        }
        t.tree.Expand(root, TVE_EXPAND);
        t.tree.EnsureVisible(t.tree.GetChildItem(root));
        QApplication::processEvents();
        state.PauseTiming();
        t.tree.DeleteAllItems();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100001);
}
BENCHMARK(BM_FillFlatTree)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    AfxQtApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
