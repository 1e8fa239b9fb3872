// The workbench window's controls follow the pieces' state: after each
// handler, and when the workbench says a part changed outside one.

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
        same = qplat::nameItem(*c, i) == items[static_cast<std::size_t>(i)];
    }
    if (!same) {
        // The items keep their bytes: a name picked goes back as it came.
        qplat::setNameItems(*c, items);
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
    mirrorCombo(combo("cmbPort"), m_bench.picker().cmbPort());
    mirrorCombo(combo("cmbInterval"), m_bench.picker().cmbInterval());
    mirrorCombo(combo("cmbGroup"), m_bench.picker().cmbGroup());
    mirrorCombo(combo("cmbTable"), m_bench.picker().cmbTable());
    mirrorCombo(combo("cmbIndex"), m_bench.picker().cmbIndex());
    mirrorCombo(combo("cmbParam"), m_bench.picker().cmbParam());
    lblOid->setText(qs(m_bench.picker().lblOid()));
    lblDescMIB->setText(qs(m_bench.picker().lblDescMIB()));
    mirrorCombo(combo("cmbMulti"), m_bench.watch().cmbMulti());
    mirrorCombo(combo("cmbTime2"), m_bench.watch().cmbTime2());
    if (txtMIB->text() != qs(m_bench.watch().txtMIB())) {
        txtMIB->setText(qs(m_bench.watch().txtMIB()));
    }
    setCaption(button("btnRepeatMIB"), m_bench.watch().repeatCaption());
    mirrorList(lstMIB, m_bench.watch().lstMIB());
    lstMIB->setCurrentRow(m_bench.watch().selectedRow().value_or(-1));
    m_mirroring = false;
}

void frmVDSL::mirrorRunner() {
    m_mirroring = true;
    mirrorCombo(combo("cmbCmd"), m_bench.runner().cmbCmdItems(), -1, m_bench.runner().cmbCmdText());
    mirrorCombo(combo("cmbTime"), CommandRunner::cmbTimeItems(), -1, m_bench.runner().cmbTimeText());
    setCaption(button("btnRun"), m_bench.runner().btnRunCaption());
    setCaption(button("btnRepeat"), m_bench.runner().btnRepeatCaption());
    chkDefault->setChecked(m_bench.commandList().defaultTicked());
    setCaption(button("btnStop"), m_bench.packet().btnStopCaption());
    m_mirroring = false;
}

void frmVDSL::mirrorOthers() {
    m_mirroring = true;
    mirrorCombo(combo("cmbReport"), m_bench.report().cmbReportItems, -1, m_bench.report().cmbReportText);
    mirrorCombo(combo("cmbDebugReport"), m_bench.report().cmbDebugReportItems, -1,
                m_bench.report().cmbDebugReportText);
    setCaption(button("btnCR"), m_bench.report().btnCRCaption);
    mirrorList(lstCR, m_bench.report().lstCR);
    lstCR->setCurrentRow(m_bench.report().lstCRListIndex);
    mirrorCombo(combo("cmbDump"), m_bench.dump().cmbDump());
    mirrorCombo(combo("cmbMins"), m_bench.dump().cmbMins());
    setCaption(button("btnRepeatDump"), m_bench.dump().repeatCaption());
    mirrorCombo(combo("cmbSim"), m_bench.lineSim().cmbSimItems, -1, m_bench.lineSim().cmbSimText);
    mirrorCombo(combo("cmbDistance"), m_bench.lineSim().cmbDistanceItems, -1,
                m_bench.lineSim().cmbDistanceText);
    chkNoise->setChecked(m_bench.lineSim().chkNoise);
    button("btnSetupNoise")->setEnabled(m_bench.noise().setupNoiseEnabled());
    if (!m_bench.noise().setupNoiseEnabled() && !m_bench.closing() && !m_noiseWatch->isActive()) {
        m_noiseWatch->start();
    }
    m_mirroring = false;
}

void frmVDSL::mirrorProfiles() {
    m_mirroring = true;
    const ProfileManager& p = m_bench.profiles();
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
    if (m_bench.closing()) {
        return;
    }
    runTimer(Timer1, m_bench.runner().timer1Enabled(), CommandRunner::kTimer1IntervalMs);
    runTimer(Timer2, m_bench.watch().timer2Enabled(), m_bench.watch().timer2IntervalMs());
    runTimer(Timer3, m_bench.dump().timer3Enabled(), m_bench.dump().timer3IntervalMs());
    runTimer(timerCR, m_bench.report().timerCREnabled, 100);
}

}  // namespace qdesk
