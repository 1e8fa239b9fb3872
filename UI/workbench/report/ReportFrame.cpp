/*
 * Drives the Connection Report frame. btnCR_Click checks the connection and picks a report by the
 * number before "-". Each Gen function starts or stops its report depending on the button caption.
 * While a report runs, timerCR_Timer asks the narrative for new lines (connection report only) and
 * then moves every queued line into that report's file through AppendcipherLog. iCRMode in the
 * settings tells the timer which file belongs to the running report. btnChoose_Click deciphers a
 * chosen file line by line into the notice list.
 */
#include "UI/workbench/report/ReportFrame.h"

#include "UI/core/base/DeskFiles.h"
#include "UI/core/base/DeskLogs.h"
#include "UI/core/base/TextCipher.h"
#include "UI/core/base/TextHelpers.h"

#include <initializer_list>
#include <utility>

namespace qdesk {

namespace {

constexpr const char* kConnectFirst = "Please connect first";

struct MatrixSection {
    const char* heading;
    std::initializer_list<const char*> items;
};

// The PD139 interoperability matrix: headings and their item labels.
const std::initializer_list<MatrixSection>& matrix() {
    static const std::initializer_list<MatrixSection> sections = {
        {"Testing Matrix result", {}},
        {"Testing Test 1 - G.994.1 Handshake Phase of the Initialization Procedure", {"1.1(Y)"}},
        {"Testing Test 2 - G993.2 Initialization Procedure", {"2.1(O)", "2.2(O)", "2.3(O)", "2.4(O)", "2.5(O)"}},
        {"Testing Test 3   : Transfer Protocol Independent Data Transfer during Steady State",
         {"3.1(Y)", "3.2(O)", "3.3(Y)", "3.4(Y)"}},
        {"Testing Test 4   : Transfer Protocol Specific Data Transfer during Steady State: Packet Transfer Mode "
         "(PTM)",
         {"4.1(Y)", "4.2(Y)"}},
        {"Testing Test 5   : Transfer Protocol Specific Data Transfer during Steady State: Asynchronous Transfer "
         "Mode (ATM)",
         {"5.1(Y)"}},
        {"Testing Test 6   : Management data transfer over embedded operations channel (eoc)", {}},
        {"Testing Test 6-1a: Mgmt Data Transfer over eoc: OLR, VTU-O initiated Bit Swap",
         {"6-1a.1(N)", "6-1a.2(N)", "6-1a.3(N)", "6-1a.4(N)", "6-1a.5(N)"}},
        {"Testing Test 6-1b: Mgmt Data Transfer over eoc: OLR, VTU-R initiated Bit Swap",
         {"6-1b.1(N)", "6-1b.2(N)", "6-1b.3(N)", "6-1b.4(N)", "6-1b.5(N)"}},
        {"Testing Test 6-2 : Mgmt Data Transfer over eoc: Diagnostics",
         {"6-2.1(Y*)", "6-2.2(Y*)", "6-2.3(Y*)", "6-2.4(Y*)"}},
        {"Testing Test 6-3 : Mgmt Data Transfer over eoc: Time", {"6-3.1(Y)", "6-3.2(Y)"}},
        {"Testing Test 6-4 : Mgmt Data Transfer over eoc: Inventory", {"6-4.1(Y*)", "6-4.2(Y*)", "6-4.3(Y*)"}},
        {"Testing Test 6-5 : Mgmt Data Transfer over eoc: Management Counter Read", {"6-5.1(Y)"}},
        {"Testing Test 6-6 : Mgmt Data Transfer over eoc: Clear eoc", {"6-6.1(Y)", "6-6.2(Y)"}},
        {"Testing Test 6-7 : Mgmt Data Transfer over eoc: Power Management", {}},
        {"Testing Test 6-8 : Mgmt Data Transfer over eoc: NSF", {"6-8.1(Y)", "6-8.2(Y)"}},
        {"Testing Test 6-9 : Mgmt Data Transfer over eoc: Control Parameter Read", {}},
        {"Testing Test 6-10: Mgmt Data Transfer over eoc: PMD Parameter Read",
         {"6-10.1(Y*)", "6-10.2(Y*)", "6-10.3(Y*)"}},
        {"Testing Test 7-1 : Bit Swap Functional Test - Downstream", {"7-1.1(Y)", "7-1.2(Y)", "7-1.3(Y)"}},
        {"Testing Test 7-2 : Bit Swap Functional Test - Upstream", {"7-2.1(Y)", "7-2.2(Y)", "7-2.3(Y)"}},
        {"Testing Test 8   : Loop Diagnostics Mode", {"8.1(O)", "8.2(O)", "8.3(O)", "8.3(O)", "8.4(Y)"}},
    };
    return sections;
}

}  // namespace

std::string DecryptLine(AppContext& ctx, const std::string& key, const std::string& text) {
    return DecryptText(ctx.random(), key, text);
}

ReportFrame::ReportFrame(AppContext& ctx, ReportLines& reportLines, ReportNarrativeSteps& narrative,
                         ReportScripts& scripts)
    : m_ctx(ctx), m_lines(reportLines), m_narrative(narrative), m_scripts(scripts) {}

void ReportFrame::load() {
    cmbReport.items = {"1-Connection Report", "2-SOC log"};
    cmbReport.text = cmbReport.items.front();
    cmbDebugReport.items = {"1-showtime performance"};
    cmbDebugReport.text = cmbDebugReport.items.front();
    btnCR.caption = "Start";
    // The timer starts off. Only starting the connection or PD139 report turns it on.
    timerCR.enabled = false;
}

std::string ReportFrame::msText() {
    return FormatLogMs(m_ctx.elapsedMs());
}

void ReportFrame::btnCR_Click() {
    if (!m_ctx.settings().bConnected) {
        m_ctx.prompter().message(kConnectFirst);
        return;
    }
    // "1-Connection Report" gives "1". iCRMode is set before the report runs so each tick writes
    // to that report's file.
    const std::string kind = GetField(cmbReport.text, "-", 1);
    if (kind == "1") {
        m_ctx.settings().iCRMode = 1;
        GenConnectionReport();
    } else if (kind == "2") {
        m_ctx.settings().iCRMode = 2;
        GenSOCLog();
    } else if (kind == "3") {
        m_ctx.settings().iCRMode = 3;
        GenPD139();
    }
}

void ReportFrame::GenConnectionReport() {
    // The caption is the running flag. Any caption other than "Start" means a report runs, so this
    // click stops it.
    if (btnCR.caption != "Start") {
        addNotice("Stop Generate  Connection Report V1.0B   filename CR.txt");
        btnCR.caption = "Start";
        timerCR.enabled = false;
        m_ctx.settings().bCRLog = false;
        return;
    }
    // The old CR.txt is deleted so each run starts a new file. The lines are appended later, one
    // tick at a time.
    btnClearCR_Click();
    removeFile(m_ctx.programFile("CR.txt"));
    // iChip 0 selects the first header line, and any other value selects the second.
    m_lines.AddReportLine(m_ctx.settings().iChip == 0 ? "----- Connection Report V1.0 for Tessal -----"
                                                      : "----- Connection Report V1.0B for Brenic -----");
    // These calls queue the first narrative lines before the timer is enabled.
    m_narrative.DescSets(1);
    m_narrative.CRInitBase();
    btnCR.caption = "Stop";
    addNotice("Start Generate  Connection Report V1.0B   filename CR.txt");
    timerCR.enabled = true;
    m_ctx.settings().bCRLog = true;
}

void ReportFrame::GenSOCLog() {
    // This runs to its end in one call. The caption reads "Stop" only during the dump, and the
    // last line sets it back to "Start" in every case. With iChip other than 1, the click only
    // clears the notices.
    if (btnCR.caption == "Start") {
        btnClearCR_Click();
        if (m_ctx.settings().iChip == 1) {
            btnCR.caption = "Stop";
            addNotice(msText() + ":----- Generating SOC log for analysis, please wait about 10 seconds -----");
            // Lets the window show the waiting notice before the dump starts.
            m_ctx.events().processEvents();
            m_scripts.DumpSocMessages("1024");
            addNotice(msText() + ":----- SOC log generated, please sent " + m_ctx.programFile("run.out") +
                      " to corvane  -----");
        }
    }
    btnCR.caption = "Start";
}

void ReportFrame::GenPD139() {
    if (btnCR.caption != "Start") {
        addNotice("Stop Generate PD139 Report V1.0B   filename PD.txt");
        // Stopping PD139 leaves bCRLog as it is.
        btnCR.caption = "Start";
        timerCR.enabled = false;
        return;
    }
    btnClearCR_Click();
    removeFile(m_ctx.programFile("PD.txt"));
    // With iChip 0 the report starts without a header line.
    if (m_ctx.settings().iChip != 0) {
        m_lines.AddReportLine("----- PD139 Report V1.0B for Brenic -----");
    }
    btnCR.caption = "Stop";
    timerCR.enabled = true;
    // The group runs with the timer already on, and the lines it queues are written by later
    // ticks.
    m_scripts.RunGrp("PD_ALL");
    addNotice("Start Generate  PD139 Report V1.0B   filename PD.txt");
}

std::string ReportFrame::TestR(std::int32_t code) {
    switch (code) {
    case 0: return "Not tested|";
    case 1: return "PASS      |";
    case 2: return "FAIL      |";
    default: return {};
    }
}

void ReportFrame::PD_Matrix() {
    for (const MatrixSection& section : matrix()) {
        m_lines.AddReportLine(section.heading);
        for (const char* item : section.items) {
            const std::string label = item;
            // Item "1.1(Y)" gets a plain "Not tested". Every other item gets TestR(0), "Not
            // tested|". Headings with no items queue only the heading.
            m_lines.AddReportLine(label == "1.1(Y)" ? label + ": Not tested" : label + ": " + TestR(0));
        }
    }
}

void ReportFrame::timerCR_Timer() {
    std::string path;
    // Mode 1 gathers new narrative lines each tick. Any other mode writes to PD.txt without
    // narrative steps.
    if (m_ctx.settings().iCRMode == 1) {
        m_narrative.CRGetBase();
        m_narrative.DescBase();
        m_narrative.DescCont();
        path = m_ctx.programFile("CR.txt");
    } else {
        path = m_ctx.programFile("PD.txt");
    }
    const std::vector<std::string> lines = m_lines.takeAll();
    for (const std::string& line : lines) {
        AppendcipherLog(m_ctx, path, line, false);
    }
    // The last notice is selected only when this tick wrote lines and the list is not empty.
    if (!lines.empty() && !lstCR.empty()) {
        lstCRListIndex = static_cast<int>(lstCR.size()) - 1;
    }
}

void ReportFrame::btnChoose_Click() {
    const std::string path = m_ctx.prompter().openFile("Map File (*.txt)|*.txt|Variable File (*.ic)|*.ic");
    if (path.empty()) {
        return;
    }
    const std::string text = GetTextFromFile(m_ctx, path);
    // Each CR LF line is deciphered on its own under the settings' cipher key and added as a
    // notice.
    for (const std::string& line : SplitToArray(text, "\r\n")) {
        addNotice(DecryptLine(m_ctx, m_ctx.settings().strCipherKey, line));
    }
}

void ReportFrame::Command1_Click() {
    // Only choice "1" does anything.
    if (GetField(cmbDebugReport.text, "-", 1) != "1") {
        return;
    }
    m_ctx.prompter().message("Please connect online debugger to OT, it will take about 10 mins to get information");
    // The same command runs twice, once after each prompt.
    m_scripts.RunCommandLine("loop 2 dr1.ic");
    m_ctx.prompter().message("Please connect online debugger to RT, it will take about 10 mins to get information");
    m_scripts.RunCommandLine("loop 2 dr1.ic");
}

}  // namespace qdesk
