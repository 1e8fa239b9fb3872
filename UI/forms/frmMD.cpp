/*
 * Builds the Memory Debuger window over MemoryDebugger-style logic held in m_debugger. The Model,
 * Channel and Version lists cascade: choosing a model refills the channels, which refills the
 * versions, which loads the first version's memo. Dump Log runs a dump and shows its maximum
 * counter. Continue starts a 10 ms timer, and each tick dumps once and then runs a tone study. The
 * repeat ends on STOP, on a failure or when the window closes. A close that arrives during a dump
 * is deferred until the dump returns.
 */
#include "UI/forms/frmMD.h"

#include "UI/core/base/HandlerError.h"
#include "UI/forms/FormText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace qdesk {

frmMD::frmMD(DeskModule& module, NumericTool& numericTool, QWidget* parent)
    : QWidget(parent), m_module(module), m_debugger(module, numericTool) {
    setObjectName("frmMD");
    setWindowTitle("Memory Debuger");
    createControls();
    connectControls();
    // Load: the model, then its first loop, its versions and the first memo.
    for (const auto& m : lineSimModels()) {
        cmbModel->addItem(localQString(m));
    }
    cmbModel->setCurrentIndex(0);
    // Starts the cascade: channels, then versions, then the first memo.
    modelClicked();
}

// Stops the repeat timer before the window's members go away, so no tick runs during destruction.
frmMD::~frmMD() { FiFoTimer->stop(); }

void frmMD::closeEvent(QCloseEvent* event) {
    // Closing always ends a running repeat, even when the close itself is deferred.
    stopRepeat();
    if (m_debugger.dumping()) {
        // The dump runs on this window's stack; the window closes after it.
        m_closeAfterDump = true;
        // The close is refused for now; dumpClicked sees m_closeAfterDump and closes the window
        // once DumpLogs returns.
        event->ignore();
        return;
    }
    event->accept();
}

void frmMD::createControls() {
    auto* outer = new QVBoxLayout(this);
    auto* frame = named(new QGroupBox, "Frame1");
    auto* grid = new QGridLayout(frame);
    cmbModel = named(new QComboBox, "cmbModel");
    cmbChannel = named(new QComboBox, "cmbChannel");
    txtMemo = named(new QLineEdit, "txtMemo");
    txtDetail = named(new QPlainTextEdit, "txtDetail");
    cmbVersion = named(new QComboBox, "cmbVersion");
    grid->addWidget(labelFor("Model", cmbModel), 0, 0);
    grid->addWidget(cmbModel, 0, 1);
    grid->addWidget(labelFor("Channel", cmbChannel), 0, 2);
    grid->addWidget(cmbChannel, 0, 3);
    grid->addWidget(labelFor("Backup Memo", txtMemo), 1, 0);
    grid->addWidget(txtMemo, 1, 1, 1, 3);
    grid->addWidget(labelFor("Detail Memo", txtDetail), 2, 0);
    grid->addWidget(txtDetail, 2, 1, 1, 3);
    grid->addWidget(labelFor("All Version", cmbVersion), 3, 0);
    grid->addWidget(cmbVersion, 3, 1, 1, 3);

    Command2 = named(new QPushButton("Plot Current"), "Command2");
    btnBackup = named(new QPushButton("Backup Current"), "btnBackup");
    btnVersion = named(new QPushButton("Plot Version"), "btnVersion");
    btnRestore = named(new QPushButton("Restore to Current"), "btnRestore");
    grid->addWidget(Command2, 4, 0);
    grid->addWidget(btnBackup, 4, 1);
    grid->addWidget(btnVersion, 4, 2);
    grid->addWidget(btnRestore, 4, 3);

    auto* kinds = new QGridLayout;
    // Five boxes per row: kind 7 goes to row 1, column 2.
    for (int i = 0; i < kCaptureKinds; ++i) {
        // A reference to the array slot, so the assignment below fills chkFileID itself.
        auto*& c = chkFileID[static_cast<std::size_t>(i)];
        c = named(new QCheckBox(QString::fromLatin1(kCaptureNames[static_cast<std::size_t>(i)])),
                  QString("chkFileID_%1").arg(i));
        kinds->addWidget(c, i / 5, i % 5);
    }
    grid->addLayout(kinds, 5, 0, 1, 4);

    btnDump = named(new QPushButton("Dump Log"), "btnDump");
    btnFiFo = named(new QPushButton("Continue"), "btnFiFo");
    lblDumpLog = named(new QLabel("Dump Log"), "lblDumpLog");
    lblDumpLog->setTextFormat(Qt::PlainText);
    grid->addWidget(btnDump, 6, 0);
    grid->addWidget(btnFiFo, 6, 1);
    grid->addWidget(lblDumpLog, 6, 2, 1, 2);
    outer->addWidget(frame);

    FiFoTimer = new QTimer(this);
    FiFoTimer->setObjectName("FiFoTimer");
    // The timer only runs after the operator presses Continue.
    FiFoTimer->setInterval(10);
}

void frmMD::runHandler(const char* name, const std::function<void()>& body) {
    runHandlerReportingErrors(m_module.ctx.prompter(), name, body);
}

CaptureChoice frmMD::chosen() const {
    CaptureChoice c{};
    for (std::size_t i = 0; i < c.size(); ++i) {
        // Entry i of the choice is the checked state of box i.
        c[i] = chkFileID[i]->isChecked();
    }
    return c;
}

std::string frmMD::model() const {
    return localString(cmbModel->currentText());
}
std::string frmMD::loop() const {
    return localString(cmbChannel->currentText());
}

void frmMD::modelClicked() {
    cmbChannel->clear();
    for (const auto& l : modelLoops(model())) {
        cmbChannel->addItem(localQString(l));
    }
    cmbChannel->setCurrentIndex(0);
    // The version list is rebuilt for whatever channel is now selected.
    channelClicked();
}

void frmMD::channelClicked() {
    cmbVersion->clear();
    // Versions are backup names: each goes back as the bytes its folder holds.
    qplat::setNameItems(*cmbVersion, m_debugger.versions(model(), loop()));
    // With no versions, the memo box keeps its previous text.
    if (cmbVersion->count() > 0) {
        cmbVersion->setCurrentIndex(0);
        versionClicked();
    }
}

void frmMD::versionClicked() {
    QString memo =
        localQString(m_debugger.versionMemo(model(), loop(), qplat::nameText(*cmbVersion)));
    // Memos are shown with LF line ends; btnBackup converts back to CRLF before saving, so a memo
    // survives the round trip.
    memo.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    txtDetail->setPlainText(memo);
}

void frmMD::dumpClicked() {
    // A dump that is already running (reached again through processEvents) makes a second request
    // return at once.
    if (m_debugger.dumping()) {
        return;
    }
    btnDump->setText("Dumpping");
    lblDumpLog->setText("Dumpping");
    int maximum = 0;
    try {
        maximum = m_debugger.DumpLogs(chosen());
    } catch (...) {
        btnDump->setText("Dump Log");
        lblDumpLog->setText("Dump Log");
        // The captions are restored before the error is rethrown, so runHandler can report it.
        throw;
    }
    btnDump->setText("Dump Log");
    // The label shows the value DumpLogs returned.
    lblDumpLog->setText(QString("Max Dump Counter:%1").arg(maximum));
    if (m_closeAfterDump) {
        m_closeAfterDump = false;
        // The close is posted with a zero delay so it runs after this dump's stack has unwound,
        // not inside it.
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void frmMD::fifoTick() {
    // processEvents inside a tick can deliver another timeout; that nested tick returns at once.
    if (m_inTick) {
        return;
    }
    m_inTick = true;
    // A failure ends the repeat before its message shows, so it shows once
    // and STOP is not needed (nor reachable between boxes 10 ms apart).
    runHandler("FiFoTimer_Timer", [this] {
        try {
            dumpClicked();
            m_module.ctx.events().processEvents();
        } catch (...) {
            stopRepeat();
            throw;
        }
        // The study runs only if the timer is still active, so a STOP pressed during processEvents
        // skips it. A false result ends the repeat and shows the failure text when there is one.
        if (FiFoTimer->isActive() && !m_debugger.runToneStudy(false, chosen())) {
            stopRepeat();
            if (const std::string text = m_debugger.failureText(); !text.empty()) {
                m_module.ctx.prompter().message(text);
            }
        }
    });
    m_inTick = false;
}

void frmMD::stopRepeat() {
    // The caption doubles as the repeat state: Continue means the repeat is idle.
    btnFiFo->setText("Continue");
    FiFoTimer->stop();
    m_debugger.requestStop();
}

void frmMD::connectControls() {
    // activated fires only on the operator's choice, so refilling a list from code does not start
    // the cascade again.
    connect(cmbModel, &QComboBox::activated, this, [this] { runHandler("cmbModel_Click", [this] { modelClicked(); }); });
    connect(cmbChannel, &QComboBox::activated, this,
            [this] { runHandler("cmbChannel_Click", [this] { channelClicked(); }); });
    connect(cmbVersion, &QComboBox::activated, this,
            [this] { runHandler("cmbVersion_Click", [this] { versionClicked(); }); });
    connect(btnBackup, &QPushButton::clicked, this, [this] {
        runHandler("btnBackup_Click", [this] {
            QString detail = txtDetail->toPlainText();
            // LF line ends are turned back into CRLF before the memo is stored.
            detail.replace(QLatin1String("\n"), QLatin1String("\r\n"));
            m_debugger.BackupCurrent(model(), loop(), localString(txtMemo->text()), localString(detail));
        });
    });
    connect(btnRestore, &QPushButton::clicked, this, [this] {
        runHandler("btnRestore_Click", [this] {
            m_debugger.RestoreVersion(model(), loop(), qplat::nameText(*cmbVersion));
        });
    });
    connect(Command2, &QPushButton::clicked, this,
            [this] { runHandler("Command2_Click", [this] { m_debugger.PlotWithMatlab(true, chosen()); }); });
    connect(btnVersion, &QPushButton::clicked, this, [this] {
        runHandler("btnVersion_Click", [this] {
            // Plot Version restores the chosen version first, so the plot shows the restored data.
            m_debugger.RestoreVersion(model(), loop(), qplat::nameText(*cmbVersion));
            m_debugger.PlotWithMatlab(true, chosen());
        });
    });
    connect(btnDump, &QPushButton::clicked, this, [this] { runHandler("btnDump_Click", [this] { dumpClicked(); }); });
    connect(btnFiFo, &QPushButton::clicked, this, [this] {
        // Continue starts the repeat; any other caption (STOP) ends it.
        if (btnFiFo->text() == "Continue") {
            btnFiFo->setText("STOP");
            FiFoTimer->start();
        } else {
            stopRepeat();
        }
    });
    // Each timeout runs one tick.
    connect(FiFoTimer, &QTimer::timeout, this, [this] { fifoTick(); });
}

}  // namespace qdesk
