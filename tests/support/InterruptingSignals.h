#pragma once
// Signals that interrupt a wait, as a program's interval timer or a
// termination signal does: a handler is installed (without SA_RESTART
// unless asked, so every blocking call of the thread fails with EINTR at
// each signal; sockets with a time-out do so even with it), and a thread of
// its own sends the signal to the thread that made the object, first after
// `first`, then every `period`, until `limit` has passed since the start, so
// that a wait that starts over at each signal still ends (late) and the test
// can say how late. Stops, and puts the old handler back, on destruction.
// One at a time in a process. Header only.

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qtest {

class InterruptingSignals {
public:
    struct Plan {
        std::chrono::milliseconds first{300};
        std::chrono::milliseconds period{300};
        std::chrono::milliseconds limit{5000};
        int signal = SIGALRM;
        bool restart = false;  // SA_RESTART, as the desk installs its termination handler
    };

    explicit InterruptingSignals(Plan plan) : m_plan(plan), m_target(::pthread_self()) {
        delivered() = 0;
        struct sigaction sa {};
        sa.sa_handler = [](int) { delivered().fetch_add(1); };
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = plan.restart ? SA_RESTART : 0;
        ::sigaction(plan.signal, &sa, &m_old);
        m_thread = std::thread([this] { run(); });
    }

    ~InterruptingSignals() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
        // A signal sent to this thread was taken on the way back from the
        // join, so none is left for the old handler.
        ::sigaction(m_plan.signal, &m_old, nullptr);
    }

    InterruptingSignals(const InterruptingSignals&) = delete;
    InterruptingSignals& operator=(const InterruptingSignals&) = delete;

    // How many signals the handler took.
    static int count() { return delivered().load(); }

private:
    static std::atomic<int>& delivered() {
        static std::atomic<int> n{0};
        return n;
    }

    void run() {
        const auto start = std::chrono::steady_clock::now();
        auto next = start + m_plan.first;
        std::unique_lock lock(m_mutex);
        // The pace of the signals, not a wait for something: the condition
        // variable only lets the destructor end it early.
        while (!m_wake.wait_until(lock, next, [this] { return m_stop; })) {
            if (next - start > m_plan.limit) {
                return;
            }
            ::pthread_kill(m_target, m_plan.signal);
            next += m_plan.period;
        }
    }

    Plan m_plan;
    pthread_t m_target;
    struct sigaction m_old {};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace qtest
