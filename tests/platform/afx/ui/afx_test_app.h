#pragma once

// GUI tests of the framework link afx_test_app.cpp, which creates the one QApplication of the
// test program before the first test.

// The double-click interval of the test programs. Tests that wait for a click to count as a
// single one (a slow second click starts label editing) wait this long, not the desktop's
// default; double clicks themselves are sent as such and do not depend on it.
inline constexpr int kTestDoubleClickIntervalMs = 100;
