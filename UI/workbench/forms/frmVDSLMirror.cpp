// The workbench window's controls follow the pieces' state: after each
// handler, and when the workbench says a part changed outside one.

#include "UI/workbench/WorkbenchControls.h"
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

// Rebuilds the items only when the count or any name at a position differs. An unchanged list is
// left alone, so its selection and edit text survive each pass.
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

// The widget shows the state: its items, the selected item (the one that
// reads as the text, else the state's position), the text of an editable
// box, and whether it is enabled.
void mirrorCombo(QComboBox* c, const ComboState& m) {
    // Blocks the combo's signals for the whole function, so items, index and text set here don't
    // reach the wiring's handlers as user actions.
    const QSignalBlocker block(c);
    mirrorItems(c, m.items);
    int index = m.listIndex;
    // Example: with items A, B, C, position 0 and text C, item 0 reads A, so the search finds C
    // and the index becomes 2. With text Z, which matches no item, the index stays at 0.
    if (index < 0 || index >= m.count() || m.items[static_cast<std::size_t>(index)] != m.text) {
        const auto at = std::find(m.items.begin(), m.items.end(), m.text);
        if (at != m.items.end()) {
            index = static_cast<int>(at - m.items.begin());
        }
    }
    c->setCurrentIndex(index);
    // Only an editable box shows free text, and it is written only when it differs, so a matching
    // edit line is left untouched.
    if (c->isEditable() && c->currentText() != qs(m.text)) {
        c->setEditText(qs(m.text));
    }
    c->setEnabled(m.enabled);
}

// A change in count rebuilds the list. With equal counts, only rows whose text differs are
// updated, so the items and the current row stay in place.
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

void mirrorButton(QPushButton* b, const ButtonState& state) {
    // An empty caption keeps the button's current text.
    if (!state.caption.empty()) {
        b->setText(qs(state.caption));
    }
    b->setEnabled(state.enabled);
}

void runTimer(QTimer* t, bool enabled, int intervalMs) {
    // Compared first because setting the interval of a running QTimer restarts it, and repeated
    // mirroring would keep pushing its timeout back.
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
    // Skipped while one of the part mirrors below is running, so a call set off from inside one
    // doesn't start a nested pass.
    if (m_mirroring) {
        return;
    }
    mirrorMib();
    mirrorRunner();
    mirrorOthers();
    mirrorProfiles();
    mirrorTimers();
}

void frmVDSL::mirrorControls(WorkbenchPart part) {
    // Walks the shared control table and handles only this part's rows. A row with a combo
    // accessor is never handled as a button.
    for (const WorkbenchControl& row : workbenchControls()) {
        if (row.part != part) {
            continue;
        }
        if (row.combo != nullptr) {
            QComboBox* c = combo(row.name);
            const ComboState& state = *row.combo(m_bench);
            mirrorCombo(c, state);
            // Visibility changes only when the widget disagrees with the state, and goes through
            // showWithLabels rather than the combo alone.
            if (c->isHidden() == state.visible) {
                showWithLabels(c, state.visible);
            }
        } else if (row.button != nullptr) {
            mirrorButton(button(row.name), row.button(m_bench));
        }
    }
}

void frmVDSL::mirrorMib() {
    // While this is set, the wiring's text and row handlers ignore the changes made here, so
    // mirrored values aren't written back into the pieces.
    m_mirroring = true;
    mirrorControls(WorkbenchPart::Mib);
    lblOid->setText(qs(m_bench.picker().lblOid()));
    lblDescMIB->setText(qs(m_bench.picker().lblDescMIB()));
    if (txtMIB->text() != qs(m_bench.watch().txtMIB())) {
        txtMIB->setText(qs(m_bench.watch().txtMIB()));
    }
    mirrorList(lstMIB, m_bench.watch().lstMIB());
    // No selected row gives -1, which clears the current row.
    lstMIB->setCurrentRow(m_bench.watch().selectedRow().value_or(-1));
    m_mirroring = false;
}

void frmVDSL::mirrorRunner() {
    m_mirroring = true;
    mirrorControls(WorkbenchPart::Runner);
    chkDefault->setChecked(m_bench.commandList().defaultTicked());
    m_mirroring = false;
}

void frmVDSL::mirrorOthers() {
    m_mirroring = true;
    mirrorControls(WorkbenchPart::Others);
    mirrorList(lstCR, m_bench.report().lstCR);
    lstCR->setCurrentRow(m_bench.report().lstCRListIndex);
    chkNoise->setChecked(m_bench.lineSim().chkNoise);
    // Starts the noise watch while noise setup is disabled, unless the bench is closing or the
    // watch already runs. Its timeouts keep mirroring this part until setup is enabled again.
    if (!m_bench.noise().setupNoiseEnabled() && !m_bench.closing() && !m_noiseWatch->isActive()) {
        m_noiseWatch->start();
    }
    m_mirroring = false;
}

void frmVDSL::mirrorProfiles() {
    m_mirroring = true;
    const ProfileManager& p = m_bench.profiles();
    mirrorControls(WorkbenchPart::Profiles);
    lblINPDs->setText(qs(p.lblINPDs));
    lblINPUs->setText(qs(p.lblINPUs));
    // Thirteen slots. A slot without an edit box is skipped, and a box is written only when its
    // text differs, so a box being typed in keeps its cursor.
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
    // Once the bench is closing, no timer is started or stopped.
    if (m_bench.closing()) {
        return;
    }
    for (const WorkbenchControl& row : workbenchControls()) {
        if (row.timer != nullptr) {
            const TimerSwitch& t = *row.timer(m_bench);
            runTimer(timer(row.name), t.enabled, t.intervalMs);
        }
    }
}

}  // namespace qdesk
