#pragma once
// Message boxes of the libraries.
//
// The libraries have no window of their own to own a box, and no GUI toolkit:
// a box goes to the host's message box (HostServices.h), which the operator
// program shows as a Qt message box (a call from a worker thread is posted to
// the user-interface thread and returns at once). Without a host that can
// show one, the caption and text go to standard error.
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

// Hands the box to the installed handler; false when none is installed.
bool callMessageHandler(const MessageBoxRequest& req);

// Replaces the handler; an empty handler restores the default behaviour.
// Returns the previous handler.
MessageHandler setMessageHandler(MessageHandler handler);

}  // namespace qplat
