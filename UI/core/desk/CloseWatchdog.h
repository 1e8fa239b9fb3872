#pragma once
// The bound on a close that nobody watches: when the close started by a
// termination signal has not ended the process within its limit (a link
// call held by a box that stopped answering, a library wait), the watchdog
// says so on standard error and calls onExpiry, which ends the process.
//
// The settings and groups are saved before anything that can stall, so
// ending there loses nothing of the operator's. The watchdog runs a thread
// of its own from construction; the destructor stops and joins it, and
// onExpiry is never called after that. onExpiry runs on the watchdog's
// thread.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace qdesk {

class CloseWatchdog {
public:
    CloseWatchdog(int limitMs, std::function<void()> onExpiry);
    ~CloseWatchdog();
    CloseWatchdog(const CloseWatchdog&) = delete;
    CloseWatchdog& operator=(const CloseWatchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::jthread m_thread;  // last: it starts once the members above exist
};

}  // namespace qdesk
