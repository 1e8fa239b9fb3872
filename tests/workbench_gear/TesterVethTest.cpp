// The tester control and the packet checks end to end, against the shipped
// tester program: quelbrin-testersim serves one end of a veth pair, and the
// desk's own logic drives libQuelbrinFx.so and libFerroxAPI.so on the other
// end over real libpcap. The pair lives in a network namespace that each
// test makes for itself (tests/support/NetnsVeth.h); needs root and is
// skipped with a message elsewhere.
//
// The checks sleep a check period (3 to 20 seconds) between counter reads
// through the context's clock; the clock here sleeps a tenth of that, and
// the program reports its counters every 50 ms, well inside one period.
//
// The checks against a tester that stopped answering wait out every
// command's reply; there the desk drives the bridge's and the tester API's
// own code in process, over the same veth pair and real libpcap, with the
// tester API's waits shortened through its timing table.

#include "tests/support/DeskTestContext.h"

#include "Dll/QuelbrinFx/FxBridge.h"
#include "FerroxAPI/PcapCaptureBackend.h"
#include "UI/core/binding/QuelbrinFxLibrary.h"
#include "UI/core/tools/TesterControl.h"
#include "UI/workbench/gear/PacketCheck.h"
#include "platform/HostLoop.h"
#include "tests/fx/SystemFerroxApi.h"
#include "tests/support/FerroxTestTimings.h"
#include "tests/support/NetnsVeth.h"
#include "tests/support/ProcessRunner.h"

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qdesk {
namespace {

constexpr int kProgramWaitMs = 10000;
constexpr int kClockScale = 10;
constexpr char kReportMs[] = "50";

std::string binFolder() {
    const char* bin = std::getenv("QUELBRIN_BIN");
    return bin != nullptr ? bin : ".";
}

std::string testerProgram() {
    return binFolder() + "/quelbrin-testersim";
}

// Real time, with every sleep of the code under test shortened.
class ScaledClock final : public Clock {
public:
    std::uint64_t tickMs() override {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    }
    LocalTime localTime() override { return {2026, 3, 9, 14, 5, 7, 1}; }
    void sleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms / kClockScale)); }
};

// The shipped tester program on the veth pair's tester end, serving once its
// first line says so.
std::unique_ptr<qtest::ChildProgram> startTesterProgram() {
    auto program = std::make_unique<qtest::ChildProgram>(
        std::vector<std::string>{testerProgram(), "--interface", qtest::kVethTesterIf, "--report-ms", kReportMs});
    EXPECT_TRUE(program->started()) << testerProgram();
    const std::string& line = program->readLine(kProgramWaitMs);
    EXPECT_NE(line.find(std::string("tester on ") + qtest::kVethTesterIf), std::string::npos) << line;
    return program;
}

// The outer run re-runs the test in a namespace of its own and reports the
// result: false there. In the namespace the pair is made: true.
bool inVethNamespace() {
    if (!qtest::inNetnsChild()) {
        qtest::rerunInNetns();
        return false;
    }
    qtest::buildVethLinks();
    return true;
}

// The bridge over the tester API's code in this process, on the desk's end
// of the veth pair, with the tester API's waits shortened.
class InProcessFx final : public FxApi {
public:
    InProcessFx()
        : m_system(std::make_unique<ferrox::FerroxSystem>(m_backend, qtest::fastTimings())),
          m_api(std::make_unique<fxbridgetest::SystemFerroxApi>(*m_system)),
          m_bridge(*m_api, &InProcessFx::onFrame) {
        m_system->setExitHook([](int) {});
        s_bridge.store(&m_bridge);
    }
    ~InProcessFx() override {
        // The receive thread ends with the system, before the bridge goes.
        m_api.reset();
        m_system.reset();
        s_bridge.store(nullptr);
    }
    LinkResult FxSetup(int a, int id, int value) override { return result(m_bridge.setup(a, id, value)); }
    LinkResult FxAction(int port, int id) override { return result(m_bridge.action(port, id)); }
    LinkResult FxMonitor(int port, int item, int& out) override { return result(m_bridge.monitor(port, item, &out)); }

private:
    static LinkResult result(int value) {
        LinkResult r;
        r.value = value;
        return r;
    }
    static void onFrame(const unsigned char* frame, int length, int /*seconds*/, int /*microseconds*/) {
        if (qfx::FxBridge* b = s_bridge.load()) {
            b->onFrame(frame, length);
        }
    }

    static inline std::atomic<qfx::FxBridge*> s_bridge{nullptr};
    ferrox::PcapCaptureBackend m_backend;
    std::unique_ptr<ferrox::FerroxSystem> m_system;
    std::unique_ptr<fxbridgetest::SystemFerroxApi> m_api;
    qfx::FxBridge m_bridge;
};

enum class DeskSide { Libraries, InProcess };

// The tester program on one end; on the other the desk's context on a
// temporary program folder, the bridge library, the tester switched on, and
// the workbench's packet check wired as the window wires it. Ends the
// program as Ctrl+C does and expects a clean exit, with no frame of the
// desk's breaking the tester's command layout.
struct VethBench {
    explicit VethBench(DeskSide side = DeskSide::Libraries)
        : program(startTesterProgram()),
          ctx(folder.path(), services()),
          ownFx(side == DeskSide::Libraries ? std::unique_ptr<FxApi>(std::make_unique<QuelbrinFxLibrary>(binFolder()))
                                            : std::make_unique<InProcessFx>()),
          fx(*ownFx),
          check(
              ctx, fx,
              [this](std::int32_t count, std::int32_t len, std::int32_t rate) {
                  return RunPacketTest(ctx, fx, count, len, rate, 0);
              },
              [this](const std::string& line) { lstHis.push_back(line); }) {
        SetTrafficTester(ctx, fx, true);
    }
    ~VethBench() {
        EXPECT_TRUE(static_cast<ScriptedPrompter&>(ctx.prompter()).messages().empty());
        if (program) {
            stopTester();
        }
    }
    // Ends the tester program as Ctrl+C does: from now on nothing answers
    // the desk, as with a tester switched off or unplugged.
    void stopTester() {
        const int status = program->endWith(SIGINT, kProgramWaitMs);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << program->output();
        EXPECT_EQ(program->output().find("violation"), std::string::npos) << program->output();
        program.reset();
    }
    static AppServices services() {
        AppServices s;
        s.clock = std::make_unique<ScaledClock>();
        // The bridge's host timers run when the desk lets messages through.
        s.events = std::make_unique<test::CountingPump>([] { qplat::pumpHostMessages(); });
        s.prompter = std::make_unique<ScriptedPrompter>();
        s.exit = std::make_unique<test::RecordingExit>();
        return s;
    }

    std::unique_ptr<qtest::ChildProgram> program;
    test::TempFolder folder;
    AppContext ctx;
    std::unique_ptr<FxApi> ownFx;
    FxApi& fx;
    std::vector<std::string> lstHis;
    PacketCheck check;
};

TEST(TesterSimProgram, HelpAndRefusedArguments) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: quelbrin-testersim --interface NAME"},
        {{}, 2, "--interface NAME is required"},
        {{"--interface", "lo", "--report-ms", "0"}, 2, "bad argument '--report-ms'"},
        {{"--interface", "lo", "--colour"}, 2, "bad argument '--colour'"},
        {{"--interface", "nosuch-if9"}, 1, "cannot open interface nosuch-if9"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{testerProgram()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        qtest::ChildProgram program(args);
        ASSERT_TRUE(program.started()) << testerProgram();
        const int status = program.endWith(0, kProgramWaitMs);  // signal 0: only waits for the end
        SCOPED_TRACE(program.output());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitCode) << status;
        EXPECT_NE(program.output().find(c.says), std::string::npos);
    }
}

// Switching the tester on, then one packet test from port 1 to port 2: the
// stream's 1000 packets leave port 1 and come back counted on port 2.
TEST(TesterVeth, PacketTestThroughTheBridgeCountsEveryPacket) {
    if (!inVethNamespace()) {
        return;
    }
    VethBench b;
    EXPECT_TRUE(b.ctx.settings().bTesterOn);
    SetTrafficTester(b.ctx, b.fx, true);  // on already: nothing is sent

    const std::string result = RunPacketTest(b.ctx, b.fx, 1000, 64, 50000, 0);
    EXPECT_EQ(result.rfind("CORR,txpkt=1000,txbyte=64000,rxpkt=1000,rxbyte=64000,IGP=608,CheckPeriod=3000,rate/B=",
                           0),
              0u)
        << result;
    EXPECT_EQ(RunPacketTest(b.ctx, b.fx, 1000, 60, 90000, 0), "FAIL,IFG<96");
}

// The bisection through the workbench's packet check, wired as the window
// wires it: every rate the tester can carry passes, so the highest rate is
// the highest whose gap the tester takes (96 bit times and more).
TEST(TesterVeth, BisectionFindsTheHighestRateTheGapAllows) {
    if (!inVethNamespace()) {
        return;
    }
    VethBench b;

    b.check.PacketChecker(1, "100:64:-1:0");
    const std::vector<std::string>& lstHis = b.lstHis;
    const std::vector<std::pair<std::int32_t, const char*>> steps = {
        {49000, "CORR,txpkt=100,"}, {73500, "CORR,txpkt=100,"}, {86000, "CORR,txpkt=100,"},
        {92000, "FAIL,IFG<96"},     {89000, "FAIL,IFG<96"},     {87500, "FAIL,IFG<96"},
        {87000, "FAIL,IFG<96"},     {86500, "FAIL,IFG<96"},
    };
    ASSERT_EQ(lstHis.size(), steps.size() + 1) << (lstHis.empty() ? std::string() : lstHis.back());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(lstHis[i]);
        EXPECT_EQ(lstHis[i].rfind(steps[i].second, 0), 0u);
        EXPECT_NE(lstHis[i].find(",COND:100:64:" + std::to_string(steps[i].first) + ":100"), std::string::npos);
        if (steps[i].second[0] == 'C') {
            EXPECT_NE(lstHis[i].find(",rxpkt=100,rxbyte=6400,"), std::string::npos);
        }
    }
    EXPECT_EQ(lstHis.back(), "FAIL,IFG<96,MAX ,COND:100:64:86000:100");
}

// Both ports load the line at once; each direction's packets are counted on
// the other port.
TEST(TesterVeth, TwoWayCheckCountsBothDirections) {
    if (!inVethNamespace()) {
        return;
    }
    VethBench b;

    b.check.PacketChecker2Way(1, "1000:64:1000:5;500:128:2000:6");
    EXPECT_EQ(b.lstHis, (std::vector<std::string>{
                          "port=1-CORR,txpkt=1000,txbyte=64000,rxpkt=1000,rxbyte=64000,IGP=60192,"
                          "CheckPeriod=10000,COND:1000:64:1000:5",
                          "port=2-CORR,txpkt=500,txbyte=64000,rxpkt=500,rxbyte=64000,IGP=54880,"
                          "CheckPeriod=10000,COND:500:128:2000:6",
                      }));
}

// A good check, then the tester stops answering: every form of check must
// fail with zero counters, never pass on the counts of the check before. One
// namespace, one tester program and one good check serve every form; each
// form then waits out the tester's silence command by command.
constexpr char kSilent[] = "FAIL,txpkt=0,txbyte=0,rxpkt=0,rxbyte=0,";

TEST(TesterVethSilent, EveryFormOfCheckFailsOnceTheTesterStopped) {
    if (!inVethNamespace()) {
        return;
    }
    struct SilentCase {
        const char* form;
        std::function<void(VethBench&)> run;
        std::vector<std::string> lines;  // the start of each history line, in order
        std::string lastEnds = {};        // how the last line ends, when it matters
    };
    const SilentCase cases[] = {
        {"one-way", [](VethBench& b) { b.check.PacketChecker(1, "500:64:40000:0"); }, {kSilent}},
        {"two-way",
         [](VethBench& b) { b.check.PacketChecker2Way(1, "500:64:40000:0;500:64:40000:0"); },
         {"port=1-FAIL,txpkt=0,txbyte=0,rxpkt=0,rxbyte=0,", "port=2-FAIL,txpkt=0,txbyte=0,rxpkt=0,rxbyte=0,"}},
        // Step 10000 up to 90000, whose gap is too small for the tester.
        {"sweep",
         [](VethBench& b) { b.check.PacketChecker(1, "100:64:99:0"); },
         {kSilent, kSilent, kSilent, kSilent, kSilent, kSilent, kSilent, kSilent, "FAIL,IFG<96"}},
        // 98000 leaves too small a gap; 500 fails on the silent tester, which
        // ends the search as failed.
        {"rate search", [](VethBench& b) { b.check.PacketChecker(1, "100:64:-1:0"); }, {kSilent},
         ",MAX =0,COND:100:64:500:100"},
    };

    VethBench b(DeskSide::InProcess);
    b.check.PacketChecker(1, "1000:64:50000:0");
    ASSERT_EQ(b.lstHis.size(), 1u);
    ASSERT_EQ(b.lstHis[0].rfind("CORR,txpkt=1000,txbyte=64000,rxpkt=1000,rxbyte=64000,", 0), 0u) << b.lstHis[0];
    b.stopTester();

    for (const SilentCase& c : cases) {
        SCOPED_TRACE(c.form);
        b.lstHis.clear();
        c.run(b);
        ASSERT_EQ(b.lstHis.size(), c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            SCOPED_TRACE(b.lstHis[i]);
            EXPECT_EQ(b.lstHis[i].rfind(c.lines[i], 0), 0u);
        }
        if (!c.lastEnds.empty() && !b.lstHis.empty()) {
            const std::string& last = b.lstHis.back();
            EXPECT_TRUE(last.size() >= c.lastEnds.size() &&
                        last.compare(last.size() - c.lastEnds.size(), c.lastEnds.size(), c.lastEnds) == 0)
                << last;
        }
    }
}

}  // namespace
}  // namespace qdesk
