#pragma once
// Message boxes of the libraries.
//
// The libraries have no window of their own to own a box. A box is shown as a
// Qt message box when a QApplication runs on the calling thread; a call from
// any other thread while a QApplication runs is posted to the application's
// thread and returns at once, so a worker thread never blocks on a box. With no
// QApplication the caption and text go to standard error.
//
// Tests install a handler that records every box instead. Thread-safe.

#include <functional>
#include <string>

namespace qplat {

enum class MessageIcon { None, Information, Warning, Critical };

struct MessageBoxRequest {
    std::string caption;
    std::string text;
    MessageIcon icon = MessageIcon::None;
};

using MessageHandler = std::function<void(const MessageBoxRequest&)>;

// Shows (or hands to the installed handler) one box.
void showMessage(const std::string& caption, const std::string& text,
                 MessageIcon icon = MessageIcon::None);

// Replaces the handler; an empty handler restores the default behaviour.
// Returns the previous handler.
MessageHandler setMessageHandler(MessageHandler handler);

}  // namespace qplat
