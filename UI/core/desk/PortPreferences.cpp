/*
 * Validates a requested port count and sets port enable flags in SysSetting. Ports are indexed
 * from 1 and are always bounded by kMaxPorts.
 */
#include "UI/core/desk/PortPreferences.h"

#include "UI/core/base/Conversions.h"

namespace qdesk {

std::optional<int> maxPortCount(const std::string& text) {
    const Converted<std::int32_t> n = tryToLong(text);
    // Unconvertible text, zero, negatives and values above kMaxPorts all give nullopt.
    if (!n.ok() || n.value <= 0 || n.value > SysSetting::kMaxPorts) {
        return std::nullopt;
    }
    return n.value;
}

void setPortChecks(SysSetting& s, int count, bool checked) {
    // Element 0 is never written. The loop stops at count or kMaxPorts, whichever is smaller.
    for (int i = 1; i <= count && i <= SysSetting::kMaxPorts; ++i) {
        s.iPortEnable[static_cast<std::size_t>(i)] = checked ? 1 : 0;
    }
}

void setPortEnabled(SysSetting& s, int port, bool checked) {
    if (port >= 1 && port <= SysSetting::kMaxPorts) {
        s.iPortEnable[static_cast<std::size_t>(port)] = checked ? 1 : 0;
    }
}

}  // namespace qdesk
