/*
 * Drives one serial device through termios on a non-blocking descriptor: open() acquires it,
 * configure() sets raw line settings, and read(), writeAll(), drain() and flush() then act on it,
 * each returning NotOpen while no descriptor is held. Waits never block in the driver; they go
 * through pollUntil() or short poll() sleeps bounded by the caller's steady-clock deadline. Every
 * non-Ok outcome passes through fail(), timedOut() or notOpen(), which record the errno and a
 * short text that lastErrno() and lastError() report.
 */
#include "platform/SerialPort.h"

#include "platform/DeadlineWait.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace qplat {
namespace {

// Pairs a rate in bits per second with its termios speed constant; speedOf() scans kRates in order
// and gives B0 for any rate not listed.
struct Rate {
    int baud;
    speed_t speed;
};

constexpr Rate kRates[] = {{1200, B1200},     {2400, B2400},     {4800, B4800},    {9600, B9600},
                           {19200, B19200},   {38400, B38400},   {57600, B57600},  {115200, B115200},
                           {230400, B230400}, {460800, B460800}, {921600, B921600}};

// B0 for a rate the table does not hold.
speed_t speedOf(int baud) {
    for (const Rate& r : kRates) {
        if (r.baud == baud) {
            return r.speed;
        }
    }
    return B0;
}

// 0 for a size outside 5 to 8 bits.
tcflag_t sizeOf(int bits) {
    constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    // Maps 5 to 8 onto the table by offset: 7 bits gives kSizes[2], which is CS7; 4 or 9 gives 0,
    // which configure() refuses.
    return bits >= 5 && bits <= 8 ? kSizes[bits - 5] : 0;
}

int msUntil(SerialPort::Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SerialPort::Clock::now()).count();
    // Milliseconds left, clamped to 0 once the deadline has passed and to the int maximum for far
    // deadlines, since poll() takes an int.
    return left > 0 ? static_cast<int>(std::min<long long>(left, 0x7fffffff)) : 0;
}

}  // namespace

bool SerialPort::baudSupported(int baud) {
    return speedOf(baud) != B0;
}

SerialPortStatus SerialPort::fail(const std::string& what, int err) {
    m_errno = err;
    // The text is the caller's label, a device path or an operation name, followed by the system's
    // message for err.
    m_error = what + ": " + std::generic_category().message(err);
    return SerialPortStatus::Failed;
}

SerialPortStatus SerialPort::timedOut(const std::string& what) {
    m_errno = ETIMEDOUT;
    m_error = what + " time-out";
    return SerialPortStatus::TimedOut;
}

SerialPortStatus SerialPort::notOpen() {
    m_errno = EBADF;
    m_error = "port not open";
    return SerialPortStatus::NotOpen;
}

SerialPortStatus SerialPort::open(const std::string& device, bool exclusive) {
    // Closing first means a failed open leaves the port closed, and m_device changes only when the
    // open succeeds.
    close();
    if (device.empty()) {
        m_errno = ENOENT;
        m_error = "no such serial port";
        return SerialPortStatus::Failed;
    }
    // O_NONBLOCK keeps the open from waiting for carrier and stays set for every later call;
    // O_NOCTTY keeps the device from becoming the controlling terminal.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return fail(device, errno);
    }
    if (exclusive && ::ioctl(fd, TIOCEXCL) != 0) {
        // errno is saved before close(), which may overwrite it.
        const int err = errno;
        ::close(fd);
        return fail(device, err);
    }
    m_fd = fd;
    m_device = device;
    return SerialPortStatus::Ok;
}

SerialPortStatus SerialPort::configure(const SerialSettings& settings) {
    if (m_fd < 0) {
        return notOpen();
    }
    const speed_t speed = speedOf(settings.baud);
    const tcflag_t size = sizeOf(settings.dataBits);
    // An unsupported rate (B0) or data size (0) is refused with EINVAL before the device's
    // settings are read or changed.
    if (speed == B0 || size == 0) {
        return fail(m_device, EINVAL);
    }
    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0) {
        return fail(m_device, errno);
    }
    // Raw: every byte reaches the peer as given (no LF to CR LF, no echo).
    ::cfmakeraw(&tio);
    // Clears all software flow control first, so only what settings asks for is on, whatever the
    // port had before.
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    if (settings.xonXoff) {
        tio.c_iflag |= IXON | IXOFF;
    }
    // Clearing PARENB and CSTOPB gives no parity and one stop bit; CLOCAL makes the port ignore
    // the modem status lines and CREAD turns the receiver on.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= size | CLOCAL | CREAD;
    if (settings.rtsCts) {
        tio.c_cflag |= CRTSCTS;
    }
    // The descriptor is non-blocking; reads wait in poll(), not in the driver.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0 ||
        ::tcsetattr(m_fd, TCSANOW, &tio) != 0) {
        return fail(m_device, errno);
    }
    const int lines = TIOCM_DTR | TIOCM_RTS;
    // ENOTTY and EINVAL, as ports without modem lines report, count as success.
    if (settings.modemLinesOff && ::ioctl(m_fd, TIOCMBIC, &lines) != 0 && errno != ENOTTY &&
        errno != EINVAL) {
        return fail(m_device, errno);
    }
    return SerialPortStatus::Ok;
}

void SerialPort::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

SerialPortStatus SerialPort::read(std::span<std::uint8_t> into, std::size_t& count,
                                  Clock::time_point deadline) {
    count = 0;
    if (m_fd < 0) {
        return notOpen();
    }
    // The result is taken three ways: 0 as the deadline passing, negative as an error left in
    // errno, otherwise as event bits tested for POLLIN.
    const int ready = pollUntil(m_fd, POLLIN, deadline);
    if (ready == 0) {
        return timedOut("read");
    }
    if (ready < 0) {
        return fail("read", errno);
    }
    if ((ready & POLLIN) == 0) {
        return fail("read", EIO);  // hung up or in error, with nothing left to read
    }
    const ssize_t n = ::read(m_fd, into.data(), into.size());
    if (n > 0) {
        count = static_cast<std::size_t>(n);
        return SerialPortStatus::Ok;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return timedOut("read");  // woken without data
    }
    // A read of zero bytes after POLLIN is reported as EIO.
    return fail("read", n == 0 ? EIO : errno);
}

SerialPortStatus SerialPort::writeAll(std::span<const std::uint8_t> bytes, std::size_t& written,
                                      Clock::time_point deadline) {
    written = 0;
    if (m_fd < 0) {
        return notOpen();
    }
    // written grows across partial writes; after EAGAIN, EINTR or a zero-byte write the loop
    // checks the deadline, then waits for POLLOUT before trying again.
    while (written < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + written, bytes.size() - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return fail("write", errno);
        }
        // The deadline is checked only after a write that made no progress, so a port that keeps
        // taking bytes finishes even past it.
        if (Clock::now() >= deadline) {
            return timedOut("write");
        }
        // Whatever poll reports, the next write tells: a hung-up line fails it.
        pollUntil(m_fd, POLLOUT, deadline);
    }
    return SerialPortStatus::Ok;
}

SerialPortStatus SerialPort::drain(Clock::time_point deadline) {
    if (m_fd < 0) {
        return notOpen();
    }
    // tcdrain() cannot be bounded; ask the driver for its queue instead.
    constexpr int kStepMs = 5;
    // Sleeps at most 5 ms between queue checks: with 3 ms left the sleep is 3 ms, and with 0 left
    // it is 1 ms, though the deadline check returns first.
    for (;;) {
        int queued = 0;
        // A failed TIOCOUTQ counts as drained, just like an empty queue.
        if (::ioctl(m_fd, TIOCOUTQ, &queued) != 0 || queued <= 0) {
            return SerialPortStatus::Ok;
        }
        if (Clock::now() >= deadline) {
            return timedOut("write");  // what was written has not left in time
        }
        ::poll(nullptr, 0, std::min(kStepMs, std::max(1, msUntil(deadline))));
    }
}

SerialPortStatus SerialPort::flush(bool input, bool output) {
    if (m_fd < 0) {
        return notOpen();
    }
    if (!input && !output) {
        return SerialPortStatus::Ok;
    }
    // Both flags give TCIOFLUSH; otherwise only the queue asked for is discarded.
    const int which = input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH;
    return ::tcflush(m_fd, which) == 0 ? SerialPortStatus::Ok : fail("flush", errno);
}

}  // namespace qplat
