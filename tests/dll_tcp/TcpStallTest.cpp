// A box that stopped answering costs the caller one time-out: every call
// after it fails at once and sends nothing, until the link hears the box
// again by itself. A box that answers within the time-out, however slowly,
// is never taken as stalled.

#include <chrono>
#include <functional>

#include "Dll/TcpWire.h"
#include "TcpLinkFixture.h"

namespace tcptest {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLinkTimeoutMs = 300;

long long msSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

class TcpStall : public TcpLink {
protected:
    void SetUp() override {
        TcpLink::SetUp();
        timing().socketTimeoutMs = kLinkTimeoutMs;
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
    timing().socketTimeoutMs = kLinkTimeoutMs;
    EXPECT_EQ(callerRequests(from), 0u);
    EXPECT_EQ(slurp(local), "kept");

    server.setKnobs({});  // the box answers again; the link finds out by itself
    ASSERT_TRUE(boxAnswersAgain());
    EXPECT_EQ(read(2, "20", 0x40), "123456");
    EXPECT_EQ(ReadRemoteFile(local.c_str(), "f.bin"), 1);
    EXPECT_TRUE(boxes.empty());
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
    EXPECT_EQ(QBAction(2, 0), 0);
    EXPECT_LT(msSince(start), timing().socketTimeoutMs);
    timing().socketTimeoutMs = kLinkTimeoutMs;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "recv() failed: Error 11\n");
    EXPECT_EQ(boxes[0].caption, "Socket Error");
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
    k.lateMs = kLinkTimeoutMs / 2;
    k.lateCount = 4;
    server.setKnobs(k);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read(1, "6", 0x40), "060606");
        EXPECT_FALSE(qlink::LinkModule::instance().stall().stalled());
    }
    EXPECT_EQ(qlink::LinkModule::instance().stall().probes(), 0);
}

}  // namespace
}  // namespace tcptest
