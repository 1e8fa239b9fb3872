#pragma once
// The production link check: did the line of a modem pair come up well?
// CheckLink reads the DIP switches, the modem state, the CRC counters, the
// clock word and the attainable rates of one line port by variable name and
// leaves a state and a message in LinkState. CheckLineRate compares the
// current line rate with a row of a limits table.
//
// Variables are read with AccessVarByName (read, offset 0, format 2: upper-
// case hex, "" when unknown or refused). User-interface thread only. A
// library that cannot be reached throws DeskError to the caller.

#include "UI/core/vars/DeskModule.h"
#include "UI/core/vars/FwInfo.h"

#include <cstdint>
#include <string>

namespace qdesk {

enum LinkCheckState : std::int32_t {
    kLinkChecking = 0,
    kLinkStopped = 1,
    kLinkPass = 2,
    kLinkFail = 3,
};

struct LinkState {
    std::int32_t iState = kLinkChecking;
    std::string strMsg;  // lines separated by CR LF
};

// The label of a DIP switch word ("1A0800" gives "CPE_000"); any other
// word is its own label. Compared in upper case.
std::string DipLabel(const std::string& word);

// Checks one line port. With SysSetting.iChip 1 nothing happens. A value
// that is not hexadecimal ends the check where it stands; every path ends
// the message with CR LF and "DipSetting=<word>,<label>". The CRC counters
// last seen are kept in m.modemCount (shared by all ports).
void CheckLink(DeskModule& m, const FwInfo& fwInfo, LinkState& state, std::int32_t port);

// "Pass: Cond=RT:1:1000,line rate= 030000, Upper limit=040000, Lower
// limit=010000" or "Fail: ...". table: items "side:noise:distance:lower:
// upper" separated by ";"; the row is the first whose side, noise and
// distance equal the key's (a distance is matched whole, so 100 never picks
// a row for 1000); no row gives limits 0. An unreadable terminal word gives
// "LineRate check have problem: access memory fail". A rate that is not
// hexadecimal or a limit that is not a number throws DeskError.
std::string CheckLineRate(DeskModule& m, std::int32_t port, const std::string& table, bool bNoise,
                          std::int32_t distance);

}  // namespace qdesk
