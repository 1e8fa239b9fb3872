// The monitor window's memory editor: its fields, and the write, repeat,
// dump, plot and log-panel controls over MonitorWriter.

#include "UI/monitor/MonitorText.h"
#include "UI/monitor/RowLabel.h"
#include "UI/monitor/frmMonitor.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace qdesk {

// Moves the memory editor's values between the window's fields and an EditorFields record, and
// connects the write, repeat, dump, plot, log and modem controls to the monitor model. Handlers
// take a record with editorFields, let m_monitor change it, and put it back with
// applyEditorFields, as the data-base click does. Writes come from the four buttons or from
// Timer2, and both paths end in writeClicked. continueClicked starts and stops Timer2 from the
// Continue box and the period field. showLogPanel hides or shows the left log column and refits
// the Monitoring frame into the space.
EditorFields frmMonitor::editorFields() const {
    EditorFields f;
    f.addr = latin1String(txtAddr->text());
    f.data = latin1String(txtData->text());
    f.base = m_monitor.dataBase();
    f.step = {latin1String(txtValue[0]->text()), latin1String(txtValue[1]->text())};
    f.size = latin1String(txtSize->text());
    f.type = latin1String(cmbType->currentText());
    f.format = cmbFormat->currentIndex();
    return f;
}

void frmMonitor::applyEditorFields(const EditorFields& f) {
    txtAddr->setText(latin1QString(f.addr));
    txtData->setText(latin1QString(f.data));
    m_monitor.setDataBase(f.base);
    // The caption follows the base, so Label8 names the base the data field is read in.
    Label8->setText(QString::fromLatin1(MonitorWriter::dataBaseCaption(f.base)));
    txtValue[0]->setText(latin1QString(f.step[0]));
    txtValue[1]->setText(latin1QString(f.step[1]));
    cmbType->setCurrentText(latin1QString(f.type));
    // A stored format index applies only when it names an existing entry, so -1 or a stale index
    // leaves the combo unchanged.
    if (f.format >= 0 && f.format < cmbFormat->count()) {
        cmbFormat->setCurrentIndex(f.format);
    }
}

// Uses widgets and Timer2 made by createControls, so it must run after that.
void frmMonitor::connectMiscControls() {
    cmbType->setEditable(true);
    cmbType->setCompleter(nullptr);  // what was typed is what is used
    // Each button captures its index as the write mode: 0 Write, 1 Write 0, 2 Add, 3 Minus.
    for (int i = 0; i < 4; ++i) {
        connect(btnWrite[i], &QPushButton::clicked, this,
                [this, i] { runHandler("btnWrite_Click", [this, i] { writeClicked(i, false); }); });
    }
    connect(Timer2, &QTimer::timeout, this, [this] {
        const int mode = m_monitor.writeMode();
        // Only Add and Minus repeat, so a tick while another mode is current does nothing even
        // though the timer runs.
        if (mode == 2 || mode == 3) {
            runHandler("Timer2_Timer", [this, mode] { writeClicked(mode, true); });
        }
    });
    connect(chkContinue, &QCheckBox::clicked, this, [this] { continueClicked(); });
    connect(txtSecs, &QLineEdit::textEdited, this, [this] {
        // The repeat restarts with the new period only once the text is a number, so an empty or
        // partial entry keeps the old interval.
        if (MonitorWriter::isNumber(latin1String(txtSecs->text()))) {
            continueClicked();
        }
    });
    Label8->onClick = [this] {
        // The base cycles on a fresh snapshot, so current edits in the other fields survive the
        // round trip.
        EditorFields f = editorFields();
        MonitorWriter::cycleDataBase(f);
        applyEditorFields(f);
    };
    connect(btnSize, &QPushButton::clicked, this, [this] {
        // The view switches to Monitoring only when the model accepted the variable.
        if (m_monitor.setVariable(editorFields())) {
            SSTab->setCurrentIndex(1);
        }
    });
    connect(btnDumpCount, &QPushButton::clicked, this, [this] {
        runHandler("btnDumpCount_Click", [this] {
            const QListWidgetItem* item = lstSrc->currentItem();
            // A current row can exist without being selected, so the dump is told both.
            const bool selected = item != nullptr && item->isSelected();
            btnDumpCount->setText(QStringLiteral("Dumpping"));
            std::string message;
            try {
                message = m_monitor.dumpMemory(currentSourceItem(), latin1String(txtCount->text()), selected);
            } catch (...) {
                btnDumpCount->setText(QStringLiteral("Dump Memory"));
                throw;
            }
            btnDumpCount->setText(QStringLiteral("Dump Memory"));
            if (!message.empty()) {
                showMessage(message);
            }
        });
    });
    connect(btnDumpHis, &QPushButton::clicked, this, [this] {
        runHandler("btnDumpHis_Click", [this] {
            const std::string message = m_monitor.plotHistory(latin1String(cmbPlotType->currentText()));
            if (!message.empty()) {
                showMessage(message);
            }
        });
    });
    connect(chkshowlog, &QCheckBox::clicked, this, [this] {
        const QListWidgetItem* item = lstDest->currentItem();
        // An empty name is passed when the destination list has no current item.
        m_monitor.setShowLog(currentSourceItem(), item != nullptr ? qplat::nameItem(*item) : std::string(),
                             latin1String(txtAddr->text()), chkshowlog->isChecked());
    });
    connect(btnShowLog, &QPushButton::clicked, this, [this] { showLogClicked(); });
    connect(cmbSpec, &QComboBox::activated, this,
            [this](int i) { m_monitor.chooseRateSpec(cmbSpec->itemData(i).toInt()); });
    connect(btnModemAction, &QPushButton::clicked, this, [this] {
        runHandler("btnModemAction_Click",
                   [this] { m_monitor.modemAction(currentPort(), latin1String(cmbModemAction->currentText())); });
    });
}

void frmMonitor::writeClicked(int mode, bool fromTimer) {
    EditorFields f = editorFields();
    const WriteOutcome outcome = m_monitor.write(mode, f, currentPort(), currentSourceItem());
    // The step fields are refreshed from the record after the write, so any change the write made
    // to them shows.
    txtValue[0]->setText(latin1QString(f.step[0]));
    txtValue[1]->setText(latin1QString(f.step[1]));
    if (!outcome.message.empty()) {
        if (fromTimer) {
            // A repeat that cannot write stops, rather than stacking a
            // message box on every tick.
            chkContinue->setChecked(false);
            continueClicked();
        }
        showMessage(outcome.message);
        return;
    }
    // Only an applied write recolours the buttons and moves to Monitoring, so a write with no
    // message and no effect changes nothing on screen.
    if (outcome.applied) {
        colourWriteButtons();
        SSTab->setCurrentIndex(1);
    }
}

// Highlights the current mode's button in orange and clears the rest. A mode outside 0 to 3 leaves
// all four plain.
void frmMonitor::colourWriteButtons() {
    for (int i = 0; i < 4; ++i) {
        btnWrite[i]->setStyleSheet(i == m_monitor.writeMode() ? QStringLiteral("background-color: rgb(255, 128, 0)")
                                                     : QString());
    }
}

void frmMonitor::continueClicked() {
    if (chkContinue->isChecked()) {
        // The period is read again on every start, so an edited value takes effect on the next
        // check or edit.
        Timer2->setInterval(MonitorWriter::repeatIntervalMs(latin1String(txtSecs->text())));
        Timer2->start();
    } else {
        Timer2->stop();
    }
}

void frmMonitor::showLogClicked() {
    const bool framesShown = !FrmProdCheck->isHidden();
    // Acts only when the caption and the frames' visibility agree, so a click while they are out
    // of step does nothing.
    if (btnShowLog->text() == QStringLiteral("No Log") && framesShown) {
        showLogPanel(false);
    } else if (btnShowLog->text() == QStringLiteral("Show Log") && !framesShown) {
        showLogPanel(true);
    }
}

void frmMonitor::showLogPanel(bool show) {
    btnShowLog->setText(show ? QStringLiteral("No Log") : QStringLiteral("Show Log"));
    FrmProdCheck->setVisible(show);
    FmeLogPar->setVisible(show);
    lstLog->setVisible(show);
    // Widths measured from the tab control, less its border left of the page.
    const int tabW = twips(SSTab->width() - SSTab->widget(0)->parentWidget()->x());
    // When shown, the frame goes back to its remembered left edge. When hidden, it starts 100
    // twips in and spans the page less 200, so a 14000-twip page gives 13800.
    const int left = show ? twips(m_monitorLeftPx) : 100;
    const int width = show ? tabW - left - 100 : tabW - 200;
    fmMonitor->move(px(left), fmMonitor->y());
    // A width of zero or less leaves the frame's width as it was.
    if (width > 0) {
        fmMonitor->resize(px(width), fmMonitor->height());
    }
    m_monitor.setLogPanelShown(show);
}

}  // namespace qdesk
