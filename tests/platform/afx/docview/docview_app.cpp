/*
 * Builds a small document/view program and the gtest fixture that starts and drives it. The
 * document owns the names; each name's position under the tree's root equals its index in m_names,
 * and the edit handlers change both sides to keep it so. Changes reach the views through
 * UpdateAllViews, where the hint tells the kind of change and m_nLastIndex tells which name. A
 * selection change in the tree makes the frame swap the form in the right pane. Handlers append to
 * one shared log, and the resource tables have to be installed before the application starts.
 */
#include "docview_app.h"

#include <QApplication>
#include <QFile>
#include <algorithm>
#include <array>

#include "afx/ui/create_context.h"
#include "afx/ui/qt_text.h"

namespace {

// OnInitialUpdate writes this over the whole style word, so the plain window styles must be
// repeated here. TVS_EDITLABELS is what allows a label to be edited in place.
constexpr UINT kStyleTree =
    WS_CHILD | WS_VISIBLE | WS_VSCROLL | TVS_HASBUTTONS | TVS_HASLINES | TVS_EDITLABELS;

// The IDR_MAINFRAME entry is a document template string, whose seven parts are told apart only by
// their order between the newlines. In the command entries the part before the newline is the
// status bar prompt and the part after it the tooltip.
const AFX_STRING_ENTRY kStrings[] = {
    {IDR_MAINFRAME, "DocView Test\nNames\nNames\nName Lists (*.names)\n.names\nNames.Document\n"
                    "Name List"},
    {AFX_IDS_IDLEMESSAGE, "Ready"},
    {ID_FILE_NEW, "Create a new name list\nNew"},
    {ID_FILE_OPEN, "Open an existing name list\nOpen"},
    {ID_FILE_SAVE, "Save the name list\nSave"},
    {ID_FILE_SAVE_AS, "Save the name list under a new name\nSave As"},
    {ID_NAME_ADD, "Add a name to the list\nAdd Name"},
    {ID_NAME_DELETE, "Delete the selected name\nDelete Name"},
    {ID_SHOUT, "Say who handles this command\nShout"},
};

// The nesting is flat: the items after an MF_POPUP entry belong to it up to the one marked MF_END.
// Help carries MF_END itself because it closes the top level, so a new last item must take the
// flag over from its neighbour.
const AFX_MENUITEM kMainMenu[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, ID_FILE_NEW, "&New\tCtrl+N"},
    {MF_STRING, ID_FILE_OPEN, "&Open...\tCtrl+O"},
    {MF_STRING, ID_FILE_SAVE, "&Save\tCtrl+S"},
    {MF_STRING, ID_FILE_SAVE_AS, "Save &As..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_FILE_MRU_FILE1, "Recent File"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, ID_APP_EXIT, "E&xit"},
    {MF_POPUP, 0, "&Edit"},
    {MF_STRING, ID_NAME_ADD, "&Add Name"},
    {MF_STRING, ID_NAME_DELETE, "&Delete Name\tDel"},
    {MF_STRING, ID_SHOUT, "S&hout"},
    {MF_STRING | MF_END, ID_NOBODY, "&Nobody Handles This"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_STRING | MF_END, ID_APP_ABOUT, "&About"},
};

// The outer entry is only a holder: OnContextMenu tracks its first submenu, so the text "Context"
// is not among the items shown.
const AFX_MENUITEM kContextMenu[] = {
    {MF_POPUP | MF_END, 0, "Context"},
    {MF_STRING, ID_NAME_ADD, "&Add Name"},
    {MF_STRING, ID_NAME_DELETE, "&Delete Name"},
    {MF_STRING | MF_END, ID_SHOUT, "S&hout"},
};

const AFX_MENU_TEMPLATE kMenus[] = {
    {IDR_MAINFRAME, kMainMenu},
    {IDR_CONTEXT, kContextMenu},
};

const AFX_TOOLBAR_BUTTON kButtons[] = {
    {ID_FILE_NEW, "SP_FileIcon"},
    {ID_FILE_OPEN, "SP_DialogOpenButton"},
    {ID_FILE_SAVE, "SP_DialogSaveButton"},
    {ID_SEPARATOR, nullptr},
    {ID_NAME_ADD, "SP_FileDialogNewFolder"},
    {ID_NAME_DELETE, "SP_TrashIcon"},
    {ID_SHOUT, "SP_MessageBoxInformation"},
};

const AFX_TOOLBAR_TEMPLATE kToolBars[] = {{IDR_MAINFRAME, 16, 16, kButtons}};

// With FVIRTKEY the key is a virtual key code, which for letters is the capital letter.
const ACCEL kAccels[] = {
    {FVIRTKEY | FCONTROL, 'N', static_cast<WORD>(ID_FILE_NEW)},
    {FVIRTKEY | FCONTROL, 'O', static_cast<WORD>(ID_FILE_OPEN)},
    {FVIRTKEY | FCONTROL, 'S', static_cast<WORD>(ID_FILE_SAVE)},
    {FVIRTKEY, VK_DELETE, static_cast<WORD>(ID_NAME_DELETE)},
};

const AFX_ACCEL_TABLE kAccelTables[] = {{IDR_MAINFRAME, kAccels}};

const AFX_DLGITEM kSummaryItems[] = {
    {"Names in the list:", IDC_STATIC, "STATIC", WS_VISIBLE | SS_LEFT, 10, 10, 70, 8},
    {"0", IDC_COUNT, "STATIC", WS_VISIBLE | SS_LEFT, 85, 10, 40, 8},
};

const AFX_DLGITEM kNameItems[] = {
    {"&Name:", IDC_STATIC, "STATIC", WS_VISIBLE | SS_LEFT | WS_GROUP, 10, 12, 30, 8},
    {nullptr, IDC_NAME, "EDIT", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 45, 10, 120,
     12},
    {"&Apply", IDC_APPLY, "BUTTON", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 170, 9, 50, 14},
};

// The name form is larger than its pane at first, so that it scrolls.
const AFX_DLGTEMPLATE kDialogs[] = {
    {IDD_SUMMARY_FORM, WS_CHILD, 0, 0, 0, 150, 60, nullptr, "MS Sans Serif", 8, kSummaryItems},
    {IDD_NAME_FORM, WS_CHILD, 0, 0, 0, 400, 400, nullptr, "MS Sans Serif", 8, kNameItems},
};

const AFX_RESOURCE_TABLE kResources = {kDialogs, kStrings, kMenus, kToolBars, kAccelTables};

// The leading separator is the message pane. OnCreate passes the count 4 by hand, so both must
// change together.
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

// Gives null when there is no main window or it is of another class, which is why the views test
// the result before using it.
CTestFrame* MainFrame() {
    return dynamic_cast<CTestFrame*>(AfxGetMainWnd());
}

} // namespace

// Matches whole strings, so an entry with a suffix, such as the text of a label edit, has to be
// given in full.
int CEventLog::Count(const std::string& s) const {
    return static_cast<int>(std::count(events.begin(), events.end(), s));
}

CEventLog& TheLog() {
    // One log for the whole process, created on first use; it outlives a single test, so SetUp has
    // to clear it.
    static CEventLog log;
    return log;
}

void InstallDocViewResources() {
    AfxSetModuleResources(AfxGetHostModule(), &kResources);
}

// Document.

IMPLEMENT_DYNCREATE(CNamesDoc, CDocument)

BEGIN_MESSAGE_MAP(CNamesDoc, CDocument)
ON_COMMAND(ID_NAME_ADD, OnNameAdd)
END_MESSAGE_MAP()

void CNamesDoc::DeleteContents() {
    // Serialize appends to m_names, so names from an earlier load must be gone before the next one
    // is read.
    m_names.clear();
    CDocument::DeleteContents();
}

// One name a line.
void CNamesDoc::Serialize(CArchive& ar) {
    // Both directions bypass the archive and use its file directly, so the file holds plain text.
    // Data sent through ar as well could land out of order, because an archive buffers.
    CFile* file = ar.GetFile();
    if (ar.IsStoring()) {
        for (const CString& name : m_names) {
            file->Write(name.GetString(), static_cast<UINT>(name.GetLength()));
            file->Write("\n", 1);
        }
        return;
    }
    // The whole file is collected before it is split, since a name may straddle two 4096-byte
    // reads.
    std::string text;
    char buffer[4096];
    for (UINT n = file->Read(buffer, sizeof buffer); n > 0; n = file->Read(buffer, sizeof buffer)) {
        text.append(buffer, n);
    }
    size_t start = 0;
    // Empty lines are dropped and the last line needs no newline. For "a\n\nb" (size 4), start 0
    // and end 1 give "a", start 2 and end 2 give nothing, start 3 and end 4 give "b", and start 5
    // ends the loop.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            m_names.emplace_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
}

BOOL CNamesDoc::OnOpenDocument(LPCTSTR lpszPathName) {
    if (!CDocument::OnOpenDocument(lpszPathName)) {
        return FALSE;
    }
    // The base class has already run Serialize, so the names can be checked here and not earlier.
    for (const CString& name : m_names) {
        if (name.GetLength() > 0 && name[0] == '!') {
            return FALSE;
        }
    }
    return TRUE;
}

void CNamesDoc::OnNameAdd() {
    CString name;
    // The number comes from the count: with two names in the list the new one is "Name 3", at
    // index 2.
    name.Format("Name %d", static_cast<int>(m_names.size()) + 1);
    m_names.push_back(name);
    m_nLastIndex = static_cast<int>(m_names.size()) - 1;
    SetModifiedFlag(TRUE);
    TheLog().Add("doc:add");
    // The null sender leaves no view out, so the tree adds its item in OnUpdate like a bystander.
    // m_nLastIndex must be set by now because the hint does not carry the index.
    UpdateAllViews(nullptr, kHintNameAdded, nullptr);
}

// Tree view.

IMPLEMENT_DYNCREATE(CNamesTreeView, CTreeView)

BEGIN_MESSAGE_MAP(CNamesTreeView, CTreeView)
ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelchanged)
ON_NOTIFY_REFLECT(TVN_BEGINLABELEDIT, OnBeginlabeledit)
ON_NOTIFY_REFLECT(TVN_ENDLABELEDIT, OnEndlabeledit)
ON_COMMAND(ID_SHOUT, OnShout)
ON_COMMAND(ID_NAME_DELETE, OnNameDelete)
ON_UPDATE_COMMAND_UI(ID_NAME_DELETE, OnUpdateNameDelete)
END_MESSAGE_MAP()

int CNamesTreeView::Level(HTREEITEM hItem) const {
    // Counts the ancestors: 0 for the root, 1 for a name.
    int level = 0;
    for (HTREEITEM h = GetTreeCtrl().GetParentItem(hItem); h != nullptr;
         h = GetTreeCtrl().GetParentItem(h)) {
        ++level;
    }
    return level;
}

int CNamesTreeView::IndexOf(HTREEITEM hItem) const {
    CTreeCtrl& tree = GetTreeCtrl();
    // Walks the root's children in order, so the result can be used as an index into m_names. The
    // root itself, or a null item, gives -1.
    int index = 0;
    for (HTREEITEM h = tree.GetChildItem(tree.GetRootItem()); h != nullptr;
         h = tree.GetNextSiblingItem(h), ++index) {
        if (h == hItem) {
            return index;
        }
    }
    return -1;
}

void CNamesTreeView::OnInitialUpdate() {
    ++m_nInitialUpdates;
    TheLog().Add("tree:initial");
    CTreeView::OnInitialUpdate();
    CTreeCtrl& tree = GetTreeCtrl();
    // A single-document frame is kept when another file is opened, so this can run again on a tree
    // that still shows the previous names.
    tree.DeleteAllItems();
    ::SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>(kStyleTree));
    CNamesDoc* pDoc = GetDocument();
    HTREEITEM root = tree.InsertItem(pDoc->GetTitle());
    for (const CString& name : pDoc->m_names) {
        tree.InsertItem(name, root);
    }
    tree.Expand(root, TVE_EXPAND);
    // Selecting the root sends TVN_SELCHANGED, and through OnSelchanged this brings up the summary
    // form.
    tree.SelectItem(root);
}

void CNamesTreeView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    ++m_nUpdates;
    CTreeView::OnUpdate(pSender, lHint, pHint);
    CTreeCtrl& tree = GetTreeCtrl();
    CNamesDoc* pDoc = GetDocument();
    // Only additions are handled here. Renames and deletions are sent with the tree as the sender,
    // which skips it, and their handlers change the item themselves. InsertItem appends by
    // default, which keeps the positions in step with m_names.
    if (lHint == kHintNameAdded && pDoc->m_nLastIndex >= 0) {
        tree.InsertItem(pDoc->m_names[static_cast<size_t>(pDoc->m_nLastIndex)], tree.GetRootItem());
        tree.Expand(tree.GetRootItem(), TVE_EXPAND);
    }
}

void CNamesTreeView::OnSelchanged(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    m_selChanges.emplace_back(nm->itemOld.hItem, nm->itemNew.hItem);
    TheLog().Add("tree:selchanged");
    // No new selection counts as the root level and so leads to the summary form.
    const int level = nm->itemNew.hItem != nullptr ? Level(nm->itemNew.hItem) : 0;
    if (CTestFrame* pFrame = MainFrame()) {
        if (CTestFormView* pForm = pFrame->SwitchToForm(level == 0 ? kSummaryForm : kNameForm)) {
            // A form that was hidden has not followed the changes to the document, so it is filled
            // after every switch.
            pForm->Refresh();
        }
        // SwitchToForm makes the form the active pane. Handing activity back to the tree keeps
        // commands such as delete and shout going to the tree first.
        pFrame->SetActiveView(this, TRUE);
    }
    *pResult = 0;
}

// A nonzero result tells the control to abandon the edit before it starts.
void CNamesTreeView::OnBeginlabeledit(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* info = reinterpret_cast<NMTVDISPINFO*>(pNMHDR);
    TheLog().Add("tree:beginlabeledit");
    // The root carries the document's title and is not renamed here.
    *pResult = Level(info->item.hItem) == 0 ? 1 : 0;
}

// Empty and cancelled edits keep the label; surrounding blanks are trimmed by rewriting the
// label (result 0); a name that needs no change is taken by the control (result 1); a name
// that is there already is refused.
void CNamesTreeView::OnEndlabeledit(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* info = reinterpret_cast<NMTVDISPINFO*>(pNMHDR);
    CTreeCtrl& tree = GetTreeCtrl();
    // The edit control exists only while the edit lasts, so its modified flag has to be copied
    // during this notification.
    CEdit* edit = tree.GetEditControl();
    m_bEditModified = edit != nullptr ? edit->GetModify() : FALSE;
    TheLog().Add(info->item.pszText == nullptr
                     ? "tree:endlabeledit:cancel"
                     : std::string("tree:endlabeledit:") + info->item.pszText);
    *pResult = 0;
    if (info->item.pszText == nullptr) {
        return;
    }
    CString text(info->item.pszText);
    text.Trim();
    CNamesDoc* pDoc = GetDocument();
    // The index is -1 for an item that is not directly under the root; such an edit is dropped
    // below.
    const int index = IndexOf(info->item.hItem);
    if (text.IsEmpty() || index < 0) {
        return;
    }
    // The item's own entry is left out of the comparison, so confirming an unchanged name is not a
    // duplicate. The comparison is case-sensitive: "ann" and "Ann" may both exist.
    for (size_t i = 0; i < pDoc->m_names.size(); ++i) {
        if (static_cast<int>(i) != index && pDoc->m_names[i] == text) {
            // As the editor's tree does: say so and let the user type again.
            AfxMessageBox("There is a name like that already.");
            // The result is still 0, so the typed duplicate is not taken and the new edit starts
            // from the old label.
            tree.EditLabel(info->item.hItem);
            return;
        }
    }
    pDoc->m_names[static_cast<size_t>(index)] = text;
    pDoc->m_nLastIndex = index;
    pDoc->SetModifiedFlag(TRUE);
    // The tree is the sender and is skipped; the visible form reads the new name from the
    // document.
    pDoc->UpdateAllViews(this, kHintNameRenamed, nullptr);
    // Typing "Bob" matches the trimmed text, so the control stores it. Typing " Bob " does not
    // match: the control must discard its own text, and "Bob" is written to the item instead.
    if (text == info->item.pszText) {
        *pResult = 1;
    } else {
        tree.SetItemText(info->item.hItem, text);
    }
}

void CNamesTreeView::OnShout() {
    TheLog().Add("shout:view");
}

void CNamesTreeView::OnNameDelete() {
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM item = tree.GetSelectedItem();
    // The index must be found while the item is still in the tree. The root or an empty selection
    // gives -1 and nothing is deleted.
    const int index = IndexOf(item);
    if (index < 0) {
        return;
    }
    CNamesDoc* pDoc = GetDocument();
    pDoc->m_names.erase(pDoc->m_names.begin() + index);
    pDoc->m_nLastIndex = index;
    pDoc->SetModifiedFlag(TRUE);
    // The tree still holds the deleted item during this update, so for a moment it has one child
    // more than m_names has entries. Forms must check an index taken from the tree against the
    // size of the list.
    pDoc->UpdateAllViews(this, kHintNameDeleted, nullptr);
    tree.DeleteItem(item);
}

void CNamesTreeView::OnUpdateNameDelete(CCmdUI* pCmdUI) {
    HTREEITEM item = GetTreeCtrl().GetSelectedItem();
    // Enabled for exactly the items directly under the root; the null test comes first so that
    // Level gets a real item.
    pCmdUI->Enable(item != nullptr && Level(item) == 1);
}

// Plain view.

IMPLEMENT_DYNCREATE(CBlankView, CView)

void CBlankView::OnDraw(CDC*) {}

void CBlankView::OnInitialUpdate() {
    ++m_nInitialUpdates;
    TheLog().Add("blank:initial");
    CView::OnInitialUpdate();
}

// Forms.

IMPLEMENT_DYNAMIC(CTestFormView, CFormView)
IMPLEMENT_DYNCREATE(CSummaryFormView, CTestFormView)
IMPLEMENT_DYNCREATE(CNameFormView, CTestFormView)

BEGIN_MESSAGE_MAP(CNameFormView, CTestFormView)
ON_BN_CLICKED(IDC_APPLY, OnApply)
END_MESSAGE_MAP()

void CTestFormView::OnInitialUpdate() {
    ++m_nInitialUpdates;
    // The runtime class name gives each derived form its own entry, for example
    // "CNameFormView:initial".
    TheLog().Add(std::string(GetRuntimeClass()->m_lpszClassName) + ":initial");
    CFormView::OnInitialUpdate();
}

void CTestFormView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    ++m_nUpdates;
    CFormView::OnUpdate(pSender, lHint, pHint);
    CTestFrame* pFrame = MainFrame();
    // Hidden forms stay attached to the document and are still notified and counted, but only the
    // one in the pane refreshes. A form being created is not in the pane yet either; OnSelchanged
    // fills it afterwards.
    if (pFrame != nullptr && pFrame->m_wndSplitter.GetPane(0, 1) == this) {
        Refresh();
    }
}

void CSummaryFormView::Refresh() {
    auto* pDoc = static_cast<CNamesDoc*>(GetDocument());
    CString count;
    count.Format("%d", pDoc != nullptr ? static_cast<int>(pDoc->m_names.size()) : 0);
    SetDlgItemText(IDC_COUNT, count);
}

void CNameFormView::Refresh() {
    CTestFrame* pFrame = MainFrame();
    CNamesTreeView* pTree = pFrame != nullptr ? pFrame->GetTreeView() : nullptr;
    auto* pDoc = static_cast<CNamesDoc*>(GetDocument());
    if (pTree == nullptr || pDoc == nullptr) {
        return;
    }
    // The form has no index of its own and follows the tree's selection. With the root selected
    // the field keeps its text. The upper bound matters when the last of three names is deleted:
    // the tree still reports 2 while the list has size 2.
    const int index = pTree->IndexOf(pTree->GetTreeCtrl().GetSelectedItem());
    if (index >= 0 && index < static_cast<int>(pDoc->m_names.size())) {
        SetDlgItemText(IDC_NAME, pDoc->m_names[static_cast<size_t>(index)]);
    }
}

void CNameFormView::OnApply() {
    TheLog().Add("form:apply");
}

// Frame.

IMPLEMENT_DYNCREATE(CTestFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_SHOUT, OnShout)
END_MESSAGE_MAP()

int CTestFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    // A result of -1 makes the creation of the window fail, so every failing step here ends it.
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1) {
        return -1;
    }
    if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME)) {
        return -1;
    }
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(kIndicators, 4)) {
        return -1;
    }
    m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY |
                             CBRS_SIZE_DYNAMIC);
    // Docking needs the consent of both sides, the bar and the frame, before the bar can be
    // docked.
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    return 0;
}

// Does not call the base version, which would create a single view of the template's class. Both
// panes get the same context, and through it the same document.
BOOL CTestFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    MoveWindow(100, 100, 700, 650, TRUE);
    // A frame gives its client area to the child with the id AFX_IDW_PANE_FIRST, so the splitter
    // must have it.
    if (!m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) {
        return FALSE;
    }
    return m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CNamesTreeView), CSize(200, 500),
                                    pContext) &&
           m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CBlankView), CSize(400, 500), pContext);
}

CNamesTreeView* CTestFrame::GetTreeView() {
    return DYNAMIC_DOWNCAST(CNamesTreeView, m_wndSplitter.GetPane(0, 0));
}

// The splitter finds its panes by control id, so a form is swapped in by giving it the pane's id
// and taking that id from the old occupant. Forms are kept hidden and reused, so each class is
// created at most once per document as long as creation succeeds. Returns null when the pane holds
// no view with a document or the form can't be created.
CTestFormView* CTestFrame::SwitchToForm(int n) {
    CRuntimeClass* cls =
        n == kSummaryForm ? RUNTIME_CLASS(CSummaryFormView) : RUNTIME_CLASS(CNameFormView);
    CWnd* pOld = m_wndSplitter.GetPane(0, 1);
    auto* pOldView = DYNAMIC_DOWNCAST(CView, pOld);
    CDocument* pDoc = pOldView != nullptr ? pOldView->GetDocument() : nullptr;
    if (pOld == nullptr || pDoc == nullptr) {
        return nullptr;
    }
    CRect rc;
    pOld->GetClientRect(&rc);
    CTestFormView* pForm = nullptr;
    // Forms are recognised by exact class among the document's views, so their hidden control ids
    // play no part in finding them again.
    for (POSITION pos = pDoc->GetFirstViewPosition(); pos != nullptr;) {
        CView* pView = pDoc->GetNextView(pos);
        if (pView->GetRuntimeClass() == cls) {
            pForm = static_cast<CTestFormView*>(pView);
            break;
        }
    }
    if (pForm == pOld) {
        return pForm;
    }
    if (pForm == nullptr) {
        pForm = static_cast<CTestFormView*>(cls->CreateObject());
        // The context ties the new view to the document, which is what lets the search above find
        // it next time.
        CCreateContext context;
        context.m_pCurrentDoc = pDoc;
        context.m_pNewDocTemplate = pDoc->GetDocTemplate();
        if (!pForm->Create(nullptr, nullptr, WS_CHILD, rc, &m_wndSplitter, static_cast<UINT>(n),
                           &context)) {
            return nullptr;
        }
        // The frame's own round of initial updates does not cover a view made later, so it is
        // called by hand.
        pForm->OnInitialUpdate();
    }
    // With the summary form showing, SwitchToForm(2) gives the name form the id of pane (0, 1) and
    // the summary form the id 2. This must come before SetActivePane and RecalcLayout, which look
    // the pane up by id.
    pForm->SetDlgCtrlID(m_wndSplitter.IdFromRowCol(0, 1));
    pOld->SetDlgCtrlID(n);
    m_wndSplitter.SetActivePane(0, 1, pForm);
    pForm->ShowWindow(SW_SHOW);
    pOld->ShowWindow(SW_HIDE);
    m_wndSplitter.RecalcLayout();
    return pForm;
}

void CTestFrame::OnContextMenu(CWnd*, CPoint point) {
    CMenu menu;
    if (!menu.LoadMenu(IDR_CONTEXT)) {
        return;
    }
    // The popup belongs to the loaded menu, so destroying the menu below takes care of both.
    // Chosen commands go to the main window and are routed from there.
    if (CMenu* popup = menu.GetSubMenu(0)) {
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, AfxGetMainWnd());
    }
    menu.DestroyMenu();
}

void CTestFrame::OnShout() {
    // The active view is asked before the frame, so this is logged only when the view and the
    // document leave the command alone, as the tree does not.
    TheLog().Add("shout:frame");
}

// Application.

BOOL CTestApp::InitInstance() {
    // The key has to be set before the profile settings are loaded, since the recent file list,
    // here of up to four entries, is read from under it.
    SetRegistryKey("Vok Tests");
    LoadStdProfileSettings(4);
    // The application's template list takes over the new object. The template must be registered
    // before the shell command runs, because that command creates or opens the first document
    // through it.
    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CNamesDoc),
                                          RUNTIME_CLASS(CTestFrame), RUNTIME_CLASS(CBlankView)));
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!ProcessShellCommand(cmdInfo)) {
        return FALSE;
    }
    if (m_pMainWnd != nullptr) {
        m_pMainWnd->ShowWindow(SW_SHOW);
    }
    return TRUE;
}

// Fixture.

void DocViewTest::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    // Settings go to a file in this test's temporary directory, set before the application exists,
    // so no recent files carry over from another test.
    AfxSetRegistryStore(AfxFromQString(m_dir.filePath("registry.ini")));
    InstallDocViewResources();
    m_scope = std::make_unique<CAfxSeamsScope>(&m_seams);
    TheLog().Clear();
}

void DocViewTest::TearDown() {
    // A test that never called Start has no application to close. Otherwise the window is
    // destroyed first, while the application object is still there.
    if (m_app != nullptr) {
        if (CWnd* pMain = m_app->m_pMainWnd; pMain != nullptr && ::IsWindow(pMain->m_hWnd)) {
            // Nothing may ask to save on the way out.
            if (CNamesDoc* pDoc = Doc()) {
                pDoc->SetModifiedFlag(FALSE);
            }
            pMain->DestroyWindow();
        }
        m_app->CloseAllDocuments(TRUE);
        m_app->ExitInstance();
        m_app.reset();
    }
    QApplication::processEvents();
    // Without a running event loop, processEvents may leave deleteLater objects pending, so their
    // deletion is requested explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_scope.reset();
    AfxSetRegistryStore("");
}

BOOL DocViewTest::Start(std::vector<std::string> args) {
    m_app = std::make_unique<CTestApp>();
    m_argStore = {"docview_tests"};
    for (auto& a : args) {
        m_argStore.push_back(a);
    }
    m_argv.clear();
    // Pointers are taken only after m_argStore is complete, because growing it would move the
    // strings. Both vectors are members so that argv stays valid after this returns. With one
    // argument m_argc is 2 and m_argv has three entries, the last one null.
    for (auto& a : m_argStore) {
        m_argv.push_back(a.data());
    }
    m_argv.push_back(nullptr);
    m_app->m_argc = static_cast<int>(m_argStore.size());
    m_app->m_argv = m_argv.data();
    const BOOL ok = m_app->InitInstance();
    QApplication::processEvents();
    return ok;
}

CTestFrame* DocViewTest::Frame() const {
    return MainFrame();
}

CNamesTreeView* DocViewTest::Tree() const {
    return Frame() != nullptr ? Frame()->GetTreeView() : nullptr;
}

CNamesDoc* DocViewTest::Doc() const {
    CNamesTreeView* tree = Tree();
    return tree != nullptr ? tree->GetDocument() : nullptr;
}

void DocViewTest::Command(UINT nID) {
    // Sent as a menu command, with zero in the high word and no control handle. Requires a started
    // application, as the frame is not checked for null.
    Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), 0), 0);
    QApplication::processEvents();
}

void DocViewTest::Idle() {
    // The event loop does not run in tests, so the idle-time update of the command states is
    // triggered by hand. TRUE asks for commands without a handler to be disabled.
    Frame()->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
}

CString DocViewTest::WriteNames(const char* fileName, const std::vector<const char*>& names) const {
    const QString path = m_dir.filePath(QString::fromUtf8(fileName));
    QFile file(path);
    // A failed open is reported but does not stop the function. The file is closed when the local
    // goes out of scope, so the caller can open the returned path at once.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    for (const char* name : names) {
        file.write(name);
        file.write("\n");
    }
    return AfxFromQString(path);
}

std::string DocViewTest::ReadFile(const CString& path) const {
    QFile file(AfxToQString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        // A marker instead of an empty string lets a test tell a file that can't be opened from an
        // empty one.
        return "<missing>";
    }
    return file.readAll().toStdString();
}
