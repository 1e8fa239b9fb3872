#include "platform/MessageSink.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QString>
#include <QThread>

#include <cstdio>
#include <mutex>

namespace qplat {
namespace {

std::mutex& handlerMutex() {
    static std::mutex m;
    return m;
}

MessageHandler& handlerSlot() {
    static MessageHandler h;
    return h;
}

QMessageBox::Icon toQtIcon(MessageIcon icon) {
    switch (icon) {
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

void showQtBox(const MessageBoxRequest& req) {
    QMessageBox box(toQtIcon(req.icon), QString::fromLocal8Bit(req.caption.c_str()),
                    QString::fromLocal8Bit(req.text.c_str()), QMessageBox::Ok);
    box.setObjectName("QuelbrinMessageBox");
    box.exec();
}

void defaultShow(const MessageBoxRequest& req) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app != nullptr) {
        if (QThread::currentThread() == app->thread()) {
            showQtBox(req);
            return;
        }
        QMetaObject::invokeMethod(app, [req] { showQtBox(req); }, Qt::QueuedConnection);
        return;
    }
    std::fprintf(stderr, "[%s] %s\n", req.caption.c_str(), req.text.c_str());
    std::fflush(stderr);
}

}  // namespace

void showMessage(const std::string& caption, const std::string& text, MessageIcon icon) {
    MessageBoxRequest req{caption, text, icon};
    MessageHandler handler;
    {
        std::lock_guard lock(handlerMutex());
        handler = handlerSlot();
    }
    if (handler) {
        handler(req);
    } else {
        defaultShow(req);
    }
}

MessageHandler setMessageHandler(MessageHandler handler) {
    std::lock_guard lock(handlerMutex());
    MessageHandler old = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return old;
}

}  // namespace qplat
