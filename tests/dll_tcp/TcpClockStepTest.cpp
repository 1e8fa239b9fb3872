// The wall clock stepped back or ahead (NTP, `date -s`, a resumed virtual
// machine) around a box that doubles a reply: the copy fails the call it
// reaches and good replies pass, whichever way the clock went.
//
// This program sees its own wall clock: CLOCK_REALTIME as the process reads
// it is shifted by kStep, while the kernel (and with it anything the kernel
// stamps) keeps the true time. Its own program, so no other test meets the
// shifted clock.

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "TcpLinkFixture.h"

namespace {

std::atomic<long long> g_realtimeShiftNs{0};

}  // namespace

extern "C" int clock_gettime(clockid_t id, struct timespec* ts) noexcept {
    if (::syscall(SYS_clock_gettime, id, ts) != 0) {
        return -1;
    }
    const long long shift = g_realtimeShiftNs.load();
    if (id == CLOCK_REALTIME && shift != 0) {
        long long ns = static_cast<long long>(ts->tv_sec) * 1000000000LL + ts->tv_nsec + shift;
        ts->tv_sec = static_cast<time_t>(ns / 1000000000LL);
        ts->tv_nsec = static_cast<long>(ns % 1000000000LL);
    }
    return 0;
}

namespace tcptest {
namespace {

constexpr long long kStepNs = 2000000000LL;  // two seconds

class TcpClockStep : public TcpLink {
protected:
    void TearDown() override {
        g_realtimeShiftNs.store(0);
        TcpLink::TearDown();
    }
};

TEST_F(TcpClockStep, ADoubledReplyFailsTheCallItReachesAndGoodRepliesPassWhateverTheClockDid) {
    const struct {
        const char* name;
        long long shiftNs;
    } cases[] = {
        {"clock as it is", 0},
        {"clock stepped back", -kStepNs},
        {"clock stepped ahead", kStepNs},
    };
    model.write(1, 0x40, 0x10, 0x111111);
    model.write(1, 0x40, 0x11, 0xBADBAD);
    model.write(1, 0x40, 0x12, 0x222222);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_realtimeShiftNs.store(c.shiftNs);
        connect();
        EXPECT_EQ(read(1, "12", 0x40), "222222");
        EXPECT_EQ(read(1, "12", 0x40), "222222");
        // The box answers 10 and sends that answer again a little later.
        qsim::TcpBoxKnobs k;
        k.faults.script = {qsim::TcpFault::Doubled};
        k.faults.duplicateGapMs = 30;
        server.setKnobs(k);
        const int copiesBefore = server.stats().duplicatesSent;
        EXPECT_EQ(read(1, "10", 0x40), "111111");
        ASSERT_TRUE(server.waitUntil([&](const qsim::TcpBoxStats& s) { return s.duplicatesSent > copiesBefore; },
                                     kWaitMs));
        // The next answer takes a moment, so the copy is all there is to read
        // until then.
        qsim::TcpBoxKnobs slow;
        slow.lateCommand = 1;
        slow.lateMs = 100;
        slow.lateCount = 1;
        server.setKnobs(slow);
        // The copy is waiting when the next request would go out: that call
        // fails, and never returns the copy as its own value.
        const std::string stray = read(1, "11", 0x40);
        EXPECT_EQ(stray, "fail");
        EXPECT_NE(stray, "111111");
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(read(1, "11", 0x40), "BADBAD");
            EXPECT_EQ(read(1, "12", 0x40), "222222");
        }
        EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    }
    EXPECT_TRUE(boxes().empty());
}

}  // namespace
}  // namespace tcptest
