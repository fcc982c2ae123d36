#pragma once

#include <QApplication>

#include <gtest/gtest.h>

// One QApplication for the whole test program, made before the first test and destroyed after
// the last.
class GridTestApp : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "grid_tests";
        static char* argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
    }
    void TearDown() override {
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication* m_app = nullptr;
};
