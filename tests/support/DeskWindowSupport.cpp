#include "DeskWindowSupport.h"

#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "tests/support/WaitUntil.h"

#include <cstdlib>

namespace deskwin {

namespace {

int s_argc = 1;
char s_name[] = "desk_window_tests";
char* s_argv[] = {s_name, nullptr};
QApplication* s_app = nullptr;

constexpr int kCaptionStripPx = 24;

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

bool waitFor(const std::function<bool()>& pred, int timeoutMs) {
    // Between checks the thread sleeps in an event loop until an event comes
    // or 5 ms pass: processEvents alone returns at once when nothing is
    // pending, and a wait built on it keeps a core busy for its whole length.
    return qtest::waitUntil(pred, std::chrono::milliseconds(timeoutMs), [] {
        QEventLoop turn;
        QTimer::singleShot(5, &turn, &QEventLoop::quit);
        turn.exec();
    });
}

std::string outputPath(const std::string& name) {
    const char* out = std::getenv("QUELBRIN_TEST_OUTPUT");
    return std::string(out != nullptr ? out : ".") + "/" + name;
}

std::string savePicture(QWidget& window, const std::string& name) {
    const std::string path = outputPath(name);
    window.grab().save(QString::fromStdString(path));
    return path;
}

std::string saveCaptionedPicture(QWidget& window, const std::string& name) {
    const std::string path = outputPath(name);
    const QPixmap inside = window.grab();
    QImage picture(inside.width(), inside.height() + kCaptionStripPx, QImage::Format_RGB32);
    picture.fill(QColor(0xDD, 0xE4, 0xEE));
    QPainter painter(&picture);
    painter.drawText(QRect(6, 0, inside.width() - 12, kCaptionStripPx), Qt::AlignVCenter | Qt::AlignLeft, window.windowTitle());
    painter.drawPixmap(0, kCaptionStripPx, inside);
    painter.end();
    picture.save(QString::fromStdString(path));
    return path;
}

}  // namespace deskwin
