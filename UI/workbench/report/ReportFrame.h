#pragma once
// The report frame "Connection Report" of the workbench (fmeCR): the report
// kind picker, the Start/Stop button, the notice list lstCR, the report timer
// timerCR and the hidden tools (cipher viewer, Clear, debug report), as
// state and actions a window mirrors.
//
// Reports: 1 the connection report (the narrative's lines enciphered to
// "CR.txt" in the program folder), 2 the SOC log (the firmware's message
// buffer to "run.out", second chip family only), 3 the PD139 report (the
// "PD_ALL" script group's lines enciphered to "PD.txt"). Every report needs
// a connection ("Please connect first").
//
// The window calls timerCR_Timer every 100 ms while timerCREnabled is set.
// A tick writes every queued report line, oldest first, to the running
// report's file (CipherLog lines) and empties the queue; file errors are not
// reported. Narrative failures (DeskError) go to the window's handler; the
// lines queued so far stay queued for the next tick.
// User-interface thread only.

#include "UI/core/base/AppContext.h"
#include "UI/core/base/ControlState.h"
#include "UI/core/report/ReportLines.h"
#include "UI/workbench/report/ReportServices.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qdesk {

class ReportFrame {
public:
    ReportFrame(AppContext& ctx, ReportLines& reportLines, ReportNarrativeSteps& narrative, ReportScripts& scripts);

    // The window's load: the kind and debug-report pickers with their first items.
    void load();

    void btnCR_Click();
    void GenConnectionReport();
    void GenSOCLog();
    void GenPD139();
    // Queues the PD139 test matrix: 21 headings and 51 item lines.
    void PD_Matrix();
    void timerCR_Timer();

    void btnChoose_Click();
    void btnClearCR_Click() { lstCR.clear(); lstCRListIndex = -1; }
    void Command1_Click();

    // 0 "Not tested|", 1 "PASS      |", 2 "FAIL      |", otherwise "".
    static std::string TestR(std::int32_t code);

    ComboState cmbReport;
    ComboState cmbDebugReport;
    ButtonState btnCR{"Start", true};
    TimerSwitch timerCR{false, 100};
    std::vector<std::string> lstCR;
    int lstCRListIndex = -1;  // selected item, -1 none

private:
    void addNotice(const std::string& text) { lstCR.push_back(text); }
    std::string msText();

    AppContext& m_ctx;
    ReportLines& m_lines;
    ReportNarrativeSteps& m_narrative;
    ReportScripts& m_scripts;
};

// One CipherLog line deciphered on its own under key (the generator reset
// and seeded from the key for this line alone).
std::string DecryptLine(AppContext& ctx, const std::string& key, const std::string& text);

}  // namespace qdesk
