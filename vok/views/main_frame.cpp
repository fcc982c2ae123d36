#include "vok/views/main_frame.h"

#include <QWidget>

#include "vok/check/check_dlg.h"
#include "vok/model/vok_doc.h"
#include "vok/resources/resource.h"
#include "vok/views/form_view.h"
#include "vok/views/go_to_place.h"
#include "vok/views/header_form_view.h"
#include "vok/views/row_form_view.h"
#include "vok/views/row_props_form_view.h"
#include "vok/views/tree_view.h"
#include "vok/views/vok_view.h"

IMPLEMENT_DYNCREATE(CVokMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CVokMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateHelp)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateHelp)
ON_UPDATE_COMMAND_UI(ID_HELP, OnUpdateHelp)
ON_COMMAND(ID_VOK_CHECK, OnCheck)
ON_COMMAND(ID_VOK_FIND, OnFind)
ON_COMMAND(ID_VOK_FIND_NEXT, OnFindNext)
ON_COMMAND(ID_VOK_FIND_PREVIOUS, OnFindPrevious)
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_VOK_HELP_TUTORIAL, OnHelpTutorial)
ON_COMMAND(ID_HELP, OnHelp)
ON_COMMAND(ID_VOK_HELP_WEB_SUPPORT, OnHelpWebResSource)
ON_COMMAND(ID_VOK_HELP_WEB_TRAINING, OnHelpWebResEdu)
ON_COMMAND(ID_VOK_HELP_WEB_COMMUNITY, OnHelpWebResPcb)
ON_COMMAND(ID_VOK_HELP_MANUALS, OnHelpManuals)
ON_COMMAND(ID_HELP_FINDER, OnHelp)
ON_COMMAND(ID_CONTEXT_HELP, OnContextHelp)
ON_COMMAND(ID_DEFAULT_HELP, OnHelpIndex)
END_MESSAGE_MAP()

namespace {

const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

// Form number -> view class; a form without a class shows the empty form.
CRuntimeClass* theFormClasses[4] = {
    nullptr,
    RUNTIME_CLASS(CVokHeaderFormView),
    RUNTIME_CLASS(CVokRowFormView),
    RUNTIME_CLASS(CVokRowPropsFormView),
};

} // namespace

void VokSetFormClass(int nForm, CRuntimeClass* pClass) {
    if (nForm >= CVokMainFrame::formHeader && nForm <= CVokMainFrame::formRowProperties) {
        theFormClasses[nForm] = pClass;
    }
}

CRuntimeClass* CVokMainFrame::GetFormClass(int nForm) {
    if (nForm >= formHeader && nForm <= formRowProperties && theFormClasses[nForm] != nullptr) {
        return theFormClasses[nForm];
    }
    return RUNTIME_CLASS(CVokFormView);
}

CVokMainFrame::CVokMainFrame() = default;

CVokMainFrame::~CVokMainFrame() {
    CVokCheckDlg::SetGoToHandler(nullptr);
}

BOOL CVokMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    return CFrameWnd::PreCreateWindow(cs);
}

int CVokMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1) {
        return -1;
    }
    if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR) ||
        !m_wndToolBar.LoadToolBar(IDR_VOK_MAINFRAME)) {
        return -1;
    }
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(kIndicators, 4)) {
        return -1;
    }
    m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY |
                             CBRS_SIZE_DYNAMIC);
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    m_findBar.Create(GetMainWindow());
    CVokCheckDlg::SetGoToHandler(
        [this](const CVokCheckTarget& target) { VokGoToCheckTarget(*this, target); });
    return 0;
}

void CVokMainFrame::OnFind() {
    m_findBar.Open();
}

void CVokMainFrame::OnFindNext() {
    m_findBar.FindNext(FALSE);
}

void CVokMainFrame::OnFindPrevious() {
    m_findBar.FindNext(TRUE);
}

BOOL CVokMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    MoveWindow(100, 100, 700, 650, TRUE);
    if (!m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) {
        return FALSE;
    }
    if (!m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CVokTreeView), CSize(200, 500), pContext) ||
        !m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CVokView), CSize(400, 500), pContext)) {
        return FALSE;
    }
    return TRUE;
}

CView* CVokMainFrame::GetTreeView() {
    if (VokIsEditorHost()) {
        if (m_wndSplitter.GetSafeHwnd() == nullptr) {
            return nullptr;
        }
        return dynamic_cast<CView*>(m_wndSplitter.GetPane(0, 0));
    }
    CDocument* doc = GetActiveDocument();
    if (doc == nullptr) {
        return nullptr;
    }
    for (POSITION pos = doc->GetFirstViewPosition(); pos != nullptr;) {
        CView* view = doc->GetNextView(pos);
        if (view != nullptr && view->IsKindOf(RUNTIME_CLASS(CVokTreeView))) {
            return view;
        }
    }
    return nullptr;
}

BOOL CVokMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
        return TRUE;
    }
    if (nID != ID_VOK_NEW_PART) {
        return FALSE;
    }
    CView* tree = GetTreeView();
    return tree != nullptr && tree != GetActiveView() &&
           tree->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CVokMainFrame::ChangeTitle() {
    if (!VokIsEditorHost()) {
        return;
    }
    CString title = "Vok Editor - ";
    if (auto* doc = dynamic_cast<CVokDoc*>(GetActiveDocument())) {
        const CString& name = doc->GetFileName();
        title += name.IsEmpty() ? CString("Untitled.Vok") : name;
    }
    SetWindowText(title);
}

CVokFormView* CVokMainFrame::SwitchToForm(int nForm) {
    CRuntimeClass* formClass = GetFormClass(nForm);
    CWnd* current = m_wndSplitter.GetPane(0, 1);
    auto* currentView = dynamic_cast<CView*>(current);
    if (currentView == nullptr) {
        return nullptr;
    }
    CRect rect;
    current->GetClientRect(&rect);
    CDocument* doc = currentView->GetDocument();

    CVokFormView* form = nullptr;
    if (doc != nullptr) {
        for (POSITION pos = doc->GetFirstViewPosition(); pos != nullptr;) {
            CView* view = doc->GetNextView(pos);
            if (view != nullptr && view->GetRuntimeClass() == formClass) {
                form = static_cast<CVokFormView*>(view);
                break;
            }
        }
    }
    if (form != nullptr && form == current) {
        return form;
    }
    if (form == nullptr) {
        form = static_cast<CVokFormView*>(formClass->CreateObject());
        if (form == nullptr) {
            return nullptr;
        }
        CCreateContext context;
        context.m_pCurrentDoc = doc;
        context.m_pNewDocTemplate = doc != nullptr ? doc->GetDocTemplate() : nullptr;
        context.m_pCurrentFrame = this;
        if (!form->Create(nullptr, nullptr, WS_CHILD, rect, &m_wndSplitter, nForm, &context)) {
            // A view that failed to create has deleted itself with its window.
            return nullptr;
        }
        ChangeTitle();
        form->OnInitialUpdate();
    }
    form->SetDlgCtrlID(m_wndSplitter.IdFromRowCol(0, 1));
    current->SetDlgCtrlID(nForm);
    m_wndSplitter.SetActivePane(0, 1, form);
    form->ShowWindow(SW_SHOW);
    current->ShowWindow(SW_HIDE);
    m_wndSplitter.RecalcLayout();
    return form;
}

void CVokMainFrame::OnContextMenu(CWnd* pWnd, CPoint point) {
    CMenu menu;
    if (!menu.LoadMenu(IDR_VOK_CONTEXT_MENU)) {
        return;
    }
    CMenu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) {
        return;
    }
    if (point.x == -1 && point.y == -1) {
        // From the keyboard: open the menu over the window that has the focus.
        CWnd* anchor = pWnd != nullptr ? pWnd : this;
        CRect rect;
        anchor->GetWindowRect(&rect);
        point = CPoint(rect.left + rect.Width() / 3, rect.top + rect.Height() / 3);
    }
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, AfxGetMainWnd());
    menu.DestroyMenu();
}

void CVokMainFrame::OnCheck() {
    if (auto* doc = dynamic_cast<CVokDoc*>(GetActiveDocument())) {
        doc->CheckDocument();
    }
}

void CVokMainFrame::OnUpdateHelp(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
}
