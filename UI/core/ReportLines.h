#pragma once
// ReportLines: the queue of connection-report lines. The report narrative,
// the workbench's report starters and the command runner append; the
// workbench's report timer takes them all at each tick and writes them to
// the enciphered report file. User-interface thread only.

#include "UI/core/AppContext.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qdesk {

struct ReportLines {
    std::vector<std::string> lines;

    std::int32_t nReportLines() const { return static_cast<std::int32_t>(lines.size()); }
    // Every queued line, oldest first; the queue is empty afterwards.
    std::vector<std::string> takeAll() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
};

// Appends text; returns the tick (GetTickCount), which callers may ignore.
std::int32_t AddReportLine(AppContext& ctx, ReportLines& report, const std::string& text);

}  // namespace qdesk
