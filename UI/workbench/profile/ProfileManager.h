#pragma once
// The line profile manager (tab "ProfileMgr" of the workbench): writes a line
// profile into the modem as firmware variables on line port 1, then makes
// the modem retrain softly; quick presets fill the fields; a system profile
// is the script group "PROF_" & its name.
//
// Holds the tab's controls as values a window mirrors: txtConfProf (0..7 the
// profile fields, 10..12 the mask texts), lblConf captions (each field's own
// variable, the mask keys), the protection pickers' labels (the variable the
// standard profile selects), and the pickers' items and texts. Choice lists
// are read back by the number before "-".
//
// btnProfGo_Click: every field (0)..(7) must be a number ("parameter must be
// numeric") and fields (2) and (3) 4 to 248 ("MsgMin range 4-248"), else
// nothing is written or run. Action 1 and 3 first run the system profile;
// the ten variables are written as upper-case hex words with
// AccessVarByName (refused writes do not stop the rest); action 1 and 2
// then retrain ("soft_retrain"). Library faults throw DeskError to the
// window's handler. User-interface thread only.

#include "UI/core/base/ControlState.h"
#include "UI/core/vars/DeskModule.h"
#include "UI/workbench/profile/ProfileServices.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qdesk {

class ProfileManager {
public:
    ProfileManager(DeskModule& module, ProfileServices& services);

    // The window's load: fills and selects the lists (the standard profile and
    // annex Clicks run), the fields keep their defaults.
    void load();

    void btnProfGo_Click();
    void btnConfQuick_Click();
    void cmdSetupBpPSD_Click();
    void cmbStdProfile_Click();
    void cmbAnnex_Click();
    void ShowPsdMaskConf();

    // The variable each field (0)..(7) writes.
    static const std::array<const char*, 8>& fieldVariables();
    // The eighteen protection items "1-NO_PROTECTION" .. "18-SIXTEEN_SYMBOLS".
    static std::vector<std::string> protectionItems();

    std::array<std::string, 13> txtConfProf;
    std::array<std::string, 13> lblConf;
    std::string lblINPDs, lblINPUs;

    ComboState cmbUserProf, cmbProfAction, cmbSysProfile, cmbConfQuick, cmbINPDs, cmbINPUs, cmbStdProfile,
        cmbAnnex;
    // Shown only for the annexes that have them (hidden until then).
    ComboState cmbRDesignator, cmbODesignator, cmbBp;

private:
    DeskModule& m_module;
    ProfileServices& m_services;
};

}  // namespace qdesk
