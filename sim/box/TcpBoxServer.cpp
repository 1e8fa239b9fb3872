/*
 * Runs the box's TCP server. start() binds a loopback listener and a wake pipe, then starts run()
 * on its own thread, which accepts one connection at a time and hands it to a TcpBoxSession that
 * serves it to the end. One mutex guards the knobs, stats, exchange log, random generators and
 * stop flags that the test thread and the session share, and changes notify m_cv so waitUntil(),
 * pause() and waitWhileStopped() wake. stop() sets the flag, notifies and writes to the wake pipe
 * so both condition waits and poll() calls return, then joins before closing descriptors.
 */
#include "sim/box/TcpBoxServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "sim/box/TcpBoxSession.h"

namespace qsim {

TcpBoxServer::TcpBoxServer(BoxModel& model) : m_model(model) {}

TcpBoxServer::~TcpBoxServer() {
    stop();
}

bool TcpBoxServer::start(std::uint16_t port) {
    // A server already running is not started a second time.
    if (m_thread.joinable()) {
        return false;
    }
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    // Any failed step goes through stop(), which closes whatever was already opened. getsockname()
    // reads back the port the kernel chose when port is 0.
    if (m_listen < 0 || ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(m_listen, 4) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        stop();
        return false;
    }
    m_port = ntohs(sa.sin_port);
    {
        std::lock_guard g(m_mutex);
        // Cleared before the thread starts, so a server stopped earlier can start again.
        m_stop = false;
    }
    m_thread = std::thread([this] { run(); });
    return true;
}

void TcpBoxServer::stop() {
    {
        std::lock_guard g(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    // The byte wakes the poll() in run() and the session's readExact() and waitOrPeerGone(), which
    // then find m_stop set. The pipe is non-blocking, so this write cannot hang stop().
    if (m_wake[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] const auto n = ::write(m_wake[1], &c, 1);
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
    // Closed only after the join, so the server thread does not poll a closed descriptor.
    for (int* fd : {&m_listen, &m_wake[0], &m_wake[1]}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

const char* tcpFaultName(TcpFault fault) {
    switch (fault) {
        case TcpFault::None: return "none";
        case TcpFault::LatePastTimeout: return "late past the time-out";
        case TcpFault::Overlong: return "over-long";
        case TcpFault::Truncated: return "truncated";
        case TcpFault::TruncatedThenClosed: return "truncated then closed";
        case TcpFault::TrickleWithin: return "trickled within the time-out";
        case TcpFault::TricklePast: return "trickled past the time-out";
        case TcpFault::RandomBytes: return "random bytes";
        case TcpFault::Refusal: return "refusal";
        case TcpFault::Silence: return "silence";
        case TcpFault::Doubled: return "doubled";
        case TcpFault::ResentPrevious: return "previous reply re-sent";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

void TcpBoxServer::setKnobs(const TcpBoxKnobs& knobs) {
    std::lock_guard g(m_mutex);
    m_knobs = knobs;
    // Reseeding on every setKnobs() restarts both sequences from their seeds.
    m_random.seed(knobs.faults.seed);
    m_serviceRandom.seed(knobs.service.seed);
}

int TcpBoxServer::takeServiceUs() {
    std::lock_guard g(m_mutex);
    const TcpBoxServiceTime& t = m_knobs.service;
    // A slow draw comes first: with slowPercent 10, a draw below 10 out of 100 returns slowUs.
    // Otherwise the time is even over the closed range, so minUs 100 and maxUs 300 give 100 plus a
    // draw modulo 201.
    if (t.slowPercent > 0 && static_cast<int>(m_serviceRandom() % 100) < t.slowPercent) {
        return t.slowUs;
    }
    if (t.maxUs <= t.minUs) {
        return t.minUs;
    }
    return t.minUs + static_cast<int>(m_serviceRandom() % static_cast<std::uint32_t>(t.maxUs - t.minUs + 1));
}

TcpFault TcpBoxServer::takeFault() {
    std::lock_guard g(m_mutex);
    TcpBoxFaults& f = m_knobs.faults;
    // A scripted fault is used once and removed, and the generator is not touched while the script
    // lasts.
    if (!f.script.empty()) {
        const TcpFault next = f.script.front();
        f.script.pop_front();
        return next;
    }
    if (f.mixPercent > 0 && static_cast<int>(m_random() % 100) < f.mixPercent) {
        // 1 + draw % 9 picks LatePastTimeout to Silence, so None and the two duplicate kinds are
        // not drawn here.
        return static_cast<TcpFault>(1 + m_random() % (kTcpFaultKinds - 1));
    }
    if (f.duplicatePercent > 0 && static_cast<int>(m_random() % 100) < f.duplicatePercent) {
        // The coin is drawn even when duplicateKind fixes the result, so the generator advances
        // the same way in both cases.
        const bool doubled = m_random() % 2 == 0;
        return f.duplicateKind != TcpFault::None ? f.duplicateKind
                                                 : doubled ? TcpFault::Doubled : TcpFault::ResentPrevious;
    }
    return TcpFault::None;
}

std::uint32_t TcpBoxServer::random() {
    std::lock_guard g(m_mutex);
    return m_random();
}

std::size_t TcpBoxServer::logExchange(TcpBoxExchange exchange) {
    std::lock_guard g(m_mutex);
    m_log.push_back(std::move(exchange));
    // Past the limit the oldest entry is dropped and m_logFirst counts it, so numbers stay
    // absolute: the 4097th exchange returns 4096 with m_logFirst at 1.
    if (m_log.size() > kExchangeLogLimit) {
        m_log.pop_front();
        ++m_logFirst;
    }
    return m_logFirst + m_log.size() - 1;
}

void TcpBoxServer::noteSent(std::size_t index, std::span<const std::uint8_t> bytes) {
    std::lock_guard g(m_mutex);
    // An exchange already dropped from the log is ignored.
    if (index < m_logFirst || index - m_logFirst >= m_log.size()) {
        return;
    }
    std::vector<std::uint8_t>& sent = m_log[index - m_logFirst].sent;
    // The limit holds across calls: with 30 bytes kept, a 5-byte send adds 2.
    const std::size_t room = kLoggedReplyBytes - std::min(kLoggedReplyBytes, sent.size());
    sent.insert(sent.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(room, bytes.size())));
}

std::vector<TcpBoxExchange> TcpBoxServer::exchanges(std::size_t from) const {
    std::lock_guard g(m_mutex);
    // from is an absolute number; one below m_logFirst starts at the oldest kept exchange.
    const std::size_t skip = from > m_logFirst ? from - m_logFirst : 0;
    if (skip >= m_log.size()) {
        return {};
    }
    return {m_log.begin() + static_cast<std::ptrdiff_t>(skip), m_log.end()};
}

std::size_t TcpBoxServer::exchangeCount() const {
    std::lock_guard g(m_mutex);
    return m_logFirst + m_log.size();
}

void TcpBoxServer::setMibSource(MibSource source) {
    std::lock_guard g(m_mutex);
    m_mibSource = std::move(source);
}

std::optional<std::int32_t> TcpBoxServer::mib(const BoxModel::MibAddress& at) const {
    // Values the host wrote take precedence; the source answers only the rest.
    if (const auto written = m_model.mib(at)) {
        return written;
    }
    MibSource source;
    {
        std::lock_guard g(m_mutex);
        // The source is copied under the lock and called outside it, so it runs without holding
        // m_mutex.
        source = m_mibSource;
    }
    return source ? source(m_model, at) : std::nullopt;
}

TcpBoxKnobs TcpBoxServer::knobs() const {
    std::lock_guard g(m_mutex);
    return m_knobs;
}

TcpBoxStats TcpBoxServer::stats() const {
    std::lock_guard g(m_mutex);
    return m_stats;
}

bool TcpBoxServer::waitUntil(const std::function<bool(const TcpBoxStats&)>& pred, int timeoutMs) const {
    std::unique_lock lk(m_mutex);
    // pred sees m_stats under the lock and is checked again each time record() notifies.
    return m_cv.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] { return pred(m_stats); });
}

int TcpBoxServer::takeLateMs(int command) {
    std::lock_guard g(m_mutex);
    // lateCommand 0 matches every command, and -1 matches none since no code is -1. Each late
    // request uses up one of lateCount.
    if (m_knobs.lateCount <= 0 || (m_knobs.lateCommand != 0 && m_knobs.lateCommand != command)) {
        return 0;
    }
    --m_knobs.lateCount;
    return m_knobs.lateMs;
}

void TcpBoxServer::record(const std::function<void(TcpBoxStats&)>& change) {
    {
        std::lock_guard g(m_mutex);
        change(m_stats);
    }
    m_cv.notify_all();
}

bool TcpBoxServer::pause(int ms) {
    return pauseUs(ms * 1000);
}

bool TcpBoxServer::pauseUs(int us) {
    std::unique_lock lk(m_mutex);
    // wait_for returns true only once m_stop is set, hence the negation.
    return !m_cv.wait_for(lk, std::chrono::microseconds(us), [&] { return m_stop; });
}

void TcpBoxServer::setStopped(bool stopped) {
    {
        std::lock_guard g(m_mutex);
        m_stopped = stopped;
    }
    m_cv.notify_all();
}

bool TcpBoxServer::waitWhileStopped() {
    std::unique_lock lk(m_mutex);
    const bool was = m_stopped;
    // Returns whether the box was stopped on entry; a server stop also ends the wait.
    m_cv.wait(lk, [&] { return !m_stopped || m_stop; });
    return was;
}

bool TcpBoxServer::stopping() const {
    std::lock_guard g(m_mutex);
    return m_stop;
}

void TcpBoxServer::run() {
    while (!stopping()) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // Waits with no time-out; only a connection, a signal or the wake pipe end it.
        if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) {
            continue;  // EINTR, or the wake pipe: the loop tests the stop flag
        }
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // TCP_NODELAY sends small replies and split reply bytes at once, each in its own segment,
        // instead of letting Nagle's algorithm hold them.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Counted before the session exists, because the session takes this count as its
        // connection number.
        record([](TcpBoxStats& s) { ++s.connections; });
        m_model.hostConnected();
        TcpBoxSession session(*this, fd);
        // serve() runs on this thread until the connection ends, so later connections wait in the
        // listen backlog of 4.
        session.serve();
        ::close(fd);
    }
}

}  // namespace qsim
