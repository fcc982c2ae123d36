#pragma once

#include "afx/core/afx.h"

class CWnd;

// What the grids need of the main window: the first pane of its status bar and the tree pane
// of its splitter. The grids find it through the application's main window: the editor's main
// frame serves as one, and a main window of another kind may implement it; with any other main
// window the grids show nothing.
class CVokGridHost {
public:
    virtual ~CVokGridHost() = default;

    // Shows a short message in the first pane of the status bar.
    virtual void ShowGridStatusText(LPCTSTR lpszText) = 0;
    // Pane (0, 0) of the splitter, or nullptr when there is no splitter or pane.
    virtual CWnd* GetGridTreePane() = 0;
};

// The application's main window as a grid host, or nullptr.
CVokGridHost* VokGetGridHost();

// Shows string resource nID in the host's status bar.
void VokShowGridStatus(UINT nID);
