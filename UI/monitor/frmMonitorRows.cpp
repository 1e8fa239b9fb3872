// The monitor window's rows: building them, the poll on Timer1 with its
// lamp, the merged repaints of the row boxes and the change log, and the
// clicks and Enter keys of the rows.

#include "UI/monitor/MonitorText.h"
#include "UI/monitor/RowLabel.h"
#include "UI/monitor/frmMonitor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace qdesk {
namespace {

// Builds and refreshes the row widgets inside the Monitoring frame and drives the poll. buildRows
// sends the destination names, ports, action mode and sizes to m_monitor, removes all rows but row
// zero, then makes and places a label and value box for each model row. While polling, Timer1 and
// the repaint timer run together. pollTick asks the model for one pass, and repaintRows and
// repaintLog copy only what changed, keyed on the model's revision and log generation. Clicking a
// row's label loads it into the editor, and Enter in its box writes it.
const QColor kChangedColour(255, 192, 80);
const QColor kLampGrey(0xC0, 0xC0, 0xC0);
constexpr int kCaptionGapPx = 2;  // between a row's caption and its value box

// Format 1 is green, 2 orange and 3 cyan. Any other format takes the given widget's button text
// colour.
QColor labelColour(int format, const QWidget* w) {
    switch (format) {
        case 1:
            return QColor(0x00, 0xFF, 0x00);
        case 2:
            return QColor(0xFF, 0x80, 0x00);
        case 3:
            return QColor(0x00, 0xFF, 0xFF);
        default:
            return w->palette().color(QPalette::ButtonText);
    }
}

// setPalette is skipped when the role already has the colour, since repaints rerun on every
// update.
void setColour(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    if (w->palette().color(role) != c) {
        QPalette p = w->palette();
        p.setColor(role, c);
        w->setPalette(p);
    }
}

}  // namespace

// Appends row i's label and box to the back of the arrays, so i must equal their current size. The
// suffix makes names such as lblVar_3 and txtVar_3.
void frmMonitor::createRowWidgets(int i) {
    // Built by append, not "_" + std::to_string(): g++ 12 at -O3 warns
    // falsely (-Wrestrict) on that.
    const std::string suffix = std::string(1, '_').append(std::to_string(i));
    auto* label = new RowLabel(fmMonitor);
    label->setTextFormat(Qt::PlainText);  // names and memos from the map and group files
    label->setObjectName(latin1QString("lblVar" + suffix));
    // Only sizes are set here, and buildRows sets the positions.
    label->resize(px(3408), px(kRowLabelHeightTwips));
    auto* box = new QLineEdit(fmMonitor);
    box->setObjectName(latin1QString("txtVar" + suffix));
    box->resize(px(1155), px(345));
    box->setFont(QFont(QStringLiteral("Courier"), 9));
    setColour(box, QPalette::Base, Qt::white);
    // The form's event filter receives the value box's events.
    box->installEventFilter(this);
    // The handlers capture the index, so each one always refers to the widget slot i.
    label->onClick = [this, i] { runHandler("lblVar_Click", [this, i] { rowLabelClicked(i, false); }); };
    label->onDoubleClick = [this, i] { runHandler("lblVar_DblClick", [this, i] { rowLabelClicked(i, true); }); };
    connect(box, &QLineEdit::returnPressed, this, [this, i] { rowEnter(i); });
    lblVar.push_back(label);
    txtVar.push_back(box);
}

void frmMonitor::destroyRowWidgets() {
    // Row zero is hidden and emptied rather than deleted, so the arrays keep one element.
    while (lblVar.size() > 1) {
        // deleteLater: a click on this row's label may be what runs the build.
        lblVar.back()->hide();
        lblVar.back()->deleteLater();
        txtVar.back()->hide();
        txtVar.back()->deleteLater();
        // Pointers leave the arrays at once even though the widgets are deleted later, so
        // buildRows creates new ones.
        lblVar.pop_back();
        txtVar.pop_back();
    }
    lblVar[0]->hide();
    txtVar[0]->hide();
    txtVar[0]->clear();
}

void frmMonitor::buildRows() {
    // The monitoring tab shows first: showing it sizes the frame, and the
    // rows are laid out in the frame's width.
    if (lstDest->count() > 0) {
        SSTab->setCurrentIndex(1);
    }
    // The frame width below is read after the tab switch above.
    RowBuildInput in;
    for (int i = 0; i < lstDest->count(); ++i) {
        in.destNames.push_back(qplat::nameItem(*lstDest->item(i)));
    }
    for (int i = 0; i < cmbPort->count(); ++i) {
        in.portItems.push_back(latin1String(cmbPort->itemText(i)));
    }
    in.selectedPort = cmbPort->currentIndex();
    // The mode is the number before the first '-' of the action text, so "2-Read" gives 2 and text
    // with no number gives 0.
    in.mode = cmbAction->currentText().section('-', 0, 0).toInt();
    in.windowHeightTwips = twips(height());
    in.frameWidthTwips = twips(fmMonitor->width());
    const RowBuildResult result = m_monitor.buildRows(in);
    const MonitorRows& rows = m_monitor.rows();
    // Old widgets are cleared after the model builds, whatever the result, so NoRows leaves only a
    // hidden row zero.
    destroyRowWidgets();
    if (result == RowBuildResult::NoRows) {
        return;
    }
    SSTab->setCurrentIndex(1);
    for (int i = 0; i < rows.iRowCount(); ++i) {
        // Missing rows are created in order, keeping each index equal to the array size at
        // creation.
        if (i >= static_cast<int>(lblVar.size())) {
            createRowWidgets(i);
        }
        const MonitorRow& r = rows.row(i);
        RowLabel* label = lblVar[static_cast<std::size_t>(i)];
        QLineEdit* box = txtVar[static_cast<std::size_t>(i)];
        // The key is kept as the label's dynamic Tag property.
        label->setProperty("Tag", latin1QString(r.key));
        label->move(px(r.labelLeft), px(r.labelTop));
        // The caption ends where the value box begins, which lies over the
        // label's designed width.
        label->setCaption(latin1QString(r.caption), px(r.boxLeft) - label->x() - kCaptionGapPx,
                          latin1QString(r.toolTip));
        // A row with an empty key stays hidden even when the model marks it visible.
        label->setVisible(r.labelVisible && !r.key.empty());
        box->clear();
        box->move(px(r.boxLeft), px(r.boxTop));
        box->setVisible(r.boxVisible && !r.key.empty());
    }
    // All ones is set so that the repaint below is not skipped as unchanged.
    m_rowsShown = ~std::uint64_t{0};
    repaintRows();
    if (result == RowBuildResult::Truncated) {
        showMessage("Too many rows: only the first " + std::to_string(kMaxMonitorRows) + " are monitored");
    }
    // Auto start clicks Start only when connected and not already polling, so a rebuild during a
    // poll does not toggle it off.
    if (chkAutoStart->isChecked() && m_module.ctx.settings().bConnected && !m_monitor.polling()) {
        btnStart->click();
    }
}

void frmMonitor::repaintRows() {
    const MonitorRows& rows = m_monitor.rows();
    if (rows.revision() == m_rowsShown) {
        return;
    }
    m_rowsShown = rows.revision();
    // Bounded by the widget count too, in case the model holds more rows than widgets.
    const int n = std::min(rows.iRowCount(), static_cast<int>(txtVar.size()));
    for (int i = 0; i < n; ++i) {
        const MonitorRow& r = rows.row(i);
        // Rows with neither part visible are skipped.
        if (!r.labelVisible && !r.boxVisible) {
            continue;  // never read, so never changed since the build
        }
        QLineEdit* box = txtVar[static_cast<std::size_t>(i)];
        // A focused box keeps what the user is typing, and only its colours update.
        if (!box->hasFocus()) {
            const QString text = latin1QString(rows.text(i));
            if (box->text() != text) {
                box->setText(text);
            }
        }
        setColour(box, QPalette::Base, r.changed ? kChangedColour : QColor(Qt::white));
        RowLabel* label = lblVar[static_cast<std::size_t>(i)];
        setColour(label, QPalette::WindowText, labelColour(r.labelFormat, btnStart));
    }
}

void frmMonitor::repaintLog() {
    const MonitorLog& log = m_monitor.changeLog();
    // A new generation means the log restarted, so the list empties and the shown count and
    // selection reset.
    if (log.generation() != m_logGeneration) {
        m_logGeneration = log.generation();
        lstLog->clear();
        m_logShown = 0;
        m_logSelected = -1;
    }
    if (log.size() > m_logShown) {
        // Appended in one batch: one layout pass for all new lines.
        QStringList lines;
        lines.reserve(static_cast<qsizetype>(log.size() - m_logShown));
        for (std::size_t i = m_logShown; i < log.size(); ++i) {
            lines << latin1QString(log.line(i).text);
        }
        // Only lines after m_logShown are added, so each pass appends the new tail.
        lstLog->addItems(lines);
        m_logShown = log.size();
    }
    if (log.selected() != m_logSelected) {
        m_logSelected = log.selected();
        // A selection of -1 is recorded but leaves the list's current row.
        if (m_logSelected >= 0) {
            lstLog->setCurrentRow(m_logSelected);
            lstLog->scrollToItem(lstLog->item(m_logSelected));
        }
    }
}

void frmMonitor::repaintAll() {
    repaintRows();
    repaintLog();
}

void frmMonitor::startClicked() {
    const std::string message = m_monitor.startOrStop();
    if (!message.empty()) {
        showMessage(message);
    }
}

// Keeps the timers and the Start caption in step with the model's polling flag. On stop it shows
// the final lamp and repaints once more.
void frmMonitor::pollChanged() {
    if (m_monitor.polling()) {
        Timer1->start();
        m_repaint->start();
        btnStart->setText(QStringLiteral("Stop"));
        return;
    }
    showLamp();
    Timer1->stop();
    m_repaint->stop();
    btnStart->setText(QStringLiteral("Start"));
    repaintAll();
}

bool frmMonitor::readTimerRunning() const {
    return Timer1->isActive();
}

void frmMonitor::logChanged() {
    repaintLog();
}

void frmMonitor::pollTick() {
    PollOptions options;
    options.port = currentPort();
    options.log = chkLog->isChecked();
    options.onlyChange = chkOnly->isChecked();
    const PassOutcome outcome = m_monitor.pollPass(options);
    // Busy returns before the close check, so a pending close waits for a pass that is not busy.
    if (outcome == PassOutcome::Busy) {
        return;
    }
    // A requested close is queued with singleShot so it runs outside this slot. When the form sits
    // in an MDI subwindow, that frame is closed instead.
    if (m_closeAfterPass) {
        m_closeAfterPass = false;
        QWidget* window = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
        QTimer::singleShot(0, window, &QWidget::close);
        return;
    }
    if (outcome == PassOutcome::Completed) {
        showLamp();
        // Set only when they differ: a new document lays the box out and
        // repaints it, every pass.
        const QString message = latin1QString(m_monitor.checkMessage());
        // Only text that differs from the last shown message is set.
        if (m_pcShown != message) {
            m_pcShown = message;
            txtPC->setPlainText(message);
        }
        const QString completed = latin1QString(m_monitor.poll().completedMessage());
        if (lblMsg->text() != completed) {
            lblMsg->setText(completed);
        }
    }
    // When Timer1 is no longer running after the pass, the results are painted at once.
    if (!Timer1->isActive()) {
        repaintAll();
    }
}

void frmMonitor::showLamp() {
    QColor colour;
    const char* status = nullptr;
    // An unlisted link state returns early, leaving the lamp and status text as they were.
    switch (m_monitor.linkState()) {
        case kLinkPass:
            colour = Qt::green;
            status = "PASS";
            break;
        case kLinkFail:
            colour = Qt::red;
            status = "FAIL";
            break;
        case kLinkChecking:
            colour = Qt::yellow;
            status = "Checking";
            break;
        case kLinkStopped:
            colour = kLampGrey;
            status = "STOP";
            break;
        default:
            return;
    }
    setColour(Shape1, QPalette::Window, colour);
    lblStatus->setText(QString::fromLatin1(status));
}

// Loads row i into the editor on Variable Setting and stops any repeat. A double click then starts
// the repeat again for the loaded variable.
void frmMonitor::rowLabelClicked(int i, bool twice) {
    if (!m_monitor.rows().hasRow(i)) {
        return;
    }
    SSTab->setCurrentIndex(0);
    RowLoad loaded;
    // A row the model cannot load leaves the editor unchanged, though the tab has already
    // switched.
    if (!m_monitor.loadRow(i, editorFields(), loaded)) {
        return;
    }
    txtInfo->setPlainText(latin1QString(loaded.info));
    cmbUnitGroup->setCurrentIndex(cmbUnitGroup->findText(latin1QString(loaded.group)));
    applyEditorFields(loaded.fields);
    chkContinue->setChecked(false);
    continueClicked();
    // The focus leaves the rows, so the poll reads every row again.
    if (QWidget* focused = focusWidget()) {
        focused->clearFocus();
    }
    txtFwInfo->setFocus();
    if (twice) {
        chkContinue->setChecked(true);
        continueClicked();
    }
}

// Writes the typed text to row i. On success the box is emptied and focus moves to txtLike, and
// since repaintRows skips a focused box, the next poll fills it again. Non-numeric input changes
// nothing and keeps the text for correction.
void frmMonitor::rowEnter(int i) {
    if (!m_monitor.rows().hasRow(i)) {
        return;
    }
    QLineEdit* box = txtVar[static_cast<std::size_t>(i)];
    switch (m_monitor.writeRow(i, latin1String(box->text()))) {
        case RowWrite::Written:
            box->clear();
            txtLike->setFocus();
            break;
        case RowWrite::NotWritable:
            txtLike->setFocus();
            break;
        case RowWrite::Problem:
            // A failed write keeps the focus and text in the box.
            showMessage("Update value have problem");
            break;
        case RowWrite::NotNumeric:
            break;
    }
}

}  // namespace qdesk
