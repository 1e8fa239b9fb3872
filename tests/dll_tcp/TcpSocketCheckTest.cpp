// The socket's checked request takes only a reply that came after its
// request and is exactly as long as asked, on a connection's first request
// and on later ones alike; its waits keep their deadlines through signals.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
#include <vector>

#include "Dll/TcpSocket.h"
#include "tests/support/InterruptingSignals.h"
#include "tests/support/WaitUntil.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kTimeoutMs = 2000;

// A peer on loopback that runs a script against the one connection it accepts.
class ScriptedPeer {
public:
    ScriptedPeer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        EXPECT_EQ(::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
        EXPECT_EQ(::listen(m_listen, 1), 0);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len);
        m_port = ntohs(sa.sin_port);
    }
    ~ScriptedPeer() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
        ::close(m_fd);
        ::close(m_listen);
    }
    std::uint16_t port() const { return m_port; }
    int fd() const { return m_fd; }
    void accept() { m_fd = ::accept(m_listen, nullptr, nullptr); }
    void send(const Bytes& b) { ASSERT_EQ(::send(m_fd, b.data(), b.size(), MSG_NOSIGNAL), static_cast<ssize_t>(b.size())); }
    // On a thread of its own: takes one request of n bytes, then sends `reply`.
    void answerNext(std::size_t n, Bytes reply) {
        if (m_thread.joinable()) {
            m_thread.join();
        }
        m_thread = std::thread([this, n, reply] {
            Bytes req(n);
            std::size_t got = 0;
            while (got < n) {
                const ssize_t k = ::recv(m_fd, req.data() + got, n - got, 0);
                if (k <= 0) {
                    return;
                }
                got += static_cast<std::size_t>(k);
            }
            ::send(m_fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        });
    }

private:
    int m_listen = -1;
    int m_fd = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
};

// Waits until the bytes the peer sent are readable on the socket.
bool waitForBytes(const qlink::TcpSocket& s) {
    return qtest::waitUntil([&] { return !s.quiet(); });
}

// The socket's waits keep their deadlines through signals: a box that says
// nothing costs a wait its time-out, not a time-out per signal. A 1 s wait,
// with a signal every 300 ms for 5 s: one that started over at each signal
// would end only after the last, near 6 s. The bound leaves a busy machine
// most of a second to wake the thread.
constexpr int kSignalTimeoutMs = 1000;
constexpr auto kSignalLate = std::chrono::milliseconds(1800);

TEST(TcpSocketSignals, ASignalEveryThreeTenthsOfASecondDoesNotLengthenAOneSecondWaitOnASilentBox) {
    const std::vector<std::uint8_t> big(32 << 20, 0x5a);  // more than both ends' buffers hold
    const std::array<std::uint8_t, 4> request{1, 2, 3, 4};
    const struct {
        const char* name;
        std::function<qlink::IoResult(qlink::TcpSocket&)> wait;
        bool silent;  // nothing moved: the box went silent
    } cases[] = {
        {"a reply's receive",
         [](qlink::TcpSocket& s) {
             std::array<std::uint8_t, 4> reply{};
             return s.receiveExact(reply, kSignalTimeoutMs);
         },
         true},
        {"a request and its reply",
         [&](qlink::TcpSocket& s) {
             std::array<std::uint8_t, 4> reply{};
             return s.request(request, reply, kSignalTimeoutMs);
         },
         true},
        {"a send the box does not take",
         [&](qlink::TcpSocket& s) { return s.sendAll(big, kSignalTimeoutMs); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer box;  // never accepts: the kernel holds the connection, and reads nothing
        qlink::TcpSocket socket;
        ASSERT_EQ(socket.connect("127.0.0.1", box.port(), kSignalTimeoutMs), 0);
        qtest::InterruptingSignals signals({});
        const auto start = std::chrono::steady_clock::now();
        const qlink::IoResult r = c.wait(socket);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(r.status, qlink::IoStatus::TimedOut) << "errno " << r.error;
        EXPECT_EQ(r.error, EAGAIN) << "not the socket's own time-out";
        EXPECT_EQ(socket.lastWaitSilent(), c.silent);
        // SO_RCVTIMEO rounds to the kernel's tick.
        EXPECT_GE(took, std::chrono::milliseconds(kSignalTimeoutMs - 5));
        EXPECT_LT(took, kSignalLate) << "the wait started over at a signal";
        EXPECT_GE(qtest::InterruptingSignals::count(), 2) << "no signal came during the wait";
    }
}

TEST(TcpSocketCheck, OnlyTheRequestsOwnReplyOfItsOwnLengthIsTaken) {
    const Bytes request{1, 1, 0, 0, 0x10, 0x40};
    struct Case {
        const char* name;
        int cleanBefore;  // clean exchanges before the fault
        Bytes waiting;    // sent by the peer before the request
        Bytes reply;
        qlink::IoStatus expected;
    };
    const Case cases[] = {
        {"clean, first request", 0, {}, {0, 1, 2, 3}, qlink::IoStatus::Ok},
        {"clean, later request", 2, {}, {0, 1, 2, 3}, qlink::IoStatus::Ok},
        {"a reply's worth waiting, first request", 0, {0, 9, 9, 9}, {0, 1, 2, 3}, qlink::IoStatus::OutOfStep},
        {"a reply's worth waiting, later request", 2, {0, 9, 9, 9}, {0, 1, 2, 3}, qlink::IoStatus::OutOfStep},
        {"one byte waiting, later request", 2, {7}, {0, 1, 2, 3}, qlink::IoStatus::OutOfStep},
        {"a reply one byte long", 2, {}, {0, 1, 2, 3, 4}, qlink::IoStatus::OutOfStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer;
        qlink::TcpSocket socket;
        ASSERT_EQ(socket.connect("127.0.0.1", peer.port(), kTimeoutMs), 0);
        peer.accept();
        std::array<std::uint8_t, 4> reply{};
        for (int i = 0; i < c.cleanBefore; ++i) {
            peer.answerNext(request.size(), {0, 5, 5, 5});
            ASSERT_EQ(socket.request(request, reply, kTimeoutMs).status, qlink::IoStatus::Ok);
            ASSERT_EQ(reply, (std::array<std::uint8_t, 4>{0, 5, 5, 5}));
        }
        if (!c.waiting.empty()) {
            peer.send(c.waiting);
            ASSERT_TRUE(waitForBytes(socket));
        }
        peer.answerNext(request.size(), c.reply);
        reply = {};
        const qlink::IoResult r = socket.request(request, reply, kTimeoutMs);
        EXPECT_EQ(r.status, c.expected);
        if (c.expected == qlink::IoStatus::Ok) {
            EXPECT_EQ(reply, (std::array<std::uint8_t, 4>{0, 1, 2, 3}));
        }
    }
}

// A request that cannot be made names its own cause and sends nothing.
TEST(TcpSocketCheck, ARequestThatCannotBeMadeSaysWhy) {
    const Bytes request{1, 1, 0, 0, 0x10, 0x40};
    struct Case {
        const char* name;
        bool connected;
        std::size_t replySize;
        int expectedError;
    };
    const Case cases[] = {
        {"closed socket", false, 4, EBADF},
        {"reply longer than a request can check", true, qlink::TcpSocket::kMaxCheckedReply + 1, EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer;
        qlink::TcpSocket socket;
        if (c.connected) {
            ASSERT_EQ(socket.connect("127.0.0.1", peer.port(), kTimeoutMs), 0);
            peer.accept();
        }
        std::vector<std::uint8_t> reply(c.replySize);
        const qlink::IoResult r = socket.request(request, reply, kTimeoutMs);
        EXPECT_EQ(r.status, qlink::IoStatus::Failed);
        EXPECT_EQ(r.error, c.expectedError);
        EXPECT_EQ(r.bytes, 0u);
        if (c.connected) {
            // Nothing went out: the box's side has no byte to read.
            std::uint8_t b = 0;
            EXPECT_LT(::recv(peer.fd(), &b, 1, MSG_DONTWAIT), 0);
        }
    }
}

}  // namespace
