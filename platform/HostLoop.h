#pragma once
// The host loop seam: waits that keep the host's messages flowing, and timers
// that fire only while the host pumps.
//
// A library call may block its caller (the operator program's user-interface
// thread) for a second or more; the host's windows and timers must keep
// running meanwhile. pumpHostMessages() runs whatever is pending for the
// calling thread: the host's events (HostServices.h; Qt's processEvents in
// the operator program) when the host's event loop runs on this thread, and the due HostTimers of this thread in
// every case. The waits below pump between short slices on the steady clock,
// so they neither spin a core nor miss a deadline.
//
// HostTimer is a timer without a window: it belongs to the thread that
// created it and fires only while that thread pumps (the host's event loop, or
// a wait below). A callback never runs again while it is still running, so a
// callback that itself waits and pumps does not re-enter itself.
//
// Thread-safe: every thread has its own timers; a HostTimer may be destroyed
// on any thread, after which its callback never starts again.

#include <chrono>
#include <functional>
#include <memory>

namespace qplat {

class AutoResetEvent;

using SteadyTime = std::chrono::steady_clock::time_point;

// Runs the calling thread's pending host messages and due HostTimers once.
void pumpHostMessages();

// Pumps until pred() is true or the deadline passes; true when pred() held.
// pred is tested before each pump and after each slice.
bool waitPumpingUntil(SteadyTime deadline, const std::function<bool()>& pred);

// Pumps until the event is set (consuming it) or the deadline passes.
// An event set before the call ends the wait at once.
bool waitEventPumping(AutoResetEvent& event, SteadyTime deadline);

// Pumps for ms milliseconds.
void waitMsPumping(int ms);

class HostTimer {
public:
    // Starts a repeating timer on the calling thread.
    HostTimer(int intervalMs, std::function<void()> callback);
    ~HostTimer();
    HostTimer(const HostTimer&) = delete;
    HostTimer& operator=(const HostTimer&) = delete;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace qplat
