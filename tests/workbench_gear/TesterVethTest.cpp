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

#include "../uicore/DeskTestContext.h"

#include "UI/core/binding/QuelbrinFxLibrary.h"
#include "UI/core/tools/TesterControl.h"
#include "UI/workbench/gear/PacketCheck.h"
#include "platform/HostLoop.h"
#include "tests/support/NetnsVeth.h"
#include "tests/support/ProcessRunner.h"

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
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

// Lets the bridge's host timers run when the desk lets messages through.
class HostPump final : public EventPump {
public:
    void processEvents() override { qplat::pumpHostMessages(); }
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

// The tester program on one end; on the other the desk's context on a
// temporary program folder, the bridge library, the tester switched on, and
// the workbench's packet check wired as the window wires it. Ends the
// program as Ctrl+C does and expects a clean exit, with no frame of the
// desk's breaking the tester's command layout.
struct VethBench {
    VethBench()
        : program(startTesterProgram()),
          ctx(folder.path(), services()),
          fx(binFolder()),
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
        const int status = program->endWith(SIGINT, kProgramWaitMs);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << program->output();
        EXPECT_EQ(program->output().find("violation"), std::string::npos) << program->output();
    }
    static AppServices services() {
        AppServices s;
        s.clock = std::make_unique<ScaledClock>();
        s.events = std::make_unique<HostPump>();
        s.prompter = std::make_unique<ScriptedPrompter>();
        s.exit = std::make_unique<test::RecordingExit>();
        return s;
    }

    std::unique_ptr<qtest::ChildProgram> program;
    test::TempFolder folder;
    AppContext ctx;
    QuelbrinFxLibrary fx;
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

}  // namespace
}  // namespace qdesk
