#include "WindowTestSupport.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QMenuBar>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace desktest {

namespace {

int s_argc = 1;
char s_name[] = "desk_window_tests";
char* s_argv[] = {s_name, nullptr};
QApplication* s_app = nullptr;

// The application ends after the last test, before the exit handlers: Qt
// Test's input devices hang off it and must go before Qt's own statics.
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

TestProgram::TestProgram(std::unique_ptr<qdesk::LinkApi> link, qdesk::MdiOptions options, bool blankFolder)
    : t(blankFolder) {
    application();
    // The script-group file every program folder has; its absence is a message.
    writeBytes(t.file("default.scr"), "'GROUP=demo\r\n");
    program = std::make_unique<qdesk::DeskProgram>(t.release(), std::move(link), std::move(options));
}

std::string TestProgram::title() const {
    return program->window()->windowTitle().toStdString();
}

void clickMenuBarItem(qdesk::MDI& window, const char* name) {
    QAction* action = window.findChild<QAction*>(name);
    ASSERT_NE(action, nullptr) << name;
    QMenuBar* bar = window.menuBar();
    const QRect where = bar->actionGeometry(action);
    ASSERT_TRUE(where.isValid()) << name;
    QTest::mouseClick(bar, Qt::LeftButton, {}, where.center());
}

std::string savePicture(QWidget& window, const std::string& name) {
    const char* out = std::getenv("QUELBRIN_TEST_OUTPUT");
    const std::string path = std::string(out != nullptr ? out : ".") + "/" + name;
    // Offscreen windows have no frame: the caption is drawn above the picture.
    const QPixmap inside = window.grab();
    const int strip = 24;
    QImage picture(inside.width(), inside.height() + strip, QImage::Format_RGB32);
    picture.fill(QColor(0xDD, 0xE4, 0xEE));
    QPainter painter(&picture);
    painter.drawText(QRect(6, 0, inside.width() - 12, strip), Qt::AlignVCenter | Qt::AlignLeft, window.windowTitle());
    painter.drawPixmap(0, strip, inside);
    painter.end();
    picture.save(QString::fromStdString(path));
    return path;
}

bool waitFor(const std::function<bool()>& pred, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace desktest
