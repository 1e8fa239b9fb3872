// The monitor window's controls: created with their system names and
// design places (twips, converted at the screen's resolution), and fitted
// to their captions.

#include "UI/monitor/RowLabel.h"
#include "UI/monitor/frmMonitor.h"
#include "platform/qt/QtPlacement.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <type_traits>

namespace qdesk {
namespace {

// Builds every widget of the monitor window once, starting from createControls, which makes the
// three tab pages, hands the first two pages to per-area builders and then creates the three
// timers. Each control goes through the PLACE macro into the place template, which passes every
// design coordinate through the form's px converter. LABEL adds an unnamed plain-text label and
// makes the given control its buddy. placeRateSpecs later finds the rate-spec caption through that
// buddy link, since no member keeps it. createMonitorControls creates fmMonitor before seeding row
// zero inside it, and qs turns each literal into Latin-1 text.
QString qs(const char* text) {
    return QString::fromLatin1(text);
}

}  // namespace

// Moves the rate-spec combo onto its own row below its label when its entries would overrun the
// Production Check frame. Otherwise the layout stays as designed. The test adds the combo's left
// edge, the width its captions need and the frame margin. For example, a combo at x 73 px needing
// 260 px, plus the margin, is over a 250 px frame and forces the move.
void frmMonitor::placeRateSpecs() {
    // A rate limit entry reads "name:DS Limit=n,US Limit=n", longer than the design's
    // list. Widened on its label's row, it would widen the frame and push
    // the whole right side of the tab off a small screen; on a row of its
    // own it needs little more than the frame's width. The message box
    // above gives up the height of the label's new row.
    if (cmbSpec->x() + qplat::captionWidth(*cmbSpec) + px(kFrameMarginTwips) <= FrmProdCheck->width()) {
        // The entries fit beside the label, so nothing moves.
        return;
    }
    // The label is found by its buddy link because LABEL returns no pointer to it. If several
    // direct children name cmbSpec as buddy, the last one found wins.
    QLabel* label = nullptr;
    for (QLabel* l : FrmProdCheck->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (l->buddy() == cmbSpec) {
            label = l;
        }
    }
    // With no such label there is no row to move into, so the layout is left as built.
    if (label == nullptr) {
        return;
    }
    // The 20-twip gap separates the label from the combo and the message box from the label.
    const int gap = px(20);
    // The label rises to end one gap above the combo's top and keeps its own x.
    label->move(label->x(), cmbSpec->y() - label->height() - gap);
    // The combo now starts at the label's left and keeps its right edge. With the design values
    // (label at 150 twips, combo at 1100 twips and 2485 wide), the combo becomes 3435 twips wide,
    // ending at 3585 twips like the message box.
    cmbSpec->setGeometry(label->x(), cmbSpec->y(), cmbSpec->x() + cmbSpec->width() - label->x(), cmbSpec->height());
    // The message box keeps its top and ends two gaps above the label's new top. In design twips
    // the label moves to 2380 - 250 - 20 = 2110, so the box's height drops from 1000 to about 2110
    // - 40 - 1280 = 790.
    txtPC->resize(txtPC->width(), label->y() - 2 * gap - txtPC->y());
}

// Converts a design length in twips to pixels for this form through the platform helper, and every
// PLACE call uses it.
int frmMonitor::px(int twips) const {
    return qplat::toPixels(*this, twips);
}

// Does the reverse of px: widget sizes read in pixels are handed back as design units, as
// buildRows and showLogPanel do.
int frmMonitor::twips(int pixels) const {
    return qplat::toTwips(*this, pixels);
}

// Creates a T under parent, names it and places it. The compile-time branches choose the caption
// setter that T has. A type with neither a text setter nor a title, such as QComboBox, QFrame or
// QTabWidget, ignores the caption. The member-function pointer lets this free template call the
// form's px.
template <class T>
static T* place(frmMonitor* form, QWidget* parent, const char* name, const char* caption, int l, int t, int w,
                int h, int (frmMonitor::*px)(int) const) {
    auto* c = new T(parent);
    // An empty name leaves the object name unset, which is how LABEL makes its labels.
    if (*name != '\0') {
        c->setObjectName(qs(name));
    }
    // Labels show their caption literally, so no text in it is read as rich text.
    if constexpr (std::is_base_of_v<QLabel, T>) {
        c->setTextFormat(Qt::PlainText);
    }
    if constexpr (std::is_base_of_v<QAbstractButton, T> || std::is_base_of_v<QLabel, T> ||
                  std::is_base_of_v<QLineEdit, T>) {
        // A null caption leaves the widget's default text, as for value boxes that start empty.
        if (caption != nullptr) {
            c->setText(qs(caption));
        }
    } else if constexpr (std::is_base_of_v<QGroupBox, T>) {
        // Group boxes take the caption as title with no null check, so every group box placed here
        // must be given a caption.
        c->setTitle(qs(caption));
    }
    // Left, top, width and height are each converted from twips on their own.
    c->setGeometry((form->*px)(l), (form->*px)(t), (form->*px)(w), (form->*px)(h));
    return c;
}

// Binds this form and its px converter, so PLACE can be used only inside frmMonitor members.
#define PLACE(T, parent, name, caption, l, t, w, h) place<T>(this, parent, name, caption, l, t, w, h, &frmMonitor::px)
// A label that names a control (its buddy), so the two read as one.
#define LABEL(parent, buddy, caption, l, t, w, h) \
    PLACE(QLabel, parent, "", caption, l, t, w, h)->setBuddy(buddy)

// Tab pages are made unparented and adopted by addTab in order. Index 0 is Variable Setting, 1 is
// Monitoring and 2 is Information, the indices that setCurrentIndex uses elsewhere.
void frmMonitor::createControls() {
    setWindowTitle(qs("Memory Monitor"));
    // The tab control's size is read back later in showLogPanel to fit the Monitoring frame.
    SSTab = PLACE(QTabWidget, this, "SSTab", nullptr, 108, 108, 14568, 9792);
    auto* tab0 = new QWidget;
    auto* tab1 = new QWidget;
    auto* tab2 = new QWidget;
    SSTab->addTab(tab0, qs("Variable Setting"));
    SSTab->addTab(tab1, qs("Monitoring"));
    SSTab->addTab(tab2, qs("Information"));
    // Variable Setting is filled by three builders and Monitoring by one, while Information holds
    // only the firmware frame made below.
    createMapControls(tab0);
    createPickerControls(tab0);
    createMiscControls(tab0);
    createMonitorControls(tab1);
    Frame3 = PLACE(QGroupBox, tab2, "Frame3", "Firmware Info", 120, 480, 3495, 2775);
    txtFwInfo = PLACE(QPlainTextEdit, Frame3, "txtFwInfo", nullptr, 100, 250, 3295, 2400);
    txtFwInfo->setReadOnly(true);

    // Timer1 is given no interval here, and pollChanged starts and stops it together with the
    // repaint timer.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(qs("Timer1"));
    Timer2 = new QTimer(this);
    Timer2->setObjectName(qs("Timer2"));
    // Timer2 starts with the default period, and continueClicked replaces the interval from the
    // repeat field before each start.
    Timer2->setInterval(kDefaultRepeatMs);
    m_repaint = new QTimer(this);
    m_repaint->setObjectName(qs("RepaintTimer"));
    // The repaint timer paces screen updates separately from the poll timer.
    m_repaint->setInterval(kRepaintMs);
}

// Lays out the map-loading row at the top of Variable Setting. The version combo and its button
// are created, then hidden.
void frmMonitor::createMapControls(QWidget* tab) {
    btnAuto = PLACE(QPushButton, tab, "btnAuto", "Auto", 120, 360, 800, 345);
    btnAuto->setStyleSheet(qs("background-color: yellow"));
    btnLoadMap = PLACE(QPushButton, tab, "btnLoadMap", "Load Map", 1000, 360, 1100, 345);
    OptCO = PLACE(QRadioButton, tab, "OptCO", "CO", 2250, 380, 800, 300);
    OptCPE = PLACE(QRadioButton, tab, "OptCPE", "CPE", 3050, 380, 900, 300);
    // CO starts as the choice, and as sibling radio buttons the pair stays mutually exclusive.
    OptCO->setChecked(true);
    btnChoose = PLACE(QPushButton, tab, "btnChoose", "...", 4000, 360, 400, 345);
    // 320 high rather than 345: the box then ends where the group row begins.
    txtFileName = PLACE(QLineEdit, tab, "txtFileName", nullptr, 120, 780, 9000, 320);
    cmbVersion = PLACE(QComboBox, tab, "cmbVersion", nullptr, 4500, 360, 3000, 345);
    btnVersion = PLACE(QPushButton, tab, "btnVersion", "Choose ", 7600, 360, 900, 345);
    cmbVersion->hide();
    btnVersion->hide();
}

// Lays out the source and destination lists with the move buttons between them, the sort and group
// controls above the destination list, the action frame and the variable detail frame.
void frmMonitor::createPickerControls(QWidget* tab) {
    cmbGroup = PLACE(QComboBox, tab, "cmbGroup", nullptr, 1250, 1100, 1400, 300);
    // The label's bottom matches the combo's at 1400 twips (1150 + 250 against 1100 + 300).
    LABEL(tab, cmbGroup, "View Group", 120, 1150, 1100, 250);
    txtLike = PLACE(QLineEdit, tab, "txtLike", nullptr, 3450, 1100, 930, 300);
    LABEL(tab, txtLike, "Search", 2750, 1150, 700, 250);
    lstSrc = PLACE(QListWidget, tab, "lstSrc", nullptr, 120, 1404, 4260, 5616);
    // Extended selection lets several names move at once, and selectedNames gathers every selected
    // row.
    lstSrc->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The four move buttons stack on a 500-twip pitch in the gap between the lists.
    btnTo = PLACE(QPushButton, tab, "btnTo", ">", 4440, 3300, 480, 400);
    btnToAll = PLACE(QPushButton, tab, "btnToAll", ">>", 4440, 3800, 480, 400);
    btnFromAll = PLACE(QPushButton, tab, "btnFromAll", "<<", 4440, 4300, 480, 400);
    btnFrom = PLACE(QPushButton, tab, "btnFrom", "<", 4440, 4800, 480, 400);
    cmbSortVar = PLACE(QComboBox, tab, "cmbSortVar", nullptr, 5800, 1404, 1500, 300);
    LABEL(tab, cmbSortVar, "Sort by", 4968, 1450, 800, 250);
    cmdLoadGrp = PLACE(QPushButton, tab, "cmdLoadGrp", "Load Group", 7400, 1404, 1720, 345);
    // The destination combo is editable so that a new group name can be typed and then created
    // with Setup Group.
    cmbDestGroup = PLACE(QComboBox, tab, "cmbDestGroup", nullptr, 4968, 2300, 1650, 300);
    cmbDestGroup->setEditable(true);
    cmbDestGroup->setCompleter(nullptr);  // a new group's name is taken as typed
    btnSetupGroup = PLACE(QPushButton, tab, "btnSetupGroup", "Setup Group", 6680, 2280, 1250, 345);
    btnRestGrp = PLACE(QPushButton, tab, "btnRestGrp", "Reset Group", 7960, 2280, 1250, 345);
    lstDest = PLACE(QListWidget, tab, "lstDest", nullptr, 4968, 3204, 4152, 2736);
    lstDest->setSelectionMode(QAbstractItemView::ExtendedSelection);

    frmAction = PLACE(QGroupBox, tab, "frmAction", "Monitor Action", 9300, 1404, 4300, 2300);
    cmbAction = PLACE(QComboBox, frmAction, "cmbAction", nullptr, 150, 350, 1900, 300);
    cmbPort = PLACE(QComboBox, frmAction, "cmbPort", nullptr, 2200, 350, 1900, 300);
    cmbVarDisp = PLACE(QComboBox, frmAction, "cmbVarDisp", nullptr, 150, 850, 1900, 300);
    chkAutoStart = PLACE(QCheckBox, frmAction, "chkAutoStart", "Auto start", 2200, 850, 1900, 300);
    chkAutoStart->setChecked(true);
    btnMonitor = PLACE(QPushButton, frmAction, "btnMonitor", "Monitor Variables", 150, 1400, 3950, 600);
    Label17 = PLACE(QLabel, frmAction, "Label17", "Variable Action", 150, 2000, 1900, 250);

    // The detail frame sits just under the source list, which ends at 1404 + 5616 = 7020 twips.
    FmeVarDetail = PLACE(QGroupBox, tab, "FmeVarDetail", "Variable Detail", 108, 7416, 4290, 1848);
    cmbUnitGroup = PLACE(QComboBox, FmeVarDetail, "cmbUnitGroup", nullptr, 1250, 250, 2900, 300);
    LABEL(FmeVarDetail, cmbUnitGroup, "Setup Group", 100, 300, 1100, 250);
    txtInfo = PLACE(QPlainTextEdit, FmeVarDetail, "txtInfo", nullptr, 100, 650, 4090, 1100);
    txtInfo->setReadOnly(true);
}

// Lays out the Misc frame of direct memory controls. Their starting texts are what editorFields
// reads until the user edits them.
void frmMonitor::createMiscControls(QWidget* tab) {
    frmMisc = PLACE(QGroupBox, tab, "frmMisc", "Misc", 4932, 6156, 4236, 3096);
    QWidget* f = frmMisc;
    txtAddr = PLACE(QLineEdit, f, "txtAddr", "0", 850, 250, 1200, 320);
    LABEL(f, txtAddr, "Address", 100, 300, 750, 250);
    // Label8 is a RowLabel so that it takes clicks, which connectMiscControls uses to cycle the
    // data base. applyEditorFields rewrites its caption.
    Label8 = PLACE(RowLabel, f, "Label8_0", "Data(HEX)", 2150, 300, 950, 250);
    txtData = PLACE(QLineEdit, f, "txtData", nullptr, 3100, 250, 1050, 320);
    // The buddy is set by hand because PLACE, not LABEL, made this label, so that a member pointer
    // is kept.
    Label8->setBuddy(txtData);
    // Index i is the write mode passed to writeClicked. Timer2 repeats modes 2 and 3, Add and
    // Minus, and colourWriteButtons highlights by the same index.
    const char* writeNames[4] = {"btnWrite_0", "btnWrite_1", "btnWrite_2", "btnWrite_3"};
    const char* writeCaptions[4] = {"Write", "Write 0", "Add", "Minus"};
    for (int i = 0; i < 4; ++i) {
        // Buttons are 980 twips wide on a 1020-twip pitch, so button 3 spans 3160 to 4140 twips
        // inside the 4236-twip frame.
        btnWrite[i] = PLACE(QPushButton, f, writeNames[i], writeCaptions[i], 100 + i * 1020, 680, 980, 345);
    }
    // Both step values start at 1, and writeClicked copies back whatever the write leaves in them.
    txtValue[0] = PLACE(QLineEdit, f, "txtValue_0", "1", 550, 1110, 650, 320);
    LABEL(f, txtValue[0], "Hex:", 100, 1160, 450, 250);
    txtValue[1] = PLACE(QLineEdit, f, "txtValue_1", "1", 1250, 1110, 650, 320);
    chkContinue = PLACE(QCheckBox, f, "chkContinue", "Continue", 1980, 1130, 1000, 300);
    txtSecs = PLACE(QLineEdit, f, "txtSecs", "100", 3620, 1110, 530, 320);
    LABEL(f, txtSecs, "10 ms:", 3000, 1160, 620, 250);
    txtSize = PLACE(QLineEdit, f, "txtSize", nullptr, 500, 1560, 450, 320);
    LABEL(f, txtSize, "Size:", 100, 1610, 450, 250);
    cmbType = PLACE(QComboBox, f, "cmbType", nullptr, 1000, 1560, 600, 320);
    cmbFormat = PLACE(QComboBox, f, "cmbFormat", nullptr, 1650, 1560, 1450, 320);
    btnSize = PLACE(QPushButton, f, "btnSize", "Set Variable", 3120, 1550, 1050, 345);
    // The count starts at 100 and is passed to dumpMemory as text.
    txtCount = PLACE(QLineEdit, f, "txtCount", "100", 100, 2010, 800, 320);
    btnDumpCount = PLACE(QPushButton, f, "btnDumpCount", "Dump Memory", 950, 2000, 1300, 345);
    chkshowlog = PLACE(QCheckBox, f, "chkshowlog", "Show Log", 2400, 2020, 1400, 300);
    chkshowlog->setChecked(true);
    cmbPlotType = PLACE(QComboBox, f, "cmbPlotType", nullptr, 100, 2460, 1600, 320);
    btnDumpHis = PLACE(QPushButton, f, "btnDumpHis", "Plot History", 1800, 2450, 1300, 345);
}

// Lays out Monitoring with the production-check frame, log options and log list down the left, the
// poll and modem controls across the top, and the Monitoring frame that holds the rows.
void frmMonitor::createMonitorControls(QWidget* tab) {
    FrmProdCheck = PLACE(QGroupBox, tab, "FrmProdCheck", "Production Check", 60, 360, 3735, 2808);
    // A plain QFrame serves as the lamp, and its auto-filled background lets showLamp colour it
    // through the Window role.
    Shape1 = PLACE(QFrame, FrmProdCheck, "Shape1", nullptr, 150, 300, 600, 600);
    Shape1->setAutoFillBackground(true);
    lblStatus = PLACE(QLabel, FrmProdCheck, "lblStatus", "NOT READY", 900, 450, 2600, 345);
    txtPC = PLACE(QPlainTextEdit, FrmProdCheck, "txtPC", nullptr, 150, 1280, 3435, 1000);
    LABEL(FrmProdCheck, txtPC, "Checking Msg:", 150, 1000, 2000, 250);
    txtPC->setReadOnly(true);
    cmbSpec = PLACE(QComboBox, FrmProdCheck, "cmbSpec", nullptr, 1100, 2380, 2485, 320);
    // placeRateSpecs searches for this buddy link; without it the rate-spec row never moves.
    LABEL(FrmProdCheck, cmbSpec, "RateSpec", 150, 2420, 900, 250);
    FmeLogPar = PLACE(QGroupBox, tab, "FmeLogPar", "Log parameter", 108, 3168, 3612, 804);
    chkLog = PLACE(QCheckBox, FmeLogPar, "chkLog", "Log", 100, 350, 800, 300);
    chkLog->setChecked(true);
    chkOnly = PLACE(QCheckBox, FmeLogPar, "chkOnly", "Only Change", 900, 350, 1400, 300);
    chkOnly->setChecked(true);
    btnClearLog = PLACE(QPushButton, FmeLogPar, "btnClearLog", "Clear Log", 2350, 300, 1150, 380);
    lstLog = PLACE(QListWidget, tab, "lstLog", nullptr, 60, 4044, 3750, 5232);
    lstLog->setUniformItemSizes(true);

    btnStart = PLACE(QPushButton, tab, "btnStart", "Start", 3960, 360, 1100, 420);
    cmbSec = PLACE(QComboBox, tab, "cmbSec", nullptr, 5150, 380, 900, 320);
    cmbSec->setEditable(true);  // the period as typed: NoAutoCompletion takes the completer off
    chkHis = PLACE(QCheckBox, tab, "chkHis", "Keep History", 6150, 400, 1500, 300);
    chkHis->setChecked(true);
    // Keep History starts checked but disabled, so it cannot be turned off here.
    chkHis->setEnabled(false);
    // Index 1 is the left arrow and index 0 the right one.
    btnScroll[1] = PLACE(QPushButton, tab, "btnScroll_1", "<", 7700, 360, 420, 400);
    btnScroll[0] = PLACE(QPushButton, tab, "btnScroll_0", ">", 8150, 360, 420, 400);
    txtHsValue = PLACE(QLineEdit, tab, "txtHsValue", "0", 9400, 380, 500, 320);
    LABEL(tab, txtHsValue, "Page No", 8650, 420, 800, 250);
    cmbModemAction = PLACE(QComboBox, tab, "cmbModemAction", nullptr, 10000, 380, 1700, 320);
    btnModemAction = PLACE(QPushButton, tab, "btnModemAction", "Go", 11750, 360, 600, 400);
    btnShowLog = PLACE(QPushButton, tab, "btnShowLog", "No Log", 12450, 360, 1100, 400);
    // The placeholder stays until pollTick shows the completed-pass message.
    lblMsg = PLACE(QLabel, tab, "lblMsg", "Complete Time", 3960, 950, 9000, 300);
    // fmMonitor parents every row widget, and showLogPanel moves and resizes it.
    fmMonitor = PLACE(QGroupBox, tab, "fmMonitor", "Monitoring", 3960, 1440, 6405, 4575);

    // Element 0 of the row arrays exists from the start, hidden.
    createRowWidgets(0);
    // destroyRowWidgets keeps this element, so lblVar and txtVar are never empty when rows are
    // indexed.
    lblVar[0]->hide();
    txtVar[0]->hide();
}

}  // namespace qdesk
