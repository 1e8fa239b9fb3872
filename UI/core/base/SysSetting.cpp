/*
 * Fills a SysSetting with the values the program sets before the settings file is read
 * (setStartValues) and those the reader sets before an existing file's lines (setIniDefaults).
 * Each writes only the fields it names, so the others, such as rate specs 1 to 4, keep their
 * earlier values.
 */
#include "UI/core/base/SysSetting.h"

namespace qdesk {

void setStartValues(SysSetting& s, std::uint64_t startTick) {
    s.iCommVer = 10;
    s.iPorts = 1;
    s.iPort = 1;
    s.iStartTick = startTick;
    s.iPortEnable[1] = -1;
    s.iVarDisp = 1;
    s.iChip = 0;
    s.iSocSize = 1024;
    s.bShowLog = true;
    s.bStandard = false;
    s.strCipherKey = SysSetting::kDefaultCipherKey;
}

void setIniDefaults(SysSetting& s, const std::string& programFolder) {
    s.strToolsDir.clear();
    s.strFwDir = programFolder;
    s.strIP.clear();
    s.iIPPort = 5001;
    s.strUsbSerial.clear();
    s.iDisplayFormat = 0;
    s.bEncrypt = false;
    s.iClientLeft = 0;
    s.iClientTop = 0;
    s.iClientWidth = 0;
    s.iClientHeight = 0;
    s.iMdiLeft = 0;
    s.iMdiTop = 0;
    s.iMdiWidth = 0;
    s.iMdiHeight = 0;
    s.iSpecDs = 1000;
    s.iSpecUs = 1000;
    s.iRateDs[0] = 1000;
    s.iRateUs[0] = 1000;
    s.strRateMsg[0] = "Default";
    s.iUsbClock = 10;
    s.strCipherKey = SysSetting::kDefaultCipherKey;
}

}  // namespace qdesk
