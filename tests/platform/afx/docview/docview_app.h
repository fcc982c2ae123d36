#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "afx/ui/afxwin.h"
#include "afx/ui/doc_manager.h"
#include "afx/ui/doc_template.h"
#include "afx/ui/document.h"
#include "afx/ui/form_view.h"
#include "afx/ui/frame_wnd.h"
#include "afx/ui/menu.h"
#include "afx/ui/splitter_wnd.h"
#include "afx/ui/status_bar.h"
#include "afx/ui/test_seams.h"
#include "afx/ui/tool_bar.h"
#include "afx/ui/tree_view.h"

// A small document/view program of its own: a document holding a list of names, a tree of the
// names on the left and a form on the right of a static splitter (the summary form for the root,
// the name form for a name, switched by control id), a tool bar, a status bar and a context menu.

inline constexpr UINT IDR_MAINFRAME = 128;
inline constexpr UINT IDR_CONTEXT = 129;
inline constexpr UINT IDD_SUMMARY_FORM = 200;
inline constexpr UINT IDD_NAME_FORM = 201;
inline constexpr int IDC_COUNT = 1001;
inline constexpr int IDC_NAME = 1002;
inline constexpr int IDC_APPLY = 1003;
inline constexpr UINT ID_NAME_ADD = 32801;
inline constexpr UINT ID_NAME_DELETE = 32802;
inline constexpr UINT ID_SHOUT = 32803;
inline constexpr UINT ID_NOBODY = 32804;

// Update hints of the names document.
inline constexpr LPARAM kHintNameAdded = 1;
inline constexpr LPARAM kHintNameRenamed = 2;
inline constexpr LPARAM kHintNameDeleted = 3;

// Forms shown by SwitchToForm.
inline constexpr int kSummaryForm = 1;
inline constexpr int kNameForm = 2;

// What happened, in order, for the tests to compare.
struct CEventLog {
    std::vector<std::string> events;
    void Add(std::string s) { events.push_back(std::move(s)); }
    int Count(const std::string& s) const;
    void Clear() { events.clear(); }
};
CEventLog& TheLog();

class CNamesDoc : public CDocument {
    DECLARE_DYNCREATE(CNamesDoc)
public:
    std::vector<CString> m_names;
    int m_nLastIndex = -1; // the name a hint is about

    void DeleteContents() override;
    void Serialize(CArchive& ar) override;
    // A file with a line starting with '!' is refused after it has been read, the way a
    // document refuses a file its reader rejects.
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;

protected:
    CNamesDoc() = default;
    void OnNameAdd();

    DECLARE_MESSAGE_MAP()
};

class CNamesTreeView : public CTreeView {
    DECLARE_DYNCREATE(CNamesTreeView)
public:
    CNamesDoc* GetDocument() const { return static_cast<CNamesDoc*>(m_pDocument); }
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    int Level(HTREEITEM hItem) const;
    int IndexOf(HTREEITEM hItem) const;

    int m_nInitialUpdates = 0;
    int m_nUpdates = 0;
    std::vector<std::pair<HTREEITEM, HTREEITEM>> m_selChanges; // (old, new)
    // The modified flag of the edit control as the end notification saw it.
    BOOL m_bEditModified = FALSE;

protected:
    CNamesTreeView() = default;
    void OnSelchanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBeginlabeledit(NMHDR* pNMHDR, LRESULT* pResult);
    void OnEndlabeledit(NMHDR* pNMHDR, LRESULT* pResult);
    void OnShout();
    void OnNameDelete();
    void OnUpdateNameDelete(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()
};

// The first occupant of the right pane; replaced by a form for good.
class CBlankView : public CView {
    DECLARE_DYNCREATE(CBlankView)
public:
    void OnDraw(CDC* pDC) override;
    void OnInitialUpdate() override;
    int m_nInitialUpdates = 0;

protected:
    CBlankView() = default;
};

class CTestFormView : public CFormView {
    DECLARE_DYNAMIC(CTestFormView)
public:
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    virtual void Refresh() {}
    int m_nInitialUpdates = 0;
    int m_nUpdates = 0;

protected:
    explicit CTestFormView(UINT nIDTemplate) : CFormView(nIDTemplate) {}
};

class CSummaryFormView : public CTestFormView {
    DECLARE_DYNCREATE(CSummaryFormView)
public:
    void Refresh() override;

protected:
    CSummaryFormView() : CTestFormView(IDD_SUMMARY_FORM) {}
};

class CNameFormView : public CTestFormView {
    DECLARE_DYNCREATE(CNameFormView)
public:
    void Refresh() override;

protected:
    CNameFormView() : CTestFormView(IDD_NAME_FORM) {}
    void OnApply();

    DECLARE_MESSAGE_MAP()
};

class CTestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CTestFrame)
public:
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CSplitterWnd m_wndSplitter;

    // Shows form n (1 summary, 2 name) in the right pane, creating it on first use.
    CTestFormView* SwitchToForm(int n);
    CNamesTreeView* GetTreeView();

protected:
    CTestFrame() = default;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    void OnContextMenu(CWnd* pWnd, CPoint point);
    void OnShout();

    DECLARE_MESSAGE_MAP()
};

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("DocView Test") {}
    BOOL InitInstance() override;
    // The command line the application starts with (after the program name).
    std::vector<std::string> m_args;
};

// One test: a fresh application with its own registry store, seams that record and answer,
// started as a host's main() would start it (without running the event loop).
class DocViewTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the application; returns FALSE when InitInstance fails.
    BOOL Start(std::vector<std::string> args = {});
    CTestFrame* Frame() const;
    CNamesTreeView* Tree() const;
    CNamesDoc* Doc() const;
    void Command(UINT nID);
    CString WriteNames(const char* fileName, const std::vector<const char*>& names) const;
    std::string ReadFile(const CString& path) const;
    void Idle();

    QTemporaryDir m_dir;
    CAfxRecordingSeams m_seams;
    std::unique_ptr<CAfxSeamsScope> m_scope;
    std::unique_ptr<CTestApp> m_app;
    std::vector<char*> m_argv;
    std::vector<std::string> m_argStore;
};

void InstallDocViewResources();
