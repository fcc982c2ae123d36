#include <QApplication>

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <vector>

#include "afx/ui/qt_application.h"
#include "vok/grids/grid_clipboard.h"
#include "vok/grids/props_ctrl.h"

namespace {

constexpr ROWCOL kRows = 100000;
constexpr ROWCOL kCols = 10;

// A property grid of kRows x kCols cells, every cell selected, in a window of its own.
struct FilledGrid {
    FilledGrid() {
        parent.CreateEx(0, AFX_WND, "copy", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr);
        grid.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &parent, 1);
        grid.Initialize();
        char buf[48];
        grid.LockUpdate(TRUE);
        grid.SetColCount(kCols);
        grid.SetRowCount(kRows);
        for (ROWCOL r = 1; r <= kRows; ++r) {
            for (ROWCOL c = 1; c <= kCols; ++c) {
                // A blank in every cell, so that escaping has work to do.
                std::snprintf(buf, sizeof buf, "R%u C%u value", r, c);
                grid.SetStyleRange(CGXRange(r, c), CGXStyle().SetValue(buf));
            }
        }
        grid.LockUpdate(FALSE);
        grid.SetCurrentCell(1, 1);
        grid.SelectRange(CGXRange(1, 1, kRows, kCols));
        QApplication::processEvents();
    }
    ~FilledGrid() {
        grid.DestroyWindow();
        parent.DestroyWindow();
    }
    CWnd parent;
    CVokPropsCtrl grid;
};

// Copy of the whole selection: the cell clipboard, then the system clipboard's text.
void BM_CopyToClipBoard(benchmark::State& state) {
    FilledGrid g;
    for (auto _ : state) {
        g.grid.CopyToClipBoard();
    }
    state.counters["cells"] = static_cast<double>(kRows * kCols);
    state.counters["bytes"] = static_cast<double>(theGridClipboard.GetLength());
}
BENCHMARK(BM_CopyToClipBoard)->Unit(benchmark::kMillisecond);

// The kit's copy to the system clipboard alone, which CopyToClipBoard ends with; the rest of
// CopyToClipBoard's time is the cell clipboard's.
void BM_KitCopy(benchmark::State& state) {
    FilledGrid g;
    for (auto _ : state) {
        g.grid.Copy();
    }
}
BENCHMARK(BM_KitCopy)->Unit(benchmark::kMillisecond);

// Paste of 100,000 x 10 cells from the cell clipboard, each through the grid's editing path.
// Every paste changes every cell: the copy and the copy in capitals take turns.
void BM_PasteFromClipBoard(benchmark::State& state) {
    FilledGrid g;
    g.grid.CopyToClipBoard();
    const std::vector<BYTE> copied = theGridClipboard.Data();
    std::vector<BYTE> upper = copied;
    for (BYTE& b : upper) {
        b = static_cast<BYTE>(std::toupper(b));
    }
    g.grid.ClearSelection(FALSE);
    g.grid.SetCurrentCell(1, 1);
    bool bUpper = true;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<BYTE>& bytes = bUpper ? upper : copied;
        theGridClipboard.Empty();
        theGridClipboard.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        bUpper = !bUpper;
        state.ResumeTiming();
        g.grid.PasteFromClipBoard();
    }
    state.counters["cells"] = static_cast<double>(kRows * kCols);
}
BENCHMARK(BM_PasteFromClipBoard)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    AfxQtApplication app(argc, argv);
    CWinApp winApp("grid_copy_bench");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
