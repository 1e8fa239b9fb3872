#include "UI/workbench/forms/frmVDSL.h"

#include "UI/app/PortList.h"
#include "UI/core/base/HandlerError.h"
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

frmVDSL::frmVDSL(DeskModule& module, DeskConnection& connection, ProgramLauncher& launcher,
                 WorkbenchOptions options, QWidget* parent)
    : QWidget(parent), m_module(module), m_bench(module, connection, launcher, options, *this) {
    setObjectName(QStringLiteral("frmVDSL"));
    setWindowTitle(QStringLiteral("VDSL Status Monitor"));
    createControls();
    connectMibControls();
    connectOtherControls();
    connectProfileControls();
    formLoad();
}

frmVDSL::~frmVDSL() {
    if (!m_bench.closing()) {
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
    try {
        m_bench.load();
        fmeTestCondition->hide();
        button("btnChoose")->hide();
        button("btnClearCR")->hide();
        const int frameHeight = fmeMIB->sizeHint().height();
        fmeMIB->setGeometry(0, 0, fmeMIB->width(), frameHeight);
        lstMIB->setGeometry(lstMIB->x(), fmeMIB->y() + frameHeight, lstMIB->width(),
                            std::max(0, MibTab->height() - frameHeight));
        lstHis->setGeometry(lstMIB->geometry());
        MibTab->setCurrentIndex(0);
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
    m_bench.unload();
    for (QTimer* t : {Timer1, Timer2, Timer3, timerCR, m_noiseWatch}) {
        t->stop();
    }
}

void frmVDSL::closeEvent(QCloseEvent* event) {
    if (!m_bench.closing()) {
        m_bench.commandList().QueryUnload();
        formUnload();
    }
    if (m_handlerDepth > 0 || m_bench.runner().running()) {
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

void frmVDSL::FillPortList() {
    m_bench.FillPortList();
}

void frmVDSL::ShowMIB() {
    m_bench.watch().showMIB();
    lstHis->hide();
    lstMIB->show();
}

void frmVDSL::ShowHistory() {
    m_bench.watch().showHistory();
    lstMIB->hide();
    lstHis->show();
}

void frmVDSL::ClearHistory() {
    m_bench.watch().clearHistory();
}

void frmVDSL::runHandler(const char* name, const std::function<void()>& body) {
    if (m_mirroring) {
        return;  // a control changed by the mirror, not by the operator
    }
    ++m_handlerDepth;
    runHandlerReportingErrors(m_module.ctx.prompter(), name, body);
    --m_handlerDepth;
    mirrorAll();
    if (m_handlerDepth == 0 && m_closeAfterRun && !m_bench.runner().running()) {
        m_closeAfterRun = false;
        QWidget* window = parentWidget() != nullptr ? parentWidget() : this;
        QTimer::singleShot(0, window, [window] { window->close(); });
    }
}

// WorkbenchDisplay

void frmVDSL::partChanged(WorkbenchPart part) {
    if (m_mirroring) {
        return;  // the mirror under way shows the change
    }
    switch (part) {
    case WorkbenchPart::Mib:
        mirrorMib();
        break;
    case WorkbenchPart::Runner:
        mirrorRunner();
        mirrorTimers();
        break;
    case WorkbenchPart::Others:
        mirrorOthers();
        break;
    case WorkbenchPart::Profiles:
        mirrorProfiles();
        break;
    case WorkbenchPart::All:
        mirrorAll();
        break;
    }
}

void frmVDSL::historyAdded(const std::string& line) {
    lstHis->addItem(qplat::qtText(line));
    lstHis->scrollToBottom();
}

void frmVDSL::historyCleared() {
    lstHis->clear();
}

void frmVDSL::showWatchList() {
    lstHis->hide();
}

std::vector<std::string> frmVDSL::portChoices() const {
    QComboBox ports;
    qdesk::FillPortList(ports, m_module.ctx.settings());
    std::vector<std::string> items;
    for (int i = 0; i < ports.count(); ++i) {
        items.push_back(ports.itemText(i).toLatin1().toStdString());
    }
    return items;
}

int frmVDSL::doubleClickIntervalMs() const {
    // Asked at every click: the person may change it while the desk runs.
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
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

}  // namespace qdesk
