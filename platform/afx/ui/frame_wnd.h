#pragma once

#include <vector>

#include "afx/ui/wnd.h"

class CControlBar;
class CDocument;
class CView;
class QMainWindow;
struct CCreateContext;

// Frame window styles.
inline constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
inline constexpr DWORD FWS_PREFIXTITLE = 0x00004000;
inline constexpr DWORD FWS_SNAPTOBARS = 0x00002000;

// The default style of a view made by a frame.
inline constexpr DWORD AFX_WS_DEFAULT_VIEW = WS_CHILD | WS_VISIBLE | WS_BORDER;

// A main window on a Qt main window: menu bar, control bars docked around the client area, and
// the pane AFX_IDW_PANE_FIRST filling the rest. It routes commands to the active view (which
// passes them to its document), then to itself, then to the application.
class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the window with the menu, accelerators and title of resource nIDResource.
    virtual BOOL LoadFrame(UINT nIDResource,
                           DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, UINT nIDMenu = 0,
                DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);

    CFrameWnd* AsFrameWnd() override { return this; }
    BOOL IsFrameWnd() const override { return TRUE; }

    virtual CDocument* GetActiveDocument();
    CView* GetActiveView() const { return m_pViewActive; }
    // bNotify tells the views (OnActivateView) and gives the new view the focus.
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CFrameWnd* GetActiveFrame() { return this; }

    virtual void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    virtual void ActivateFrame(int nCmdShow = -1);
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    // The modified flag of pDoc, a document of this frame, has changed; the title's mark follows.
    virtual void OnDocumentModified(CDocument* pDoc);
    void UpdateFrameTitleForDocument(LPCTSTR lpszDocName);
    void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle; }
    const CString& GetTitle() const { return m_strTitle; }
    virtual void RecalcLayout(BOOL bNotify = TRUE);

    // The first pane of the status bar.
    void SetMessageText(LPCTSTR lpszText);
    void SetMessageText(UINT nID);
    CWnd* GetMessageBar();
    // The prompt of a command: the part of string nID before its line feed.
    virtual void GetMessageString(UINT nID, CString& rMessage) const;

    void EnableDocking(DWORD dwDockStyle);
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    CControlBar* GetControlBar(UINT nID);

    HMENU GetMenu() const { return m_hMenuDefault; }
    BOOL LoadAccelTable(UINT nIDResource);
    // Runs the command-update handlers of every menu item, tool bar button and indicator.
    void UpdateCommandUI();

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void PostNcDestroy() override;

    QMainWindow* GetMainWindow() const;

    static const CRect rectDefault;
    BOOL m_bAutoDelete = TRUE;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnClose();
    void OnSize(UINT nType, int cx, int cy);
    void OnDropFiles(HDROP hDropInfo);
    void OnSetFocus(CWnd* pOldWnd);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);

    CView* m_pViewActive = nullptr;
    CString m_strTitle;
    UINT m_nIDHelp = 0;
    HMENU m_hMenuDefault = nullptr;
    HACCEL m_hAccelTable = nullptr;
    DWORD m_dwDockStyle = 0;

private:
    friend class CControlBar;
    void AddControlBar(CControlBar* pBar);
    void RemoveControlBar(CControlBar* pBar);
    void InstallMenuBar();
    std::vector<CControlBar*> m_controlBars;

    DECLARE_MESSAGE_MAP()
};
