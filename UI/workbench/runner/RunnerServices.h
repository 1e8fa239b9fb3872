#pragma once
// What the workbench's command runner needs from outside itself.
//
// WorkbenchView: the workbench window's controls that the runner reads or
// presses but does not own (the port picker, the history list, the test
// condition frame and the pickers and buttons of the other tools that the
// uiaction command drives). Controls are named by their window names
// ("cmbGroup", "btnRepeatMIB"); which controls a script reaches, and how
// its value reads, is the workbench's one table of its controls. The
// workbench (UI/workbench/Workbench) implements it over the pieces it owns;
// tests give a fake.
//
// RunnerServices: the procedures of the other workbench tools, the lab gear
// and the core that the built-in commands call. Where a procedure's result is
// not looked at by the commands, it returns nothing here.
//
// RunnerTiming: every fixed wait of the runner, in milliseconds, so tests can
// shorten them. Everything is called on the user-interface thread only.

#include "UI/core/tools/PlotLauncher.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qdesk {

// How a script's value reaches a control: a 1-based item number, a 0-based
// list index, the combo's text, or a click (the value unused).
enum class ScriptValue { ItemNumber, ListIndex, Text, Click };

// A control a script reaches by its word: the control's window name and
// how the value reads.
struct ScriptControl {
    std::string name;
    ScriptValue value = ScriptValue::Click;
};

class WorkbenchView {
public:
    virtual ~WorkbenchView() = default;

    // The runner's own controls (command list, Run and Repeat captions,
    // Timer1) changed; the window's controls follow CommandRunner's state.
    virtual void runnerStateChanged() = 0;

    // Port picker cmbPort: items "<n>-P<nn>", the current text, and
    // selecting an item (0-based) as a click does (it sets the current port).
    virtual std::vector<std::string> portItems() const = 0;
    virtual std::string portText() const = 0;
    virtual void selectPort(int index) = 0;

    // Adds one line to the history list lstHis.
    virtual void addHistory(const std::string& text) = 0;

    // The system's double-click interval in milliseconds.
    virtual int doubleClickIntervalMs() const = 0;

    // The test condition frame.
    virtual bool noiseTicked() const = 0;                 // chkNoise
    virtual void setNoiseTicked(bool ticked) = 0;         // runs its Click (refills cmbDistance)
    virtual bool otTicked() const = 0;                    // chkOT
    virtual bool disableLoopTicked() const = 0;           // chkDisableLoop
    virtual std::string logPath() const = 0;              // txtPath
    virtual std::string memo() const = 0;                 // txtMemo
    virtual std::vector<std::string> distanceItems() const = 0;  // cmbDistance
    virtual std::string distanceText() const = 0;
    virtual void selectDistance(int index) = 0;
    virtual std::string simText() const = 0;              // cmbSim
    virtual bool setupNoiseEnabled() const = 0;           // btnSetupNoise
    virtual void setSetupNoiseEnabled(bool enabled) = 0;

    // The control a script's word names (compared whole, in lower case);
    // nullopt when scripts reach no such control.
    virtual std::optional<ScriptControl> scriptControl(const std::string& word) const = 0;
    // The scriptable controls by name, for uiaction. Selecting runs the
    // combo's Click as a choice by the user does. False when the control is
    // unknown, takes no such action, or the index is outside its list.
    virtual bool selectComboIndex(const std::string& control, int index) = 0;
    virtual bool setComboText(const std::string& control, const std::string& text) = 0;
    virtual bool clickButton(const std::string& control) = 0;
};

class RunnerServices {
public:
    virtual ~RunnerServices() = default;

    // The main window's caption; with bLog the text also goes to the
    // program log.
    virtual void ShowCaption(const std::string& text, bool bLog) = 0;

    // Watch list: the average of its row values.
    virtual std::int32_t CalAvg() = 0;
    // Reports: queue one report line; queue the PD139 test matrix.
    virtual void AddReportLine(const std::string& line) = 0;
    virtual void PD_Matrix() = 0;

    // Lab gear.
    virtual void SetupLineSim(int mode, std::int32_t channel, std::int32_t length) = 0;
    // Starts playing a noise script; its end enables btnSetupNoise again.
    virtual void SetupNoiseGenerator(int mode, const std::string& scriptPath) = 0;
    // Ends the noise script playing, if any: its connection closes and
    // btnSetupNoise is enabled again.
    virtual void StopNoiseGenerator() = 0;
    virtual void SetPower(bool on) = 0;
    virtual void SetTrafficTester(bool on) = 0;
    virtual std::string PacketChecker(std::int32_t port, const std::string& arg) = 0;
    virtual std::string PacketChecker2Way(std::int32_t port, const std::string& arg) = 0;

    // Outside tools.
    virtual void RunMatlab(const std::string& command) = 0;
    // Interrupts the numeric tool command RunMatlab waits for (its tool is
    // ended); nothing when none runs. True when a tool was ended.
    virtual bool InterruptTool() = 0;
    virtual void ToFreq(const std::string& file, std::int32_t n, bool flag) = 0;
    // Draws a gnuplot script run in a working folder (PlotLauncher).
    virtual PlotOutcome plot(const std::string& script, const std::string& workingFolder) = 0;
};

struct RunnerTiming {
    int powerPauseMs = 500;        // between the two relay switches of power
    int lineSimPauseMs = 500;      // after setuplinesim
    int lineSimScriptPauseMs = 1000;  // before each linesim script run
    int touchPollMs = 1000;        // waitexist / waitnotexist
    // The longest wait for a noise script to end in the linesim form; the
    // generator may stay connected and never answer.
    std::int64_t noiseScriptLimitMs = 30LL * 60 * 1000;
};

}  // namespace qdesk
