#pragma once

#include <functional>
#include <string>
#include <vector>

#include "editor/editor_options.h"
#include "services/back_end.h"
#include "vok/physprops/back_end_host.h"
#include "vok/views/afx_views.h"

// Starts an editor process for each of options.moreFiles, with the same project file; exe is
// the editor's executable. FALSE when one could not be started.
bool VokOpenOtherWindows(const VokEditorOptions& options, const CString& exe);

// The editor host. Its name "Vok" (the title of its message boxes; letter case aside) is what
// makes the library act as the editor (window title, tree and status bar updates after open and
// save).
class CVokEditorApp : public CWinApp, public CVokBackEndHost {
public:
    explicit CVokEditorApp(const VokEditorOptions& options = {});

    // Resources, settings and the document template: everything before the first document.
    void InitEditor();
    BOOL InitInstance() override;
    int ExitInstance() override;
    void OnFileNew() override;
    CDocument* OpenDocumentFile(LPCTSTR lpszFileName) override;
    // With m_bEndWithWindow, closing the main window ends the process there and then: the
    // settings are written, the table is not freed (a large one takes seconds that nobody
    // waits for).
    void CloseAllDocuments(BOOL bEndSession) override;
    // Shows the main window; results dialogs already up (the load errors of a file given on
    // the command line, shown before the window existed) stay in front of it.
    void ShowMainWindow();

    // The back end's project file for every document from now on; empty for none.
    void SetProjectFile(const std::string& path);

    CBackEndToolManager* GetToolManager() override { return &m_toolManager; }
    void SupplyProject(CVokDoc& doc) override;

    int m_nResult = 0;
    // Set by the editor process only; tests leave it off, so that everything is freed and the
    // leak checks see it.
    BOOL m_bEndWithWindow = FALSE;

protected:
    void OnAppAbout();
    void OnRename();
    // Rename is the tree's: while a form is active, F2 belongs to the form's grids.
    void OnUpdateRename(CCmdUI* pCmdUI);

private:
    BOOL TakeScreenshot();
    void SupplyProjectToDocuments();
    void ForEachDocument(const std::function<void(CVokDoc&)>& fn);

    VokEditorOptions m_options;
    CBackEndToolManager m_toolManager;

    DECLARE_MESSAGE_MAP()
};

// The tree item at "PART", "PART/Header" or "PART/Part Rows/ROW" below the root, or null.
HTREEITEM VokFindTreeItem(CTreeCtrl& tree, const std::string& path);

// Without a desktop session Qt knows no icon theme; this selects the desktop's standard one.
void VokUseIconTheme();

// Runs the editor window; returns the process's exit status.
int VokRunEditor(int argc, char** argv, const VokEditorOptions& options);
