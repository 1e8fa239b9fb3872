#include "Dll/TcpSocket.h"

#include "platform/DeadlineWait.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>

namespace qlink {
namespace {

using Clock = std::chrono::steady_clock;

timeval toTimeval(int ms) {
    timeval tv{};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
    return tv;
}

constexpr int kStopSliceMs = 100;  // a wait with a stop flag looks at it this often

// Waits for the descriptor to become ready; 0 ready, else the errno
// (ECANCELED once `stop` is set).
int waitReady(int fd, short events, Clock::time_point deadline, const std::atomic<bool>* stop) {
    for (;;) {
        if (stop != nullptr && stop->load()) {
            return ECANCELED;
        }
        const auto sliceEnd =
            stop != nullptr ? std::min(deadline, Clock::now() + std::chrono::milliseconds(kStopSliceMs)) : deadline;
        const int n = qplat::pollUntil(fd, events, sliceEnd);
        if (n > 0) {
            return 0;
        }
        if (n < 0) {
            return errno;
        }
        if (sliceEnd >= deadline) {
            return ETIMEDOUT;
        }
    }
}

}  // namespace

TcpSocket::~TcpSocket() {
    close();
}

void TcpSocket::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_receiveTimeoutMs = -1;
    m_lastWaitSilent = false;
}

int TcpSocket::connect(const std::string& address, std::uint16_t port, int timeoutMs,
                       const std::atomic<bool>* stop) {
    close();
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) {
        return EADDRNOTAVAIL;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return errno;
    }
    m_fd = fd;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int err = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        err = errno;
        if (err == EINPROGRESS) {
            err = waitReady(fd, POLLOUT, deadline, stop);
            if (err == 0) {
                socklen_t len = sizeof err;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) {
                    err = errno;
                }
            }
        }
    }
    if (err != 0) {
        close();
        return err;
    }
    // Blocking from here on, with the socket's own time-outs as deadlines.
    const int flags = ::fcntl(fd, F_GETFL);
    const int one = 1;
    const timeval tv = toTimeval(timeoutMs);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0 || !setReceiveTimeout(timeoutMs)) {
        err = errno;
        close();
        return err;
    }
    return 0;
}

bool TcpSocket::setReceiveTimeout(int timeoutMs) {
    if (timeoutMs == m_receiveTimeoutMs) {
        return true;
    }
    const timeval tv = toTimeval(timeoutMs);
    if (::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
        return false;
    }
    m_receiveTimeoutMs = timeoutMs;
    return true;
}

IoResult TcpSocket::sendAll(std::span<const std::uint8_t> data, int timeoutMs) {
    IoResult r;
    m_lastWaitSilent = false;
    if (m_fd < 0) {
        r.error = EBADF;
        return r;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The first send blocks under the socket's own time-out (one system call
    // on the usual path). Whatever follows it (the rest of a short send, or a
    // send a signal interrupted) waits for what is left of the same
    // deadline, never a fresh time-out.
    bool first = true;
    while (r.bytes < data.size()) {
        if (!first && !waitUntilReady(POLLOUT, deadline, r)) {
            return r;
        }
        const ssize_t n =
            ::send(m_fd, data.data() + r.bytes, data.size() - r.bytes, MSG_NOSIGNAL | (first ? 0 : MSG_DONTWAIT));
        const bool blocked = first;
        first = false;
        if (n > 0) {
            r.bytes += static_cast<std::size_t>(n);
            continue;
        }
        const int err = errno;
        if (err == EINTR || (!blocked && (err == EAGAIN || err == EWOULDBLOCK))) {
            continue;
        }
        r.error = err;
        r.status = (err == EAGAIN || err == EWOULDBLOCK) ? IoStatus::TimedOut : IoStatus::Failed;
        m_lastWaitSilent = r.status == IoStatus::TimedOut && r.bytes == 0;
        return r;
    }
    r.status = IoStatus::Ok;
    return r;
}

template <typename Receive>
IoResult TcpSocket::receiveAtLeast(std::span<std::uint8_t> room, std::size_t want, int timeoutMs, Receive&& receive) {
    IoResult r;
    m_lastWaitSilent = false;
    if (m_fd < 0) {
        r.error = EBADF;
        return r;
    }
    if (timeoutMs <= 0) {
        r.status = IoStatus::TimedOut;
        r.error = ETIMEDOUT;
        m_lastWaitSilent = true;
        return r;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The first receive blocks under the socket's own time-out (one system
    // call per reply on the usual path). Whatever follows it (the rest of a
    // split reply, or a receive a signal interrupted) waits for what is left
    // of the same deadline, never a fresh time-out; once the socket is
    // readable, the receive returns at once with what is there.
    bool first = true;
    while (r.bytes < want) {
        if (first) {
            if (!setReceiveTimeout(timeoutMs)) {
                r.error = errno;  // the socket refused its time-out: a failure, not a silent box
                return r;
            }
            first = false;
        } else if (!waitUntilReady(POLLIN, deadline, r)) {
            return r;
        }
        const ssize_t n = receive(room.subspan(r.bytes));
        if (n > 0) {
            r.bytes += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0) {
            r.status = IoStatus::Closed;
            return r;
        }
        const int err = errno;
        if (err == EINTR) {
            continue;
        }
        r.error = err;
        r.status = (err == EAGAIN || err == EWOULDBLOCK) ? IoStatus::TimedOut : IoStatus::Failed;
        m_lastWaitSilent = r.status == IoStatus::TimedOut && r.bytes == 0;
        return r;
    }
    r.status = IoStatus::Ok;
    return r;
}

IoResult TcpSocket::receiveExact(std::span<std::uint8_t> out, int timeoutMs) {
    return receiveAtLeast(out, out.size(), timeoutMs,
                          [this](std::span<std::uint8_t> room) { return ::recv(m_fd, room.data(), room.size(), 0); });
}

IoResult TcpSocket::request(std::span<const std::uint8_t> request, std::span<std::uint8_t> reply, int timeoutMs) {
    IoResult r;
    m_lastWaitSilent = false;
    if (m_fd < 0) {
        r.error = EBADF;
        return r;
    }
    if (reply.size() > kMaxCheckedReply) {
        r.error = EINVAL;  // the caller's reply is longer than a request can check
        return r;
    }
    // The replies carry no request number: only a connection with nothing
    // waiting lets the next bytes be this request's. Checked before every
    // request, with no clock involved, so no step of any clock can let a
    // stray byte through or fail a good reply.
    if (!quiet()) {
        r.status = IoStatus::OutOfStep;
        return r;
    }
    const IoResult sent = sendAll(request, timeoutMs);
    if (!sent.ok()) {
        return sent;
    }
    // Room for one byte more than the reply: a reply that runs long, or a
    // second reply already waiting behind this one (a box that doubles or
    // re-sends replies: the first of the two may be the stale one), shows in
    // the same read, which takes whatever has arrived.
    std::array<std::uint8_t, kMaxCheckedReply + 1> in{};
    const IoResult got = receiveAtLeast(std::span(in).first(reply.size() + 1), reply.size(), timeoutMs,
                                        [this](std::span<std::uint8_t> room) {
                                            return ::recv(m_fd, room.data(), room.size(), 0);
                                        });
    if (!got.ok()) {
        return got;
    }
    r.bytes = got.bytes;
    if (r.bytes != reply.size()) {
        r.status = IoStatus::OutOfStep;
        return r;
    }
    std::copy_n(in.begin(), reply.size(), reply.begin());
    r.status = IoStatus::Ok;
    return r;
}

TcpSocket::Waiting TcpSocket::waiting() const {
    if (m_fd < 0) {
        return Waiting::Error;
    }
    std::uint8_t probe = 0;
    for (;;) {
        const ssize_t n = ::recv(m_fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0) {
            return Waiting::Bytes;
        }
        if (n == 0) {
            return Waiting::PeerClosed;
        }
        if (errno == EINTR) {
            continue;
        }
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? Waiting::Nothing : Waiting::Error;
    }
}

bool TcpSocket::quiet() const {
    // A byte waiting, the peer's end of stream or a socket error: none of
    // them leaves the connection fit for the next request.
    return waiting() == Waiting::Nothing;
}

bool TcpSocket::peerClosed() const {
    return waiting() == Waiting::PeerClosed;
}

bool TcpSocket::waitUntilReady(short events, std::chrono::steady_clock::time_point deadline, IoResult& r) {
    const int ready = qplat::pollUntil(m_fd, events, deadline);
    if (ready > 0) {
        return true;
    }
    // A time-out says what the socket's own time-out says (EAGAIN, which the
    // box's message shows), whichever of the two ended the wait; a reply cut
    // short keeps its ETIMEDOUT.
    const int timedOut = events == POLLIN && r.bytes > 0 ? ETIMEDOUT : EAGAIN;
    r.error = ready == 0 ? timedOut : errno;
    r.status = ready == 0 ? IoStatus::TimedOut : IoStatus::Failed;
    m_lastWaitSilent = ready == 0 && r.bytes == 0;
    return false;
}

}  // namespace qlink
