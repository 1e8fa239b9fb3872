/*
 * Implements the request hand-off with one mutex and one condition variable. Ids from one counter
 * mark what is pending, waited for, heard and answered. Every state change that can end a wait
 * notifies all waiters.
 */
#include "Dll/UsbHandoff.h"

#include <algorithm>
#include <chrono>

namespace qlink {

std::uint64_t UsbHandoff::submit(int waitMs) {
    std::lock_guard g(m_mutex);
    // Ids start at 1 and only grow, so 0 can mean none. A newer submit replaces any id still
    // pending.
    m_pendingId = ++m_lastId;
    m_pendingWaitMs = waitMs;
    m_waitingId = m_pendingId;
    m_changed.notify_all();
    return m_pendingId;
}

UsbAnswer UsbHandoff::wait(std::uint64_t id, int timeoutMs, const std::atomic<bool>* stop) {
    std::unique_lock g(m_mutex);
    // A negative timeout counts as zero, so the state is checked once without waiting.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    auto done = [&] { return m_answeredId == id || m_worker == Worker::Ended; };
    if (stop == nullptr) {
        m_changed.wait_until(g, deadline, done);
    } else {
        // Whoever sets the stop flag cannot wake this condition, so it is
        // looked at every few milliseconds.
        while (!done() && !stop->load() && std::chrono::steady_clock::now() < deadline) {
            const auto slice = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopLookMs);
            m_changed.wait_until(g, std::min(deadline, slice), done);
        }
    }
    // Cleared only when no later request has taken the mark over. After this, stillWaiting(id) is
    // false.
    if (m_waitingId == id) {
        m_waitingId = 0;
    }
    if (m_answeredId == id) {
        return m_answer;
    }
    UsbAnswer a;
    // Still pending means the worker never took it, so it is withdrawn as NotSent. Otherwise it
    // went out and timed out, and heardBox tells whether an answer word came meanwhile.
    if (m_pendingId == id) {
        m_pendingId = 0;  // never taken: nobody will exchange it now
        a.outcome = UsbOutcome::NotSent;
    } else {
        a.outcome = UsbOutcome::TimedOut;
        a.heardBox = m_heardId == id;
    }
    // An ended worker overrides both NotSent and TimedOut.
    if (m_worker == Worker::Ended) {
        a.outcome = UsbOutcome::WorkerEnded;
    }
    return a;
}

void UsbHandoff::answer(std::uint64_t id, const UsbAnswer& answer) {
    std::lock_guard g(m_mutex);
    // Only the latest answer is kept, so a waiter for an older id no longer matches.
    m_answeredId = id;
    m_answer = answer;
    m_changed.notify_all();
}

void UsbHandoff::heardBox(std::uint64_t id) {
    std::lock_guard g(m_mutex);
    m_heardId = id;
}

bool UsbHandoff::stillWaiting(std::uint64_t id) const {
    std::lock_guard g(m_mutex);
    return m_waitingId == id;
}

void UsbHandoff::workerStarted() {
    std::lock_guard g(m_mutex);
    m_worker = Worker::Running;
}

void UsbHandoff::workerEnded() {
    std::lock_guard g(m_mutex);
    m_worker = Worker::Ended;
    m_changed.notify_all();
}

bool UsbHandoff::workerRunning() const {
    std::lock_guard g(m_mutex);
    return m_worker == Worker::Running;
}

// Also true when the worker never started, since the predicate waits only while it is Running.
bool UsbHandoff::waitWorkerEnded(int timeoutMs) {
    std::unique_lock g(m_mutex);
    return m_changed.wait_for(g, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                              [&] { return m_worker != Worker::Running; });
}

}  // namespace qlink
