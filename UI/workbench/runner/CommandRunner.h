#pragma once
// The workbench's command runner: the Run and Repeat buttons of the "Raw
// Commander" frame, the repeat countdown Timer1, one command line through
// CmdRun (comment, macros, raw commands per port, the built-in commands),
// the long forms "run", "loop" and "linesim", UI script files (ScriptRun)
// and script groups (RunGrp), and the test log directory.
//
// It owns the state of its controls (the command combo cmbCmd, the captions
// of btnRun and btnRepeat, Timer1's switch, the period combo cmbTime) and
// of its runs (RunState) as values; the window mirrors them after
// WorkbenchView::runnerStateChanged() and forwards its events here. Other
// controls are reached through WorkbenchView, other tools through
// RunnerServices; only the built-in commands are handed those.
//
// Long runs let window messages through between steps, so the window's
// events can re-enter the runner. Every such wait also ends when the window
// is closing (setClosing()); the window must keep the runner alive while
// running() is true. User-interface thread only.
//
// A click on Run while it reads "Stop" is a stop request for the whole run:
// the running wait ends, no further line of a script or group starts, no
// further keyword of a line runs, the loop or linesim form ends, and once
// the outermost run has returned the history says where it stopped and Run
// reads "Run" again. The second click of a double click on "Stop" starts
// nothing.
//
// No run starts inside itself: a Run click's line, a script or a group that
// is under way already is refused with a message, whichever way it was
// started again (uiaction btnrun, rungrp, a script's own name).

#include "UI/core/base/ControlState.h"
#include "UI/core/base/DeskError.h"
#include "UI/core/vars/DeskModule.h"
#include "UI/core/vars/FwInfo.h"
#include "UI/workbench/runner/RunState.h"
#include "UI/workbench/runner/RunnerServices.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qdesk {

// A command's failure whose cause the operator needs besides CmdRun's own
// message (gnuplot's error line): CmdRun shows its message, then the cause.
class CommandCauseError : public DeskError {
public:
    using DeskError::DeskError;
};

class CommandRunner {
public:
    CommandRunner(DeskModule& module, FwInfo& fwInfo, WorkbenchView& view, RunnerServices& services,
                  RunnerTiming timing = {});
    CommandRunner(const CommandRunner&) = delete;
    CommandRunner& operator=(const CommandRunner&) = delete;

    // The run state the runner keeps; read-only outside it.
    const RunState& state() const { return m_state; }

    // The runner's controls.
    const ComboState& cmbCmd() const { return m_cmd; }
    const std::vector<std::string>& cmbCmdItems() const { return m_cmd.items; }
    void setCmbCmdItems(std::vector<std::string> items);
    const std::string& cmbCmdText() const { return m_cmd.text; }
    void setCmbCmdText(std::string text);
    // "Stop" while a loop or linesim form runs or a built-in command waits
    // (StoppableWait), else "Run".
    ButtonState btnRun() const { return {btnRunCaption(), true}; }
    const std::string& btnRunCaption() const;
    const ButtonState& btnRepeat() const { return m_btnRepeat; }
    const std::string& btnRepeatCaption() const { return m_btnRepeat.caption; }
    const TimerSwitch& timer1() const { return m_timer1; }
    bool timer1Enabled() const { return m_timer1.enabled; }
    static constexpr int kTimer1IntervalMs = 1000;
    static const std::vector<std::string>& cmbTimeItems();
    const ComboState& cmbTime() const { return m_time; }
    const std::string& cmbTimeText() const { return m_time.text; }
    void setCmbTimeText(std::string text);

    // Events of the window.
    void btnRun_Click();
    // The operator's mouse click on Run: btnRun_Click, except that a click
    // within the system's double-click interval after a click on "Stop" (or
    // after the stopped run ended) starts nothing; it is the second click of
    // a double click.
    void btnRun_MouseClick();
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
    // stopwhen's request: the running script ends after its current line.
    void abortScript() { m_state.bAbortScript = true; }

    // Held by a built-in command while it waits (sleep, waitshowtime,
    // waitexist, waitnotexist, a numeric tool command). The Run button reads
    // "Stop" while it waits, as it does in the loop and linesim forms, so a
    // click on it is the stop request; with interruptsTool the click also
    // interrupts the tool command the wait is for. A wait that found Run
    // reading "Run" shows "Stop" itself and puts "Run" back when it ends;
    // the request stays set until the whole run has ended.
    class StoppableWait {
    public:
        explicit StoppableWait(CommandRunner& r, bool interruptsTool = false);
        ~StoppableWait();
        StoppableWait(const StoppableWait&) = delete;
        StoppableWait& operator=(const StoppableWait&) = delete;
        // True when the wait must end: a stop request or the window closing.
        bool mustEnd() const { return m_r.stopRequested(); }

    private:
        CommandRunner& m_r;
        bool m_showsStop = false;
        bool m_interruptsTool = false;
    };

    // A stop request or the window closing: nothing more of the run starts.
    bool stopRequested() const { return m_state.bStopRun || m_closing; }

    // The window is closing: every running wait and loop ends at its next step.
    void setClosing() { m_closing = true; }
    bool closing() const { return m_closing; }
    // True while a click, a timer tick or a line is being handled.
    bool running() const { return m_depth > 0; }

    // Lets window messages through once; true when the run must end
    // (the window is closing).
    bool pumpEvents();
    // A local path for a file name of a command or script: relative names
    // lie in the program folder; each part of the path is found whatever
    // its case.
    std::string programPath(const std::string& name) const;

private:
    // Counts a click, tick, line or wait in hand; the last one out ends a
    // stopped run (finishStop).
    class DepthGuard {
    public:
        explicit DepthGuard(CommandRunner& r) : m_r(r) { ++m_r.m_depth; }
        ~DepthGuard() { m_r.leave(); }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;

    private:
        CommandRunner& m_r;
    };
    // Where the run is: a script or group and its line, a pass of a loop or
    // a length of the linesim form (innermost last), for the history line
    // of a stop.
    struct RunPlace {
        std::string what;
        std::size_t line = 0;  // 1-based; 0 when it has no lines
    };
    // Holds a run (a Run click's line, a script, a group) on the list of
    // runs under way for as long as it lasts. A run already on the list
    // would start itself again without end: it is refused, with a message
    // naming it (shownName), and refused() is true.
    class RunUnderWay {
    public:
        RunUnderWay(CommandRunner& r, std::string key, const std::string& shownName);
        ~RunUnderWay();
        bool refused() const { return m_refused; }
        RunUnderWay(const RunUnderWay&) = delete;
        RunUnderWay& operator=(const RunUnderWay&) = delete;

    private:
        CommandRunner& m_r;
        bool m_refused = false;
    };
    class PlaceGuard {
    public:
        PlaceGuard(CommandRunner& r, std::string what) : m_r(r) { m_r.m_places.push_back({std::move(what), 0}); }
        ~PlaceGuard() { m_r.m_places.pop_back(); }
        void setLine(std::size_t line) { m_r.m_places.back().line = line; }
        PlaceGuard(const PlaceGuard&) = delete;
        PlaceGuard& operator=(const PlaceGuard&) = delete;

    private:
        CommandRunner& m_r;
    };
    // Marks a loop or linesim form as running, so Run reads "Stop", and
    // puts "Run" back however the form ends, a failure included: the button
    // never stays "Stop" with nothing running.
    class FormShowsStop {
    public:
        explicit FormShowsStop(CommandRunner& r) : m_r(r) {
            ++m_r.m_formsRunning;
            m_r.changed();
        }
        ~FormShowsStop() {
            --m_r.m_formsRunning;
            m_r.changed();
        }
        FormShowsStop(const FormShowsStop&) = delete;
        FormShowsStop& operator=(const FormShowsStop&) = delete;

    private:
        CommandRunner& m_r;
    };
    enum class LengthStep { Next, Skip, EndRun };
    // Whether a run of lines also ends at the script's abort (stopwhen).
    enum class LinesEnd { AtStop, AtStopOrAbort };

    // The one loop over a script's or group's lines: each line through
    // CmdRun, comment lines skipped, none after a stop request; the place
    // (and each line's number) kept for the history line of a stop.
    void runLines(const std::vector<std::string>& lines, std::string place, LinesEnd ends);

    void runForms(const std::string& line);
    void runLoop(const std::string& rest);
    void runLineSim(const std::string& rest);
    LengthStep lineSimLength(const std::string& script, const std::string& length, bool& memoWritten);
    LengthStep waitForNoiseScript(const std::string& scriptPath, const std::string& length);
    void showScriptFailure(const std::string& argument);
    bool expandMacros(std::string& line, std::string& varName);
    void sendRawPerPort(const std::string& line, std::size_t pos);
    AppContext& ctx() { return m_module.ctx; }
    // Run reads "Stop": a form runs or a wait shows it.
    bool showsStop() const { return m_formsRunning > 0 || m_waitsShowingStop > 0; }
    void changed();
    void leave();
    // The click on "Stop": the request, where the run is, and the tool
    // command it waits for interrupted.
    void requestStop();
    // The end of a stopped run: its history line, the request cleared and
    // Run back to "Run".
    void finishStop();
    std::string placeText() const;

    DeskModule& m_module;
    FwInfo& m_fwInfo;
    WorkbenchView& m_view;
    RunnerServices& m_services;
    RunnerTiming m_timing;

    RunState m_state;
    ComboState m_cmd;
    ButtonState m_btnRepeat{"Repeat", true};
    TimerSwitch m_timer1{false, kTimer1IntervalMs};
    ComboState m_time;  // "60" until the load sets it

    bool m_closing = false;
    int m_depth = 0;
    int m_formsRunning = 0;      // loop and linesim forms under way (they show "Stop")
    int m_waitsShowingStop = 0;  // plain waits (outside a form) that show "Stop"
    int m_toolWaits = 0;         // waits for a tool command that a stop interrupts
    std::vector<RunPlace> m_places;
    std::string m_currentLine;   // the line CmdRun runs, innermost
    std::string m_stoppedAt;     // where the run was when the stop came
    std::vector<std::string> m_runsUnderWay;  // RunUnderWay's keys, innermost last
    bool m_toolEnded = false;    // the stop ended the numeric tool a command waited for
    std::optional<std::uint64_t> m_lastStopTickMs;  // the last click on "Stop" or end of a stopped run
};

}  // namespace qdesk
