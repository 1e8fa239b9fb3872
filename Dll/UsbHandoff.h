#pragma once
// Hands one request at a time from the caller's thread to the USB worker and
// the answer back.
//
// The requester builds the link's out buffer, then submit() marks it pending
// and wait() blocks (bounded) until the worker has taken its answers. The
// worker copies the out buffer inside takePending(), under the hand-off
// lock, so the requester may build the next request as soon as its wait
// returns. Requests are numbered: an answer that comes after its requester
// gave up is never taken as the answer of a later request, a request that
// timed out before the worker took it is withdrawn, and the worker can ask
// whether anyone still waits for the request it works on.
//
// wait() also returns at once when the worker has ended (after a failure),
// since nothing can answer then; before the worker first starts it waits the
// full time, as a request sent before the start may still be answered.
// Thread-safe.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace qlink {

// What came of one request.
enum class UsbOutcome {
    Answered,     // its answers came, in order, and nothing else with them
    OutOfStep,    // an answer came that it did not owe: which answer is whose is unknown
    TimedOut,     // it went to the box, and its wait ran out with answers still owed
    NotSent,      // its wait ran out before the worker could send it (the link was in doubt)
    WorkerEnded,  // the worker has ended: nothing can answer
};

// The records its answers added to the record store are [recordsBegin, recordsEnd).
struct UsbAnswer {
    UsbOutcome outcome = UsbOutcome::NotSent;
    bool heardBox = false;  // an answer word of any kind came while it was worked on
    std::size_t recordsBegin = 0;
    std::size_t recordsEnd = 0;

    bool answered() const { return outcome == UsbOutcome::Answered; }
};

class UsbHandoff {
public:
    // Requester: the out buffer is ready, and its requester will wait
    // `waitMs` for it; returns the request's number.
    std::uint64_t submit(int waitMs);
    // Requester: waits up to timeoutMs for request `id`; withdraws it when
    // unanswered. With `stop`, also gives up within kStopLookMs of it being set.
    UsbAnswer wait(std::uint64_t id, int timeoutMs, const std::atomic<bool>* stop = nullptr);

    static constexpr int kStopLookMs = 50;

    // Worker: when a request is pending, runs `copy` under the hand-off lock
    // and returns the request's number and its requester's wait; 0 when none
    // is pending, or while `holdBack` is set. What was set before the
    // request was submitted is seen here, under the same lock.
    template <typename Copy>
    std::uint64_t takePending(Copy&& copy, int& waitMs, const std::atomic<bool>* holdBack = nullptr) {
        std::lock_guard g(m_mutex);
        if (m_pendingId == 0 || (holdBack != nullptr && holdBack->load())) {
            return 0;
        }
        copy();
        const std::uint64_t id = m_pendingId;
        waitMs = m_pendingWaitMs;
        m_pendingId = 0;
        return id;
    }
    // Worker: what came of request `id`.
    void answer(std::uint64_t id, const UsbAnswer& answer);
    // Worker: the requester of `id` is still waiting for it.
    bool stillWaiting(std::uint64_t id) const;
    // Worker: an answer word came while request `id` was worked on, so the
    // box was heard even when the request's wait runs out.
    void heardBox(std::uint64_t id);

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
    int m_pendingWaitMs = 0;
    std::uint64_t m_answeredId = 0;
    std::uint64_t m_waitingId = 0;  // 0: nobody waits
    std::uint64_t m_heardId = 0;    // the last request during which the box was heard
    UsbAnswer m_answer;
    Worker m_worker = Worker::NotStarted;
};

}  // namespace qlink
