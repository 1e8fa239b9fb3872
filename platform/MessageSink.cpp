/*
 * Routes library message boxes. showMessage hands each request to the handler installed by
 * setMessageHandler; without one, it goes to the host's showMessageBox, or to standard error when
 * the host is absent or returns 0. The handler lives in a function-local slot guarded by its own
 * mutex. callMessageHandler copies the handler under that lock and runs the copy after releasing
 * it, so a handler may replace the handler or show another box without deadlocking.
 */
#include "platform/MessageSink.h"

#include "platform/HostServices.h"

#include <cstdio>
#include <mutex>

namespace qplat {
namespace {

std::mutex& messageHandlerMutex() {
    static std::mutex m;
    return m;
}

MessageHandler& messageHandlerSlot() {
    static MessageHandler h;
    return h;
}

void defaultShow(const MessageBoxRequest& req) {
    const QuelbrinHostServices* host = hostServices();
    if (host != nullptr && host->showMessageBox != nullptr &&
        host->showMessageBox(req.caption.c_str(), req.text.c_str(), static_cast<int>(req.icon)) != 0) {
        return;
    }
    // Flushed at once so the text appears even if the process ends soon after.
    std::fprintf(stderr, "[%s] %s\n", req.caption.c_str(), req.text.c_str());
    std::fflush(stderr);
}

}  // namespace

void showMessage(const std::string& caption, const std::string& text, MessageIcon icon) {
    const MessageBoxRequest req{caption, text, icon};
    if (!callMessageHandler(req)) {
        defaultShow(req);
    }
}

bool callMessageHandler(const MessageBoxRequest& req) {
    MessageHandler handler;
    {
        std::lock_guard lock(messageHandlerMutex());
        handler = messageHandlerSlot();
    }
    if (!handler) {
        return false;
    }
    handler(req);
    return true;
}

MessageHandler setMessageHandler(MessageHandler handler) {
    std::lock_guard lock(messageHandlerMutex());
    // The slot is moved out before the new handler is stored, so the previous handler is returned
    // intact.
    MessageHandler old = std::move(messageHandlerSlot());
    messageHandlerSlot() = std::move(handler);
    return old;
}

}  // namespace qplat
