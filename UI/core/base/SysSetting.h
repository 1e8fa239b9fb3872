#pragma once
// SysSetting: the operator program's one record of settings and run-time
// flags. One instance lives in the application context; every window and
// shared procedure reads and writes it on the user-interface thread.
//
// Fields keep the names the desk's windows and scripts use. Booleans are
// bool; "Long" fields are 32-bit, except the start tick, which is a 64-bit
// millisecond tick of the toolset's one monotonic clock. Port-enable flags
// keep the values the program stores: -1 (True) from the start values, 1 from
// the PORTS key; only 1 counts as enabled in port lists.
//
// setStartValues() is what the program sets before reading the settings
// file; setIniDefaults() is what the reader sets first when the file exists
// (see SettingsFile.h for the keys).

#include <array>
#include <cstdint>
#include <string>

namespace qdesk {

struct SysSetting {
    static constexpr int kMaxPorts = 24;
    static constexpr int kRateSpecs = 5;
    static constexpr const char* kDefaultCipherKey = "quandrel";

    bool bConnected = false;
    bool bUseMap1 = false;
    std::string strMap1;
    std::string strMap2;
    std::string strToolsDir;
    std::string strFwDir;
    std::int32_t iCommVer = 0;
    std::string strIP;
    std::int32_t iIPPort = 0;
    std::string strUsbSerial;
    std::string strAdamPort;
    bool bHistory = false;
    std::array<bool, 7> bFormOpen{};
    bool bScriptRun = false;
    std::string strHWInfo;
    std::int32_t iLineSimPort = 0;
    std::string strNGIP;
    std::int32_t iNGPort = 0;
    std::int32_t iDisplayFormat = 0;
    bool bEncrypt = false;
    bool bNetwork = false;
    std::int32_t iMdiLeft = 0;
    std::int32_t iMdiTop = 0;
    std::int32_t iMdiWidth = 0;
    std::int32_t iMdiHeight = 0;
    std::int32_t iClientLeft = 0;
    std::int32_t iClientTop = 0;
    std::int32_t iClientWidth = 0;
    std::int32_t iClientHeight = 0;
    bool bTesterOn = false;
    bool bStopTest = false;
    std::int32_t iUsbClock = 0;
    std::int32_t iFsDelay = 0;
    std::int32_t iSliceCurrent = 0;
    std::int32_t iPorts = 0;
    std::array<std::int32_t, kMaxPorts + 1> iPortEnable{};  // elements 1..24 used
    std::int32_t iSpecDs = 0;
    std::int32_t iSpecUs = 0;
    std::array<std::int32_t, 6> iRateDs{};  // elements 0..4 used
    std::array<std::int32_t, 6> iRateUs{};
    std::array<std::string, 6> strRateMsg{};
    std::uint64_t iStartTick = 0;
    std::int32_t iPort = 0;
    bool bMIB2 = false;
    std::int32_t iVarDisp = 0;
    bool bCRLog = false;
    std::int32_t iChip = 0;
    std::int32_t iSocSize = 0;
    std::int32_t iCRMode = 0;
    bool bShowLog = false;
    bool bPlaying = false;
    bool bAdvMode = false;
    bool bStandard = false;

    // The text cipher's key (eight lower-case letters). A setting that is
    // never logged or shown.
    std::string strCipherKey = kDefaultCipherKey;
    // A NUMERICTOOL line of the settings file, which is never started (the
    // tool is the host's setting); kept to tell the operator why. "" for none.
    std::string strIgnoredNumericTool;

    bool operator==(const SysSetting&) const = default;
};

// The values the program sets at start, before the settings file is read.
void setStartValues(SysSetting& s, std::uint64_t startTick);

// The values the reader sets before the lines of an existing settings file.
void setIniDefaults(SysSetting& s, const std::string& programFolder);

}  // namespace qdesk
