#pragma once

#include <QObject>

#include "afx/ui/win_types.h"

class QEvent;
class QWidget;

// One delivery of an input event (key, mouse button or move, context menu) by the application,
// from the send to its return. Qt offers an event that a widget ignores to the widget's parents
// within that delivery (a key event as the same object, a mouse or context-menu event as a
// copy); the event is a message of the window whose widget translated it first, and the later
// offers are left to Qt. Every send is a delivery of its own, also one made by a handler while
// another delivery goes on, and also the same event object sent again. AfxQtApplication opens
// one around each delivery; other events open nothing.
class AfxInputDelivery {
public:
    explicit AfxInputDelivery(const QEvent* pEvent);
    AfxInputDelivery(const AfxInputDelivery&) = delete;
    AfxInputDelivery& operator=(const AfxInputDelivery&) = delete;
    ~AfxInputDelivery();

private:
    bool m_bOpen;
};

// Turns the Qt events of one window's widgets into its messages. This is the one place where
// Qt input becomes WM_ messages.
class AfxEventBridge : public QObject {
public:
    explicit AfxEventBridge(HWND hWnd) : m_hWnd(hWnd) {}
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    bool TranslateKey(QObject* pWatched, QEvent* pEvent);
    bool TranslateMouse(QObject* pWatched, QEvent* pEvent);
    bool TranslateContextMenu(QObject* pWatched, QEvent* pEvent);
    bool TranslateDrop(QEvent* pEvent);
    // Sends a message for an event; true when the handlers consumed it (Qt must not see it).
    bool SendForEvent(UINT nMsg, WPARAM wParam, LPARAM lParam, bool bAlwaysPass);

    HWND m_hWnd;
    bool m_bFocusIn = false;
};
