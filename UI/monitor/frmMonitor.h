#pragma once
// frmMonitor: the memory monitor window, "Memory Monitor". It loads a
// variable map into Vars, picks variables into a destination list, builds a
// grid of rows (one word of one variable on one port each), reads them on
// its timer Timer1 with change colouring and a change log, checks the link
// after each pass, and writes to memory (Write, Write 0, Add, Minus, repeated
// by Timer2), dumps and plots a variable's history.
//
// The window is thin: the monitor object (MemoryMonitor) owns the rows, the
// poll, the change log, the picker and the write tools and runs every
// action; the window passes it its controls' values and repaints what it
// is told through MonitorView. Row boxes and the log are repainted by one timer at most 25
// times a second while the poll runs, and once after every other change.
//
// Every control, menu item and timer carries its system name as objectName
// (control arrays as name_index: lblVar_3, btnWrite_2). One instance, shown
// in the main window's MDI area; its Load runs in the constructor, its Unload
// when it closes. User-interface thread only.

#include "UI/core/desk/PortListWindow.h"
#include "UI/monitor/MemoryMonitor.h"

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;

namespace qdesk {

class RowLabel;

class frmMonitor final : public QWidget, public PortListWindow, private MonitorView {
public:
    static constexpr int kRepaintMs = 40;  // at most 25 repaints a second
    // The tab area as designed, and what the resize leaves around it (twips).
    static constexpr int kDesignTabWidthTwips = 14568;
    static constexpr int kDesignTabHeightTwips = 9792;
    static constexpr int kTabWidthMarginTwips = 250;
    static constexpr int kTabHeightMarginTwips = 750;
    static constexpr int kFrameMarginTwips = 100;
    // The least height the resize leaves a list (a few rows).
    static constexpr int kLeastListTwips = 1000;

    frmMonitor(DeskModule& module, DeskConnection& connection, ProgramLauncher& launcher,
               QWidget* parent = nullptr);
    ~frmMonitor() override;

    // Selects the change-log line of a display sample's tick.
    void ShowTickinList(std::int32_t iTick);
    // Fills the hidden map-file list with the map files beside path.
    void LoadVersionByDir(const std::string& path);
    void ClearGroup();
    void RemoveGroup(const std::string& strGrp);
    // The preference window refills the port list.
    void FillPortList() override;

    // What the window shows and runs.
    MemoryMonitor& monitor() { return m_monitor; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // MonitorView
    bool readTimerRunning() const override;
    void pollChanged() override;
    void logChanged() override;
    void groupsChanged() override;
    void sourceChanged() override;
    void destChanged() override;

    // Controls (frmMonitorControls.cpp).
    void createControls();
    // Widens every control whose caption (a list's: its chosen item) the
    // design's twips cannot hold at this font, and every frame around one,
    // moving its row's neighbours over, and keeps the window from getting
    // narrower than that (after the load's fill, and again whenever the
    // RateSpec list's chosen item changes).
    void fitControls();
    // Gives the RateSpec list a row of its own under its label where the
    // label's row cannot hold its chosen item whole (before the fit).
    void placeRateSpecs();
    // The lowest tab area at which every list keeps a few rows and no
    // frame reaches another.
    int leastTabHeightTwips() const;
    void createMapControls(QWidget* tab);
    void createPickerControls(QWidget* tab);
    void createMiscControls(QWidget* tab);
    void createMonitorControls(QWidget* tab);
    void connectControls();
    void connectPickerControls();
    void connectMiscControls();
    int px(int twips) const;
    int twips(int pixels) const;

    // Load, unload, resize, tabs, maps (frmMonitor.cpp).
    void formLoad();
    void formUnload();
    void layoutForSize();
    void tabChanged(int index);
    void loadMap();
    void loadMapShowingErrors();
    void autoMap();
    void chooseMap();
    void sideClicked(bool office);
    void showMessage(const std::string& text);
    void runHandler(const char* name, const std::function<void()>& body);

    // Rows, poll and log (frmMonitorRows.cpp).
    void buildRows();
    void destroyRowWidgets();
    void createRowWidgets(int i);
    void repaintRows();
    void repaintLog();
    void repaintAll();
    void startClicked();
    void pollTick();
    void showLamp();
    void rowLabelClicked(int i, bool twice);
    void rowEnter(int i);
    int currentPort() const;

    // Picker (frmMonitorPicker.cpp) and memory editor (frmMonitorEditor.cpp).
    void viewGroup();
    void showDetails(const std::string& name, bool fromSource);
    std::vector<std::string> selectedNames(QListWidget* list) const;
    std::string currentSourceItem() const;
    EditorFields editorFields() const;
    void applyEditorFields(const EditorFields& f);
    void writeClicked(int mode, bool fromTimer);
    void colourWriteButtons();
    void continueClicked();
    void showLogClicked();
    void showLogPanel(bool show);
    void fillRateSpecs();

    DeskModule& m_module;
    DeskConnection& m_connection;
    MemoryMonitor m_monitor;

    bool m_bLoading = false;
    bool m_bTabShown = false;
    bool m_closeAfterPass = false;  // a close came while a pass ran
    bool m_maximised = false;
    // fmMonitor's left beside the log panel (px): the design's, or further
    // right where the panel's frames were widened for their controls.
    int m_monitorLeftPx = 0;
    std::uint64_t m_rowsShown = ~std::uint64_t{0};
    std::uint64_t m_logGeneration = ~std::uint64_t{0};
    std::size_t m_logShown = 0;
    int m_logSelected = -1;
    // The check message as last given to txtPC: the box's own text has its
    // line breaks changed, so comparing with it would differ every pass.
    QString m_pcShown;

    // Controls, owned by the widget tree.
    QTabWidget* SSTab = nullptr;
    QPushButton* btnAuto = nullptr;
    QPushButton* btnLoadMap = nullptr;
    QRadioButton* OptCO = nullptr;
    QRadioButton* OptCPE = nullptr;
    QPushButton* btnChoose = nullptr;
    QLineEdit* txtFileName = nullptr;
    QComboBox* cmbVersion = nullptr;
    QPushButton* btnVersion = nullptr;
    QComboBox* cmbGroup = nullptr;
    QLineEdit* txtLike = nullptr;
    QListWidget* lstSrc = nullptr;
    QListWidget* lstDest = nullptr;
    QPushButton* btnTo = nullptr;
    QPushButton* btnToAll = nullptr;
    QPushButton* btnFromAll = nullptr;
    QPushButton* btnFrom = nullptr;
    QComboBox* cmbSortVar = nullptr;
    QComboBox* cmbDestGroup = nullptr;
    QPushButton* btnSetupGroup = nullptr;
    QPushButton* btnRestGrp = nullptr;
    QPushButton* cmdLoadGrp = nullptr;
    QGroupBox* FmeVarDetail = nullptr;
    QComboBox* cmbUnitGroup = nullptr;
    QPlainTextEdit* txtInfo = nullptr;
    QGroupBox* frmAction = nullptr;
    QComboBox* cmbAction = nullptr;
    QComboBox* cmbPort = nullptr;
    QComboBox* cmbVarDisp = nullptr;
    QCheckBox* chkAutoStart = nullptr;
    QPushButton* btnMonitor = nullptr;
    QLabel* Label17 = nullptr;
    QGroupBox* frmMisc = nullptr;
    QLineEdit* txtAddr = nullptr;
    QLineEdit* txtData = nullptr;
    RowLabel* Label8 = nullptr;
    QPushButton* btnWrite[4] = {};
    QLineEdit* txtValue[2] = {};
    QCheckBox* chkContinue = nullptr;
    QLineEdit* txtSecs = nullptr;
    QLineEdit* txtSize = nullptr;
    QComboBox* cmbType = nullptr;
    QComboBox* cmbFormat = nullptr;
    QPushButton* btnSize = nullptr;
    QLineEdit* txtCount = nullptr;
    QPushButton* btnDumpCount = nullptr;
    QComboBox* cmbPlotType = nullptr;
    QPushButton* btnDumpHis = nullptr;
    QCheckBox* chkshowlog = nullptr;
    QPushButton* btnStart = nullptr;
    QComboBox* cmbSec = nullptr;
    QCheckBox* chkHis = nullptr;
    QGroupBox* FrmProdCheck = nullptr;
    QFrame* Shape1 = nullptr;
    QLabel* lblStatus = nullptr;
    QPlainTextEdit* txtPC = nullptr;
    QComboBox* cmbSpec = nullptr;
    QGroupBox* FmeLogPar = nullptr;
    QCheckBox* chkLog = nullptr;
    QCheckBox* chkOnly = nullptr;
    QPushButton* btnClearLog = nullptr;
    QListWidget* lstLog = nullptr;
    QGroupBox* fmMonitor = nullptr;
    QLabel* lblMsg = nullptr;
    QPushButton* btnScroll[2] = {};
    QLineEdit* txtHsValue = nullptr;
    QComboBox* cmbModemAction = nullptr;
    QPushButton* btnModemAction = nullptr;
    QPushButton* btnShowLog = nullptr;
    QGroupBox* Frame3 = nullptr;
    QPlainTextEdit* txtFwInfo = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* m_repaint = nullptr;
    std::vector<RowLabel*> lblVar;
    std::vector<QLineEdit*> txtVar;
};

}  // namespace qdesk
