#pragma once
// The MIB pickers' numbers. Their combo boxes' state is a ComboState.

#include "UI/core/base/ControlState.h"

#include <cstdint>
#include <string>

namespace qdesk {

// The six numbers of a MIB object as the workbench addresses it.
struct MibObjectNumbers {
    std::int32_t port = 0;
    std::int32_t interval = 0;
    std::int32_t group = 0;
    std::int32_t table = 0;
    std::int32_t index = 0;
    std::int32_t param = 0;
    bool operator==(const MibObjectNumbers&) const = default;
};

// The number of a picker item "<number>-<text>": the part before the first
// "-" read with ToLong. Throws DeskError when it is not a number.
std::int32_t pickerNumber(const std::string& item);

}  // namespace qdesk
