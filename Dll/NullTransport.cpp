/*
 * Each memory request sleeps the full request wait and then reports silence to the stall tracker,
 * so a connect to nothing behaves like a box that never answers.
 */
#include "Dll/NullTransport.h"

#include "platform/Tick.h"

namespace qlink {

bool NullTransport::silentRequest() {
    qplat::sleepMs(m_context.timing.requestWaitMs);
    // Reporting silence stalls the link, so later calls fail at once instead of each waiting
    // again.
    m_context.stall.noteSilence();
    return false;
}

bool NullTransport::readMemory(int, std::uint32_t, int, std::uint32_t&) {
    return silentRequest();
}

bool NullTransport::writeMemory(int, std::uint32_t, std::uint32_t, int) {
    return silentRequest();
}

}  // namespace qlink
