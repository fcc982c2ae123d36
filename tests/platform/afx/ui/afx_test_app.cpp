#include <QApplication>
#include <QStyleHints>
#include <gtest/gtest.h>

#include "afx/ui/qt_application.h"
#include "afx_test_app.h"

namespace {

// One Qt application for the whole test program, made before the first test and destroyed
// after the last, so widgets never outlive it.
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (QApplication::instance() == nullptr) {
            m_app = new AfxQtApplication(m_argc, m_argv);
        }
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(kTestDoubleClickIntervalMs);
    }
    void TearDown() override {
        delete m_app;
        m_app = nullptr;
    }

private:
    int m_argc = 1;
    char m_arg0[16] = "afx_ui_tests";
    char* m_argv[2] = {m_arg0, nullptr};
    QApplication* m_app = nullptr;
};

[[maybe_unused]] ::testing::Environment* const g_qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace
