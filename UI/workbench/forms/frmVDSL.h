#pragma once
// frmVDSL: the line-status and MIB workbench window, "VDSL Status Monitor".
// One tab control MibTab with five tabs: the MIB watch list and pickers;
// the connection report, the MIB dump scheduler and the debug report; the
// command runner; the stability-test conditions; the line profile manager.
//
// The window is thin: the workbench object (Workbench) owns the pieces and
// their state; the window forwards its controls' events to them and, as the
// workbench's display, its controls follow the pieces after each handler and
// whenever the workbench says a part changed. Its four timers (Timer1 repeat
// countdown, Timer2 watch poll, Timer3 dump scheduler, timerCR report lines)
// are QTimers it owns, started only when the pieces ask and stopped when it
// closes.
//
// Every control and timer carries its system name as objectName (arrays as
// txtConfProf_3). Load runs in the constructor and Unload when it closes;
// SysSetting.bFormOpen[6] is true only between the two. A close while a
// long run is on the stack ends the run first and closes right after.
// User-interface thread only.

#include "UI/core/desk/PortListWindow.h"
#include "UI/core/desk/WorkbenchListsWindow.h"
#include "UI/workbench/Workbench.h"

#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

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

class frmVDSL final : public QWidget,
                      public PortListWindow,
                      public WorkbenchListsWindow,
                      private WorkbenchDisplay {
public:
    static constexpr int kMarginPx = 20;  // the resize margins mx and my

    frmVDSL(DeskModule& module, DeskConnection& connection, ProgramLauncher& launcher,
            WorkbenchOptions options = {}, QWidget* parent = nullptr);
    ~frmVDSL() override;

    // The preference window refills the port list (only while the window is open).
    void FillPortList() override;
    // The main window's VDSLStatus menu: which list shows, and emptying
    // the history.
    void ShowMIB() override;
    void ShowHistory() override;
    void ClearHistory() override;

    // The workbench the window shows.
    Workbench& bench() { return m_bench; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // WorkbenchDisplay
    void partChanged(WorkbenchPart part) override;
    void historyAdded(const std::string& line) override;
    void historyCleared() override;
    void showWatchList() override;
    std::vector<std::string> portChoices() const override;
    int doubleClickIntervalMs() const override;
    bool otTicked() const override;
    bool disableLoopTicked() const override;
    std::string logPath() const override;
    std::string memo() const override;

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

    // Mirrors the pieces' state into the controls (frmVDSLMirror.cpp); the
    // controls of the workbench's control table by their rows.
    void mirrorAll();
    void mirrorControls(WorkbenchPart part);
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
    QTimer* timer(const char* name) const;

    DeskModule& m_module;
    Workbench m_bench;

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

    int m_handlerDepth = 0;
    bool m_mirroring = false;
    bool m_closeAfterRun = false;
    bool m_maximised = false;
};

}  // namespace qdesk
