#include "UI/workbench/forms/frmVDSL.h"

#include "UI/app/PortList.h"
#include "UI/core/base/HandlerError.h"
#include "UI/core/binding/QuelbrinFxLibrary.h"
#include "UI/core/tools/TesterControl.h"
#include "UI/workbench/gear/QtNoiseGenSocket.h"
#include "UI/workbench/gear/TermiosLineSimPort.h"
#include "platform/qt/QtText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyleHints>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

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

frmVDSL::frmVDSL(DeskModule& module, DeskConnection& connection, ProgramLauncher& launcher,
                 WorkbenchOptions options, QWidget* parent)
    : QWidget(parent),
      m_module(module),
      m_connection(connection),
      m_launcher(launcher),
      m_options(options),
      m_ownFx(ownUnless<FxApi>(options.fx,
                               [&] { return std::make_unique<QuelbrinFxLibrary>(module.ctx.installFolder()); })),
      m_ownComm1(ownUnless<LineSimPort>(options.comm1, [] { return std::make_unique<TermiosLineSimPort>(); })),
      m_ownComm2(ownUnless<LabSerialPort>(options.comm2, [] { return std::make_unique<TermiosLabSerialPort>(); })),
      m_ownWinsock(ownUnless<NoiseGenSocket>(options.winsock, [] { return std::make_unique<QtNoiseGenSocket>(); })),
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
      m_noise(module.ctx, given(options.winsock, m_ownWinsock),
              [this](const std::string& text, bool bLog) { ShowCaption(text, bLog); }, options.gearTiming),
      m_lineSim(module.ctx, given(options.comm1, m_ownComm1), m_noise, options.gearTiming),
      m_analysis(module, launcher, given(options.numericTool, m_ownNumeric),
                 [this](const std::string& text, bool bLog) { ShowCaption(text, bLog); }, options.analysisTiming),
      m_packet(module.ctx, given(options.fx, m_ownFx),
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

    setObjectName(QStringLiteral("frmVDSL"));
    setWindowTitle(QStringLiteral("VDSL Status Monitor"));
    createControls();
    connectMibControls();
    connectOtherControls();
    connectProfileControls();
    formLoad();
}

frmVDSL::~frmVDSL() {
    if (!m_closing) {
        formUnload();
    }
    // The controls go after this object's own part: nothing they signal
    // while being taken down may reach it.
    lstHis->removeEventFilter(this);
    lstHis->model()->disconnect(this);
    for (const auto& control : m_controls) {
        control.second->disconnect(this);
    }
}

void frmVDSL::formLoad() {
    SysSetting& s = m_module.ctx.settings();
    s.bFormOpen[6] = false;
    try {
        m_cmdList.LoadCmdList();
        m_picker.Getnode(m_picker.headerPath());
        m_picker.ShowNode();
        m_report.load();
        m_dump.loadLists();
        m_watch.loadLists();
        m_runner.setCmbTimeText("60");
        m_lineSim.load();
        lstHis->hide();
        m_watch.showMIB();
        FillPortList();
        m_profile.load();
        fmeTestCondition->hide();
        button("btnChoose")->hide();
        button("btnClearCR")->hide();
        const int frameHeight = fmeMIB->sizeHint().height();
        fmeMIB->setGeometry(0, 0, fmeMIB->width(), frameHeight);
        lstMIB->setGeometry(lstMIB->x(), fmeMIB->y() + frameHeight, lstMIB->width(),
                            std::max(0, MibTab->height() - frameHeight));
        lstHis->setGeometry(lstMIB->geometry());
        MibTab->setCurrentIndex(0);
        s.bFormOpen[6] = true;
        m_loaded = true;
    } catch (const std::exception& e) {
        const DeskError d = toDeskError(e);
        m_module.ctx.prompter().message("Exception: Error Num=" + std::to_string(d.number()) +
                                        ",Description=" + d.description());
    }
    mirrorAll();
    // The window is never made smaller than its filled tabs need, so a
    // small main window scrolls to it rather than squeezing or cutting its
    // controls (the profile tab's rows would otherwise shrink to slivers).
    setMinimumWidth(std::max(MibTab->sizeHint().width(), fmeMIB->sizeHint().width()) + 2 * kMarginPx);
    setMinimumHeight(MibTab->minimumSizeHint().height() + 2 * kMarginPx);
}

void frmVDSL::formUnload() {
    m_closing = true;
    m_runner.setClosing();
    for (QTimer* t : {Timer1, Timer2, Timer3, timerCR, m_noiseWatch}) {
        t->stop();
    }
    m_module.ctx.settings().bFormOpen[6] = false;
}

void frmVDSL::closeEvent(QCloseEvent* event) {
    if (!m_closing) {
        m_cmdList.QueryUnload();
        formUnload();
    }
    if (m_handlerDepth > 0 || m_runner.running()) {
        // A long run is on this window's stack; it sees the closing flag at
        // its next step and the window closes once it has returned.
        m_closeAfterRun = true;
        event->ignore();
        return;
    }
    event->accept();
}

void frmVDSL::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_maximised) {
        m_maximised = true;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            // Closing the window ends it: opening it again loads it afresh.
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->showMaximized();
        }
    }
}

void frmVDSL::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutForSize();
}

void frmVDSL::layoutForSize() {
    const int m = kMarginPx;
    MibTab->resize(std::max(0, width() - m), std::max(0, height() - m));
    // The pages lie below the tab bar; heights count from the page's top.
    const int tabHeight = MibTab->height() - MibTab->tabBar()->sizeHint().height();
    const int tabWidth = MibTab->width();
    lstMIB->resize(std::max(0, tabWidth - m), lstMIB->height());
    // The pickers' frame never gets narrower than its captions need.
    fmeMIB->resize(std::max(fmeMIB->minimumSizeHint().width(), tabWidth - m), fmeMIB->height());
    fmeCR->resize(std::max(0, tabWidth - m), std::max(0, tabHeight - fmeCR->y() - m));
    lstCR->resize(std::max(0, fmeCR->width() - m), std::max(0, fmeCR->height() - lstCR->y() - m));
    const int listHeight = tabHeight - lstMIB->y() - m;
    if (listHeight > 0) {
        lstMIB->resize(lstMIB->width(), listHeight);
    }
    lstHis->setGeometry(lstMIB->geometry());
}

void frmVDSL::cmbPort_Click(int index) {
    m_picker.selectPort(index);
}

void frmVDSL::FillPortList() {
    QComboBox ports;
    qdesk::FillPortList(ports, m_module.ctx.settings());
    std::vector<std::string> items;
    for (int i = 0; i < ports.count(); ++i) {
        items.push_back(ports.itemText(i).toLatin1().toStdString());
    }
    m_picker.setPortItems(items);
    if (!m_mirroring) {
        mirrorMib();
    }
}

void frmVDSL::runHandler(const char* name, const std::function<void()>& body) {
    if (m_mirroring) {
        return;  // a control changed by the mirror, not by the operator
    }
    ++m_handlerDepth;
    runHandlerReportingErrors(m_module.ctx.prompter(), name, body);
    --m_handlerDepth;
    mirrorAll();
    if (m_handlerDepth == 0 && m_closeAfterRun && !m_runner.running()) {
        m_closeAfterRun = false;
        QWidget* window = parentWidget() != nullptr ? parentWidget() : this;
        QTimer::singleShot(0, window, [window] { window->close(); });
    }
}

// MibWorkbenchHost

void frmVDSL::ShowCaption(const std::string& text, bool bLog) {
    m_connection.ShowCaption(text, bLog);
}

std::string frmVDSL::distanceText() const {
    return m_lineSim.cmbDistanceText;
}

bool frmVDSL::noiseTicked() const {
    return m_lineSim.chkNoise;
}

// WorkbenchView

void frmVDSL::runnerStateChanged() {
    if (!m_mirroring) {
        mirrorRunner();
        mirrorTimers();
    }
}

std::vector<std::string> frmVDSL::portItems() const {
    return m_picker.cmbPort().items;
}

std::string frmVDSL::portText() const {
    return m_picker.cmbPort().text;
}

void frmVDSL::selectPort(int index) {
    m_picker.selectPort(index);
    mirrorMib();
}

void frmVDSL::addHistory(const std::string& text) {
    m_history.push_back(text);
    lstHis->addItem(qplat::qtText(text));
    lstHis->scrollToBottom();
}

int frmVDSL::doubleClickIntervalMs() const {
    // Asked at every click: the person may change it while the desk runs.
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

void frmVDSL::clearHistory() {
    m_history.clear();
    lstHis->clear();
}

void frmVDSL::setNoiseTicked(bool ticked) {
    m_lineSim.chkNoise_Click(ticked);
    mirrorOthers();
}

bool frmVDSL::otTicked() const {
    return chkOT->isChecked();
}

bool frmVDSL::disableLoopTicked() const {
    return chkDisableLoop->isChecked();
}

std::string frmVDSL::logPath() const {
    return qplat::textBytes(txtPath->text());
}

std::string frmVDSL::memo() const {
    // Text files end their lines with CR LF.
    return qplat::textBytes(txtMemo->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")));
}

std::vector<std::string> frmVDSL::distanceItems() const {
    return m_lineSim.cmbDistanceItems;
}

void frmVDSL::selectDistance(int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < m_lineSim.cmbDistanceItems.size()) {
        m_lineSim.cmbDistanceText = m_lineSim.cmbDistanceItems[static_cast<std::size_t>(index)];
        mirrorOthers();
    }
}

std::string frmVDSL::simText() const {
    return m_lineSim.cmbSimText;
}

bool frmVDSL::setupNoiseEnabled() const {
    return m_noise.setupNoiseEnabled();
}

void frmVDSL::setSetupNoiseEnabled(bool enabled) {
    m_noise.setSetupNoiseEnabled(enabled);
    mirrorOthers();
}

}  // namespace qdesk
