#pragma once
// The pipe a lab-gear peer's thread polls beside its own descriptor, so that
// stop() can end a poll that would otherwise block for ever: the thread
// waits with waitFor(), stop() calls wakeAndJoin(). Owns both ends of the
// pipe and closes them at close() or destruction.
//
// open(), wakeAndJoin() and close() belong to the thread that owns the peer;
// waitFor() to the peer's own thread.

#include <optional>
#include <thread>

namespace qsim {

class WakePipe {
public:
    WakePipe() = default;
    ~WakePipe();
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    // Opens the pipe (close-on-exec); false on failure.
    bool open();
    void close();

    // Wakes the peer's thread, if it runs, and joins it.
    void wakeAndJoin(std::thread& thread);

    // Blocks until fd has an event or the pipe is woken; the events of fd,
    // or nullopt when the thread is to end (woken, or poll failed).
    std::optional<short> waitFor(int fd) const;

private:
    int m_fds[2] = {-1, -1};
};

// Closes fd if it is open and marks it closed.
void closeFd(int& fd);

}  // namespace qsim
