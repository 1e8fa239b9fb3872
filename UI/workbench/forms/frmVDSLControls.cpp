// The workbench window's controls: made with their system names, placed on
// the five tabs, and wired to the pieces' handlers.

#include "UI/workbench/forms/frmVDSL.h"
#include "platform/qt/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>
#include <string>
#include <tuple>

namespace qdesk {
namespace {

// Names the widget, records it in the control table under the same name, and returns it; a
// repeated name overwrites the table entry, while both widgets keep the name.
template <typename W>
W* named(W* w, const std::string& name, std::map<std::string, QWidget*>& controls) {
    w->setObjectName(qplat::qtText(name));
    controls[name] = w;
    return w;
}

// A label that names a control (its buddy), so the two read as one.
QLabel* labelFor(QWidget* control, const char* text) {
    // Made without a parent; the layout it joins reparents it onto the page or frame.
    auto* label = new QLabel(QString::fromLatin1(text));
    label->setTextFormat(Qt::PlainText);  // the INP labels show the box's values
    label->setBuddy(control);
    return label;
}

QComboBox* editableCombo(const char* name, std::map<std::string, QWidget*>& controls) {
    auto* c = named(new QComboBox, name, controls);
    // Typed text runs as typed: the program's NoAutoCompletion filter takes
    // the completer off, and nothing typed joins the list by itself.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// Lists use a fixed-pitch face: Fixedsys where present, otherwise a monospace family chosen
// through the TypeWriter hint, so the columns within each line stay aligned.
QListWidget* fixedList(QWidget* parent, const char* name, std::map<std::string, QWidget*>& controls) {
    auto* list = named(new QListWidget(parent), name, controls);
    QFont font(QStringLiteral("Fixedsys"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(12);
    list->setFont(font);
    return list;
}

// Tooltip shared by profile fields 4 and 5, the two delay fields in ms.
constexpr const char* kMaxDelayTip = "fast_mode(1),1ms_delay(255),other_delay(2-254)";

}  // namespace

// Looks a picker up by objectName; at() throws std::out_of_range for an unknown name, and the cast
// is unchecked, so the name must belong to a QComboBox.
QComboBox* frmVDSL::combo(const char* name) const {
    return static_cast<QComboBox*>(m_controls.at(name));
}

// The same lookup for push buttons, with the same rule that the name must be a QPushButton's.
QPushButton* frmVDSL::button(const char* name) const {
    return static_cast<QPushButton*>(m_controls.at(name));
}

// Searches only the four named timers, not the noise watch, and throws std::out_of_range for any
// other name.
QTimer* frmVDSL::timer(const char* name) const {
    for (QTimer* t : {Timer1, Timer2, Timer3, timerCR}) {
        if (t->objectName() == QLatin1String(name)) {
            return t;
        }
    }
    throw std::out_of_range(std::string("no timer ") + name);
}

// The pages are made first and then filled by index 0 to 4, so the captions array and the create
// calls must stay in the same order.
void frmVDSL::createControls() {
    MibTab = named(new QTabWidget(this), "MibTab", m_controls);
    const char* captions[] = {"MIB", "Debug Support", "Script Support", "Stability Test", "ProfileMgr"};
    for (const char* caption : captions) {
        MibTab->addTab(new QWidget, QString::fromLatin1(caption));
    }
    createMibTab(MibTab->widget(0));
    createReportTab(MibTab->widget(1));
    createRunnerTab(MibTab->widget(2));
    createConditionTab(MibTab->widget(3));
    createProfileTab(MibTab->widget(4));

    // Each timer is owned by the window and carries its name and interval, but none is started
    // here.
    auto timer = [this](const char* name, int ms) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(ms);
        return t;
    };
    Timer1 = timer("Timer1", CommandRunner::kTimer1IntervalMs);
    // Timer2 and timerCR tick every 100 ms and the noise watch every 200 ms; Timer1 and Timer3
    // take the runner's and the dump scheduler's constants.
    Timer2 = timer("Timer2", 100);
    Timer3 = timer("Timer3", kDumpTimerMs);
    timerCR = timer("timerCR", 100);
    m_noiseWatch = timer("NoiseWatch", 200);
    // Pickers are filled after they are laid out: each keeps room for its
    // longest item.
    for (QComboBox* c : findChildren<QComboBox*>()) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
    // Designed size of 900 by 640 px; formLoad then sets the minimum from the filled tabs.
    resize(900, 640);
}

// The pickers' frame is laid out by a grid; lstMIB and lstHis stay outside it as direct children
// of the page, placed by formLoad and layoutForSize.
void frmVDSL::createMibTab(QWidget* page) {
    fmeMIB = named(new QGroupBox(QStringLiteral("MIB"), page), "fmeMIB", m_controls);
    auto* grid = new QGridLayout(fmeMIB);
    const char* pickers[] = {"cmbPort", "cmbInterval", "cmbGroup", "cmbTable", "cmbIndex", "cmbParam"};
    const char* labels[] = {"Port", "Interval", "Group", "Table", "Index", "Param"};
    // Six pickers side by side, each with its label above; only Interval (index 1) is editable,
    // and Table and Param (3 and 5) keep room for 16 characters while the others keep room for 5.
    for (int i = 0; i < 6; ++i) {
        auto* c = named(new QComboBox, pickers[i], m_controls);
        c->setEditable(i == 1);
        c->setMinimumContentsLength(i == 3 || i == 5 ? 16 : 5);
        QLabel* label = labelFor(c, labels[i]);
        // Only the Interval label gets a system name and an entry in the control table.
        if (i == 1) {
            named(label, "lblInterval", m_controls);
        }
        grid->addWidget(label, 0, i);
        grid->addWidget(c, 1, i);
    }
    lblOid = named(new QLabel, "lblOid", m_controls);
    lblDescMIB = named(new QLabel, "lblDescMIB", m_controls);
    // Texts of the MIB header file, shown as they are written.
    lblOid->setTextFormat(Qt::PlainText);
    lblDescMIB->setTextFormat(Qt::PlainText);
    // OID and description share grid row 2, three columns each.
    grid->addWidget(lblOid, 2, 0, 1, 3);
    grid->addWidget(lblDescMIB, 2, 3, 1, 3);

    auto* edit = new QHBoxLayout;
    for (const auto& [name, caption] : {std::pair{"btnGetMIB", "Add"}, {"btnDelete", "Delete"}, {"btnClear", "Clear"}}) {
        edit->addWidget(named(new QPushButton(QString::fromLatin1(caption)), name, m_controls));
    }
    auto* multi = named(new QComboBox, "cmbMulti", m_controls);
    edit->addSpacing(12);
    edit->addWidget(labelFor(multi, "Multi-Setting"));
    edit->addWidget(multi);
    edit->addWidget(named(new QPushButton(QStringLiteral("Go")), "btnMulti", m_controls));
    edit->addStretch();
    grid->addLayout(edit, 3, 0, 1, 6);

    auto* poll = new QHBoxLayout;
    poll->addWidget(named(new QPushButton(QStringLiteral("Repeat")), "btnRepeatMIB", m_controls));
    auto* time2 = editableCombo("cmbTime2", m_controls);
    time2->setMinimumContentsLength(5);
    // Both "every" and "ms" name cmbTime2, so showWithLabels shows or hides all three together.
    poll->addWidget(labelFor(time2, "every"));
    poll->addWidget(time2);
    poll->addWidget(labelFor(time2, "ms"));
    poll->addSpacing(12);
    txtMIB = named(new QLineEdit(QStringLiteral("0")), "txtMIB", m_controls);
    poll->addWidget(txtMIB);
    poll->addWidget(named(new QPushButton(QStringLiteral("WriteMIB")), "cmdWriteMIB", m_controls));
    poll->addSpacing(12);
    // Nothing writes the average beside its label; the command language
    // reports it in the history instead.
    auto* average = named(new QLabel, "lblAverage", m_controls);
    average->setTextFormat(Qt::PlainText);
    poll->addWidget(labelFor(average, "Average"));
    poll->addWidget(average);
    poll->addStretch();
    grid->addLayout(poll, 4, 0, 1, 6);
    // Both lists are made on the page with the same font; formLoad gives lstHis the geometry of
    // lstMIB, so the two overlap and ShowMIB and ShowHistory switch between them.
    lstMIB = fixedList(page, "lstMIB", m_controls);
    lstHis = fixedList(page, "lstHis", m_controls);
}

// The report frame takes all of the page's spare height (stretch 1); the two hidden frames below
// it take none.
void frmVDSL::createReportTab(QWidget* page) {
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    fmeCR = named(new QGroupBox(QStringLiteral("Connection Report"), page), "fmeCR", m_controls);
    auto* crGrid = new QGridLayout(fmeCR);
    crGrid->addWidget(named(new QComboBox, "cmbReport", m_controls), 0, 0);
    // The buttons fill columns 1 to 3 after the report picker; column 4 takes the stretch, and the
    // list spans all five columns in row 1.
    for (const auto& [column, name, caption] :
         {std::tuple{1, "btnCR", "Start"}, {2, "btnChoose", "Cipher..."}, {3, "btnClearCR", "Clear"}}) {
        crGrid->addWidget(named(new QPushButton(QString::fromLatin1(caption)), name, m_controls), 0, column);
    }
    crGrid->setColumnStretch(4, 1);
    lstCR = fixedList(fmeCR, "lstCR", m_controls);
    crGrid->addWidget(lstCR, 1, 0, 1, 5);
    outer->addWidget(fmeCR, 1);

    // Hidden at design time: the dump scheduler and the debug report.
    auto* frame4 = named(new QGroupBox(QStringLiteral("Monitor MIB"), page), "Frame4", m_controls);
    auto* dumpRow = new QHBoxLayout(frame4);
    dumpRow->addWidget(named(new QComboBox, "cmbDump", m_controls));
    auto* mins = editableCombo("cmbMins", m_controls);
    dumpRow->addWidget(mins);
    dumpRow->addWidget(labelFor(mins, "min"));
    dumpRow->addWidget(named(new QPushButton(QStringLiteral("Repeat")), "btnRepeatDump", m_controls));
    // Hidden but still built and entered in the control table, so lookups by name still find these
    // controls.
    frame4->hide();
    auto* frame2 = named(new QGroupBox(QStringLiteral("Debug Report"), page), "Frame2", m_controls);
    auto* debugRow = new QHBoxLayout(frame2);
    debugRow->addWidget(named(new QComboBox, "cmbDebugReport", m_controls));
    debugRow->addWidget(named(new QPushButton(QStringLiteral("Generate")), "Command1", m_controls));
    frame2->hide();
    outer->addWidget(frame4);
    outer->addWidget(frame2);
}

// The command frame sits at the top of the page, with a stretch below taking the spare height.
void frmVDSL::createRunnerTab(QWidget* page) {
    auto* outer = new QVBoxLayout(page);
    auto* frame1 = named(new QGroupBox(QStringLiteral("Raw Commander")), "Frame1", m_controls);
    outer->addWidget(frame1);
    outer->addStretch();
    auto* grid = new QGridLayout(frame1);
    auto* cmd = editableCombo("cmbCmd", m_controls);
    cmd->setMinimumContentsLength(40);
    grid->addWidget(labelFor(cmd, "Command:"), 0, 0);
    grid->addWidget(cmd, 0, 1, 1, 5);
    grid->addWidget(named(new QPushButton(QStringLiteral("Run")), "btnRun", m_controls), 0, 6);
    // Created before it is placed, so both of its labels can name it; it goes into row 1 after the
    // Repeat button.
    auto* time = editableCombo("cmbTime", m_controls);
    grid->addWidget(named(new QPushButton(QStringLiteral("Repeat")), "btnRepeat", m_controls), 1, 1);
    // "Every" and "Secs" both name cmbTime, so they are shown and hidden together with it.
    grid->addWidget(labelFor(time, "Every"), 1, 2);
    grid->addWidget(time, 1, 3);
    grid->addWidget(labelFor(time, "Secs"), 1, 4);
    chkDefault = named(new QCheckBox(QStringLiteral("Default")), "chkDefault", m_controls);
    grid->addWidget(chkDefault, 1, 5);
    // This push button's system name starts with cmb; button() is the accessor that fits it, since
    // combo() would cast it to the wrong type.
    grid->addWidget(named(new QPushButton(QStringLiteral("Reload Command")), "cmbReloadRaw", m_controls), 1, 6);
    grid->addWidget(named(new QPushButton(QStringLiteral("Stop")), "btnStop", m_controls), 2, 6);
    grid->setColumnStretch(5, 1);
}

void frmVDSL::createConditionTab(QWidget* page) {
    auto* outer = new QVBoxLayout(page);
    fmeTestCondition = named(new QGroupBox(QStringLiteral("Test Condition")), "fmeTestCondition", m_controls);
    outer->addWidget(fmeTestCondition);
    outer->addStretch();
    auto* grid = new QGridLayout(fmeTestCondition);
    auto* sim = editableCombo("cmbSim", m_controls);
    grid->addWidget(labelFor(sim, "LineSim Port:"), 0, 0);
    grid->addWidget(sim, 0, 1);
    auto* distance = editableCombo("cmbDistance", m_controls);
    grid->addWidget(labelFor(distance, "Line From"), 0, 2);
    grid->addWidget(distance, 0, 3);
    grid->addWidget(labelFor(distance, "ft."), 0, 4);
    grid->addWidget(named(new QPushButton(QStringLiteral("Setup Line")), "btnSetupLine", m_controls), 0, 5);
    chkNoise = named(new QCheckBox(QStringLiteral("Noise")), "chkNoise", m_controls);
    chkOT = named(new QCheckBox(QStringLiteral("OT")), "chkOT", m_controls);
    chkDisableLoop = named(new QCheckBox(QStringLiteral("Disable")), "chkDisableLoop", m_controls);
    // The frame stays hidden, so these design values are what every loop,
    // repeat and linesim run logs under and writes to TestCondition.txt.
    chkOT->setChecked(true);
    // Row 1 holds Noise, OT and Disable here; Power is made afterwards but goes into column 2,
    // between OT and Disable.
    grid->addWidget(chkNoise, 1, 0);
    grid->addWidget(chkOT, 1, 1);
    grid->addWidget(chkDisableLoop, 1, 3);
    chkPower = named(new QCheckBox(QStringLiteral("Power")), "chkPower", m_controls);
    grid->addWidget(chkPower, 1, 2);
    grid->addWidget(named(new QPushButton(QStringLiteral("Setup Noise")), "btnSetupNoise", m_controls), 1, 5);
    // Designed default log path; logPath() reads whatever the box holds.
    txtPath = named(new QLineEdit(QStringLiteral("c:\\log\\test")), "txtPath", m_controls);
    grid->addWidget(labelFor(txtPath, "Log Path"), 2, 0);
    grid->addWidget(txtPath, 2, 1, 1, 5);
    txtMemo = named(new QTextEdit, "txtMemo", m_controls);
    // The memo starts with three heading lines; memo() turns its line breaks into CR LF.
    txtMemo->setPlainText(QStringLiteral("HW:\nFW:\nPurpose:"));
    grid->addWidget(labelFor(txtMemo, "Memo"), 3, 0, Qt::AlignTop);
    grid->addWidget(txtMemo, 3, 1, 1, 5);
}

// The four frames are stacked in one column (quick setup, action, line table, channel table), with
// an empty stretching row 4 below them.
void frmVDSL::createProfileTab(QWidget* page) {
    auto* outer = new QGridLayout(page);
    auto* quick = named(new QGroupBox(QStringLiteral("Profile quick setup")), "Frame7", m_controls);
    auto* quickRow = new QGridLayout(quick);
    // Pairs of system name and label text; each label goes in row 0 above its picker in row 1, one
    // column per pair.
    const std::pair<const char*, const char*> quickPickers[] = {
        {"cmbConfQuick", "Quick setup"},         {"cmbStdProfile", "Standard profile"}, {"cmbAnnex", "Annex"},
        {"cmbRDesignator", "VTU-R Designator"}, {"cmbODesignator", "VTU-O Designator"}, {"cmbBp", "Band plan"}};
    int column = 0;
    for (const auto& [name, caption] : quickPickers) {
        auto* c = named(new QComboBox, name, m_controls);
        quickRow->addWidget(labelFor(c, caption), 0, column);
        quickRow->addWidget(c, 1, column++);
    }
    // After the six pickers, Modify goes in column 6 and Setup system profile in column 7, and
    // column 8 takes the stretch.
    quickRow->addWidget(named(new QPushButton(QStringLiteral("Modify")), "btnConfQuick", m_controls), 1, column++);
    quickRow->addWidget(named(new QPushButton(QStringLiteral("Setup system profile")), "cmdSetupBpPSD", m_controls),
                        1, column++);
    quickRow->setColumnStretch(column, 1);

    auto* action = named(new QGroupBox(QStringLiteral("Profile action")), "Frame6", m_controls);
    auto* actionRow = new QHBoxLayout(action);
    const std::pair<const char*, const char*> actionPickers[] = {
        {"cmbUserProf", "Profile"}, {"cmbProfAction", "action"}, {"cmbSysProfile", "System profile"}};
    for (const auto& [name, caption] : actionPickers) {
        auto* c = named(new QComboBox, name, m_controls);
        actionRow->addWidget(labelFor(c, caption));
        actionRow->addWidget(c);
    }
    actionRow->addWidget(named(new QPushButton(QStringLiteral("Go")), "btnProfGo", m_controls));
    actionRow->addStretch();

    auto* channel = named(new QGroupBox(QStringLiteral("LineChChonfProfileTable")), "Frame5", m_controls);
    auto* line = named(new QGroupBox(QStringLiteral("LineConfProfileTable")), "Frame3", m_controls);
    auto* channelGrid = new QGridLayout(channel);
    auto* lineGrid = new QGridLayout(line);
    // Unit and tooltip for fields 0 to 7; fields 8 and 9 have no controls, and fields 10 to 12 get
    // neither a unit nor a tooltip.
    const char* units[8] = {"0.1 dB", "0.1 dB", "K bps", "K bps", "ms", "ms", "Kbps", "Kbps"};
    const char* tips[8] = {"", "", "range 4-248", "range 4-248", kMaxDelayTip, kMaxDelayTip, "", ""};
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12}) {
        const std::string suffix = "_" + std::to_string(i);
        txtConfProf[i] = named(new QLineEdit, "txtConfProf" + suffix, m_controls);
        lblConf[i] = named(new QLabel, "lblConf" + suffix, m_controls);
        lblConf[i]->setTextFormat(Qt::PlainText);  // the box's profile values
        lblConf[i]->setBuddy(txtConfProf[i]);
        // Fields 0 to 3 are the line profile's, 4 to 7 the channel's; the
        // mask keys 10 to 12 are read by nothing and stay hidden.
        QGridLayout* grid = i < 4 || i >= 10 ? lineGrid : channelGrid;
        // The row within the field's table: fields 0 to 3 keep their number, fields 4 to 7 become
        // rows 0 to 3 of the channel table, and fields 10 to 12 become rows 4 to 6 of the line
        // table. E.g. field 11 gives 11 - 6 = 5.
        const int r = i < 4 ? i : i < 10 ? i - 4 : i - 6;
        grid->addWidget(lblConf[i], r, 0);
        grid->addWidget(txtConfProf[i], r, 1);
        // Only fields 0 to 7 get a tooltip and a unit label in column 2; the unit label is a
        // second buddy of the field, so showWithLabels treats it with the field.
        if (i < 8) {
            lblConf[i]->setToolTip(QString::fromLatin1(tips[i]));
            grid->addWidget(labelFor(txtConfProf[i], units[i]), r, 2);
        }
    }
    // The INP pickers go in rows 4 and 5 of the channel table, below fields 4 to 7, spanning the
    // value and unit columns; their labels start empty.
    for (const auto& [row, picker, label] :
         {std::tuple{4, "cmbINPDs", "lblINPDs"}, std::tuple{5, "cmbINPUs", "lblINPUs"}}) {
        auto* c = named(new QComboBox, picker, m_controls);
        auto* l = named(labelFor(c, ""), label, m_controls);
        channelGrid->addWidget(l, row, 0);
        channelGrid->addWidget(c, row, 1, 1, 2);
    }
    // Read back from the control table, where the loop above entered them under these names; at()
    // throws if a name is missing.
    lblINPDs = static_cast<QLabel*>(m_controls.at("lblINPDs"));
    lblINPUs = static_cast<QLabel*>(m_controls.at("lblINPUs"));
    // One column: the variable names are long, and side by side the tables
    // would not fit a small screen.
    outer->addWidget(quick, 0, 0);
    outer->addWidget(action, 1, 0);
    outer->addWidget(line, 2, 0);
    outer->addWidget(channel, 3, 0);
    outer->setRowStretch(4, 1);
    // Standard profile and annex stay hidden: the annex list offers annex A
    // alone and the designators and band plan follow it. No control asks
    // for the mask texts.
    for (const char* name : {"cmbStdProfile", "cmbAnnex", "cmbRDesignator", "cmbODesignator", "cmbBp"}) {
        // Hides each picker together with every label that names it.
        showWithLabels(combo(name), false);
    }
    // Hides the mask fields 10 to 12 with their name labels; these fields have no unit labels.
    for (int i = 10; i <= 12; ++i) {
        showWithLabels(txtConfProf[i], false);
    }
}

// Walks every QLabel under the window, at any depth, and matches each by its buddy, so a control
// with several labels (e.g. cmbTime2 with "every" and "ms") changes as one.
void frmVDSL::showWithLabels(QWidget* control, bool shown) {
    control->setVisible(shown);
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->buddy() == control) {
            label->setVisible(shown);
        }
    }
}

}  // namespace qdesk
