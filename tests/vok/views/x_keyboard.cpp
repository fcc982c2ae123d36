/*
 * Sends fake key events to the X server: the constructor opens a connection, IsReady tells whether
 * it can be used, and Chord turns key names into key codes and plays them. Chord does not check
 * the connection itself, so call IsReady first.
 */
#include "x_keyboard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <iterator>
#include <vector>

namespace {

Display* display(void* p) {
    return static_cast<Display*>(p);
}

} // namespace

XKeyboard::XKeyboard() : m_display(XOpenDisplay(nullptr)) {}

XKeyboard::~XKeyboard() {
    if (m_display != nullptr) {
        XCloseDisplay(display(m_display));
    }
}

bool XKeyboard::IsReady() const {
    int event = 0, error = 0, major = 0, minor = 0;
    return m_display != nullptr &&
           XTestQueryExtension(display(m_display), &event, &error, &major, &minor) != 0;
}

bool XKeyboard::Chord(std::initializer_list<const char*> keys) {
    // Resolves every name before the first press, so an unknown one returns false with no key left
    // held down.
    std::vector<KeyCode> codes;
    for (const char* name : keys) {
        const KeySym sym = XStringToKeysym(name);
        const KeyCode code = sym != NoSymbol ? XKeysymToKeycode(display(m_display), sym) : 0;
        if (code == 0) {
            return false;
        }
        codes.push_back(code);
    }
    for (KeyCode code : codes) {
        XTestFakeKeyEvent(display(m_display), code, True, CurrentTime);
    }
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
        XTestFakeKeyEvent(display(m_display), *it, False, CurrentTime);
    }
    XSync(display(m_display), False);
    return true;
}
