/*
 * Drives the bridge's traffic tester: switching it on and off, and a packet test from port 1 to
 * port 2. The test sets port 1's stream from count, size and rate, then clears and starts both
 * ports' counters. It starts the stream and polls until the received packet count stops changing.
 * PacketGap and PacketCheckPeriodMs derive the gap and the poll period from the rate. Each bridge
 * call's result goes through requireLinkValue before the next step.
 */
#include "UI/core/tools/TesterControl.h"

#include "UI/core/base/Conversions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qdesk {

namespace {

// 96 bit times is the Ethernet minimum gap between frames; a smaller gap fails the test before the
// stream is set up.
constexpr std::int32_t kMinGapBits = 96;
constexpr std::int32_t kMinCheckPeriodMs = 3000;
constexpr std::int32_t kMaxCheckPeriodMs = 5000;
constexpr int kTxPort = 1;
constexpr int kRxPort = 2;

// Bridge identifiers the test uses.
enum FxSetupId : int {
    kSetLowNibble = 11,
    kSetLength = 12,
    kSetCount = 13,
    kSetGap = 14,
    kSetFlags = 15,
    kSetMedia = 16,
    kSetAdvertise = 17,
    kUploadRecord = 18,
    kSetTesterMode = 21,
    kSetFlowControl = 23,
};
enum FxActionId : int { kTesterOn = 1, kTesterOff = 2, kStartStream = 3, kStopStream = 4, kStartCounters = 7, kClearCounters = 9 };
enum FxItem : int { kRxBytes = 31, kRxPackets = 32, kTxBytes = 33, kTxPackets = 34 };

struct Counters {
    std::uint32_t txPackets = 0;
    std::uint32_t txBytes = 0;
    std::uint32_t rxPackets = 0;
    std::uint32_t rxBytes = 0;
};

// The int is reinterpreted as unsigned, so a negative value reads as a large count.
std::uint32_t monitor(FxApi& fx, int port, int item) {
    int out = 0;
    requireLinkValue(fx.FxMonitor(port, item, out));
    // The bridge hands out the low 32 bits of its counters.
    return static_cast<std::uint32_t>(out);
}

// Sent counts come from port 1 and received counts from port 2.
Counters readCounters(FxApi& fx) {
    Counters c;
    c.txPackets = monitor(fx, kTxPort, kTxPackets);
    c.txBytes = monitor(fx, kTxPort, kTxBytes);
    c.rxPackets = monitor(fx, kRxPort, kRxPackets);
    c.rxBytes = monitor(fx, kRxPort, kRxBytes);
    return c;
}

void setup(FxApi& fx, int id, int value) { requireLinkValue(fx.FxSetup(kTxPort, id, value)); }
void action(FxApi& fx, int port, int id) { requireLinkValue(fx.FxAction(port, id)); }

}  // namespace

// Example: size 64 at rate 50000 gives (50000 / 50000) * 76 * 8 = 608. At rate 90000 it gives
// about 67.6, rounded to 68, which fails the 96 minimum.
std::int32_t PacketGap(std::int32_t size, std::int32_t rate) {
    const double r = static_cast<double>(rate);
    return ToLong((100000.0 - r) / r * (static_cast<double>(size) + 12.0) * 8.0);
}

std::int32_t PacketCheckPeriodMs(std::int32_t rate) {
    // Rate 500 gives 4000 ms; rate 100 gives 20000, clamped to 5000; rate 1000 gives 2000, raised
    // to 3000.
    const std::int32_t period = ToLong(2000000.0 / static_cast<double>(rate));
    return std::clamp(period, kMinCheckPeriodMs, kMaxCheckPeriodMs);
}

void SetTrafficTester(AppContext& ctx, FxApi& fx, bool bOn) {
    SysSetting& s = ctx.settings();
    // Acts only when bOn differs from bTesterOn, so repeated calls do not repeat the bridge
    // actions; only the on branch sets the flag.
    if (bOn && !s.bTesterOn) {
        requireLinkValue(fx.FxAction(kTxPort, kTesterOn));
        requireLinkValue(fx.FxSetup(kTxPort, kSetTesterMode, 0));
        s.bTesterOn = true;
    } else if (!bOn && s.bTesterOn) {
        requireLinkValue(fx.FxAction(kTxPort, kTesterOff));
    }
}

std::string RunPacketTest(AppContext& ctx, FxApi& fx, std::int32_t count, std::int32_t size, std::int32_t rate,
                          std::int32_t /*extra*/) {
    const std::int32_t period = PacketCheckPeriodMs(rate);
    // Length and count are sent before the gap check, so they stay set even when the test ends
    // with "FAIL,IFG<96".
    setup(fx, kSetLowNibble, 8);
    setup(fx, kSetLength, size);
    setup(fx, kSetCount, count);
    const std::int32_t gap = PacketGap(size, rate);
    if (gap < kMinGapBits) {
        return "FAIL,IFG<96";
    }
    setup(fx, kSetFlowControl, 1);
    setup(fx, kSetGap, gap);
    setup(fx, kSetFlags, 0x20);
    setup(fx, kUploadRecord, 0);
    setup(fx, kSetMedia, 3);       // 100 Mbit/s full duplex
    setup(fx, kSetAdvertise, 15);  // all four abilities
    // The stream is stopped and both ports' counters cleared before counting starts, so the counts
    // cover this run only.
    action(fx, kTxPort, kStopStream);
    action(fx, kTxPort, kClearCounters);
    action(fx, kRxPort, kClearCounters);
    action(fx, kTxPort, kStartCounters);
    action(fx, kRxPort, kStartCounters);
    // These values are always replaced by the loop's first read before any use.
    Counters c = readCounters(fx);

    const std::uint64_t t0 = ctx.clock().tickMs();
    action(fx, kTxPort, kStartStream);
    // No count equals -1, so the loop needs two equal reads one period apart: reads 0, 500, 1000,
    // 1000 end it after three sleeps.
    std::int64_t last = -1;
    for (;;) {
        if (ctx.settings().bStopTest) {
            // Stopped by the operator: the stream must not keep loading the
            // line after the test has given up on it.
            action(fx, kTxPort, kStopStream);
            return "FAIL";
        }
        c = readCounters(fx);
        // A Stop click handled here sets bStopTest, which is seen at the top of the next pass.
        ctx.events().processEvents();
        if (static_cast<std::int64_t>(c.rxPackets) == last) {
            // The break comes before sleeping, so the counters reported are those of this last
            // read.
            break;
        }
        ctx.clock().sleepMs(period);
        last = c.rxPackets;
    }
    // Nothing received is never a pass, even when no counter report came
    // and every counter still reads 0.
    const bool passed = c.rxPackets > 0 &&
                        (static_cast<std::int64_t>(c.rxPackets) == count || c.rxPackets == c.txPackets);
    const std::uint64_t t1 = ctx.clock().tickMs();
    // At least 1 ms, so the division below never divides by zero.
    const std::uint64_t elapsed = std::max<std::uint64_t>(1, t1 - t0);
    // 64-bit math keeps rxBytes * 1000 from overflowing: 1,000,000 bytes over 8000 ms gives
    // 125000.
    const std::uint64_t bytesPerSecond = static_cast<std::uint64_t>(c.rxBytes) * 1000u / elapsed;
    std::string result = passed ? "CORR" : "FAIL";
    result += ",txpkt=" + std::to_string(c.txPackets) + ",txbyte=" + std::to_string(c.txBytes) +
              ",rxpkt=" + std::to_string(c.rxPackets) + ",rxbyte=" + std::to_string(c.rxBytes) +
              ",IGP=" + std::to_string(gap) + ",CheckPeriod=" + std::to_string(period) +
              ",rate/B=" + std::to_string(bytesPerSecond);
    action(fx, kTxPort, kStopStream);
    return result;
}

}  // namespace qdesk
