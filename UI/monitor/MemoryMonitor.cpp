// The memory monitor's actions over its pieces, and the state the window
// used to keep beside its controls.

#include "UI/monitor/MemoryMonitor.h"

#include "UI/core/vars/VarAccess.h"
#include "UI/monitor/MonitorMaps.h"

#include <exception>

namespace qdesk {

// Coordinates the memory monitor's parts: the group picker, the row table, the change log, the
// poller that fills rows and log from the connection's firmware and link state, and the writer
// that changes variables. Each action updates the settings or one part, then tells the MonitorView
// what changed (groupsChanged, destChanged, sourceChanged, logChanged or pollChanged) so the
// window can redraw only that part. Polling runs between two startOrStop calls, and only while
// connected, while the view's read timer runs and before close. m_selVar, set by loadRow or
// details, is the variable that setVariable and plotHistory act on.
MemoryMonitor::MemoryMonitor(DeskModule& module, DeskConnection& connection, ProgramLauncher& launcher,
                             MonitorView& view)
    : m_module(module),
      m_connection(connection),
      m_view(view),
      m_picker(module),
      m_poll(module, m_rows, m_log, connection.fwInfo, connection.linkState, *this),
      m_writer(module, launcher) {}

void MemoryMonitor::open() {
    SysSetting& s = m_module.ctx.settings();
    // Opening marks the link stopped, refills the group lists and sets display mode 1, window slot
    // 3 as open, no focused row and write mode 2.
    m_connection.linkState.iState = kLinkStopped;
    m_picker.RefreshGroupCombos();
    m_view.groupsChanged();
    s.iVarDisp = 1;
    s.bFormOpen[3] = true;
    m_rows.iFocusRow = -1;
    m_writeMode = 2;
}

void MemoryMonitor::close() {
    // close and shown toggle m_closing, which pollEnabled reads, so a pass that is due stops once
    // closing begins.
    m_closing = true;
    m_module.ctx.settings().bFormOpen[3] = false;
}

void MemoryMonitor::shown() {
    m_closing = false;
    m_module.ctx.settings().bFormOpen[3] = true;
}

bool MemoryMonitor::pollEnabled() const {
    return m_view.readTimerRunning() && !m_closing;
}

std::string MemoryMonitor::startOrStop() {
    if (!m_module.ctx.settings().bConnected) {
        // Without a connection, neither start nor stop happens, and the text is returned for the
        // caller to show.
        return "Please connect first";
    }
    // The first call clears the log and starts polling; the next call stops it.
    if (!m_started) {
        m_log.clear();
        m_view.logChanged();
        m_started = true;
        m_view.pollChanged();
        return {};
    }
    stop();
    return {};
}

void MemoryMonitor::stop() {
    m_connection.linkState.iState = kLinkStopped;
    m_started = false;
    m_view.pollChanged();
}

PassOutcome MemoryMonitor::pollPass(const PollOptions& options) {
    return m_poll.runPass(options);
}

RowBuildResult MemoryMonitor::buildRows(RowBuildInput in) {
    // The caller's display mode is overridden by the stored setting, and any focused row is
    // cleared because rows are rebuilt.
    in.varDisp = m_module.ctx.settings().iVarDisp;
    m_rows.iFocusRow = -1;
    return m_rows.build(m_module.Vars, in);
}

void MemoryMonitor::enterRow(int i) {
    m_rows.iFocusRow = i;
}

void MemoryMonitor::leaveRow(int i, const std::string& typed) {
    m_rows.iFocusRow = -1;
    // Leaving a row whose typed text differs from its shown text clears the row's value.
    if (m_rows.hasRow(i) && typed != m_rows.text(i)) {
        m_rows.clearValue(i);
    }
}

RowWrite MemoryMonitor::writeRow(int i, const std::string& typed) {
    if (!m_rows.hasRow(i)) {
        // A missing row returns NotNumeric, which the caller treats as nothing written.
        return RowWrite::NotNumeric;  // nothing written, nothing to say
    }
    RowWrite result = RowWrite::Problem;
    try {
        result = m_writer.writeRowValue(m_rows.row(i).key, typed);
    } catch (const std::exception&) {
        // Whatever kept the word from the box says the same to the operator.
        result = RowWrite::Problem;
    }
    // Only a successful write clears the row's value.
    if (result == RowWrite::Written) {
        m_rows.clearValue(i);
    }
    return result;
}

bool MemoryMonitor::loadRow(int i, const EditorFields& current, RowLoad& out) {
    if (!m_rows.hasRow(i)) {
        return false;
    }
    const std::string key = m_rows.row(i).key;
    // The writer edits a copy of the current fields. m_selVar changes only when loading succeeds.
    out.fields = current;
    if (!m_writer.loadRow(key, out.fields, out.info, out.group)) {
        return false;
    }
    m_selVar = key;
    return true;
}

std::string MemoryMonitor::loadMap(const std::string& text, bool officeSide) {
    // Polling is stopped before a new map replaces the variables.
    if (m_module.ctx.settings().bConnected && m_started) {
        stop();
    }
    std::string message = loadMonitorMap(m_module, text, officeSide);
    // A non-empty message means the map was refused, and the groups are not refreshed.
    if (!message.empty()) {
        return message;
    }
    m_picker.RefreshGroupCombos();
    m_view.groupsChanged();
    return {};
}

const std::string& MemoryMonitor::currentMap() const {
    const SysSetting& s = m_module.ctx.settings();
    // bUseMap1 chooses which of the two stored map names is current.
    return s.bUseMap1 ? s.strMap1 : s.strMap2;
}

std::vector<std::string> MemoryMonitor::mapFilesBeside(const std::string& path) const {
    return LoadVersionByDir(m_module.ctx, path);
}

void MemoryMonitor::viewGroup(const std::string& view, const std::string& filter) {
    m_picker.viewGroup(view, filter);
    m_view.sourceChanged();
}

void MemoryMonitor::moveTo(const std::vector<std::string>& names) {
    m_picker.moveTo(names);
    m_view.destChanged();
}

void MemoryMonitor::moveAllTo() {
    m_picker.moveAllTo();
    m_view.destChanged();
}

void MemoryMonitor::removeFrom(const std::vector<std::string>& names) {
    m_picker.removeFrom(names);
    m_view.destChanged();
}

void MemoryMonitor::clearDest() {
    m_picker.clearDest();
    m_view.destChanged();
}

void MemoryMonitor::setSortMode(const std::string& modeText) {
    m_picker.setSortMode(modeText);
    m_view.destChanged();
}

std::string MemoryMonitor::setupGroup(const std::string& name, bool& added) {
    // added is reset first, so it is false unless SetupGroup sets it.
    added = false;
    return m_picker.SetupGroup(name, added);
}

void MemoryMonitor::resetGroup() {
    m_picker.ResetGroup();
    m_view.groupsChanged();
}

void MemoryMonitor::loadGroup(const std::string& path) {
    // The view is told only when LoadGroup reports success.
    if (m_picker.LoadGroup(path)) {
        m_view.groupsChanged();
    }
}

void MemoryMonitor::setUnitGroup(const std::string& variable, const std::string& group) {
    m_picker.setUnitGroup(variable, group);
}

const clsVar* MemoryMonitor::details(const std::string& name, bool fromSource) {
    const clsVar* v = m_module.Vars.vars.find(name);
    // Only a lookup from the source list selects the variable; a miss returns null and leaves the
    // selection unchanged.
    if (v != nullptr && fromSource) {
        m_selVar = name;
    }
    return v;
}

void MemoryMonitor::setShowLog(const std::string& source, const std::string& dest, const std::string& addr,
                               bool on) {
    const std::int16_t value = on ? 1 : 0;
    clsVar* src = m_module.Vars.vars.find(source);
    if (src == nullptr) {
        return;
    }
    // Each flag changes only on a variable whose address equals addr; an empty dest skips the
    // second variable.
    if (src->addr == addr) {
        src->showlog = value;
    }
    clsVar* destVar = dest.empty() ? nullptr : m_module.Vars.vars.find(dest);
    if (destVar != nullptr && destVar->addr == addr) {
        destVar->showlog = value;
    }
}

WriteOutcome MemoryMonitor::write(int mode, EditorFields& f, int port, const std::string& variable) {
    WriteOutcome outcome = m_writer.Write(mode, f, port, variable);
    // The mode is remembered only when the write was applied with no message.
    if (outcome.message.empty() && outcome.applied) {
        m_writeMode = mode;
    }
    return outcome;
}

bool MemoryMonitor::setVariable(const EditorFields& f) {
    // Without a variable selected through loadRow or details, nothing is set and false is
    // returned.
    if (m_selVar.empty()) {
        return false;
    }
    m_writer.SetVariable(m_selVar, f);
    return true;
}

std::string MemoryMonitor::dumpMemory(const std::string& variable, const std::string& count, bool selected) {
    return m_writer.DumpMemory(variable, count, selected);
}

std::string MemoryMonitor::plotHistory(const std::string& plotTypeText) {
    return m_writer.PlotHistory(m_selVar, plotTypeText);
}

void MemoryMonitor::modemAction(int port, const std::string& choiceText) {
    if (!m_module.ctx.settings().bConnected) {
        return;
    }
    // The number before the dash picks the action: "1-..." disconnects and "2-..." retrains. Any
    // other choice sends nothing.
    const std::string n = choiceText.substr(0, choiceText.find('-'));
    const char* action = n == "1" ? "disconnect" : (n == "2" ? "soft_retrain" : "");
    if (*action != '\0') {
        ModemAction(m_module, port, action);
    }
}

void MemoryMonitor::clearLog() {
    m_log.clear();
    m_view.logChanged();
}

void MemoryMonitor::selectTick(std::int32_t tick) {
    const int line = m_log.lineForTick(static_cast<std::uint32_t>(tick));
    // A tick with no log line (line below 0) leaves the selection and the view unchanged.
    if (line < 0) {
        return;
    }
    m_log.select(line);
    m_view.logChanged();
}

void MemoryMonitor::setPort(int port) {
    m_module.ctx.settings().iPort = port;
}

void MemoryMonitor::setVarDisp(int varDisp) {
    m_module.ctx.settings().iVarDisp = varDisp;
}

void MemoryMonitor::chooseRateSpec(int n) {
    SysSetting& s = m_module.ctx.settings();
    // Copies entry n of the downstream and upstream rate tables into the current spec.
    s.iSpecDs = s.iRateDs[static_cast<std::size_t>(n)];
    s.iSpecUs = s.iRateUs[static_cast<std::size_t>(n)];
}

bool MemoryMonitor::logPanelShown() const {
    return m_module.ctx.settings().bShowLog;
}

void MemoryMonitor::setLogPanelShown(bool shown) {
    m_module.ctx.settings().bShowLog = shown;
}

}  // namespace qdesk
