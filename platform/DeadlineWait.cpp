#include "platform/DeadlineWait.h"

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace qplat {
namespace {

// What is left of the deadline for one ppoll: zero once it passed, and at
// most a day (a far deadline is reached by polling again).
timespec leftOf(WaitClock::time_point deadline) {
    constexpr auto kLongest = std::chrono::hours(24);
    auto left = deadline - WaitClock::now();
    if (left < WaitClock::duration::zero()) {
        left = WaitClock::duration::zero();
    } else if (left > kLongest) {
        left = kLongest;
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds);
    return timespec{static_cast<time_t>(seconds.count()), static_cast<long>(nanos.count())};
}

}  // namespace

int pollUntil(std::span<pollfd> fds, WaitClock::time_point deadline) {
    for (;;) {
        const timespec left = leftOf(deadline);
        const int n = ::ppoll(fds.data(), fds.size(), &left, nullptr);
        if (n > 0) {
            return n;
        }
        if (n < 0 && errno != EINTR) {
            return -1;
        }
        // Interrupted: poll again for what is left. A slice that ran out
        // ends the wait only at the deadline (a far one was cut into days).
        if (n == 0 && WaitClock::now() >= deadline) {
            return 0;
        }
    }
}

int pollUntil(int fd, short events, WaitClock::time_point deadline) {
    pollfd p{fd, events, 0};
    const int n = pollUntil(std::span(&p, 1), deadline);
    return n > 0 ? p.revents : n;
}

ChildEnd reapUntil(pid_t pid, WaitClock::time_point deadline) {
    ChildEnd end;
    pid_t done = ::waitpid(pid, &end.status, WNOHANG);
    if (done == 0 && WaitClock::now() < deadline) {
        // A pidfd turns readable when the child ends, so the wait needs no
        // polling loop and still ends at its deadline. Without one (no such
        // call, no descriptor left) the child is only looked at again.
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (pidfd >= 0) {
            pollUntil(pidfd, POLLIN, deadline);
            ::close(pidfd);
        }
        done = ::waitpid(pid, &end.status, WNOHANG);
    }
    end.state = done == pid ? ChildWait::Ended : done == 0 ? ChildWait::Running : ChildWait::Failed;
    return end;
}

}  // namespace qplat
