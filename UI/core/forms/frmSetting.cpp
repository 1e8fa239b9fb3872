/*
 * Builds a settings form whose controls sit at fixed pixel positions, created through small
 * helpers that give every label, edit and button a uniform height. The constructor stores the
 * module, hooks and recorder, loads the advanced-mode access code and wires the recorder's tick
 * callback to the monitor hook. It then calls createControls, connectControls and formLoad in that
 * order, so every widget pointer is set before the other two run. Widgets are owned through Qt
 * parenting, either by the form or by a group box, and a widget inside a group box is positioned
 * relative to that box. setHeightTwips sizes the window from twip measures and the screen's
 * logical DPI.
 */
#include "UI/core/forms/frmSetting.h"

#include "UI/core/AdvancedModeCode.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

namespace qdesk {
namespace {

// Height in pixels of labels, line edits, check boxes and radio buttons. kButtonHeight is used for
// push buttons and combo boxes, which are placed two pixels higher than the edits beside them so
// that both line up.
constexpr int kEditHeight = 20;
constexpr int kButtonHeight = 24;
// Interval of Timer1 in milliseconds; the timer is only configured here and nothing in this file
// starts it.
constexpr int kTimerMs = 1000;

// Builds indexed object names; for example, name("OptVer", 2) gives "OptVer_2" and
// name("txtOffset", 1) gives "txtOffset_1".
QString name(const char* base, int index) {
    return QString::fromLatin1(base) + QLatin1Char('_') + QString::number(index);
}

}  // namespace

frmSetting::frmSetting(DeskModule& module, SettingFormHooks hooks, QWidget* parent)
    : QWidget(parent), m_module(module), m_hooks(std::move(hooks)), m_recorder(module) {
    setWindowTitle(QStringLiteral("Setting"));
    // Fixed single border: no minimise or maximise button.
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // The access code is read from the module's context before any control exists.
    m_accessCode = LoadAdvancedModeCode(m_module.ctx);
    // The lambda captures this and reads m_hooks at each call, so the monitor hook may be empty; a
    // tick is then simply dropped.
    m_recorder.showTickHook = [this](std::int32_t tick) {
        if (m_hooks.showTickInMonitor) {
            m_hooks.showTickInMonitor(tick);
        }
    };
    createControls();
    connectControls();
    formLoad();
}

frmSetting::~frmSetting() = default;

// Each helper creates the widget under the given parent, which takes ownership of it, and fixes
// its geometry. Many callers ignore the returned label pointer.
QLabel* frmSetting::label(QWidget* parent, const char* text, int x, int y, int w) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setGeometry(x, y, w, kEditHeight);
    return l;
}

QLineEdit* frmSetting::edit(QWidget* parent, const char* objectName, int x, int y, int w) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(objectName));
    e->setGeometry(x, y, w, kEditHeight);
    return e;
}

// Push buttons get kButtonHeight instead of kEditHeight, and they receive an object name as well
// as a caption.
QPushButton* frmSetting::button(QWidget* parent, const char* objectName, const char* text, int x, int y, int w) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setGeometry(x, y, w, kButtonHeight);
    return b;
}

// Converts twips to pixels at 1440 twips per inch, falls back to 96 DPI when Qt reports none, and
// rounds by adding 0.5. For example, 7200 twips at 96 DPI gives 7200*96/1440 = 480 pixels. The
// width always comes from kWidthTwips; only the height varies with the argument.
void frmSetting::setHeightTwips(int twips) {
    const double dpi = logicalDpiY() > 0 ? logicalDpiY() : 96.0;
    const int w = static_cast<int>(kWidthTwips * dpi / 1440.0 + 0.5);
    const int h = static_cast<int>(twips * dpi / 1440.0 + 0.5);
    setFixedSize(w, h);
    // When the form is hosted in a QMdiSubWindow, that window is resized to fit the new fixed
    // size.
    if (parentWidget() != nullptr && parentWidget()->inherits("QMdiSubWindow")) {
        parentWidget()->adjustSize();
    }
}

void frmSetting::createControls() {
    createUpperControls();
    createDisplayControls();
    createRecorderControls();
    // Timer1 is owned by the form and has its interval set, but it is left stopped.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTimerMs);
}

void frmSetting::createUpperControls() {
    auto* version = new QGroupBox(QStringLiteral("Version"), this);
    version->setObjectName(QStringLiteral("Frame1"));
    version->setGeometry(6, 2, 400, 42);
    // The three arrays run in parallel and give the caption, x position and width of each version
    // radio button.
    const char* versions[3] = {"V1(USB,Quist)", "V2(UART)", "V3(Net,Pelmor,Lunet)"};
    const int versionX[3] = {8, 132, 226};
    const int versionW[3] = {122, 92, 170};
    for (int i = 0; i < 3; ++i) {
        OptVer[i] = new QRadioButton(QString::fromLatin1(versions[i]), version);
        OptVer[i]->setObjectName(name("OptVer", i));
        OptVer[i]->setGeometry(versionX[i], 18, versionW[i], kEditHeight);
    }
    // The second version choice is shown but the user cannot select it.
    OptVer[1]->setEnabled(false);
    label(this, "Firmware Dir", 412, 12, 80);
    txtFwDir = edit(this, "txtFwDir", 494, 12, 119);

    auto* usb = new QGroupBox(QStringLiteral("V1 USB Parameter"), this);
    usb->setObjectName(QStringLiteral("Frame2"));
    usb->setGeometry(6, 48, 400, 46);
    label(usb, "Serial Number:", 8, 19, 100);
    txtUsbSerial = edit(usb, "txtUsbSerial", 110, 19, 150);
    btnUsbSerial = button(usb, "btnUsbSerial", "Setup Serial", 270, 17, 120);
    // btnDescDriver is parented to the form rather than to the USB group, so its coordinates are
    // relative to the form.
    btnDescDriver = button(this, "btnDescDriver", "Driver infor", 412, 64, 100);

    label(this, "Advanced mode password", 6, 104, 170);
    txtPwd = edit(this, "txtPwd", 178, 104, 140);
    // Password echo hides the advanced-mode password as it is typed.
    txtPwd->setEchoMode(QLineEdit::Password);
    btnAdvMode = button(this, "btnAdvMode", "Enter", 326, 102, 70);
    chkStandard = new QCheckBox(QStringLiteral("Standard"), this);
    chkStandard->setObjectName(QStringLiteral("chkStandard"));
    chkStandard->setGeometry(412, 104, 100, kEditHeight);

    auto* net = new QGroupBox(QStringLiteral("V3 Network Parameter"), this);
    net->setObjectName(QStringLiteral("Frame3"));
    net->setGeometry(6, 166, 607, 46);
    label(net, "ServerIP:", 8, 19, 56);
    txtIP = edit(net, "txtIP", 66, 19, 130);
    label(net, "Port", 206, 19, 30);
    txtPort = edit(net, "txtPort", 238, 19, 70);
    btnSocket = button(net, "btnSocket", "Disconnect", 318, 17, 100);

    chkVDSL2 = new QCheckBox(QStringLiteral("MIB2"), this);
    chkVDSL2->setObjectName(QStringLiteral("chkVDSL2"));
    chkVDSL2->setGeometry(8, 220, 60, kEditHeight);
    label(this, "ChipSet", 72, 220, 46);
    cmbChipSet = new QComboBox(this);
    cmbChipSet->setObjectName(QStringLiteral("cmbChipSet"));
    cmbChipSet->setGeometry(120, 218, 100, kButtonHeight);
    label(this, "ToolsDir", 230, 220, 50);
    txtTools = edit(this, "txtTools", 282, 220, 290);
    btnFile = button(this, "btnFile", "...", 578, 218, 34);

    btnInit = button(this, "btnInit", "Stop Quelbrin", 6, 248, 110);
    btnLoad = button(this, "btnLoad", "View Load", 122, 248, 90);
    btnView = button(this, "btnView", "View Setup", 218, 248, 90);
    chkEncrypt = new QCheckBox(QStringLiteral("Encrypted"), this);
    chkEncrypt->setObjectName(QStringLiteral("chkEncrypt"));
    chkEncrypt->setGeometry(330, 250, 100, kEditHeight);
}

void frmSetting::createDisplayControls() {
    // An untitled group box; every display control created below is positioned relative to it.
    auto* display = new QGroupBox(this);
    display->setObjectName(QStringLiteral("Frame4"));
    display->setGeometry(6, 276, 607, 116);
    label(display, "ZoomSize", 8, 8, 60);
    cmbRoom = new QComboBox(display);
    cmbRoom->setObjectName(QStringLiteral("cmbRoom"));
    cmbRoom->setGeometry(70, 6, 60, kButtonHeight);
    btnSetupRoom = button(display, "btnSetupRoom", "Zoom Setup", 136, 6, 90);
    chkDisplayAll = new QCheckBox(QStringLiteral("Quelbrin Display All"), display);
    chkDisplayAll->setObjectName(QStringLiteral("chkDisplayAll"));
    chkDisplayAll->setGeometry(236, 8, 170, kEditHeight);

    label(display, "Bin No", 8, 36, 44);
    cmbBin = new QComboBox(display);
    cmbBin->setObjectName(QStringLiteral("cmbBin"));
    // Editable, so a bin number that is not in the list can be typed; the scale combo below works
    // the same way.
    cmbBin->setEditable(true);
    cmbBin->setGeometry(52, 34, 62, kButtonHeight);
    label(display, "Scale", 122, 36, 36);
    cmbScale = new QComboBox(display);
    cmbScale->setObjectName(QStringLiteral("cmbScale"));
    cmbScale->setEditable(true);
    cmbScale->setGeometry(158, 34, 56, kButtonHeight);
    const char* offsetLabels[2] = {"OffsetX", "OffsetY"};
    // Each offset pair sits 120 pixels to the right of the previous one: OffsetX has its label at
    // x 222 and its edit at 270, and OffsetY has them at 342 and 390.
    for (int i = 0; i < 2; ++i) {
        label(display, offsetLabels[i], 222 + i * 120, 36, 46);
        txtOffset[i] = new QLineEdit(QStringLiteral("0"), display);
        txtOffset[i]->setObjectName(name("txtOffset", i));
        txtOffset[i]->setGeometry(270 + i * 120, 36, 64, kEditHeight);
        txtOffset[i]->setMaxLength(6);
        txtOffset[i]->setToolTip(QStringLiteral("You can use Up/Down to modify"));
        // Events for both offset edits pass through this form's eventFilter before the edit itself
        // receives them.
        txtOffset[i]->installEventFilter(this);
    }
    label(display, "Step", 470, 36, 30);
    txtStep = edit(display, "txtStep", 502, 36, 64);
    txtStep->setText(QStringLiteral("1000"));

    label(display, "Current Slice:", 8, 64, 84);
    txtSlice = edit(display, "txtSlice", 94, 64, 50);
    label(display, "Clock divisor(6Mb):", 154, 64, 116);
    txtClock = edit(display, "txtClock", 272, 64, 50);
    label(display, "FS delay:", 332, 64, 56);
    txtFS = edit(display, "txtFS", 390, 64, 50);
    // Starting texts of the display fields, set before formLoad runs.
    txtSlice->setText(QStringLiteral("0"));
    txtClock->setText(QStringLiteral("10"));
    txtFS->setText(QStringLiteral("0"));

    label(display, "FADEOUT:", 8, 90, 60);
    txtFadeout = edit(display, "txtFadeout", 70, 90, 50);
    label(display, "DispMax:", 130, 90, 54);
    txtDispMax = edit(display, "txtDispMax", 186, 90, 50);
    label(display, "FADESTART:", 246, 90, 70);
    txtFadeStart = edit(display, "txtFadeStart", 318, 90, 50);
    txtFadeout->setText(QStringLiteral("10"));
    txtDispMax->setText(QStringLiteral("400"));
    txtFadeStart->setText(QStringLiteral("200"));
    btnDisp = button(display, "btnDisp", "Setup Disp", 470, 86, 96);
}

void frmSetting::createRecorderControls() {
    // The three mode buttons share one group box, so Qt's auto-exclusive radio buttons allow only
    // one of them to be checked at a time.
    auto* rec = new QGroupBox(QStringLiteral("Rec Mode"), this);
    rec->setObjectName(QStringLiteral("Frame5"));
    rec->setGeometry(6, 394, 607, 38);
    const char* modes[3] = {"Normal Mode", "Rec Mode", "Play Mode"};
    for (int i = 0; i < 3; ++i) {
        optRec[i] = new QRadioButton(QString::fromLatin1(modes[i]), rec);
        optRec[i]->setObjectName(name("optRec", i));
        // The mode buttons are placed at x 8, 128 and 248 inside the group.
        optRec[i]->setGeometry(8 + i * 120, 16, 110, kEditHeight);
    }

    auto* play = new QGroupBox(QStringLiteral("Play Mode"), this);
    play->setObjectName(QStringLiteral("Frame6"));
    play->setGeometry(6, 432, 607, 60);
    btnPlay = button(play, "btnPlay", "Start", 6, 14, 54);
    btnReset = button(play, "btnReset", "Reset", 64, 14, 54);
    btnUnStep = button(play, "btnUnStep", "PreStep", 122, 14, 64);
    btnStep = button(play, "btnStep", "NextStep", 190, 14, 70);
    btnDump = button(play, "btnDump", "Dump Quelbrin", 264, 14, 100);
    btnLoadQuelbrin = button(play, "btnLoadQuelbrin", "Load Quelbrin", 368, 14, 100);
    label(play, "MoveStep", 476, 16, 60);
    txtMoveStep = edit(play, "txtMoveStep", 538, 16, 60);
    txtMoveStep->setText(QStringLiteral("300"));
    HS = new QScrollBar(Qt::Horizontal, play);
    HS->setObjectName(QStringLiteral("HS"));
    HS->setGeometry(6, 40, 400, 16);
    // The range never changes, so setting it never moves the bar by itself.
    HS->setRange(1, 100);
    // A click in the trough moves HS ten positions, and an arrow click moves it one.
    HS->setPageStep(10);
    HS->setSingleStep(1);
    // lblTime is created without any text.
    lblTime = new QLabel(play);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    lblTime->setGeometry(414, 38, 186, kEditHeight);
}

}  // namespace qdesk
