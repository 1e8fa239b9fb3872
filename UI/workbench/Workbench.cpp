#include "UI/workbench/Workbench.h"

#include "UI/core/binding/QuelbrinFxLibrary.h"
#include "UI/core/tools/TesterControl.h"
#include "UI/workbench/gear/QtNoiseGenSocket.h"
#include "UI/workbench/gear/TermiosLineSimPort.h"

namespace qdesk {
namespace {

template <typename T>
T& given(T* option, const std::unique_ptr<T>& own) {
    return option != nullptr ? *option : *own;
}

template <typename T, typename Make>
std::unique_ptr<T> ownUnless(const void* option, Make make) {
    return option != nullptr ? nullptr : make();
}

}  // namespace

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
              return RunPacketTest(m_module.ctx, given(m_options.fx, m_ownFx), count, len, rate, 0);
          },
          [this](const std::string& line) { addHistory(line); }),
      m_services({.module = module,
                  .connection = connection,
                  .watch = m_watch,
                  .reportLines = m_reportLines,
                  .report = m_report,  // made below, reached only from handlers
                  .comm1 = given(options.comm1, m_ownComm1),
                  .gear = options.gearTiming,
                  .noise = m_noise,
                  .comm2 = given(options.comm2, m_ownComm2),
                  .fx = given(options.fx, m_ownFx),
                  .packet = m_packet,
                  .analysis = m_analysis,
                  .numericTool = given(options.numericTool, m_ownNumeric),
                  .launcher = launcher,
                  .runner = m_runner}),  // made next, reached only from handlers
      m_runner(module, connection.fwInfo, *this, m_services, options.runnerTiming),
      m_cmdList(module, m_runner),
      m_narrative(module, m_reportLines, connection.fwInfo),
      m_report(module.ctx, m_reportLines, m_narrative, m_services),
      m_profile(module, m_services) {
    // The sweep of the line simulator ends when the window goes.
    m_lineSim.shouldStop = [this] { return m_closing; };
}

Workbench::~Workbench() = default;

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

std::string Workbench::distanceText() const {
    return m_lineSim.cmbDistanceText;
}

bool Workbench::noiseTicked() const {
    return m_lineSim.chkNoise;
}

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
    return m_lineSim.cmbDistanceItems;
}

void Workbench::selectDistance(int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < m_lineSim.cmbDistanceItems.size()) {
        m_lineSim.cmbDistanceText = m_lineSim.cmbDistanceItems[static_cast<std::size_t>(index)];
        m_display.partChanged(WorkbenchPart::Others);
    }
}

std::string Workbench::simText() const {
    return m_lineSim.cmbSimText;
}

bool Workbench::setupNoiseEnabled() const {
    return m_noise.setupNoiseEnabled();
}

void Workbench::setSetupNoiseEnabled(bool enabled) {
    m_noise.setSetupNoiseEnabled(enabled);
    m_display.partChanged(WorkbenchPart::Others);
}

bool Workbench::selectComboIndex(const std::string& control, int index) {
    bool done = false;
    if (control == "cmbDump") {
        done = m_dump.selectDump(index);
    } else if (control == "cmbMins") {
        done = m_dump.selectMins(index);
    } else if (control == "cmbPort") {
        done = m_picker.selectPort(index);
    } else if (control == "cmbInterval") {
        done = m_picker.selectInterval(index);
    } else if (control == "cmbGroup") {
        done = m_picker.selectGroup(index);
    } else if (control == "cmbTable") {
        done = m_picker.selectTable(index);
    } else if (control == "cmbIndex") {
        done = m_picker.selectIndex(index);
    } else if (control == "cmbParam") {
        done = m_picker.selectParam(index);
    } else if (control == "cmbMulti") {
        done = m_watch.selectMulti(index);
    } else if (control == "cmbTime2") {
        done = m_watch.selectTime2(index);
    }
    m_display.partChanged(WorkbenchPart::All);
    return done;
}

bool Workbench::setComboText(const std::string& control, const std::string& text) {
    bool done = true;
    if (control == "cmbMins") {
        m_dump.setMinsText(text);
    } else if (control == "cmbDump") {
        m_dump.setDumpText(text);
    } else if (control == "cmbTime2") {
        m_watch.setTime2Text(text);
    } else if (control == "cmbMulti") {
        m_watch.setMultiText(text);
    } else if (control == "cmbInterval") {
        m_picker.setIntervalText(text);
    } else if (control == "cmbCmd") {
        m_runner.setCmbCmdText(text);
    } else if (control == "cmbTime") {
        m_runner.setCmbTimeText(text);
    } else {
        done = false;
    }
    m_display.partChanged(WorkbenchPart::All);
    return done;
}

bool Workbench::clickButton(const std::string& control) {
    // Errors go to the command that pressed the button, which shows them.
    bool done = true;
    if (control == "btnRepeatDump") {
        m_dump.btnRepeatDump_Click();
    } else if (control == "btnMulti") {
        m_watch.btnMulti_Click();
    } else if (control == "btnRepeatMIB") {
        m_watch.btnRepeatMIB_Click();
    } else if (control == "btnGetMIB") {
        m_watch.btnGetMIB_Click();
    } else if (control == "btnDelete") {
        m_watch.btnDelete_Click();
    } else if (control == "btnClear") {
        m_watch.btnClear_Click();
    } else if (control == "btnRun") {
        m_runner.btnRun_Click();
    } else if (control == "btnRepeat") {
        m_runner.btnRepeat_Click();
    } else {
        done = false;
    }
    m_display.partChanged(WorkbenchPart::All);
    return done;
}

}  // namespace qdesk
