#pragma once

class CWinApp;
class CVokMainFrame;

// Where the main window was and how it was split, kept in the settings (section "Window"), so
// that the next start comes back the same.
void VokSaveWindowPlacement(CWinApp& app, CVokMainFrame& frame);
// The remembered placement, kept on the screen; without one (the first start) a window of about
// 70% of the screen, centred, with a tree wide enough for long row names. FALSE when nothing was
// remembered.
bool VokRestoreWindowPlacement(CWinApp& app, CVokMainFrame& frame);
