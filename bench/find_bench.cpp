#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "bench_support.h"
#include "editor/editor_app.h"
#include "vok/model/table_search.h"
#include "vok/resources/resource.h"
#include "vok/views/main_frame.h"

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

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    int qtArgc = 1;
    QApplication qt(qtArgc, argv);
    CVokEditorApp app;
    app.InitEditor();
    theApp = &app;
    app.OnFileNew();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    VokRemoveGeneratedTableFile("find-bench");
    if (CDocument* doc = frame() != nullptr ? frame()->GetActiveDocument() : nullptr) {
        doc->SetModifiedFlag(FALSE);
    }
    app.CloseAllDocuments(TRUE);
    return 0;
}
