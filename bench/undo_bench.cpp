/*
 * Opens a table in the editor's window, makes one edit, and times undo and redo of it as frame
 * commands, with the event processing that follows. The helpers find the frame, tree and document
 * anew through theApp on each call, so theApp must be set before any benchmark runs. Most
 * benchmarks hand undoRedo an edit that has to end up as exactly one history step. The
 * thousand-edit benchmark works the other way: it times the edits and uses undo only to put the
 * table back between iterations.
 */
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "afx/ui/qt_application.h"
#include "afx/ui/qt_text.h"
#include "afx/ui/services.h"
#include "bench_support.h"
#include "editor/editor_app.h"
#include "editor_bench_host.h"
#include "table_generator.h"
#include "vok/model/hint_object.h"
#include "vok/model/vok_doc.h"
#include "vok/resources/resource.h"
#include "vok/views/main_frame.h"
#include "vok/views/tree_view.h"

// Undo and redo in the editor window, each timed through the frame's command with the views'
// refresh and the paint events it causes: on the generated table (1,000 parts of 200 rows) and
// on a table whose one part has 20,000 rows.

namespace {

// Points into the CVokBenchEditor on main's stack. The helpers below use it without a null test.
CVokEditorApp* theApp = nullptr;

CVokMainFrame* frame() {
    return dynamic_cast<CVokMainFrame*>(theApp->m_pMainWnd);
}
CVokTreeView* tree() {
    return dynamic_cast<CVokTreeView*>(frame()->GetTreeView());
}
// Null when there is no frame or no active document of this type, which lets open ask before a
// table has been opened.
CVokDoc* doc() {
    return frame() != nullptr ? dynamic_cast<CVokDoc*>(frame()->GetActiveDocument()) : nullptr;
}

// The first call writes the file and later calls return the same path, so the benchmarks on the
// big part share one file. The process id in the name keeps simultaneous runs apart.
const std::string& bigPartFile() {
    static std::string path;
    if (path.empty()) {
        path = "/tmp/vok-undo-bench-20000-" + std::to_string(getpid()) + ".vok";
        CVokPartList list;
        VokTableShape shape;
        shape.parts = 1;
        shape.rowsPerPart = 20000;
        VokGenerateTable(list, shape);
        std::ofstream out(path, std::ios::binary);
        list.Write(out);
        VokFreeParts(list);
    }
    return path;
}

bool open(const std::string& path) {
    if (doc() != nullptr) {
        // The previous benchmark left its edits in the document. Clearing the flag keeps OnFileNew
        // from treating them as unsaved changes, whose prompt would stall an unattended run.
        doc()->SetModifiedFlag(FALSE);
    }
    theApp->OnFileNew();
    QApplication::processEvents();
    if (theApp->OpenDocumentFile(path.c_str()) == nullptr) {
        return false;
    }
    frame()->ShowWindow(SW_SHOW);
    QApplication::processEvents();
    return true;
}

// Selects PART/Part Rows or PART/Part Rows/row i (i >= 0) of the part at index part.
void select(int part, int row) {
    CTreeCtrl& ctrl = tree()->GetTreeCtrl();
    HTREEITEM item = ctrl.GetChildItem(ctrl.GetRootItem());
    for (int i = 0; i < part; ++i) {
        item = ctrl.GetNextSiblingItem(item);
    }
    // A part's children are Header and then Part Rows, so the sibling after the first child is
    // Part Rows. With row at -1 the walk ends there.
    item = ctrl.GetNextSiblingItem(ctrl.GetChildItem(item));
    if (row >= 0) {
        ctrl.Expand(item, TVE_EXPAND);
        item = ctrl.GetChildItem(item);
        for (int i = 0; i < row; ++i) {
            item = ctrl.GetNextSiblingItem(item);
        }
    }
    ctrl.SelectItem(item);
    // Handles the events of the selection now, so that they are not counted in the next timed
    // command.
    QApplication::processEvents();
}

// Returns milliseconds. SendMessage comes back only when the handler has run, and processEvents
// then delivers the queued paints, so both lie between the two clock readings.
double command(UINT nID) {
    const auto start = std::chrono::steady_clock::now();
    frame()->SendMessage(WM_COMMAND, nID, 0);
    QApplication::processEvents();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Does edit once as one step, then undoes and redoes it every iteration.
void undoRedo(benchmark::State& state, const std::string& path, const std::function<void()>& edit) {
    if (!open(path)) {
        state.SkipWithError("the table was refused");
        return;
    }
    CVokUndoHistory& history = doc()->GetUndoHistory();
    edit();
    // Commits a step the edit may have left open, so that the count and the memory figure below
    // cover the finished edit.
    history.CommitOpenStep();
    // With any other count, one undo would not take back exactly this edit, and the figures would
    // describe something else.
    if (history.GetStepCount() != 1) {
        state.SkipWithError("the edit was not one step");
        return;
    }
    state.counters["step_bytes"] = static_cast<double>(history.GetMemoryUse());
    double undo = 0.0;
    double redo = 0.0;
    double worst = 0.0;
    // Undo followed by redo leaves the table edited again, so each iteration starts from the same
    // state. The edit and its walk through the tree stay outside the measured time.
    for (auto _ : state) {
        const double u = command(ID_EDIT_UNDO);
        const double r = command(ID_EDIT_REDO);
        undo += u;
        redo += r;
        worst = std::max(worst, std::max(u, r));
        // Manual time is given in seconds: an undo of 12 ms and a redo of 8 ms are reported as
        // 0.02.
        state.SetIterationTime((u + r) / 1000.0);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["undo_ms"] = undo / n;
    state.counters["redo_ms"] = redo / n;
    state.counters["worst_ms"] = worst;
}

// The key properties grid's cell edit of a row value, in its model calls: the value, the row's
// new name, and the hint that relabels the tree.
void editValue(int part, int row, const char* value) {
    select(part, -1);
    // Declared before the first change and alive until the function returns, so the value and the
    // new name fall into one step.
    const CVokUndoStep step("Edit Value");
    CVokDocRowObj* r = tree()->GetCurrentPartObj()->GetRowObjAt(row);
    r->GetPropertyObjAt(1, CVokDocRowObj::keyProperty)->SetValue(value);
    r->UpdateName();
    // The hint's details travel in this shared object, while UpdateAllViews itself only says that
    // the model changed. They must therefore be set before the call.
    theHintObject.SetHintCode(CVokHintObject::hintRowEdited);
    theHintObject.SetIndex(row);
    doc()->UpdateAllViews(nullptr, CVokHintObject::hintModelChanged, nullptr);
}

void BM_UndoValueEdit(benchmark::State& state) {
    undoRedo(state, VokGeneratedTableFile("undo-bench"), [] { editValue(500, 100, "4K7"); });
}

void BM_UndoRowDelete(benchmark::State& state) {
    undoRedo(state, VokGeneratedTableFile("undo-bench"), [] {
        select(500, 100);
        command(ID_VOK_DELETE);
    });
}

// Walks to the part's own item instead of calling select, which would go on to Part Rows, so that
// the delete command applies to the whole part.
void BM_UndoPartDelete(benchmark::State& state) {
    undoRedo(state, VokGeneratedTableFile("undo-bench"), [] {
        CTreeCtrl& ctrl = tree()->GetTreeCtrl();
        HTREEITEM item = ctrl.GetChildItem(ctrl.GetRootItem());
        for (int i = 0; i < 500; ++i) {
            item = ctrl.GetNextSiblingItem(item);
        }
        ctrl.SelectItem(item);
        command(ID_VOK_DELETE);
    });
}

void BM_UndoValueEditIn20000Rows(benchmark::State& state) {
    undoRedo(state, bigPartFile(), [] { editValue(0, 15000, "4K7"); });
}

void BM_UndoRowDeleteIn20000Rows(benchmark::State& state) {
    undoRedo(state, bigPartFile(), [] {
        select(0, 15000);
        command(ID_VOK_DELETE);
    });
}

// The key properties grid renaming a key: the header's key, the key of every row at the same
// position and every row's name, then the hint that relabels the part's rows in the tree.
void BM_UndoKeyRenameOver20000Rows(benchmark::State& state) {
    undoRedo(state, bigPartFile(), [] {
        select(0, -1);
        const CVokUndoStep step("Edit Value");
        CVokDocPartObj* part = tree()->GetCurrentPartObj();
        CString name("KEY_ONE");
        VokAsProperty(part->GetHeaderObj()->GetObjAt(1, CVokDocHeaderObj::keyList))->SetName(name);
        // The part keeps the position of the iteration itself: it is reset here, and GetNextRow
        // advances it until it returns null.
        part->InitRowIteration();
        while (CVokDocRowObj* row = part->GetNextRow()) {
            row->GetPropertyObjAt(1, CVokDocRowObj::keyProperty)->SetName(name);
            row->UpdateName();
        }
        theHintObject.SetHintCode(CVokHintObject::hintKeyPropsEdited);
        doc()->UpdateAllViews(nullptr, CVokHintObject::hintModelChanged, nullptr);
    });
}

// A run of 1,000 value edits, each its own step: what the history costs in all.
void BM_ThousandValueEdits(benchmark::State& state) {
    if (!open(VokGeneratedTableFile("undo-bench"))) {
        state.SkipWithError("the table was refused");
        return;
    }
    CVokUndoHistory& history = doc()->GetUndoHistory();
    // Taken straight from the model, without a selection or view hints, so the loop measures the
    // edits and their recording rather than the tree.
    CVokDocPartObj* part = VokAsPart(doc()->m_partList.GetObjAt(10, 0));
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const CVokUndoStep step("Edit Value");
            // Five passes over the 200 rows. Row 0 receives the values 0, 200, 400, 600 and 800,
            // so each later pass really changes the value.
            CVokDocRowObj* row = part->GetRowObjAt(i % 200);
            row->GetPropertyObjAt(2, CVokDocRowObj::keyProperty)
                ->SetValue(CString(std::to_string(i).c_str()));
            row->UpdateName();
        }
        state.PauseTiming();
        state.counters["history_KB"] = static_cast<double>(history.GetMemoryUse()) / 1024.0;
        state.counters["steps"] = static_cast<double>(history.GetStepCount());
        // Undoes everything while the clock is paused, so the next iteration edits the opening
        // values again and the counters read above do not accumulate across iterations.
        while (history.CanUndo()) {
            history.Undo();
        }
        state.ResumeTiming();
    }
}

// The reported time is what undoRedo passes to SetIterationTime. The fixed count of 20 keeps the
// costly opening of the table to once per run.
BENCHMARK(BM_UndoValueEdit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_UndoRowDelete)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_UndoPartDelete)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_UndoValueEditIn20000Rows)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_UndoRowDeleteIn20000Rows)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_UndoKeyRenameOver20000Rows)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_ThousandValueEdits)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    CVokBenchEditor editor(argv);
    theApp = &editor.App();
    VokRunBenchmarks(argc, argv);
    // The files go only after all benchmarks have run, because several of them open the same one.
    VokRemoveGeneratedTableFile("undo-bench");
    std::remove(bigPartFile().c_str());
    return 0;
}
