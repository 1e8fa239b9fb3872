/*
 * Writes x, y and port as three bytes, keeping each value's low eight bits; the wrap check runs
 * before a write, not after it.
 */
#include "Dll/SampleRing.h"

namespace qlink {

void SampleRing::put(int x, int y, int port) {
    if (index >= kRingBytes) {
        index = 0;
        ++wrapCount;
    }
    bytes[index] = static_cast<std::uint8_t>(x);
    bytes[index + 1] = static_cast<std::uint8_t>(y);
    bytes[index + 2] = static_cast<std::uint8_t>(port);
    index += 3;
}

}  // namespace qlink
