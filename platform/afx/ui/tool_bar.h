#pragma once

#include <vector>

#include "afx/ui/control_bar.h"

class QAction;
class QIcon;
class QToolBar;

// A host's own button images: asked first for every image name of a tool bar template; a null
// icon leaves the name to the standard pixmaps and the icon theme.
using AfxToolBarIconProvider = QIcon (*)(const char* pszImage);
void AfxSetToolBarIconProvider(AfxToolBarIconProvider pfnProvider);

// A row of command buttons. Buttons send WM_COMMAND to the frame; their enabled and checked
// state comes from the frame's command update; with CBRS_TOOLTIPS they show the short text of
// their command's string, with CBRS_FLYBY its prompt goes to the status bar while hovered.
class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar();
    ~CToolBar() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                UINT nID = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                  CRect rcBorders = CRect(0, 0, 0, 0), UINT nID = AFX_IDW_TOOLBAR);
    BOOL LoadToolBar(UINT nIDResource);
    // Buttons by command id; ID_SEPARATOR makes a gap.
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);

    int GetCount() const;
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    QAction* GetButtonAction(int nIndex) const;
    QToolBar* GetQToolBar() const;

    void SetBarStyle(DWORD dwStyle) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

private:
    void AddButton(UINT nID, LPCTSTR lpszImage);
};
