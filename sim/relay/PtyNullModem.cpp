/*
 * Builds two raw pseudo-terminal pairs and a relay thread that copies what arrives on either
 * master onto the other, so the two slave paths act as the ends of one serial cable. The
 * destructor requests a stop and writes the eventfd to break relay()'s indefinite poll. Only after
 * joining does it close the descriptors the thread uses.
 */
#include "sim/relay/PtyNullModem.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

namespace qsim {

namespace {

void makePair(int& master, int& slave, std::string& path) {
    std::array<char, 128> name{};
    termios raw{};
    ::cfmakeraw(&raw);
    // The raw termios passes every byte unchanged; the master is then made non-blocking so pump()
    // can drain it until read() finds nothing.
    if (::openpty(&master, &slave, name.data(), &raw, nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    path = name.data();
}

// Moves what is readable on from to to; false when from has nothing more.
bool pump(int from, int to, std::atomic<std::size_t>& counter) {
    std::array<unsigned char, 512> buf{};
    // A read of 0 or an error, including EAGAIN on an empty non-blocking master, ends the drain
    // loop in relay().
    const ssize_t n = ::read(from, buf.data(), buf.size());
    if (n <= 0) {
        return false;
    }
    ssize_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(to, buf.data() + done, static_cast<std::size_t>(n - done));
        if (w < 0 && errno != EAGAIN && errno != EINTR) {
            break;  // the other end is gone; the bytes are dropped as a cut cable drops them
        }
        if (w > 0) {
            done += w;
        } else {
            // The target buffer is full: waits up to 100 ms for room, then tries again.
            pollfd p{to, POLLOUT, 0};
            ::poll(&p, 1, 100);
        }
    }
    // Only bytes actually written are counted.
    counter += static_cast<std::size_t>(done);
    return true;
}

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

}  // namespace

PtyNullModem::PtyNullModem() {
    try {
        makePair(m_masterA, m_slaveA, m_pathA);
        makePair(m_masterB, m_slaveB, m_pathB);
        m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wake < 0) {
            throw std::runtime_error("eventfd failed");
        }
    } catch (...) {
        closeFd(m_masterA);
        closeFd(m_slaveA);
        closeFd(m_masterB);
        closeFd(m_slaveB);
        throw;
    }
    m_thread = std::jthread([this](std::stop_token st) { relay(st); });
}

PtyNullModem::~PtyNullModem() {
    m_thread.request_stop();
    const std::uint64_t one = 1;
    // Ends relay()'s poll at once, since that poll has no timeout.
    [[maybe_unused]] const ssize_t w = ::write(m_wake, &one, sizeof one);
    if (m_thread.joinable()) {
        m_thread.join();
    }
    closeFd(m_wake);
    closeFd(m_masterA);
    closeFd(m_slaveA);
    closeFd(m_masterB);
    closeFd(m_slaveB);
}

void PtyNullModem::relay(std::stop_token stop) {
    while (!stop.stop_requested()) {
        std::array<pollfd, 3> fds{{{m_masterA, POLLIN, 0}, {m_masterB, POLLIN, 0}, {m_wake, POLLIN, 0}}};
        const int n = ::poll(fds.data(), fds.size(), -1);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Drains each readable master until empty before polling again.
        if ((fds[0].revents & POLLIN) != 0) {
            while (pump(m_masterA, m_masterB, m_aToB)) {
            }
        }
        if ((fds[1].revents & POLLIN) != 0) {
            while (pump(m_masterB, m_masterA, m_bToA)) {
            }
        }
    }
}

}  // namespace qsim
