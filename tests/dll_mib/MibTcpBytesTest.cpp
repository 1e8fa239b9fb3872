// The exact bytes of TCP commands 3 and 4, seen by a scripted peer that
// records each request and answers with a status the test chooses.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/dll_mib/MibTestSupport.h"
#include "tests/support/LinkModuleTestSetup.h"

#include "Dll/QuelbrinLink.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// Each poll in the box waits at most this long, so a client that never connects or stops
// mid-request ends serve, and the destructor's join returns.
constexpr int kWaitMs = 5000;

// Accepts one connection and answers commands 3, 4 and 5 until the close.
class ScriptedBox {
public:
    // Binding to port 0 lets the kernel choose a free port, which getsockname then reports. If any
    // step fails, m_port stays 0, and the test's ASSERT_GT on port() stops there.
    ScriptedBox() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(m_listen, 1) == 0 &&
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
            m_port = ntohs(a.sin_port);
        }
        // The thread starts only after m_listen and m_port are set, since serve reads the socket.
        m_thread = std::thread([this] { serve(); });
    }
    // The join comes first: serve ends on a command 5, when the peer closes, or after a poll
    // timeout. Only after that is the listening socket closed.
    ~ScriptedBox() {
        m_thread.join();
        ::close(m_listen);
    }
    int port() const { return m_port; }
    void setStatus(std::uint8_t s) {
        std::lock_guard g(m_mutex);
        m_status = s;
    }
    // A copy is returned under the lock because serve appends to the list from its own thread.
    std::vector<Bytes> requests() const {
        std::lock_guard g(m_mutex);
        return m_requests;
    }

private:
    // Reads exactly n bytes, each wait bounded; false when the peer is gone.
    static bool readExact(int fd, std::uint8_t* p, std::size_t n) {
        // A recv may return fewer bytes than asked for, so the loop moves p forward and asks again
        // for what is left.
        while (n > 0) {
            pollfd pfd{fd, POLLIN, 0};
            // A poll result of 0 is a timeout and a negative one is an error; both end the
            // request.
            if (::poll(&pfd, 1, kWaitMs) <= 0) {
                return false;
            }
            const ssize_t got = ::recv(fd, p, n, 0);
            // A recv result of 0 means the client closed the connection.
            if (got <= 0) {
                return false;
            }
            p += got;
            n -= static_cast<std::size_t>(got);
        }
        return true;
    }

    // Only one connection is accepted; after it closes, serve returns.
    void serve() {
        pollfd pfd{m_listen, POLLIN, 0};
        if (::poll(&pfd, 1, kWaitMs) <= 0) {
            return;
        }
        const int fd = ::accept(m_listen, nullptr, nullptr);
        for (;;) {
            // Commands 3 and 4 are 22 bytes long, the command byte followed by 21 more. Command 5
            // is 2 bytes.
            std::array<std::uint8_t, 22> req{};
            if (!readExact(fd, req.data(), 1)) {
                break;
            }
            const std::size_t rest = req[0] == 5 ? 1 : 21;
            if (!readExact(fd, req.data() + 1, rest)) {
                break;
            }
            std::uint8_t status = 0;
            {
                std::lock_guard g(m_mutex);
                // Only the bytes actually read are stored, so a command 5 is stored as {5, 0}
                // rather than 22 bytes.
                m_requests.emplace_back(req.begin(), req.begin() + 1 + static_cast<std::ptrdiff_t>(rest));
                // The status is read under the same lock as the record, so a setStatus applies
                // from the next request on.
                status = m_status;
            }
            // A reply to command 3 is the status followed by five bytes; the test expects its
            // middle three bytes back as the text "12ab0c".
            const std::array<std::uint8_t, 6> mibReply{status, 0x00, 0x12, 0xAB, 0x0C, 0x00};
            const std::array<std::uint8_t, 2> shortReply{status, 0x00};
            if (req[0] == 3) {
                ::send(fd, mibReply.data(), mibReply.size(), MSG_NOSIGNAL);
            } else {
                ::send(fd, shortReply.data(), shortReply.size(), MSG_NOSIGNAL);
            }
            // Command 5 gets its 2-byte reply, then the connection is closed.
            if (req[0] == 5) {
                break;
            }
        }
        ::close(fd);
    }

    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    // This byte opens every reply; 0xFF makes the link report a refused object.
    std::uint8_t m_status = 0;
    std::vector<Bytes> m_requests;
};

TEST(MibTcpBytes, CommandsThreeAndFourAsTheBoxReadsThem) {
    // The 2000 ms socket timeout is set before the link connects to the box.
    qtest::resetLinkModule().socketTimeoutMs = 2000;
    ScriptedBox box;
    ASSERT_GT(box.port(), 0);
    SetIPPort("127.0.0.1", box.port());
    ASSERT_EQ(QBAction(ACTION_INIT, 30), 1);
    ASSERT_EQ(QBAction(ACTION_MIB2, 0), 1);

    // Each field is sent as four big-endian bytes after the command and port bytes: group 1 as 0 0
    // 0 1, table 0x0102 as 0 0 1 2, index 0x030405 as 0 3 4 5, param 0x7F, then the interval 1
    // from callInto.
    const auto read = mibtest::callInto(ReadMIB, 2, 1, 0x0102, 0x030405, 0x7F);  // interval 1 from callInto
    EXPECT_EQ(read.result, 1);
    EXPECT_EQ(read.text, "12ab0c");
    // In a write command the value's four bytes take the interval's place: "FEDCBA98" goes out as
    // 0xFE 0xDC 0xBA 0x98.
    EXPECT_EQ(WriteMIB(4, 5, 6, 128, 9, "FEDCBA98"), 1);
    box.setStatus(0xFF);
    // With status 0xFF the read gives 0 and leaves the caller's blanks. Each of the two readMib
    // calls still sends its own request, which is why the expected list holds two identical
    // command-3 frames.
    EXPECT_EQ(mibtest::readMib(1, 0, 1, 1, 1).result, 0);
    EXPECT_EQ(mibtest::readMib(1, 0, 1, 1, 1).text, "");
    EXPECT_EQ(WriteMIB(1, 0, 1, 1, 1, "1"), 0);
    box.setStatus(0);
    // Disconnecting sends command 5, the last request the box records.
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);

    const std::vector<Bytes> expected = {
        {3, 2, 0, 0, 0, 1, 0, 0, 1, 2, 0, 3, 4, 5, 0, 0, 0, 0x7F, 0, 0, 0, 1},
        {4, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 128, 0, 0, 0, 9, 0xFE, 0xDC, 0xBA, 0x98},
        {3, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1},
        {3, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1},
        {4, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1},
        {5, 0},
    };
    // The list is compared in order, so an extra request, a missing one or a reordered one fails
    // too.
    EXPECT_EQ(box.requests(), expected);
}

}  // namespace
