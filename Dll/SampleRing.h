#pragma once
// The live sample ring: the last 320 samples from the box, each as three
// bytes (x, y, wire port), written by the reply parser and read by the
// display window. Plain data: its owner (BoxLink) guards it with the
// module's lock.

#include <array>
#include <cstddef>
#include <cstdint>

namespace qlink {

constexpr std::size_t kRingBytes = 960;  // 320 samples of x, y, wire port

struct SampleRing {
    std::array<std::uint8_t, kRingBytes> bytes{};
    std::size_t index = 0;  // next write position, 0-957 in steps of 3
    std::uint32_t wrapCount = 0;

    // Writes one sample at index, starting again at 0 (and counting a
    // wrap) once the ring is full.
    void put(int x, int y, int port);
    void reset() {
        bytes.fill(0);
    }
};

}  // namespace qlink
