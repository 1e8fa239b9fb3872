// End to end over real libpcap: the desk's binding loads libQuelbrinFx.so,
// which drives libFerroxAPI.so on one end of a veth pair; the tester
// emulator answers on the other end. The pair lives in a network namespace
// that the test creates for itself (the test re-runs itself under `unshare`
// and mounts a fresh sysfs there), so no real interface is touched. Needs
// root; skipped with a message where namespaces are not permitted.

#include "UI/core/binding/QuelbrinFxLibrary.h"
#include "platform/HostLoop.h"
#include "tests/fx/VethTester.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

int value(const qdesk::LinkResult& r) {
    EXPECT_TRUE(r.reached()) << r.detail;
    return r.value;
}

TEST(FxVeth, AStreamOf1000PacketsIsCountedOnBothPortsThroughTheBridge) {
    if (!qtest::inVethNamespace()) {
        return;
    }
    const char* bin = std::getenv("QUELBRIN_BIN");
    ASSERT_NE(bin, nullptr);

    fxtest::VethTester tester;
    ASSERT_TRUE(tester.serving());
    fxsim::TesterEmulator& emulator = tester.emulator;
    fxsim::TesterPeer& peer = tester.peer();
    emulator.setKnobs({.crossCable = true});

    qdesk::QuelbrinFxLibrary fx(bin);
    ASSERT_EQ(value(fx.FxAction(1, 1)), 1) << "detect and connect over " << qtest::kVethHostIf;
    ASSERT_EQ(value(fx.FxSetup(1, 21, 0)), 1);
    EXPECT_EQ(emulator.mode(), 2);

    // The packet test's set-up of port 1: 1000 packets of 64 bytes at full rate.
    const std::pair<int, int> setup[] = {{11, 8}, {12, 64}, {13, 1000}, {14, 96}, {15, 32}, {18, 0}, {16, 3}, {17, 15}};
    for (const auto& [id, v] : setup) {
        SCOPED_TRACE(id);
        EXPECT_EQ(value(fx.FxSetup(1, id, v)), 1);
    }
    EXPECT_EQ(emulator.streamPacket(1).size(), 64u);
    EXPECT_EQ(emulator.streamPacketsPerRun(1), 1000u);
    const std::pair<int, int> actions[] = {{1, 4}, {1, 9}, {2, 9}, {1, 7}, {2, 7}, {1, 3}};
    for (const auto& [port, id] : actions) {
        EXPECT_EQ(value(fx.FxAction(port, id)), 1);
    }
    ASSERT_TRUE(emulator.statisticsRunning(1) && emulator.statisticsRunning(2));
    ASSERT_EQ(emulator.streamState(1), fxsim::EmulatedStream::State::Running);

    // Line time: the stream runs out, then a report interval passes and the
    // tester sends each port's counter report over the wire.
    const auto lineDeadline = Clock::now() + std::chrono::seconds(5);
    while (emulator.counters(2).rxPackets < 1000 && Clock::now() < lineDeadline) {
        for (const auto& f : emulator.advance(std::chrono::milliseconds(1))) {
            peer.send(f);
        }
    }
    for (const auto& f : emulator.advance(std::chrono::seconds(1))) {
        peer.send(f);
    }

    int txPackets = 0;
    int txBytes = 0;
    int rxPackets = 0;
    int rxBytes = 0;
    const bool counted = qplat::waitPumpingUntil(Clock::now() + std::chrono::seconds(5), [&] {
        value(fx.FxMonitor(1, 34, txPackets));
        value(fx.FxMonitor(1, 33, txBytes));
        value(fx.FxMonitor(2, 32, rxPackets));
        value(fx.FxMonitor(2, 31, rxBytes));
        return txPackets == 1000 && rxPackets == 1000;
    });
    EXPECT_TRUE(counted) << "tx " << txPackets << ", rx " << rxPackets;
    EXPECT_EQ(txBytes, 64000);
    EXPECT_EQ(rxBytes, 64000);

    EXPECT_EQ(value(fx.FxAction(1, 4)), 1);
    EXPECT_EQ(emulator.streamState(1), fxsim::EmulatedStream::State::Idle);
    const auto violations = emulator.violations();
    EXPECT_TRUE(violations.empty()) << violations.front();
}

}  // namespace
