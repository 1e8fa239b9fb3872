#pragma once
// An auto-reset event: set() lets exactly one waiter through (or the next
// wait, when nobody waits yet); a successful wait resets it.
// Thread-safe. Waits use the steady clock.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qplat {

class AutoResetEvent {
public:
    void set();
    void reset();
    // True when the event was set within timeoutMs (negative waits forever).
    bool waitFor(int timeoutMs);
    bool isSet() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_signalled = false;
};

}  // namespace qplat
