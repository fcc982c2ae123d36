#pragma once

// GUI tests of the framework link afx_test_app.cpp, which creates the one QApplication of the
// test program before the first test.
