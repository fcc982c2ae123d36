/*
 * Builds a live editor around a private settings store for a benchmark process, then tears it down
 * in dependency order.
 */
#include "editor_bench_host.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

#include "afx/ui/qt_application.h"
#include "afx/ui/qt_text.h"
#include "afx/ui/services.h"
#include "editor/editor_app.h"

CVokBenchEditor::CVokBenchEditor(char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    m_qt = std::make_unique<AfxQtApplication>(m_qtArgc, argv);
    // Set before the editor is constructed, so its start already works against the temporary
    // store.
    AfxSetRegistryStore(AfxFromQString(m_settings.filePath("registry.ini")));
    m_app = std::make_unique<CVokEditorApp>();
    m_app->InitEditor();
}

CVokBenchEditor::~CVokBenchEditor() {
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_app->m_pMainWnd)) {
        if (CDocument* doc = frame->GetActiveDocument()) {
            doc->SetModifiedFlag(FALSE);
        }
    }
    m_app->CloseAllDocuments(TRUE);
    // The editor goes first; the settings directory and then the Qt application follow as members
    // are destroyed.
    m_app.reset();
    AfxSetRegistryStore(CString());
}

void VokRunBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
