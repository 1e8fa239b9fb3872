#pragma once
// frmSetting: the settings window, "Setting". The operator chooses the
// transport to the box, its address and serial number, the folders and the
// chip; in advanced mode (entered with the access code) the window also
// starts and stops the link by hand, writes the view-window words of the
// sample stream, sets the display parameters, and records and plays back
// the sample stream with a position bar and single steps.
//
// Check boxes, the chip list and the transport buttons act at once; the
// other boxes are taken into SysSetting when the window closes, which then
// saves the settings file. Timer1 (1000 ms) runs while the window is open.
//
// The window is thin: SettingEdits, ViewWindowWords and SampleRecorder hold
// the logic. Every control and timer carries its system name as objectName
// (OptVer_0, txtOffset_1, optRec_2). Load runs each time the window opens,
// Unload when it closes. Handler errors become messages. User-interface
// thread only.

#include "UI/core/vars/DeskModule.h"
#include "UI/core/tools/SampleRecorder.h"
#include "UI/forms/frmSettingHooks.h"

#include <QWidget>

#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;

namespace qdesk {

class frmSetting final : public QWidget {
public:
    static constexpr int kNormalHeightTwips = 2400;
    static constexpr int kAdvancedHeightTwips = 7380;
    static constexpr int kWidthTwips = 9600;

    frmSetting(DeskModule& module, SettingFormHooks hooks, QWidget* parent = nullptr);
    ~frmSetting() override;

    void LoadViewWinDef();
    SampleRecorder& recorder() { return m_recorder; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Controls (frmSetting.cpp).
    void createControls();
    void createUpperControls();
    void createDisplayControls();
    void createRecorderControls();
    void connectControls();
    QLabel* label(QWidget* parent, const char* text, int x, int y, int w, QWidget* buddy);
    QLineEdit* edit(QWidget* parent, const char* name, int x, int y, int w);
    QPushButton* button(QWidget* parent, const char* name, const char* text, int x, int y, int w);
    void setHeightTwips(int twips);

    // Handlers (frmSettingHandlers.cpp).
    void formLoad();
    void formUnload();
    void runHandler(const char* name, const std::function<void()>& body);
    void message(const std::string& text);
    void optVerClicked(int index);
    void usbSerialClicked();
    void advModeClicked();
    void socketClicked();
    void initClicked();
    void fileClicked();
    int viewPort();
    void viewClicked();
    void offsetArrow(int key);
    void setupRoomClicked();
    void dispClicked();
    void optRecClicked(int index);
    void playClicked();
    void scrollChanged(int value);
    void timerTick();
    void enablePlayControls(bool enable);

    DeskModule& m_module;
    SettingFormHooks m_hooks;
    SampleRecorder m_recorder;
    std::string m_accessCode;
    bool m_loaded = false;
    bool m_scrollGuard = false;

    QRadioButton* OptVer[3] = {};
    QLineEdit* txtFwDir = nullptr;
    QLineEdit* txtUsbSerial = nullptr;
    QPushButton* btnUsbSerial = nullptr;
    QPushButton* btnDescDriver = nullptr;
    QLineEdit* txtPwd = nullptr;
    QPushButton* btnAdvMode = nullptr;
    QCheckBox* chkStandard = nullptr;
    QLineEdit* txtIP = nullptr;
    QLineEdit* txtPort = nullptr;
    QPushButton* btnSocket = nullptr;
    QCheckBox* chkVDSL2 = nullptr;
    QComboBox* cmbChipSet = nullptr;
    QLineEdit* txtTools = nullptr;
    QPushButton* btnFile = nullptr;
    QPushButton* btnInit = nullptr;
    QPushButton* btnLoad = nullptr;
    QPushButton* btnView = nullptr;
    QComboBox* cmbRoom = nullptr;
    QPushButton* btnSetupRoom = nullptr;
    QCheckBox* chkDisplayAll = nullptr;
    QComboBox* cmbBin = nullptr;
    QComboBox* cmbScale = nullptr;
    QLineEdit* txtOffset[2] = {};
    QLineEdit* txtStep = nullptr;
    QLineEdit* txtSlice = nullptr;
    QLineEdit* txtClock = nullptr;
    QLineEdit* txtFS = nullptr;
    QLineEdit* txtFadeout = nullptr;
    QLineEdit* txtDispMax = nullptr;
    QLineEdit* txtFadeStart = nullptr;
    QPushButton* btnDisp = nullptr;
    QCheckBox* chkEncrypt = nullptr;
    QRadioButton* optRec[3] = {};
    QPushButton* btnPlay = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnUnStep = nullptr;
    QPushButton* btnStep = nullptr;
    QPushButton* btnDump = nullptr;
    QPushButton* btnLoadQuelbrin = nullptr;
    QScrollBar* HS = nullptr;
    QLineEdit* txtMoveStep = nullptr;
    QLabel* lblTime = nullptr;
    QTimer* Timer1 = nullptr;
};

}  // namespace qdesk
