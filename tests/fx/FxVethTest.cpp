// End to end over real libpcap: the desk's binding loads libQuelbrinFx.so,
// which drives libFerroxAPI.so on one end of a veth pair; the tester
// emulator answers on the other end. The pair lives in a network namespace
// that the test creates for itself (the test re-runs itself under `unshare`
// and mounts a fresh sysfs there), so no real interface is touched. Needs
// root; skipped with a message where namespaces are not permitted.

#include "ProcessRunner.h"
#include "UI/core/QuelbrinFxLibrary.h"
#include "FerroxAPI/PcapCaptureBackend.h"
#include "platform/HostLoop.h"
#include "sim/tester/TesterEmulator.h"
#include "sim/tester/TesterPeer.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kChildFlag[] = "QUELBRIN_FX_NETNS_CHILD";
constexpr int kSkipCode = 77;
constexpr char kHostIf[] = "fxhost";
constexpr char kTesterIf[] = "fxtester";
constexpr char kAlias[] = "Ferrox Ethernet Adapter (veth)";

bool inChild() {
    return std::getenv(kChildFlag) != nullptr;
}

// Runs the current test again inside a new network and mount namespace.
void runInNamespace() {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to create a network namespace and a veth pair";
    }
    if (fxtest::runProgram({"unshare", "--net", "--mount", "--propagation", "private", "true"}) != 0) {
        GTEST_SKIP() << "creating a network namespace is not permitted here (unshare --net failed)";
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    // Resolved here: inside unshare, /proc/self/exe is unshare itself.
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    ASSERT_FALSE(ec) << "cannot find this test program: " << ec.message();
    const int rc = fxtest::runProgram(
        {"unshare", "--net", "--mount", "--propagation", "private", "--", self, filter},
        {std::string(kChildFlag) + "=1"});
    if (rc == kSkipCode) {
        GTEST_SKIP() << "a veth pair cannot be made in the new namespace (see the child's output)";
    }
    EXPECT_EQ(rc, 0) << "the run inside the namespace failed (see its output above)";
}

// Inside the namespace: this namespace's sysfs (for the alias), then the pair.
void buildLinks() {
    const auto skip = [](const char* what) {
        std::fprintf(stderr, "cannot %s: %s\n", what, std::strerror(errno));
        std::_Exit(kSkipCode);
    };
    if (mount("sysfs", "/sys", "sysfs", 0, nullptr) != 0) {
        skip("mount sysfs");
    }
    const std::vector<std::vector<std::string>> commands = {
        {"ip", "link", "add", kHostIf, "type", "veth", "peer", "name", kTesterIf},
        {"ip", "link", "set", kHostIf, "alias", kAlias},
        {"ip", "link", "set", kHostIf, "up"},
        {"ip", "link", "set", kTesterIf, "up"},
    };
    for (const auto& c : commands) {
        if (fxtest::runProgram(c) != 0) {
            skip("set up the links");
        }
    }
}

int value(const qdesk::LinkResult& r) {
    EXPECT_TRUE(r.reached()) << r.detail;
    return r.value;
}

TEST(FxVeth, AStreamOf1000PacketsIsCountedOnBothPortsThroughTheBridge) {
    if (!inChild()) {
        runInNamespace();
        return;
    }
    buildLinks();
    const char* bin = std::getenv("QUELBRIN_BIN");
    ASSERT_NE(bin, nullptr);

    fxsim::TesterEmulator emulator;
    emulator.setKnobs({.crossCable = true});
    ferrox::PcapCaptureBackend backend;
    auto testerEnd = backend.open(kTesterIf, {});
    ASSERT_NE(testerEnd, nullptr);
    fxsim::TesterPeer peer(std::move(testerEnd), emulator);

    qdesk::QuelbrinFxLibrary fx(bin);
    ASSERT_EQ(value(fx.FxAction(1, 1)), 1) << "detect and connect over " << kHostIf;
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
