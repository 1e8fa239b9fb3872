/*
 * Runs the box's serial side on a pseudo-terminal. open() creates the terminal and publishes its
 * far end's path, and write() pushes bytes through the master end against a deadline.
 * startStream() runs runStream() on a thread that writes one streamChunk() per period until
 * stopStream() sets the shared stop flag. close() stops that thread before closing the
 * descriptors, so the thread does not write to a closed master.
 */
#include "sim/box/SerialBoxStream.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>

namespace qsim {

SerialBoxStream::~SerialBoxStream() {
    close();
}

bool SerialBoxStream::open() {
    // Reopening first releases any earlier terminal and stream, so each open() yields a fresh
    // device path.
    close();
    termios raw{};
    ::cfmakeraw(&raw);
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
        // Both are reset to -1 so close() and write() treat the terminal as absent.
        m_master = m_slave = -1;
        return false;
    }
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_path = name;
    return true;
}

void SerialBoxStream::close() {
    stopStream();
    for (int* fd : {&m_master, &m_slave}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
    m_path.clear();
}

// The whole span shares one deadline. A partial write advances at, while EAGAIN on the
// non-blocking master or EINTR waits for POLLOUT with only the time still left. Returns false on
// any other write error, when the deadline passes, or when the master closes before everything
// went out.
bool SerialBoxStream::write(std::span<const std::uint8_t> bytes, int timeoutMs) {
    std::lock_guard g(m_writeMutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t at = 0;
    while (at < bytes.size() && m_master >= 0) {
        const ssize_t n = ::write(m_master, bytes.data() + at, bytes.size() - at);
        if (n > 0) {
            at += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        pollfd p{m_master, POLLOUT, 0};
        // left is truncated to whole milliseconds, so less than 1 ms left counts as expired.
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) {
            return false;  // the link is not reading
        }
    }
    return at == bytes.size();
}

// Builds two marker bytes, 0x80 with the four lamp bits, then pairs of x,y samples on a circle of
// radius 90, stored as two's-complement bytes (-45 becomes 211). The angle grows 0.1 per pair and
// carries on across periods through phase*pairs: with pairs 2, phase 0 gives (90,0) then (90,9),
// and phase 1 starts at angle 0.2.
std::vector<std::uint8_t> SerialBoxStream::streamChunk(int lampBits, int pairs, std::uint32_t phase) {
    const auto marker = static_cast<std::uint8_t>(0x80 | (lampBits & 0x0F));
    std::vector<std::uint8_t> out{marker, marker};
    for (int i = 0; i < pairs; ++i) {
        const double a = (phase * static_cast<double>(pairs) + i) * 0.1;
        const auto x = static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(90 * std::cos(a))));
        auto y = static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(90 * std::sin(a))));
        // Two equal bytes 0x80-0x8F in a row would read as a marker.
        const auto nudge = [&](std::uint8_t& b) {
            if (b == out.back() && (b & 0xF0) == 0x80) {
                b ^= 0x01;
            }
        };
        auto xb = x;
        nudge(xb);
        out.push_back(xb);
        nudge(y);
        out.push_back(y);
    }
    return out;
}

void SerialBoxStream::startStream(int lampBits, int pairsPerPeriod, int periodMs, int rotateEvery) {
    stopStream();
    {
        std::lock_guard g(m_mutex);
        m_stop = false;
    }
    m_thread = std::thread([=, this] { runStream(lampBits, pairsPerPeriod, periodMs, rotateEvery); });
}

void SerialBoxStream::stopStream() {
    {
        std::lock_guard g(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void SerialBoxStream::runStream(int lampBits, int pairs, int periodMs, int rotateEvery) {
    for (std::uint32_t phase = 0;; ++phase) {
        int lamps = lampBits;
        if (rotateEvery > 0) {
            // Rotates the four lamp bits left by (phase / rotateEvery) % 4 places. For lampBits
            // 0b0011 with rotateEvery 2, phases 0-1 give 0b0011, 2-3 give 0b0110, 4-5 give 0b1100
            // and 6-7 give 0b1001.
            lamps = (lampBits << ((phase / static_cast<std::uint32_t>(rotateEvery)) % 4)) & 0x0F;
            lamps |= lampBits >> (4 - (phase / static_cast<std::uint32_t>(rotateEvery)) % 4);
            lamps &= 0x0F;
        }
        // The write may take up to one period and the wait below adds a full period after it, so
        // one cycle lasts at least periodMs.
        write(streamChunk(lamps, pairs, phase), periodMs);
        std::unique_lock lk(m_mutex);
        // A condition-variable wait lets stopStream() end the thread at once, and the predicate
        // also catches a stop that was set before the wait began.
        if (m_cv.wait_for(lk, std::chrono::milliseconds(periodMs), [this] { return m_stop; })) {
            return;
        }
    }
}

}  // namespace qsim
