#pragma once

#include <QApplication>

#include <gtest/gtest.h>

#include "afx/ui/qt_application.h"

// One Qt application for the whole test program, made before the first test and destroyed after
// the last.
class GridTestApp : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "grid_tests";
        static char* argv[] = {name, nullptr};
        m_app = new AfxQtApplication(argc, argv);
    }
    void TearDown() override {
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication* m_app = nullptr;
};
