#pragma once
// Records every message box the libraries raise, instead of showing it, for
// as long as it lives; the handler installed before it comes back when it
// goes. Boxes may come from any thread. Header only.

#include "platform/MessageSink.h"
#include "tests/support/WaitUntil.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace qtest {

class MessageBoxRecorder {
public:
    MessageBoxRecorder()
        : m_old(qplat::setMessageHandler([this](const qplat::MessageBoxRequest& r) { record(r); })) {}
    ~MessageBoxRecorder() { qplat::setMessageHandler(m_old); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    // Every box so far, in order.
    std::vector<qplat::MessageBoxRequest> boxes() const {
        std::lock_guard g(m_mutex);
        return m_boxes;
    }
    // Waits until a box with this text came, at most timeout.
    bool waitForBox(const std::string& text, std::chrono::milliseconds timeout = kWaitDeadline) {
        std::unique_lock g(m_mutex);
        return m_changed.wait_for(g, timeout, [&] {
            for (const auto& b : m_boxes) {
                if (b.text == text) {
                    return true;
                }
            }
            return false;
        });
    }

    // Runs while a box is up, after it is recorded, on the thread that
    // raised it: a test acts there as a timer would while the box waits for
    // OK (calls into the library from inside the box). Set it before the
    // box can come.
    std::function<void(const std::string& text)> whileShown;

private:
    void record(const qplat::MessageBoxRequest& r) {
        {
            std::lock_guard g(m_mutex);
            m_boxes.push_back(r);
        }
        m_changed.notify_all();
        if (whileShown) {
            whileShown(r.text);
        }
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<qplat::MessageBoxRequest> m_boxes;
    qplat::MessageHandler m_old;
};

}  // namespace qtest
