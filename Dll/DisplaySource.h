#pragma once
// What the display window paints at one tick, taken from the link.
//
// next() runs on the window's thread at every paint tick. It takes the
// module's lock once, for as long as it copies the ring and lamps and
// collects recorded samples, and never while drawing. It also moves the
// playback cursor (and clears the step request) and resets the lamp change
// counts, so it must be the only painter of one link.
//
// The painter's own memory between ticks (the shown state of each lamp, the
// ring position at the last paint) lives here; a new window starts afresh.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "Dll/SampleRender.h"

namespace qlink {

class LinkModule;

struct DisplayTick {
    bool fourPanels = false;
    // Empty when nothing is painted at this tick: no link, or playback
    // paused with no step asked for.
    std::optional<SampleSnapshot> snapshot;
};

class DisplaySource {
public:
    DisplayTick next(LinkModule& module);

private:
    std::array<bool, 4> m_lampShown{};
    std::uint32_t m_lastWraps = 0;
    std::size_t m_lastIndex = 0;
};

}  // namespace qlink
