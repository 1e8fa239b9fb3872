// The settings window's Load, Unload and event handlers.

#include "UI/forms/frmSetting.h"

#include "UI/core/desk/AdvancedModeCode.h"
#include "UI/core/base/Conversions.h"
#include "UI/core/desk/DeskConnection.h"
#include "UI/core/base/DeskFiles.h"
#include "UI/core/base/HandlerError.h"
#include "UI/core/desk/SettingEdits.h"
#include "UI/core/base/SettingsFile.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/core/desk/ViewWindowWords.h"
#include "platform/qt/QtText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

#include <filesystem>

namespace qdesk {
namespace {

// Wires the settings window's controls to handlers that copy values into the shared SysSetting,
// drive the link through the module, and run the sample recorder's recording and playback. Most
// handlers run inside runHandler, so an exception becomes a report that carries the handler's
// name. LoadViewWinDef and viewClicked catch their own errors instead. Several buttons keep their
// state in their captions (Enter/Leave, Connect/Disconnect, Start/Stop, Start/Stop Quelbrin):
// formLoad resets those captions and later clicks read them back. formLoad runs on the first show
// after each close and starts Timer1; formUnload stops the timer, stops any playback, and writes
// the edited boxes back into the settings before saving them.
constexpr int kStopPlaySettleMs = 1000;

QString qs(const std::string& text) {
    return qplat::qtText(text);
}

std::string text(const QLineEdit* e) {
    return qplat::textBytes(e->text());
}

std::string text(const QComboBox* c) {
    return qplat::textBytes(c->currentText());
}

}  // namespace

void frmSetting::connectControls() {
    // Each group has three radio buttons. The index i is captured by value, so each lambda passes
    // its own button's position.
    for (int i = 0; i < 3; ++i) {
        // The version buttons only store a code and call optVerClicked directly, without
        // runHandler.
        connect(OptVer[i], &QRadioButton::clicked, this, [this, i] { optVerClicked(i); });
        connect(optRec[i], &QRadioButton::clicked, this,
                [this, i] { runHandler("optRec_Click", [this, i] { optRecClicked(i); }); });
    }
    connect(btnUsbSerial, &QPushButton::clicked, this,
            [this] { runHandler("btnUsbSerial_Click", [this] { usbSerialClicked(); }); });
    connect(btnDescDriver, &QPushButton::clicked, this, [this] {
        runHandler("btnDescDriver_Click", [this] { message(DriverDescription(m_module)); });
    });
    connect(btnAdvMode, &QPushButton::clicked, this,
            [this] { runHandler("btnAdvMode_Click", [this] { advModeClicked(); }); });
    // These four controls write straight into the live settings. Nothing reaches the settings file
    // until formUnload calls SaveIni.
    connect(chkStandard, &QCheckBox::clicked, this,
            [this](bool on) { m_module.ctx.settings().bStandard = on; });
    connect(chkVDSL2, &QCheckBox::clicked, this, [this](bool on) { m_module.ctx.settings().bMIB2 = on; });
    connect(chkEncrypt, &QCheckBox::clicked, this, [this](bool on) { m_module.ctx.settings().bEncrypt = on; });
    connect(cmbChipSet, &QComboBox::activated, this, [this](int index) { m_module.ctx.settings().iChip = index; });
    connect(btnSocket, &QPushButton::clicked, this,
            [this] { runHandler("btnSocket_Click", [this] { socketClicked(); }); });
    connect(btnFile, &QPushButton::clicked, this, [this] { runHandler("btnFile_Click", [this] { fileClicked(); }); });
    connect(btnInit, &QPushButton::clicked, this, [this] { runHandler("btnInit_Click", [this] { initClicked(); }); });
    // The view-window handlers are not wrapped in runHandler, because LoadViewWinDef and
    // viewClicked catch std::exception themselves.
    connect(btnLoad, &QPushButton::clicked, this, [this] { LoadViewWinDef(); });
    connect(btnView, &QPushButton::clicked, this, [this] { viewClicked(); });
    connect(cmbBin, &QComboBox::activated, this, [this] { viewClicked(); });
    connect(cmbScale, &QComboBox::activated, this, [this] { viewClicked(); });
    // Pressing Enter in either offset box sends all four view values, the same as btnView.
    for (QLineEdit* offset : txtOffset) {
        connect(offset, &QLineEdit::returnPressed, this, [this] { viewClicked(); });
    }
    connect(btnSetupRoom, &QPushButton::clicked, this,
            [this] { runHandler("btnSetupRoom_Click", [this] { setupRoomClicked(); }); });
    connect(chkDisplayAll, &QCheckBox::clicked, this, [this](bool on) {
        runHandler("chkDisplayAll_Click",
                   [this, on] { requireLinkValue(m_module.link.QBAction(ACTION_DISPLAYALL, on ? 1 : 0)); });
    });
    connect(btnDisp, &QPushButton::clicked, this, [this] { runHandler("btnDisp_Click", [this] { dispClicked(); }); });
    connect(btnPlay, &QPushButton::clicked, this, [this] { runHandler("btnPlay_Click", [this] { playClicked(); }); });
    connect(btnReset, &QPushButton::clicked, this,
            [this] { runHandler("btnReset_Click", [this] { m_recorder.reset(); }); });
    connect(btnDump, &QPushButton::clicked, this, [this] { runHandler("btnDump_Click", [this] { m_recorder.dump(); }); });
    connect(btnUnStep, &QPushButton::clicked, this, [this] {
        runHandler("btnUnStep_Click", [this] { lblTime->setText(qs(m_recorder.step(-1))); });
    });
    connect(btnStep, &QPushButton::clicked, this, [this] {
        runHandler("btnStep_Click", [this] { lblTime->setText(qs(m_recorder.step(1))); });
    });
    connect(btnLoadQuelbrin, &QPushButton::clicked, this,
            [this] { runHandler("btnLoadQuelbrin_Click", [this] { m_recorder.load(); }); });
    // valueChanged also fires when timerTick moves the bar in code. scrollChanged uses
    // m_scrollGuard to ignore those changes.
    connect(HS, &QScrollBar::valueChanged, this,
            [this](int value) { runHandler("HS_Change", [this, value] { scrollChanged(value); }); });
    connect(Timer1, &QTimer::timeout, this, [this] { runHandler("Timer1_Timer", [this] { timerTick(); }); });
}

// handlerName is passed with the body so that a failure report can say which event raised it.
void frmSetting::runHandler(const char* handlerName, const std::function<void()>& body) {
    runHandlerReportingErrors(m_module.ctx.prompter(), handlerName, body);
}

void frmSetting::message(const std::string& text) {
    m_module.ctx.prompter().message(text);
}

void frmSetting::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // m_loaded makes a later show (for example, after a restore) keep what the user typed.
    // formUnload clears the flag, so the next opening after a close loads again.
    if (!m_loaded) {
        formLoad();
    }
}

void frmSetting::closeEvent(QCloseEvent* event) {
    formUnload();
    event->accept();
}

void frmSetting::formLoad() {
    // The flag is set before any work, so a show event that arrives during loading does not run
    // formLoad a second time.
    m_loaded = true;
    const SysSetting& s = m_module.ctx.settings();
    // Each list is cleared before it is filled, because formLoad runs again after every close.
    // Without the clear, the items would pile up.
    cmbRoom->clear();
    cmbRoom->addItems({QStringLiteral("x1"), QStringLiteral("x2"), QStringLiteral("x4"), QStringLiteral("x8")});
    cmbRoom->setCurrentIndex(0);
    txtIP->setText(qs(s.strIP));
    txtPort->setText(QString::number(s.iIPPort));
    enablePlayControls(false);
    optRec[0]->setChecked(true);
    // The recorder outlives the window, so a mode left from the last opening is pushed back to
    // Normal. This matches optRec[0] being checked.
    if (m_recorder.mode() != RecorderMode::Normal) {
        // The window opens in Normal; the library's store follows it.
        runHandler("Form_Load", [this] { m_recorder.setMode(RecorderMode::Normal); });
    }
    // Maps the stored protocol code to a radio index: 10 gives 0, 20 gives 1, 30 gives 2. Any
    // other code, such as 25, gives -1 and leaves all three buttons as they were.
    const int version = s.iCommVer == 10 ? 0 : s.iCommVer == 20 ? 1 : s.iCommVer == 30 ? 2 : -1;
    if (version >= 0) {
        OptVer[version]->setChecked(true);
    }
    cmbBin->clear();
    // Gives 256 bin items (0 to 255) and 16 scale items (0 to 15). LoadViewWinDef selects an item
    // by its text, so values outside these ranges select nothing.
    for (int i = 0; i <= 255; ++i) {
        cmbBin->addItem(QString::number(i));
    }
    cmbScale->clear();
    for (int i = 0; i <= 15; ++i) {
        cmbScale->addItem(QString::number(i));
    }
    // An empty stored serial leaves whatever the box already holds.
    if (!s.strUsbSerial.empty()) {
        txtUsbSerial->setText(qs(s.strUsbSerial));
    }
    txtTools->setText(qs(s.strToolsDir));
    txtFwDir->setText(qs(s.strFwDir));
    chkEncrypt->setChecked(s.bEncrypt);
    chkVDSL2->setChecked(s.bMIB2);
    chkStandard->setChecked(s.bStandard);
    txtClock->setText(QString::number(s.iUsbClock));
    txtSlice->setText(QString::number(s.iSliceCurrent));
    txtFS->setText(QString::number(s.iFsDelay));
    cmbChipSet->clear();
    cmbChipSet->addItems({QStringLiteral("1-Tessal"), QStringLiteral("2-Brenic")});
    // A stored chip outside 0..1 sets the index to -1, so the combo shows no selection instead of
    // a wrong chip.
    cmbChipSet->setCurrentIndex(s.iChip >= 0 && s.iChip < 2 ? s.iChip : -1);
    // Every opening starts in normal mode with the buttons' first captions;
    // the access code typed last time is not kept.
    txtPwd->clear();
    btnAdvMode->setText(QStringLiteral("Enter"));
    btnSocket->setText(QStringLiteral("Disconnect"));
    btnInit->setText(QStringLiteral("Stop Quelbrin"));
    btnPlay->setText(QStringLiteral("Start"));
    lblTime->clear();
    setHeightTwips(kNormalHeightTwips);
    // Timer1 drives timerTick for playback; formUnload stops it.
    Timer1->start();
}

void frmSetting::formUnload() {
    m_loaded = false;
    Timer1->stop();
    SysSetting& s = m_module.ctx.settings();
    // A caption other than Start means playback is running. The play handler is run once to stop
    // it, then the clock waits kStopPlaySettleMs (1000 ms) before the boxes are read and saved.
    if (btnPlay->text() != QStringLiteral("Start")) {
        message("btnclick");
        runHandler("btnPlay_Click", [this] { playClicked(); });
        m_module.ctx.clock().sleepMs(kStopPlaySettleMs);
    }
    const SettingEdits edits{text(txtTools), text(txtFwDir), text(txtIP),    text(txtPort),
                             text(txtUsbSerial), text(txtSlice), text(txtFS), text(txtClock)};
    // TakeSettingEdits returns text only when it refuses an edit. In that case the message is
    // shown, and neither the chip menu nor SaveIni runs. closeEvent still accepts, so the window
    // closes without saving.
    const std::string refused = TakeSettingEdits(s, edits);
    if (!refused.empty()) {
        message(refused);
        return;
    }
    // Each hook may be empty, so it is called only when set.
    if (m_hooks.applyChipMenu) {
        m_hooks.applyChipMenu();
    }
    SaveIni(m_module.ctx);
}

void frmSetting::optVerClicked(int index) {
    // Reverses the mapping in formLoad: index 0, 1 and 2 give codes 10, 20 and 30.
    static constexpr int kCodes[3] = {10, 20, 30};
    m_module.ctx.settings().iCommVer = kCodes[index];
}

void frmSetting::usbSerialClicked() {
    SysSetting& s = m_module.ctx.settings();
    s.strUsbSerial = text(txtUsbSerial);
    // An empty box is not sent to the link, but strHWInfo is still rebuilt. For example, serial
    // ABC gives "HW: V1:[ Serial: ABC]".
    if (!s.strUsbSerial.empty()) {
        requireLinkValue(m_module.link.SetUSBSerialNumber(s.strUsbSerial));
    }
    s.strHWInfo = "HW: V1:[ Serial: " + s.strUsbSerial + "]";
}

void frmSetting::advModeClicked() {
    SysSetting& s = m_module.ctx.settings();
    // The caption holds the mode. Enter checks the typed code, and the box is cleared whether the
    // code was accepted or refused; a refused code changes nothing else.
    if (btnAdvMode->text() == QStringLiteral("Enter")) {
        const bool accepted = IsAdvancedModeCode(text(txtPwd), m_accessCode);
        txtPwd->clear();
        if (accepted) {
            s.bAdvMode = true;
            setHeightTwips(kAdvancedHeightTwips);
            btnAdvMode->setText(QStringLiteral("Leave"));
        }
        return;
    }
    btnAdvMode->setText(QStringLiteral("Enter"));
    s.bAdvMode = false;
    setHeightTwips(kNormalHeightTwips);
    // Leaving advanced mode while connected has to close the link one way or the other, depending
    // on how it was opened.
    if (!s.bConnected) {
        return;
    }
    // The link counts as menu-opened only when the caption hook exists and reports
    // kDisconnectCaption. In that case the menu's own command is run.
    const bool menuConnected = m_hooks.connectCaption && m_hooks.connectCaption() == kDisconnectCaption;
    if (menuConnected && m_hooks.connectMenu) {
        m_hooks.connectMenu();
    } else {
        // Connected through this window's own button: the Connect menu would
        // open a second link, so the link is closed here instead.
        s.bConnected = false;
        btnSocket->setText(QStringLiteral("Connect"));
        StopLinkByHand(m_module);
    }
}

void frmSetting::socketClicked() {
    SysSetting& s = m_module.ctx.settings();
    // Disconnect stops the link and flips the caption at once. Connect flips it only if
    // StartLinkByHand succeeds, so a failed start leaves Connect showing.
    if (btnSocket->text() == QStringLiteral("Disconnect")) {
        StopLinkByHand(m_module);
        s.bConnected = false;
        btnSocket->setText(QStringLiteral("Connect"));
        return;
    }
    // Without a windowHandle hook, 0 is passed as the handle.
    if (StartLinkByHand(m_module, m_hooks.windowHandle ? m_hooks.windowHandle() : 0)) {
        s.bConnected = true;
        btnSocket->setText(QStringLiteral("Disconnect"));
    }
}

void frmSetting::initClicked() {
    // Same caption pattern as the socket button, but bConnected is not touched.
    if (btnInit->text() == QStringLiteral("Stop Quelbrin")) {
        StopLinkByHand(m_module);
        btnInit->setText(QStringLiteral("Start Quelbrin"));
        return;
    }
    if (StartLinkByHand(m_module, m_hooks.windowHandle ? m_hooks.windowHandle() : 0)) {
        btnInit->setText(QStringLiteral("Stop Quelbrin"));
    }
}

void frmSetting::fileClicked() {
    // The tools setting names a folder, so the dialog chooses one.
    const std::string path = m_module.ctx.prompter().chooseFolder(text(txtTools));
    std::error_code ec;
    // The error_code overload of is_directory does not throw. A cancelled dialog (empty path), a
    // missing folder or a query error all leave the box unchanged.
    if (!path.empty() && std::filesystem::is_directory(m_module.ctx.localPath(path), ec)) {
        txtTools->setText(qs(path));
    }
}

// viewWindowPort parses the port box. When it reports that it replaced the text, the box is reset
// to 1 so the screen shows the port that was actually used.
int frmSetting::viewPort() {
    const ViewWindowPort port = viewWindowPort(text(txtPort));
    if (port.replaced) {
        txtPort->setText(QStringLiteral("1"));
    }
    return port.port;
}

void frmSetting::LoadViewWinDef() {
    // Only protocol codes 10 and 20 read the view-window words; any other code returns at once and
    // leaves the controls untouched.
    const std::int32_t version = m_module.ctx.settings().iCommVer;
    if (version != 10 && version != 20) {
        return;
    }
    try {
        ViewWindowValues partial;
        // If the full read fails, ReadViewWinWords fills partial as far as it got, and those
        // values are shown.
        const std::optional<ViewWindowValues> read = ReadViewWinWords(m_module, viewPort(), &partial);
        const ViewWindowValues& v = read ? *read : partial;
        // Each empty value leaves its control as it was, so a partial read updates only what it
        // obtained.
        if (!v.bin.empty()) {
            cmbBin->setCurrentText(qs(v.bin));
        }
        if (!v.scale.empty()) {
            cmbScale->setCurrentText(qs(v.scale));
        }
        if (!v.offsetX.empty()) {
            txtOffset[0]->setText(qs(v.offsetX));
        }
        if (!v.offsetY.empty()) {
            txtOffset[1]->setText(qs(v.offsetY));
        }
    } catch (const std::exception&) {
        message("LoadViewWinDef");
    }
}

void frmSetting::viewClicked() {
    try {
        // The port box is the network parameter's TCP port: the program's
        // current line port (SysSetting.iPort) stays as it is.
        const int port = viewPort();
        WriteViewWinWords(m_module, port,
                          {text(cmbBin), text(cmbScale), text(txtOffset[0]), text(txtOffset[1])});
    } catch (const std::exception&) {
        message("btnView Error");
    }
}

bool frmSetting::eventFilter(QObject* watched, QEvent* event) {
    // Only key releases in the two offset boxes are handled. The base filter's result is returned,
    // so the key still reaches the box.
    if (event->type() == QEvent::KeyRelease && (watched == txtOffset[0] || watched == txtOffset[1])) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right) {
            offsetArrow(key);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmSetting::offsetArrow(int key) {
    // Up and Down move offset Y, Right and Left offset X, from either box.
    QLineEdit* box = key == Qt::Key_Up || key == Qt::Key_Down ? txtOffset[1] : txtOffset[0];
    const bool add = key == Qt::Key_Up || key == Qt::Key_Right;
    const std::optional<std::string> stepped = StepOffset(text(box), text(txtStep), add);
    // StepOffset returns nothing when a box does not hold a usable value. In that case the box is
    // not changed and nothing is sent.
    if (!stepped) {
        return;
    }
    box->setText(qs(*stepped));
    // Each accepted step is sent straight away through viewClicked.
    viewClicked();
}

void frmSetting::setupRoomClicked() {
    // Reads field 2 of the room caption split at "x" (the items are x1 to x8) and sends it as the
    // room value.
    const std::int32_t zoom = ToLong(GetField(text(cmbRoom), "x", 2));
    requireLinkValue(m_module.link.QBAction(ACTION_CHANGEROOM, zoom));
}

void frmSetting::dispClicked() {
    SendDisplayParameters(m_module, {text(txtFadeout), text(txtDispMax), text(txtFadeStart), text(txtClock),
                                     text(txtFS), text(txtSlice)});
}

void frmSetting::enablePlayControls(bool enable) {
    // These seven controls are enabled only in record mode 2, and are disabled again on every
    // load.
    for (QWidget* w : {static_cast<QWidget*>(btnPlay), static_cast<QWidget*>(btnReset), static_cast<QWidget*>(HS),
                       static_cast<QWidget*>(btnStep), static_cast<QWidget*>(btnDump),
                       static_cast<QWidget*>(btnLoadQuelbrin), static_cast<QWidget*>(btnUnStep)}) {
        w->setEnabled(enable);
    }
}

void frmSetting::optRecClicked(int index) {
    // Selecting a mode always resets the play caption to Start before the recorder switches mode.
    enablePlayControls(index == 2);
    btnPlay->setText(QStringLiteral("Start"));
    m_recorder.setMode(static_cast<RecorderMode>(index));
}

void frmSetting::playClicked() {
    // Any caption other than Start means playback is running, so this click stops it.
    if (btnPlay->text() != QStringLiteral("Start")) {
        btnPlay->setText(QStringLiteral("Start"));
        m_recorder.stopPlay();
        return;
    }
    // startPlay returns refusal text. When it refuses, the caption stays Start and the text is
    // shown.
    const std::string refused = m_recorder.startPlay(text(txtMoveStep));
    if (!refused.empty()) {
        message(refused);
        return;
    }
    btnPlay->setText(QStringLiteral("Stop"));
}

void frmSetting::scrollChanged(int value) {
    // Set only by timerTick while it moves the bar, so a move made by the timer is not taken back
    // to the recorder as a seek.
    if (m_scrollGuard) {
        return;
    }
    lblTime->setText(qs(m_recorder.seek(value)));
}

void frmSetting::timerTick() {
    const SampleRecorder::TimerView view = m_recorder.timerTick();
    if (!view.label.empty()) {
        lblTime->setText(qs(view.label));
    }
    // A scroll value of 0 or less leaves the bar where it is.
    if (view.scrollValue > 0) {
        m_scrollGuard = true;
        HS->setValue(view.scrollValue);
        m_scrollGuard = false;
    }
}

}  // namespace qdesk
