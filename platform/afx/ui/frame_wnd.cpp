/*
 * Implements the frame window around a document's views: creation from resources, menu bar, tool
 * bar docking, title, status text, command routing and closing. LoadFrame leads through Create to
 * OnCreate, which sets the client widget, installs the menu and creates the first pane, in that
 * order. Commands go to the active view, then the frame, then the application, so much depends on
 * m_pViewActive, which SetActiveView changes and OnDestroy clears. Many calls can end up
 * destroying the frame, which is why methods keep the window handle in a local and test it before
 * touching a member again.
 */
#include "afx/ui/frame_wnd.h"

#include <QAction>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusTipEvent>
#include <QToolBar>

#include "afx/ui/control_bar.h"
#include "afx/ui/create_context.h"
#include "afx/ui/doc_manager.h"
#include "afx/ui/document.h"
#include "afx/ui/menu.h"
#include "afx/ui/qt_text.h"
#include "afx/ui/resources.h"
#include "afx/ui/services.h"
#include "afx/ui/status_bar.h"
#include "afx/ui/tool_bar.h"
#include "afx/ui/tree_ctrl.h"
#include "afx/ui/view.h"
#include "afx/ui/win_app.h"
#include "afx/ui/window_internal.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_DROPFILES()
ON_WM_SETFOCUS()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
END_MESSAGE_MAP()

namespace {

constexpr int kUseDefault = static_cast<int>(0x80000000u);

// Gives nullptr for a widget with no CWnd attached as well as for a window that is not a frame, so
// events arriving early or late in a widget's life are ignored by the callers.
CFrameWnd* FrameOfWidget(const QWidget* w) {
    CWnd* pWnd = CWnd::FromHandlePermanent(AfxWindowFromWidget(w));
    return pWnd != nullptr ? pWnd->AsFrameWnd() : nullptr;
}

// The client area between the bars: the frame's pane fills it.
class CFrameClient : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        // Fetched before the layout, whose handlers may destroy the window; the handle can still
        // be tested afterwards.
        const HWND hWnd = AfxWindowFromWidget(this);
        if (CFrameWnd* pFrame = FrameOfWidget(this)) {
            pFrame->RecalcLayout();
        }
        if (::IsWindow(hWnd)) {
            AfxSendSizeIfChanged(hWnd);
        }
    }
};

// Status tips (tool bar buttons with fly-by help) become the frame's message text; an empty
// tip brings back the idle message.
class CFrameWidget : public QMainWindow {
public:
    CFrameWidget() {
        // Created here so that OnCreate finds a central widget to make the frame's client area.
        setCentralWidget(new CFrameClient(this));
        resize(800, 600);
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::StatusTip) {
            if (CFrameWnd* pFrame = FrameOfWidget(this)) {
                const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
                if (tip.isEmpty()) {
                    pFrame->SetMessageText(AFX_IDS_IDLEMESSAGE);
                } else {
                    pFrame->SetMessageText(AfxFromQString(tip));
                }
            }
            // Passing the event on would let QMainWindow show the tip in a status bar of its own.
            return true;
        }
        return QMainWindow::event(e);
    }
};

QWidget* CreateFrameWidget(const CREATESTRUCT&, QWidget*) {
    return new CFrameWidget;
}

LRESULT FrameWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
}

LPCTSTR FrameClassName() {
    // The initializer of the static runs once, so the class is registered on the first call and
    // later calls just return the name.
    static const char* const name = [] {
        WNDCLASS wc{};
        wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
        wc.lpfnWndProc = &FrameWndProc;
        wc.lpszClassName = "AfxFrameWnd";
        AfxRegisterWidgetClass(&wc, &CreateFrameWidget);
        return "AfxFrameWnd";
    }();
    return name;
}

// Searches depth first, but enters only children that carry the first pane's ID: a splitter with
// that ID is searched for its own first pane, while tool bars and other children are passed over.
CView* FindFirstPaneView(CWnd* pParent) {
    for (CWnd* pChild = pParent->GetWindow(GW_CHILD); pChild != nullptr;
         pChild = pChild->GetWindow(GW_HWNDNEXT)) {
        if (pChild->GetDlgCtrlID() == static_cast<int>(AFX_IDW_PANE_FIRST)) {
            if (auto* pView = DYNAMIC_DOWNCAST(CView, CWnd::FromHandlePermanent(pChild->m_hWnd))) {
                return pView;
            }
            if (CView* pInner = FindFirstPaneView(pChild)) {
                return pInner;
            }
        }
    }
    return nullptr;
}

} // namespace

const CRect CFrameWnd::rectDefault(kUseDefault, kUseDefault, 0, 0);

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() {
    // Create detached this handle from its CMenu, so the frame owns it. The local CMenu takes it
    // over and destroys the menu on leaving the block.
    if (m_hMenuDefault != nullptr) {
        CMenu menu;
        menu.Attach(m_hMenuDefault);
        m_hMenuDefault = nullptr;
    }
}

QMainWindow* CFrameWnd::GetMainWindow() const {
    return dynamic_cast<QMainWindow*>(GetQWidget());
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (cs.lpszClass == nullptr) {
        cs.lpszClass = FrameClassName();
    }
    // A frame that shows its document's name puts that name in front of its own title.
    if ((cs.style & FWS_ADDTOTITLE) != 0) {
        cs.style |= static_cast<LONG>(FWS_PREFIXTITLE);
    }
    return CWnd::PreCreateWindow(cs);
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                       const RECT& rect, CWnd* pParentWnd, UINT nIDMenu, DWORD dwExStyle,
                       CCreateContext* pContext) {
    m_strTitle = lpszWindowName != nullptr ? lpszWindowName : "";
    if (nIDMenu != 0) {
        CMenu menu;
        if (menu.LoadMenu(nIDMenu)) {
            // Detached so that the menu outlives the local CMenu. It has to be loaded before
            // CreateEx, because OnCreate runs inside that call and installs the menu bar from this
            // handle.
            m_hMenuDefault = menu.Detach();
        }
    }
    // rectDefault is a marker, compared as a whole, and its zero right and bottom are not taken as
    // a size. Any other rectangle is turned into position and size: (100, 50, 500, 350) gives 400
    // by 300 at (100, 50).
    const bool useDefault = CRect(rect) == rectDefault;
    const int x = useDefault ? kUseDefault : rect.left;
    const int y = useDefault ? kUseDefault : rect.top;
    const int cx = useDefault ? kUseDefault : rect.right - rect.left;
    const int cy = useDefault ? kUseDefault : rect.bottom - rect.top;
    if (!CreateEx(dwExStyle, lpszClassName, m_strTitle, dwStyle, x, y, cx, cy,
                  pParentWnd != nullptr ? pParentWnd->GetSafeHwnd() : nullptr, nullptr, pContext)) {
        return FALSE;
    }
    return TRUE;
}

// One ID names the title string, the menu and the accelerator table. A missing title falls back to
// the application name, and a missing menu or accelerator table does not make the call fail.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                          CCreateContext* pContext) {
    m_nIDHelp = nIDResource;
    CString title;
    if (title.LoadString(nIDResource)) {
        // Only the first line of the string is the title: "Editor\nParts" gives "Editor".
        const int nl = title.Find('\n');
        if (nl >= 0) {
            title = title.Left(nl);
        }
    }
    if (title.IsEmpty() && AfxGetAppName() != nullptr) {
        title = AfxGetAppName();
    }
    if (!Create(nullptr, title, dwDefaultStyle, rectDefault, pParentWnd, nIDResource, 0,
                pContext)) {
        return FALSE;
    }
    LoadAccelTable(nIDResource);
    DragAcceptFiles(TRUE);
    // With a context the update is left to InitialUpdateFrame, which sends the same message;
    // sending it here as well would initialize the views twice.
    if (pContext == nullptr) {
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    }
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(UINT nIDResource) {
    HINSTANCE hInst = AfxFindResourceHandle(nIDResource, RT_ACCELERATOR);
    // A null handle makes PreTranslateMessage skip accelerators altogether.
    m_hAccelTable = hInst != nullptr ? LoadAccelerators(hInst, nIDResource) : nullptr;
    return m_hAccelTable != nullptr;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (QMainWindow* mw = GetMainWindow()) {
        // Has to come before OnCreateClient, so that the pane is placed in the area between the
        // bars and not over the whole main window.
        SetClientWidget(mw->centralWidget());
    }
    if (CWnd::OnCreate(lpCreateStruct) == -1) {
        return -1;
    }
    InstallMenuBar();
    auto* pContext = static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams);
    if (!OnCreateClient(lpCreateStruct, pContext)) {
        // Returning -1 makes the window creation fail, and with it Create and LoadFrame.
        return -1;
    }
    RecalcLayout();
    return 0;
}

void CFrameWnd::InstallMenuBar() {
    QMainWindow* mw = GetMainWindow();
    QMenu* top = AfxGetMenuWidget(m_hMenuDefault);
    if (mw == nullptr || top == nullptr) {
        return;
    }
    QMenuBar* bar = mw->menuBar();
    // The handlers below capture the handle and not this: they look the frame up on each signal
    // and do nothing once it is gone.
    const HWND hWnd = m_hWnd;
    for (QAction* a : top->actions()) {
        // The bar shows the loaded menu's own actions, not copies, so the menu behind
        // m_hMenuDefault has to stay alive while the bar is in use.
        bar->addAction(a);
        QMenu* sub = a->menu();
        if (sub == nullptr) {
            continue;
        }
        QObject::connect(sub, &QMenu::aboutToShow, sub, [hWnd, sub] {
            AfxDispatchScope scope;
            auto* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(hWnd));
            if (pFrame == nullptr) {
                return;
            }
            // Item states are worked out each time the menu opens, so nothing has to refresh them
            // when the document or selection changes.
            AfxUpdateMenuCmdUI(sub, pFrame);
            if (auto* pManager = AfxGetStdDocManager()) {
                pManager->UpdateRecentFileMenu(sub);
            }
        });
        QObject::connect(sub, &QMenu::hovered, sub, [hWnd](QAction* item) {
            auto* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(hWnd));
            const UINT nID = AfxActionCommandId(item);
            // An ID of 0 means that the item has no command; the status text then stays as it is.
            if (pFrame != nullptr && nID != 0) {
                pFrame->SetMessageText(nID);
            }
        });
        QObject::connect(sub, &QMenu::aboutToHide, sub, [hWnd] {
            if (auto* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(hWnd))) {
                pFrame->SetMessageText(AFX_IDS_IDLEMESSAGE);
            }
        });
    }
    // QMenuBar also signals for items inside its menus, so this one connection serves the submenus
    // too. The message carries a zero lParam, by which OnCommand knows a menu command.
    QObject::connect(bar, &QMenuBar::triggered, bar, [hWnd](QAction* a) {
        const UINT nID = AfxActionCommandId(a);
        if (nID != 0) {
            // The command may close the frame, menu bar and all, while the bar is signalling.
            AfxDispatchScope scope;
            ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), 0), 0);
        }
    });
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    if (pContext != nullptr && pContext->m_pNewViewClass != nullptr) {
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    }
    // Without a view class the frame is still created, with an empty client area.
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
    if (pContext == nullptr || pContext->m_pNewViewClass == nullptr ||
        pContext->m_pNewViewClass->m_pfnCreateObject == nullptr) {
        return nullptr;
    }
    CObject* pObject = pContext->m_pNewViewClass->CreateObject();
    auto* pView = DYNAMIC_DOWNCAST(CWnd, pObject);
    if (pView == nullptr) {
        // An object that is no window has no other owner yet, so it is deleted here.
        delete pObject;
        return nullptr;
    }
    // The empty rectangle is enough for now: during frame creation OnCreate calls RecalcLayout
    // next, which fits the pane to the client area.
    if (!pView->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID,
                       pContext)) {
        return nullptr; // a view whose window went away has deleted itself
    }
    return pView;
}

CDocument* CFrameWnd::GetActiveDocument() {
    return m_pViewActive != nullptr ? m_pViewActive->GetDocument() : nullptr;
}

// With bNotify FALSE the views are not told of the switch; InitialUpdateFrame uses this to pick a
// view early and notify it once it is initialized. Setting the view that is already active does
// nothing.
void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
    CView* pViewOld = m_pViewActive;
    if (pViewNew == pViewOld) {
        return;
    }
    // No view is active while the old one is told, so that it cannot route to itself.
    m_pViewActive = nullptr;
    if (bNotify && pViewOld != nullptr) {
        pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
    }
    m_pViewActive = pViewNew;
    if (bNotify && pViewNew != nullptr) {
        pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
    }
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
    // Stays null when a view was active already, so only a view chosen here gets the activation
    // calls below. With bMakeVisible FALSE the choice is made, but no initial update or activation
    // follows.
    CView* pView = nullptr;
    if (GetActiveView() == nullptr) {
        pView = FindFirstPaneView(this);
        if (pView != nullptr) {
            SetActiveView(pView, FALSE);
        }
    }
    if (bMakeVisible) {
        const HWND hWnd = m_hWnd;
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
        // The initial updates run view code that may close the frame.
        if (!::IsWindow(hWnd)) {
            return;
        }
        // Asked again before each call, since the handlers in between may have made another view
        // active.
        if (pView != nullptr && GetActiveView() == pView) {
            pView->OnActivateFrame(0, this);
        }
        ActivateFrame(-1);
        if (pView != nullptr && GetActiveView() == pView) {
            pView->OnActivateView(TRUE, pView, pView);
        }
    }
    (void)pDoc;
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
    if (nCmdShow == -1) {
        // -1 lets the frame choose: a visible one is shown without activation by this call, a
        // hidden one is shown normally. Either way it is then raised and activated.
        nCmdShow = IsWindowVisible() ? SW_SHOWNA : SW_SHOW;
    }
    ShowWindow(nCmdShow);
    if (QWidget* w = GetQWidget()) {
        w->raise();
        w->activateWindow();
    }
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
    // Without this style the title belongs to whoever set it and is left alone.
    if ((GetStyle() & FWS_ADDTOTITLE) == 0) {
        return;
    }
    CDocument* pDoc = GetActiveDocument();
    if (bAddToTitle && pDoc != nullptr) {
        // A document without a title adds nothing; the title is left as someone else set it.
        if (!pDoc->GetTitle().IsEmpty()) {
            UpdateFrameTitleForDocument(pDoc->GetTitle());
        }
    } else {
        UpdateFrameTitleForDocument(nullptr);
    }
}

void CFrameWnd::OnDocumentModified(CDocument* pDoc) {
    // A null document counts as unmodified. The state is read from the document at this moment, so
    // callers must have stored the new flag first.
    AfxSetWindowModified(m_hWnd, pDoc != nullptr && pDoc->IsModified());
}

// With the frame title "Editor" and the document parts.ptf, the prefix style gives "parts.ptf -
// Editor" and otherwise "Editor - parts.ptf"; a null name leaves "Editor".
void CFrameWnd::UpdateFrameTitleForDocument(LPCTSTR lpszDocName) {
    CString text;
    if ((GetStyle() & FWS_PREFIXTITLE) != 0) {
        if (lpszDocName != nullptr) {
            text = CString(lpszDocName) + " - ";
        }
        text += m_strTitle;
    } else {
        text = m_strTitle;
        if (lpszDocName != nullptr) {
            text += CString(" - ") + lpszDocName;
        }
    }
    CString current;
    GetWindowText(current);
    // Several notifications can arrive for one change, so the window is touched only when the text
    // differs.
    if (current != text) {
        SetWindowText(text);
    }
}

void CFrameWnd::RecalcLayout(BOOL) {
    CWnd* pPane = GetDlgItem(static_cast<int>(AFX_IDW_PANE_FIRST));
    if (pPane == nullptr) {
        return;
    }
    CRect rc;
    GetClientRect(&rc);
    CRect now;
    pPane->GetWindowRect(&now);
    // The pane's rectangle comes in screen coordinates and has to be in client coordinates for the
    // comparison. Moving the pane only on a difference keeps the repeated calls from OnSize and
    // the client widget from resizing it again.
    ScreenToClient(&now);
    if (now != CRect(0, 0, rc.Width(), rc.Height())) {
        pPane->MoveWindow(0, 0, rc.Width(), rc.Height(), TRUE);
    }
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    RecalcLayout();
}

CWnd* CFrameWnd::GetMessageBar() {
    return GetDescendantWindow(static_cast<int>(AFX_IDW_STATUS_BAR), TRUE);
}

// The part before the newline is the status text: "Open a file\nOpen" gives "Open a file". An ID
// without a string gives empty text, except for the idle message, which falls back to "Ready".
void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const {
    rMessage.Empty();
    if (rMessage.LoadString(nID)) {
        const int nl = rMessage.Find('\n');
        if (nl >= 0) {
            rMessage = rMessage.Left(nl);
        }
    } else if (nID == AFX_IDS_IDLEMESSAGE) {
        rMessage = "Ready";
    }
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText) {
    // Without a status bar the text is dropped.
    if (CWnd* pBar = GetMessageBar()) {
        pBar->SetWindowText(lpszText);
    }
}

void CFrameWnd::SetMessageText(UINT nID) {
    CString message;
    GetMessageString(nID, message);
    SetMessageText(message);
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
    // A text in lParam takes precedence over the string ID in wParam. The pointer is read during
    // the call, so a temporary text needs a sent message, not a posted one.
    if (lParam != 0) {
        SetMessageText(reinterpret_cast<LPCTSTR>(lParam));
    } else {
        SetMessageText(static_cast<UINT>(wParam));
    }
    return 0;
}

// The list does not own the bars. A bar has to be removed before it is destroyed, or GetControlBar
// and UpdateCommandUI would call into a dead object.
void CFrameWnd::AddControlBar(CControlBar* pBar) {
    if (std::find(m_controlBars.begin(), m_controlBars.end(), pBar) == m_controlBars.end()) {
        m_controlBars.push_back(pBar);
    }
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar) {
    m_controlBars.erase(std::remove(m_controlBars.begin(), m_controlBars.end(), pBar),
                        m_controlBars.end());
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) {
    for (CControlBar* pBar : m_controlBars) {
        if (pBar->GetDlgCtrlID() == static_cast<int>(nID)) {
            return pBar;
        }
    }
    return nullptr;
}

void CFrameWnd::EnableDocking(DWORD dwDockStyle) {
    // Read when DockControlBar runs, so sides enabled later do not reach bars that are docked
    // already.
    m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY;
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT, LPCRECT) {
    QMainWindow* mw = GetMainWindow();
    auto* tb = dynamic_cast<QToolBar*>(pBar->GetQWidget());
    if (mw == nullptr || tb == nullptr) {
        return;
    }
    const DWORD align = pBar->GetBarStyle() & CBRS_ALIGN_ANY;
    Qt::ToolBarArea area = Qt::TopToolBarArea;
    // Top wins when several sides are set and also serves when none is; after it come bottom, left
    // and right.
    if ((align & CBRS_ALIGN_TOP) == 0) {
        if ((align & CBRS_ALIGN_BOTTOM) != 0) {
            area = Qt::BottomToolBarArea;
        } else if ((align & CBRS_ALIGN_LEFT) != 0) {
            area = Qt::LeftToolBarArea;
        } else if ((align & CBRS_ALIGN_RIGHT) != 0) {
            area = Qt::RightToolBarArea;
        }
    }
    Qt::ToolBarAreas allowed;
    // A side is open to the user only if both bar and frame allow it: a bar for any side in a
    // frame for top and bottom can be moved between those two.
    const DWORD dock = pBar->GetDockingStyle() & m_dwDockStyle;
    if ((dock & CBRS_ALIGN_TOP) != 0) {
        allowed |= Qt::TopToolBarArea;
    }
    if ((dock & CBRS_ALIGN_BOTTOM) != 0) {
        allowed |= Qt::BottomToolBarArea;
    }
    if ((dock & CBRS_ALIGN_LEFT) != 0) {
        allowed |= Qt::LeftToolBarArea;
    }
    if ((dock & CBRS_ALIGN_RIGHT) != 0) {
        allowed |= Qt::RightToolBarArea;
    }
    // With no side in common the bar is fixed: its present area is the only one allowed and it
    // cannot be moved.
    tb->setAllowedAreas(allowed == Qt::ToolBarAreas() ? Qt::ToolBarAreas(area) : allowed);
    tb->setMovable(allowed != Qt::ToolBarAreas());
    tb->setFloatable(false);
    mw->addToolBar(area, tb);
    tb->setVisible((pBar->GetStyle() & WS_VISIBLE) != 0);
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL) {
    pBar->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CFrameWnd::UpdateCommandUI() {
    const HWND hWnd = m_hWnd;
    // Update handlers may add or remove bars, so a copy is walked and each bar is looked up in the
    // live list before it is called. The frame is tested first because that list goes away with
    // it.
    std::vector<CControlBar*> bars = m_controlBars;
    for (CControlBar* pBar : bars) {
        if (!::IsWindow(hWnd)) {
            return;
        }
        if (std::find(m_controlBars.begin(), m_controlBars.end(), pBar) != m_controlBars.end()) {
            pBar->OnUpdateCmdUI(this, TRUE);
        }
    }
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
    UpdateCommandUI();
    return 0;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The active view comes first, so its handler for a command wins over one in the frame or the
    // application.
    if (CView* pView = GetActiveView();
        pView != nullptr && pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
        return TRUE;
    }
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
        return TRUE;
    }
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // A menu item or accelerator whose command is disabled does nothing.
    if (lParam == 0 && !AfxIsCommandEnabled(this, LOWORD(wParam))) {
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
    // Keys typed into a tree's label editor are the editor's, not accelerators.
    if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) &&
        m_hAccelTable != nullptr && !AfxIsTreeLabelEditFocused() &&
        TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg)) {
        return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd) {
    CWnd::OnSetFocus(pOldWnd);
    // The frame passes the keyboard to its view; a form view passes it on to one of its controls.
    if (m_pViewActive != nullptr) {
        m_pViewActive->SetFocus();
    }
}

void CFrameWnd::OnClose() {
    const HWND hWnd = m_hWnd;
    CDocument* pDocument = GetActiveDocument();
    // The document may ask the user to save; a refusal leaves the frame open with nothing
    // destroyed.
    if (pDocument != nullptr && !pDocument->CanCloseFrame(this)) {
        return;
    }
    CWinApp* pApp = AfxGetApp();
    if (pApp != nullptr && pApp->m_pMainWnd == this) {
        if (pDocument == nullptr && !pApp->SaveAllModified()) {
            return;
        }
        // Closing the documents may destroy this frame already.
        pApp->CloseAllDocuments(FALSE);
        if (!::IsWindow(hWnd)) {
            return;
        }
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy() {
    // Cleared before the base handler, so that commands and title updates during teardown do not
    // reach a view that is going away.
    m_pViewActive = nullptr;
    CWnd::OnDestroy();
}

void CFrameWnd::PostNcDestroy() {
    CWinApp* pApp = AfxGetApp();
    // Cleared first, so that the application is not left with a pointer to a deleted frame.
    if (pApp != nullptr && pApp->m_pMainWnd == this) {
        pApp->m_pMainWnd = nullptr;
    }
    // A frame with m_bAutoDelete set must have been made with new, and nothing may use it after
    // this.
    if (m_bAutoDelete) {
        delete this;
    }
}

void CFrameWnd::OnDropFiles(HDROP hDropInfo) {
    const HWND hWnd = m_hWnd;
    // This index asks DragQueryFile for the number of files instead of a name.
    const UINT count = DragQueryFile(hDropInfo, 0xFFFFFFFFu, nullptr, 0);
    std::vector<CString> files;
    for (UINT i = 0; i < count; ++i) {
        // With no buffer the call returns the length without the terminator. For a.ptf that is 5,
        // so the buffer gets 6 characters and is cut back to 5 after the copy.
        const UINT n = DragQueryFile(hDropInfo, i, nullptr, 0);
        std::string buffer(n + 1, '\0');
        DragQueryFile(hDropInfo, i, buffer.data(), n + 1);
        buffer.resize(n);
        files.emplace_back(buffer);
    }
    // All names are copied by now, so the drop handle is released before any file opens; opening
    // may show message boxes or destroy this frame.
    DragFinish(hDropInfo);
    for (const CString& file : files) {
        // An earlier file in the list may have led to the frame being closed; the remaining files
        // are then skipped.
        if (!::IsWindow(hWnd) || AfxGetApp() == nullptr) {
            return;
        }
        AfxGetApp()->OpenDocumentFile(file);
    }
}
