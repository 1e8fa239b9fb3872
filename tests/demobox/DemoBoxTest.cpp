// The desk's logic against the shipped demo box (its own image, map and
// firmware loop over TCP through the built library): the production check
// turning green, modem actions and far-end reads through the mailbox, the
// connection report's narrative of a training, the line profile manager's
// Go and the retrain that takes it, the analysis dump and ToFreq over the
// box's band plan, and write-back that sticks.

#include "DemoBoxSuite.h"

#include "UI/core/base/DeskLogs.h"
#include "UI/core/desk/LinkCheck.h"
#include "UI/core/report/ReportLines.h"
#include "UI/core/tools/AnalysisTools.h"
#include "UI/core/vars/FwInfo.h"
#include "UI/monitor/MonitorWriter.h"
#include "UI/workbench/profile/ProfileManager.h"
#include "UI/workbench/report/ReportFrame.h"
#include "UI/workbench/report/WorkbenchNarrative.h"
#include "UI/workbench/runner/CommandRunner.h"
#include "tests/workbench_runner/RunnerFixture.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace demobox {
namespace {

using namespace qdesk;

// Reads a file as lines and drops one trailing '\r' from each, so CRLF and LF files compare alike.
// A file that cannot be opened gives an empty vector.
std::vector<std::string> fileLines(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<std::string> out;
    for (std::string line; std::getline(f, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        out.push_back(line);
    }
    return out;
}

// Masks to 24 bits and prints six upper-case hex digits, the form the desk's reads return:
// hex6(50000) is "00C350".
std::string hex6(std::uint32_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", v & 0xFFFFFF);
    return text;
}

std::string upper(std::string s) {
    // The cast to unsigned char keeps toupper defined for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

using DemoBox = DemoBoxSuite;

TEST_F(DemoBox, ProductionCheckWaitsForShowtimeThenTurnsGreen) {
    FwInfo fw;
    ReadFwInfo(m, fw);
    ASSERT_EQ(fw.strVer, "030102");
    LinkState state;
    // After SetUp the box has taken one step and is still training, so the check waits with
    // ModemStatus 0.
    CheckLink(m, fw, state, 1);
    EXPECT_EQ(state.iState, kLinkChecking);
    EXPECT_EQ(state.strMsg, "Waiting showtime,ModemStatus=0\r\nDipSetting=180800,CO_000");

    // The monitor checks after every pass; the box trains meanwhile.
    int checks = 0;
    // The post-increment bounds the loop at trainingSteps() + 1 checks, so a box that never
    // reaches showtime fails the ASSERT below instead of spinning.
    while (state.iState == kLinkChecking && checks++ <= qsim::DemoFirmware::trainingSteps()) {
        step();
        CheckLink(m, fw, state, 1);
    }
    ASSERT_EQ(state.iState, kLinkPass) << state.strMsg;
    EXPECT_EQ(state.strMsg, "PASS\r\nUS_Rate=38000\r\nDS_Rate=105000\r\nVCXO=7A1200\r\nDipSetting=180800,CO_000");
    // A clean line stays green while its correction counters move.
    for (int n = 0; n < 25; ++n) {
        step();
        CheckLink(m, fw, state, 1);
        ASSERT_EQ(state.iState, kLinkPass) << n << ": " << state.strMsg;
    }
    EXPECT_GT(boxWord("vdslRtIntlvChanFixedOctets"), 0u);
    // The line-rate check of the script command reads the current rate.
    EXPECT_EQ(CheckLineRate(m, 1, "ot:0:1000:20000:60000", false, 1000),
              "Pass: Cond=OT:0:1000,line rate= 034200, Upper limit=060000, Lower limit=020000");
    EXPECT_TRUE(t.prompter->records().empty());
}

class DemoBoxRunner : public DemoBoxSuite {
protected:
    test::FakeWorkbenchView view;
    test::FakeRunnerServices services;
    FwInfo fw;
    // Declared after fw, view and services, which it is given, so those members exist when it is
    // built.
    CommandRunner runner{m, fw, view, services, RunnerTiming{}};

    // Runs one command line as the workbench does: set the combo text, then click Run.
    void run(const std::string& line) {
        runner.setCmbCmdText(line);
        runner.btnRun_Click();
    }
};

TEST_F(DemoBoxRunner, MemactionRetrainsThroughTheMailboxAndFarEndReadsAnswer) {
    trainToShowtime();
    ASSERT_EQ(read("ModemStatus"), "00000F");

    run("memaction 1 soft_retrain");
    EXPECT_EQ(boxWord("VmeDslCmd"), 0x510007u) << "the firmware took the command";
    // One step lets the firmware act on the command and drop the line out of showtime.
    step();
    EXPECT_EQ(read("ModemStatus"), "000000");
    trainToShowtime();
    EXPECT_EQ(read("ModemStatus"), "00000F");
    // Two initialisations so far: the first training in this test and the one after the retrain.
    EXPECT_EQ(read("vdslOtPerfDataInits"), "000002");

    run("memaction 1 disconnect");
    // The request adds bit 0x100 to SystemFlag3, and the firmware's next step clears it back to
    // 000001.
    EXPECT_EQ(read("SystemFlag3"), "000101");
    step();
    EXPECT_EQ(read("SystemFlag3"), "000001") << "the firmware clears the request when it acts";
    EXPECT_EQ(read("ModemStatus"), "000000");
    EXPECT_EQ(read("vdslLineDiagInit"), "000000");
    trainToShowtime();
    EXPECT_EQ(m.modemCount.iManualDisc, 2);
    std::ostringstream log;
    log << std::ifstream(t.file("QuelbrinUI.log"), std::ios::binary).rdbuf();
    EXPECT_NE(log.str().find("Modem manually disconnect,cnt=2"), std::string::npos) << log.str();

    // memop steps a variable by name; the far end answers the mailbox.
    run("memop 1 xdsl2LConfProfMsgMinDs +4");
    // +4 adds to the word's current value, so 000008 means it held 4.
    EXPECT_EQ(read("xdsl2LConfProfMsgMinDs"), "000008");
    // Six words read from 4A0 come back as one string of 36 hex digits, six per word; the first,
    // 030102, is the firmware version checked elsewhere.
    EXPECT_EQ(ReadMemoryR(m, 1, "4A0", 0x40, 6), "030102250114103000000002000001000000");
    EXPECT_EQ(m.lastMailboxError, "");
    EXPECT_EQ(m.modemCount.iReadSeq, 129);
    EXPECT_TRUE(t.prompter->records().empty()) << t.prompter->messages()[0];
}

// Records each group, command line and dump size the report asks for, so the report runs without
// real scripts.
class NoScripts final : public ReportScripts {
public:
    void RunGrp(const std::string& group) override { calls.push_back(group); }
    void RunCommandLine(const std::string& line) override { calls.push_back(line); }
    void DumpSocMessages(const std::string& size) override { calls.push_back(size); }
    std::vector<std::string> calls;
};

TEST_F(DemoBox, ConnectionReportTellsTheTrainingFromIdleToShowtime) {
    FwInfo fw;
    ReadFwInfo(m, fw);
    ReportLines lines;
    WorkbenchNarrative narrative(m, lines, fw);
    NoScripts scripts;
    ReportFrame frame(*t.ctx, lines, narrative, scripts);
    frame.load();
    frame.btnCR_Click();
    ASSERT_TRUE(frame.timerCR.enabled);
    // The report timer ticks while the box trains and then runs.
    for (int n = 0; n < qsim::DemoFirmware::trainingSteps() + 25; ++n) {
        frame.timerCR_Timer();
        step();
    }
    frame.timerCR_Timer();
    // A second click stops the report timer.
    frame.btnCR_Click();
    EXPECT_FALSE(frame.timerCR.enabled);
    EXPECT_TRUE(t.prompter->records().empty()) << t.prompter->messages()[0];

    std::vector<std::string> report;
    // The first 15 characters of each decrypted line are cut off before comparing; shorter lines
    // are kept whole.
    for (const std::string& line : DecryptCipherLog(*t.ctx, t.file("CR.txt"))) {
        report.push_back(line.size() >= 15 ? line.substr(15) : line);
    }
    std::string all;
    for (const std::string& line : report) {
        all += line + "\n";
    }
    // The story in its order: start, initialisation, handshake, training, showtime, counters.
    const char* story[] = {
        "----- Connection Report V1.0 for Tessal -----",
        "----- Firmware version information -----",
        "ModemStatus-state=IDLE_MODEM",
        "----- Modem Start -----",
        "vdslLineDiagInit-value=000000",
        "vdslLineDiagInit-Enter INIT_AT_100H",
        "vdslLineDiagInit-Enter INIT_HOST_INF_DONE",
        "----- hardware initial done -----",
        "ModemStatus-state=GHS_TONES_DET",
        "----- Tone Detect -----",
        "vdslLineDiagInit-Enter START_TX_GHS",
        "----- Handshake start -----",
        "        vdslOtPerfDataInits=000001",
        "        vdslOtFirmwareVer=030102",
        "----- HandShake End -----",
        "----- Boot parameter information -----",
        "        vdslLineConfDownSlowMaxDataRate=030D40",
        "vdslLineDiagTrn-Enter HIT_RXADJUSTPGA_A",
        "        RxPgaSelect=000005",
        "ModemStatus-state=MSG1_DETECTED",
        "        byEcTrainingFlag=000001",
        "        ElectricLen=0000C8",
        "        InitLoadMargin=00003C",
        "        vdslRtPhysCurrAttainableRate=019A28",
        "ModemStatus-state=SYNCHRO2_DETECTED",
        "ModemStatus-state=SHOWTIME_STATE",
        "vdslLineDiagSt-Enter HIT_RX_SHOWTIME",
        "        SystemFlag4=000040",
        "----- Show time , Using 0 seconds -----",
        "        vdslOtPhysCurrLineRate=008598",
        "        vdslRtPhysCurrLineRate=017124",
        "        vdslOtIntlvChanBadBlks=000000",
        "        vdslRtIntlvChanFixedOctets=000005",
    };
    // from moves past each match, so every story line must appear after the one before it. Other
    // report lines may sit between them.
    std::size_t from = 0;
    for (const char* line : story) {
        const auto it = std::find(report.begin() + static_cast<std::ptrdiff_t>(from), report.end(), line);
        ASSERT_NE(it, report.end()) << "missing, or out of order: " << line << "\n" << all;
        from = static_cast<std::size_t>(it - report.begin()) + 1;
    }
    EXPECT_EQ(all.find("Can't get"), std::string::npos) << all;
}

class NoProfileScripts final : public ProfileServices {
public:
    void RunGrp(const std::string& group) override { groups.push_back(group); }
    std::string GetConfProfValue(const std::string&) override { return ""; }
    std::vector<std::string> groups;
};

TEST_F(DemoBox, ProfileGoWritesTheProfileAndTheRetrainTakesIt) {
    trainToShowtime();
    NoProfileScripts services;
    ProfileManager profile(m, services);
    profile.load();
    // Quick setup 1-Default fills the profile fields. Fields 6 and 7 are then replaced by the
    // maximum rates 50000 and 20000, which are the seventh and eighth written words checked below.
    profile.cmbConfQuick.text = "1-Default";
    profile.btnConfQuick_Click();
    profile.txtConfProf[6] = "50000";
    profile.txtConfProf[7] = "20000";
    profile.cmbProfAction.text = "2-SetupWIthoutSystemProfile";
    profile.btnProfGo_Click();
    EXPECT_TRUE(t.prompter->records().empty()) << t.prompter->messages()[0];
    // Action 2 must not run any group script.
    EXPECT_TRUE(services.groups.empty());

    // The words the box received, in the profile's order.
    const std::vector<std::pair<const char*, std::uint32_t>> written = {
        {"xdsl2LConfProfTargetSnrmDs", 0x3C},     {"xdsl2LConfProfTargetSnrmUs", 0x3C},
        {"xdsl2LConfProfMsgMinUs", 4},            {"xdsl2LConfProfMsgMinDs", 4},
        {"xdsl2ChConfProfMaxDelayDs0", 1},        {"xdsl2ChConfProfMaxDelayUs0", 1},
        {"xdsl2ChConfProfMaxDataRateDs0", 50000}, {"xdsl2ChConfProfMaxDataRateUs0", 20000},
        {"xdsl2ChConfProfMinProtectionDs0", 1},   {"xdsl2ChConfProfMinProtectionUs0", 1},
    };
    for (const auto& [name, value] : written) {
        EXPECT_EQ(boxWord(name), value) << name;
    }
    EXPECT_EQ(boxWord("VmeDslCmd"), 0x510007u) << "the soft retrain was asked and taken";

    // The retrain takes the profile: rates within its maxima, the boot
    // parameters show it.
    step();
    EXPECT_EQ(read("ModemStatus"), "000000");
    trainToShowtime();
    // After the retrain both rates equal the profile's maxima: 50000 is 00C350 and 20000 is
    // 004E20.
    EXPECT_EQ(read("vdslRtPhysCurrLineRate"), hex6(50000));
    EXPECT_EQ(read("vdslOtPhysCurrLineRate"), hex6(20000));
    EXPECT_EQ(read("vdslLineConfDownSlowMaxDataRate"), hex6(50000));
    EXPECT_EQ(read("vdslLineConfUpMaxInterDelay"), "000001");
}

class NoNumericTool final : public NumericTool {
public:
    bool connect() override { return false; }
    bool Execute(const std::string&) override { return false; }
};

TEST_F(DemoBox, AnalysisDumpsThePtbufBufferAndToFreqSpreadsADumpOverTheBandPlan) {
    RecordingLauncher launcher;
    NoNumericTool tool;
    std::vector<std::string> captions;
    AnalysisTools tools(m, launcher, tool, [&](const std::string& text, bool bLog) {
        captions.push_back(text + (bLog ? " [log]" : ""));
    });
    // Step 1 of the SOC message analysis: ptbuf to run.out.
    EXPECT_EQ(tools.RunAnalysis("C_SOC_MSG", 1, "4096"), "");
    std::vector<std::string> dump = fileLines(t.file("run.out"));
    ASSERT_EQ(dump.size(), 4096u);
    // Samples every 97th word plus the last one, so a shifted or truncated dump shows up without
    // checking all 4096.
    for (std::uint32_t k = 0; k < dump.size(); k += 97) {
        EXPECT_EQ(upper(dump[k]), hex6(qsim::demoSocWord(k))) << k;
    }
    EXPECT_EQ(upper(dump[4095]), hex6(qsim::demoSocWord(4095)));
    EXPECT_EQ(t.ctx->settings().iSocSize, 4096);

    // tofreq over the box's downstream band plan, by either chip's names.
    for (const int chip : {0, 1}) {
        SCOPED_TRACE(chip);
        // iChip selects which chip's variable names ToFreq uses, and both must give the same
        // spread.
        t.ctx->settings().iChip = chip;
        // dump.txt is rewritten on each pass because ToFreq replaces it with the tone file read
        // back below.
        std::ofstream(t.file("dump.txt"), std::ios::binary) << [&] {
            std::string text;
            for (const std::string& w : dump) {
                text += w + "\r\n";
            }
            return text;
        }();
        captions.clear();
        tools.ToFreq("dump.txt", 2, true);
        EXPECT_EQ(captions, (std::vector<std::string>{"Bandplan=33,859,1206,1971,2783,4083,0,0,size=2891 "
                                                      "+band_number [log]"}));
        const std::vector<std::string> tones = fileLines(t.file("dump.txt"));
        ASSERT_EQ(tones.size(), 4084u);
        // Tones outside a band are 0, and the words fill the bands in order. Tones 33..859 take
        // dump[0..826], 1206 starts at dump[827], and 4083 ends on dump[2893]: 827 + 766 + 1301 =
        // 2894 words. The file has 4084 lines, tones 0 to 4083.
        EXPECT_EQ(tones[0], "0");
        EXPECT_EQ(tones[32], "0");
        EXPECT_EQ(tones[33], dump[0]);
        EXPECT_EQ(tones[859], dump[826]);
        EXPECT_EQ(tones[860], "0");
        EXPECT_EQ(tones[1206], dump[827]);
        EXPECT_EQ(tones[4083], dump[2893]);
        EXPECT_TRUE(t.prompter->records().empty()) << t.prompter->messages()[0];
    }
}

TEST_F(DemoBoxRunner, WrittenWordsStayAndTheNextConnectGivesMovingOnesBackToTheFirmware) {
    RecordingLauncher launcher;
    MonitorWriter writer(m, launcher);
    EditorFields f;
    f.addr = "1002";  // FrameCounter, which the box counts up at every step
    f.data = "ABCD";
    // Five steps later the word still reads ABCD, so the written value survives the firmware's
    // counting.
    ASSERT_TRUE(writer.Write(0, f, 1, "FrameCounter").applied);
    step(5);
    EXPECT_EQ(read("FrameCounter"), "00ABCD");
    ASSERT_TRUE(writer.Write(2, f, 1, "FrameCounter").applied);  // Add, step 1
    step(5);
    // ABCD + 1 gives ABCE, and the steps again leave it alone.
    EXPECT_EQ(read("FrameCounter"), "00ABCE");
    // A word of the line profile, which the firmware only reads.
    run("memop 1 xdsl2LConfProfTargetSnrmUs 78");  // decimal
    // A word the training moves stays written too.
    run("memop 1 ModemStatus 5");
    trainToShowtime();
    EXPECT_EQ(read("ModemStatus"), "000005");
    // Port 2 was not written, so it trains to 00000F while port 1 keeps the written 5.
    EXPECT_EQ(read("ModemStatus", 2), "00000F");

    // The next connect gives the words back to the firmware.
    s_link->QBAction(ACTION_UNINIT, 0);
    connect();
    step(2);
    // Only inequality is checked, because the firmware counts FrameCounter again from a value the
    // test does not fix.
    EXPECT_NE(read("FrameCounter"), "00ABCE");
    EXPECT_EQ(read("ModemStatus"), "000000") << "training again after the connect";
    // The decimal 78 written earlier reads back as hex 00004E after the reconnect.
    EXPECT_EQ(read("xdsl2LConfProfTargetSnrmUs"), "00004E") << "the profile stays as the host wrote it";
    EXPECT_TRUE(t.prompter->records().empty()) << t.prompter->messages()[0];
}

}  // namespace
}  // namespace demobox
