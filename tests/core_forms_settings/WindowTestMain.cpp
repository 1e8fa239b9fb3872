/*
 * Keeps one QApplication for the window tests, created on the first call to application() and
 * deleted by a gtest global environment after the last test. savePicture and waitFor work on
 * windows under that application.
 */
#include "WindowTestMain.h"

#include <QDeadlineTimer>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace settingtest {
namespace {

// QApplication keeps references to argc and argv, so they live in statics for the whole run.
int s_argc = 1;
char s_name[] = "core_forms_settings_window_tests";
char* s_argv[] = {s_name, nullptr};
QApplication* s_app = nullptr;

// The application ends after the last test, before Qt's own statics.
class ApplicationEnvironment final : public ::testing::Environment {
public:
    void TearDown() override {
        delete s_app;
        s_app = nullptr;
    }
};

const ::testing::Environment* const s_environment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}  // namespace

QApplication& application() {
    if (s_app == nullptr) {
        s_app = new QApplication(s_argc, s_argv);
    }
    return *s_app;
}

std::string savePicture(QWidget& window, const std::string& name) {
    const char* out = std::getenv("QUELBRIN_TEST_OUTPUT");
    // With QUELBRIN_TEST_OUTPUT unset, the picture goes to the working directory, for example
    // ./frmAnalysis-demobox.png.
    const std::string path = std::string(out != nullptr ? out : ".") + "/" + name;
    window.grab().save(QString::fromStdString(path));
    return path;
}

bool waitFor(const std::function<bool()>& pred, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired()) {
            return false;
        }
        // Each pass runs events for at most 20 ms, so pred is checked again soon. A pred that
        // already holds returns true even with a timeout of 0.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace settingtest
