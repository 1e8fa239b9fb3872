#include "Dll/DisplayWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QThread>

#include <exception>

#include "Dll/LinkModule.h"
#include "platform/TraceSink.h"

namespace qlink {
namespace {

constexpr int kDefaultScreenWidth = 1024;
constexpr int kRightMarginPixels = 300;

bool onApplicationThread() {
    const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app != nullptr && QThread::currentThread() == app->thread();
}

// Without a saved place the window goes near the top right of the screen,
// just below where a caption would be.
QPoint defaultPlace() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int width = screen != nullptr ? screen->geometry().width() : kDefaultScreenWidth;
    const QStyle* style = QApplication::style();
    const int caption = style != nullptr ? style->pixelMetric(QStyle::PM_TitleBarHeight) : 0;
    return {width - kRightMarginPixels, caption};
}

}  // namespace

DisplayWindow::~DisplayWindow() {
    DisplayWidget* w = m_widget.data();
    if (w == nullptr) {
        return;
    }
    // From here on the window must not reach back into the module.
    w->detach();
    if (QCoreApplication::instance() == nullptr) {
        // With the application gone its windows are gone too; nothing left to free safely.
        return;
    }
    if (w->thread() == QThread::currentThread()) {
        delete w;
    } else {
        w->deleteLater();
    }
}

int DisplayWindow::show() {
    if (!onApplicationThread()) {
        qplat::trace(qplat::TraceLevel::Warn,
                     "\nNo display window: it needs a QApplication running on the calling thread");
        return 0;
    }
    try {
        if (m_widget == nullptr && !create()) {
            return 0;
        }
        m_widget->startPainting();
        return 1;
    } catch (const std::exception& e) {
        qplat::trace(qplat::TraceLevel::Error, std::string("\nNo display window: ") + e.what());
        return 0;
    }
}

bool DisplayWindow::create() {
    const DisplayRect r = m_module.displayRect();
    const QPoint place = r.right > 0 ? QPoint(r.left, r.top) : defaultPlace();
    auto* w = new DisplayWidget(m_module);
    w->move(place);
    w->show();
    // The frame is known only once the window is shown.
    w->reportRect();
    m_widget = w;
    return true;
}

void DisplayWindow::stopTimer() {
    DisplayWidget* w = m_widget.data();
    if (w == nullptr) {
        return;
    }
    if (w->thread() == QThread::currentThread()) {
        w->stopPainting();
        return;
    }
    // Qt timers stop only on their own thread.
    QMetaObject::invokeMethod(
        w, [w] { w->stopPainting(); }, Qt::QueuedConnection);
}

}  // namespace qlink
