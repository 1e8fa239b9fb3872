#pragma once
// MonitorLog: the monitor's change log (the lines of lstLog), without
// widgets. Every line keeps the tick (toolset milliseconds, 32 bits, the
// clock that stamps the display samples) at which it was added, so a display
// sample's tick finds its line whatever the line's text says.
//
// At most kMaxLines + 1 lines: the line that would be the next one after
// that empties the log first. The window mirrors the log in batches: it
// compares generation() (moves on when the log is emptied) and size() with
// what it has shown. User-interface thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qdesk {

struct MonitorLogEntry {
    std::uint32_t tick = 0;
    std::string text;
};

class MonitorLog {
public:
    static constexpr std::size_t kMaxLines = 10000;

    // Empties the log first when it holds more than kMaxLines lines.
    void add(std::uint32_t tick, std::string text);
    void clear();

    std::size_t size() const { return m_lines.size(); }
    bool empty() const { return m_lines.empty(); }
    const MonitorLogEntry& line(std::size_t i) const { return m_lines.at(i); }
    std::uint64_t generation() const { return m_generation; }

    // The last line whose tick is not above tick (the first line when all
    // are above it); -1 when the log is empty.
    int lineForTick(std::uint32_t tick) const;

    // The selected line (-1 none); selecting scrolls it into view.
    int selected() const { return m_selected; }
    void select(int line);
    void selectLast() { select(static_cast<int>(m_lines.size()) - 1); }

private:
    std::vector<MonitorLogEntry> m_lines;
    std::uint64_t m_generation = 0;
    int m_selected = -1;
};

}  // namespace qdesk
