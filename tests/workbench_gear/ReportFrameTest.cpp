// The report frame: starting and stopping each report, the report tick that
// enciphers queued lines into the report file, the test matrix and the
// cipher viewer.

#include "tests/support/DeskTestContext.h"

#include "UI/core/base/DeskLogs.h"
#include "UI/core/base/TextCipher.h"
#include "UI/workbench/report/ReportFrame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace qdesk {
namespace {

// Records each narrative step's name in calls, in call order. DescSets and DescBase also queue
// lines into the same ReportLines the frame reads, so a test can check both which steps ran and
// what reached the report file.
class RecordingNarrative final : public ReportNarrativeSteps {
public:
    explicit RecordingNarrative(ReportLines& lines) : m_lines(lines) {}
    void CRInitBase() override { calls.push_back("CRInitBase"); }
    void DescSets(std::int32_t iSets) override {
        calls.push_back("DescSets " + std::to_string(iSets));
        // This line is queued when the report starts. The first tick then writes it right after
        // the title, as the second deciphered line.
        m_lines.AddReportLine("firmware block");
    }
    void CRGetBase() override { calls.push_back("CRGetBase"); }
    void DescBase() override {
        calls.push_back("DescBase");
        for (const auto& l : pending) {
            m_lines.AddReportLine(l);
        }
        // Clearing pending means each pending line is queued only once. A later tick with nothing
        // new pending then adds nothing to the file.
        pending.clear();
    }
    void DescCont() override { calls.push_back("DescCont"); }
    std::vector<std::string> calls;
    std::vector<std::string> pending;

private:
    ReportLines& m_lines;
};

// Records each script call. RunGrp also queues "pd line" and then calls onRun while the group is
// still running, which lets a test tick the frame's timer from inside the group.
class RecordingScripts final : public ReportScripts {
public:
    explicit RecordingScripts(ReportLines& lines) : m_lines(lines) {}
    void RunGrp(const std::string& group) override {
        calls.push_back("RunGrp " + group);
        m_lines.AddReportLine("pd line");
        if (onRun) {
            onRun();
        }
    }
    void RunCommandLine(const std::string& line) override { calls.push_back("Run " + line); }
    void DumpSocMessages(const std::string& size) override { calls.push_back("Soc " + size); }
    std::vector<std::string> calls;
    std::function<void()> onRun;

private:
    ReportLines& m_lines;
};

// The deciphered lines without their "MM/dd hh:mm:ss-" stamps.
std::vector<std::string> reportTexts(AppContext& ctx, const std::string& path) {
    std::vector<std::string> out;
    for (const std::string& line : DecryptCipherLog(ctx, path)) {
        // Each deciphered line starts with a 15-character stamp: "03/09 14:05:07-" is 5 + 1 + 8 +
        // 1 characters. Lines shorter than that are kept whole rather than cut.
        out.push_back(line.size() >= 15 ? line.substr(15) : line);
    }
    return out;
}

// Members are built in declaration order. lines must exist before narrative and scripts, which
// keep references to it, and frame comes last because it takes all four. The fixture sets the
// connection before load() so the report buttons are allowed.
struct ReportFixture : ::testing::Test {
    ReportFixture() {
        t.ctx->settings().bConnected = true;
        frame.load();
    }
    test::DeskTestContext t;
    ReportLines lines;
    RecordingNarrative narrative{lines};
    RecordingScripts scripts{lines};
    ReportFrame frame{*t.ctx, lines, narrative, scripts};
};

TEST_F(ReportFixture, EveryReportNeedsAConnection) {
    t.ctx->settings().bConnected = false;
    // All three report kinds are refused the same way. Each shows one prompt, the mode stays 0 and
    // the timer stays off.
    for (const char* kind : {"1-Connection Report", "2-SOC log", "3-PD139"}) {
        frame.cmbReport.text = kind;
        frame.btnCR_Click();
    }
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>(3, "Please connect first"));
    EXPECT_EQ(t.ctx->settings().iCRMode, 0);
    EXPECT_FALSE(frame.timerCR.enabled);
}

TEST_F(ReportFixture, ConnectionReportWritesTitleAndNarrativeToCrTxt) {
    // The stale CR.txt and the old list entry are both gone once the report starts. The list holds
    // only the start notice, and the file reads as missing until the first tick writes it.
    test::writeBytes(t.file("CR.txt"), "old\r\n");
    frame.lstCR.push_back("older notice");
    frame.btnCR_Click();
    EXPECT_EQ(t.ctx->settings().iCRMode, 1);
    EXPECT_TRUE(t.ctx->settings().bCRLog);
    EXPECT_TRUE(frame.timerCR.enabled);
    EXPECT_EQ(frame.btnCR.caption, "Stop");
    EXPECT_EQ(frame.lstCR, (std::vector<std::string>{"Start Generate  Connection Report V1.0B   filename CR.txt"}));
    EXPECT_EQ(narrative.calls, (std::vector<std::string>{"DescSets 1", "CRInitBase"}));
    EXPECT_EQ(test::readBytes(t.file("CR.txt")), "<missing>");

    narrative.pending = {"        ModemStatus=000001"};
    // One tick drains the whole queue into CR.txt in order: the title queued at start, the
    // firmware block from DescSets, then the pending line from DescBase. This leaves nReportLines
    // at 0.
    frame.timerCR_Timer();
    EXPECT_EQ(lines.nReportLines(), 0);
    EXPECT_EQ(frame.lstCRListIndex, 0);
    EXPECT_EQ(reportTexts(*t.ctx, t.file("CR.txt")),
              (std::vector<std::string>{"----- Connection Report V1.0 for Tessal -----", "firmware block",
                                        "        ModemStatus=000001"}));

    frame.btnCR_Click();
    EXPECT_EQ(frame.btnCR.caption, "Start");
    EXPECT_FALSE(frame.timerCR.enabled);
    EXPECT_FALSE(t.ctx->settings().bCRLog);
    EXPECT_EQ(frame.lstCR.back(), "Stop Generate  Connection Report V1.0B   filename CR.txt");
    // Stopping writes nothing more to the file, so it still holds the three lines from the single
    // tick.
    EXPECT_EQ(reportTexts(*t.ctx, t.file("CR.txt")).size(), 3u);
}

TEST_F(ReportFixture, SecondChipFamilyGetsItsOwnTitle) {
    // With iChip 1 the title names the other chip family. The title is queued at start, before any
    // tick.
    t.ctx->settings().iChip = 1;
    frame.btnCR_Click();
    ASSERT_FALSE(lines.lines().empty());
    EXPECT_EQ(lines.lines().front(), "----- Connection Report V1.0B for Brenic -----");
}

TEST_F(ReportFixture, ATickWithNothingQueuedWritesNothingAndKeepsTheSelection) {
    frame.btnCR_Click();
    frame.timerCR_Timer();
    frame.lstCR.push_back("later");
    frame.lstCRListIndex = 0;
    frame.timerCR_Timer();
    EXPECT_EQ(frame.lstCRListIndex, 0);
    // Starting made 2 narrative calls (DescSets, CRInitBase), and each of the two ticks added 3.
    // An empty tick leaves lstCRListIndex where the test put it.
    EXPECT_EQ(narrative.calls.size(), 2u + 2u * 3u);
}

TEST_F(ReportFixture, SocLogDumpsOnlyForTheSecondChipFamily) {
    frame.cmbReport.text = "2-SOC log";
    frame.lstCR = {"x"};
    frame.btnCR_Click();
    EXPECT_TRUE(frame.lstCR.empty());
    EXPECT_TRUE(scripts.calls.empty());
    t.ctx->settings().iChip = 1;
    // With chip 0 the SOC log only clears the list. With chip 1 the notices carry the elapsed
    // ticks as three comma-separated groups of three digits: 1234 becomes "000,001,234". The
    // button stays on "Start", since no timer runs.
    t.ctx->settings().iStartTick = t.clock->tick - 1234;
    frame.btnCR_Click();
    EXPECT_EQ(scripts.calls, (std::vector<std::string>{"Soc 1024"}));
    EXPECT_EQ(frame.lstCR,
              (std::vector<std::string>{
                  "000,001,234:----- Generating SOC log for analysis, please wait about 10 seconds -----",
                  "000,001,234:----- SOC log generated, please sent " + t.file("run.out") + " to corvane  -----"}));
    EXPECT_EQ(frame.btnCR.caption, "Start");
    EXPECT_EQ(t.ctx->settings().iCRMode, 2);
}

// The installed desk works in its desk folder, entered at start and given
// as ".": the file the person must send on is named in full.
TEST(ReportFrameInTheDeskFolder, TheSocLogsClosingLineNamesTheDeskFolderInFull) {
    test::DeskTestContext t(true);
    ReportLines lines;
    RecordingNarrative narrative{lines};
    RecordingScripts scripts{lines};
    ReportFrame frame{*t.ctx, lines, narrative, scripts};
    t.ctx->settings().bConnected = true;
    t.ctx->settings().iChip = 1;
    // The start tick equals the clock's tick, so the stamp is all zeros. The closing line must
    // name the canonical folder, not ".".
    t.ctx->settings().iStartTick = t.clock->tick;
    frame.load();
    frame.cmbReport.text = "2-SOC log";
    frame.btnCR_Click();
    ASSERT_FALSE(frame.lstCR.empty());
    EXPECT_EQ(frame.lstCR.back(), "000,000,000:----- SOC log generated, please sent " +
                                      std::filesystem::canonical(t.folder.path()).string() +
                                      "/run.out to corvane  -----");
}

TEST_F(ReportFixture, Pd139RunsItsGroupWhileTheTimerWrites) {
    t.ctx->settings().iChip = 1;
    frame.cmbReport.text = "3-PD139";
    // The timer is ticked from inside RunGrp, so "pd line" reaches PD.txt under the title while
    // the group still runs. The connection narrative is never called.
    scripts.onRun = [this] {
        EXPECT_TRUE(frame.timerCR.enabled);
        frame.timerCR_Timer();  // the group waits and lets the timer in
    };
    frame.btnCR_Click();
    EXPECT_EQ(scripts.calls, (std::vector<std::string>{"RunGrp PD_ALL"}));
    EXPECT_EQ(frame.lstCR, (std::vector<std::string>{"Start Generate  PD139 Report V1.0B   filename PD.txt"}));
    EXPECT_EQ(reportTexts(*t.ctx, t.file("PD.txt")),
              (std::vector<std::string>{"----- PD139 Report V1.0B for Brenic -----", "pd line"}));
    EXPECT_TRUE(narrative.calls.empty());
    frame.btnCR_Click();
    EXPECT_EQ(frame.lstCR.back(), "Stop Generate PD139 Report V1.0B   filename PD.txt");
    EXPECT_FALSE(frame.timerCR.enabled);
}

TEST_F(ReportFixture, TestMatrixQueuesHeadingsAndItems) {
    frame.PD_Matrix();
    const auto& q = lines.lines();
    // 72 lines in all: 21 headings starting with "Testing " and 51 items. Every item but q[2] ends
    // ": Not tested|"; q[2] has no bar, which is why the count is 50.
    ASSERT_EQ(q.size(), 21u + 51u);
    EXPECT_EQ(q[0], "Testing Matrix result");
    EXPECT_EQ(q[2], "1.1(Y): Not tested");
    int items = 0;
    int notTested = 0;
    for (const auto& l : q) {
        if (l.rfind("Testing ", 0) != 0) {
            ++items;
            // The size check keeps compare from starting before the line's first character.
            notTested += l.size() > 13 && l.compare(l.size() - 13, 13, ": Not tested|") == 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(items, 51);
    EXPECT_EQ(notTested, 50);
    EXPECT_EQ(q.back(), "8.4(Y): Not tested|");
}

TEST(ReportTestR, ResultTexts) {
    // Codes 0 to 2 give a 10-character text plus a bar. Any other code, negative ones included,
    // gives an empty string.
    EXPECT_EQ(ReportFrame::TestR(0), "Not tested|");
    EXPECT_EQ(ReportFrame::TestR(1), "PASS      |");
    EXPECT_EQ(ReportFrame::TestR(2), "FAIL      |");
    EXPECT_EQ(ReportFrame::TestR(3), "");
    EXPECT_EQ(ReportFrame::TestR(-1), "");
}

TEST_F(ReportFixture, ViewerDeciphersEachLineAfterWhatTheListHolds) {
    std::string path = t.file("CR.txt");
    // The viewer appends deciphered lines after what the list already holds. The stamp comes from
    // the test clock's fixed local time.
    AppendcipherLog(*t.ctx, path, "first", false);
    AppendcipherLog(*t.ctx, path, "second line", false);
    frame.lstCR = {"kept"};
    t.prompter->queueFile(path);
    frame.btnChoose_Click();
    ASSERT_EQ(frame.lstCR.size(), 3u);
    EXPECT_EQ(frame.lstCR[0], "kept");
    EXPECT_EQ(frame.lstCR[1].substr(15), "first");
    EXPECT_EQ(frame.lstCR[2].substr(15), "second line");
    EXPECT_EQ(frame.lstCR[1].substr(0, 15), "03/09 14:05:07-");
    // No file is queued, so the chooser returns nothing and the list is left as it was.
    frame.btnChoose_Click();  // cancelled
    EXPECT_EQ(frame.lstCR.size(), 3u);
    frame.btnClearCR_Click();
    EXPECT_TRUE(frame.lstCR.empty());
}

TEST_F(ReportFixture, DebugReportRunsTheCommandTwiceWithItsNotices) {
    // The default choice runs "loop 2 dr1.ic" twice, each run with its own notice. "2-other" runs
    // no command, so the call count stays at 2.
    frame.Command1_Click();
    EXPECT_EQ(scripts.calls, (std::vector<std::string>{"Run loop 2 dr1.ic", "Run loop 2 dr1.ic"}));
    EXPECT_EQ(t.prompter->messages().size(), 2u);
    frame.cmbDebugReport.text = "2-other";
    frame.Command1_Click();
    EXPECT_EQ(scripts.calls.size(), 2u);
}

}  // namespace
}  // namespace qdesk
