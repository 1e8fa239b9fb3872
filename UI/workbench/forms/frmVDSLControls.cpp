// The workbench window's controls: made with their system names, placed on
// the five tabs, and wired to the pieces' handlers.

#include "UI/workbench/forms/frmVDSL.h"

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

namespace qdesk {
namespace {

QString qs(const std::string& text) {
    return QString::fromLatin1(text.c_str());
}

template <typename W>
W* named(W* w, const std::string& name, std::map<std::string, QWidget*>& controls) {
    w->setObjectName(qs(name));
    controls[name] = w;
    return w;
}

QListWidget* fixedList(QWidget* parent, const char* name, std::map<std::string, QWidget*>& controls) {
    auto* list = named(new QListWidget(parent), name, controls);
    QFont font(QStringLiteral("Fixedsys"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(12);
    list->setFont(font);
    return list;
}

}  // namespace

QComboBox* frmVDSL::combo(const char* name) const {
    return static_cast<QComboBox*>(m_controls.at(name));
}

QPushButton* frmVDSL::button(const char* name) const {
    return static_cast<QPushButton*>(m_controls.at(name));
}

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

    auto timer = [this](const char* name, int ms) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(ms);
        return t;
    };
    Timer1 = timer("Timer1", CommandRunner::kTimer1IntervalMs);
    Timer2 = timer("Timer2", 100);
    Timer3 = timer("Timer3", kDumpTimerMs);
    timerCR = timer("timerCR", 100);
    m_noiseWatch = timer("NoiseWatch", 200);
    resize(900, 640);
}

void frmVDSL::createMibTab(QWidget* page) {
    fmeMIB = named(new QGroupBox(QStringLiteral("MIB"), page), "fmeMIB", m_controls);
    auto* grid = new QGridLayout(fmeMIB);
    const char* pickers[] = {"cmbPort", "cmbInterval", "cmbGroup", "cmbTable", "cmbIndex", "cmbParam"};
    const char* labels[] = {"Port", "Interval", "Group", "Table", "Index", "Param"};
    for (int i = 0; i < 6; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(labels[i])), 0, i);
        auto* c = named(new QComboBox, pickers[i], m_controls);
        c->setEditable(i == 1);
        c->setMinimumContentsLength(i == 3 || i == 5 ? 16 : 5);
        grid->addWidget(c, 1, i);
    }
    lblOid = named(new QLabel, "lblOid", m_controls);
    lblDescMIB = named(new QLabel, "lblDescMIB", m_controls);
    grid->addWidget(lblOid, 2, 0, 1, 3);
    grid->addWidget(lblDescMIB, 2, 3, 1, 3);
    auto* row = new QHBoxLayout;
    const std::pair<const char*, const char*> buttons[] = {
        {"btnGetMIB", "Add"}, {"btnDelete", "Delete"}, {"btnClear", "Clear"}, {"btnMulti", "Go"}};
    for (const auto& [name, caption] : buttons) {
        row->addWidget(named(new QPushButton(QString::fromLatin1(caption)), name, m_controls));
    }
    row->insertWidget(3, named(new QComboBox, "cmbMulti", m_controls));
    row->addWidget(named(new QPushButton(QStringLiteral("Repeat")), "btnRepeatMIB", m_controls));
    auto* time2 = named(new QComboBox, "cmbTime2", m_controls);
    time2->setEditable(true);
    time2->setInsertPolicy(QComboBox::NoInsert);
    row->addWidget(time2);
    txtMIB = named(new QLineEdit(QStringLiteral("0")), "txtMIB", m_controls);
    row->addWidget(txtMIB);
    row->addWidget(named(new QPushButton(QStringLiteral("WriteMIB")), "cmdWriteMIB", m_controls));
    grid->addLayout(row, 3, 0, 1, 6);
    lstMIB = fixedList(page, "lstMIB", m_controls);
    lstHis = fixedList(page, "lstHis", m_controls);
}

void frmVDSL::createReportTab(QWidget* page) {
    fmeCR = named(new QGroupBox(QStringLiteral("Connection Report"), page), "fmeCR", m_controls);
    fmeCR->move(0, 0);
    auto* cmbReport = named(new QComboBox(fmeCR), "cmbReport", m_controls);
    cmbReport->setGeometry(10, 24, 220, 26);
    named(new QPushButton(QStringLiteral("Start"), fmeCR), "btnCR", m_controls)->setGeometry(240, 24, 80, 26);
    named(new QPushButton(QStringLiteral("Cipher..."), fmeCR), "btnChoose", m_controls)->setGeometry(330, 24, 90, 26);
    named(new QPushButton(QStringLiteral("Clear"), fmeCR), "btnClearCR", m_controls)->setGeometry(430, 24, 80, 26);
    lstCR = fixedList(fmeCR, "lstCR", m_controls);
    lstCR->move(10, 60);

    // Hidden at design time: the dump scheduler and the debug report.
    auto* frame4 = named(new QGroupBox(QStringLiteral("Monitor MIB"), page), "Frame4", m_controls);
    auto* dumpRow = new QHBoxLayout(frame4);
    dumpRow->addWidget(named(new QComboBox, "cmbDump", m_controls));
    auto* mins = named(new QComboBox, "cmbMins", m_controls);
    mins->setEditable(true);
    mins->setInsertPolicy(QComboBox::NoInsert);
    dumpRow->addWidget(mins);
    dumpRow->addWidget(named(new QPushButton(QStringLiteral("Repeat")), "btnRepeatDump", m_controls));
    frame4->hide();
    auto* frame2 = named(new QGroupBox(QStringLiteral("Debug Report"), page), "Frame2", m_controls);
    auto* debugRow = new QHBoxLayout(frame2);
    debugRow->addWidget(named(new QComboBox, "cmbDebugReport", m_controls));
    debugRow->addWidget(named(new QPushButton(QStringLiteral("Start")), "Command1", m_controls));
    frame2->hide();
}

void frmVDSL::createRunnerTab(QWidget* page) {
    auto* outer = new QVBoxLayout(page);
    auto* frame1 = named(new QGroupBox(QStringLiteral("Raw Commander")), "Frame1", m_controls);
    outer->addWidget(frame1);
    outer->addStretch();
    auto* grid = new QGridLayout(frame1);
    auto* cmd = named(new QComboBox, "cmbCmd", m_controls);
    cmd->setEditable(true);
    cmd->setInsertPolicy(QComboBox::NoInsert);
    cmd->setMinimumContentsLength(40);
    grid->addWidget(cmd, 0, 0, 1, 3);
    grid->addWidget(named(new QPushButton(QStringLiteral("Run")), "btnRun", m_controls), 0, 3);
    auto* time = named(new QComboBox, "cmbTime", m_controls);
    time->setEditable(true);
    time->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(time, 1, 0);
    grid->addWidget(named(new QPushButton(QStringLiteral("Repeat")), "btnRepeat", m_controls), 1, 1);
    chkDefault = named(new QCheckBox(QStringLiteral("Default")), "chkDefault", m_controls);
    grid->addWidget(chkDefault, 1, 2);
    grid->addWidget(named(new QPushButton(QStringLiteral("Reload Command")), "cmbReloadRaw", m_controls), 1, 3);
    grid->addWidget(named(new QPushButton(QStringLiteral("Stop")), "btnStop", m_controls), 2, 3);
}

void frmVDSL::createConditionTab(QWidget* page) {
    auto* outer = new QVBoxLayout(page);
    fmeTestCondition = named(new QGroupBox(QStringLiteral("Test Condition")), "fmeTestCondition", m_controls);
    outer->addWidget(fmeTestCondition);
    outer->addStretch();
    auto* grid = new QGridLayout(fmeTestCondition);
    grid->addWidget(new QLabel(QStringLiteral("LineSim")), 0, 0);
    auto* sim = named(new QComboBox, "cmbSim", m_controls);
    sim->setEditable(true);
    sim->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(sim, 0, 1);
    auto* distance = named(new QComboBox, "cmbDistance", m_controls);
    distance->setEditable(true);
    distance->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(distance, 0, 2);
    grid->addWidget(named(new QPushButton(QStringLiteral("Setup Line")), "btnSetupLine", m_controls), 0, 3);
    chkNoise = named(new QCheckBox(QStringLiteral("Noise")), "chkNoise", m_controls);
    grid->addWidget(chkNoise, 1, 0);
    grid->addWidget(named(new QPushButton(QStringLiteral("Setup Noise")), "btnSetupNoise", m_controls), 1, 3);
    chkOT = named(new QCheckBox(QStringLiteral("OT")), "chkOT", m_controls);
    chkDisableLoop = named(new QCheckBox(QStringLiteral("Disable Loop")), "chkDisableLoop", m_controls);
    grid->addWidget(chkOT, 1, 1);
    grid->addWidget(chkDisableLoop, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Log Path")), 2, 0);
    txtPath = named(new QLineEdit, "txtPath", m_controls);
    grid->addWidget(txtPath, 2, 1, 1, 3);
    txtMemo = named(new QTextEdit, "txtMemo", m_controls);
    grid->addWidget(txtMemo, 3, 0, 1, 4);
}

void frmVDSL::createProfileTab(QWidget* page) {
    auto* outer = new QGridLayout(page);
    auto* quick = named(new QGroupBox(QStringLiteral("Profile quick setup")), "Frame7", m_controls);
    auto* quickRow = new QHBoxLayout(quick);
    for (const char* name : {"cmbConfQuick", "cmbStdProfile", "cmbAnnex", "cmbRDesignator", "cmbODesignator", "cmbBp"}) {
        quickRow->addWidget(named(new QComboBox, name, m_controls));
    }
    quickRow->addWidget(named(new QPushButton(QStringLiteral("Quick")), "btnConfQuick", m_controls));
    quickRow->addWidget(named(new QPushButton(QStringLiteral("Setup BP PSD")), "cmdSetupBpPSD", m_controls));
    auto* action = named(new QGroupBox(QStringLiteral("Profile action")), "Frame6", m_controls);
    auto* actionRow = new QHBoxLayout(action);
    for (const char* name : {"cmbUserProf", "cmbProfAction", "cmbSysProfile"}) {
        actionRow->addWidget(named(new QComboBox, name, m_controls));
    }
    actionRow->addWidget(named(new QPushButton(QStringLiteral("Go")), "btnProfGo", m_controls));
    auto* channel = named(new QGroupBox(QStringLiteral("LineChChonfProfileTable")), "Frame5", m_controls);
    auto* line = named(new QGroupBox(QStringLiteral("LineConfProfileTable")), "Frame3", m_controls);
    auto* channelGrid = new QGridLayout(channel);
    auto* lineGrid = new QGridLayout(line);
    channelGrid->addWidget(named(new QComboBox, "cmbINPDs", m_controls), 0, 0);
    channelGrid->addWidget(named(new QComboBox, "cmbINPUs", m_controls), 0, 1);
    for (int i = 0; i < 13; ++i) {
        const std::string suffix = "_" + std::to_string(i);
        lblConf[i] = named(new QLabel, "lblConf" + suffix, m_controls);
        txtConfProf[i] = named(new QLineEdit, "txtConfProf" + suffix, m_controls);
        // Fields 0 to 7 are the profile's values, 10 to 12 the mask keys.
        QGridLayout* grid = i < 4 ? lineGrid : channelGrid;
        const int r = i < 4 ? i : i - 3;
        grid->addWidget(lblConf[i], r, 2);
        grid->addWidget(txtConfProf[i], r, 3);
        if (i == 8 || i == 9) {
            lblConf[i]->hide();
            txtConfProf[i]->hide();
        }
    }
    outer->addWidget(quick, 0, 0, 1, 2);
    outer->addWidget(action, 1, 0, 1, 2);
    outer->addWidget(line, 2, 0);
    outer->addWidget(channel, 2, 1);
    outer->setRowStretch(3, 1);
}

}  // namespace qdesk
