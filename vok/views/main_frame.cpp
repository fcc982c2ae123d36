/*
 * Runs the editor's main window: a splitter with the tree on the left and one form on the right,
 * and around it the tool bar, status bar and find bar. SwitchToForm exchanges the view in pane (0,
 * 1) and keeps the replaced one for later use. Two event filters on the application see input
 * before the widgets do; one divides it into undo steps, the other gives Alt+letter to the form.
 * Undo and redo end open edits, move the document's history and then lead the user to the changed
 * cell through tree and form. Their status text is stored with a condition that is tested at idle
 * and removes the text once it is out of date.
 */
#include "vok/views/main_frame.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QToolBar>
#include <QWidget>

#include <unordered_set>

#include "grid/grid_wnd.h"
#include "vok/grids/props_ctrl.h"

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
ON_COMMAND(ID_VOK_REPLACE, OnReplace)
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
ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
ON_COMMAND(ID_EDIT_REDO, OnEditRedo)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateEditRedo)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

namespace {

// The first entry is the message pane, which the SetPaneText(0, ...) calls write to. OnCreate
// passes the count 4 separately, so it has to follow a change here.
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

// Form number -> view class; a form without a class shows the empty form.
CRuntimeClass* theFormClasses[4] = {
    nullptr,
    RUNTIME_CLASS(CVokHeaderFormView),
    RUNTIME_CLASS(CVokRowFormView),
    RUNTIME_CLASS(CVokRowPropsFormView),
};

// Goes through the application's main window, as the undo filter holds no frame. Gives nullptr
// while that window is no CVokMainFrame or has no CVokDoc open.
CVokDoc* activeVokDoc() {
    auto* frame = dynamic_cast<CVokMainFrame*>(AfxGetMainWnd());
    return frame != nullptr ? dynamic_cast<CVokDoc*>(frame->GetActiveDocument()) : nullptr;
}

// One user action is everything that happens between two inputs: a key or a click ends the
// implicit step of the action before it. Explicit steps end with their scope.
class CVokUndoInputFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
            if (CVokDoc* doc = activeVokDoc()) {
                doc->MakeUndoRecorder();
                // The filter runs before the widget gets the event, so the old step is closed
                // before the key or click does its own work, and those changes go into a new one.
                doc->GetUndoHistory().CloseImplicitStep();
            }
            break;
        default:
            break;
        }
        // The filter only watches: the base class returns false, and the event goes on to its
        // widget.
        return QObject::eventFilter(watched, event);
    }
};

// Inside a form, Alt+letter is the form's as in a dialog: a control whose mnemonic is the letter
// gets it before the menu bar does; Alt+T, when no control takes T, goes back to the tree and
// Alt+M in a grid to the button after it (on the key press: a window manager may deliver the
// release without Alt).
// Other letters reach the menu bar as everywhere.
class CVokFormMnemonicFilter : public QObject {
public:
    explicit CVokFormMnemonicFilter(CVokMainFrame& frame) : m_frame(frame) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt first offers a key as ShortcutOverride and, when that is accepted, sends it as
        // KeyPress. Both pass through the same tests here, so a key that is claimed is also
        // handled.
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) {
            return QObject::eventFilter(watched, event);
        }
        auto* key = static_cast<QKeyEvent*>(event);
        // Alt has to be the only modifier: Alt+T goes on, while Ctrl+Alt+T and Alt+Shift+T are
        // left alone.
        if (key->modifiers() != Qt::AltModifier || key->key() < Qt::Key_A ||
            key->key() > Qt::Key_Z) {
            return QObject::eventFilter(watched, event);
        }
        QWidget* form = FocusForm();
        // An application filter sees one key at several objects, such as the window and the
        // parents of the focus widget. Acting only at the focus widget keeps one press from
        // clicking a button twice.
        if (form == nullptr || watched != QApplication::focusWidget()) {
            return QObject::eventFilter(watched, event);
        }
        // A control's own mnemonic goes first; T and M get their special meaning only when no
        // control of the form takes them.
        QWidget* target = ControlFor(form, key->key());
        const bool bTree = target == nullptr && key->key() == Qt::Key_T;
        auto* grid = dynamic_cast<CVokPropsCtrl*>(CWnd::GetFocus());
        const bool bButton = target == nullptr && key->key() == Qt::Key_M && grid != nullptr;
        if (target == nullptr && !bTree && !bButton) {
            return QObject::eventFilter(watched, event);
        }
        if (event->type() == QEvent::ShortcutOverride) {
            // Taken here, the key comes as a key press instead of the menu bar's shortcut.
            event->accept();
            return true;
        }
        if (bTree) {
            if (CView* tree = m_frame.GetTreeView()) {
                tree->SetFocus();
            }
        } else if (bButton) {
            grid->FocusButtonAfter();
        } else if (auto* label = qobject_cast<QLabel*>(target)) {
            // ControlFor returns a label only when it has an enabled buddy, so the pointer is not
            // tested again.
            label->buddy()->setFocus(Qt::ShortcutFocusReason);
        } else if (auto* button = qobject_cast<QAbstractButton*>(target)) {
            // The focus goes to the button before the click, because the command may move it on:
            // Add in the header form puts the keyboard into the new row. The other way round the
            // button would take it back.
            button->setFocus(Qt::ShortcutFocusReason);
            button->click();
        }
        return true;
    }

private:
    // The right pane's widget while the keyboard is on one of its descendants, else nullptr. A
    // widget is not its own ancestor, so focus on the form itself does not count.
    QWidget* FocusForm() const {
        const CSplitterWnd* splitter = m_frame.GetSplitterWnd();
        CWnd* pane = splitter->GetSafeHwnd() != nullptr ? splitter->GetPane(0, 1) : nullptr;
        QWidget* form = pane != nullptr ? pane->GetQWidget() : nullptr;
        QWidget* focus = QApplication::focusWidget();
        return form != nullptr && focus != nullptr && form->isAncestorOf(focus) ? form : nullptr;
    }

    // The form's visible, enabled button or label (with a control to move to) whose mnemonic is
    // key.
    static QWidget* ControlFor(QWidget* form, int key) {
        // Qt reads the mnemonic out of a text: "&Add" gives Alt+A and matches the key A, while
        // plain "Add" gives an empty sequence that matches nothing. If two controls share a
        // letter, the first one found wins.
        const QKeySequence wanted(Qt::AltModifier | static_cast<Qt::Key>(key));
        for (QWidget* child : form->findChildren<QWidget*>()) {
            if (!child->isVisible() || !child->isEnabled()) {
                continue;
            }
            QString text;
            // A label without a buddy falls through to the button test, fails it and is skipped.
            if (auto* label = qobject_cast<QLabel*>(child); label != nullptr && label->buddy()) {
                // A label of a read-only field has nowhere to send the keyboard.
                if (!label->buddy()->isEnabled()) {
                    continue;
                }
                text = label->text();
            } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
                text = button->text();
            } else {
                continue;
            }
            if (QKeySequence::mnemonic(text).matches(wanted) == QKeySequence::ExactMatch) {
                return child;
            }
        }
        return nullptr;
    }

    // The frame has to outlive the filter. It does, because its destructor deletes the undo
    // filter, whose child this one is.
    CVokMainFrame& m_frame;
};

// The grids of the form in the right pane.
std::vector<CGXGridWnd*> formGrids(CWnd* form) {
    std::vector<CGXGridWnd*> grids;
    if (form == nullptr) {
        return grids;
    }
    // Looks at direct children only, in window order. Callers that take the first fitting grid
    // depend on this order.
    for (CWnd* child = form->GetTopWindow(); child != nullptr; child = child->GetNextWindow()) {
        if (auto* grid = dynamic_cast<CGXGridWnd*>(child)) {
            grids.push_back(grid);
        }
    }
    return grids;
}

// "&Undo Rename Part\tCtrl+Z" for the menu, "Undo Rename Part" for the tool bar's tip.
void showUndoCommand(CCmdUI* pCmdUI, const char* verb, const CString& step, const char* keys) {
    // An empty step name means that there is nothing to undo or redo; the command is then off and
    // shows the bare verb.
    pCmdUI->Enable(step.IsEmpty() ? FALSE : TRUE);
    CString text = verb;
    if (!step.IsEmpty()) {
        text += " " + step;
    }
    // A tool bar button keeps its icon and shows the step in its tip.
    QAction* action = pCmdUI->m_pAction;
    if (action != nullptr && qobject_cast<QToolBar*>(action->parent()) != nullptr) {
        const QString tip = QString::fromUtf8(text.GetString());
        // Command updates come again and again at idle, so the tip is set only when it differs.
        if (action->toolTip() != tip) {
            action->setToolTip(tip);
        }
    } else {
        pCmdUI->SetText("&" + text + "\t" + keys);
    }
}

} // namespace

void VokSetFormClass(int nForm, CRuntimeClass* pClass) {
    // Numbers outside the range are ignored. A null class is accepted and makes GetFormClass fall
    // back to the empty form. SwitchToForm casts what the class creates without a check, so pClass
    // has to be derived from CVokFormView.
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
    // The handler set in OnCreate captures this frame and must not be called once the frame is
    // gone.
    CVokCheckDlg::SetGoToHandler(nullptr);
    // Deleting the filter also takes it off the application and deletes the mnemonic filter, its
    // child.
    delete m_pInputFilter;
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
    // Both the bar and the frame have to allow docking before DockControlBar can dock the bar.
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    m_findBar.Create(GetMainWindow());
    CVokCheckDlg::SetGoToHandler(
        [this](const CVokCheckTarget& target) { VokGoToCheckTarget(*this, target); });
    // Without a QApplication there is nothing to install on, and a filter that exists already is
    // not installed twice.
    if (m_pInputFilter == nullptr && qApp != nullptr) {
        m_pInputFilter = new CVokUndoInputFilter;
        qApp->installEventFilter(m_pInputFilter);
        // A child of the undo filter, so that it goes with it.
        auto* mnemonics = new CVokFormMnemonicFilter(*this);
        mnemonics->setParent(m_pInputFilter);
        // Qt asks the filter installed last first, so this one sees a key before the undo filter
        // does, and a press that it handles itself ends here.
        qApp->installEventFilter(mnemonics);
    }
    return 0;
}

void CVokMainFrame::OnFind() {
    m_findBar.Open();
}

void CVokMainFrame::OnReplace() {
    m_findBar.OpenReplace();
}

void CVokMainFrame::OnFindNext() {
    // The argument is the direction: FALSE searches forward, and OnFindPrevious passes TRUE.
    m_findBar.FindNext(FALSE);
}

void CVokMainFrame::OnFindPrevious() {
    m_findBar.FindNext(TRUE);
}

// The framework calls this from within CFrameWnd::OnCreate, so the tool bar and status bar do not
// exist yet. Methods that write to the status bar therefore test its window first.
BOOL CVokMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    MoveWindow(100, 100, 700, 650, TRUE);
    if (!m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) {
        return FALSE;
    }
    // The right pane starts with a CVokView. SwitchToForm needs a view there from the beginning,
    // since it takes the size and the document from the one it replaces.
    if (!m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CVokTreeView), CSize(200, 500), pContext) ||
        !m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CVokView), CSize(400, 500), pContext)) {
        return FALSE;
    }
    return TRUE;
}

// In the editor host the tree is whatever view the left pane holds. Elsewhere the splitter is not
// asked, and the first CVokTreeView among the active document's views is taken. Callers have to
// expect nullptr in both cases.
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
    // The usual routing goes first and includes the active view. The two fallbacks below therefore
    // skip a view that is the active one, as it has already declined the command.
    if (CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
        return TRUE;
    }
    // Part commands work wherever the keyboard is: New Part belongs to the tree, Sort Rows to
    // the part rows form beside it.
    if (nID == ID_VOK_SORT_ROWS && m_wndSplitter.GetSafeHwnd() != nullptr) {
        auto* form = dynamic_cast<CView*>(m_wndSplitter.GetPane(0, 1));
        // The code is passed on unchanged, so this route serves the command itself as well as the
        // question whether it is enabled.
        return form != nullptr && form != GetActiveView() &&
               form->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    if (nID != ID_VOK_NEW_PART) {
        return FALSE;
    }
    CView* tree = GetTreeView();
    return tree != nullptr && tree != GetActiveView() &&
           tree->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Ends an edit only in the grid that has the focus; EndOpenEdits goes through all grids of the
// form and the tree's label edit.
void CVokMainFrame::EndOpenCellEdit() {
    if (auto* grid = dynamic_cast<CGXGridWnd*>(CWnd::GetFocus())) {
        if (grid->IsEditing()) {
            grid->EndEditing();
        }
    }
}

void CVokMainFrame::ShowDocumentFile(const CString& fileName, const char* status) {
    if (auto* tree = dynamic_cast<CVokTreeView*>(GetTreeView())) {
        CTreeCtrl& ctrl = tree->GetTreeCtrl();
        if (HTREEITEM root = ctrl.GetRootItem()) {
            ctrl.SetItemText(root, fileName);
        }
    }
    if (m_wndStatusBar.GetSafeHwnd() != nullptr) {
        m_wndStatusBar.SetPaneText(0, status);
    }
}

void CVokMainFrame::ChangeTitle() {
    if (!VokIsEditorHost()) {
        return;
    }
    CString title = "Vok Editor - ";
    if (auto* doc = dynamic_cast<CVokDoc*>(GetActiveDocument())) {
        const CString& name = doc->GetFileName();
        // A document without a file name gives the title "Vok Editor - Untitled.Vok".
        title += name.IsEmpty() ? CString("Untitled.Vok") : name;
    }
    SetWindowText(title);
    OnDocumentModified(GetActiveDocument());
}

void CVokMainFrame::OnDocumentModified(CDocument* pDoc) {
    CFrameWnd::OnDocumentModified(pDoc);
    if (pDoc == nullptr || !pDoc->IsModified() || m_wndStatusBar.GetSafeHwnd() == nullptr) {
        return;
    }
    // Position 0 means that the text begins with "File saved". Only that message is out of date
    // after a change; other texts in the pane stay.
    if (m_wndStatusBar.GetPaneText(0).Find("File saved") == 0) {
        m_wndStatusBar.SetPaneText(0, "Ready");
    }
}

// Puts the form into the right pane and returns it, or nullptr when the pane holds no view or the
// form cannot be created. A form that is used again is not reloaded here; only a new one gets its
// initial update.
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
            // The class has to be exactly the same. IsKindOf would accept the header form when the
            // empty form is wanted, because the other forms are derived from CVokFormView.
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
        // Created without WS_VISIBLE, so the form stays hidden until it has taken over the pane
        // below. The context ties it to the document, where the search above finds it the next
        // time.
        if (!form->Create(nullptr, nullptr, WS_CHILD, rect, &m_wndSplitter, nForm, &context)) {
            // A view that failed to create has deleted itself with its window.
            return nullptr;
        }
        ChangeTitle();
        form->OnInitialUpdate();
    }
    // The splitter finds a pane by its control id, so the new form takes the id of (0, 1) and the
    // old view has to give it up. The old view's new number is not used for finding it again,
    // since that goes by class.
    form->SetDlgCtrlID(m_wndSplitter.IdFromRowCol(0, 1));
    current->SetDlgCtrlID(nForm);
    m_wndSplitter.SetActivePane(0, 1, form);
    form->ShowWindow(SW_SHOW);
    current->ShowWindow(SW_HIDE);
    // A form that was hidden may still have the size of an earlier layout; this fits it to the
    // pane.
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
        // A third of the way into the window: with a left edge at 300 and a width of 300, x
        // becomes 400.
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

// Serves Copy and Paste as well as Help; it is reached when nothing earlier in the command routing
// has answered.
void CVokMainFrame::OnUpdateHelp(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
}

// Records where the user is, for a step's before or after place. Without a tree the place stays as
// it was passed in; without a splitter only the tree's part of it is filled.
void CVokMainFrame::CaptureUndoPlace(CVokUndoPlace& place) {
    auto* tree = dynamic_cast<CVokTreeView*>(GetTreeView());
    if (tree == nullptr || tree->GetSafeHwnd() == nullptr) {
        return;
    }
    CTreeCtrl& ctrl = tree->GetTreeCtrl();
    HTREEITEM selected = ctrl.GetSelectedItem();
    place.level = tree->GetSelectedItemLevel();
    place.part = tree->GetCurrentPartObj();
    // On level 2 only the item's text tells the header item from the other, so this depends on the
    // tree using exactly "Header".
    place.header = place.level == 2 && ctrl.GetItemText(selected) == "Header";
    if (place.level == 3 && place.part != nullptr) {
        place.row = place.part->GetRowObjAt(tree->GetItemPosition(selected));
    }
    if (m_wndSplitter.GetSafeHwnd() == nullptr) {
        return;
    }
    // The grid that has the keyboard, or holds the cell editor that has it; with the focus
    // elsewhere (a button of the form), the first grid with a current cell.
    CWnd* focus = CWnd::GetFocus();
    const std::vector<CGXGridWnd*> grids = formGrids(m_wndSplitter.GetPane(0, 1));
    CGXGridWnd* chosen = nullptr;
    for (CGXGridWnd* grid : grids) {
        ROWCOL row = 0;
        ROWCOL col = 0;
        const bool focused = focus != nullptr && (focus == grid || grid->IsChild(focus));
        // The first grid with a current cell is kept for the time being, and the focused grid
        // replaces it. With the key grid at (2, 1) and the focus in the global grid at (5, 2), the
        // result is the global grid's (5, 2). A focused grid without a current cell leaves the
        // earlier choice.
        if ((focused || chosen == nullptr) && grid->GetCurrentCell(row, col)) {
            chosen = grid;
            place.control = grid->GetDlgCtrlID();
            place.gridRow = static_cast<int>(row);
            place.gridCol = static_cast<int>(col);
        }
        if (focused) {
            break;
        }
    }
}

void CVokMainFrame::EndOpenEdits() {
    if (auto* tree = dynamic_cast<CVokTreeView*>(GetTreeView())) {
        if (tree->GetTreeCtrl().GetEditControl() != nullptr) {
            // FALSE means not to cancel, so the typed name is kept.
            tree->GetTreeCtrl().EndEditLabelNow(FALSE);
        }
    }
    if (m_wndSplitter.GetSafeHwnd() != nullptr) {
        for (CGXGridWnd* grid : formGrids(m_wndSplitter.GetPane(0, 1))) {
            if (grid->IsEditing()) {
                grid->EndEditing();
            }
        }
    }
}

void CVokMainFrame::ShowEditStep(const CVokUndoStepData& step) {
    auto* tree = dynamic_cast<CVokTreeView*>(GetTreeView());
    // The tree has to show the active document; otherwise the changes would be drawn over another
    // document's items.
    if (tree == nullptr || tree->GetDocument() != GetActiveDocument()) {
        return;
    }
    // Described in the forward direction, as the step has just been done.
    const CVokChangeDescription changes = CVokUndoHistory::Describe(step, true);
    tree->ShowEditChanges(changes);
    if (m_wndSplitter.GetSafeHwnd() != nullptr) {
        if (auto* form = dynamic_cast<CVokFormView*>(m_wndSplitter.GetPane(0, 1))) {
            form->ShowEditChanges(changes);
        }
    }
}

void CVokMainFrame::UndoRedo(BOOL bRedo) {
    auto* doc = dynamic_cast<CVokDoc*>(GetActiveDocument());
    if (doc == nullptr) {
        return;
    }
    // Comes before the history moves, so that text still being typed is not left in an editor over
    // a cell that the undo changes or removes.
    EndOpenEdits();
    doc->MakeUndoRecorder();
    CVokUndoHistory& history = doc->GetUndoHistory();
    const CVokUndoStepData* step = bRedo ? history.Redo() : history.Undo();
    if (step == nullptr) {
        return;
    }
    // An undo leads back to where the user was before the step, a redo to where the step left
    // them.
    const CVokUndoPlace& place = bRedo ? step->after : step->before;
    if (auto* tree = dynamic_cast<CVokTreeView*>(GetTreeView())) {
        // The tree goes first, because ShowChangedCell works on the form that the pane holds by
        // then. It may also move the keyboard on from the tree into a grid.
        tree->ShowUndoStep(*step, bRedo != FALSE);
        SetActiveView(tree, TRUE);
    }
    if (m_wndSplitter.GetSafeHwnd() != nullptr) {
        ShowChangedCell(*step, place);
    }
    // The text tells what the last command did, until the history moves on: a later edit
    // opens or records a step, and another undo or redo says its own.
    const std::size_t done = history.GetDoneCount();
    const std::size_t steps = history.GetStepCount();
    ShowStateText((bRedo ? "Redone: " : "Undone: ") + step->name, [this, doc, done, steps] {
        auto* active = dynamic_cast<CVokDoc*>(GetActiveDocument());
        // The remembered document is only compared here and not used until it is known to be the
        // active one, since it may have been closed in the meantime.
        if (active != doc) {
            return false;
        }
        const CVokUndoHistory& now = doc->GetUndoHistory();
        return now.GetDoneCount() == done && now.GetStepCount() == steps && !now.OpenHasChanges();
    });
}

// Shows a step the way a redo does, but without moving the history, activating the tree or writing
// a status text.
void CVokMainFrame::ShowMadeStep(const CVokUndoStepData& step) {
    if (auto* tree = dynamic_cast<CVokTreeView*>(GetTreeView())) {
        tree->ShowUndoStep(step, true);
    }
    if (m_wndSplitter.GetSafeHwnd() != nullptr) {
        ShowChangedCell(step, step.after);
    }
}

void CVokMainFrame::ShowStateText(const CString& text, std::function<bool()> still) {
    if (m_wndStatusBar.GetSafeHwnd() == nullptr) {
        return;
    }
    m_wndStatusBar.SetPaneText(0, text);
    // The copy lets CheckStateText notice when something else has written to the pane.
    m_strStateText = text;
    m_stateStill = std::move(still);
}

// Runs at each idle update. While the condition holds, the text stays; when it fails, the idle
// message returns.
void CVokMainFrame::CheckStateText() {
    if (!m_stateStill || m_wndStatusBar.GetSafeHwnd() == nullptr) {
        return;
    }
    if (m_wndStatusBar.GetPaneText(0) != m_strStateText) {
        // Another message has replaced the text, so only the condition is dropped and that message
        // stays.
        m_stateStill = nullptr;
    } else if (!m_stateStill()) {
        m_stateStill = nullptr;
        SetMessageText(AFX_IDS_IDLEMESSAGE);
    }
}

LRESULT CVokMainFrame::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CFrameWnd::OnIdleUpdateCmdUI(wParam, lParam);
    // At idle the command that changed the history has finished, so the condition does not see a
    // half-done step.
    CheckStateText();
    return result;
}

void CVokMainFrame::ShowChangedCell(const CVokUndoStepData& step, const CVokUndoPlace& place) {
    CWnd* form = m_wndSplitter.GetPane(0, 1);
    // The cell the user was in, when the step began in a grid of this form.
    if (auto* grid = dynamic_cast<CGXGridWnd*>(form->GetDlgItem(place.control));
        grid != nullptr && place.control != 0) {
        const auto row = static_cast<ROWCOL>(place.gridRow);
        const auto col = static_cast<ROWCOL>(place.gridCol);
        // The step may have changed the grid's size: a remembered row 16 no longer exists in a
        // grid of 15 rows. The search by object below then takes over. Row or column 0 stands for
        // no cell.
        if (row >= 1 && col >= 1 && row <= grid->GetRowCount() && col <= grid->GetColCount()) {
            grid->SetCurrentCell(row, col);
            grid->SetFocus();
            return;
        }
    }
    // Otherwise (a button's step) the first grid row that shows an object the step changed:
    // a row, a property, or the row of a changed property.
    std::unordered_set<const void*> changed;
    // The same objects either way; only the direction of each change differs.
    for (const CVokEditChange& change : CVokUndoHistory::Describe(step, true)) {
        if (change.what == CVokEditChange::row || change.what == CVokEditChange::property) {
            // Kept as plain addresses that are only compared, so an object that the step has
            // removed does no harm here.
            changed.insert(change.object);
        }
    }
    for (CGXGridWnd* grid : formGrids(form)) {
        auto* props = dynamic_cast<CVokPropsCtrl*>(grid);
        if (props == nullptr) {
            continue;
        }
        const CVokCtrlHelper& rows = props->GetRowObjects();
        for (int i = 0; i < rows.GetCount(); ++i) {
            const CVokCtrlHelper::ROWOBJ& pair = rows.GetAt(i);
            // An entry can name a row that the grid does not have, so the range is tested as well
            // as the object.
            if (changed.count(pair.pObject) != 0 && pair.nRow >= 1 &&
                pair.nRow <= grid->GetRowCount() && grid->GetColCount() >= 1) {
                // Unlike the branch above, this leaves the keyboard where it is; after an undo or
                // redo that is the tree.
                grid->SetCurrentCell(pair.nRow, 1);
                return;
            }
        }
    }
}

void CVokMainFrame::OnEditUndo() {
    UndoRedo(FALSE);
}

void CVokMainFrame::OnEditRedo() {
    UndoRedo(TRUE);
}

void CVokMainFrame::OnUpdateEditUndo(CCmdUI* pCmdUI) {
    auto* doc = dynamic_cast<CVokDoc*>(GetActiveDocument());
    // Without a document the name stays empty, and showUndoCommand turns the command off. Redo
    // works the same way.
    CVokUndoHistory* history = doc != nullptr ? &doc->GetUndoHistory() : nullptr;
    showUndoCommand(pCmdUI, "Undo", history != nullptr ? history->GetUndoName() : CString(),
                    "Ctrl+Z");
}

void CVokMainFrame::OnUpdateEditRedo(CCmdUI* pCmdUI) {
    auto* doc = dynamic_cast<CVokDoc*>(GetActiveDocument());
    CVokUndoHistory* history = doc != nullptr ? &doc->GetUndoHistory() : nullptr;
    showUndoCommand(pCmdUI, "Redo", history != nullptr ? history->GetRedoName() : CString(),
                    "Ctrl+Y");
}
