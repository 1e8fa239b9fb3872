#pragma once
// The one way a test waits for something another thread, process or event
// loop brings about: it checks a condition until it holds or a deadline
// passes. Header only; any thread.
//
// The deadline is what a loaded machine needs (a parallel build beside the
// test run, sanitizers, two cores), not what a quiet one takes: a passing
// test waits only as long as its condition takes, so only a failing test
// ever waits the whole deadline. A test's point is the condition and its
// order, never how quickly it came; speeds are measured in bench/.

#include <chrono>
#include <functional>
#include <thread>

namespace qtest {

// How long any wait of a test may take before it counts as a failure.
inline constexpr std::chrono::milliseconds kWaitDeadline{30000};
// The same in milliseconds, for the waits that take an int.
inline constexpr int kWaitMs = static_cast<int>(kWaitDeadline.count());

// Checks pred until it holds (true) or timeout passes (false); pred is
// checked once more at the deadline, so a condition that came just then
// counts. Between checks runs between (an event loop's turn, say) or, with
// none, gives the processor away: at first by yielding, then for a
// millisecond at a time, so a long wait does not take a core from the very
// thread it waits for on a busy machine.
inline bool waitUntil(const std::function<bool()>& pred,
                      std::chrono::milliseconds timeout = kWaitDeadline,
                      const std::function<void()>& between = {}) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (int turn = 0;; ++turn) {
        if (pred()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return pred();
        }
        if (between) {
            between();
        } else if (turn < 100) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

}  // namespace qtest
