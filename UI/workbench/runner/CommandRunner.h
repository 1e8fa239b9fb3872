#pragma once
// The workbench's command runner: the Run and Repeat buttons of the "Raw
// Commander" frame, the repeat countdown Timer1, one command line through
// CmdRun (comment, macros, raw commands per port, the built-in commands),
// the long forms "run", "loop" and "linesim", UI script files (ScriptRun)
// and script groups (RunGrp), and the test log directory.
//
// It owns the state of its controls (the command combo cmbCmd, the captions
// of btnRun and btnRepeat, Timer1's switch, the period combo cmbTime) as
// values; the window mirrors them after WorkbenchView::runnerStateChanged()
// and forwards its events here. Other controls are reached through
// WorkbenchView, other tools through RunnerServices.
//
// Long runs let window messages through between steps, so the window's
// events can re-enter the runner. Every such wait also ends when the window
// is closing (setClosing()); the window must keep the runner alive while
// running() is true. User-interface thread only.

#include "UI/core/vars/DeskModule.h"
#include "UI/core/vars/FwInfo.h"
#include "UI/workbench/runner/RunnerServices.h"
#include "UI/workbench/runner/TestLogDir.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qdesk {

class CommandRunner {
public:
    CommandRunner(DeskModule& module, FwInfo& fwInfo, WorkbenchView& view, RunnerServices& services,
                  RunnerTiming timing = {});
    CommandRunner(const CommandRunner&) = delete;
    CommandRunner& operator=(const CommandRunner&) = delete;

    // Form-level state of the window that the runner keeps.
    bool bStopRun = false;        // stop request of the loop and linesim forms
    bool bAbortScript = false;    // abort request of the running script
    std::int32_t nRunCount = 0;   // Run clicks since the repeat started
    std::int32_t iRepeatLeft = 0;
    std::int32_t iRepeatPeriod = 0;
    TestLogDir testLogDir;

    // The runner's controls.
    const std::vector<std::string>& cmbCmdItems() const { return m_cmdItems; }
    void setCmbCmdItems(std::vector<std::string> items);
    const std::string& cmbCmdText() const { return m_cmdText; }
    void setCmbCmdText(std::string text);
    const std::string& btnRunCaption() const { return m_runCaption; }
    const std::string& btnRepeatCaption() const { return m_repeatCaption; }
    bool timer1Enabled() const { return m_timer1Enabled; }
    static constexpr int kTimer1IntervalMs = 1000;
    static const std::vector<std::string>& cmbTimeItems();
    const std::string& cmbTimeText() const { return m_timeText; }
    void setCmbTimeText(std::string text);

    // Events of the window.
    void btnRun_Click();
    // The Enter key (13) runs the command; other keys are left alone.
    void cmbCmd_KeyPress(int keyAscii);
    void btnRepeat_Click();
    // Stops a running repeat (Timer1 off, caption "Repeat"); nothing else.
    void stopRepeat();
    void Timer1_Timer();

    // One command line.
    void CmdRun(const std::string& line);
    // The built-in vocabulary; lower-cases line in place. -1 when a command
    // ran, 0 when none did.
    int GUIRun(std::string& line);
    // A UI script file of the program folder, every line through CmdRun.
    void ScriptRun(const std::string& file);
    // A script group of ScriptGroups, every line through CmdRun.
    void RunGrp(const std::string& group);
    // Takes the test log directory from the test condition frame and makes it.
    void SetupDumpParByUI();

    // Held by a built-in command while it waits (sleep, waitshowtime,
    // waitexist, waitnotexist). The Run button reads "Stop" while it waits,
    // as it does in the loop and linesim forms, so a click on it is the stop
    // request. Inside such a form the request stays set and the form ends at
    // its next step; a wait that showed "Stop" itself clears the request and
    // puts "Run" back when it ends.
    class StoppableWait {
    public:
        explicit StoppableWait(CommandRunner& r);
        ~StoppableWait();
        StoppableWait(const StoppableWait&) = delete;
        StoppableWait& operator=(const StoppableWait&) = delete;
        // True when the wait must end: a stop request or the window closing.
        bool mustEnd() const { return m_r.bStopRun || m_r.m_closing; }

    private:
        CommandRunner& m_r;
        bool m_showsStop = false;
    };

    // The window is closing: every running wait and loop ends at its next step.
    void setClosing() { m_closing = true; }
    bool closing() const { return m_closing; }
    // True while a click, a timer tick or a line is being handled.
    bool running() const { return m_depth > 0; }

    DeskModule& module() { return m_module; }
    AppContext& ctx() { return m_module.ctx; }
    FwInfo& fwInfo() { return m_fwInfo; }
    WorkbenchView& view() { return m_view; }
    RunnerServices& services() { return m_services; }
    const RunnerTiming& timing() const { return m_timing; }

    // Lets window messages through once; true when the run must end
    // (the window is closing).
    bool pumpEvents();
    // A local path for a file name of a command or script: relative names
    // lie in the program folder.
    std::string programPath(const std::string& name) const;

private:
    class DepthGuard;
    // Puts the Run button back to "Run" however a long form ends, a failure
    // included, so the button never stays "Stop" with nothing running.
    class RunCaptionReset {
    public:
        explicit RunCaptionReset(CommandRunner& r) : m_r(r) {}
        ~RunCaptionReset() {
            m_r.m_runCaption = "Run";
            m_r.changed();
        }
        RunCaptionReset(const RunCaptionReset&) = delete;
        RunCaptionReset& operator=(const RunCaptionReset&) = delete;

    private:
        CommandRunner& m_r;
    };
    enum class LengthStep { Next, Skip, EndPass, EndRun };

    void runForms(const std::string& line);
    void runLoop(const std::string& rest);
    void runLineSim(const std::string& rest);
    LengthStep lineSimLength(const std::string& script, const std::string& length, bool& memoWritten);
    LengthStep waitForNoiseScript(const std::string& scriptPath, const std::string& length);
    void showScriptFailure(const std::string& argument);
    bool expandMacros(std::string& line, std::string& varName);
    void sendRawPerPort(const std::string& line, std::size_t pos);
    void changed();

    DeskModule& m_module;
    FwInfo& m_fwInfo;
    WorkbenchView& m_view;
    RunnerServices& m_services;
    RunnerTiming m_timing;

    std::vector<std::string> m_cmdItems;
    std::string m_cmdText;
    std::string m_runCaption = "Run";
    std::string m_repeatCaption = "Repeat";
    bool m_timer1Enabled = false;
    std::string m_timeText = "60";

    bool m_closing = false;
    int m_depth = 0;
    int m_waitsShowingStop = 0;  // plain waits (outside a form) that show "Stop"
    std::vector<std::string> m_runningScripts;  // lower-case names, innermost last
    std::vector<std::string> m_runningGroups;
};

}  // namespace qdesk
