#pragma once
// frmMD: the memory debugger window, "Memory Debuger". It asks QuelbrinLink
// for the analysis captures, keeps them per line-simulator model and loop as
// named versions with a memo, brings versions back and plots captures
// through the numeric tool (MemoryDebugger holds the logic).
//
// Controls carry their system names as objectName (chkFileID_3). FiFoTimer
// (10 ms) repeats dump and plot from "Continue" to "STOP"; a tick that comes
// while the previous one runs is skipped. The dump lets window messages
// through between kinds, so STOP and closing the window are seen there; a
// close during a dump takes effect once the dump has returned.
// User-interface thread only.

#include "UI/core/tools/MemoryDebugger.h"

#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace qdesk {

class frmMD final : public QWidget {
public:
    frmMD(DeskModule& module, NumericTool& numericTool, QWidget* parent = nullptr);
    ~frmMD() override;

    MemoryDebugger& debugger() { return m_debugger; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void connectControls();
    void runHandler(const char* name, const std::function<void()>& body);
    void modelClicked();
    void channelClicked();
    void versionClicked();
    void dumpClicked();
    void fifoTick();
    // Ends the repeated mode: the timer stops, a running dump skips its rest.
    void stopRepeat();
    CaptureChoice chosen() const;
    std::string model() const;
    std::string loop() const;

    DeskModule& m_module;
    MemoryDebugger m_debugger;
    bool m_inTick = false;
    bool m_closeAfterDump = false;

    QComboBox* cmbModel = nullptr;
    QComboBox* cmbChannel = nullptr;
    QLineEdit* txtMemo = nullptr;
    QPlainTextEdit* txtDetail = nullptr;
    QComboBox* cmbVersion = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* btnBackup = nullptr;
    QPushButton* btnVersion = nullptr;
    QPushButton* btnRestore = nullptr;
    std::array<QCheckBox*, kCaptureKinds> chkFileID{};
    QPushButton* btnDump = nullptr;
    QPushButton* btnFiFo = nullptr;
    QLabel* lblDumpLog = nullptr;
    QTimer* FiFoTimer = nullptr;
};

}  // namespace qdesk
