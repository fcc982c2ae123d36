/*
 * Runs one Qt application and one editor for the whole test program and gives each test a clean
 * state around them. A global Google Test environment builds both before the first test; the
 * fixture then gives every test its own temporary folder, settings store and recording seams, and
 * closes its dialogs and documents afterwards. The helpers act on the current main frame as a user
 * would, by commands, keys and tree selection, and run the event loop before they return so that a
 * test sees the finished result.
 */
#include "editor_test_env.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "afx/ui/qt_application.h"
#include "afx/ui/qt_text.h"
#include "afx/ui/tree_ctrl_widget.h"

namespace {

// The Qt application and the editor host, made before the first test and kept to the end.
class EditorEnvironment : public ::testing::Environment {
public:
    // The order matters: widgets need the Qt application, and the settings must point into a
    // temporary folder before the editor starts and reads them.
    void SetUp() override {
        m_qt = new AfxQtApplication(m_argc, m_argv);
        m_registry.reset(new QTemporaryDir);
        AfxSetRegistryStore(AfxFromQString(m_registry->filePath("registry.ini")));
        m_app = new CVokEditorApp;
        m_app->InitEditor();
    }
    // Takes things down in reverse, so no window outlives the Qt application.
    void TearDown() override {
        m_app->CloseAllDocuments(TRUE);
        delete m_app;
        delete m_qt;
    }
    static CVokEditorApp* s_app;

private:
    // QApplication keeps references to argc and argv, so they are members that live as long as it
    // does, not locals of SetUp.
    int m_argc = 1;
    char m_arg0[16] = "vok";
    char* m_argv[2] = {m_arg0, nullptr};
    QApplication* m_qt = nullptr;
    CVokEditorApp* m_app = nullptr;
    std::unique_ptr<QTemporaryDir> m_registry;

    friend CVokEditorApp& ::TheEditorApp();
};

EditorEnvironment* theEnvironment = nullptr;

// Runs during static initialisation, before main. Google Test owns and deletes the environment;
// theEnvironment is a plain pointer for reaching its editor.
[[maybe_unused]] ::testing::Environment* const g_env =
    ::testing::AddGlobalTestEnvironment(theEnvironment = new EditorEnvironment);

} // namespace

// Restarts the list's own iteration, so it must not be called inside another walk over the same
// list.
std::vector<CString> partNames(CVokDoc& doc) {
    std::vector<CString> names;
    doc.m_partList.InitIteration(0);
    while (CVokDocPartObj* part = VokAsPart(doc.m_partList.GetNext(0))) {
        names.push_back(part->GetName());
    }
    return names;
}

std::vector<CString> rowNames(const CVokDocPartObj& part) {
    std::vector<CString> names;
    part.InitRowIteration();
    while (CVokDocRowObj* row = part.GetNextRow()) {
        names.push_back(row->GetName());
    }
    return names;
}

// Usable once the environment's SetUp has run; before that the pointer is null.
CVokEditorApp& TheEditorApp() {
    return *theEnvironment->m_app;
}

// A settings file per test keeps a choice stored by one test, such as a cleared check box, from
// reaching the next.
void EditorTest::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    AfxSetRegistryStore(AfxFromQString(m_dir.filePath("registry.ini")));
    m_scope = std::make_unique<CAfxSeamsScope>(&m_seams);
    VokResetHelpServerFlag();
}

void EditorTest::TearDown() {
    // Works on a copy, because destroying a dialog can change the list of open ones.
    std::vector<CVokCheckDlg*> open(CVokCheckDlg::OpenDialogs());
    for (CVokCheckDlg* dlg : open) {
        dlg->DestroyWindow();
    }
    if (CVokDoc* doc = Doc()) {
        // Unsaved edits would otherwise raise the save question while closing.
        doc->SetModifiedFlag(FALSE);
    }
    TheEditorApp().CloseAllDocuments(FALSE);
    Pump();
    // Released after the documents are closed and the events have run, so a box shown on the way
    // out still goes to the seams.
    m_scope.reset();
    VokExpectSourceTreeUnchanged(m_sourceTree);
}

CVokMainFrame* EditorTest::Frame() const {
    return dynamic_cast<CVokMainFrame*>(AfxGetMainWnd());
}

CVokTreeView* EditorTest::Tree() const {
    return Frame() != nullptr ? dynamic_cast<CVokTreeView*>(Frame()->GetTreeView()) : nullptr;
}

CVokDoc* EditorTest::Doc() const {
    return Frame() != nullptr ? dynamic_cast<CVokDoc*>(Frame()->GetActiveDocument()) : nullptr;
}

CString EditorTest::StatusText() const {
    return Frame()->GetStatusBar()->GetPaneText(0);
}

CString EditorTest::Title() const {
    CString title;
    Frame()->GetWindowText(title);
    return title;
}

// Null when the file was refused or the open was cancelled.
CVokDoc* EditorTest::Open(const std::string& path) {
    CDocument* doc = TheEditorApp().OpenDocumentFile(path.c_str());
    Pump();
    return dynamic_cast<CVokDoc*>(doc);
}

CVokDoc* EditorTest::NewDocument() {
    TheEditorApp().OnFileNew();
    Pump();
    return Doc();
}

std::string EditorTest::Path(const std::string& name) const {
    return m_dir.filePath(QString::fromStdString(name)).toStdString();
}

// Binary mode keeps line ends and NUL bytes as given. The stream is a temporary, so the file is
// flushed and closed before the path is returned.
std::string EditorTest::WriteFile(const std::string& name, const std::string& text) const {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Tests work on a copy so that the source tree stays unchanged. A second call in the same test
// returns the same copy, with whatever was saved to it since.
std::string EditorTest::Example(const char* name) const {
    const std::string copy = Path(std::string("examples/") + name);
    if (!QFileInfo::exists(QString::fromStdString(copy))) {
        QDir(m_dir.path()).mkpath("examples");
        QFile::copy(QString::fromStdString(std::string(VOK_SOURCE_DIR) + "/examples/" + name),
                    QString::fromStdString(copy));
    }
    return copy;
}

// A missing file reads as empty text, the same as an empty one.
std::string EditorTest::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<CString> EditorTest::Labels(HTREEITEM parent) const {
    std::vector<CString> labels;
    for (HTREEITEM child = Ctrl().GetChildItem(parent); child != nullptr;
         child = Ctrl().GetNextSiblingItem(child)) {
        labels.push_back(Ctrl().GetItemText(child));
    }
    return labels;
}

HTREEITEM EditorTest::Item(const std::string& path) const {
    return VokFindTreeItem(Ctrl(), path);
}

// A failed assertion here leaves this helper, not the calling test, which goes on with the old
// selection.
void EditorTest::Select(const std::string& path) {
    HTREEITEM item = Item(path);
    ASSERT_NE(item, nullptr) << path;
    ASSERT_TRUE(Ctrl().SelectItem(item));
    Pump();
}

QWidget* EditorTest::TreeWidget() const {
    return Ctrl().GetTreeWidget();
}

// Climbs from the selected item and stops below the root: Header first, then B in front of it,
// giving B/Header. It is empty when the root or nothing is selected.
std::string EditorTest::Selection() const {
    std::string path;
    for (HTREEITEM item = Ctrl().GetSelectedItem();
         item != nullptr && Ctrl().GetParentItem(item) != nullptr;
         item = Ctrl().GetParentItem(item)) {
        path = std::string(Ctrl().GetItemText(item)) + (path.empty() ? "" : "/") + path;
    }
    return path;
}

void EditorTest::Command(UINT nID) {
    Frame()->SendMessage(WM_COMMAND, nID, 0);
    Pump();
}

void EditorTest::TypeRename(const char* text, bool cancel) {
    QWidget* tree = TreeWidget();
    // The key reaches the tree as a user's would, so the window must be active and the tree
    // focused first.
    tree->window()->activateWindow();
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F2);
    Pump();
    QLineEdit* editor = Ctrl().GetTreeWidget()->Editor();
    ASSERT_NE(editor, nullptr) << "F2 started no label edit";
    // Selects the old label, so the typed text replaces it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QString::fromUtf8(text));
    QTest::keyClick(editor, cancel ? Qt::Key_Escape : Qt::Key_Return);
    Pump();
}

void EditorTest::Pump() {
    // Handling events can post new ones, which a further pass picks up. The fixed count keeps
    // events that renew themselves from looping for ever.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}

void EditorTest::Picture(CWnd* wnd, const char* name) {
    const char* folder = std::getenv("VOK_TEST_PICTURES");
    // Pictures are saved on request: without the environment variable this does nothing.
    if (folder == nullptr || wnd == nullptr || wnd->GetQWidget() == nullptr) {
        return;
    }
    Pump();
    wnd->GetQWidget()->grab().save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
}

// The newest window is last in the list; null when none is open.
CVokCheckDlg* EditorTest::LastResults() {
    const auto& open = CVokCheckDlg::OpenDialogs();
    return open.empty() ? nullptr : open.back();
}
