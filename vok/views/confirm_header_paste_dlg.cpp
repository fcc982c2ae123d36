/*
 * Keeps one dialog in a file-level pointer, made on the first call, so the tick in m_bDontAskAgain
 * lasts from one paste to the next; the reset has nothing to clear before that, since a new dialog
 * starts with FALSE.
 */
#include "vok/views/confirm_header_paste_dlg.h"

#include <memory>

#include "vok/resources/resource.h"

namespace {

std::unique_ptr<CVokConfirmHeaderPasteDlg> theConfirmDlg;

} // namespace

CVokConfirmHeaderPasteDlg::CVokConfirmHeaderPasteDlg()
    : CDialog(IDD_VOK_CONFIRM_HEADER_PASTE, nullptr) {}

CVokConfirmHeaderPasteDlg::~CVokConfirmHeaderPasteDlg() = default;

void CVokConfirmHeaderPasteDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_VOK_DONT_ASK_AGAIN, m_bDontAskAgain);
}

CVokConfirmHeaderPasteDlg& VokConfirmHeaderPasteDlg() {
    if (!theConfirmDlg) {
        theConfirmDlg = std::make_unique<CVokConfirmHeaderPasteDlg>();
    }
    return *theConfirmDlg;
}

void VokResetHeaderPasteQuestion() {
    if (theConfirmDlg) {
        theConfirmDlg->m_bDontAskAgain = FALSE;
    }
}
