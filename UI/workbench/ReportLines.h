#pragma once
// ReportLines: the queue of report lines that the report narrative, the
// report starters, the test matrix and the script command msgcr fill, and
// that the report timer writes to the report file and empties. Lines stay
// queued while no report runs and go into the next report's file.
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace qdesk {

class ReportLines {
public:
    void AddReportLine(const std::string& text) { m_lines.push_back(text); }
    std::int32_t nReportLines() const { return static_cast<std::int32_t>(m_lines.size()); }
    const std::vector<std::string>& lines() const { return m_lines; }
    // Takes every queued line out, oldest first; the count is then 0.
    std::vector<std::string> takeAll() {
        std::vector<std::string> out;
        out.swap(m_lines);
        return out;
    }

private:
    std::vector<std::string> m_lines;
};

}  // namespace qdesk
