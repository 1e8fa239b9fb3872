#pragma once
// Workbench: the line-status and MIB workbench without its window. It owns
// every piece the workbench window shows: the pickers (MibPicker), the watch
// list (MibWatch), the dumps (MibDump), the command runner and its list, the
// report lines, frame and narrative, the line simulator, noise generator,
// packet checks and analysis tools, the profile manager, the procedures they
// call across each other (WorkbenchServices) and the one history list. It is
// the watch list's host and the runner's view, so a runner or watch-list
// behaviour lives here and in the piece, never in the window.
//
// The window is a WorkbenchDisplay: it forwards its controls' events to the
// pieces (reached through the accessors below), and the workbench tells it
// when pieces changed outside a handler, when the history grows or empties,
// and asks it for the few things only widgets know (the test condition
// frame's ticks and texts, the port list, the double-click interval).
//
// Load runs when the window has made its controls; SysSetting.bFormOpen[6]
// is true only between a load that succeeded and unload. After unload the
// runner and the line simulator's sweep see the closing flag.
// User-interface thread only.

#include "UI/core/base/ProgramLauncher.h"
#include "UI/core/desk/DeskConnection.h"
#include "UI/core/report/ReportLines.h"
#include "UI/core/tools/AnalysisTools.h"
#include "UI/workbench/WorkbenchDisplay.h"
#include "UI/workbench/WorkbenchOptions.h"
#include "UI/workbench/WorkbenchServices.h"
#include "UI/workbench/gear/LineSimFrame.h"
#include "UI/workbench/gear/NoiseGenerator.h"
#include "UI/workbench/gear/PacketCheck.h"
#include "UI/workbench/mib/MibDump.h"
#include "UI/workbench/mib/MibPicker.h"
#include "UI/workbench/mib/MibWatch.h"
#include "UI/workbench/profile/ProfileManager.h"
#include "UI/workbench/report/ReportFrame.h"
#include "UI/workbench/report/WorkbenchNarrative.h"
#include "UI/workbench/runner/CommandList.h"
#include "UI/workbench/runner/CommandRunner.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qdesk {

class Workbench final : private MibWorkbenchHost, private WorkbenchView {
public:
    Workbench(DeskModule& module, DeskConnection& connection, ProgramLauncher& launcher,
              WorkbenchOptions options, WorkbenchDisplay& display);
    ~Workbench() override;
    Workbench(const Workbench&) = delete;
    Workbench& operator=(const Workbench&) = delete;

    // The pieces' loads in order; the first error ends it and is thrown.
    void load();
    // The window goes: the runner and sweeps end, bFormOpen[6] is false.
    void unload();
    bool closing() const { return m_closing; }

    // Refills the port picker from the display's port list.
    void FillPortList();
    // The main window emptied lstHis directly: the history follows.
    void historyListCleared() { m_history.clear(); }
    const std::vector<std::string>& history() const override { return m_history; }

    // The uiaction command's reach into the controls, by the control table
    // (WorkbenchControls): the row a word names, and its actions by name;
    // false when the control is unknown, has no such action or the index
    // is outside its list.
    std::optional<ScriptControl> scriptControl(const std::string& word) const override;
    bool selectComboIndex(const std::string& control, int index) override;
    bool setComboText(const std::string& control, const std::string& text) override;
    bool clickButton(const std::string& control) override;

    MibPicker& picker() { return m_picker; }
    MibWatch& watch() { return m_watch; }
    MibDump& dump() { return m_dump; }
    CommandRunner& runner() { return m_runner; }
    CommandList& commandList() { return m_cmdList; }
    ReportFrame& report() { return m_report; }
    ReportLines& reportLines() { return m_reportLines; }
    ProfileManager& profiles() { return m_profile; }
    LineSimFrame& lineSim() { return m_lineSim; }
    NoiseGenerator& noise() { return m_noise; }
    PacketCheck& packet() { return m_packet; }
    WorkbenchServices& services() { return m_services; }

private:
    // MibWorkbenchHost
    void ShowCaption(const std::string& text, bool bLog) override;
    std::string distanceText() const override;
    bool noiseTicked() const override;
    void clearHistory() override;
    // WorkbenchView
    void runnerStateChanged() override;
    std::vector<std::string> portItems() const override;
    std::string portText() const override;
    void selectPort(int index) override;
    void addHistory(const std::string& text) override;
    int doubleClickIntervalMs() const override;
    void setNoiseTicked(bool ticked) override;
    bool otTicked() const override;
    bool disableLoopTicked() const override;
    std::string logPath() const override;
    std::string memo() const override;
    std::vector<std::string> distanceItems() const override;
    void selectDistance(int index) override;
    std::string simText() const override;
    bool setupNoiseEnabled() const override;
    void setSetupNoiseEnabled(bool enabled) override;

    DeskModule& m_module;
    DeskConnection& m_connection;
    WorkbenchOptions m_options;
    WorkbenchDisplay& m_display;

    // Real pieces used when the options give none.
    std::unique_ptr<FxApi> m_ownFx;
    std::unique_ptr<LineSimPort> m_ownComm1;
    std::unique_ptr<LabSerialPort> m_ownComm2;
    std::unique_ptr<NoiseGenSocket> m_ownWinsock;
    std::unique_ptr<NumericTool> m_ownNumeric;

    ReportLines m_reportLines;
    MibPicker m_picker;
    MibWatch m_watch;
    MibDump m_dump;
    NoiseGenerator m_noise;
    LineSimFrame m_lineSim;
    AnalysisTools m_analysis;
    PacketCheck m_packet;
    WorkbenchServices m_services;
    CommandRunner m_runner;
    CommandList m_cmdList;
    WorkbenchNarrative m_narrative;
    ReportFrame m_report;
    ProfileManager m_profile;

    std::vector<std::string> m_history;  // the lines of lstHis, for the history dump
    bool m_closing = false;
};

}  // namespace qdesk
