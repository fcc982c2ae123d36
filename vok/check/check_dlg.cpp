#include "vok/check/check_dlg.h"

#include <algorithm>

#include "afx/ui/win_app.h"
#include "vok/check/check_run.h"

BEGIN_MESSAGE_MAP(CVokCheckDlg, CDialog)
ON_MESSAGE(CVokCheckDlg::WM_VOK_COME_TO_FRONT, OnComeToFront)
END_MESSAGE_MAP()

namespace {

std::vector<CVokCheckDlg*>& openDialogs() {
    static std::vector<CVokCheckDlg*> dialogs;
    return dialogs;
}

} // namespace

CVokCheckDlg::CVokCheckDlg(CWnd* pParent) : CDialog(IDD_VOK_CHECK, pParent) {
    VokResetCheckErrorCount();
}

CVokCheckDlg::~CVokCheckDlg() {
    auto& dialogs = openDialogs();
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), this), dialogs.end());
}

BOOL CVokCheckDlg::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    if (!CDialog::Create(nIDTemplate, pParentWnd)) {
        return FALSE;
    }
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
    lines.reserve(count > 0 ? count : 0);
    for (int i = 0; i < count; ++i) {
        CString text;
        m_listBox.GetText(i, text);
        lines.push_back(text);
    }
    return lines;
}

void CVokCheckDlg::ShowInFront() {
    if (m_hWnd == nullptr) {
        return;
    }
    CWnd* main = AfxGetMainWnd();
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

void CVokCheckDlg::PostNcDestroy() {
    CDialog::PostNcDestroy();
    if (m_bCreated) {
        delete this;
    }
}
