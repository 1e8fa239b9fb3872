/*
 * Builds the AFETest window and wires its controls to FrontEndTest. The tone fields, buttons and
 * check boxes sit in one grid inside a group box, with the Write 8 AFE register button below it.
 * Every handler goes through runHandler, so an exception becomes a prompter message tagged with
 * the handler name instead of leaving the Qt slot. Field texts are converted with localString and
 * passed to FrontEndTest unparsed. The remaining buttons and boxes each send one fixed afe flag
 * through SendFlag.
 */
#include "UI/forms/frmAFE.h"

#include "UI/core/base/HandlerError.h"
#include "UI/forms/FormText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qdesk {

frmAFE::frmAFE(DeskModule& module, ProgramLauncher& launcher, QWidget* parent)
    : QWidget(parent), m_module(module), m_test(module, launcher) {
    setObjectName("frmAFE");
    setWindowTitle("AFETest");
    // Controls must exist before connectControls, which connects to their pointers.
    createControls();
    connectControls();
    // Load
    for (const auto& level : toneLevels()) {
        cmbDB->addItem(localQString(level));
    }
    cmbDB->setCurrentIndex(0);
}

void frmAFE::createControls() {
    auto* outer = new QVBoxLayout(this);
    // The group box has no parent yet; adding it to the outer layout at the end of this method
    // reparents it to the window.
    auto* frame = new QGroupBox("Tone Setting");
    frame->setObjectName("Frame1");
    auto* grid = new QGridLayout(frame);
    cmbDB = named(new QComboBox, "cmbDB");
    // Starting texts: Min and Max Bin 1, Missing Bin 0. They are sent as typed when Generate
    // Sample is pressed.
    txtMinBin = named(new QLineEdit("1"), "txtMinBin");
    txtMaxBin = named(new QLineEdit("1"), "txtMaxBin");
    txtMissingBin = named(new QLineEdit("0"), "txtMissingBin");
    btnSetupBin = named(new QPushButton("Generate Sample"), "btnSetupBin");
    // Labels are made without a parent; the grid reparents them to the frame.
    grid->addWidget(labelFor("DB", cmbDB), 0, 0);
    grid->addWidget(cmbDB, 0, 1);
    grid->addWidget(labelFor("Min Bin:", txtMinBin), 0, 2);
    grid->addWidget(txtMinBin, 0, 3);
    grid->addWidget(labelFor("Max Bin:", txtMaxBin), 1, 0);
    grid->addWidget(txtMaxBin, 1, 1);
    grid->addWidget(labelFor("Missing Bin:", txtMissingBin), 1, 2);
    grid->addWidget(txtMissingBin, 1, 3);
    grid->addWidget(btnSetupBin, 2, 3);

    btnWrite = named(new QPushButton("WriteMemory"), "btnWrite");
    btnApply = named(new QPushButton("Apply"), "btnApply");
    chkStartTx = named(new QCheckBox("Start Tx"), "chkStartTx");
    chkTxEnable = named(new QCheckBox("Enable AFE"), "chkTxEnable");
    // Both boxes start checked, so the operator's first click on either unchecks it and sends the
    // stop or disable flag.
    chkStartTx->setChecked(true);
    chkTxEnable->setChecked(true);
    grid->addWidget(labelFor("Tx Signal", btnWrite), 3, 0);
    grid->addWidget(btnWrite, 3, 1);
    grid->addWidget(btnApply, 3, 2);
    grid->addWidget(chkStartTx, 4, 1);
    grid->addWidget(chkTxEnable, 4, 2);

    btnCapture = named(new QPushButton("Capture"), "btnCapture");
    btnReadAFE = named(new QPushButton("Read 8 AFE register"), "btnReadAFE");
    grid->addWidget(labelFor("Rx Signal", btnCapture), 5, 0);
    grid->addWidget(btnCapture, 5, 1);
    // The read button spans columns 2 and 3 of row 5.
    grid->addWidget(btnReadAFE, 5, 2, 1, 2);
    outer->addWidget(frame);

    btnWriteAFE8 = named(new QPushButton("Write 8 AFE register"), "btnWriteAFE8");
    // This button sits outside the group box, under it in the outer layout.
    outer->addWidget(btnWriteAFE8);
}

void frmAFE::runHandler(const char* name, const std::function<void()>& body) {
    // Runs body and shows any error it throws through the module's prompter, labelled with name.
    runHandlerReportingErrors(m_module.ctx.prompter(), name, body);
}

void frmAFE::connectControls() {
    connect(btnSetupBin, &QPushButton::clicked, this, [this] {
        runHandler("btnSetupBin_Click", [this] {
            // The DB level and the three bin texts go to GenerateSample as strings; reading them
            // as numbers is left to it.
            m_test.GenerateSample(localString(cmbDB->currentText()), localString(txtMinBin->text()),
                                  localString(txtMaxBin->text()), localString(txtMissingBin->text()));
        });
    });
    connect(btnWrite, &QPushButton::clicked, this, [this] { runHandler("btnWrite_Click", [this] { m_test.WriteSamples(); }); });
    connect(btnCapture, &QPushButton::clicked, this,
            [this] { runHandler("btnCapture_Click", [this] { m_test.Capture(); }); });
    // Wires a button to send one fixed flag. Only the handler and value pointers are stored, not
    // copies of their text, so both must stay valid as long as the button can be clicked.
    const auto flag = [this](QPushButton* b, const char* handler, const char* value) {
        connect(b, &QPushButton::clicked, this, [this, handler, value] {
            runHandler(handler, [this, value] { m_test.SendFlag(value); });
        });
    };
    flag(btnApply, "btnApply_Click", afe::kApply);
    flag(btnReadAFE, "btnReadAFE_Click", afe::kReadAfe8);
    flag(btnWriteAFE8, "btnWriteAFE8_Click", afe::kWriteAfe8);
    // clicked, not toggled: only the operator's clicks send a command.
    connect(chkStartTx, &QCheckBox::clicked, this, [this](bool on) {
        runHandler("chkStartTx_Click", [this, on] { m_test.SendFlag(on ? afe::kStartTx : afe::kStopTx); });
    });
    // Same rule as Start Tx: unchecking sends kTxDisable, checking sends kTxEnable.
    connect(chkTxEnable, &QCheckBox::clicked, this, [this](bool on) {
        runHandler("chkTxEnable_Click", [this, on] { m_test.SendFlag(on ? afe::kTxEnable : afe::kTxDisable); });
    });
}

}  // namespace qdesk
