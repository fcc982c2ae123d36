#include "editor/editor_app.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

#include "afx/ui/qt_text.h"
#include "afx/ui/services.h"
#include "editor/host_resources.h"
#include "editor/recovery_start.h"
#include "editor/tool_bar_icons.h"
#include "editor/window_placement.h"
#include "vok/check/check_dlg.h"
#include "vok/grids/header_global_props_ctrl.h"
#include "vok/grids/header_injected_props_ctrl.h"
#include "vok/grids/header_key_props_ctrl.h"
#include "vok/grids/props_ctrl.h"
#include "vok/grids/row_added_props_ctrl.h"
#include "vok/grids/row_part_rows_ctrl.h"
#include "vok/grids/row_props_ctrl.h"
#include "vok/model/vok_doc.h"
#include "vok/resources/resource.h"
#include "vok/views/file_guard.h"
#include "vok/views/main_frame.h"
#include "vok/views/tree_view.h"
#include "vok/views/vok_view.h"

// Rename is handled by the application, which passes it on to the tree of the main window.
BEGIN_MESSAGE_MAP(CVokEditorApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_VOK_RENAME, OnRename)
ON_UPDATE_COMMAND_UI(ID_VOK_RENAME, OnUpdateRename)
END_MESSAGE_MAP()

namespace {

// Null comes back for a missing window or one of another class, so callers may pass m_pMainWnd
// unchecked but must test the result.
CVokTreeView* treeOf(CWnd* main) {
    auto* frame = dynamic_cast<CVokMainFrame*>(main);
    return frame != nullptr ? dynamic_cast<CVokTreeView*>(frame->GetTreeView()) : nullptr;
}

// The child of parent labelled name, or null.
HTREEITEM childNamed(CTreeCtrl& tree, HTREEITEM parent, const CString& name) {
    // Looks at direct children only; among equal labels the first one wins.
    for (HTREEITEM child = tree.GetChildItem(parent); child != nullptr;
         child = tree.GetNextSiblingItem(child)) {
        if (tree.GetItemText(child) == name) {
            return child;
        }
    }
    return nullptr;
}

} // namespace

// Walks one level per name. "A/Part Rows/R/1" takes "A" at depth 0, "Part Rows" at depth 1 and
// then "R/1" whole. An empty path gives the root item, and a name that is not found ends the walk
// with null.
HTREEITEM VokFindTreeItem(CTreeCtrl& tree, const std::string& path) {
    HTREEITEM item = tree.GetRootItem();
    std::string rest = path;
    int depth = 0;
    while (item != nullptr && !rest.empty()) {
        // A row name may hold slashes: below "Part Rows" the rest is one name.
        const size_t slash = depth < 2 ? rest.find('/') : std::string::npos;
        const std::string name = rest.substr(0, slash);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
        item = childNamed(tree, item, name.c_str());
        ++depth;
    }
    return item;
}

// The tool bar's icons come from the XDG data folders then.
void VokUseIconTheme() {
    // A theme the desktop has chosen is kept. hicolor is only the common fallback theme, so it
    // counts as none.
    if (!QIcon::themeName().isEmpty() && QIcon::themeName() != "hicolor") {
        return;
    }
    QStringList paths = QIcon::themeSearchPaths();
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    // An empty variable is treated like an unset one and gets the two standard folders.
    const QString dirs = dataDirs != nullptr && *dataDirs != '\0' ? QString::fromLocal8Bit(dataDirs)
                                                                  : "/usr/local/share:/usr/share";
    for (const QString& dir : dirs.split(':', Qt::SkipEmptyParts)) {
        // Appended after Qt's own search paths, so those keep precedence; "/usr/share" adds
        // "/usr/share/icons".
        paths << dir + "/icons";
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName("Adwaita");
    QIcon::setFallbackThemeName("hicolor");
}

CVokEditorApp::CVokEditorApp(const VokEditorOptions& options)
    : CWinApp("Vok"), m_options(options) {}

void CVokEditorApp::InitEditor() {
    VokUseIconTheme();
    AfxSetToolBarIconProvider(&VokToolBarIcon);
    // The menus, strings and tool bar are found by ID in this table, so it must be in place before
    // the document template builds a frame from IDR_VOK_MAINFRAME.
    AfxSetModuleResources(AfxGetHostModule(), &VokHostResources());
    // Dialog templates create the grids by window class name.
    CVokPropsCtrl::RegisterClass();
    CVokHeaderKeyPropsCtrl::RegisterClass();
    CVokHeaderInjectedPropsCtrl::RegisterClass();
    CVokHeaderGlobalPropsCtrl::RegisterClass();
    CVokRowPartRowsCtrl::RegisterClass();
    CVokRowAddedPropsCtrl::RegisterClass();
    CVokRowPropsCtrl::RegisterClass();
    // The key comes first because loading the settings reads from the place it names, including
    // the list of up to six recent files.
    SetRegistryKey("Vok");
    LoadStdProfileSettings(6);
    // The application owns the template from here on. A single document template holds one
    // document at a time.
    AddDocTemplate(new CSingleDocTemplate(IDR_VOK_MAINFRAME, RUNTIME_CLASS(CVokDoc),
                                          RUNTIME_CLASS(CVokMainFrame), RUNTIME_CLASS(CVokView)));
}

BOOL CVokEditorApp::InitInstance() {
    if (!m_options.project.empty()) {
        std::ifstream project(m_options.project, std::ios::binary);
        if (!project || std::filesystem::is_directory(m_options.project)) {
            std::fprintf(stderr, "vok: cannot read the project file '%s'\n",
                         m_options.project.c_str());
            m_nResult = 2;
            return FALSE;
        }
    }
    InitEditor();
    const bool opened =
        !m_options.file.empty() && OpenDocumentFile(m_options.file.c_str()) != nullptr;
    if (!opened) {
        // A file that cannot be opened leaves its results dialog over a new table.
        OnFileNew();
    }
    if (m_pMainWnd == nullptr) {
        std::fputs("vok: the editor window could not be created\n", stderr);
        m_nResult = 1;
        return FALSE;
    }
    // A picture has the same size every time; the window a user sees comes back where it was.
    if (auto* frame = dynamic_cast<CVokMainFrame*>(m_pMainWnd);
        frame != nullptr && m_options.screenshot.empty()) {
        VokRestoreWindowPlacement(*this, *frame);
    }
    ShowMainWindow();
    if (!VokOpenOtherWindows(m_options, AfxFromQString(QCoreApplication::applicationFilePath()))) {
        std::fputs("vok: a window for another file could not be started\n", stderr);
    }
    // A file given to open has been offered its own recovery copy already.
    if (m_options.file.empty()) {
        VokOfferRecoveryAtStart(*this);
    }
    if (!m_options.screenshot.empty()) {
        BOOL ok = TakeScreenshot();
        if (!m_options.file.empty() && !opened) {
            // The picture does not show the results window of a refused file: its lines go
            // with the message.
            for (CVokCheckDlg* dlg : CVokCheckDlg::OpenDialogs()) {
                for (const CString& line : dlg->GetLines()) {
                    std::fprintf(stderr, "%s\n", line.GetString());
                }
            }
            std::fprintf(stderr, "vok: '%s' could not be opened\n", m_options.file.c_str());
            ok = FALSE;
        }
        m_nResult = ok ? 0 : 1;
        return FALSE;
    }
    return TRUE;
}

// The base class makes the document, which has no project until the second call.
void CVokEditorApp::OnFileNew() {
    CWinApp::OnFileNew();
    SupplyProjectToDocuments();
}

CDocument* CVokEditorApp::OpenDocumentFile(LPCTSTR lpszFileName) {
    CDocument* doc = CWinApp::OpenDocumentFile(lpszFileName);
    // Also after a refused file: the editor goes on with the document it had.
    SupplyProjectToDocuments();
    return doc;
}

void CVokEditorApp::SetProjectFile(const std::string& path) {
    m_options.project = path;
    SupplyProjectToDocuments();
}

void CVokEditorApp::ForEachDocument(const std::function<void(CVokDoc&)>& fn) {
    for (POSITION pos = GetFirstDocTemplatePosition(); pos != nullptr;) {
        CDocTemplate* docTemplate = GetNextDocTemplate(pos);
        for (POSITION at = docTemplate->GetFirstDocPosition(); at != nullptr;) {
            if (auto* doc = dynamic_cast<CVokDoc*>(docTemplate->GetNextDoc(at))) {
                fn(*doc);
            }
        }
    }
}

void CVokEditorApp::SupplyProjectToDocuments() {
    ForEachDocument([this](CVokDoc& doc) { SupplyProject(doc); });
}

void CVokEditorApp::SupplyProject(CVokDoc& doc) {
    if (m_options.project.empty()) {
        return;
    }
    doc.m_strProjectFile = m_options.project.c_str();
    doc.m_bProjectFile = 1;
    // This runs again after later opens, and a document that already has its project object keeps
    // it.
    if (doc.m_pProject == nullptr) {
        doc.m_pProject = new CBackEndProject(doc.m_strProjectFile);
    }
}

// Needs a main window; InitInstance has checked for one before it calls this.
void CVokEditorApp::ShowMainWindow() {
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    // Handed to the main window, a window manager keeps them above it even though it maps the
    // main window after them.
    for (CVokCheckDlg* dlg : CVokCheckDlg::OpenDialogs()) {
        // Dialogs that are hidden stay hidden.
        if (dlg->IsWindowVisible()) {
            dlg->ShowInFront();
        }
    }
}

void CVokEditorApp::CloseAllDocuments(BOOL bEndSession) {
    // Only the closing main window asks without ending the session.
    if (m_bEndWithWindow && !bEndSession && m_pMainWnd != nullptr) {
        if (auto* frame = dynamic_cast<CVokMainFrame*>(m_pMainWnd)) {
            VokSaveWindowPlacement(*this, *frame);
        }
        m_pMainWnd->ShowWindow(SW_HIDE);
        // The user has saved or discarded the changes: their recovery copies go.
        ForEachDocument([](CVokDoc& doc) { VokFileGuardOf(doc).RemoveRecoveryCopy(); });
        CWinApp::ExitInstance();
        std::fflush(nullptr);
        std::_Exit(0);
    }
    CWinApp::CloseAllDocuments(bEndSession);
}

// Passing TRUE avoids the early exit in CloseAllDocuments, so this path closes the documents in
// the ordinary way.
int CVokEditorApp::ExitInstance() {
    VokLeaveTablesAtExit();
    // Windows go before the Qt application that owns their widgets.
    CloseAllDocuments(TRUE);
    return CWinApp::ExitInstance();
}

// Returns TRUE only if the picture was written and the item asked for, if any, was found.
BOOL CVokEditorApp::TakeScreenshot() {
    BOOL selected = TRUE;
    if (!m_options.select.empty()) {
        CVokTreeView* view = treeOf(m_pMainWnd);
        CTreeCtrl* tree = view != nullptr ? &view->GetTreeCtrl() : nullptr;
        HTREEITEM item = tree != nullptr ? VokFindTreeItem(*tree, m_options.select) : nullptr;
        if (item == nullptr) {
            // The picture is still taken, of the window as it is.
            std::fprintf(stderr, "vok: no tree item '%s'\n", m_options.select.c_str());
            selected = FALSE;
        } else {
            // Every ancestor is opened up to the top, since an item under a closed branch would
            // not show.
            for (HTREEITEM up = tree->GetParentItem(item); up != nullptr;
                 up = tree->GetParentItem(up)) {
                tree->Expand(up, TVE_EXPAND);
            }
            tree->SelectItem(item);
            // The picture shows what the selected item holds.
            tree->Expand(item, TVE_EXPAND);
            tree->EnsureVisible(item);
        }
    }
    QWidget* window = m_pMainWnd->GetQWidget();
    // No message loop runs yet during start-up, so a few rounds by hand let pending layout,
    // painting and idle updates finish before the picture is taken.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        OnIdle(i);
    }
    // Renders the main window with its child widgets, not the separate dialogs above it.
    const QPixmap picture = window->grab();
    if (picture.isNull() || !picture.save(QString::fromStdString(m_options.screenshot), "PNG")) {
        std::fprintf(stderr, "vok: cannot write '%s'\n", m_options.screenshot.c_str());
        return FALSE;
    }
    // With an unknown item the file is written all the same, but the run ends with status 1.
    return selected;
}

void CVokEditorApp::OnAppAbout() {
    AfxMessageBox("Vok " VOK_VERSION "\nAn editor for part tables.", MB_OK | MB_ICONINFORMATION);
}

void CVokEditorApp::OnRename() {
    if (CVokTreeView* view = treeOf(m_pMainWnd)) {
        CTreeCtrl& tree = view->GetTreeCtrl();
        if (HTREEITEM item = tree.GetSelectedItem()) {
            tree.EditLabel(item);
        }
    }
}

void CVokEditorApp::OnUpdateRename(CCmdUI* pCmdUI) {
    CVokTreeView* view = treeOf(m_pMainWnd);
    auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    // A selected item is not enough: the tree must also be the frame's active view.
    pCmdUI->Enable(view != nullptr && frame != nullptr && frame->GetActiveView() == view &&
                   view->GetTreeCtrl().GetSelectedItem() != nullptr);
}

bool VokOpenOtherWindows(const VokEditorOptions& options, const CString& exe) {
    bool ok = true;
    for (const std::string& file : options.moreFiles) {
        std::vector<CString> argv{exe};
        if (!options.project.empty()) {
            argv.emplace_back("--project");
            argv.emplace_back(options.project.c_str());
        }
        argv.emplace_back(file.c_str());
        ok = AfxStartProcess(argv, TRUE) != FALSE && ok;
    }
    return ok;
}

int VokRunEditor(int argc, char** argv, const VokEditorOptions& options) {
    // A picture needs no screen: without a display the offscreen platform renders it.
    if (!options.screenshot.empty() && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr && std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // A picture run reads the user's settings but writes only a copy of them, so that the file
    // it opens does not join the recent files.
    std::unique_ptr<QTemporaryDir> settingsCopy;
    if (!options.screenshot.empty()) {
        // Nobody is there to answer a message box.
        AfxSetUnattended(TRUE);
        settingsCopy = std::make_unique<QTemporaryDir>();
        const QString copy = settingsCopy->filePath(QStringLiteral("registry.ini"));
        QFile::copy(AfxToQString(AfxGetRegistryStore()), copy);
        AfxSetRegistryStore(AfxFromQString(copy));
    }
    CVokEditorApp app(options);
    app.m_bEndWithWindow = options.screenshot.empty();
    // A picture run must not take (and, ending, remove) a recovery copy of the user's.
    CVokFileGuard::Enable(options.screenshot.empty());
    const int status = AfxWinMain(argc, argv);
    if (settingsCopy != nullptr) {
        AfxSetRegistryStore(CString());
    }
    // A picture ends the start-up on purpose; its own result is the exit status.
    return options.screenshot.empty() && app.m_nResult == 0 ? status : app.m_nResult;
}
