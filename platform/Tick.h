#pragma once
// The one tick of the toolset: milliseconds of the monotonic clock.
// QuelbrinLink stamps records with it and the operator program keeps its own
// ticks from it, so the two can be compared. Thread-safe.

#include <cstdint>

namespace qplat {

std::uint64_t tickMs();

// The low 32 bits, as the link's records store them.
inline std::uint32_t tick32() { return static_cast<std::uint32_t>(tickMs()); }

// Sleeps the calling thread (used only by library code for its fixed settle
// waits, which tests shorten through the timing tables).
void sleepMs(int ms);

}  // namespace qplat
