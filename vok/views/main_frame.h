#pragma once

#include <functional>

#include "vok/model/doc_services.h"
#include "vok/views/afx_views.h"
#include "vok/views/find_bar.h"

class CVokFormView;
class QObject;
struct CVokUndoPlace;
struct CVokUndoStepData;

// The editor window: tool bar, status bar and a static splitter with the tree on the left and
// the form of the tree's selection on the right. It also owns the Check, context menu and help
// commands and builds the window title. It is the window its document is shown in.
class CVokMainFrame : public CFrameWnd, public CVokDocWindow {
    DECLARE_DYNCREATE(CVokMainFrame)
protected:
    CVokMainFrame();

public:
    ~CVokMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    // New Part works from anywhere in the window: what the usual route leaves unhandled goes to
    // the tree. Every other command stays with the view that has the keyboard.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    virtual CView* GetTreeView();
    void ChangeTitle() override;
    void EndOpenCellEdit() override;
    void ShowDocumentFile(const CString& fileName, const char* status) override;
    // The title's mark follows the table's modified state, and "File saved" goes at the next
    // change.
    void OnDocumentModified(CDocument* pDoc) override;

    // The form numbers of SwitchToForm and GetFormClass.
    enum { formEmpty = 0, formHeader = 1, formPartRows = 2, formRowProperties = 3 };
    // Makes form nForm the right pane.
    CVokFormView* SwitchToForm(int nForm);
    CStatusBar* GetStatusBar() { return &m_wndStatusBar; }
    const CSplitterWnd* GetSplitterWnd() const { return &m_wndSplitter; }
    CSplitterWnd* GetSplitterWnd() { return &m_wndSplitter; }
    CToolBar* GetToolBar() { return &m_wndToolBar; }
    CVokFindBar* GetFindBar() { return &m_findBar; }

    // The help code of the manual's contents, the one code lmanWinHelp answers.
    static constexpr DWORD kHelpContents = 11;
    void lmanWinHelp(DWORD dwData);

    // The view classes of the four forms, by form number.
    static CRuntimeClass* GetFormClass(int nForm);

    // Where the user is now, for the undo history: the tree's selection and the form's current
    // grid cell.
    void CaptureUndoPlace(CVokUndoPlace& place) override;
    // The tree and the visible form follow what a user action changed, from the step's
    // description.
    void ShowEditStep(const CVokUndoStepData& step) override;

    // Shows a status text that describes a state ("match 3 of 9"): once still() says the state
    // is gone, the text goes at the next idle time or CheckStateText, unless another text took
    // its place meanwhile.
    void ShowStateText(const CString& text, std::function<bool()> still);
    void CheckStateText();
    // Ends an open label or cell edit, so that what was typed becomes a step of its own first.
    void EndOpenEdits();
    // Shows a step just made outside the views (a replacement) as a redo of it is shown: the
    // tree's labels follow and the form shows the table as it is.
    void ShowMadeStep(const CVokUndoStepData& step);

protected:
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CSplitterWnd m_wndSplitter;
    CVokFindBar m_findBar{*this};

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnFind();
    void OnReplace();
    void OnFindNext();
    void OnFindPrevious();
    void OnContextMenu(CWnd* pWnd, CPoint point);
    void OnCheck();
    void OnUpdateHelp(CCmdUI* pCmdUI);
    void OnHelp();
    void OnHelpTutorial();
    void OnHelpManuals();
    void OnHelpWebResSource();
    void OnHelpWebResEdu();
    void OnHelpWebResPcb();
    void OnContextHelp();
    void OnHelpIndex();
    void OnEditUndo();
    void OnEditRedo();
    void OnUpdateEditUndo(CCmdUI* pCmdUI);
    void OnUpdateEditRedo(CCmdUI* pCmdUI);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);

private:
    friend class CVokMainFrameTestAccess;

    void StartLibryx(char* book, char* topic);
    void InitLibryx();
    void StartWebBrowser(const char* address);
    int RegisterBrowser(CString path);
    int GetRegisteredBrowser(CString& path);
    // The address of web page setting pszEntry, or the manual page of tag pszDefaultTag.
    CString WebAddress(const char* pszEntry, const char* pszDefaultTag);
    // Undo (bRedo FALSE) or redo one step of the active document and show its result.
    void UndoRedo(BOOL bRedo);
    // Puts the current cell of the visible form where step changed the table.
    void ShowChangedCell(const CVokUndoStepData& step, const CVokUndoPlace& place);

    // Closes the implicit undo step at each user input.
    QObject* m_pInputFilter = nullptr;
    CString m_strStateText;
    std::function<bool()> m_stateStill;

    DECLARE_MESSAGE_MAP()
};

// Sets the view class of form 1, 2 or 3; a form without one shows the empty form.
void VokSetFormClass(int nForm, CRuntimeClass* pClass);

// The registry key of the editor's settings (web addresses, tutorial viewer).
extern const char* const kVokSettingsKey;
// Test seam: forgets that the documentation server was started.
void VokResetHelpServerFlag();
