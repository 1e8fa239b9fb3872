// A box that stopped answering costs the caller one time-out: every call
// after it fails at once and sends nothing, until the link hears the box
// again by itself. A box that answers within the time-out, however slowly,
// is never taken as stalled.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>

#include "platform/TraceSink.h"

#include "Dll/TcpWire.h"
#include "TcpLinkFixture.h"

namespace tcptest {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kStallTimeoutMs = 300;

long long msSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

class TcpStall : public TcpLink {
protected:
    void SetUp() override {
        TcpLink::SetUp();
        timing().socketTimeoutMs = kStallTimeoutMs;
        timing().stallProbeMs = 100;
    }

    // The box goes on reading requests but answers none.
    void silence() {
        qsim::TcpBoxKnobs k;
        k.faults.script.assign(1000, qsim::TcpFault::Silence);
        server.setKnobs(k);
    }

    // Requests the box saw from `from` on, other than the link's own probes.
    std::size_t callerRequests(std::size_t from) const {
        const auto probe = qlink::buildReadWord(1, 0, 0x40);
        std::size_t n = 0;
        for (const auto& e : server.exchanges(from)) {
            n += e.request != std::vector<std::uint8_t>(probe.begin(), probe.end()) ? 1 : 0;
        }
        return n;
    }
};

TEST_F(TcpStall, AfterATimeOutEveryCallFailsAtOnceSendingNothingUntilTheBoxAnswersAgain) {
    connect();
    model.write(2, 0x40, 0x20, 0x123456);
    model.setMib({2, 1, 2, 3, 4}, 0x77);
    model.setFile("f.bin", std::vector<std::uint8_t>(10, 1));
    const std::string local = tempPath("stall_local");
    spit(local, "kept");
    const std::string dump = tempPath("stall_dump");
    ASSERT_EQ(read(2, "20", 0x40), "123456");

    silence();
    EXPECT_EQ(read(2, "20", 0x40), "fail");  // the one time-out
    const std::size_t from = server.exchangeCount();
    char text[32];
    const struct {
        const char* name;
        std::function<int()> call;
    } calls[] = {
        {"ReadMemory", [&] { return read(2, "20", 0x40) == "fail" ? 0 : 1; }},
        {"WriteMemory", [&] { return WriteMemory(2, "21", "1", 0x40); }},
        {"ReadMIB", [&] { return ReadMIB(2, 1, 2, 3, 4, 0, text); }},
        {"WriteMIB", [&] { return WriteMIB(2, 1, 2, 3, 4, "5"); }},
        {"ReadRemoteFile", [&] { return ReadRemoteFile(local.c_str(), "f.bin"); }},
        {"WriteRemoteFile", [&] { return WriteRemoteFile(local.c_str(), "g.bin"); }},
        {"DumpMemory", [&] { return DumpMemory(2, 0x40, "20", 4, dump.c_str(), 1); }},
        {"RawCommand", [&] { return RawCommand("go"); }},
    };
    // All of them together take less than the one time-out, made longer
    // than any test waits so that only a call that waited can reach it.
    timing().socketTimeoutMs = kWaitMs;
    const auto start = Clock::now();
    for (int round = 0; round < 3; ++round) {
        for (const auto& c : calls) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.call(), 0);
        }
    }
    EXPECT_LT(msSince(start), timing().socketTimeoutMs);
    timing().socketTimeoutMs = kStallTimeoutMs;
    EXPECT_EQ(callerRequests(from), 0u);
    EXPECT_EQ(slurp(local), "kept");

    server.setKnobs({});  // the box answers again; the link finds out by itself
    ASSERT_TRUE(boxAnswersAgain());
    EXPECT_EQ(read(2, "20", 0x40), "123456");
    EXPECT_EQ(ReadRemoteFile(local.c_str(), "f.bin"), 1);
    EXPECT_TRUE(boxes().empty());
    std::remove(local.c_str());
    std::remove(dump.c_str());
}

TEST_F(TcpStall, ADisconnectFromAStalledBoxFailsAtOnceWithOneBox) {
    connect();
    silence();
    const std::size_t before = server.exchangeCount();
    EXPECT_EQ(read(1, "5", 0x40), "fail");
    // The stall probe asks the silent box at once; the disconnect comes once
    // the box has its question, as it would at the bench.
    ASSERT_TRUE(qtest::waitUntil([&] { return server.exchangeCount() >= before + 2; }));
    timing().socketTimeoutMs = kWaitMs;  // only a disconnect that waited for the box reaches it
    const auto start = Clock::now();
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 0);
    EXPECT_LT(msSince(start), timing().socketTimeoutMs);
    timing().socketTimeoutMs = kStallTimeoutMs;
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "recv() failed: Error 11\n");
    EXPECT_EQ(boxes()[0].caption, "Socket Error");
    server.setKnobs({});
    connect();  // a new connection starts working
    model.write(1, 0x40, 5, 0x000505);
    EXPECT_EQ(read(1, "5", 0x40), "000505");
}

TEST_F(TcpStall, ABoxThatAnswersWithinTheTimeOutIsNeverTakenAsStalled) {
    connect();
    model.write(1, 0x40, 6, 0x060606);
    qsim::TcpBoxKnobs k;
    k.lateCommand = 1;
    k.lateMs = kStallTimeoutMs / 2;
    k.lateCount = 4;
    server.setKnobs(k);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read(1, "6", 0x40), "060606");
        EXPECT_FALSE(qlink::LinkModule::instance().stall().stalled());
    }
    EXPECT_EQ(qlink::LinkModule::instance().stall().probes(), 0);
}

TEST_F(TcpStall, ABoxThatStopsDuringAFileTransferCostsOneTimeOutNotTwo) {
    connect();
    model.write(1, 0x40, 7, 0x070707);
    model.setFile("big.bin", std::vector<std::uint8_t>(127 * 6, 7));
    const std::string local = tempPath("stall_file");
    const std::string upload(127 * 6, 'x');
    spit(local, upload);
    const struct {
        const char* name;
        std::function<int()> call;
    } transfers[] = {
        {"ReadRemoteFile", [&] { return ReadRemoteFile(local.c_str(), "big.bin"); }},
        {"WriteRemoteFile", [&] { return WriteRemoteFile(local.c_str(), "up.bin"); }},
    };
    for (const auto& t : transfers) {
        SCOPED_TRACE(t.name);
        qsim::TcpBoxKnobs k;
        k.stopAfterFileBlocks = 2;
        server.setKnobs(k);
        EXPECT_EQ(t.call(), 0);  // the one time-out
        // The next call fails at once instead of waiting out a time-out of its own.
        const auto start = Clock::now();
        EXPECT_EQ(read(1, "7", 0x40), "fail");
        EXPECT_LT(msSince(start), kStallTimeoutMs / 2);
        server.setKnobs({});
        server.setStopped(false);
        ASSERT_TRUE(boxAnswersAgain());
        EXPECT_EQ(read(1, "7", 0x40), "070707");
    }
    EXPECT_EQ(slurp(local), upload);
    EXPECT_FALSE(model.file("up.bin").has_value());
    EXPECT_TRUE(boxes().empty());
    std::remove(local.c_str());
}

// A box gone silent that takes no new connection either (its queue is
// full): the probe's reconnect waits on it, and the disconnect that stops
// the probe must not wait out that connect's time-out.
TEST_F(TcpStall, ADisconnectFromASilentBoxThatTakesNoConnectionReturnsWithinASecondAndAHalf) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_EQ(::listen(listener, 0), 0);  // room for the link's connection only; never accepted
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len), 0);
    SetIPPort("127.0.0.1", ntohs(sa.sin_port));
    // Far past the promise: only the stop request can end the probe's connect in time.
    timing().socketTimeoutMs = 2000;
    timing().stallProbeMs = 1000;
    connect();
    EXPECT_EQ(read(1, "5", 0x40), "fail");  // the one time-out
    const auto& stall = qlink::LinkModule::instance().stall();
    const auto deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
    while (stall.probes() == 0 && Clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_GE(stall.probes(), 1);
    const auto start = Clock::now();
    QBAction(ACTION_UNINIT, 0);
    EXPECT_LT(msSince(start), 1500);
    ::close(listener);
}

// A box whose port is closed refuses every connection. The refused
// reconnect marks the stall like a time-out, so a caller reading as fast as
// it can makes one connection attempt, and the probe one a probe period.
TEST_F(TcpStall, ABoxWithItsPortClosedIsAskedOnceAProbePeriodNotOnceACall) {
    timing().stallProbeMs = 1000;
    connect();
    std::atomic<int> attempts{0};
    const auto old = qplat::setTraceHandler([&](qplat::TraceLevel, const std::string& text) {
        if (text.rfind("tcp: reconnect to ", 0) == 0) {
            ++attempts;
        }
    });
    server.stop();
    constexpr int kSeconds = 3;
    int calls = 0;
    const auto end = Clock::now() + std::chrono::seconds(kSeconds);
    while (Clock::now() < end) {
        EXPECT_EQ(read(1, "5", 0x40), "fail");
        ++calls;
    }
    qplat::setTraceHandler(old);
    std::printf("port closed: %d calls in %d s, %d connection attempts\n", calls, kSeconds, attempts.load());
    EXPECT_GT(calls, 100);
    EXPECT_LE(attempts.load(), kSeconds + 2);
    EXPECT_TRUE(qlink::LinkModule::instance().stall().stalled());
}

}  // namespace
}  // namespace tcptest
