/*
 * Lets a thread that blocks on its own descriptor still be stopped. waitFor() polls that
 * descriptor beside the pipe's read end, and wakeAndJoin() writes one byte to the write end to end
 * that poll, then joins the thread.
 */
#include "sim/labgear/WakePipe.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace qsim {

WakePipe::~WakePipe() {
    close();
}

bool WakePipe::open() {
    return ::pipe2(m_fds, O_CLOEXEC) == 0;
}

void WakePipe::close() {
    closeFd(m_fds[0]);
    closeFd(m_fds[1]);
}

void WakePipe::wakeAndJoin(std::thread& thread) {
    if (thread.joinable()) {
        const char b = 'x';
        [[maybe_unused]] const ssize_t n = ::write(m_fds[1], &b, 1);
        thread.join();
    }
}

std::optional<short> WakePipe::waitFor(int fd) const {
    while (true) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_fds[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        // The wake byte is never read, so after a wake every call returns nullopt here, even when
        // fd is also ready.
        if (fds[1].revents != 0) {
            return std::nullopt;
        }
        return fds[0].revents;
    }
}

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

}  // namespace qsim
