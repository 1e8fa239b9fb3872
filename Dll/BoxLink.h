#pragma once
// The link object of one connection: the out buffer of the next request, the
// live sample ring, the lamps and the flags the transports and the display
// share. Created by connect, freed by disconnect.
//
// The ring, the lamps and everything the parser touches are guarded by the
// module's lock; the flags are atomics.

#include <array>
#include <atomic>
#include <cstdint>

#include "Dll/LinkProtocol.h"
#include "Dll/SampleRing.h"

namespace qlink {

struct BoxLink {
    explicit BoxLink(int transportCode) : transport(transportCode) {}

    OutBuffer out;                    // built by the requester before it hands over
    const int transport;              // 10 USB, 20 serial, 30 TCP, other: none
    std::atomic<int> currentKind{0};  // kind given to records of the answered request
    std::atomic<bool> accumulate{false};

    // Guarded by the module lock.
    SampleRing ring;
    std::array<int, 4> lampState{};
    std::array<int, 4> lampChanges{};
};

}  // namespace qlink
