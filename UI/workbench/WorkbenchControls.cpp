/*
 * Holds the one static table of workbench controls, one row per control, that workbenchControls,
 * findWorkbenchControl and findScriptControl expose. Each row gives the control's name, the
 * WorkbenchPart it belongs to, the script value it accepts (none closes it to scripts), a getter
 * for its state inside a piece, and whichever select, text or click actions it offers. The row
 * builders fill only the slots their kind uses and leave the rest null. Lookups scan the rows in
 * table order, by exact name or, for scripts, by the lowered name.
 */
#include "UI/workbench/WorkbenchControls.h"

#include "UI/workbench/Workbench.h"
#include "UI/workbench/runner/CommandLine.h"

#include <array>

namespace qdesk {
namespace {

using Part = WorkbenchPart;
using V = ScriptValue;

// Row builders: each names the state and the actions a row has; the rest
// stay empty.
constexpr WorkbenchControl combo(const char* name, Part part, std::optional<ScriptValue> script,
                                 const ComboState* (*state)(Workbench&),
                                 bool (*select)(Workbench&, int) = nullptr,
                                 void (*setText)(Workbench&, const std::string&) = nullptr) {
    // Combo rows fill the combo-state getter plus select and setText; the button, timer and click
    // slots stay null. cmbPort-style rows take indexes only, cmbTime2-style rows take texts only.
    return {name, part, script, state, nullptr, nullptr, select, setText, nullptr};
}

constexpr WorkbenchControl button(const char* name, Part part, std::optional<ScriptValue> script,
                                  ButtonState (*state)(Workbench&), void (*click)(Workbench&) = nullptr) {
    // Button rows fill only the button-state getter and click; btnStop supplies state but no
    // click, so no script can press it.
    return {name, part, script, nullptr, state, nullptr, nullptr, nullptr, click};
}

// Timer rows never carry a script value, so findScriptControl skips them and Workbench refuses
// every action on them.
constexpr WorkbenchControl timer(const char* name, Part part, const TimerSwitch* (*state)(Workbench&)) {
    return {name, part, std::nullopt, nullptr, nullptr, state, nullptr, nullptr, nullptr};
}

// A button whose caption and state the window alone gives (no piece state).
ButtonState plain(Workbench&) {
    return {};
}

// The capture-free lambdas convert to the plain function pointers the builders take, and the
// array's type and size are deduced from the rows. Rows given std::nullopt (cmbReport,
// cmbDebugReport, cmbSim, cmbDistance, the profile combos, btnCR, btnStop, btnSetupNoise and the
// timers) are still listed and found by name, but Workbench refuses any script action on them.
const std::array kControls{
    // The MIB tab: pickers, watch list and its Repeat.
    combo(
        "cmbPort", Part::Mib, V::ItemNumber,
        [](Workbench& b) -> const ComboState* { return &b.picker().cmbPort(); },
        [](Workbench& b, int i) { return b.picker().selectPort(i); }),
    combo(
        "cmbInterval", Part::Mib, V::ListIndex,
        [](Workbench& b) -> const ComboState* { return &b.picker().cmbInterval(); },
        [](Workbench& b, int i) { return b.picker().selectInterval(i); }),
    combo(
        "cmbGroup", Part::Mib, V::ListIndex,
        [](Workbench& b) -> const ComboState* { return &b.picker().cmbGroup(); },
        [](Workbench& b, int i) { return b.picker().selectGroup(i); }),
    combo(
        "cmbTable", Part::Mib, V::ItemNumber,
        [](Workbench& b) -> const ComboState* { return &b.picker().cmbTable(); },
        [](Workbench& b, int i) { return b.picker().selectTable(i); }),
    combo(
        "cmbIndex", Part::Mib, V::ListIndex,
        [](Workbench& b) -> const ComboState* { return &b.picker().cmbIndex(); },
        [](Workbench& b, int i) { return b.picker().selectIndex(i); }),
    combo(
        "cmbParam", Part::Mib, V::ItemNumber,
        [](Workbench& b) -> const ComboState* { return &b.picker().cmbParam(); },
        [](Workbench& b, int i) { return b.picker().selectParam(i); }),
    combo(
        "cmbMulti", Part::Mib, V::ItemNumber,
        [](Workbench& b) -> const ComboState* { return &b.watch().cmbMulti(); },
        [](Workbench& b, int i) { return b.watch().selectMulti(i); }),
    // The text alone: the poll period changes only on a click or Enter.
    combo(
        "cmbTime2", Part::Mib, V::Text,
        [](Workbench& b) -> const ComboState* { return &b.watch().cmbTime2(); }, nullptr,
        [](Workbench& b, const std::string& t) { b.watch().setTime2Text(t); }),
    button("btnGetMIB", Part::Mib, V::Click, plain, [](Workbench& b) { b.watch().btnGetMIB_Click(); }),
    button("btnMulti", Part::Mib, V::Click, plain, [](Workbench& b) { b.watch().btnMulti_Click(); }),
    button(
        "btnRepeatMIB", Part::Mib, V::Click, [](Workbench& b) { return b.watch().btnRepeatMIB(); },
        [](Workbench& b) { b.watch().btnRepeatMIB_Click(); }),
    button("btnDelete", Part::Mib, V::Click, plain, [](Workbench& b) { b.watch().btnDelete_Click(); }),
    button("btnClear", Part::Mib, V::Click, plain, [](Workbench& b) { b.watch().btnClear_Click(); }),
    timer("Timer2", Part::Mib, [](Workbench& b) -> const TimerSwitch* { return &b.watch().timer2(); }),

    // The command runner.
    combo(
        "cmbCmd", Part::Runner, V::Text,
        [](Workbench& b) -> const ComboState* { return &b.runner().cmbCmd(); }, nullptr,
        [](Workbench& b, const std::string& t) { b.runner().setCmbCmdText(t); }),
    combo(
        "cmbTime", Part::Runner, V::Text,
        [](Workbench& b) -> const ComboState* { return &b.runner().cmbTime(); }, nullptr,
        [](Workbench& b, const std::string& t) { b.runner().setCmbTimeText(t); }),
    button(
        "btnRun", Part::Runner, V::Click, [](Workbench& b) { return b.runner().btnRun(); },
        [](Workbench& b) { b.runner().btnRun_Click(); }),
    button(
        "btnRepeat", Part::Runner, V::Click, [](Workbench& b) { return b.runner().btnRepeat(); },
        [](Workbench& b) { b.runner().btnRepeat_Click(); }),
    button("btnStop", Part::Runner, std::nullopt, [](Workbench& b) { return b.packet().btnStop(); }),
    timer("Timer1", Part::Runner, [](Workbench& b) -> const TimerSwitch* { return &b.runner().timer1(); }),

    // Reports, the MIB dump scheduler and the test condition.
    combo("cmbReport", Part::Others, std::nullopt,
          [](Workbench& b) -> const ComboState* { return &b.report().cmbReport; }),
    combo("cmbDebugReport", Part::Others, std::nullopt,
          [](Workbench& b) -> const ComboState* { return &b.report().cmbDebugReport; }),
    button("btnCR", Part::Others, std::nullopt, [](Workbench& b) { return b.report().btnCR; }),
    timer("timerCR", Part::Others, [](Workbench& b) -> const TimerSwitch* { return &b.report().timerCR; }),
    combo(
        "cmbDump", Part::Others, V::ItemNumber,
        [](Workbench& b) -> const ComboState* { return &b.dump().cmbDump(); },
        [](Workbench& b, int i) { return b.dump().selectDump(i); }),
    combo(
        "cmbMins", Part::Others, V::Text,
        [](Workbench& b) -> const ComboState* { return &b.dump().cmbMins(); }, nullptr,
        [](Workbench& b, const std::string& t) { b.dump().setMinsText(t); }),
    button(
        "btnRepeatDump", Part::Others, V::Click, [](Workbench& b) { return b.dump().btnRepeatDump(); },
        [](Workbench& b) { b.dump().btnRepeatDump_Click(); }),
    timer("Timer3", Part::Others, [](Workbench& b) -> const TimerSwitch* { return &b.dump().timer3(); }),
    combo("cmbSim", Part::Others, std::nullopt,
          [](Workbench& b) -> const ComboState* { return &b.lineSim().cmbSim; }),
    combo("cmbDistance", Part::Others, std::nullopt,
          [](Workbench& b) -> const ComboState* { return &b.lineSim().cmbDistance; }),
    button("btnSetupNoise", Part::Others, std::nullopt,
           [](Workbench& b) { return b.noise().btnSetupNoise(); }),

    // The profile manager.
    combo("cmbUserProf", Part::Profiles, std::nullopt,
          [](Workbench& b) -> const ComboState* { return &b.profiles().cmbUserProf; }),
    combo("cmbProfAction", Part::Profiles, std::nullopt,
          [](Workbench& b) -> const ComboState* { return &b.profiles().cmbProfAction; }),
    combo("cmbSysProfile", Part::Profiles, std::nullopt,
          [](Workbench& b) -> const ComboState* { return &b.profiles().cmbSysProfile; }),
    combo("cmbConfQuick", Part::Profiles, std::nullopt,
          [](Workbench& b) -> const ComboState* { return &b.profiles().cmbConfQuick; }),
    combo("cmbINPDs", Part::Profiles, std::nullopt,
          [](Workbench& b) -> const ComboState* { return &b.profiles().cmbINPDs; }),
    combo("cmbINPUs", Part::Profiles, std::nullopt,
          [](Workbench& b) -> const ComboState* { return &b.profiles().cmbINPUs; }),
    combo("cmbStdProfile", Part::Profiles, std::nullopt,
          [](Workbench& b) -> const ComboState* { return &b.profiles().cmbStdProfile; }),
    combo("cmbAnnex", Part::Profiles, std::nullopt,
          [](Workbench& b) -> const ComboState* { return &b.profiles().cmbAnnex; }),
    combo("cmbRDesignator", Part::Profiles, std::nullopt,
          [](Workbench& b) -> const ComboState* { return &b.profiles().cmbRDesignator; }),
    combo("cmbODesignator", Part::Profiles, std::nullopt,
          [](Workbench& b) -> const ComboState* { return &b.profiles().cmbODesignator; }),
    combo("cmbBp", Part::Profiles, std::nullopt,
          [](Workbench& b) -> const ComboState* { return &b.profiles().cmbBp; }),
};

}  // namespace

// The span views the static array, so it stays valid for the whole program and lists rows in table
// order.
std::span<const WorkbenchControl> workbenchControls() {
    return kControls;
}

// Exact, case-sensitive match on the row name; the first matching row wins, and an unknown name
// gives null.
const WorkbenchControl* findWorkbenchControl(std::string_view name) {
    for (const WorkbenchControl& c : kControls) {
        if (name == c.name) {
            return &c;
        }
    }
    return nullptr;
}

// Skips rows without a script value, then compares the word as given with the row name passed
// through lowerAscii; the word itself is not lowered here, so the caller must pass it in that
// form. Returns null when no scriptable row matches.
const WorkbenchControl* findScriptControl(std::string_view word) {
    for (const WorkbenchControl& c : kControls) {
        if (c.script && word == lowerAscii(c.name)) {
            return &c;
        }
    }
    return nullptr;
}

}  // namespace qdesk
