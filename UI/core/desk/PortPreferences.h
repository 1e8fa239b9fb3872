#pragma once
// The line-port preferences: how many ports the program handles
// (SysSetting.iPorts, 1 to 24) and which are enabled (SysSetting.iPortEnable,
// 1 enabled, 0 not). The preference window mirrors them as check boxes.
// User-interface thread only.

#include "UI/core/base/SysSetting.h"

#include <optional>
#include <string>

namespace qdesk {

// The port count a MaxPort text asks for: a number from 1 to 24, else
// nullopt (nothing changes). The settings file holds no more than 24 ports.
std::optional<int> maxPortCount(const std::string& text);

// Ports 1..count all enabled (checked) or all disabled; ports above count
// keep their flags.
void setPortChecks(SysSetting& s, int count, bool checked);

// One port's flag from its check box; ports outside 1..24 are ignored.
void setPortEnabled(SysSetting& s, int port, bool checked);

}  // namespace qdesk
