#pragma once

#include <QObject>
#include <cstdint>

#include "afx/ui/win_types.h"

// Turns the Qt events of one window's widgets into its messages. This is the one place where
// Qt input becomes WM_ messages.
class AfxEventBridge : public QObject {
public:
    explicit AfxEventBridge(HWND hWnd) : m_hWnd(hWnd) {}
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    // frame: where the filter runs, to tell Qt's offer of an ignored event to a parent widget.
    bool TranslateKey(QObject* pWatched, QEvent* pEvent, std::uintptr_t frame);
    bool TranslateMouse(QObject* pWatched, QEvent* pEvent, std::uintptr_t frame);
    bool TranslateContextMenu(QObject* pWatched, QEvent* pEvent, std::uintptr_t frame);
    bool TranslateDrop(QEvent* pEvent);
    // Sends a message for an event; true when the handlers consumed it (Qt must not see it).
    bool SendForEvent(UINT nMsg, WPARAM wParam, LPARAM lParam, bool bAlwaysPass);

    HWND m_hWnd;
    bool m_bFocusIn = false;
};
