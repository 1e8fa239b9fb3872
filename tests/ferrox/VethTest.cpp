// The tester API over real libpcap on a veth pair, in a network namespace
// that the test creates for itself (so it touches no real interface): the
// test re-runs itself under `unshare`, mounts a fresh sysfs there, builds the
// pair and serves the tester emulator on the far end. Needs root; skipped
// with a message where namespaces are not permitted.

#include "FerroxAPI/FerroxSystem.h"
#include "FerroxAPI/PcapCaptureBackend.h"
#include "ProcessRunner.h"
#include "platform/HostLoop.h"
#include "sim/tester/TesterEmulator.h"
#include "sim/tester/TesterPeer.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kChildFlag[] = "QUELBRIN_FERROX_NETNS_CHILD";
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
    // The path must be resolved here: inside unshare, /proc/self/exe is unshare itself.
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

// Inside the namespace: a sysfs of this namespace, then the pair and a decoy.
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
        {"ip", "link", "add", "fxdecoy", "type", "veth", "peer", "name", "fxdecoypeer"},
        {"ip", "link", "set", "fxdecoy", "alias", "Ferrox Ethernet Adapte"},
        {"ip", "link", "set", kHostIf, "alias", kAlias},
        {"ip", "link", "set", "fxdecoy", "up"},
        {"ip", "link", "set", kHostIf, "up"},
        {"ip", "link", "set", kTesterIf, "up"},
    };
    for (const auto& c : commands) {
        if (fxtest::runProgram(c) != 0) {
            skip("set up the links");
        }
    }
}

int elapsedMs(Clock::time_point since) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

TEST(FerroxVeth, DetectConnectAndModeChangesOverARealAdapter) {
    if (!inChild()) {
        runInNamespace();
        return;
    }
    buildLinks();
    ferrox::PcapCaptureBackend backend;
    fxsim::TesterEmulator emulator;
    auto testerEnd = backend.open(kTesterIf, {});
    ASSERT_NE(testerEnd, nullptr);
    fxsim::TesterPeer peer(std::move(testerEnd), emulator);

    ferrox::FerroxTimings timings;
    timings.replyWaitMs = 3000;   // an answered command ends long before this
    ferrox::FerroxSystem system(backend, timings);
    int exitCode = -1;
    system.setExitHook([&](int code) { exitCode = code; });
    system.init(nullptr);

    char out[1024];
    ASSERT_EQ(system.detect(out), 1);
    EXPECT_STREQ(out, kAlias);
    ASSERT_TRUE(system.selectedAdapter().has_value());
    EXPECT_EQ(system.adapters()[*system.selectedAdapter()].name, kHostIf);

    struct Step {
        const char* name;
        std::function<std::uint16_t()> run;
        ferrox::FerroxMode mode;
        int testerMode;
    };
    const Step steps[] = {
        {"connect", [&] { return system.connect(); }, ferrox::FerroxMode::Tap, 1},
        {"PG", [&] { return system.changeToPgMode(); }, ferrox::FerroxMode::Pg, 2},
        {"PL", [&] { return system.changeToPlMode(); }, ferrox::FerroxMode::Pl, 3},
        {"TAP", [&] { return system.changeToTapMode(); }, ferrox::FerroxMode::Tap, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const auto start = Clock::now();
        EXPECT_EQ(s.run(), 1);
        EXPECT_LT(elapsedMs(start), 2000) << "the acknowledgement did not end the wait";
        EXPECT_EQ(system.mode(), s.mode);
        EXPECT_EQ(emulator.mode(), s.testerMode);
    }
    system.terminate();
    EXPECT_EQ(exitCode, 1);
    EXPECT_FALSE(system.receiveThreadRunning());
    EXPECT_TRUE(emulator.violations().empty()) << emulator.violations().front();
}

TEST(FerroxVeth, ReceiveThreadStopsWithin300MsOnAnIdleLink) {
    if (!inChild()) {
        runInNamespace();
        return;
    }
    buildLinks();
    ferrox::PcapCaptureBackend backend;
    auto testerEnd = backend.open(kTesterIf, {});
    ASSERT_NE(testerEnd, nullptr);
    std::shared_ptr<ferrox::CaptureDevice> hostEnd = backend.open(kHostIf, {});
    ASSERT_NE(hostEnd, nullptr);

    struct CountingSink : ferrox::FrameSink {
        std::atomic<int> delivered{0};
        void deliver(std::span<const std::uint8_t>, std::int64_t, std::int64_t) override { ++delivered; }
        void sendCapturePoll(std::uint16_t) override {}
    } sink;
    ferrox::ReplySlots slots;
    ferrox::PortStates ports;
    ferrox::FrameDispatcher dispatcher(slots, ports, sink);
    ferrox::ReceiveThread thread(hostEnd, dispatcher, ferrox::FerroxTimings{});

    // One frame proves the thread reads; then the link is idle again.
    ASSERT_TRUE(testerEnd->send(fxsim::TesterEmulator::testerFrame(0x6080)));
    ASSERT_TRUE(qplat::waitPumpingUntil(Clock::now() + std::chrono::seconds(5), [&] { return sink.delivered > 0; }));
    thread.requestStop();
    EXPECT_TRUE(qplat::waitPumpingUntil(Clock::now() + std::chrono::milliseconds(300),
                                        [&] { return thread.hasEnded(); }));
}

}  // namespace
