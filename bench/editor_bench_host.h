#pragma once

#include <QTemporaryDir>
#include <memory>

class AfxQtApplication;
class CVokEditorApp;

// The editor host of a benchmark program: the offscreen platform unless another one is set, the
// framework's Qt application, a settings store of the run's own (no table a benchmark opens
// becomes a recent file of the user's) and the editor, set up as the real host sets it up.
// Going away, it closes the open table without a prompt.
class CVokBenchEditor {
public:
    CVokBenchEditor(char** argv);
    ~CVokBenchEditor();
    CVokBenchEditor(const CVokBenchEditor&) = delete;
    CVokBenchEditor& operator=(const CVokBenchEditor&) = delete;

    CVokEditorApp& App() { return *m_app; }

private:
    int m_qtArgc = 1;
    std::unique_ptr<AfxQtApplication> m_qt;
    QTemporaryDir m_settings;
    std::unique_ptr<CVokEditorApp> m_app;
};

// Runs the benchmarks the command line selects.
void VokRunBenchmarks(int argc, char** argv);
