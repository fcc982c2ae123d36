/*
 * Turns Qt events into window messages and tells Qt, through the result of the event filter,
 * whether the event is used up. Each window record owns one bridge, installed on the window's main
 * widget and on further widgets that take its input. eventFilter sorts events by type; key, mouse
 * and context menu events go through SendForEvent, whose answer decides whether Qt still handles
 * them. Because Qt offers an unaccepted input event to parent widgets in turn, a shared stack of
 * deliveries records which widget has translated it, so that one event gives one message. Message
 * handlers may destroy the window, so the code checks it again before going on.
 */
#include "afx/ui/event_bridge.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "afx/ui/qt_application.h"
#include "afx/ui/qt_text.h"
#include "afx/ui/win_app.h"
#include "afx/ui/window_internal.h"

// What an HDROP points to: the dropped paths and the drop point. It lives on the stack of
// TranslateDrop, so a handler must not keep the handle after WM_DROPFILES.
struct HDROP__ {
    std::vector<CString> files;
    POINT pt;
};

namespace {

bool IsOwnWidget(HWND hWnd, const QWidget* w) {
    return AfxWindowFromWidget(w) == hWnd;
}

// The kinds of event that Qt passes up to the parent widget when nobody accepts them.
// AfxInputDelivery and eventFilter must agree on this list, so both ask here.
bool IsInputEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

// The open input deliveries, innermost last: each holds the widget whose window made its event
// a message, or null while none has. A filter only ever sees the event of the innermost one
// (a nested send opens its own and is over before its sender goes on).
std::vector<QPointer<QWidget>> g_deliveries;

// True when pWidget is offered, in the innermost delivery, an event that a widget below it has
// already translated.
bool IsOfferToParent(const QWidget* pWidget) {
    // With no delivery open nothing is known about earlier offers, so the event counts as new.
    if (g_deliveries.empty()) {
        return false;
    }
    // Also null once the translating widget has been deleted, because a QPointer clears itself.
    const QWidget* translated = g_deliveries.back().data();
    // isAncestorOf is true for the widget itself, which is no parent.
    return translated != nullptr && translated != pWidget && pWidget->isAncestorOf(translated);
}

// Called once a translator has decided to send a message, not before: an event it passes on
// unmarked can still be translated by the window of a parent widget.
void NoteTranslated(QWidget* pWidget) {
    if (!g_deliveries.empty()) {
        g_deliveries.back() = pWidget;
    }
}

// The window that lost the focus last, for WM_SETFOCUS.
HWND g_hWndLostFocus = nullptr;
// The reason of the focus event whose message is being handled.
Qt::FocusReason g_focusReason = Qt::OtherFocusReason;

} // namespace

Qt::FocusReason AfxCurrentFocusReason() {
    // Gives the reason of the current focus event only while its WM_SETFOCUS or WM_KILLFOCUS is
    // being handled; at other times it is OtherFocusReason.
    return g_focusReason;
}

// Opens an entry for an input event and remembers in m_bOpen that it did, so the destructor
// removes just what was added. Objects must end in the reverse order of their creation, which
// local variables do by themselves.
AfxInputDelivery::AfxInputDelivery(const QEvent* pEvent) : m_bOpen(IsInputEvent(pEvent->type())) {
    if (m_bOpen) {
        g_deliveries.emplace_back();
    }
}

AfxInputDelivery::~AfxInputDelivery() {
    if (m_bOpen) {
        g_deliveries.pop_back();
    }
}

// Maps a Qt key to a virtual key code, or 0 when there is none, in which case TranslateKey leaves
// the event to Qt.
UINT AfxVirtualKeyFromQt(int key) {
    // For letters and digits both systems use the character code: Qt::Key_A and the virtual key
    // for A are both 0x41.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        return static_cast<UINT>(key);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        // Both ranges run without gaps, so the distance from F1 carries over: F5 gives VK_F1 + 4.
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    }
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; it is still the Tab key, and the Shift state has
    // to be read separately.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Help:
        return VK_HELP;
    case Qt::Key_Menu:
        return VK_APPS;
    case Qt::Key_NumLock:
        return VK_NUMLOCK;
    case Qt::Key_ScrollLock:
        return VK_SCROLL;
    case Qt::Key_Asterisk:
        return VK_MULTIPLY;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return VK_OEM_PLUS;
    case Qt::Key_Comma:
        return VK_OEM_COMMA;
    case Qt::Key_Minus:
        return VK_OEM_MINUS;
    case Qt::Key_Period:
        return VK_OEM_PERIOD;
    case Qt::Key_Slash:
        return VK_OEM_2;
    case Qt::Key_Semicolon:
        return VK_OEM_1;
    case Qt::Key_QuoteLeft:
        return VK_OEM_3;
    case Qt::Key_BracketLeft:
        return VK_OEM_4;
    case Qt::Key_Backslash:
        return VK_OEM_5;
    case Qt::Key_BracketRight:
        return VK_OEM_6;
    case Qt::Key_Apostrophe:
        return VK_OEM_7;
    default:
        return 0;
    }
}

bool AfxEventBridge::SendForEvent(UINT nMsg, WPARAM wParam, LPARAM lParam, bool bAlwaysPass) {
    AfxDispatchScope scope;
    AfxQtEventContext ctx{m_hWnd, nMsg};
    // The context is registered only while the message is handled, and push and pop must stay
    // paired because handlers can send further events. If bQtDefault is set by the time the
    // message returns, the result is false and Qt handles the event as well.
    AfxPushQtEvent(&ctx);
    SendMessage(m_hWnd, nMsg, wParam, lParam);
    AfxPopQtEvent(&ctx);
    if (bAlwaysPass) {
        return false;
    }
    return !ctx.bQtDefault;
}

bool AfxEventBridge::TranslateKey(QObject* pWatched, QEvent* pEvent) {
    auto* ke = static_cast<QKeyEvent*>(pEvent);
    auto* w = qobject_cast<QWidget*>(pWatched);
    UINT vk = AfxVirtualKeyFromQt(ke->key());
    if (w == nullptr || vk == 0) {
        return false;
    }
    NoteTranslated(w);
    bool press = pEvent->type() == QEvent::KeyPress;
    // A key held down repeats its press event; only the first one is noted as a press.
    if (press && !ke->isAutoRepeat()) {
        AfxNoteKeyPress(vk);
    }
    // The Alt key itself counts as well, so its own press is sent as WM_SYSKEYDOWN whether or not
    // the modifiers already include it.
    bool alt = ke->modifiers().testFlag(Qt::AltModifier) || vk == VK_MENU;
    UINT flags = 0;
    if (alt) {
        flags |= KF_ALTDOWN;
    }
    if (ke->isAutoRepeat()) {
        flags |= KF_REPEAT;
    }
    if (!press) {
        // For a release, KF_REPEAT says that the key was down before, which is true of every
        // release.
        flags |= KF_UP | KF_REPEAT;
    }
    // The low word is a repeat count of 1 and the high word holds the flags: a first press with
    // Alt held gives 0x20000001, an auto-repeat without Alt 0x40000001.
    LPARAM lParam = static_cast<LPARAM>(MAKELONG(1, static_cast<WORD>(flags)));
    UINT msg = press ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    // Only presses are offered for pre-translation, where accelerators and dialog keys are
    // handled; when it takes the key, no WM_KEYDOWN follows.
    if (press) {
        MSG m{m_hWnd, msg, vk, lParam, 0, {0, 0}};
        AfxDispatchScope scope;
        CWinApp* app = AfxGetApp();
        if (app != nullptr ? app->PreTranslateMessage(&m)
                           : CWnd::WalkPreTranslateTree(nullptr, &m)) {
            return true;
        }
        // The handler may have destroyed the window; returning true keeps Qt from handing the key
        // on to it.
        if (!IsWindow(m_hWnd)) {
            return true;
        }
    }
    bool eaten = SendForEvent(msg, vk, lParam, false);
    if (press && !ke->text().isEmpty() && !alt && IsWindow(m_hWnd) && !eaten) {
        // The character message follows the key; Qt's own handling of the key does the typing.
        QString t = ke->text();
        // Control characters send no WM_CHAR: Enter has the text 0x0D, below 0x20. For a printable
        // character the answer to WM_CHAR, not to the key message, decides whether Qt types it.
        if (t.size() == 1 && t.at(0).unicode() >= 0x20) {
            return SendForEvent(WM_CHAR, t.at(0).unicode(), lParam, false);
        }
    }
    return eaten;
}

bool AfxEventBridge::TranslateMouse(QObject* pWatched, QEvent* pEvent) {
    auto* me = static_cast<QMouseEvent*>(pEvent);
    QWidget* w = qobject_cast<QWidget*>(pWatched);
    if (w == nullptr) {
        return false;
    }
    QWidget* under = QApplication::widgetAt(me->globalPosition().toPoint());
    // When the pointer is over a widget of another window, the event is left to Qt. With no widget
    // of the application under the pointer, as in a drag that has left the window, it is still
    // translated.
    if (under != nullptr && !IsOwnWidget(m_hWnd, under)) {
        return false;
    }
    AfxWindowRecord* rec = AfxLookupWindow(m_hWnd);
    QWidget* client = AfxClientWidget(rec);
    if (client == nullptr) {
        return false;
    }
    // Goes through global coordinates because the watched widget need not be the client widget,
    // while the message needs client coordinates.
    QPoint p = client->mapFromGlobal(me->globalPosition().toPoint());
    // The buttons are those held after the event, so WM_LBUTTONUP comes without MK_LBUTTON.
    UINT keys = 0;
    if (me->buttons().testFlag(Qt::LeftButton)) {
        keys |= MK_LBUTTON;
    }
    if (me->buttons().testFlag(Qt::RightButton)) {
        keys |= MK_RBUTTON;
    }
    if (me->buttons().testFlag(Qt::MiddleButton)) {
        keys |= MK_MBUTTON;
    }
    if (me->modifiers().testFlag(Qt::ShiftModifier)) {
        keys |= MK_SHIFT;
    }
    if (me->modifiers().testFlag(Qt::ControlModifier)) {
        keys |= MK_CONTROL;
    }
    UINT msg = 0;
    bool left = me->button() == Qt::LeftButton;
    bool right = me->button() == Qt::RightButton;
    switch (pEvent->type()) {
    case QEvent::MouseButtonPress:
        msg = left ? WM_LBUTTONDOWN : right ? WM_RBUTTONDOWN : 0;
        break;
    case QEvent::MouseButtonRelease:
        msg = left ? WM_LBUTTONUP : right ? WM_RBUTTONUP : 0;
        break;
    case QEvent::MouseButtonDblClick:
        msg = left ? WM_LBUTTONDBLCLK : right ? WM_RBUTTONDBLCLK : 0;
        break;
    case QEvent::MouseMove:
        msg = WM_MOUSEMOVE;
        break;
    default:
        break;
    }
    // Presses, releases and double clicks of buttons other than left and right have no message
    // here and stay with Qt.
    if (msg == 0) {
        return false;
    }
    NoteTranslated(w);
    // Before a click the window is asked whether it wants to be activated; an answer that eats the
    // click ends the event without a button message.
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) {
        HWND top = AfxWindowFromWidget(w->window());
        AfxDispatchScope scope;
        LRESULT r = SendMessage(m_hWnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                MAKELPARAM(1, static_cast<WORD>(msg)));
        if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT) {
            return true;
        }
        if (!IsWindow(m_hWnd)) {
            return true;
        }
    }
    // The coordinates are cut to 16 bits each, and a handler must read them as signed: -3 is sent
    // as 0xFFFD and is negative again only then.
    return SendForEvent(msg, keys, MAKELPARAM(static_cast<WORD>(p.x()), static_cast<WORD>(p.y())),
                        false);
}

bool AfxEventBridge::TranslateContextMenu(QObject* pWatched, QEvent* pEvent) {
    auto* ce = static_cast<QContextMenuEvent*>(pEvent);
    QWidget* w = qobject_cast<QWidget*>(pWatched);
    QWidget* under = w != nullptr ? w->childAt(ce->pos()) : nullptr;
    if (w == nullptr || (under != nullptr && !IsOwnWidget(m_hWnd, under))) {
        return false;
    }
    NoteTranslated(w);
    QPoint g = ce->globalPos();
    // The position is in screen coordinates, unlike that of the mouse messages. A menu asked for
    // by keyboard has no position and sends -1.
    LPARAM l = ce->reason() == QContextMenuEvent::Keyboard
                   ? static_cast<LPARAM>(-1)
                   : MAKELPARAM(static_cast<WORD>(g.x()), static_cast<WORD>(g.y()));
    bool eaten = SendForEvent(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd), l, false);
    if (eaten) {
        ce->accept();
    }
    return eaten;
}

// Takes a drag only for a window with WS_EX_ACCEPTFILES and only if it carries at least one local
// file; dragged text or a web link stays with Qt.
bool AfxEventBridge::TranslateDrop(QEvent* pEvent) {
    AfxWindowRecord* rec = AfxLookupWindow(m_hWnd);
    if (rec == nullptr || (rec->dwExStyle & WS_EX_ACCEPTFILES) == 0) {
        return false;
    }
    auto* de = static_cast<QDropEvent*>(pEvent);
    std::vector<CString> files;
    if (de->mimeData() != nullptr) {
        for (const QUrl& u : de->mimeData()->urls()) {
            if (u.isLocalFile()) {
                files.push_back(AfxFromQString(u.toLocalFile()));
            }
        }
    }
    if (files.empty()) {
        return false;
    }
    // Entering and moving have to be accepted too, or Qt would not deliver the drop. The window
    // gets a message for the drop alone.
    if (pEvent->type() != QEvent::Drop) {
        de->acceptProposedAction();
        return true;
    }
    de->acceptProposedAction();
    // The drop information lives for the message; DragFinish has nothing left to free.
    HDROP__ drop{std::move(files), {de->position().toPoint().x(), de->position().toPoint().y()}};
    AfxDispatchScope scope;
    SendMessage(m_hWnd, WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
    return true;
}

// Index 0xFFFFFFFF asks for the number of files, and a null buffer or zero size for the length
// without the terminator. A short buffer truncates: "/a/bcd" with cch 5 copies "/a/b", adds the
// terminator and returns 4. An index past the end returns 0.
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPTSTR lpszFile, UINT cch) {
    if (hDrop == nullptr) {
        return 0;
    }
    if (iFile == 0xFFFFFFFFu) {
        return static_cast<UINT>(hDrop->files.size());
    }
    if (iFile >= hDrop->files.size()) {
        return 0;
    }
    const CString& f = hDrop->files[iFile];
    if (lpszFile == nullptr || cch == 0) {
        return static_cast<UINT>(f.GetLength());
    }
    UINT n = std::min<UINT>(static_cast<UINT>(f.GetLength()), cch - 1);
    std::memcpy(lpszFile, f.GetString(), n);
    lpszFile[n] = '\0';
    return n;
}

void DragFinish(HDROP) {}

bool AfxEventBridge::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (!IsWindow(m_hWnd)) {
        return false;
    }
    if (IsInputEvent(pEvent->type())) {
        // A parent being offered an event that a widget below it has translated stays silent, or
        // one key press would send a message to both windows.
        if (auto* w = qobject_cast<QWidget*>(pWatched); w == nullptr || IsOfferToParent(w)) {
            return false;
        }
    }
    switch (pEvent->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return TranslateKey(pWatched, pEvent);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return TranslateMouse(pWatched, pEvent);
    case QEvent::ContextMenu:
        return TranslateContextMenu(pWatched, pEvent);
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return TranslateDrop(pEvent);
    case QEvent::Resize: {
        AfxWindowRecord* rec = AfxLookupWindow(m_hWnd);
        // Only the main widget's size is the window's size; resizes of the inner widgets are
        // ignored.
        if (rec != nullptr && pWatched == rec->widget.data()) {
            AfxDispatchScope scope;
            AfxSendSizeIfChanged(m_hWnd);
        }
        return false;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // A focus change between the widgets of one window is no change of the window.
        QWidget* other = QApplication::focusWidget();
        bool in = pEvent->type() == QEvent::FocusIn;
        if (!in && other != nullptr && IsOwnWidget(m_hWnd, other)) {
            return false;
        }
        // Moving between two widgets of one window skips the FocusOut above, so the FocusIn that
        // follows finds m_bFocusIn still set and sends no second WM_SETFOCUS.
        if (in && m_bFocusIn) {
            return false;
        }
        m_bFocusIn = in;
        // WM_SETFOCUS names the window that lost the focus last, and WM_KILLFOCUS the one whose
        // widget has it now.
        HWND hOther = in ? g_hWndLostFocus : AfxWindowFromWidget(other);
        if (!in) {
            g_hWndLostFocus = m_hWnd;
        }
        AfxDispatchScope scope;
        // A handler may move the focus and so start another focus event inside this one; the outer
        // reason is put back afterwards.
        const Qt::FocusReason outer = g_focusReason;
        g_focusReason = static_cast<QFocusEvent*>(pEvent)->reason();
        SendMessage(m_hWnd, in ? WM_SETFOCUS : WM_KILLFOCUS, reinterpret_cast<WPARAM>(hOther), 0);
        g_focusReason = outer;
        return false;
    }
    case QEvent::Close: {
        AfxWindowRecord* rec = AfxLookupWindow(m_hWnd);
        // Only a top-level window's own widget turns a close into WM_CLOSE; for other widgets Qt
        // goes on as usual.
        if (rec == nullptr || pWatched != rec->widget.data() || !rec->widget->isWindow()) {
            return false;
        }
        // Closing goes through WM_CLOSE; the window's handling decides what happens.
        pEvent->ignore();
        AfxDispatchScope scope;
        SendMessage(m_hWnd, WM_CLOSE, 0, 0);
        return true;
    }
    default:
        return false;
    }
}

void AfxInstallEventBridge(AfxWindowRecord* pRec) {
    if (dynamic_cast<AfxQtApplication*>(QCoreApplication::instance()) == nullptr) {
        qFatal("afx: windows need the framework's Qt application (AfxWinInit, AfxQtApplication)");
    }
    // The bridge has to exist before the main widget is registered, since AfxBridgeInputWidget
    // does nothing without one. The record owns it.
    pRec->bridge = std::make_unique<AfxEventBridge>(pRec->hWnd);
    AfxBridgeInputWidget(pRec, pRec->widget);
}

// Makes a widget deliver its input to the window of pRec. The handle is stored on the widget as a
// number, and the filter is the same for all widgets of the window.
void AfxBridgeInputWidget(AfxWindowRecord* pRec, QWidget* pWidget) {
    if (pWidget == nullptr || pRec->bridge == nullptr) {
        return;
    }
    pWidget->setProperty(
        "afxHwnd", QVariant::fromValue<qulonglong>(reinterpret_cast<std::uintptr_t>(pRec->hWnd)));
    pWidget->installEventFilter(pRec->bridge.get());
    // Further widgets are only listed: if one is deleted, the window lives on. The link to
    // DestroyWindow below is for the main widget.
    if (pWidget != pRec->widget.data()) {
        pRec->inputWidgets.emplace_back(pWidget);
        return;
    }
    // The handle is captured instead of pRec, because the record may be gone when the signal
    // arrives; the lookup then finds nothing and the handler does nothing.
    HWND hWnd = pRec->hWnd;
    // Qt deleted the widget under a live window: the window goes too, without touching it.
    QObject::connect(pWidget, &QObject::destroyed, [hWnd]() {
        if (AfxWindowRecord* rec = AfxLookupWindow(hWnd)) {
            // Cleared first, so that DestroyWindow finds no pointers to the widget that is being
            // deleted.
            rec->widget = nullptr;
            rec->client = nullptr;
            AfxDispatchScope scope;
            DestroyWindow(hWnd);
        }
    });
}
