#include "UI/workbench/runner/CommandRunner.h"
#include "UI/core/base/DeskFolder.h"

#include "UI/core/base/Conversions.h"
#include "UI/core/base/DeskLogs.h"
#include "UI/core/base/FileCase.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/core/tools/NumericTool.h"
#include "UI/workbench/runner/CommandLine.h"

#include <algorithm>

#include <sys/stat.h>

namespace qdesk {

namespace {

// Where a run form ("run ", "loop ", "linesim ") begins in a line: at its
// start or after a blank, so "setuplinesim 2 1500" is not the linesim form.
std::size_t findForm(const std::string& line, std::string_view form) {
    for (std::size_t at = line.find(form); at != std::string::npos; at = line.find(form, at + 1)) {
        if (at == 0 || line[at - 1] == ' ') {
            return at;
        }
    }
    return std::string::npos;
}

// The path with every part found whatever its case, its folders as well as
// the file (findFileAnyCase matches one part in the folder found so far).
// A path that exists as written is taken as it is.
std::string findPathAnyCase(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::lstat(throughHeldFolder(path).c_str(), &st) == 0) {
        return path;
    }
    std::string found = path[0] == '/' ? "/" : "";
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty()) {
            found = findFileAnyCase(found.empty() || found.back() == '/' ? found + part : found + "/" + part);
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return found;
}

}  // namespace

CommandRunner::CommandRunner(DeskModule& module, FwInfo& fwInfo, WorkbenchView& view,
                             RunnerServices& services, RunnerTiming timing)
    : m_module(module), m_fwInfo(fwInfo), m_view(view), m_services(services), m_timing(timing) {
    m_time.items = cmbTimeItems();
    m_time.text = "60";
}

CommandRunner::StoppableWait::StoppableWait(CommandRunner& r, bool interruptsTool)
    : m_r(r), m_interruptsTool(interruptsTool) {
    ++m_r.m_depth;
    if (m_interruptsTool) {
        ++m_r.m_toolWaits;
    }
    if (!m_r.showsStop()) {
        m_showsStop = true;
        ++m_r.m_waitsShowingStop;
        m_r.changed();
    }
}

CommandRunner::StoppableWait::~StoppableWait() {
    if (m_interruptsTool) {
        --m_r.m_toolWaits;
    }
    if (m_showsStop) {
        --m_r.m_waitsShowingStop;
        m_r.changed();
    }
    m_r.leave();
}

CommandRunner::RunUnderWay::RunUnderWay(CommandRunner& r, std::string key, const std::string& shownName)
    : m_r(r) {
    if (std::find(m_r.m_runsUnderWay.begin(), m_r.m_runsUnderWay.end(), key) != m_r.m_runsUnderWay.end()) {
        m_refused = true;
        m_r.ctx().prompter().message(shownName + " is running already; it is not started inside itself");
        return;
    }
    m_r.m_runsUnderWay.push_back(std::move(key));
}

CommandRunner::RunUnderWay::~RunUnderWay() {
    if (!m_refused) {
        m_r.m_runsUnderWay.pop_back();
    }
}

void CommandRunner::leave() {
    if (--m_depth == 0 && m_state.bStopRun) {
        finishStop();
    }
}

void CommandRunner::requestStop() {
    if (!m_state.bStopRun) {
        m_state.bStopRun = true;
        m_stoppedAt = placeText();
    }
    if (m_toolWaits > 0 && m_services.InterruptTool()) {
        m_toolEnded = true;
    }
    m_lastStopTickMs = ctx().clock().tickMs();
}

void CommandRunner::finishStop() {
    m_state.bStopRun = false;
    // A tool ended takes its workspace with it: a later command that reads a
    // variable of an earlier one fails, and the operator should know why.
    m_view.addHistory("Run stopped at " + m_stoppedAt + "; nothing after it was run" +
                      (m_toolEnded ? std::string("; ") + kNumericToolEndedNote : std::string()));
    m_stoppedAt.clear();
    m_toolEnded = false;
    m_lastStopTickMs = ctx().clock().tickMs();
    changed();
}

// "\"sleep 30\", line 2 of script /x/a.txt, pass 1 of loop 3 a.txt", innermost
// first; "its start" before any line or pass.
std::string CommandRunner::placeText() const {
    std::string text = m_currentLine.empty() ? std::string() : "\"" + m_currentLine + "\"";
    for (auto place = m_places.rbegin(); place != m_places.rend(); ++place) {
        text += text.empty() ? "" : ", ";
        if (place->line > 0) {
            text += "line " + std::to_string(place->line) + " of ";
        }
        text += place->what;
    }
    return text.empty() ? "its start" : text;
}

const std::string& CommandRunner::btnRunCaption() const {
    static const std::string run = "Run";
    static const std::string stop = "Stop";
    return showsStop() ? stop : run;
}

const std::vector<std::string>& CommandRunner::cmbTimeItems() {
    static const std::vector<std::string> items{"1", "5", "15", "30", "60", "300", "600", "1800", "3600"};
    return items;
}

void CommandRunner::setCmbCmdItems(std::vector<std::string> items) {
    m_cmd.items = std::move(items);
    changed();
}

void CommandRunner::setCmbCmdText(std::string text) {
    m_cmd.text = std::move(text);
    changed();
}

void CommandRunner::setCmbTimeText(std::string text) {
    m_time.text = std::move(text);
    changed();
}

void CommandRunner::changed() {
    m_view.runnerStateChanged();
}

bool CommandRunner::pumpEvents() {
    ctx().events().processEvents();
    return m_closing;
}

std::string CommandRunner::programPath(const std::string& name) const {
    const bool absolute = (!name.empty() && (name[0] == '/' || name[0] == '\\')) ||
                          (name.size() >= 2 && name[1] == ':');
    // Lines are lower-cased before they run: the file meant is found
    // whatever the case of its name and of its folders' names.
    return findPathAnyCase(absolute ? m_module.ctx.localPath(name)
                                    : m_module.ctx.localPath(m_module.ctx.programFile(name)));
}

void CommandRunner::cmbCmd_KeyPress(int keyAscii) {
    if (keyAscii == 13) {
        btnRun_Click();
    }
}

void CommandRunner::btnRun_MouseClick() {
    // A double click on "Stop" must not start the line anew (a power cycle,
    // writes, a sweep all over again): its second click comes when Run reads
    // "Run" once more.
    if (!showsStop() && m_lastStopTickMs) {
        const std::uint64_t now = ctx().clock().tickMs();
        const auto intervalMs = static_cast<std::uint64_t>(std::max(m_view.doubleClickIntervalMs(), 0));
        if (now >= *m_lastStopTickMs && now - *m_lastStopTickMs < intervalMs) {
            return;
        }
    }
    btnRun_Click();
}

void CommandRunner::btnRun_Click() {
    DepthGuard depth(*this);
    // While a stopped run is still ending, a click only repeats the request.
    if (showsStop() || m_state.bStopRun) {
        requestStop();
        return;
    }
    const std::string line = trimBlanks(m_cmd.text);
    if (line.empty()) {
        return;
    }
    // Every way of clicking Run comes here, a click from within the line
    // itself (uiaction btnrun) too: the line would run itself without end.
    const RunUnderWay running(*this, "line\n" + line, "Command line(" + line + ")");
    if (running.refused()) {
        return;
    }
    m_view.addHistory("Run Command: " + m_cmd.text);
    ++m_state.nRunCount;
    std::string argument;
    try {
        const std::size_t runAt = findForm(line, "run ");
        if (runAt != std::string::npos) {
            argument = trimBlanks(line.substr(runAt + 4));
        }
        runForms(line);
    } catch (const std::exception&) {
        showScriptFailure(argument);
        return;
    }
    if (std::find(m_cmd.items.begin(), m_cmd.items.end(), line) == m_cmd.items.end()) {
        m_cmd.items.push_back(line);
        changed();
    }
    m_services.ShowCaption("", false);
}

void CommandRunner::runForms(const std::string& line) {
    const std::size_t runAt = findForm(line, "run ");
    const std::size_t loopAt = findForm(line, "loop ");
    const std::size_t simAt = findForm(line, "linesim ");
    if (runAt == std::string::npos && loopAt == std::string::npos && simAt == std::string::npos) {
        CmdRun(line);
        return;
    }
    if (runAt != std::string::npos) {
        ScriptRun(trimBlanks(line.substr(runAt + 4)));
    }
    // A stop (or the close) during the run form ends the line's later forms too.
    if (loopAt != std::string::npos && !stopRequested()) {
        runLoop(line.substr(loopAt + 5));
    }
    if (simAt != std::string::npos && !stopRequested()) {
        runLineSim(line.substr(simAt + 8));
    }
}

void CommandRunner::showScriptFailure(const std::string& argument) {
    ctx().settings().bScriptRun = false;
    ctx().prompter().message("Processing " + argument + " have problem");
}

void CommandRunner::runLoop(const std::string& rest) {
    m_state.testLogDir.Mode = 1;
    m_state.testLogDir.Counter = 0;
    const FormShowsStop form(*this);
    const std::string w1 = GetField(rest, " ", 1);
    const std::string w2 = GetField(rest, " ", 2);
    if (isNumericText(w1)) {
        const std::int32_t times = ToLong(w1);
        for (std::int32_t i = 0; i < times; ++i) {
            pumpEvents();
            if (stopRequested()) {
                return;
            }
            const PlaceGuard place(*this, "pass " + std::to_string(i + 1) + " of loop " + trimBlanks(rest));
            m_state.testLogDir.Counter = i;
            ScriptRun(w2);
        }
        return;
    }
    const std::vector<std::string> ports = m_view.portItems();
    for (std::size_t i = 0; i < ports.size(); ++i) {
        pumpEvents();
        if (stopRequested()) {
            return;
        }
        const PlaceGuard place(*this, "port " + ports[i] + " of loop " + trimBlanks(rest));
        m_view.selectPort(static_cast<int>(i));
        ScriptRun(w1);
    }
}

void CommandRunner::btnRepeat_Click() {
    DepthGuard depth(*this);
    AppContext& c = ctx();
    if (!c.settings().bConnected) {
        c.prompter().message("Please connect first");
        stopRepeat();
        return;
    }
    if (m_btnRepeat.caption != "Repeat") {
        stopRepeat();
        return;
    }
    const Converted<std::int32_t> period = tryToLong(m_time.text);
    if (!period.ok()) {
        c.prompter().message("Repeat period (" + m_time.text + ") must be a number of seconds");
        return;
    }
    m_state.nRunCount = 0;
    m_state.iRepeatLeft = period.value;
    m_state.iRepeatPeriod = period.value;
    try {
        SetupDumpParByUI();
    } catch (const DeskError& e) {
        c.prompter().message("Can't create the test log folder " + m_state.testLogDir.currentDir() + ": " +
                             e.description());
        return;
    }
    m_state.testLogDir.Mode = 2;
    m_state.testLogDir.Counter = 0;
    m_timer1.enabled = true;
    m_btnRepeat.caption = "Stop";
    changed();
}

void CommandRunner::stopRepeat() {
    m_timer1.enabled = false;
    m_btnRepeat.caption = "Repeat";
    changed();
}

void CommandRunner::Timer1_Timer() {
    if (!m_timer1.enabled || m_closing) {
        return;
    }
    DepthGuard depth(*this);
    if (m_state.iRepeatLeft == m_state.iRepeatPeriod) {
        if (m_depth > 1 && m_formsRunning == 0) {
            // The previous run still waits inside its commands; starting the
            // line again inside it would stack runs without end, and a plain
            // wait's "Stop" is the operator's to click. (While a loop or
            // linesim form runs, the click below only asks it to stop; a
            // wait inside a form leaves the form's "Stop" as it is.)
            m_view.addHistory("Repeat: the previous run is still busy, this run is skipped");
        } else {
            const std::string dir = m_state.testLogDir.currentDir();
            try {
                CreateDirTree(ctx(), dir);
            } catch (const DeskError& e) {
                // Unattended: stop the repeat once rather than fail every tick.
                m_timer1.enabled = false;
                m_btnRepeat.caption = "Repeat";
                changed();
                ctx().prompter().message("Can't create the test log folder " + dir + ": " + e.description() +
                                         "; the repeat is stopped");
                return;
            }
            btnRun_Click();
            ++m_state.testLogDir.Counter;
        }
    }
    --m_state.iRepeatLeft;
    if (m_state.iRepeatLeft <= 0) {
        m_state.iRepeatLeft = m_state.iRepeatPeriod;
    }
}

void CommandRunner::SetupDumpParByUI() {
    const std::string path = m_view.logPath();
    TestLogDir& dir = m_state.testLogDir;
    dir.BasePath = path.empty() ? ctx().programFolder() : path;
    dir.SubPath = testLogSubPath(m_view.otTicked(), m_view.noiseTicked());
    const std::string distance = m_view.distanceText();
    if (isNumericText(distance)) {
        dir.Counter = ToLong(distance);
    }
    CreateDirTree(ctx(), dir.currentDir());
}

}  // namespace qdesk
