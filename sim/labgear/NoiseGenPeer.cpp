/*
 * Emulates a noise generator over loopback TCP. start binds an ephemeral port and starts a thread
 * that accepts one client at a time. That client is served until it closes, a knob ends the
 * connection, or stop wakes the thread. Each received chunk is checked, recorded and answered with
 * a per-connection count. Knobs, lines, violations and counters share one mutex and condition
 * variable for readers and waitUntil.
 */
#include "sim/labgear/NoiseGenPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qsim {

NoiseGenPeer::NoiseGenPeer() = default;

NoiseGenPeer::~NoiseGenPeer() {
    stop();
}

bool NoiseGenPeer::start() {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0 || !m_wake.open()) {
        stop();
        return false;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose, and getsockname reads the chosen port back into addr.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 4) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        stop();
        return false;
    }
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { run(); });
    return true;
}

void NoiseGenPeer::stop() {
    m_wake.wakeAndJoin(m_thread);
    closeFd(m_listen);
    m_wake.close();
}

void NoiseGenPeer::setKnobs(const NoiseGenKnobs& knobs) {
    std::lock_guard lock(m_mutex);
    m_knobs = knobs;
}

void NoiseGenPeer::run() {
    while (true) {
        if (!m_wake.waitFor(m_listen)) {
            return;
        }
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        {
            std::lock_guard lock(m_mutex);
            // Counted on accept and again after serve returns, so connections minus closed is 1
            // while a client is being served.
            ++m_connections;
            m_changed.notify_all();
        }
        serve(fd);
        ::close(fd);
        std::lock_guard lock(m_mutex);
        ++m_closed;
        m_changed.notify_all();
    }
}

void NoiseGenPeer::serve(int fd) {
    char buf[1024];
    int count = 0;
    while (true) {
        if (!m_wake.waitFor(fd)) {
            return;
        }
        // Each recv is taken as one message. Two lines that arrive together, say "!STX a!STX b",
        // contain a second !STX and are logged.
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            return;
        }
        const std::string message(buf, static_cast<std::size_t>(n));
        NoiseGenKnobs knobs;
        {
            std::lock_guard lock(m_mutex);
            // Knobs are copied per message, so setKnobs takes effect from the next message.
            knobs = m_knobs;
            const std::size_t first = message.find("!STX");
            if (first == std::string::npos || message.find("!STX", first + 1) != std::string::npos ||
                message.find_first_of("\r\n") != std::string::npos) {
                m_violations.push_back("not one script line: " + message);
            }
            m_lines.push_back(message);
            m_changed.notify_all();
        }
        // count restarts at 0 for each connection, so the first reply is "ACK 1".
        ++count;
        if (!knobs.silent) {
            const std::string reply = "ACK " + std::to_string(count);
            // MSG_NOSIGNAL turns a vanished peer into an error return instead of SIGPIPE.
            if (::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) < 0) {
                return;
            }
        }
        // With closeAfterLines 2, the second line is still answered (unless silent) before serve
        // returns and the socket closes.
        if (knobs.closeAfterLines > 0 && count >= knobs.closeAfterLines) {
            return;
        }
    }
}

std::vector<std::string> NoiseGenPeer::lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

std::vector<std::string> NoiseGenPeer::violations() const {
    std::lock_guard lock(m_mutex);
    return m_violations;
}

int NoiseGenPeer::connections() const {
    std::lock_guard lock(m_mutex);
    return m_connections;
}

int NoiseGenPeer::closedConnections() const {
    std::lock_guard lock(m_mutex);
    return m_closed;
}

bool NoiseGenPeer::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] {
        // The lock is dropped while condition runs, because condition may call lines() or
        // connections(), which take m_mutex themselves.
        lock.unlock();
        const bool done = condition();
        lock.lock();
        return done;
    });
}

}  // namespace qsim
