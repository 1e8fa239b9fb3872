/*
 * Implements the event with one mutex-guarded flag and a condition variable. set raises the flag
 * and wakes one waiter, and waitFor clears it under the same lock, so only one caller consumes
 * each set.
 */
#include "platform/AutoResetEvent.h"

namespace qplat {

void AutoResetEvent::set() {
    {
        std::lock_guard lock(m_mutex);
        m_signalled = true;
    }
    // Notifies after the lock is released, so the woken waiter need not block on the mutex.
    m_cv.notify_one();
}

void AutoResetEvent::reset() {
    std::lock_guard lock(m_mutex);
    m_signalled = false;
}

bool AutoResetEvent::waitFor(int timeoutMs) {
    std::unique_lock lock(m_mutex);
    if (timeoutMs < 0) {
        // The predicate covers spurious wakeups and a set made before the wait began.
        m_cv.wait(lock, [this] { return m_signalled; });
    } else {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        if (!m_cv.wait_until(lock, deadline, [this] { return m_signalled; })) {
            return false;
        }
    }
    m_signalled = false;
    return true;
}

bool AutoResetEvent::isSet() const {
    std::lock_guard lock(m_mutex);
    return m_signalled;
}

}  // namespace qplat
