#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "afx/ui/qt_application.h"
#include "bench_support.h"
#include "editor/editor_app.h"
#include "editor_bench_host.h"
#include "vok/model/table_search.h"
#include "vok/resources/resource.h"
#include "vok/views/main_frame.h"
#include "vok/views/tree_view.h"

namespace {

CVokEditorApp* theApp = nullptr;

CVokMainFrame* frame() {
    return dynamic_cast<CVokMainFrame*>(theApp->m_pMainWnd);
}

// The generated table of 1,000 parts of 200 rows open in the editor, once.
bool openTable() {
    static bool opened = [] {
        if (theApp->OpenDocumentFile(VokGeneratedTableFile("find-bench").c_str()) == nullptr) {
            return false;
        }
        frame()->ShowWindow(SW_SHOW);
        QApplication::processEvents();
        return true;
    }();
    return opened;
}

// One step of the find bar to the next match, the matches counted before: the tree item is
// selected, its form shown and the cell made current. A key value puts the part rows form of a
// part of 200 rows up each time, a part name only selects the part.
void BM_FindNext(benchmark::State& state, const char* text, unsigned what) {
    if (!openTable()) {
        state.SkipWithError("the generated table was refused");
        return;
    }
    CVokFindBar& bar = *frame()->GetFindBar();
    bar.Open();
    bar.SetText(text);
    bar.SetOptions(CVokFindOptions{false, false, what});
    bar.FindNext();
    for (auto _ : state) {
        bar.FindNext();
        QApplication::processEvents();
    }
    state.counters["matches"] = bar.GetMatchCount();
}
BENCHMARK_CAPTURE(BM_FindNext, row_value, "SOT23", vokFindPropertyValues)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindNext, part_name, "PART_", vokFindPartNames)->Unit(benchmark::kMillisecond);

// The tree filter on the table's 1,000 parts and 200,000 rows, from the filter text from: a text
// in one part's name, one in some rows of every part (the rows of a part are filtered when its
// collapsed "Part Rows" opens), and back to everything from one part shown.
void BM_TreeFilter(benchmark::State& state, const char* text, const char* from) {
    if (!openTable()) {
        state.SkipWithError("the generated table was refused");
        return;
    }
    auto* tree = dynamic_cast<CVokTreeView*>(frame()->GetTreeView());
    for (auto _ : state) {
        state.PauseTiming();
        tree->ApplyFilter(from);
        QApplication::processEvents();
        state.ResumeTiming();
        tree->ApplyFilter(text);
        QApplication::processEvents();
    }
    tree->ApplyFilter("");
}

// Opening a "Part Rows" item of 200 rows under a filter that shows some of them.
void BM_OpenFilteredPartRows(benchmark::State& state) {
    if (!openTable()) {
        state.SkipWithError("the generated table was refused");
        return;
    }
    auto* tree = dynamic_cast<CVokTreeView*>(frame()->GetTreeView());
    CTreeCtrl& ctrl = tree->GetTreeCtrl();
    const HTREEITEM part = ctrl.GetChildItem(ctrl.GetRootItem());
    const HTREEITEM rows = ctrl.GetNextSiblingItem(ctrl.GetChildItem(part));
    for (auto _ : state) {
        state.PauseTiming();
        ctrl.Expand(rows, TVE_COLLAPSE);
        tree->ApplyFilter("");
        tree->ApplyFilter("SOT23-");
        QApplication::processEvents();
        state.ResumeTiming();
        ctrl.Expand(rows, TVE_EXPAND);
        QApplication::processEvents();
    }
    ctrl.Expand(rows, TVE_COLLAPSE);
    tree->ApplyFilter("");
}
// Replace All in the find bar on the table's 200,000 rows, as the user gets it: the matches
// found, replaced as one step, the tree's labels and the form following. SOT23 is the package key
// of one row in eight (renaming those rows); the parts' numbers (MPN-) start every injected value.
// Undo puts the table back between the runs, unmeasured.
void BM_ReplaceAll(benchmark::State& state, const char* text, const char* with) {
    if (!openTable()) {
        state.SkipWithError("the generated table was refused");
        return;
    }
    CVokFindBar& bar = *frame()->GetFindBar();
    bar.OpenReplace();
    bar.SetText(text);
    bar.SetReplaceText(with);
    bar.SetOptions(CVokFindOptions{true, true, vokFindPropertyValues});
    int replaced = 0;
    for (auto _ : state) {
        replaced = bar.ReplaceAll();
        QApplication::processEvents();
        state.PauseTiming();
        frame()->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    bar.Close();
    state.counters["replaced"] = replaced;
}
BENCHMARK_CAPTURE(BM_ReplaceAll, package_key, "SOT23", "SOT-23")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplaceAll, every_injected_value, "MPN", "PN")->Unit(benchmark::kMillisecond);

BENCHMARK(BM_OpenFilteredPartRows)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TreeFilter, part_name, "PART_999_", "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TreeFilter, row_names, "SOT23-", "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TreeFilter, cleared_after_part_name, "", "PART_999_")
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    CVokBenchEditor editor(argv);
    theApp = &editor.App();
    theApp->OnFileNew();
    VokRunBenchmarks(argc, argv);
    VokRemoveGeneratedTableFile("find-bench");
    return 0;
}
