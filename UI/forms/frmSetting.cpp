/*
 * Builds the settings window. The constructor loads the advanced-mode access code and routes the
 * sample recorder's tick display to the showTickInMonitor hook. Only then does it create and
 * connect the controls and run formLoad, so formLoad runs last, once every control exists and is
 * wired. createControls lays out three parts in fixed pixel geometry through the label, edit and
 * button helpers, which set the object name and a standard height: the transport, folder and chip
 * controls on top, the untitled display-parameter group, and the record and play groups. The
 * window's own size is set in twips by setHeightTwips.
 */
#include "UI/forms/frmSetting.h"

#include "UI/core/desk/AdvancedModeCode.h"
#include "UI/forms/FormText.h"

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

// Buttons are 4 px taller than edits and placed 2 px higher (y 15 against 17), so their centres
// line up at 27.
constexpr int kEditHeight = 20;
constexpr int kButtonHeight = 24;
constexpr int kTimerMs = 1000;

// name("OptVer", 2) gives "OptVer_2".
QString name(const char* base, int index) {
    return QString::fromLatin1(base) + QLatin1Char('_') + QString::number(index);
}

}  // namespace

frmSetting::frmSetting(DeskModule& module, SettingFormHooks hooks, QWidget* parent)
    : QWidget(parent), m_module(module), m_hooks(std::move(hooks)), m_recorder(module) {
    setWindowTitle(QStringLiteral("Setting"));
    m_accessCode = LoadAdvancedModeCode(m_module.ctx);
    // The hook is checked on each tick, so a missing showTickInMonitor just drops the tick.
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

QLabel* frmSetting::label(QWidget* parent, const char* text, int x, int y, int w, QWidget* buddy) {
    QLabel* l = labelFor(QString::fromLatin1(text), buddy, parent);
    l->setGeometry(x, y, w, kEditHeight);
    return l;
}

QLineEdit* frmSetting::edit(QWidget* parent, const char* objectName, int x, int y, int w) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(objectName));
    e->setGeometry(x, y, w, kEditHeight);
    return e;
}

QPushButton* frmSetting::button(QWidget* parent, const char* objectName, const char* text, int x, int y, int w) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setGeometry(x, y, w, kButtonHeight);
    return b;
}

// The width is always 9600 twips. Inside a QMdiSubWindow the frame is resized to fit the new fixed
// size; inherits compares the class name.
void frmSetting::setHeightTwips(int twips) {
    setFixedSize(qplat::toPixels(*this, kWidthTwips), qplat::toPixels(*this, twips));
    if (parentWidget() != nullptr && parentWidget()->inherits("QMdiSubWindow")) {
        parentWidget()->adjustSize();
    }
}

void frmSetting::createControls() {
    createUpperControls();
    createDisplayControls();
    createRecorderControls();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTimerMs);
    fitCaptions(*this);
}

void frmSetting::createUpperControls() {
    // Normal mode shows everything but the advanced controls within its
    // 2400 twips: the frames stand on the left, the folders, the driver
    // button and the switches on the right.
    auto* version = new QGroupBox(QStringLiteral("Version"), this);
    version->setObjectName(QStringLiteral("Frame1"));
    version->setGeometry(6, 0, 400, 40);
    // Each button starts 2 px after the previous one ends: 8 + 122 = 130 gives 132, and 132 + 92 =
    // 224 gives 226.
    const char* versions[3] = {"V1(USB,Quist)", "V2(UART)", "V3(Net,Pelmor,Lunet)"};
    const int versionX[3] = {8, 132, 226};
    const int versionW[3] = {122, 92, 170};
    for (int i = 0; i < 3; ++i) {
        OptVer[i] = new QRadioButton(QString::fromLatin1(versions[i]), version);
        OptVer[i]->setObjectName(name("OptVer", i));
        OptVer[i]->setGeometry(versionX[i], 17, versionW[i], kEditHeight);
    }
    // V2 cannot be chosen by a click, but the code can still check it.
    OptVer[1]->setEnabled(false);

    auto* usb = new QGroupBox(QStringLiteral("V1 USB Parameter"), this);
    usb->setObjectName(QStringLiteral("Frame2"));
    usb->setGeometry(6, 40, 400, 42);
    txtUsbSerial = edit(usb, "txtUsbSerial", 110, 17, 150);
    label(usb, "Serial Number:", 8, 17, 100, txtUsbSerial);
    btnUsbSerial = button(usb, "btnUsbSerial", "Setup Serial", 270, 15, 120);

    auto* net = new QGroupBox(QStringLiteral("V3 Network Parameter"), this);
    net->setObjectName(QStringLiteral("Frame3"));
    net->setGeometry(6, 82, 400, 42);
    txtIP = edit(net, "txtIP", 66, 17, 130);
    label(net, "ServerIP:", 8, 17, 56, txtIP);
    txtPort = edit(net, "txtPort", 238, 17, 60);
    label(net, "Port", 206, 17, 30, txtPort);
    btnSocket = button(net, "btnSocket", "Disconnect", 306, 15, 88);

    txtPwd = edit(this, "txtPwd", 178, 130, 140);
    txtPwd->setEchoMode(QLineEdit::Password);
    // The mask is "*" on every desktop, not the style's own dot.
    txtPwd->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    label(this, "Advanced mode password", 6, 130, 170, txtPwd);
    btnAdvMode = button(this, "btnAdvMode", "Enter", 326, 128, 70);

    // The right column starts 8 px past the frames' right edge at 6 + 400 = 406.
    constexpr int right = 414;
    txtFwDir = edit(this, "txtFwDir", right + 82, 8, 140);
    label(this, "Firmware Dir", right, 8, 80, txtFwDir);
    btnDescDriver = button(this, "btnDescDriver", "Driver infor", right, 34, 100);
    chkStandard = new QCheckBox(QStringLiteral("Standard"), this);
    chkStandard->setObjectName(QStringLiteral("chkStandard"));
    chkStandard->setGeometry(right + 110, 36, 100, kEditHeight);
    chkVDSL2 = new QCheckBox(QStringLiteral("MIB2"), this);
    chkVDSL2->setObjectName(QStringLiteral("chkVDSL2"));
    chkVDSL2->setGeometry(right, 64, 60, kEditHeight);
    cmbChipSet = new QComboBox(this);
    cmbChipSet->setObjectName(QStringLiteral("cmbChipSet"));
    cmbChipSet->setGeometry(right + 122, 62, 100, kButtonHeight);
    label(this, "ChipSet", right + 70, 64, 50, cmbChipSet);
    chkEncrypt = new QCheckBox(QStringLiteral("Encrypted"), this);
    chkEncrypt->setObjectName(QStringLiteral("chkEncrypt"));
    chkEncrypt->setGeometry(right, 94, 100, kEditHeight);
    txtTools = edit(this, "txtTools", right + 56, 130, 126);
    label(this, "ToolsDir", right, 130, 54, txtTools);
    btnFile = button(this, "btnFile", "...", right + 188, 128, 34);

    // Advanced mode from here down.
    btnInit = button(this, "btnInit", "Stop Quelbrin", 6, 166, 110);
    btnLoad = button(this, "btnLoad", "View Load", 122, 166, 90);
    btnView = button(this, "btnView", "View Setup", 218, 166, 90);
}

void frmSetting::createDisplayControls() {
    // The display group has no title and starts at y 194, below the advanced buttons at 166.
    auto* display = new QGroupBox(this);
    display->setObjectName(QStringLiteral("Frame4"));
    display->setGeometry(6, 194, 630, 116);
    cmbRoom = new QComboBox(display);
    cmbRoom->setObjectName(QStringLiteral("cmbRoom"));
    cmbRoom->setGeometry(70, 6, 60, kButtonHeight);
    label(display, "ZoomSize", 8, 8, 60, cmbRoom);
    btnSetupRoom = button(display, "btnSetupRoom", "Zoom Setup", 136, 6, 90);
    chkDisplayAll = new QCheckBox(QStringLiteral("Quelbrin Display All"), display);
    chkDisplayAll->setObjectName(QStringLiteral("chkDisplayAll"));
    chkDisplayAll->setGeometry(236, 8, 170, kEditHeight);

    cmbBin = new QComboBox(display);
    cmbBin->setObjectName(QStringLiteral("cmbBin"));
    cmbBin->setEditable(true);  // the number as typed: NoAutoCompletion takes the completer off
    cmbBin->setGeometry(52, 34, 62, kButtonHeight);
    label(display, "Bin No", 8, 36, 44, cmbBin);
    cmbScale = new QComboBox(display);
    cmbScale->setObjectName(QStringLiteral("cmbScale"));
    cmbScale->setEditable(true);  // the number as typed: NoAutoCompletion takes the completer off
    cmbScale->setGeometry(160, 34, 56, kButtonHeight);
    label(display, "Scale", 122, 36, 36, cmbScale);
    const char* offsetLabels[2] = {"OffsetX", "OffsetY"};
    for (int i = 0; i < 2; ++i) {
        txtOffset[i] = new QLineEdit(QStringLiteral("0"), display);
        txtOffset[i]->setObjectName(name("txtOffset", i));
        // OffsetX sits at 276 and OffsetY at 398, each 52 px right of its label.
        txtOffset[i]->setGeometry(276 + i * 122, 36, 64, kEditHeight);
        txtOffset[i]->setMaxLength(6);
        txtOffset[i]->setToolTip(QStringLiteral("You can use Up/Down to modify"));
        // This window's eventFilter sees each offset box's events before the box does.
        txtOffset[i]->installEventFilter(this);
        label(display, offsetLabels[i], 224 + i * 122, 36, 50, txtOffset[i]);
    }
    txtStep = edit(display, "txtStep", 508, 36, 64);
    txtStep->setText(QStringLiteral("1000"));
    label(display, "Step", 474, 36, 32, txtStep);

    // The display parameters: label, then a 50 px box with its first text.
    const struct {
        QLineEdit** box;
        const char* name;
        const char* caption;
        const char* text;
        int x;
        int y;
        int labelWidth;
    } parameters[] = {
        {&txtSlice, "txtSlice", "Current Slice:", "0", 8, 64, 86},
        {&txtClock, "txtClock", "Clock divisor(6Mb):", "10", 154, 64, 126},
        {&txtFS, "txtFS", "FS delay:", "0", 342, 64, 60},
        {&txtFadeout, "txtFadeout", "FADEOUT:", "10", 8, 90, 66},
        {&txtDispMax, "txtDispMax", "DispMax:", "400", 136, 90, 60},
        {&txtFadeStart, "txtFadeStart", "FADESTART:", "200", 258, 90, 80},
    };
    // The edit goes 2 px after its label: txtClock at 154 + 126 + 2 = 282, ending at 332, clear of
    // the FS label at 342.
    for (const auto& p : parameters) {
        *p.box = edit(display, p.name, p.x + p.labelWidth + 2, p.y, 50);
        (*p.box)->setText(QString::fromLatin1(p.text));
        label(display, p.caption, p.x, p.y, p.labelWidth, *p.box);
    }
    btnDisp = button(display, "btnDisp", "Setup Disp", 474, 86, 98);
}

void frmSetting::createRecorderControls() {
    auto* rec = new QGroupBox(QStringLiteral("Rec Mode"), this);
    rec->setObjectName(QStringLiteral("Frame5"));
    // Stacks directly under the display group, which ends at 194 + 116 = 310; the play group
    // follows at 312 + 40 = 352.
    rec->setGeometry(6, 312, 630, 40);
    const char* modes[3] = {"Normal Mode", "Rec Mode", "Play Mode"};
    for (int i = 0; i < 3; ++i) {
        optRec[i] = new QRadioButton(QString::fromLatin1(modes[i]), rec);
        optRec[i]->setObjectName(name("optRec", i));
        // The radio buttons stand 120 px apart: 8, 128 and 248.
        optRec[i]->setGeometry(8 + i * 120, 16, 110, kEditHeight);
    }

    auto* play = new QGroupBox(QStringLiteral("Play Mode"), this);
    play->setObjectName(QStringLiteral("Frame6"));
    play->setGeometry(6, 352, 630, 64);
    btnPlay = button(play, "btnPlay", "Start", 6, 14, 54);
    btnReset = button(play, "btnReset", "Reset", 64, 14, 54);
    btnUnStep = button(play, "btnUnStep", "PreStep", 122, 14, 64);
    btnStep = button(play, "btnStep", "NextStep", 190, 14, 70);
    btnDump = button(play, "btnDump", "Dump Quelbrin", 264, 14, 100);
    btnLoadQuelbrin = button(play, "btnLoadQuelbrin", "Load Quelbrin", 368, 14, 100);
    txtMoveStep = edit(play, "txtMoveStep", 540, 16, 60);
    label(play, "MoveStep", 476, 16, 62, txtMoveStep);
    txtMoveStep->setText(QStringLiteral("300"));
    // With a range of 1..100, PageUp moves 10 and an arrow moves 1.
    HS = new QScrollBar(Qt::Horizontal, play);
    HS->setObjectName(QStringLiteral("HS"));
    HS->setGeometry(6, 40, 400, 16);
    // The range never changes, so setting it never moves the bar by itself.
    HS->setRange(1, 100);
    HS->setPageStep(10);
    HS->setSingleStep(1);
    lblTime = new QLabel(play);
    lblTime->setTextFormat(Qt::PlainText);  // a recorded file's text
    lblTime->setObjectName(QStringLiteral("lblTime"));
    // lblTime lies right of the bar, which ends at 6 + 400 = 406.
    lblTime->setGeometry(414, 38, 186, kEditHeight);
}

}  // namespace qdesk
