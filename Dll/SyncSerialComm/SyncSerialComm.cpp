#include "Dll/SyncSerialComm/SyncSerialComm.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/ComNameMapper.h"
#include "platform/TraceSink.h"

namespace qlink {
namespace {

speed_t speedOf(int baud) {
    switch (baud) {
        case 1200: return B1200;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        case 230400: return B230400;
        case 460800: return B460800;
        case 921600: return B921600;
        default: return B0;
    }
}

// Polls one descriptor until ready or the deadline; the revents, 0 on time-out, -1 on failure.
int waitFor(int fd, short events, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
        if (n > 0) {
            return p.revents;
        }
        if (n == 0) {
            return 0;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}

}  // namespace

SyncSerialComm::SyncSerialComm(std::string portName) : m_portName(std::move(portName)) {}

SyncSerialComm::~SyncSerialComm() {
    close();
}

SerialResult SyncSerialComm::open() {
    close();
    const std::string path = qplat::comNameMapper().devicePath(m_portName);
    if (path.empty()) {
        return kSerialFail;
    }
    // Non-blocking so a port waiting for carrier cannot hang the open; every
    // read and write below waits in poll() under its deadline instead.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        qplat::trace(qplat::TraceLevel::Warn, "serial: cannot open " + path + " for " + m_portName);
        return kSerialFail;
    }
    if (::ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return kSerialFail;
    }
    m_fd = fd;
    return kSerialOk;
}

SerialResult SyncSerialComm::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    return kSerialOk;
}

SerialResult SyncSerialComm::setup(int baudRate, int timeoutSeconds) {
    termios tio{};
    const speed_t speed = speedOf(baudRate);
    if (m_fd < 0 || speed == B0 || ::tcgetattr(m_fd, &tio) != 0) {
        return kSerialFail;
    }
    tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                                          IXANY);
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0 ||
        ::tcsetattr(m_fd, TCSANOW, &tio) != 0) {
        return kSerialFail;
    }
    // DTR and RTS off. Pseudo-terminals and some adapters have no modem
    // lines; that is not a failure of the port.
    const int lines = TIOCM_DTR | TIOCM_RTS;
    if (::ioctl(m_fd, TIOCMBIC, &lines) != 0 && errno != ENOTTY && errno != EINVAL) {
        return kSerialFail;
    }
    m_timeoutMs = timeoutSeconds * 1000;
    return kSerialOk;
}

SerialResult SyncSerialComm::read(std::unique_ptr<std::uint8_t[]>& buffer, std::size_t& length) {
    if (length != 0) {
        return kSerialOk;
    }
    buffer.reset();
    if (m_fd < 0) {
        return kSerialFail;
    }
    const int ready = waitFor(m_fd, POLLIN, m_timeoutMs);
    if (ready == 0) {
        return kSerialOk;
    }
    if (ready < 0 || (ready & POLLIN) == 0) {
        return kSerialFail;  // hung up or in error, with nothing left to read
    }
    std::uint8_t byte = 0;
    const ssize_t n = ::read(m_fd, &byte, 1);
    if (n == 1) {
        buffer = std::make_unique<std::uint8_t[]>(1);
        buffer[0] = byte;
        length = 1;
        return kSerialOk;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return kSerialOk;  // woken without data: the same as a time-out
    }
    return kSerialFail;
}

SerialResult SyncSerialComm::write(const std::uint8_t* data, std::size_t length) {
    if (data == nullptr || m_fd < 0) {
        return kSerialFail;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const int ready = waitFor(m_fd, POLLOUT, m_timeoutMs);
        if (ready <= 0 || (ready & POLLOUT) == 0 || ::write(m_fd, data + i, 1) != 1) {
            return kSerialFail;
        }
    }
    return kSerialOk;
}

SerialResult SyncSerialComm::flush(int purgeFlags) {
    if (m_fd < 0) {
        return kSerialFail;
    }
    const bool rx = (purgeFlags & kPurgeRx) != 0;
    const bool tx = (purgeFlags & kPurgeTx) != 0;
    if (!rx && !tx) {
        return kSerialOk;
    }
    const int which = rx && tx ? TCIOFLUSH : rx ? TCIFLUSH : TCOFLUSH;
    return ::tcflush(m_fd, which) == 0 ? kSerialOk : kSerialFail;
}

}  // namespace qlink
