#include "vok/grids/grid_host.h"

#include "afx/ui/afxwin.h"

CVokGridHost* VokGetGridHost() {
    return dynamic_cast<CVokGridHost*>(AfxGetMainWnd());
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
