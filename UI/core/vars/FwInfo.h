#pragma once
// The firmware information of the connected modem: the record FwInfo, read
// at every connect from the block the firmware keeps in its memory (or from
// MIB objects in MIB2 mode), and its texts for the caption, the monitor and
// the reports.
//
// The block: the pointer word at P:7FFF names the block's space (first digit
// 0 P, 1 X, else Y) and base (last five digits); six words follow there
// (version, date, time, board, terminal, extra). The package word at P:7FEF
// gives the package version. Fields keep their last values until a read
// replaces them; an empty strVer means nothing is known.
//
// User-interface thread only. A library that cannot be reached throws
// DeskError (linkFaultError) to the caller.

#include "UI/core/vars/DeskModule.h"

#include <string>

namespace qdesk {

struct FwInfo {
    std::string strVer;
    std::string strDate;
    std::string strTime;
    std::string strBoard;
    std::string strTerminal;  // bit 0 set: the modem is the remote side
    std::string strExtra;     // kept, never shown
    bool bRT = false;
    std::string strPackVer;   // "V1", "V2A", "V2B", "V2C" or "other"
};

// Reads the block into info on SysSetting.iPort. Refused reads stop quietly
// (fields read so far stay); a blank pointer word shows
// "Can't get firmwareinfo". Returns "" always.
std::string ReadFwInfo(DeskModule& m, FwInfo& info);

// mode 0: one line for the caption ("Firmware Ver= ...,PackVer= ..."); 1:
// one item a line, then the site and the product; other: the six lines
// alone. "" when no version is known.
std::string GetFwInfoText(const FwInfo& info, int mode);

// The product of a board code word ("000002" gives "Quist"); "" when unknown.
std::string GetProductName(const std::string& code);

// The package version of the package word's first six characters.
std::string PackageVersionName(const std::string& word);

}  // namespace qdesk
