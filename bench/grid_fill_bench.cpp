/*
 * Measures a grid of 100,000 rows by 10 columns in two ways of filling it and in paging through
 * it. The fills happen inside the timed loop and start from an emptied grid, while the paging
 * benchmark fills its grid beforehand and times only the scrolling. Each benchmark shows a window
 * of its own, so main creates the Qt application before any of them runs.
 */
#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "afx/ui/qt_application.h"
#include "grid/grid_core.h"
#include "grid/grid_view.h"

namespace {

constexpr ROWCOL kRows = 100000;
constexpr ROWCOL kCols = 10;

// A grid shown in a window, as the forms show theirs.
struct ShownGrid {
    ShownGrid() : view(new CGXGridView(&grid)) {
        // The core and the view are joined both ways, the view holding the grid and the grid the
        // view, before the grid is initialized and shown.
        grid.AttachView(view);
        grid.Initialize();
        view->resize(800, 600);
        view->show();
        QApplication::processEvents();
    }
    CGXGridCore grid;
    CGXGridView* view;
};

void CellText(char* buf, size_t size, ROWCOL r, ROWCOL c) {
    // Row 12, column 3 reads "R12-C3 value". The longest text, "R100000-C10 value", has 17
    // characters and fits the callers' 48-byte buffers.
    std::snprintf(buf, size, "R%u-C%u value", r, c);
}

// Set the counts, then write every cell, under the update lock.
void BM_FillUnderLock(benchmark::State& state) {
    ShownGrid g;
    char buf[48];
    for (auto _ : state) {
        g.grid.LockUpdate(TRUE);
        // Drops the rows of the previous iteration, so that later ones do not merely overwrite
        // filled cells.
        g.grid.SetRowCount(0);
        g.grid.SetColCount(kCols);
        g.grid.SetRowCount(kRows);
        for (ROWCOL r = 1; r <= kRows; ++r) {
            for (ROWCOL c = 1; c <= kCols; ++c) {
                CellText(buf, sizeof buf, r, c);
                g.grid.SetStyleRange(CGXRange(r, c), CGXStyle().SetValue(buf));
            }
        }
        g.grid.LockUpdate(FALSE);
        // Handling the events inside the loop counts the pending repaint as part of the fill.
        QApplication::processEvents();
    }
    state.counters["cells"] = static_cast<double>(kRows * kCols);
}
BENCHMARK(BM_FillUnderLock)->Unit(benchmark::kMillisecond);

// The part rows fill: each row inserted before its own number, then its cells written.
void BM_FillRowByRowUnderLock(benchmark::State& state) {
    ShownGrid g;
    char buf[48];
    for (auto _ : state) {
        g.grid.LockUpdate(TRUE);
        g.grid.SetRowCount(0);
        // The columns go too, because the loop below inserts them one at a time. Without this, a
        // second iteration would add 10 more.
        g.grid.SetColCount(0);
        for (ROWCOL c = 1; c <= kCols; ++c) {
            g.grid.InsertCols(c, 1);
            // Row 0 is the header row; data rows start at 1.
            g.grid.SetStyleRange(CGXRange(0, c), CGXStyle().SetValue("Name").SetFont(
                                                     CGXFont().SetWeight(GX_FW_BOLD)));
        }
        for (ROWCOL r = 1; r <= kRows; ++r) {
            // At this point r - 1 rows exist, so inserting at r appends.
            g.grid.InsertRows(r, 1);
            for (ROWCOL c = 1; c <= kCols; ++c) {
                CellText(buf, sizeof buf, r, c);
                g.grid.SetStyleRange(CGXRange(r, c), CGXStyle().SetValue(buf));
            }
        }
        g.grid.LockUpdate(FALSE);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_FillRowByRowUnderLock)->Unit(benchmark::kMillisecond);

// One page down and a repaint of the cells in view, through the whole filled grid.
void BM_ScrollPage(benchmark::State& state) {
    ShownGrid g;
    char buf[48];
    g.grid.LockUpdate(TRUE);
    g.grid.SetColCount(kCols);
    g.grid.SetRowCount(kRows);
    for (ROWCOL r = 1; r <= kRows; ++r) {
        for (ROWCOL c = 1; c <= kCols; ++c) {
            CellText(buf, sizeof buf, r, c);
            g.grid.SetStyleRange(CGXRange(r, c), CGXStyle().SetValue(buf));
        }
    }
    g.grid.LockUpdate(FALSE);
    QApplication::processEvents();
    QScrollBar* bar = g.view->verticalScrollBar();
    for (auto _ : state) {
        // Past the end the position wraps to the top: with a maximum of 1000 and a page of 30, a
        // step from 980 goes to 0.
        int next = bar->value() + bar->pageStep();
        if (next > bar->maximum()) {
            next = 0;
        }
        bar->setValue(next);
        // repaint() paints before it returns, whereas update() would leave the work to the event
        // loop, outside the measured step.
        g.view->viewport()->repaint();
    }
    // Both ends count: rows 1 to 25 make 25. The value describes wherever the last step stopped.
    state.counters["rows_in_view"] =
        static_cast<double>(g.grid.GetLastVisibleRow() - g.grid.GetTopRow() + 1);
}
BENCHMARK(BM_ScrollPage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Must precede the application object, which picks its platform while being constructed. A
    // platform the user has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    AfxQtApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
