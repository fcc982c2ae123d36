#pragma once

#include "afx/core/afx.h"

class CWnd;

// What the grids need of the editor's main window: the first pane of its status bar, the tree
// pane of its splitter and its active document. The main frame implements it; the grids find
// it through the application's main window, and do nothing when the main window is not one.
class CVokGridHost {
public:
    virtual ~CVokGridHost() = default;

    // Shows a short message in the first pane of the status bar.
    virtual void ShowGridStatusText(LPCTSTR lpszText) = 0;
    // Pane (0, 0) of the splitter, or nullptr when there is no splitter or pane.
    virtual CWnd* GetGridTreePane() = 0;
    // Marks the active document modified; nothing when there is no document.
    virtual void SetGridDocumentModified() = 0;
};

// The application's main window as a grid host, or nullptr.
CVokGridHost* VokGetGridHost();

// Shows string resource nID in the host's status bar.
void VokShowGridStatus(UINT nID);
