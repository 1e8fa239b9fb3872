#include "UI/core/tools/LabSerialPort.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

namespace qdesk {

namespace {

SerialStatus fromErrno(int err, const std::string& device) {
    const DeskError e = fileError(err);
    return {e.number(), e.description() + " (" + device + ")"};
}

bool speedOf(int baud, speed_t& out) {
    switch (baud) {
    case 9600: out = B9600; return true;
    case 19200: out = B19200; return true;
    case 38400: out = B38400; return true;
    case 57600: out = B57600; return true;
    case 115200: out = B115200; return true;
    default: return false;
    }
}

tcflag_t sizeOf(int bits) {
    switch (bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

}  // namespace

SerialStatus TermiosLabSerialPort::open(const std::string& device, const SerialLineSettings& settings) {
    if (m_fd >= 0) {
        return {8005, "Port already open (" + m_device + ")"};
    }
    if (device.empty()) {
        return {kInvalidPortNumber, "Invalid port number"};
    }
    speed_t speed{};
    if (!speedOf(settings.baud, speed)) {
        return {kInvalidPortNumber, "Unsupported baud rate " + std::to_string(settings.baud)};
    }
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return fromErrno(errno, device);
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        const int err = errno;
        ::close(fd);
        return fromErrno(err, device);
    }
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | CRTSCTS);
    tio.c_cflag |= sizeOf(settings.dataBits) | CLOCAL | CREAD;
    if (settings.rtsCtsHandshake) {
        tio.c_cflag |= CRTSCTS;
    }
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0 ||
        ::tcsetattr(fd, TCSANOW, &tio) != 0) {
        const int err = errno;
        ::close(fd);
        return fromErrno(err, device);
    }
    m_fd = fd;
    m_device = device;
    return {};
}

SerialStatus TermiosLabSerialPort::write(std::span<const std::uint8_t> bytes, int timeoutMs) {
    if (m_fd < 0) {
        return {8012, "The device is not open"};
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return fromErrno(errno, m_device);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return {static_cast<int>(ErrorNumber::DeviceIo),
                    "Write timed out after " + std::to_string(done) + " of " + std::to_string(bytes.size()) +
                        " bytes (" + m_device + ")"};
        }
        pollfd p{m_fd, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(left));
    }
    return {};
}

void TermiosLabSerialPort::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

}  // namespace qdesk
