#pragma once
// frmTest: the link test window, "Form1". An engineer drives QuelbrinLink's
// exports one by one (QBAction with a code and a value, ReadMemory,
// WriteMemory, the far-end read, DumpMemory, ReadMIB, WriteMIB), switches the
// traffic tester and runs its packet test, and tries the text cipher's
// deciphering under the test key. The logic is LinkTestRun; the window feeds
// it its boxes and shows what comes back.
//
// Controls carry their system names as objectName (Option1_1, txtMIB_3,
// cmbMIBAction_0, Text2_2). Timer1 (100 ms) repeats the far-end read between
// the two clicks of Command9 and stops when the window closes; a tick is
// skipped while the previous one still runs. User-interface thread only.

#include "UI/core/tools/LinkTestRun.h"

#include <QWidget>

#include <array>
#include <functional>
#include <string>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace qdesk {

class frmTest final : public QWidget {
public:
    frmTest(DeskModule& module, FxApi& fx, std::function<int()> windowHandle, QWidget* parent = nullptr);
    ~frmTest() override;

    const std::string& testKey() const { return m_testKey; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void connectControls();
    int space() const;
    std::string portText() const;
    void setPortText(const std::string& text);
    void runHandler(const char* name, const std::function<void()>& body);
    void readMemoryR();

    DeskModule& m_module;
    LinkTestRun m_run;
    std::string m_testKey;
    bool m_inTick = false;

    QComboBox* cmbID = nullptr;
    QLineEdit* txtPar = nullptr;
    QPushButton* btnTest = nullptr;
    QLineEdit* txtPort = nullptr;
    QLineEdit* txtAddr = nullptr;
    QLineEdit* txtData = nullptr;
    std::array<QRadioButton*, 3> Option1{};
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command7 = nullptr;
    QPushButton* Command8 = nullptr;
    QPushButton* Command9 = nullptr;
    QTimer* Timer1 = nullptr;
    QLineEdit* txtLogfile = nullptr;
    QLineEdit* txtLength = nullptr;
    QLineEdit* txtDumpType = nullptr;
    std::array<QLineEdit*, 6> txtMIB{};
    std::array<QPushButton*, 2> cmbMIBAction{};
    std::array<QLineEdit*, 3> Text2{};
    QPlainTextEdit* Text1 = nullptr;
};

}  // namespace qdesk
