#pragma once

#include "afx/ui/dialog.h"

// Asks before a header paste throws away the part's header and rows. Once closed with OK and
// "Don't tell me about this again" ticked, it is not shown again in this process.
class CVokConfirmHeaderPasteDlg : public CDialog {
public:
    CVokConfirmHeaderPasteDlg();
    ~CVokConfirmHeaderPasteDlg() override;

    BOOL m_bDontAskAgain = FALSE;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// The one dialog of the process, made on first use, so that its answer lasts until the end.
CVokConfirmHeaderPasteDlg& VokConfirmHeaderPasteDlg();
// Test seam: asks again before the next header paste.
void VokResetHeaderPasteQuestion();
