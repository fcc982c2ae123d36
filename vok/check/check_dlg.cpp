/*
 * Lists check results in a modeless dialog and leads from a listed line to its object or file
 * line. What a line names sits in a vector under the line's list box index, where double-click,
 * Enter and the editor button look it up. The list of open dialogs and the go-to handler are
 * shared by all instances: Create enters a dialog in the list, the destructor takes it out, and
 * ForgetObjects walks it to clear object pointers.
 */
#include "vok/check/check_dlg.h"

#include <QListWidget>
#include <algorithm>
#include <cstdlib>

#include "afx/ui/services.h"
#include "afx/ui/win_app.h"
#include "vok/check/check_run.h"
#include "vok/check/text_editor_command.h"

BEGIN_MESSAGE_MAP(CVokCheckDlg, CDialog)
ON_LBN_DBLCLK(IDC_VOK_CHECK_LIST, OnListDblClk)
ON_BN_CLICKED(IDC_VOK_CHECK_OPEN_EDITOR, OnOpenEditor)
ON_BN_CLICKED(IDC_VOK_CHECK_SHOW_PASSED, OnShowPassedClicked)
ON_MESSAGE(CVokCheckDlg::WM_VOK_COME_TO_FRONT, OnComeToFront)
END_MESSAGE_MAP()

namespace {

std::vector<CVokCheckDlg*>& openDialogs() {
    static std::vector<CVokCheckDlg*> dialogs;
    return dialogs;
}

constexpr const char* kSettingsSection = "Settings";
constexpr const char* kShowPassedEntry = "ShowPassedSaveResults";

CVokCheckDlg::GoToHandler& goToHandler() {
    static CVokCheckDlg::GoToHandler handler;
    return handler;
}

} // namespace

CVokCheckDlg::CVokCheckDlg(CWnd* pParent) : CDialog(IDD_VOK_CHECK, pParent) {
    VokResetCheckErrorCount();
}

CVokCheckDlg::~CVokCheckDlg() {
    auto& dialogs = openDialogs();
    // Does nothing for a dialog that Create never listed, since remove then finds no match.
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), this), dialogs.end());
}

BOOL CVokCheckDlg::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    if (!CDialog::Create(nIDTemplate, pParentWnd)) {
        return FALSE;
    }
    // Set only on success: it makes PostNcDestroy delete the object, so a dialog made with Create
    // must live on the heap.
    m_bCreated = TRUE;
    openDialogs().push_back(this);
    return TRUE;
}

const std::vector<CVokCheckDlg*>& CVokCheckDlg::OpenDialogs() {
    return openDialogs();
}

std::vector<CString> CVokCheckDlg::GetLines() const {
    std::vector<CString> lines;
    if (m_listBox.GetSafeHwnd() == nullptr) {
        return lines;
    }
    const int count = m_listBox.GetCount();
    // A negative count, the list box's error value, would turn into a huge size in reserve.
    lines.reserve(count > 0 ? count : 0);
    for (int i = 0; i < count; ++i) {
        CString text;
        m_listBox.GetText(i, text);
        lines.push_back(text);
    }
    return lines;
}

void CVokCheckDlg::AddLine(const CString& text, const Target& target) {
    const int index = m_listBox.AddString(text);
    if (index < 0) {
        return;
    }
    // Lines added straight to m_listBox have no target, so the gap is filled with empty ones:
    // after two such lines, index 2 grows the vector to 3 and leaves 0 and 1 empty.
    if (static_cast<size_t>(index) >= m_targets.size()) {
        m_targets.resize(static_cast<size_t>(index) + 1);
    }
    m_targets[static_cast<size_t>(index)] = target;
}

// An index out of range, such as the -1 of a list without a selection, gives the shared empty
// target. The reference into m_targets holds only until lines are added.
const CVokCheckDlg::Target& CVokCheckDlg::GetTarget(int nIndex) const {
    static const Target none;
    return nIndex >= 0 && static_cast<size_t>(nIndex) < m_targets.size()
               ? m_targets[static_cast<size_t>(nIndex)]
               : none;
}

void CVokCheckDlg::SetRefusedFile(const CString& path) {
    m_refusedFile = path;
    const bool bLines = std::any_of(m_targets.begin(), m_targets.end(),
                                    [](const Target& target) { return target.fileLine > 0; });
    // Without a button yet, only the path is stored; OnInitDialog calls this again to apply it.
    if (CWnd* button = GetDlgItem(IDC_VOK_CHECK_OPEN_EDITOR)) {
        button->ShowWindow(!path.IsEmpty() && bLines ? SW_SHOW : SW_HIDE);
    }
}

BOOL CVokCheckDlg::ShowsPassedSaves() {
    CWinApp* app = AfxGetApp();
    // Without an application object or a stored entry the answer is yes.
    return app == nullptr || app->GetProfileInt(kSettingsSection, kShowPassedEntry, 1) != 0;
}

void CVokCheckDlg::SetShowsPassedSaves(BOOL bShow) {
    if (CWinApp* app = AfxGetApp()) {
        app->WriteProfileInt(kSettingsSection, kShowPassedEntry, bShow ? 1 : 0);
    }
}

BOOL CVokCheckDlg::OnInitDialog() {
    const BOOL result = CDialog::OnInitDialog();
    CheckDlgButton(IDC_VOK_CHECK_SHOW_PASSED, ShowsPassedSaves() ? BST_CHECKED : BST_UNCHECKED);
    // Without a refused file there is nothing to open: the button stays hidden until one comes.
    SetRefusedFile(m_refusedFile);
    // A long message wraps inside the window instead of running off its right edge.
    if (auto* list = qobject_cast<QListWidget*>(m_listBox.GetQWidget())) {
        list->setWordWrap(true);
        list->setTextElideMode(Qt::ElideNone);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setResizeMode(QListView::Adjust);
    }
    return result;
}

void CVokCheckDlg::OnShowPassedClicked() {
    SetShowsPassedSaves(IsDlgButtonChecked(IDC_VOK_CHECK_SHOW_PASSED) == BST_CHECKED);
}

void CVokCheckDlg::GoToLine(int nIndex) {
    const Target& target = GetTarget(nIndex);
    if (target.object != nullptr && goToHandler()) {
        // A copy: going there may run a check that changes the lines.
        const Target copy = target;
        goToHandler()(copy);
    }
}

void CVokCheckDlg::OpenInTextEditor() {
    if (m_refusedFile.IsEmpty()) {
        return;
    }
    int line = GetTarget(m_listBox.GetCurSel()).fileLine;
    for (size_t i = 0; line == 0 && i < m_targets.size(); ++i) {
        line = m_targets[i].fileLine;
    }
    const std::vector<CString> argv =
        VokTextEditorCommand(std::getenv("VISUAL"), std::getenv("EDITOR"), m_refusedFile, line);
    // With no editor command, or one that fails to start, the file goes to the program the system
    // opens it with, and the line number is lost.
    if (argv.empty() || !AfxStartProcess(argv, TRUE)) {
        ShellExecute(GetSafeHwnd(), "open", m_refusedFile, nullptr, nullptr, SW_SHOWNORMAL);
    }
}

// Replaces the handler for all dialogs; an empty one makes GoToLine do nothing.
void CVokCheckDlg::SetGoToHandler(GoToHandler handler) {
    goToHandler() = std::move(handler);
}

// Keeps fileLine, so the editor button still finds its line. A pointer left behind could equal the
// address of a later object and lead to the wrong place.
void CVokCheckDlg::ForgetObjects() {
    for (CVokCheckDlg* dlg : openDialogs()) {
        for (Target& target : dlg->m_targets) {
            target.kind = CVokLineMap::kindNone;
            target.object = nullptr;
        }
    }
}

void CVokCheckDlg::ShowInFront() {
    if (m_hWnd == nullptr) {
        return;
    }
    CWnd* main = AfxGetMainWnd();
    // The dialog may itself be the main window and cannot own itself; the owner is set only when
    // it differs.
    if (main != nullptr && main != this && main->GetSafeHwnd() != nullptr &&
        ::GetWindow(m_hWnd, GW_OWNER) != main->GetSafeHwnd()) {
        ::SetWindowLongPtr(m_hWnd, GWLP_HWNDPARENT,
                           reinterpret_cast<LONG_PTR>(main->GetSafeHwnd()));
    }
    ShowWindow(SW_SHOW);
    SetForegroundWindow();
    // What the caller does next (the frame of a refused file activates itself again) may take
    // the front; once the event loop runs again the results come back there.
    ::PostMessage(m_hWnd, WM_VOK_COME_TO_FRONT, 0, 0);
}

LRESULT CVokCheckDlg::OnComeToFront(WPARAM, LPARAM) {
    SetForegroundWindow();
    return 0;
}

void CVokCheckDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VOK_CHECK_LIST, m_listBox);
}

void CVokCheckDlg::OnOK() {
    CWnd* focus = CWnd::GetFocus();
    if (focus != nullptr && focus->GetSafeHwnd() == m_listBox.GetSafeHwnd()) {
        const int selected = m_listBox.GetCurSel();
        // Tests the object alone: Enter on a line that has just a file line closes the dialog.
        if (GetTarget(selected).object != nullptr) {
            GoToLine(selected);
            return;
        }
    }
    CDialog::OnOK();
}

void CVokCheckDlg::OnListDblClk() {
    GoToLine(m_listBox.GetCurSel());
}

void CVokCheckDlg::OnOpenEditor() {
    OpenInTextEditor();
}

void CVokCheckDlg::PostNcDestroy() {
    CDialog::PostNcDestroy();
    if (m_bCreated) {
        // Must stay the last step, as no member may be touched afterwards; the destructor then
        // takes the dialog out of the open list.
        delete this;
    }
}
