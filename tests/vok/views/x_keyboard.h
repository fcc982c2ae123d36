#pragma once

#include <initializer_list>

// Key presses through the X server's test extension (XTest), on a connection of their own, so
// that they reach the focused window as a user's keys do. Kept apart from the tests: Xlib's
// macros (None, True, Status, ...) clash with GoogleTest's and Qt's names.
class XKeyboard {
public:
    XKeyboard();
    ~XKeyboard();
    XKeyboard(const XKeyboard&) = delete;
    XKeyboard& operator=(const XKeyboard&) = delete;

    // The display of $DISPLAY is open and has the test extension.
    bool IsReady() const;
    // Presses the keys, named as X names them ("Alt_L", "t", "Escape", "space"), in order and
    // lets them go in reverse order: {"Alt_L", "t"} is Alt+T. False when a name is unknown.
    bool Chord(std::initializer_list<const char*> keys);

private:
    void* m_display;
};
