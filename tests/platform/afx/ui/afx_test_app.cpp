#include <QApplication>
#include <QStyleHints>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "afx/ui/qt_text.h"
#include "afx/ui/services.h"

#include "afx/ui/qt_application.h"
#include "afx_test_app.h"

namespace {

// One Qt application for the whole test program, made before the first test and destroyed
// after the last, so widgets never outlive it; and a settings store of the program's own, so
// that no test writes the user's.
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (QApplication::instance() == nullptr) {
            m_app = new AfxQtApplication(m_argc, m_argv);
        }
        m_settings = std::make_unique<QTemporaryDir>();
        AfxSetRegistryStore(AfxFromQString(m_settings->filePath("registry.ini")));
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(kTestDoubleClickIntervalMs);
    }
    void TearDown() override {
        AfxSetRegistryStore(CString());
        m_settings.reset();
        delete m_app;
        m_app = nullptr;
    }

private:
    int m_argc = 1;
    char m_arg0[16] = "afx_ui_tests";
    char* m_argv[2] = {m_arg0, nullptr};
    QApplication* m_app = nullptr;
    std::unique_ptr<QTemporaryDir> m_settings;
};

[[maybe_unused]] ::testing::Environment* const g_qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace
