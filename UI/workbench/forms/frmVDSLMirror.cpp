// The workbench window's controls follow the pieces' state, and the
// runner's uiaction command reaches the pieces by control name.

#include "UI/workbench/forms/frmVDSL.h"
#include "platform/qt/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

namespace qdesk {
namespace {

// The desk's text as shown; what is typed comes back the same way (ss), so
// a line shown and edited comes back unchanged.
QString qs(const std::string& text) {
    return qplat::qtText(text);
}

void mirrorItems(QComboBox* c, const std::vector<std::string>& items) {
    bool same = c->count() == static_cast<int>(items.size());
    for (int i = 0; same && i < c->count(); ++i) {
        same = c->itemText(i) == qs(items[static_cast<std::size_t>(i)]);
    }
    if (!same) {
        c->clear();
        for (const std::string& item : items) {
            c->addItem(qs(item));
        }
    }
}

void mirrorCombo(QComboBox* c, const std::vector<std::string>& items, int index, const std::string& text,
                 bool enabled = true) {
    const QSignalBlocker block(c);
    mirrorItems(c, items);
    if (index < 0) {
        const auto at = std::find(items.begin(), items.end(), text);
        index = at == items.end() ? -1 : static_cast<int>(at - items.begin());
    }
    c->setCurrentIndex(index);
    if (c->isEditable() && c->currentText() != qs(text)) {
        c->setEditText(qs(text));
    }
    c->setEnabled(enabled);
}

void mirrorCombo(QComboBox* c, const MibCombo& m) {
    mirrorCombo(c, m.items, m.listIndex, m.text, m.enabled);
}

void mirrorList(QListWidget* list, const std::vector<std::string>& rows) {
    if (list->count() != static_cast<int>(rows.size())) {
        list->clear();
        for (const std::string& row : rows) {
            list->addItem(qs(row));
        }
        return;
    }
    for (int i = 0; i < list->count(); ++i) {
        const QString text = qs(rows[static_cast<std::size_t>(i)]);
        if (list->item(i)->text() != text) {
            list->item(i)->setText(text);
        }
    }
}

void setCaption(QPushButton* b, const std::string& caption) {
    if (!caption.empty()) {
        b->setText(qs(caption));
    }
}

void runTimer(QTimer* t, bool enabled, int intervalMs) {
    if (t->interval() != intervalMs) {
        t->setInterval(intervalMs);
    }
    if (enabled && !t->isActive()) {
        t->start();
    } else if (!enabled && t->isActive()) {
        t->stop();
    }
}

}  // namespace

void frmVDSL::mirrorAll() {
    if (m_mirroring) {
        return;
    }
    mirrorMib();
    mirrorRunner();
    mirrorOthers();
    mirrorProfiles();
    mirrorTimers();
}

void frmVDSL::mirrorMib() {
    m_mirroring = true;
    mirrorCombo(combo("cmbPort"), m_picker.cmbPort());
    mirrorCombo(combo("cmbInterval"), m_picker.cmbInterval());
    mirrorCombo(combo("cmbGroup"), m_picker.cmbGroup());
    mirrorCombo(combo("cmbTable"), m_picker.cmbTable());
    mirrorCombo(combo("cmbIndex"), m_picker.cmbIndex());
    mirrorCombo(combo("cmbParam"), m_picker.cmbParam());
    lblOid->setText(qs(m_picker.lblOid()));
    lblDescMIB->setText(qs(m_picker.lblDescMIB()));
    mirrorCombo(combo("cmbMulti"), m_watch.cmbMulti());
    mirrorCombo(combo("cmbTime2"), m_watch.cmbTime2());
    if (txtMIB->text() != qs(m_watch.txtMIB())) {
        txtMIB->setText(qs(m_watch.txtMIB()));
    }
    setCaption(button("btnRepeatMIB"), m_watch.repeatCaption());
    mirrorList(lstMIB, m_watch.lstMIB());
    lstMIB->setCurrentRow(m_watch.selectedRow().value_or(-1));
    m_mirroring = false;
}

void frmVDSL::mirrorRunner() {
    m_mirroring = true;
    mirrorCombo(combo("cmbCmd"), m_runner.cmbCmdItems(), -1, m_runner.cmbCmdText());
    mirrorCombo(combo("cmbTime"), CommandRunner::cmbTimeItems(), -1, m_runner.cmbTimeText());
    setCaption(button("btnRun"), m_runner.btnRunCaption());
    setCaption(button("btnRepeat"), m_runner.btnRepeatCaption());
    chkDefault->setChecked(m_cmdList.defaultTicked());
    setCaption(button("btnStop"), m_packet.btnStopCaption());
    m_mirroring = false;
}

void frmVDSL::mirrorOthers() {
    m_mirroring = true;
    mirrorCombo(combo("cmbReport"), m_report.cmbReportItems, -1, m_report.cmbReportText);
    mirrorCombo(combo("cmbDebugReport"), m_report.cmbDebugReportItems, -1, m_report.cmbDebugReportText);
    setCaption(button("btnCR"), m_report.btnCRCaption);
    mirrorList(lstCR, m_report.lstCR);
    lstCR->setCurrentRow(m_report.lstCRListIndex);
    mirrorCombo(combo("cmbDump"), m_dump.cmbDump());
    mirrorCombo(combo("cmbMins"), m_dump.cmbMins());
    setCaption(button("btnRepeatDump"), m_dump.repeatCaption());
    mirrorCombo(combo("cmbSim"), m_lineSim.cmbSimItems, -1, m_lineSim.cmbSimText);
    mirrorCombo(combo("cmbDistance"), m_lineSim.cmbDistanceItems, -1, m_lineSim.cmbDistanceText);
    chkNoise->setChecked(m_lineSim.chkNoise);
    button("btnSetupNoise")->setEnabled(m_noise.setupNoiseEnabled());
    if (!m_noise.setupNoiseEnabled() && !m_closing && !m_noiseWatch->isActive()) {
        m_noiseWatch->start();
    }
    m_mirroring = false;
}

void frmVDSL::mirrorProfiles() {
    m_mirroring = true;
    const ProfileManager& p = m_profile;
    mirrorCombo(combo("cmbUserProf"), p.cmbUserProfItems, -1, p.cmbUserProfText);
    mirrorCombo(combo("cmbProfAction"), p.cmbProfActionItems, -1, p.cmbProfActionText);
    mirrorCombo(combo("cmbSysProfile"), p.cmbSysProfileItems, -1, p.cmbSysProfileText);
    mirrorCombo(combo("cmbConfQuick"), p.cmbConfQuickItems, -1, p.cmbConfQuickText);
    mirrorCombo(combo("cmbINPDs"), p.cmbINPDsItems, -1, p.cmbINPDsText);
    mirrorCombo(combo("cmbINPUs"), p.cmbINPUsItems, -1, p.cmbINPUsText);
    mirrorCombo(combo("cmbStdProfile"), p.cmbStdProfileItems, -1, p.cmbStdProfileText);
    mirrorCombo(combo("cmbAnnex"), p.cmbAnnexItems, -1, p.cmbAnnexText);
    mirrorCombo(combo("cmbRDesignator"), p.cmbRDesignatorItems, -1, p.cmbRDesignatorText);
    mirrorCombo(combo("cmbODesignator"), p.cmbODesignatorItems, -1, p.cmbODesignatorText);
    mirrorCombo(combo("cmbBp"), p.cmbBpItems, -1, p.cmbBpText);
    showWithLabels(combo("cmbRDesignator"), p.cmbRDesignatorVisible);
    showWithLabels(combo("cmbODesignator"), p.cmbODesignatorVisible);
    showWithLabels(combo("cmbBp"), p.cmbBpVisible);
    lblINPDs->setText(qs(p.lblINPDs));
    lblINPUs->setText(qs(p.lblINPUs));
    for (std::size_t i = 0; i < 13; ++i) {
        if (txtConfProf[i] == nullptr) {
            continue;
        }
        if (txtConfProf[i]->text() != qs(p.txtConfProf[i])) {
            txtConfProf[i]->setText(qs(p.txtConfProf[i]));
        }
        lblConf[i]->setText(qs(p.lblConf[i]));
    }
    m_mirroring = false;
}

void frmVDSL::mirrorTimers() {
    if (m_closing) {
        return;
    }
    runTimer(Timer1, m_runner.timer1Enabled(), CommandRunner::kTimer1IntervalMs);
    runTimer(Timer2, m_watch.timer2Enabled(), m_watch.timer2IntervalMs());
    runTimer(Timer3, m_dump.timer3Enabled(), m_dump.timer3IntervalMs());
    runTimer(timerCR, m_report.timerCREnabled, 100);
}

bool frmVDSL::selectComboIndex(const std::string& control, int index) {
    bool done = false;
    if (control == "cmbDump") {
        done = m_dump.selectDump(index);
    } else if (control == "cmbMins") {
        done = m_dump.selectMins(index);
    } else if (control == "cmbPort") {
        done = m_picker.selectPort(index);
    } else if (control == "cmbInterval") {
        done = m_picker.selectInterval(index);
    } else if (control == "cmbGroup") {
        done = m_picker.selectGroup(index);
    } else if (control == "cmbTable") {
        done = m_picker.selectTable(index);
    } else if (control == "cmbIndex") {
        done = m_picker.selectIndex(index);
    } else if (control == "cmbParam") {
        done = m_picker.selectParam(index);
    } else if (control == "cmbMulti") {
        done = m_watch.selectMulti(index);
    } else if (control == "cmbTime2") {
        done = m_watch.selectTime2(index);
    }
    mirrorAll();
    return done;
}

bool frmVDSL::setComboText(const std::string& control, const std::string& text) {
    bool done = true;
    if (control == "cmbMins") {
        m_dump.setMinsText(text);
    } else if (control == "cmbDump") {
        m_dump.setDumpText(text);
    } else if (control == "cmbTime2") {
        m_watch.setTime2Text(text);
    } else if (control == "cmbMulti") {
        m_watch.setMultiText(text);
    } else if (control == "cmbInterval") {
        m_picker.setIntervalText(text);
    } else if (control == "cmbCmd") {
        m_runner.setCmbCmdText(text);
    } else if (control == "cmbTime") {
        m_runner.setCmbTimeText(text);
    } else {
        done = false;
    }
    mirrorAll();
    return done;
}

bool frmVDSL::clickButton(const std::string& control) {
    // Errors go to the command that pressed the button, which shows them.
    bool done = true;
    if (control == "btnRepeatDump") {
        m_dump.btnRepeatDump_Click();
    } else if (control == "btnMulti") {
        m_watch.btnMulti_Click();
    } else if (control == "btnRepeatMIB") {
        m_watch.btnRepeatMIB_Click();
    } else if (control == "btnGetMIB") {
        m_watch.btnGetMIB_Click();
    } else if (control == "btnDelete") {
        m_watch.btnDelete_Click();
    } else if (control == "btnClear") {
        m_watch.btnClear_Click();
    } else if (control == "btnRun") {
        m_runner.btnRun_Click();
    } else if (control == "btnRepeat") {
        m_runner.btnRepeat_Click();
    } else {
        done = false;
    }
    mirrorAll();
    return done;
}

}  // namespace qdesk
