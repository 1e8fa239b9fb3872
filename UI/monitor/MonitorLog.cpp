#include "UI/monitor/MonitorLog.h"

#include <algorithm>

namespace qdesk {

void MonitorLog::add(std::uint32_t tick, std::string text) {
    if (m_lines.size() > kMaxLines) {
        clear();
    }
    if (m_lines.capacity() == 0) {
        // Room for the whole log at once: no copying while a pass logs.
        m_lines.reserve(kMaxLines + 1);
    }
    m_lines.push_back({tick, std::move(text)});
}

void MonitorLog::clear() {
    m_lines.clear();
    m_selected = -1;
    ++m_generation;
}

int MonitorLog::lineForTick(std::uint32_t tick) const {
    if (m_lines.empty()) {
        return -1;
    }
    // Ticks only grow within one log, so the first line above the tick ends
    // the scan; among equal ticks the last one is taken.
    const auto above = std::find_if(m_lines.begin() + 1, m_lines.end(),
                                    [tick](const MonitorLogEntry& e) { return e.tick > tick; });
    if (tick < m_lines.front().tick) {
        return 0;
    }
    return static_cast<int>(above - m_lines.begin()) - 1;
}

void MonitorLog::select(int line) {
    m_selected = line >= 0 && static_cast<std::size_t>(line) < m_lines.size() ? line : -1;
}

}  // namespace qdesk
