#pragma once
// Shortened tester API waits and the frame code reader, shared by the tester
// API tests and the bridge tests, which run the same FerroxSystem over the
// fake capture layer. Header only; any thread.

#include "FerroxAPI/FerroxSystem.h"
#include "sim/tester/TesterEmulator.h"

#include <cstdint>

namespace qtest {

// Short enough that a test of a silent tester ends within a second, long
// enough for the emulator to answer under the sanitizers.
inline ferrox::FerroxTimings fastTimings() {
    ferrox::FerroxTimings t;
    t.replyWaitMs = 150;
    t.pollIntervalMs = 20;
    t.terminateWaitMs = 300;
    t.readErrorPauseMs = 5;
    t.phyReplyWaitMs = 40;
    t.boardStatusWaitMs = 30;
    t.fpgaSettleMs = 30;
    return t;
}

// The command code of a tester frame (bytes 14 and 15, big-endian), or 0 for
// a frame too short to hold one.
inline std::uint16_t codeOf(const fxsim::Bytes& f) {
    return f.size() >= 16 ? static_cast<std::uint16_t>((f[14] << 8) | f[15]) : 0;
}

}  // namespace qtest
