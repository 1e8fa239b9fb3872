// The demo box program: its help text, and a connect and reads through the library.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "TcpLinkFixture.h"

extern char** environ;

namespace {

// A child program whose standard output the test reads.
class Child {
public:
    explicit Child(std::vector<std::string> args) {
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        m_out = fds[0];
    }
    ~Child() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            wait();
        }
        if (m_out >= 0) {
            ::close(m_out);
        }
    }
    bool started() const { return m_pid > 0; }

    // Output up to and including the first line end (or all of it once the
    // program ends), gathered until the deadline.
    std::string readUntil(bool wholeOutput, int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::string text;
        while (wholeOutput || text.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            pollfd p{m_out, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) {
                break;
            }
            char buf[512];
            const ssize_t n = ::read(m_out, buf, sizeof buf);
            if (n <= 0) {
                break;
            }
            text.append(buf, static_cast<std::size_t>(n));
        }
        return text;
    }

    void terminate() { signal(SIGTERM); }
    void signal(int sig) {
        if (m_pid > 0) {
            ::kill(m_pid, sig);
        }
    }
    // Stops the program and returns once it really stands still (a signal
    // reaches every thread of it only a moment later).
    bool stop() {
        int status = 0;
        return m_pid > 0 && ::kill(m_pid, SIGSTOP) == 0 && ::waitpid(m_pid, &status, WUNTRACED) == m_pid &&
               WIFSTOPPED(status);
    }
    int wait() {
        int status = -1;
        if (m_pid > 0) {
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
        return status;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

std::string program() {
    const char* bin = std::getenv("QUELBRIN_BIN");
    return std::string(bin != nullptr ? bin : ".") + "/quelbrin-boxsim";
}

// Waits for the started program's port line and connects the link module
// to it over TCP (without the connect's settling pause).
void connectToProgram(Child& child) {
    ASSERT_TRUE(child.started());
    const std::string line = child.readUntil(false, tcptest::kWaitMs);
    const auto at = line.rfind("port ");
    ASSERT_NE(at, std::string::npos) << line;
    const int port = std::atoi(line.c_str() + at + 5);
    ASSERT_GT(port, 0);
    auto& m = qlink::LinkModule::instance();
    QBAction(ACTION_UNINIT, 0);
    m.timing() = qlink::LinkTiming{};
    m.timing().connectSettleMs = 0;
    m.setTransportFactory(qlink::makeDefaultTransport);
    SetIPPort("127.0.0.1", port);
    ASSERT_EQ(QBAction(ACTION_INIT, 30), 1);
}

TEST(BoxSimProgram, HelpExplainsTheOptions) {
    Child child({program(), "--help"});
    ASSERT_TRUE(child.started());
    const std::string text = child.readUntil(true, tcptest::kWaitMs);
    EXPECT_EQ(child.wait(), 0);
    for (const char* word : {"Usage: quelbrin-boxsim", "--port", "--map", "--help", "127.0.0.1"}) {
        EXPECT_NE(text.find(word), std::string::npos) << word;
    }
}

TEST(BoxSimProgram, BadArgumentIsRefused) {
    Child child({program(), "--port", "70000"});
    ASSERT_TRUE(child.started());
    child.readUntil(true, tcptest::kWaitMs);
    EXPECT_EQ(WEXITSTATUS(child.wait()), 2);
}

TEST(BoxSimProgram, ServesAConnectAndReadsOfTheDemoImage) {
    const std::string map = ::testing::TempDir() + "boxsim_map_" + std::to_string(::getpid()) + ".txt";
    Child child({program(), "--port", "0", "--map", map});
    ASSERT_NO_FATAL_FAILURE(connectToProgram(child));
    char buf[16] = "               ";
    ASSERT_EQ(ReadMemory(1, "7fff", buf, 0), 1);
    EXPECT_STREQ(buf, "1004A0");  // the firmware information block lies in X at 004A0
    ASSERT_EQ(ReadMemory(1, "4A0", buf, 0x40), 1);
    EXPECT_STREQ(buf, "030102");
    ASSERT_EQ(ReadMemory(1, "4A3", buf, 0x40), 1);
    EXPECT_STREQ(buf, "000002");
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);

    std::ifstream f(map, std::ios::binary);
    std::string first;
    std::getline(f, first);
    EXPECT_EQ(first, "X 1000 1 LineState");
    std::remove(map.c_str());

    child.terminate();
    const int status = child.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Every firmware variable the desk reads by name is in the map the program
// writes, and the program's modem trains to showtime after a connect.
TEST(BoxSimProgram, MapNamesTheDesksVariablesAndTheModemTrainsAfterAConnect) {
    const std::string map = ::testing::TempDir() + "boxsim_names_" + std::to_string(::getpid()) + ".txt";
    Child child({program(), "--port", "0", "--map", map});
    ASSERT_NO_FATAL_FAILURE(connectToProgram(child));

    std::map<std::string, std::string> where;  // name -> "X 3000"
    std::ifstream f(map, std::ios::binary);
    for (std::string entry; std::getline(f, entry);) {
        std::istringstream fields(entry);
        std::string type, address, size, name;
        fields >> type >> address >> size >> name;
        where[name] = type + " " + address;
    }
    std::remove(map.c_str());
    const char* names[] = {
        // production check, line-rate check
        "DipSettings", "vdslTerminal", "ModemStatus", "vdslOtIntlvChanBadBlks", "vdslRtIntlvChanBadBlks",
        "vdslVcxoValue", "vdslOtPhysCurrAttainableRate", "vdslRtPhysCurrAttainableRate", "vdslOtPhysCurrLineRate",
        "vdslRtPhysCurrLineRate",
        // modem actions and the far-end mailbox
        "SystemFlag3", "VmeDslCmd", "VmeDslCmdReg", "VmeRxNsfRdId", "CfgParamsTempBuf",
        // the connection report
        "vdslLineDiagInit", "vdslLineDiagTrn", "vdslLineDiagSt", "vdslLineDiagInitD", "vdslLineDiagTrnD",
        "vdslLineDiagStD", "vdslLineDiagInitDD", "vdslLineDiagTrnDD", "vdslLineDiagStDD", "vdslRtFirmwareVer",
        "vdslOtFirmwareVer", "SystemFlag4", "PeakSignal", "RxPgaSelect", "RxPgaCurrent", "RxTdPower",
        "FifoTxWrDelta", "MinPilotNoiseIndex", "byEcTrainingFlag", "ElectricLen", "vdslRtPhysCurrAtn",
        "InitLoadMargin", "nMarginAdj", "uMarginFudge", "uBitsToLoad", "uMaxBits", "byInterleaverDelay",
        "nR_DsInterleaverSetting", "nR_DsFastPathRsSetting", "vdslLineConfDownMaxInterDelay",
        "vdslLineConfDownSlowMaxDataRate", "vdslLineConfDownTargetSnrMgn", "vdslLineConfUpMaxInterDelay",
        "vdslLineConfUpSlowMaxDataRate", "vdslLineConfUpTargetSnrMgn", "vdslOtPerfDataInits", "vdslRtPerfDataInits",
        "vdslOtIntlvChanFixedOctets", "vdslRtIntlvChanFixedOctets", "DrsCwHistAccCorr", "DrsCwHistAccUnCorr",
        // the line profile manager
        "xdsl2LConfProfTargetSnrmDs", "xdsl2LConfProfTargetSnrmUs", "xdsl2LConfProfMsgMinUs",
        "xdsl2LConfProfMsgMinDs", "xdsl2ChConfProfMaxDelayDs0", "xdsl2ChConfProfMaxDelayUs0",
        "xdsl2ChConfProfMaxDataRateDs0", "xdsl2ChConfProfMaxDataRateUs0", "xdsl2ChConfProfMinProtectionDs0",
        "xdsl2ChConfProfMinProtectionUs0", "xdsl2ChConfProfMinProtection8Ds0", "xdsl2ChConfProfMinProtection8Us0",
        // the analysis dump and the band plan of both chip families
        "ptbuf", "vdslLineMCMConfProfileTxBandStart1", "vdslLineMCMConfProfileTxBandStop4",
        "vdslLineMCMConfProfileRxBandStart1", "vdslLineMCMConfProfileRxBandStop4", "CfgDsPb0FirstTone",
        "CfgDsPb3LastTone", "CfgUsPb0FirstTone", "CfgUsPb3LastTone",
        // the main window's recovery switch
        "CfgDisableStRecovery"};
    for (const char* name : names) {
        EXPECT_TRUE(where.count(name)) << name;
    }
    ASSERT_EQ(where["ModemStatus"].substr(0, 2), "X ");

    // The modem trains in a few seconds of the program's firmware loop.
    const std::string address = where["ModemStatus"].substr(2);
    char buf[16] = "               ";
    std::string state;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (state != "00000F" && std::chrono::steady_clock::now() < deadline) {
        ASSERT_EQ(ReadMemory(1, address.c_str(), buf, 0x40), 1);
        state = buf;
    }
    EXPECT_EQ(state, "00000F");
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    child.terminate();
    const int status = child.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace

namespace {

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

std::string readWord(const char* address) {
    char buf[16] = "               ";
    return ReadMemory(1, address, buf, 0x40) == 1 ? std::string(buf) : "fail";
}

// The demo box stopped (as a hung box or a debugger stops it): the first call
// waits out its time-out, the ones after it fail at once, and once the box
// runs again the link finds that out by itself.
TEST(BoxSimProgram, AStoppedBoxCostsOneTimeOutAndIsHeardAgainWhenItRuns) {
    Child child({program(), "--port", "0"});
    ASSERT_NO_FATAL_FAILURE(connectToProgram(child));
    auto& timing = qlink::LinkModule::instance().timing();
    timing.socketTimeoutMs = 1000;
    ASSERT_EQ(readWord("4A0"), "030102");

    ASSERT_TRUE(child.stop());
    auto start = Clock::now();
    EXPECT_EQ(readWord("4A0"), "fail");
    EXPECT_GE(msSince(start), timing.socketTimeoutMs - 50);

    // Calls that waited for the stopped box would each take a time-out; with
    // one longer than any test waits, thirty of them end before a single one.
    timing.socketTimeoutMs = tcptest::kWaitMs;
    start = Clock::now();
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(readWord("4A0"), "fail");
    }
    EXPECT_LT(msSince(start), timing.socketTimeoutMs);

    timing.socketTimeoutMs = 1000;
    child.signal(SIGCONT);
    std::string got = "fail";
    EXPECT_TRUE(qtest::waitUntil([&] { return (got = readWord("4A0")) != "fail"; }));
    EXPECT_EQ(got, "030102");
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    child.terminate();
    child.wait();
}

}  // namespace
