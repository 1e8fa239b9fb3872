/*
 * Adapts the host services table to Qt: message boxes, a host-thread check, event pumping and
 * timers, gathered into the constant table kQtHost, which qtHostServices hands out and
 * installQtHost registers. showMessageBox first offers each request to the installed message
 * handler and shows a QMessageBox only when the handler does not take it, queuing the box onto the
 * application's thread when called from another thread. A timer handle is a heap QTimer, fired
 * through the caller's callback and released when the timer is destroyed.
 */
#include "platform/qt/QtHost.h"

#include "platform/MessageSink.h"
#include "platform/qt/QtText.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <string>

namespace qplat {
namespace {

// Any value that matches no case, not just MessageIcon::None, falls through to NoIcon.
QMessageBox::Icon toQtIcon(int icon) {
    switch (static_cast<MessageIcon>(icon)) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Critical:
            return QMessageBox::Critical;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// exec() is modal and blocks until the user closes the box, so this must run on the application's
// thread.
void showQtBox(const MessageBoxRequest& req) {
    QMessageBox box(toQtIcon(static_cast<int>(req.icon)), qtText(req.caption), qtText(req.text), QMessageBox::Ok);
    box.setObjectName("QuelbrinMessageBox");
    box.setTextFormat(Qt::PlainText);  // the libraries' texts may carry what a peer sent
    box.exec();
}

int showMessageBox(const char* caption, const char* text, int icon) {
    // A null caption or text becomes an empty string, so the handler and the box never see a null
    // pointer.
    const MessageBoxRequest req{caption != nullptr ? caption : "", text != nullptr ? text : "",
                                static_cast<MessageIcon>(icon)};
    // A handler that takes the request counts as shown, and no Qt box appears.
    if (callMessageHandler(req)) {
        return 1;
    }
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Without a QApplication (none at all, or only a QCoreApplication) there is nowhere to show a
    // box, and 0 reports that.
    if (app == nullptr) {
        return 0;
    }
    if (QThread::currentThread() == app->thread()) {
        showQtBox(req);
    } else {
        // The request is captured by value, and the call returns 1 at once without waiting for the
        // box to be closed.
        QMetaObject::invokeMethod(app, [req] { showQtBox(req); }, Qt::QueuedConnection);
    }
    return 1;
}

// Also 0 when no application object exists yet.
int onHostThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread() ? 1 : 0;
}

void pumpMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// fire runs on every timeout; release runs once, when the QTimer is destroyed, whether by
// stopTimer's delete or by its deleteLater.
void* startTimer(int intervalMs, void (*fire)(void*), void (*release)(void*), void* context) {
    auto* timer = new QTimer();  // deleted through stopTimer
    timer->setInterval(intervalMs);
    QObject::connect(timer, &QTimer::timeout, [fire, context] { fire(context); });
    QObject::connect(timer, &QObject::destroyed, [release, context] { release(context); });
    timer->start();
    return timer;
}

// With deleteNow zero, the timer and the release callback live on until the event loop processes
// the deferred delete.
void stopTimer(void* handle, int deleteNow) {
    auto* timer = static_cast<QTimer*>(handle);
    if (deleteNow != 0) {
        delete timer;
    } else {
        timer->deleteLater();
    }
}

// The initialiser order must follow the field order of QuelbrinHostServices.
const QuelbrinHostServices kQtHost{kQuelbrinHostServicesVersion, &showMessageBox, &onHostThread, &pumpMessages,
                                   &startTimer, &stopTimer};

}  // namespace

const QuelbrinHostServices* qtHostServices() {
    return &kQtHost;
}

void installQtHost() {
    setHostServices(&kQtHost);
}

}  // namespace qplat
