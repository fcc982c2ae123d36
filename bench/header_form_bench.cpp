#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "afx/ui/qt_application.h"
#include "editor/editor_app.h"
#include "editor_bench_host.h"
#include "table_generator.h"
#include "vok/file/part_list.h"
#include "vok/grids/props_ctrl.h"
#include "vok/model/vok_doc.h"
#include "vok/resources/resource.h"
#include "vok/views/header_form_view.h"
#include "vok/views/main_frame.h"
#include "vok/views/tree_view.h"

namespace {

constexpr int kRows = 20000;

CVokEditorApp* theApp = nullptr;
std::string thePartName;

CVokMainFrame* frame() {
    return dynamic_cast<CVokMainFrame*>(theApp->m_pMainWnd);
}

CVokTreeView* tree() {
    return dynamic_cast<CVokTreeView*>(frame()->GetTreeView());
}

CVokPropsCtrl* keyGrid() {
    CWnd* pane = frame()->GetSplitterWnd()->GetPane(0, 1);
    return pane != nullptr ? dynamic_cast<CVokPropsCtrl*>(pane->GetDlgItem(IDC_VOK_KEY_GRID))
                           : nullptr;
}

void select(const std::string& path) {
    CTreeCtrl& ctrl = tree()->GetTreeCtrl();
    ctrl.SelectItem(VokFindTreeItem(ctrl, path));
    QApplication::processEvents();
}

// One part of 20,000 rows with 6 keys and 6 injected properties, opened in the editor window
// with its header form shown.
std::string writeTable() {
    CVokPartList list;
    VokTableShape shape;
    shape.parts = 1;
    shape.rowsPerPart = kRows;
    shape.keys = 6;
    shape.injected = 6;
    VokGenerateTable(list, shape);
    thePartName = VokAsPart(list.GetObjAt(0, 0))->GetName().GetString();
    const std::string path = "/tmp/vok-header-bench-" + std::to_string(getpid()) + ".vok";
    std::ofstream out(path, std::ios::binary);
    list.Write(out);
    VokFreeParts(list);
    return path;
}

// Types text into a cell as the kit does when an edit ends: the start, the stored text, the end.
void typeInto(CVokPropsCtrl& grid, ROWCOL nRow, ROWCOL nCol, const char* text) {
    grid.OnStartEditing(nRow, nCol);
    grid.SetStyleRange(CGXRange(nRow, nCol), CGXStyle().SetValue(text));
    grid.OnEndEditing(nRow, nCol);
}

// Selecting the Header item: the form is switched in and its three grids filled.
void BM_ShowHeaderForm(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        select(thePartName + "/Part Rows");
        state.ResumeTiming();
        select(thePartName + "/Header");
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_ShowHeaderForm)->Unit(benchmark::kMillisecond);

// Renaming the first key between PACK_TYPE and another name: every row's key is renamed and
// every row gets a new name, which the tree shows. With argument 1 the tree shows the rows.
void BM_RenameKey(benchmark::State& state) {
    CTreeCtrl& ctrl = tree()->GetTreeCtrl();
    ctrl.Expand(VokFindTreeItem(ctrl, thePartName + "/Part Rows"),
                state.range(0) != 0 ? TVE_EXPAND : TVE_COLLAPSE);
    select(thePartName + "/Header");
    CVokPropsCtrl* grid = keyGrid();
    bool bPackType = true;
    for (auto _ : state) {
        typeInto(*grid, 1, 1, bPackType ? "PACKAGE" : "PACK_TYPE");
        bPackType = !bPackType;
    }
    if (!bPackType) {
        typeInto(*grid, 1, 1, "PACK_TYPE");
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_RenameKey)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);

// A new key typed into the first free row reaches every row; Delete takes it out again. What
// goes is kept by the document until it closes, so the runs are counted.
void BM_AddKey(benchmark::State& state) {
    select(thePartName + "/Header");
    CVokPropsCtrl* grid = keyGrid();
    for (auto _ : state) {
        typeInto(*grid, 7, 1, "NEW_KEY");
        state.PauseTiming();
        grid->SetCurrentCell(7, 1);
        grid->DeleteCurrentRow();
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_AddKey)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_DeleteKey(benchmark::State& state) {
    select(thePartName + "/Header");
    CVokPropsCtrl* grid = keyGrid();
    for (auto _ : state) {
        state.PauseTiming();
        typeInto(*grid, 7, 1, "NEW_KEY");
        grid->SetCurrentCell(7, 1);
        state.ResumeTiming();
        grid->DeleteCurrentRow();
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_DeleteKey)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char** argv) {
    CVokBenchEditor editor(argv);
    theApp = &editor.App();
    const std::string path = writeTable();
    int status = 0;
    if (theApp->OpenDocumentFile(path.c_str()) == nullptr) {
        std::fprintf(stderr, "the generated table was refused\n");
        status = 1;
    } else {
        frame()->ShowWindow(SW_SHOW);
        QApplication::processEvents();
        VokRunBenchmarks(argc, argv);
    }
    std::remove(path.c_str());
    return status;
}
