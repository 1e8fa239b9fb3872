#pragma once
// The texts of the main window's caption and the line-port pickers, from the
// settings alone. Pure functions; user-interface thread by convention.

#include "UI/core/base/SysSetting.h"

#include <string>
#include <vector>

namespace qdesk {

constexpr const char* kProgramVersion = "1.73";

// Rebuilds s.strHWInfo and s.bNetwork for the transport about to be used:
// " Chip:<iChip+1> " and " HW: V1:[serial]" (10), " HW: V2" (20),
// " HW: V3:[ IP:address]" (30). Another transport code leaves both alone.
void BuildHWInfo(SysSetting& s);

// The caption: "Msg = <message>, " when a message is given, then
// "Corvane Linewatch ( Ver: 1.73", the hardware part and " )" (with a
// message) or " ) " (without).
std::string CaptionText(const std::string& message, const std::string& hwInfo);

// The items of a line-port picker: "<i>-P<ii>" for every port 1..iPorts
// whose enable flag is exactly 1, or "1-P01" when none is.
std::vector<std::string> PortListItems(const SysSetting& s);

}  // namespace qdesk
