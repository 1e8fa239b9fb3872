#pragma once
// ReportLines: the queue of connection-report lines. The report narrative,
// the workbench's report starters and the command runner append; the
// workbench's report timer takes them all at each tick and writes them to
// the enciphered report file. Lines stay queued while no report runs and go
// into the next report's file. User-interface thread only.

#include "UI/core/base/AppContext.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qdesk {

class ReportLines {
public:
    void AddReportLine(const std::string& text) { m_lines.push_back(text); }
    std::int32_t nReportLines() const { return static_cast<std::int32_t>(m_lines.size()); }
    const std::vector<std::string>& lines() const { return m_lines; }
    // Every queued line, oldest first; the queue is empty afterwards.
    std::vector<std::string> takeAll() {
        std::vector<std::string> out;
        out.swap(m_lines);
        return out;
    }

private:
    std::vector<std::string> m_lines;
};

// Appends text; returns the tick (GetTickCount), which callers may ignore.
std::int32_t AddReportLine(AppContext& ctx, ReportLines& report, const std::string& text);

}  // namespace qdesk
