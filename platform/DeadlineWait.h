#pragma once
// The one way the toolset waits on a descriptor or a child process: until a
// deadline of the monotonic clock. A signal that interrupts the wait (a
// timer, a terminal resize, the termination signal the close path handles)
// neither ends it early nor starts it over: the wait goes on with what is
// left of the deadline, so a 1 s wait takes 1 s however many signals come.
// Any thread.

#include <poll.h>
#include <sys/types.h>

#include <chrono>
#include <span>

namespace qplat {

using WaitClock = std::chrono::steady_clock;

// The deadline `ms` milliseconds from now (none for 0 or less: now).
inline WaitClock::time_point deadlineInMs(long long ms) {
    return WaitClock::now() + std::chrono::milliseconds(ms > 0 ? ms : 0);
}

// Polls fds until one of them has an event or the deadline passes. A
// deadline already past still looks once. The number of descriptors with
// events (their revents set), 0 at the deadline, -1 with errno set when the
// poll itself fails.
int pollUntil(std::span<pollfd> fds, WaitClock::time_point deadline);

// One descriptor: its revents (non-zero), 0 at the deadline, -1 with errno.
int pollUntil(int fd, short events, WaitClock::time_point deadline);

enum class ChildWait {
    Ended,    // reaped: status holds its wait status
    Running,  // still running at the deadline
    Failed,   // no child of this process by that id (errno set)
};

struct ChildEnd {
    ChildWait state = ChildWait::Failed;
    int status = 0;  // for waitpid's macros
};

// Waits until the child ends or the deadline passes, and reaps it once it
// ended. A deadline already past only looks.
ChildEnd reapUntil(pid_t pid, WaitClock::time_point deadline);

}  // namespace qplat
