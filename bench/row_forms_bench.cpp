#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

#include "afx/ui/qt_application.h"
#include "editor/editor_app.h"
#include "editor_bench_host.h"
#include "table_generator.h"
#include "vok/file/part_list.h"
#include "vok/grids/row_part_rows_ctrl.h"
#include "vok/grids/row_props_ctrl.h"
#include "vok/model/vok_doc.h"
#include "vok/resources/resource.h"
#include "vok/views/main_frame.h"
#include "vok/views/row_form_view.h"
#include "vok/views/row_props_form_view.h"
#include "vok/views/tree_view.h"

namespace {

CVokEditorApp* theApp = nullptr;
std::map<int, std::string> theFiles;
int theOpenRows = 0;

CVokMainFrame* frame() {
    return dynamic_cast<CVokMainFrame*>(theApp->m_pMainWnd);
}
CVokTreeView* tree() {
    return dynamic_cast<CVokTreeView*>(frame()->GetTreeView());
}
CWnd* rightPane() {
    return frame()->GetSplitterWnd()->GetPane(0, 1);
}

void pump() {
    QApplication::processEvents();
}

// One part of nRows rows: 6 key and 6 injected properties, 2 added properties per row.
const std::string& tableFile(int nRows) {
    std::string& path = theFiles[nRows];
    if (path.empty()) {
        path =
            "/tmp/vok-row-forms-" + std::to_string(nRows) + "-" + std::to_string(getpid()) + ".vok";
        CVokPartList list;
        VokGenerateTable(list, VokTableShape{1, nRows, 6, 6, 2, 7});
        std::ofstream out(path, std::ios::binary);
        list.Write(out);
        VokFreeParts(list);
    }
    return path;
}

HTREEITEM partRowsItem() {
    CTreeCtrl& ctrl = tree()->GetTreeCtrl();
    HTREEITEM part = ctrl.GetChildItem(ctrl.GetRootItem());
    return ctrl.GetNextSiblingItem(ctrl.GetChildItem(part));
}

void select(HTREEITEM item) {
    tree()->GetTreeCtrl().SelectItem(item);
    pump();
}

// The table of nRows rows open, with its part rows form shown and the first row current.
bool showPartRows(int nRows) {
    if (theOpenRows != nRows) {
        if (CDocument* doc = frame() != nullptr ? frame()->GetActiveDocument() : nullptr) {
            doc->SetModifiedFlag(FALSE);
        }
        theApp->OnFileNew();
        if (theApp->OpenDocumentFile(tableFile(nRows).c_str()) == nullptr) {
            return false;
        }
        frame()->ShowWindow(SW_SHOW);
        theOpenRows = nRows;
    }
    select(tree()->GetTreeCtrl().GetRootItem());
    select(partRowsItem());
    return dynamic_cast<CVokRowFormView*>(rightPane()) != nullptr;
}

CVokRowFormView* rowForm() {
    return dynamic_cast<CVokRowFormView*>(rightPane());
}

// Selecting "Part Rows": the form lists every row and shows the first one's naming and added
// properties; painted.
void BM_ShowPartRowsForm(benchmark::State& state) {
    const int nRows = static_cast<int>(state.range(0));
    if (!showPartRows(nRows)) {
        state.SkipWithError("the table was refused");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        select(tree()->GetTreeCtrl().GetRootItem());
        state.ResumeTiming();
        select(partRowsItem());
        rightPane()->GetQWidget()->grab();
    }
    state.counters["grid_rows"] = static_cast<double>(rowForm()->GetPartRowsGrid()->GetRowCount());
}
BENCHMARK(BM_ShowPartRowsForm)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A key value typed into the middle row: stored, the row renamed, the hint sent, the tree
// relabelled and the naming controls updated.
void BM_EditKeyValue(benchmark::State& state) {
    const int nRows = static_cast<int>(state.range(0));
    if (!showPartRows(nRows)) {
        state.SkipWithError("the table was refused");
        return;
    }
    CVokRowPartRowsCtrl* rows = rowForm()->GetPartRowsGrid();
    const ROWCOL nRow = static_cast<ROWCOL>(nRows / 2);
    int n = 0;
    for (auto _ : state) {
        rows->SetCurrentCell(nRow, 2);
        rows->OnStartEditing(nRow, 2);
        rows->SetValueRange(CGXRange(nRow, 2), ("V" + std::to_string(n++)).c_str());
        rows->OnEndEditing(nRow, 2);
        pump();
    }
}
BENCHMARK(BM_EditKeyValue)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The Add button of the part rows.
void BM_AddRow(benchmark::State& state) {
    const int nRows = static_cast<int>(state.range(0));
    if (!showPartRows(nRows)) {
        state.SkipWithError("the table was refused");
        return;
    }
    for (auto _ : state) {
        rowForm()->SendMessage(WM_COMMAND, IDC_VOK_ROW_ADD, 0);
        pump();
    }
    theOpenRows = 0;
}
BENCHMARK(BM_AddRow)->Arg(5000)->Arg(20000)->Iterations(100)->Unit(benchmark::kMillisecond);

// The Delete button on the first row.
void BM_DeleteFirstRow(benchmark::State& state) {
    const int nRows = static_cast<int>(state.range(0));
    if (!showPartRows(nRows)) {
        state.SkipWithError("the table was refused");
        return;
    }
    CVokRowPartRowsCtrl* rows = rowForm()->GetPartRowsGrid();
    for (auto _ : state) {
        rows->SetCurrentCell(1, 1);
        rowForm()->SendMessage(WM_COMMAND, IDC_VOK_ROW_DELETE, 0);
        pump();
    }
    theOpenRows = 0;
}
BENCHMARK(BM_DeleteFirstRow)->Arg(5000)->Arg(20000)->Iterations(100)->Unit(benchmark::kMillisecond);

// The current cell moved down 100 rows by the Down key, from the middle of the table: each move
// makes the row current, renames it, and loads its naming and added properties.
void BM_MoveDown100Rows(benchmark::State& state) {
    const int nRows = static_cast<int>(state.range(0));
    if (!showPartRows(nRows)) {
        state.SkipWithError("the table was refused");
        return;
    }
    CVokRowPartRowsCtrl* rows = rowForm()->GetPartRowsGrid();
    const ROWCOL nStart = static_cast<ROWCOL>(nRows / 2);
    for (auto _ : state) {
        state.PauseTiming();
        rows->SetCurrentCell(nStart, 2);
        pump();
        state.ResumeTiming();
        for (int i = 0; i < 100; ++i) {
            rows->ProcessMoveKey(CGXGridCore::MoveKey::Down, false);
            pump();
        }
    }
    // items_per_second: moves per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 100);
}
BENCHMARK(BM_MoveDown100Rows)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Selecting the row item in the middle of the part: the row properties form shows its part,
// name and properties; painted.
void BM_ShowRowPropertiesForm(benchmark::State& state) {
    const int nRows = static_cast<int>(state.range(0));
    if (!showPartRows(nRows)) {
        state.SkipWithError("the table was refused");
        return;
    }
    CTreeCtrl& ctrl = tree()->GetTreeCtrl();
    HTREEITEM rowsItem = partRowsItem();
    ctrl.Expand(rowsItem, TVE_EXPAND);
    HTREEITEM item = ctrl.GetChildItem(rowsItem);
    for (int i = 1; i < nRows / 2 && item != nullptr; ++i) {
        item = ctrl.GetNextSiblingItem(item);
    }
    for (auto _ : state) {
        state.PauseTiming();
        select(rowsItem);
        state.ResumeTiming();
        select(item);
        rightPane()->GetQWidget()->grab();
    }
    auto* form = dynamic_cast<CVokRowPropsFormView*>(rightPane());
    if (form == nullptr || form->GetCurrentRow() == nullptr) {
        state.SkipWithError("no row properties form");
    }
}
BENCHMARK(BM_ShowRowPropertiesForm)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    CVokBenchEditor editor(argv);
    theApp = &editor.App();
    theApp->OnFileNew();
    VokRunBenchmarks(argc, argv);
    for (const auto& [rows, path] : theFiles) {
        std::remove(path.c_str());
    }
    return 0;
}
