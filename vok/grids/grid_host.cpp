/*
 * Finds the application's main window as a grid host and sends status texts to it. A window that
 * implements the host interface is used directly; a main frame that does not is wrapped in an
 * adapter, which reaches its status bar and splitter.
 */
#include "vok/grids/grid_host.h"

#include "afx/ui/afxwin.h"
#include "vok/views/main_frame.h"

namespace {

// The editor's main frame as the grids' host: its status bar and its splitter's tree pane.
class CMainFrameGridHost : public CVokGridHost {
public:
    CVokMainFrame* m_pFrame = nullptr;

    void ShowGridStatusText(LPCTSTR lpszText) override {
        CStatusBar* pBar = m_pFrame->GetStatusBar();
        // The bar object can exist without a window, so both are checked before a pane is touched.
        if (pBar != nullptr && pBar->GetSafeHwnd() != nullptr) {
            pBar->SetPaneText(0, lpszText);
        }
    }
    CWnd* GetGridTreePane() override {
        CSplitterWnd* pSplitter = m_pFrame->GetSplitterWnd();
        if (pSplitter == nullptr || pSplitter->GetSafeHwnd() == nullptr) {
            return nullptr;
        }
        return pSplitter->GetPane(0, 0);
    }
};

} // namespace

CVokGridHost* VokGetGridHost() {
    CWnd* pMainWnd = AfxGetMainWnd();
    if (auto* pHost = dynamic_cast<CVokGridHost*>(pMainWnd)) {
        return pHost;
    }
    if (auto* pFrame = dynamic_cast<CVokMainFrame*>(pMainWnd)) {
        // One static adapter serves every call, so the returned pointer stays valid; its frame is
        // set anew each time.
        static CMainFrameGridHost theFrameHost;
        theFrameHost.m_pFrame = pFrame;
        return &theFrameHost;
    }
    return nullptr;
}

void VokShowGridStatus(UINT nID) {
    CVokGridHost* pHost = VokGetGridHost();
    if (pHost == nullptr) {
        return;
    }
    CString strText;
    strText.LoadString(nID);
    pHost->ShowGridStatusText(strText);
}
