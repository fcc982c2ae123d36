/*
 * Puts a message into pane 0 of the main frame's status bar, preferring the string resource over
 * the caller's fallback text.
 */
#include "vok/views/status_text.h"

#include "vok/views/main_frame.h"

void VokShowStatusText(UINT nID, const char* fallback) {
    auto* frame = dynamic_cast<CVokMainFrame*>(AfxGetMainWnd());
    if (frame == nullptr || frame->GetStatusBar()->GetSafeHwnd() == nullptr) {
        return;
    }
    CString text;
    if (!text.LoadString(nID) && fallback != nullptr) {
        text = fallback;
    }
    frame->GetStatusBar()->SetPaneText(0, text);
}
