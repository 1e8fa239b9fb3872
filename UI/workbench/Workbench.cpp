/*
 * Builds and wires the workbench's pieces and implements the two host interfaces they call back
 * through, so the window only forwards events and redraws. The constructor takes each outside
 * device or tool from WorkbenchOptions and makes a real one only when that option pointer is null.
 * It then builds the pieces so each gets references to those built before it. load and unload
 * bracket the window's life and keep bFormOpen[6] and the closing flag in step. Most host methods
 * read or set a piece's control state and then tell the display which part changed; script access
 * goes through the WorkbenchControls table.
 */
#include "UI/workbench/Workbench.h"

#include "UI/core/binding/QuelbrinFxLibrary.h"
#include "UI/core/tools/TesterControl.h"
#include "UI/workbench/WorkbenchControls.h"
#include "UI/workbench/gear/QtNoiseGenSocket.h"
#include "UI/workbench/gear/TermiosLineSimPort.h"

namespace qdesk {
namespace {

// Returns the supplied object when there is one, else the owned fallback; own must come from
// ownUnless on the same option, or a null pointer is dereferenced.
template <typename T>
T& given(T* option, const std::unique_ptr<T>& own) {
    return option != nullptr ? *option : *own;
}

// Calls make only when option is null, so a supplied device is never duplicated and the owning
// pointer stays empty; the option is only tested, hence const void*.
template <typename T, typename Make>
std::unique_ptr<T> ownUnless(const void* option, Make make) {
    return option != nullptr ? nullptr : make();
}

}  // namespace

// Initializers run in the header's member order, which this list matches, so each reference handed
// on (picker to watch, watch to dump, noise generator to line simulator, m_reportLines to the
// services) names a member already built.
Workbench::Workbench(DeskModule& module, DeskConnection& connection, ProgramLauncher& launcher,
                     WorkbenchOptions options, WorkbenchDisplay& display)
    : m_module(module),
      m_connection(connection),
      m_options(options),
      m_display(display),
      m_ownFx(ownUnless<FxApi>(
          options.fx, [&] { return std::make_unique<QuelbrinFxLibrary>(module.ctx.installFolder()); })),
      m_ownComm1(
          ownUnless<LineSimPort>(options.comm1, [] { return std::make_unique<TermiosLineSimPort>(); })),
      m_ownComm2(
          ownUnless<LabSerialPort>(options.comm2, [] { return std::make_unique<TermiosLabSerialPort>(); })),
      m_ownWinsock(
          ownUnless<NoiseGenSocket>(options.winsock, [] { return std::make_unique<QtNoiseGenSocket>(); })),
      m_ownNumeric(ownUnless<NumericTool>(options.numericTool,
                                          [] {
                                              // Without the program's numeric tool there is none:
                                              // its uses fail as a missing tool does.
                                              return std::make_unique<NumericToolSession>(
                                                  [] { return std::string(); });
                                          })),
      m_picker(module),
      m_watch(module, m_picker, *this),
      m_dump(module, m_picker, m_watch, *this),
      m_noise(
          module.ctx, given(options.winsock, m_ownWinsock),
          [this](const std::string& text, bool bLog) { ShowCaption(text, bLog); }, options.gearTiming),
      m_lineSim(module.ctx, given(options.comm1, m_ownComm1), m_noise, options.gearTiming),
      m_analysis(
          module, launcher, given(options.numericTool, m_ownNumeric),
          [this](const std::string& text, bool bLog) { ShowCaption(text, bLog); }, options.analysisTiming),
      m_packet(
          module.ctx, given(options.fx, m_ownFx),
          [this](std::int32_t count, std::int32_t len, std::int32_t rate) {
              // Looks the Fx interface up again through m_options and m_ownFx on each call; both
              // are fixed after construction, so it is the same object m_packet got.
              return RunPacketTest(m_module.ctx, given(m_options.fx, m_ownFx), count, len, rate, 0);
          },
          [this](const std::string& line) { addHistory(line); }),
      m_services({.module = module,
                  .connection = connection,
                  .watch = m_watch,
                  .reportLines = m_reportLines,
                  .comm1 = given(options.comm1, m_ownComm1),
                  .gear = options.gearTiming,
                  .noise = m_noise,
                  .comm2 = given(options.comm2, m_ownComm2),
                  .fx = given(options.fx, m_ownFx),
                  .packet = m_packet,
                  .analysis = m_analysis,
                  .numericTool = given(options.numericTool, m_ownNumeric),
                  .launcher = launcher}),
      m_runner(module, connection.fwInfo, *this, m_services, options.runnerTiming),
      m_cmdList(module, m_runner),
      m_narrative(module, m_reportLines, connection.fwInfo),
      m_report(module.ctx, m_reportLines, m_narrative, m_services),
      m_profile(module, m_services) {
    // The services are built before the runner and report frame, so those two are handed over
    // here, once they exist.
    m_services.attach(m_runner, m_report);
    // The sweep of the line simulator ends when the window goes.
    m_lineSim.shouldStop = [this] { return m_closing; };
}

Workbench::~Workbench() = default;

// bFormOpen[6] stays false while the pieces load and turns true only after the last one; if a load
// throws, the flag stays false and the later loads never run.
void Workbench::load() {
    SysSetting& s = m_module.ctx.settings();
    s.bFormOpen[6] = false;
    m_cmdList.LoadCmdList();
    m_picker.Getnode(m_picker.headerPath());
    m_picker.ShowNode();
    m_report.load();
    m_dump.loadLists();
    m_watch.loadLists();
    m_runner.setCmbTimeText("60");
    m_lineSim.load();
    m_display.showWatchList();
    m_watch.showMIB();
    FillPortList();
    m_profile.load();
    s.bFormOpen[6] = true;
}

// Only raises flags: the line simulator's sweep polls shouldStop and the runner is told, but
// nothing here waits for either to end.
void Workbench::unload() {
    m_closing = true;
    m_runner.setClosing();
    m_module.ctx.settings().bFormOpen[6] = false;
}

void Workbench::FillPortList() {
    m_picker.setPortItems(m_display.portChoices());
    m_display.partChanged(WorkbenchPart::Mib);
}

// MibWorkbenchHost

void Workbench::ShowCaption(const std::string& text, bool bLog) {
    m_connection.ShowCaption(text, bLog);
}

// The watch list and dumps read the line length straight from the simulator's cmbDistance text, so
// they follow whatever the frame or a script last set.
std::string Workbench::distanceText() const {
    return m_lineSim.cmbDistance.text;
}

bool Workbench::noiseTicked() const {
    return m_lineSim.chkNoise;
}

// Tells the display as well, unlike historyListCleared, which is for when the main window has
// already emptied lstHis.
void Workbench::clearHistory() {
    m_history.clear();
    m_display.historyCleared();
}

// WorkbenchView

void Workbench::runnerStateChanged() {
    m_display.partChanged(WorkbenchPart::Runner);
}

std::vector<std::string> Workbench::portItems() const {
    return m_picker.cmbPort().items;
}

std::string Workbench::portText() const {
    return m_picker.cmbPort().text;
}

void Workbench::selectPort(int index) {
    m_picker.selectPort(index);
    m_display.partChanged(WorkbenchPart::Mib);
}

void Workbench::addHistory(const std::string& text) {
    m_history.push_back(text);
    m_display.historyAdded(text);
}

int Workbench::doubleClickIntervalMs() const {
    return m_display.doubleClickIntervalMs();
}

// Goes through chkNoise_Click, so the simulator reacts as to a real click rather than only storing
// the tick.
void Workbench::setNoiseTicked(bool ticked) {
    m_lineSim.chkNoise_Click(ticked);
    m_display.partChanged(WorkbenchPart::Others);
}

bool Workbench::otTicked() const {
    return m_display.otTicked();
}

bool Workbench::disableLoopTicked() const {
    return m_display.disableLoopTicked();
}

std::string Workbench::logPath() const {
    return m_display.logPath();
}

std::string Workbench::memo() const {
    return m_display.memo();
}

std::vector<std::string> Workbench::distanceItems() const {
    return m_lineSim.cmbDistance.items;
}

// Indexes outside the list are ignored with no redraw: with three distances, 2 picks the third
// text while 3 or -1 change nothing.
void Workbench::selectDistance(int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < m_lineSim.cmbDistance.items.size()) {
        m_lineSim.cmbDistance.text = m_lineSim.cmbDistance.items[static_cast<std::size_t>(index)];
        m_display.partChanged(WorkbenchPart::Others);
    }
}

std::string Workbench::simText() const {
    return m_lineSim.cmbSim.text;
}

bool Workbench::setupNoiseEnabled() const {
    return m_noise.setupNoiseEnabled();
}

void Workbench::setSetupNoiseEnabled(bool enabled) {
    m_noise.setSetupNoiseEnabled(enabled);
    m_display.partChanged(WorkbenchPart::Others);
}

std::optional<ScriptControl> Workbench::scriptControl(const std::string& word) const {
    const WorkbenchControl* c = findScriptControl(word);
    if (c == nullptr) {
        return std::nullopt;
    }
    // findScriptControl returns only rows carrying a script value, so *c->script always holds one
    // here.
    return ScriptControl{c->name, *c->script};
}

// A script's reach into the controls goes through the one table: what a
// row does not offer (a click on a combo, a text for a list) is refused.
// Errors go to the command that pressed, which shows them; after each call
// all controls follow.

bool Workbench::selectComboIndex(const std::string& control, int index) {
    // Short-circuits: an unknown name, a row closed to scripts or one without a select action
    // gives false without calling anything; otherwise the select action's own result is returned.
    // The display redraws every part either way.
    const WorkbenchControl* c = findWorkbenchControl(control);
    const bool done = c != nullptr && c->script && c->select != nullptr && c->select(*this, index);
    m_display.partChanged(WorkbenchPart::All);
    return done;
}

bool Workbench::setComboText(const std::string& control, const std::string& text) {
    const WorkbenchControl* c = findWorkbenchControl(control);
    // setText returns nothing, so true means only that the row accepts a text, not that the piece
    // found it valid.
    const bool done = c != nullptr && c->script && c->setText != nullptr;
    if (done) {
        c->setText(*this, text);
    }
    m_display.partChanged(WorkbenchPart::All);
    return done;
}

bool Workbench::clickButton(const std::string& control) {
    const WorkbenchControl* c = findWorkbenchControl(control);
    const bool done = c != nullptr && c->script && c->click != nullptr;
    if (done) {
        c->click(*this);
    }
    m_display.partChanged(WorkbenchPart::All);
    return done;
}

}  // namespace qdesk
