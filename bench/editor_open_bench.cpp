#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "afx/ui/qt_application.h"
#include "afx/ui/qt_text.h"
#include "afx/ui/services.h"
#include "bench_support.h"
#include "editor/editor_app.h"
#include "editor_bench_host.h"
#include "table_generator.h"
#include "vok/model/vok_doc.h"
#include "vok/views/main_frame.h"
#include "vok/views/tree_view.h"

namespace {

// Opens path into the editor window and paints it; FALSE when the table was refused.
bool openAndPaint(CVokEditorApp& app, const std::string& path) {
    if (app.OpenDocumentFile(path.c_str()) == nullptr) {
        return false;
    }
    auto* frame = dynamic_cast<CVokMainFrame*>(app.m_pMainWnd);
    auto* tree = frame != nullptr ? dynamic_cast<CVokTreeView*>(frame->GetTreeView()) : nullptr;
    if (tree == nullptr || tree->GetTreeCtrl().GetCount() == 0) {
        return false;
    }
    frame->ShowWindow(SW_SHOW);
    QApplication::processEvents();
    // Painting the whole window, tree included, into a picture waits for every paint event.
    frame->GetQWidget()->grab();
    return true;
}

// In a fresh process: the peak resident memory of opening the table into the window, against
// the file's size.
int measurePeak(CVokEditorApp& app, const char* path) {
    std::ifstream probe(path, std::ios::binary | std::ios::ate);
    const double fileKb = static_cast<double>(probe.tellg()) / 1024.0;
    app.OnFileNew();
    QApplication::processEvents();
    const long before = VokResidentKb();
    if (!openAndPaint(app, path)) {
        std::fprintf(stderr, "the generated table was refused\n");
        return 1;
    }
    const long peak = VokPeakResidentKb();
    const double added = static_cast<double>(peak - before);
    const double kept = static_cast<double>(VokResidentKb() - before);
    std::printf("editor open: %.1f MB file, peak %.1f MB above the empty window (%.2f times the "
                "file), %.1f MB kept once open (%.2f times), whole process peak %.1f MB\n",
                fileKb / 1024.0, added / 1024.0, added / fileKb, kept / 1024.0, kept / fileKb,
                static_cast<double>(peak) / 1024.0);
    return 0;
}

std::int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// In a fresh process (--close MODE PATH): opens the table into the window, prints the monotonic
// time and closes the window as the user does, as the editor process ("quick") or as a test
// ("freeing") would.
int closeChild(CVokEditorApp& app, const char* mode, const char* path) {
    app.m_bEndWithWindow = std::strcmp(mode, "quick") == 0;
    if (!openAndPaint(app, path)) {
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(monotonicNs()));
    std::fflush(stdout);
    app.m_pMainWnd->SendMessage(WM_CLOSE);
    QApplication::processEvents();
    return 0;
}

CVokEditorApp* theApp = nullptr;
const char* theSelf = nullptr;

// From closing the window on the generated table (1,000 parts of 200 rows) until the process
// has ended: argument 1 is the editor process, which ends with its window, 0 frees the table
// first and ends through the normal exit.
void BM_CloseEditorOnGeneratedTable(benchmark::State& state) {
    const std::string& path = VokGeneratedTableFile("editor-bench");
    const std::string command = std::string("'") + theSelf + "' --close " +
                                (state.range(0) != 0 ? "quick" : "freeing") + " '" + path + "'";
    for (auto _ : state) {
        FILE* child = popen(command.c_str(), "r");
        long long closedAt = 0;
        const bool told = child != nullptr && std::fscanf(child, "%lld", &closedAt) == 1;
        char rest[256];
        while (child != nullptr && std::fgets(rest, sizeof rest, child) != nullptr) {
        }
        const int status = child != nullptr ? pclose(child) : -1;
        const std::int64_t endedAt = monotonicNs();
        if (!told || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the editor child did not open and close the table");
            break;
        }
        state.SetIterationTime(static_cast<double>(endedAt - closedAt) / 1e9);
    }
}
BENCHMARK(BM_CloseEditorOnGeneratedTable)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Opens the generated table of 1,000 parts of 200 rows into the editor window until its tree is
// filled and painted, each time from a new document. The window and its document object are
// reused, as File Open reuses them.
void BM_OpenGeneratedTableInEditor(benchmark::State& state) {
    const std::string& path = VokGeneratedTableFile("editor-bench");
    std::ifstream probe(path, std::ios::binary | std::ios::ate);
    const auto fileSize = static_cast<double>(probe.tellg());
    for (auto _ : state) {
        // Opening the file that is open already would only bring it to the front.
        state.PauseTiming();
        theApp->OnFileNew();
        QApplication::processEvents();
        state.ResumeTiming();
        if (!openAndPaint(*theApp, path)) {
            state.SkipWithError("the generated table was refused");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fileSize));
    state.counters["file_MB"] = fileSize / 1e6;
    state.counters["tree_items"] =
        dynamic_cast<CVokTreeView*>(dynamic_cast<CVokMainFrame*>(theApp->m_pMainWnd)->GetTreeView())
            ->GetTreeCtrl()
            .GetCount();
}
BENCHMARK(BM_OpenGeneratedTableInEditor)->Unit(benchmark::kMillisecond)->MinTime(5);

} // namespace

int main(int argc, char** argv) {
    CVokBenchEditor editor(argv);
    CVokEditorApp& app = editor.App();
    theApp = &app;
    int status = 0;
    theSelf = argv[0];
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) {
        status = measurePeak(app, argv[2]);
    } else if (argc == 4 && std::strcmp(argv[1], "--close") == 0) {
        status = closeChild(app, argv[2], argv[3]);
    } else {
        VokRunPeakChild(argv[0], VokGeneratedTableFile("editor-bench"));
        VokRunBenchmarks(argc, argv);
        VokRemoveGeneratedTableFile("editor-bench");
    }
    return status;
}
