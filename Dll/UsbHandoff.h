#pragma once
// Hands one request at a time from the caller's thread to the USB worker and
// the answer back.
//
// The requester builds the link's out buffer, then submit() marks it pending
// and wait() blocks (bounded) until the worker has exchanged and parsed it.
// The worker copies the out buffer inside takePending(), under the hand-off
// lock, so the requester may build the next request as soon as its wait
// returns. Requests are numbered: an answer that comes after its requester
// gave up is never taken as the answer of a later request, and a request that
// timed out before the worker took it is withdrawn.
//
// wait() also returns at once when the worker has ended (after a failure),
// since nothing can answer then; before the worker first starts it waits the
// full time, as a request sent before the start may still be answered.
// Thread-safe.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace qlink {

// What came of one request: answered when the worker exchanged and parsed it;
// the records its reply added to the record store are [recordsBegin, recordsEnd).
struct UsbAnswer {
    bool answered = false;
    bool inStep = true;  // false: the reply was not exactly this request's answers
    std::size_t recordsBegin = 0;
    std::size_t recordsEnd = 0;
};

class UsbHandoff {
public:
    // Requester: the out buffer is ready; returns the request's number.
    std::uint64_t submit();
    // Requester: waits up to timeoutMs for request `id`; withdraws it when unanswered.
    UsbAnswer wait(std::uint64_t id, int timeoutMs);

    // Worker: when a request is pending, runs `copy` under the hand-off lock
    // and returns the request's number; 0 when none is pending.
    template <typename Copy>
    std::uint64_t takePending(Copy&& copy) {
        std::lock_guard g(m_mutex);
        if (m_pendingId == 0) {
            return 0;
        }
        copy();
        const std::uint64_t id = m_pendingId;
        m_pendingId = 0;
        return id;
    }
    // Worker: request `id` was exchanged and parsed.
    void answer(std::uint64_t id, std::size_t recordsBegin, std::size_t recordsEnd, bool inStep = true);

    void workerStarted();
    void workerEnded();
    bool workerRunning() const;
    // True when the worker ended within timeoutMs (or was never started).
    bool waitWorkerEnded(int timeoutMs);

private:
    enum class Worker { NotStarted, Running, Ended };

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_lastId = 0;
    std::uint64_t m_pendingId = 0;   // 0: nothing pending
    std::uint64_t m_answeredId = 0;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_inStep = true;
    Worker m_worker = Worker::NotStarted;
};

}  // namespace qlink
