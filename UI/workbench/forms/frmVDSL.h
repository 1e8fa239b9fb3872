#pragma once
// frmVDSL: the line-status and MIB workbench window, "VDSL Status Monitor".
// One tab control MibTab with five tabs: the MIB watch list and pickers;
// the connection report, the MIB dump scheduler and the debug report; the
// command runner; the stability-test conditions; the line profile manager.
//
// The window is thin: the pickers (MibPicker), watch list (MibWatch), dumps
// (MibDump), command runner and list, report frame, line simulator and noise
// generator, packet checks and profile manager hold the state; the window
// forwards its controls' events to them and mirrors their state after each
// handler. It implements the watch list's host and the runner's view, and
// gives the runner, the reports and the profiles the real procedures
// (WorkbenchServices). Its four timers (Timer1 repeat countdown, Timer2
// watch poll, Timer3 dump scheduler, timerCR report lines) are QTimers it
// owns, started only when the pieces ask and stopped when it closes.
//
// Every control and timer carries its system name as objectName (arrays as
// txtConfProf_3). Load runs in the constructor and Unload when it closes;
// SysSetting.bFormOpen[6] is true only between the two. A close while a
// long run is on the stack ends the run first and closes right after.
// User-interface thread only.

#include "UI/core/tools/AnalysisTools.h"
#include "UI/core/desk/DeskConnection.h"
#include "UI/core/binding/FxApi.h"
#include "UI/core/tools/LabSerialPort.h"
#include "UI/core/tools/NumericTool.h"
#include "UI/core/base/ProgramLauncher.h"
#include "UI/core/report/ReportLines.h"
#include "UI/workbench/runner/CommandList.h"
#include "UI/workbench/runner/CommandRunner.h"
#include "UI/workbench/gear/LineSimFrame.h"
#include "UI/workbench/mib/MibDump.h"
#include "UI/workbench/mib/MibPicker.h"
#include "UI/workbench/mib/MibWatch.h"
#include "UI/workbench/gear/NoiseGenerator.h"
#include "UI/workbench/gear/PacketCheck.h"
#include "UI/workbench/profile/ProfileManager.h"
#include "UI/workbench/report/ReportFrame.h"
#include "UI/workbench/report/WorkbenchNarrative.h"
#include "UI/workbench/forms/WorkbenchServices.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QTimer;

namespace qdesk {

class NoiseGenSocket;

// What the program gives by default and tests replace: null pieces are the
// real ones (the tester bridge from the program folder, termios serial
// ports, a Qt socket, no numeric tool).
struct WorkbenchOptions {
    RunnerTiming runnerTiming;
    LabGearTiming gearTiming;
    AnalysisTiming analysisTiming;
    FxApi* fx = nullptr;
    LineSimPort* comm1 = nullptr;
    LabSerialPort* comm2 = nullptr;
    NoiseGenSocket* winsock = nullptr;
    NumericTool* numericTool = nullptr;
};

class frmVDSL final : public QWidget, private MibWorkbenchHost, private WorkbenchView {
public:
    static constexpr int kMarginPx = 20;  // the resize margins mx and my

    frmVDSL(DeskModule& module, DeskConnection& connection, ProgramLauncher& launcher,
            WorkbenchOptions options = {}, QWidget* parent = nullptr);
    ~frmVDSL() override;

    // The preference window refills the port list (only while the window is open).
    void FillPortList();

    MibPicker& picker() { return m_picker; }
    MibWatch& watch() { return m_watch; }
    MibDump& dump() { return m_dump; }
    CommandRunner& runner() { return m_runner; }
    ReportFrame& report() { return m_report; }
    ProfileManager& profiles() { return m_profile; }
    LineSimFrame& lineSim() { return m_lineSim; }
    ReportLines& reportLines() { return m_reportLines; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // MibWorkbenchHost
    void ShowCaption(const std::string& text, bool bLog) override;
    std::string distanceText() const override;
    bool noiseTicked() const override;
    void clearHistory() override;
    const std::vector<std::string>& history() const override { return m_history; }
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
    bool selectComboIndex(const std::string& control, int index) override;
    bool setComboText(const std::string& control, const std::string& text) override;
    bool clickButton(const std::string& control) override;

    // Controls (frmVDSLControls.cpp).
    void createControls();
    void createMibTab(QWidget* page);
    void createReportTab(QWidget* page);
    void createRunnerTab(QWidget* page);
    void createConditionTab(QWidget* page);
    void createProfileTab(QWidget* page);
    void connectMibControls();
    void connectOtherControls();
    void connectProfileControls();
    // Shows or hides a control together with the labels that name it.
    void showWithLabels(QWidget* control, bool shown);

    // Load, Unload, Resize.
    void formLoad();
    void formUnload();
    void layoutForSize();
    void cmbPort_Click(int index);

    // Mirrors the pieces' state into the controls (frmVDSLMirror.cpp).
    void mirrorAll();
    void mirrorMib();
    void mirrorRunner();
    void mirrorOthers();
    void mirrorProfiles();
    void mirrorTimers();

    // Runs an event handler: errors become messages, the controls follow
    // the pieces afterwards, and a close asked for meanwhile happens last.
    void runHandler(const char* name, const std::function<void()>& body);

    QComboBox* combo(const char* name) const;
    QPushButton* button(const char* name) const;

    DeskModule& m_module;
    DeskConnection& m_connection;
    ProgramLauncher& m_launcher;
    WorkbenchOptions m_options;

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

    std::map<std::string, QWidget*> m_controls;  // by objectName
    QTabWidget* MibTab = nullptr;
    QGroupBox* fmeMIB = nullptr;
    QGroupBox* fmeCR = nullptr;
    QGroupBox* fmeTestCondition = nullptr;
    QListWidget* lstMIB = nullptr;
    QListWidget* lstHis = nullptr;
    QListWidget* lstCR = nullptr;
    QLabel* lblOid = nullptr;
    QLabel* lblDescMIB = nullptr;
    QLineEdit* txtMIB = nullptr;
    QLineEdit* txtPath = nullptr;
    QTextEdit* txtMemo = nullptr;
    QCheckBox* chkNoise = nullptr;
    QCheckBox* chkPower = nullptr;
    QCheckBox* chkOT = nullptr;
    QCheckBox* chkDisableLoop = nullptr;
    QCheckBox* chkDefault = nullptr;
    QLineEdit* txtConfProf[13] = {};  // no 8 and 9
    QLabel* lblConf[13] = {};  // no 8 and 9: the profile has no such fields
    QLabel* lblINPDs = nullptr;
    QLabel* lblINPUs = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;
    QTimer* timerCR = nullptr;
    QTimer* m_noiseWatch = nullptr;  // follows the noise run's end (socket events)

    std::vector<std::string> m_history;  // the lines of lstHis, for the history dump
    int m_handlerDepth = 0;
    bool m_mirroring = false;
    bool m_loaded = false;
    bool m_closing = false;
    bool m_closeAfterRun = false;
    bool m_maximised = false;
};

}  // namespace qdesk
