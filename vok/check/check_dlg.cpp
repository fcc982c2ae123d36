#include "vok/check/check_dlg.h"

#include <algorithm>

#include "vok/check/check_run.h"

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
