// The monitor window: its load and unload, size and tabs, the map controls
// and the procedures other windows call.

#include "UI/monitor/frmMonitor.h"

#include "UI/core/desk/DeskCaption.h"
#include "UI/core/vars/FwInfo.h"
#include "UI/core/base/HandlerError.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/monitor/MonitorMaps.h"
#include "UI/monitor/MonitorText.h"
#include "UI/monitor/RowLabel.h"
#include "platform/qt/QtPlacement.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace qdesk {
namespace {

void fill(QComboBox* combo, std::initializer_list<const char*> items) {
    combo->clear();
    for (const char* item : items) {
        combo->addItem(QString::fromLatin1(item));
    }
    combo->setCurrentIndex(0);
}

}  // namespace

frmMonitor::frmMonitor(DeskModule& module, DeskConnection& connection, ProgramLauncher& launcher, QWidget* parent)
    : QWidget(parent),
      m_module(module),
      m_connection(connection),
      m_monitor(module, connection, launcher, *this) {
    setObjectName(QStringLiteral("frmMonitor"));
    createControls();
    connectControls();
    connectPickerControls();
    connectMiscControls();
    formLoad();
    fitControls();
    // A longer rate limit set chosen in `cmbSpec` is shown whole too: its limits are what the
    // production check compares against.
    connect(cmbSpec, &QComboBox::currentIndexChanged, this, [this] {
        fitControls();
        // The child window's frame, maximised or not, holds the window at
        // its new least size; the workspace scrolls to what it cannot show.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            const QSize least = minimumSize().grownBy(sub->contentsMargins());
            if (sub->width() < least.width() || sub->height() < least.height()) {
                sub->resize(sub->size().expandedTo(least));
            }
        }
        layoutForSize();
    });
}

void frmMonitor::fitControls() {
    // The window never gets narrower than the tab area it was designed with
    // (widened where captions needed room), nor lower than its lists need
    // (leastTabHeightTwips). A small main window scrolls to it instead.
    placeRateSpecs();
    int right = px(kDesignTabWidthTwips);
    for (int i = 0; i < SSTab->count(); ++i) {
        // The rows of the monitoring frame are placed by rows of their own.
        qplat::fitCaptions(*SSTab->widget(i), fmMonitor);
        for (const QWidget* w : SSTab->widget(i)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            right = std::max(right, w->x() + w->width() + px(kFrameMarginTwips));
        }
    }
    setMinimumSize(SSTab->x() + right + px(kTabWidthMarginTwips), px(leastTabHeightTwips() + kTabHeightMarginTwips));
    // Where the monitoring frame stands beside the log panel; with the
    // panel hidden it stands at the left, and its place beside is kept.
    if (!FrmProdCheck->isHidden()) {
        m_monitorLeftPx = fmMonitor->x();
    }
}

int frmMonitor::leastTabHeightTwips() const {
    // The resize moves the lower frames of the first tab up with the
    // window's height and gives the lists between what is left: the window
    // stops where a list would keep fewer than a few rows, or a lower frame
    // would reach the frame above it. Never more than the design's height.
    const int strip = twips(SSTab->tabBar()->sizeHint().height()) + kFrameMarginTwips;
    const auto top = [&](const QWidget* c) { return twips(c->y()) + strip; };
    const int detailH = twips(FmeVarDetail->height());
    const int miscH = twips(frmMisc->height());
    const int least = std::max({top(lstSrc) + kLeastListTwips + detailH + 750,
                                top(lstDest) + kLeastListTwips + miscH + 750,
                                top(frmAction) + twips(frmAction->height()) + miscH + 375,
                                top(lstLog) + kLeastListTwips + 750, top(fmMonitor) + kLeastListTwips + 400});
    return std::min(least, kDesignTabHeightTwips);
}

frmMonitor::~frmMonitor() {
    formUnload();
}

void frmMonitor::formLoad() {
    const SysSetting& s = m_module.ctx.settings();
    SSTab->setCurrentIndex(0);
    txtFwInfo->setPlainText(latin1QString(GetFwInfoText(m_connection.fwInfo, 1)));

    m_bLoading = true;
    qplat::setNameText(*txtFileName, s.bUseMap1 ? s.strMap1 : s.strMap2);
    (s.bUseMap1 ? OptCO : OptCPE)->setChecked(true);
    m_bLoading = false;

    m_monitor.open();
    fill(cmbSec, {"1000", "100", "10", "1"});
    cmbSec->setCurrentIndex(1);
    Timer1->setInterval(100);
    resize(px(12000), px(9700));
    fill(cmbFormat, {"0-ByReference", "1-Dec", "2-Hex", "3-Signed Dec"});
    fill(cmbModemAction, {"1-ReTrain", "2-SoftReTrain"});
    fill(cmbPlotType, {"1-Time", "2-TimeNo0", "3-Count", "4-CountNo0"});
    fill(cmbAction, {"1-Add", "2-AddPorts"});
    fill(cmbVarDisp, {"1-Name", "2-Address"});
    fill(cmbSortVar, {"1-Sequence", "2-Prefix", "3-Postfix"});
    fill(cmbType, {"X", "Y", "P"});
    fillRateSpecs();
    LoadVersionByDir("");
    colourWriteButtons();
    FillPortList();
    cmbAction->setCurrentIndex(0);
    SSTab->setCurrentIndex(0);
    Label17->hide();
    showLamp();
    lblStatus->setText(QStringLiteral("NOT READY"));
}

void frmMonitor::formUnload() {
    Timer1->stop();
    Timer2->stop();
    m_repaint->stop();
    m_monitor.close();
}

void frmMonitor::closeEvent(QCloseEvent* event) {
    formUnload();
    if (m_monitor.inPass()) {
        // The pass runs on this window's stack: the window closes once the
        // pass has seen the poll off and returned.
        m_closeAfterPass = true;
        event->ignore();
        return;
    }
    event->accept();
}

void frmMonitor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_monitor.shown();
    if (!m_maximised) {
        m_maximised = true;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            sub->showMaximized();
        }
        // Only a shown tab control has laid out its pages under its tab
        // strip, which the sizes are measured from.
        layoutForSize();
    }
}

void frmMonitor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutForSize();
}

void frmMonitor::layoutForSize() {
    const int w = twips(width());
    const int h = twips(height());
    if (w < 250 || h < 750) {
        return;
    }
    const int tabW = w - 250;
    const int tabH = h - 750;
    SSTab->resize(px(tabW), px(tabH));
    // Sizes below zero are left alone.
    const auto setIfPositive = [](int v, auto apply) {
        if (v > 0) {
            apply(v);
        }
    };
    // The sizes below are measured from the tab control, whose pages begin
    // under its tab strip (and inside its border): a page's y is the tab
    // control's y less strip.
    const QPoint page = SSTab->widget(0)->parentWidget()->mapTo(SSTab, QPoint(0, 0));
    const int strip = twips(page.y());
    const auto tabY = [&](const QWidget* c) { return twips(c->y()) + strip; };
    if (SSTab->currentIndex() == 1) {
        setIfPositive(tabW - twips(fmMonitor->x() + page.x()) - 100,
                      [&](int v) { fmMonitor->resize(px(v), fmMonitor->height()); });
        setIfPositive(tabH - tabY(fmMonitor) - 400,
                      [&](int v) { fmMonitor->resize(fmMonitor->width(), px(v)); });
    }
    if (SSTab->currentIndex() == 0) {
        const int detailH = twips(FmeVarDetail->height());
        const int miscH = twips(frmMisc->height());
        setIfPositive(tabH - detailH - 375,
                      [&](int v) { FmeVarDetail->move(FmeVarDetail->x(), px(v - strip)); });
        setIfPositive(tabH - miscH - 375, [&](int v) { frmMisc->move(frmMisc->x(), px(v - strip)); });
        setIfPositive(tabH - detailH - tabY(lstSrc) - 750,
                      [&](int v) { lstSrc->resize(lstSrc->width(), px(v)); });
        setIfPositive(tabH - tabY(lstDest) - miscH - 750,
                      [&](int v) { lstDest->resize(lstDest->width(), px(v)); });
        setIfPositive(tabH - tabY(lstLog) - 750, [&](int v) { lstLog->resize(lstLog->width(), px(v)); });
    }
}

void frmMonitor::tabChanged(int index) {
    if (index == 2) {
        txtFwInfo->setPlainText(latin1QString(GetFwInfoText(m_connection.fwInfo, 1)));
    }
    if (index == 1) {
        layoutForSize();
        if (!m_bTabShown) {
            m_bTabShown = true;
            if (!m_monitor.logPanelShown()) {
                showLogClicked();
            }
        }
    }
}

void frmMonitor::connectControls() {
    connect(SSTab, &QTabWidget::currentChanged, this, [this](int i) { tabChanged(i); });
    connect(btnLoadMap, &QPushButton::clicked, this, [this] { loadMapShowingErrors(); });
    connect(txtFileName, &QLineEdit::returnPressed, this, [this] { loadMapShowingErrors(); });
    connect(btnAuto, &QPushButton::clicked, this, [this] { runHandler("btnAuto_Click", [this] { autoMap(); }); });
    connect(btnChoose, &QPushButton::clicked, this, [this] { runHandler("btnChoose_Click", [this] { chooseMap(); }); });
    connect(OptCO, &QRadioButton::clicked, this, [this] { runHandler("OptCO_Click", [this] { sideClicked(true); }); });
    connect(OptCPE, &QRadioButton::clicked, this,
            [this] { runHandler("OptCPE_Click", [this] { sideClicked(false); }); });
    connect(btnVersion, &QPushButton::clicked, this,
            [this] { qplat::setNameText(*txtFileName, qplat::nameText(*cmbVersion)); });

    connect(btnMonitor, &QPushButton::clicked, this, [this] { runHandler("btnMonitor_Click", [this] { buildRows(); }); });
    for (int forward : {1, 0}) {
        connect(btnScroll[forward ? 0 : 1], &QPushButton::clicked, this, [this, forward] {
            runHandler("btnScroll_Click", [this, forward] {
                MonitorRows& rows = m_monitor.rows();
                forward ? rows.pageForward() : rows.pageBack();
                txtHsValue->setText(QString::number(-static_cast<qint64>(rows.iPage)));
                buildRows();
            });
        });
    }
    connect(txtHsValue, &QLineEdit::returnPressed, this, [this] {
        runHandler("txtHsValue_KeyPress", [this] {
            if (m_monitor.rows().setPageText(latin1String(txtHsValue->text()))) {
                buildRows();
            }
        });
    });
    connect(cmbVarDisp, &QComboBox::activated, this,
            [this](int i) { m_monitor.setVarDisp(i + 1); });
    connect(btnStart, &QPushButton::clicked, this, [this] { runHandler("btnStart_Click", [this] { startClicked(); }); });
    // The pass runs from the event queue, not inside the timer's own call:
    // a timer does not fire again while its call is on the stack, so a box
    // opened by messages a pass lets run would stop the poll until OK.
    connect(Timer1, &QTimer::timeout, this,
            [this] { QMetaObject::invokeMethod(this, [this] { pollTick(); }, Qt::QueuedConnection); });
    connect(m_repaint, &QTimer::timeout, this, [this] { repaintAll(); });
    // Only a picked item sets the period: typed text neither adds an item
    // nor, on Enter or leaving the box, activates the item it spells.
    // Nor does the completer turn typed digits into an item.
    cmbSec->setInsertPolicy(QComboBox::NoInsert);
    cmbSec->setCompleter(nullptr);
    connect(cmbSec, &QComboBox::activated, this, [this](int i) {
        if (cmbSec->lineEdit() != nullptr && cmbSec->lineEdit()->isModified()) {
            cmbSec->lineEdit()->setModified(false);
            return;
        }
        bool ok = false;
        const int ms = cmbSec->itemText(i).toInt(&ok);
        if (ok && ms > 0) {
            Timer1->setInterval(ms);
        }
    });
    connect(cmbPort, &QComboBox::activated, this, [this] { m_monitor.setPort(currentPort()); });
    connect(btnClearLog, &QPushButton::clicked, this, [this] { m_monitor.clearLog(); });
    lstLog->installEventFilter(this);
}

bool frmMonitor::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (watched == lstLog && (type == QEvent::FocusIn || type == QEvent::FocusOut)) {
        // The log widens while the operator reads it.
        lstLog->resize(type == QEvent::FocusIn ? txtPC->width() * 2 : txtPC->width(), lstLog->height());
        lstLog->raise();
    } else if (watched == cmbGroup->view()->parentWidget() && type == QEvent::Show) {
        // The list drops down, by mouse or by keyboard: the search starts
        // afresh.
        txtLike->clear();
    } else if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
        for (std::size_t i = 0; i < txtVar.size(); ++i) {
            if (watched != txtVar[i]) {
                continue;
            }
            const int row = static_cast<int>(i);
            if (type == QEvent::FocusIn) {
                m_monitor.enterRow(row);
            } else {
                m_monitor.leaveRow(row, latin1String(txtVar[i]->text()));
            }
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmMonitor::loadMap() {
    const std::string message = m_monitor.loadMap(qplat::nameText(*txtFileName), OptCO->isChecked());
    if (!message.empty()) {
        showMessage(message);
        return;
    }
    LoadVersionByDir(m_monitor.currentMap());
}

void frmMonitor::loadMapShowingErrors() {
    // An error of the load ends its steps and shows its description alone.
    try {
        loadMap();
    } catch (const DeskError& e) {
        showMessage(e.description());
    } catch (const std::exception& e) {
        showMessage(toDeskError(e).description());
    }
}

void frmMonitor::autoMap() {
    const SysSetting& s = m_module.ctx.settings();
    if (s.strFwDir.empty()) {
        showMessage("Please setup firmware directory in menu setting");
        return;
    }
    if (m_connection.fwInfo.strDate.empty()) {
        return;
    }
    const bool office = !m_connection.fwInfo.bRT;
    if (OptCO->isChecked() != office) {
        (office ? OptCO : OptCPE)->setChecked(true);
        sideClicked(office);
    }
    const AutoMapChoice choice = autoMapPath(m_module.ctx, m_connection.fwInfo);
    if (!choice.message.empty()) {
        showMessage(choice.message);
        return;
    }
    qplat::setNameText(*txtFileName, choice.path);
    loadMap();
}

void frmMonitor::chooseMap() {
    const std::string chosen =
        m_module.ctx.prompter().openFile("Map File (*.lst)|*.lst|Variable File (*.ic)|*.ic");
    if (chosen.empty()) {
        return;
    }
    qplat::setNameText(*txtFileName, relativeToFwDir(m_module.ctx.settings().strFwDir, chosen));
    loadMap();
}

void frmMonitor::sideClicked(bool office) {
    if (m_bLoading) {
        return;
    }
    const SysSetting& s = m_module.ctx.settings();
    qplat::setNameText(*txtFileName, office ? s.strMap1 : s.strMap2);
    loadMap();
}

void frmMonitor::LoadVersionByDir(const std::string& path) {
    cmbVersion->clear();
    qplat::setNameItems(*cmbVersion, m_monitor.mapFilesBeside(path));
    if (cmbVersion->count() > 0) {
        cmbVersion->setCurrentIndex(0);
    }
}

void frmMonitor::ShowTickinList(std::int32_t iTick) {
    m_monitor.selectTick(iTick);
}

void frmMonitor::ClearGroup() {
    m_monitor.picker().ClearGroup();
}

void frmMonitor::RemoveGroup(const std::string& strGrp) {
    m_monitor.picker().RemoveGroup(strGrp);
}

void frmMonitor::FillPortList() {
    cmbPort->clear();
    for (const std::string& item : PortListItems(m_module.ctx.settings())) {
        cmbPort->addItem(latin1QString(item));
    }
    cmbPort->setCurrentIndex(0);
    m_monitor.setPort(currentPort());
}

int frmMonitor::currentPort() const {
    bool ok = false;
    const int port = cmbPort->currentText().section('-', 0, 0).toInt(&ok);
    return ok ? port : 1;
}

void frmMonitor::fillRateSpecs() {
    const SysSetting& s = m_module.ctx.settings();
    cmbSpec->clear();
    for (int n = 0; n < SysSetting::kRateSpecs; ++n) {
        if (s.iRateDs[static_cast<std::size_t>(n)] > 0) {
            cmbSpec->addItem(
                latin1QString(s.strRateMsg[static_cast<std::size_t>(n)] +
                              ":DS Limit=" + std::to_string(s.iRateDs[static_cast<std::size_t>(n)]) +
                              ",US Limit=" + std::to_string(s.iRateUs[static_cast<std::size_t>(n)])),
                n);
        }
    }
    if (cmbSpec->count() > 0) {
        cmbSpec->setCurrentIndex(0);
    }
}

void frmMonitor::showMessage(const std::string& text) {
    m_module.ctx.prompter().message(text);
}

void frmMonitor::runHandler(const char* name, const std::function<void()>& body) {
    runHandlerReportingErrors(m_module.ctx.prompter(), name, body);
}

}  // namespace qdesk
