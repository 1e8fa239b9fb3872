#pragma once
// frmPreference: the preference window, "Preference". The operator sets the
// global display format of values (SysSetting.iDisplayFormat) and the
// number of line ports with the ones enabled (SysSetting.iPorts,
// SysSetting.iPortEnable), shown as rows of 12 check boxes chkPort_1.. under
// the hidden template chkPort_0. Every change of the ports refills the port
// lists of the open memory monitor and workbench at once.
//
// Load runs each time the window opens (all ports 1..iPorts checked again),
// Unload when it closes. User-interface thread only.

#include "UI/core/vars/DeskModule.h"
#include "UI/forms/frmSettingHooks.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qdesk {

// Refills the port list cmbPort of the workbench (when SysSetting.bFormOpen
// element 6 says it is open) and of the monitor (element 3) through each
// window's object (PortListWindow); either window may be null.
void RefillOpenPortLists(const SysSetting& settings, QWidget* monitor, QWidget* workbench);

class frmPreference final : public QWidget {
public:
    static constexpr int kPortsPerRow = 12;

    frmPreference(DeskModule& module, SettingFormHooks hooks, QWidget* parent = nullptr);
    ~frmPreference() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void formLoad();
    void maxPortChanged();
    void ShowPortChecks(int count, bool checked);
    void portClicked(int port, bool checked);
    void reverseClicked();
    void refillPortLists();
    int px(int twips) const;

    DeskModule& m_module;
    SettingFormHooks m_hooks;
    bool m_loaded = false;
    bool m_guard = false;

    QComboBox* cmbFormat = nullptr;
    QPushButton* btnReverse = nullptr;
    QLineEdit* txtMaxPort = nullptr;
    QWidget* m_portsFrame = nullptr;
    std::vector<QCheckBox*> chkPort;  // element 0 the hidden template
};

}  // namespace qdesk
