#pragma once
// frmAFE: the front-end test window, "AFETest". It sends one-bit commands
// to the firmware through MessageFlag, starts the tone tool, writes its
// samples into txBuffer and captures rxBuffer (FrontEndTest holds the
// logic). Controls carry their system names as objectName. User-interface
// thread only.

#include "UI/core/tools/FrontEndTest.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qdesk {

class frmAFE final : public QWidget {
public:
    frmAFE(DeskModule& module, ProgramLauncher& launcher, QWidget* parent = nullptr);

private:
    void createControls();
    void connectControls();
    void runHandler(const char* name, const std::function<void()>& body);

    DeskModule& m_module;
    FrontEndTest m_test;

    QComboBox* cmbDB = nullptr;
    QLineEdit* txtMinBin = nullptr;
    QLineEdit* txtMaxBin = nullptr;
    QLineEdit* txtMissingBin = nullptr;
    QPushButton* btnSetupBin = nullptr;
    QPushButton* btnWrite = nullptr;
    QPushButton* btnApply = nullptr;
    QCheckBox* chkStartTx = nullptr;
    QCheckBox* chkTxEnable = nullptr;
    QPushButton* btnCapture = nullptr;
    QPushButton* btnReadAFE = nullptr;
    QPushButton* btnWriteAFE8 = nullptr;
};

}  // namespace qdesk
