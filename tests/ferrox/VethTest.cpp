// The tester API over real libpcap on a veth pair, in a network namespace
// that the test creates for itself (so it touches no real interface): the
// test re-runs itself under `unshare`, mounts a fresh sysfs there, builds the
// pair and serves the tester emulator on the far end. Needs root; skipped
// with a message where namespaces are not permitted.

#include "FerroxAPI/FerroxSystem.h"
#include "FerroxAPI/PcapCaptureBackend.h"
#include "platform/HostLoop.h"
#include "platform/RaisedRights.h"
#include "sim/tester/TesterEmulator.h"
#include "sim/tester/TesterPeer.h"
#include "tests/support/NetnsVeth.h"
#include "tests/support/ProcessRunner.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A second pair whose alias is one letter short: detection must not take it.
const std::vector<std::vector<std::string>> kDecoyLinks = {
    {"ip", "link", "add", "fxdecoy", "type", "veth", "peer", "name", "fxdecoypeer"},
    {"ip", "link", "set", "fxdecoy", "alias", "Ferrox Ethernet Adapte"},
    {"ip", "link", "set", "fxdecoy", "up"},
};

int elapsedMs(Clock::time_point since) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

TEST(FerroxVeth, DetectConnectAndModeChangesOverARealAdapter) {
    if (!qtest::inNetnsChild()) {
        qtest::rerunInNetns();
        return;
    }
    qtest::buildVethLinks(kDecoyLinks);
    ferrox::PcapCaptureBackend backend;
    fxsim::TesterEmulator emulator;
    auto testerEnd = backend.open(qtest::kVethTesterIf, {});
    ASSERT_NE(testerEnd, nullptr);
    fxsim::TesterPeer peer(std::move(testerEnd), emulator);

    ferrox::FerroxTimings timings;
    timings.replyWaitMs = qtest::kWaitMs;  // an answered command ends long before this
    ferrox::FerroxSystem system(backend, timings);
    int exitCode = -1;
    system.setExitHook([&](int code) { exitCode = code; });
    system.init(nullptr);

    char out[1024];
    ASSERT_EQ(system.detect(out), 1);
    EXPECT_STREQ(out, qtest::kVethHostAlias);
    ASSERT_TRUE(system.selectedAdapter().has_value());
    EXPECT_EQ(system.adapters()[*system.selectedAdapter()].name, qtest::kVethHostIf);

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
        EXPECT_LT(elapsedMs(start), timings.replyWaitMs) << "the acknowledgement did not end the wait";
        EXPECT_EQ(system.mode(), s.mode);
        EXPECT_EQ(emulator.mode(), s.testerMode);
    }
    system.terminate();
    EXPECT_EQ(exitCode, 1);
    EXPECT_FALSE(system.receiveThreadRunning());
    EXPECT_TRUE(emulator.violations().empty()) << emulator.violations().front();
}

TEST(FerroxVeth, ReceiveThreadStopsWithin300MsOnAnIdleLink) {
    if (!qtest::inNetnsChild()) {
        qtest::rerunInNetns();
        return;
    }
    qtest::buildVethLinks(kDecoyLinks);
    ferrox::PcapCaptureBackend backend;
    auto testerEnd = backend.open(qtest::kVethTesterIf, {});
    ASSERT_NE(testerEnd, nullptr);
    std::shared_ptr<ferrox::CaptureDevice> hostEnd = backend.open(qtest::kVethHostIf, {});
    ASSERT_NE(hostEnd, nullptr);

    struct CountingSink : ferrox::FrameSink {
        std::atomic<int> delivered{0};
        void deliver(std::span<const std::uint8_t>, std::int64_t, std::int64_t) override { ++delivered; }
        void sendCapturePoll(std::uint16_t) override {}
    } sink;
    ferrox::ReplySlots replySlots;
    ferrox::PortStates ports;
    ferrox::FrameDispatcher dispatcher(replySlots, ports, sink);
    ferrox::ReceiveThread thread(hostEnd, dispatcher, ferrox::FerroxTimings{});

    // One frame proves the thread reads; then the link is idle again.
    ASSERT_TRUE(testerEnd->send(fxsim::TesterEmulator::testerFrame(0x6080)));
    ASSERT_TRUE(qplat::waitPumpingUntil(Clock::now() + std::chrono::seconds(5), [&] { return sink.delivered > 0; }));
    thread.requestStop();
    EXPECT_TRUE(qplat::waitPumpingUntil(Clock::now() + std::chrono::milliseconds(300),
                                        [&] { return thread.hasEnded(); }));
}

// Counts the reads of the adapter under it.
class CountingDevice : public ferrox::CaptureDevice {
public:
    explicit CountingDevice(std::shared_ptr<ferrox::CaptureDevice> inner) : m_inner(std::move(inner)) {}
    bool send(std::span<const std::uint8_t> frame) override { return m_inner->send(frame); }
    ferrox::ReadResult next() override {
        const ferrox::ReadResult r = m_inner->next();
        std::lock_guard g(m_mutex);
        ++m_reads;
        m_changed.notify_all();
        return r;
    }
    void breakLoop() override { m_inner->breakLoop(); }
    // Returns the count of reads once it reached n, or at the deadline.
    int waitForReads(int n, std::chrono::milliseconds timeout) {
        std::unique_lock g(m_mutex);
        m_changed.wait_for(g, timeout, [&] { return m_reads >= n; });
        return m_reads;
    }

private:
    std::shared_ptr<ferrox::CaptureDevice> m_inner;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_reads = 0;
};

double processCpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// An adapter that is administratively down: the receive thread must rest,
// neither reading faster than the read time-out nor busy inside a read.
TEST(FerroxVeth, ReceiveThreadRestsWhileTheAdapterIsDown) {
    if (!qtest::inNetnsChild()) {
        qtest::rerunInNetns();
        return;
    }
    qtest::buildVethLinks();
    ferrox::PcapCaptureBackend backend;
    std::shared_ptr<ferrox::CaptureDevice> hostEnd = backend.open(qtest::kVethHostIf, {});
    ASSERT_NE(hostEnd, nullptr);
    ASSERT_EQ(qtest::runProgram({"ip", "link", "set", qtest::kVethHostIf, "down"}), 0);
    auto counted = std::make_shared<CountingDevice>(hostEnd);
    struct : ferrox::FrameSink {
        void deliver(std::span<const std::uint8_t>, std::int64_t, std::int64_t) override {}
        void sendCapturePoll(std::uint16_t) override {}
    } sink;
    ferrox::ReplySlots replySlots;
    ferrox::PortStates ports;
    ferrox::FrameDispatcher dispatcher(replySlots, ports, sink);
    const ferrox::FerroxTimings timings;
    ferrox::ReceiveThread thread(counted, dispatcher, timings);
    // A window of three seconds: the count of reads never reaches the bound.
    constexpr int kWindowMs = 3000;
    const auto start = Clock::now();
    const double cpuStart = processCpuSeconds();
    const int reads = counted->waitForReads(1000000, std::chrono::milliseconds(kWindowMs));
    const int ms = elapsedMs(start);
    const double percent = 100.0 * (processCpuSeconds() - cpuStart) / (ms / 1000.0);
    std::printf("adapter down: %d reads in %d ms, process CPU %.3f %% of a core\n", reads, ms, percent);
    // Never more often than once per read time-out.
    EXPECT_LE(reads, ms / timings.readTimeoutMs + 2);
    thread.requestStop();
    EXPECT_TRUE(qplat::waitPumpingUntil(Clock::now() + std::chrono::milliseconds(300),
                                        [&] { return thread.hasEnded(); }));
}

}  // namespace

namespace {

// The calling thread's effective capabilities, as the kernel shows them.
std::string effectiveCapabilities() {
    std::FILE* f = std::fopen("/proc/thread-self/status", "r");
    std::string eff = "?";
    char line[256];
    while (f != nullptr && std::fgets(line, sizeof line, f) != nullptr) {
        if (std::strncmp(line, "CapEff:\t", 8) == 0) {
            eff.assign(line + 8, std::strcspn(line + 8, "\n"));
        }
    }
    if (f != nullptr) {
        std::fclose(f);
    }
    return eff;
}

// In a child that holds the raw-socket right as the installed program does
// (permitted, not effective): the adapter opens, and the right is not
// effective afterwards; with no right at all it does not open, so the open
// is what needed it. Exit status 0, or the step that went wrong.
int openWithPermittedRightOnly() {
    if (!qplat::keepNetRawPermittedOnly() || effectiveCapabilities() != "0000000000000000") {
        return 2;
    }
    ferrox::PcapCaptureBackend backend;
    ferrox::OpenOptions options;
    options.promiscuous = false;
    if (backend.open("lo", options) == nullptr) {
        return 3;
    }
    if (effectiveCapabilities() != "0000000000000000") {
        return 4;
    }
    if (!qplat::dropAllCapabilities() || backend.open("lo", options) != nullptr) {
        return 5;
    }
    return 0;
}

}  // namespace

TEST(FerroxAdapterRight, RaisedOnlyWhileTheAdapterOpens) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs the raw-socket right to hand on (CI runs as root)";
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(openWithPermittedRightOnly());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
