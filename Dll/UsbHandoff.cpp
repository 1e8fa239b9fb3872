#include "Dll/UsbHandoff.h"

#include <chrono>

namespace qlink {

std::uint64_t UsbHandoff::submit() {
    std::lock_guard g(m_mutex);
    m_pendingId = ++m_lastId;
    m_changed.notify_all();
    return m_pendingId;
}

UsbAnswer UsbHandoff::wait(std::uint64_t id, int timeoutMs) {
    std::unique_lock g(m_mutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    m_changed.wait_until(g, deadline, [&] { return m_answeredId == id || m_worker == Worker::Ended; });
    UsbAnswer a;
    if (m_answeredId == id) {
        a.answered = true;
        a.recordsBegin = m_begin;
        a.recordsEnd = m_end;
        a.inStep = m_inStep;
    }
    if (m_pendingId == id) {
        m_pendingId = 0;  // never taken: nobody will exchange it now
    }
    return a;
}

void UsbHandoff::answer(std::uint64_t id, std::size_t recordsBegin, std::size_t recordsEnd, bool inStep) {
    std::lock_guard g(m_mutex);
    m_answeredId = id;
    m_inStep = inStep;
    m_begin = recordsBegin;
    m_end = recordsEnd;
    m_changed.notify_all();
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

bool UsbHandoff::waitWorkerEnded(int timeoutMs) {
    std::unique_lock g(m_mutex);
    return m_changed.wait_for(g, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                              [&] { return m_worker != Worker::Running; });
}

}  // namespace qlink
