// The socket's waits keep their deadlines through signals: a box that says
// nothing costs a receive its time-out, not a time-out per signal.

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
#include <vector>

#include "Dll/TcpSocket.h"
#include "tests/support/InterruptingSignals.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A 1 s wait, with a signal every 300 ms for 5 s: a wait that started over
// at each signal would end only after the last, near 6 s. The bound leaves
// a busy machine most of a second to wake the thread.
constexpr int kTimeoutMs = 1000;
constexpr auto kLate = 1800ms;

// A box that accepts the connection (the kernel does, from its backlog) and
// then neither reads nor answers; it takes little, so a big send fills up.
class SilentBox {
public:
    SilentBox() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int small = 4096;
        ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        EXPECT_EQ(::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
        EXPECT_EQ(::listen(m_listen, 1), 0);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len);
        m_port = ntohs(sa.sin_port);
    }
    ~SilentBox() { ::close(m_listen); }
    SilentBox(const SilentBox&) = delete;
    SilentBox& operator=(const SilentBox&) = delete;
    std::uint16_t port() const { return m_port; }

private:
    int m_listen = -1;
    std::uint16_t m_port = 0;
};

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
             return s.receiveExact(reply, kTimeoutMs);
         },
         true},
        {"a request and its reply",
         [&](qlink::TcpSocket& s) {
             std::array<std::uint8_t, 4> reply{};
             return s.request(request, reply, kTimeoutMs);
         },
         true},
        {"a send the box does not take", [&](qlink::TcpSocket& s) { return s.sendAll(big, kTimeoutMs); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SilentBox box;
        qlink::TcpSocket socket;
        ASSERT_EQ(socket.connect("127.0.0.1", box.port(), kTimeoutMs), 0);
        qtest::InterruptingSignals signals({});
        const auto start = Clock::now();
        const qlink::IoResult r = c.wait(socket);
        const auto took = Clock::now() - start;
        EXPECT_EQ(r.status, qlink::IoStatus::TimedOut) << "errno " << r.error;
        EXPECT_EQ(r.error, EAGAIN) << "not the socket's own time-out";
        EXPECT_EQ(socket.lastWaitSilent(), c.silent);
        EXPECT_GE(took, std::chrono::milliseconds(kTimeoutMs) - 5ms);  // SO_RCVTIMEO rounds to the kernel's tick
        EXPECT_LT(took, kLate) << "the wait started over at a signal";
        EXPECT_GE(qtest::InterruptingSignals::count(), 2) << "no signal came during the wait";
    }
}

}  // namespace
