/*
 * Builds a CommandRunner over a temporary program folder, a FakeLinkApi, a recording view and
 * recording tool services, so a test can drive the runner and read back what it did. The view
 * keeps ports, history and a list of events. It hands the script-reachable controls cmbPort,
 * cmbCmd, cmbTime, btnRun and btnRepeat to the runner or to its own port picker; every other
 * control is only recorded. The services append each tool call as one string to calls and then run
 * optional hooks, which lets a test act while a run is still inside that call. RunnerFixture wires
 * everything in one order: context, module, runner, then view.runner, then the command list.
 */
#pragma once
// The command runner on a temporary program folder with a fake link, a
// recording window and recording tool services. The event pump runs the
// test's own steps (onPump), which is how tests click while a run waits.

#include "UI/core/vars/DeskModule.h"
#include "UI/core/vars/FwInfo.h"
#include "UI/workbench/WorkbenchControls.h"
#include "UI/workbench/runner/CommandList.h"
#include "UI/workbench/runner/CommandRunner.h"
#include "tests/support/DeskTestContext.h"
#include "tests/support/FakeLinkApi.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qdesk::test {

// Every field is public so a test can preset what the runner reads and inspect what it wrote; the
// defaults below are what an untouched view reports.
class FakeWorkbenchView final : public WorkbenchView {
public:
    void runnerStateChanged() override { ++stateChanges; }
    std::vector<std::string> portItems() const override { return ports; }
    // at() throws if portIndex has been set outside ports, so tests that change ports must keep
    // the index in range.
    std::string portText() const override { return ports.at(static_cast<std::size_t>(portIndex)); }
    void selectPort(int index) override {
        portIndex = index;
        // Records the picked port by its text; for example, selectPort(1) adds "port 2-P02".
        events.push_back("port " + ports.at(static_cast<std::size_t>(index)));
    }
    void addHistory(const std::string& text) override { history.push_back(text); }
    int doubleClickIntervalMs() const override { return doubleClickMs; }
    bool noiseTicked() const override { return noise; }
    // Ticking noise swaps in the noise distance list and resets the pick to its first entry;
    // ticking it off swaps the quiet list back.
    void setNoiseTicked(bool ticked) override {
        noise = ticked;
        distances = ticked ? noiseDistances : quietDistances;
        distanceIndex = 0;
        events.push_back(ticked ? "noise on" : "noise off");
    }
    bool otTicked() const override { return ot; }
    bool disableLoopTicked() const override { return disableLoop; }
    std::string logPath() const override { return path; }
    std::string memo() const override { return memoText; }
    std::vector<std::string> distanceItems() const override { return distances; }
    std::string distanceText() const override {
        // An empty distance list reads as an empty string instead of throwing.
        return distances.empty() ? std::string() : distances.at(static_cast<std::size_t>(distanceIndex));
    }
    void selectDistance(int index) override { distanceIndex = index; }
    std::string simText() const override { return sim; }
    bool setupNoiseEnabled() const override { return setupNoise; }
    void setSetupNoiseEnabled(bool enabled) override { setupNoise = enabled; }
    // The workbench's own table says which controls a script reaches and
    // how; the port picker and the runner's own controls act as the
    // workbench makes them act, the others are recorded.
    std::optional<ScriptControl> scriptControl(const std::string& word) const override {
        const WorkbenchControl* c = findScriptControl(word);
        if (c == nullptr) {
            return std::nullopt;
        }
        return ScriptControl{c->name, *c->script};
    }
    bool selectComboIndex(const std::string& control, int index) override {
        if (control == "cmbPort") {
            // An out-of-range port index is refused without recording an event or changing
            // portIndex.
            if (index < 0 || static_cast<std::size_t>(index) >= ports.size()) {
                return false;
            }
            selectPort(index);
            return true;
        }
        // Other combos are recorded whatever the index, but only indices 0 to 9 report success;
        // for example, "select cmbX 12" is logged and returns false.
        events.push_back("select " + control + " " + std::to_string(index));
        return index >= 0 && index < 10;
    }
    bool setComboText(const std::string& control, const std::string& text) override {
        // Command and time text go straight into the runner, so a script can retarget what a later
        // btnRun click runs.
        if (control == "cmbCmd") {
            runner->setCmbCmdText(text);
        } else if (control == "cmbTime") {
            runner->setCmbTimeText(text);
        } else {
            events.push_back("text " + control + " " + text);
        }
        return true;
    }
    bool clickButton(const std::string& control) override {
        // These clicks re-enter the runner while it may still be running a script; the nested-run
        // tests depend on this.
        if (control == "btnRun") {
            runner->btnRun_Click();
        } else if (control == "btnRepeat") {
            runner->btnRepeat_Click();
        } else {
            events.push_back("click " + control);
        }
        return true;
    }

    // Stays null until RunnerFixture sets it, and any script reaching cmbCmd, cmbTime, btnRun or
    // btnRepeat before then would dereference null.
    CommandRunner* runner = nullptr;  // the runner this view shows

    int stateChanges = 0;
    int doubleClickMs = 400;
    std::vector<std::string> ports{"1-P01", "2-P02", "3-P03"};
    int portIndex = 0;
    std::vector<std::string> history;
    std::vector<std::string> events;
    bool noise = false;
    bool ot = true;
    bool disableLoop = false;
    std::string path;
    std::string memoText = "HW:\r\nFW:\r\nPurpose:";
    std::vector<std::string> quietDistances{"TEST", "1000", "2000"};
    std::vector<std::string> noiseDistances{"TEST", "3000"};
    // Starts as a copy of quietDistances, matching noise being off.
    std::vector<std::string> distances{"TEST", "1000", "2000"};
    int distanceIndex = 0;
    std::string sim = "1";
    bool setupNoise = true;
};

class FakeRunnerServices final : public RunnerServices {
public:
    // A caption sent to the log is stored with a " [log]" suffix, so tests can tell both kinds
    // apart in one list.
    void ShowCaption(const std::string& text, bool bLog) override {
        captions.push_back(text + (bLog ? " [log]" : ""));
    }
    std::int32_t CalAvg() override { return average; }
    void AddReportLine(const std::string& line) override { calls.push_back("AddReportLine " + line); }
    void PD_Matrix() override { calls.push_back("PD_Matrix"); }
    void SetupLineSim(int mode, std::int32_t channel, std::int32_t length) override {
        calls.push_back("SetupLineSim " + std::to_string(mode) + " " + std::to_string(channel) + " " +
                        std::to_string(length));
    }
    void SetupNoiseGenerator(int mode, const std::string& scriptPath) override {
        calls.push_back("SetupNoiseGenerator " + std::to_string(mode) + " " + scriptPath);
    }
    void StopNoiseGenerator() override {
        calls.push_back("StopNoiseGenerator");
        // The hook runs after the call is logged, so the hook sees this call in calls.
        onStopNoise();
    }
    void SetPower(bool on) override { calls.push_back(on ? "SetPower on" : "SetPower off"); }
    void SetTrafficTester(bool on) override {
        calls.push_back(on ? "SetTrafficTester on" : "SetTrafficTester off");
        if (onTrafficTester) {
            onTrafficTester(on);
        }
    }
    std::string PacketChecker(std::int32_t port, const std::string& arg) override {
        calls.push_back("PacketChecker " + std::to_string(port) + " " + arg);
        // Both packet checkers log their port and argument and always return "x".
        return "x";
    }
    std::string PacketChecker2Way(std::int32_t port, const std::string& arg) override {
        calls.push_back("PacketChecker2Way " + std::to_string(port) + " " + arg);
        return "x";
    }
    void RunMatlab(const std::string& command) override {
        calls.push_back("RunMatlab " + command);
        onMatlab();
    }
    bool InterruptTool() override {
        calls.push_back("InterruptTool");
        // Reports whatever the test preset; true by default.
        return toolEndedByInterrupt;
    }
    void ToFreq(const std::string& file, std::int32_t n, bool flag) override {
        calls.push_back("ToFreq " + file + " " + std::to_string(n) + (flag ? " true" : " false"));
    }
    PlotOutcome plot(const std::string& script, const std::string& workingFolder) override {
        calls.push_back("plot [" + script + "] in " + workingFolder);
        PlotOutcome out;
        // A non-empty startFailure makes the plot fail with that text; otherwise it succeeds with
        // plotMessage.
        out.failed = !startFailure.empty();
        out.message = startFailure.empty() ? plotMessage : startFailure;
        return out;
    }

    std::vector<std::string> captions;
    // Runs inside SetTrafficTester after the call is logged (the real tester control, say).
    std::function<void(bool on)> onTrafficTester;
    std::vector<std::string> calls;
    std::int32_t average = 0;
    std::string startFailure;
    bool toolEndedByInterrupt = true;
    std::string plotMessage;  // what a drawn plot says (a picture written without a display)
    // Both hooks default to no-op lambdas so they can be called unchecked, unlike onTrafficTester,
    // which is empty by default and tested before each call.
    std::function<void()> onMatlab = [] {};     // runs inside RunMatlab (a tool command's wait)
    std::function<void()> onStopNoise = [] {};  // runs inside StopNoiseGenerator
};

struct RunnerFixture {
    // Members are built in declaration order before this body runs, and destroyed in reverse, so
    // the runner and list go before the view, services, module and link they use, and the folder
    // outlives the context.
    explicit RunnerFixture(RunnerTiming timing = {}) {
        FakeDeskServices fakes;
        // The clock, pump and prompter pointers are copied out before fakes.services is moved into
        // the context, because fakes itself ends with this constructor.
        clock = fakes.clock;
        pump = fakes.pump;
        prompter = fakes.prompter;
        ctx = std::make_unique<AppContext>(folder.path(), std::move(fakes.services));
        ctx->paths().setDefaultRoot(folder.path() + "/root");
        module = std::make_unique<DeskModule>(*ctx, link);
        runner = std::make_unique<CommandRunner>(*module, fwInfo, view, services, timing);
        view.runner = runner.get();
        list = std::make_unique<CommandList>(*module, *runner);
    }

    std::string file(const std::string& name) const { return ctx->programFile(name); }
    void addVar(const std::string& name, const std::string& memtype, const std::string& addr) {
        module->Vars.vars.emplace(name, memtype, addr, 1, "");
    }
    // Types a line into the command combo and clicks Run.
    void run(const std::string& line) {
        runner->setCmbCmdText(line);
        runner->btnRun_Click();
    }
    // The calls of the link, without the reads and writes of variables.
    std::vector<std::string> linkCalls(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& c : link.calls) {
            // rfind with position 0 only matches at the start, so this keeps calls that begin with
            // prefix; an empty prefix keeps them all.
            if (c.rfind(prefix, 0) == 0) {
                out.push_back(c);
            }
        }
        return out;
    }

    TempFolder folder;
    FakeClock* clock = nullptr;
    CountingPump* pump = nullptr;
    ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<AppContext> ctx;
    FakeLinkApi link;
    std::unique_ptr<DeskModule> module;
    FwInfo fwInfo;
    FakeWorkbenchView view;
    FakeRunnerServices services;
    std::unique_ptr<CommandRunner> runner;
    std::unique_ptr<CommandList> list;
};

}  // namespace qdesk::test
