#pragma once
// Receive capture and UDF counter commands of a tester port. The last capture
// configuration and flow-control record of each port are kept in its
// FerroxPortState, so that a start, a flow-control change and the UDF counter
// can send them again. None of these commands depends on the mode, except
// that a start or stop in PG mode also switches the port's capture poll.
//
// Caller's thread only.

#include "FerroxAPI/FerroxRecords.h"
#include "FerroxAPI/FerroxSystem.h"

#include <cstdint>

namespace ferrox {

class CaptureCommands {
public:
    explicit CaptureCommands(FerroxSystem& system);

    // Stores the configuration for its port and marks capture off, then sends
    // it without the start bit and then the UDF selectors. A configuration
    // that is refused (limits or fields out of range) stays stored.
    std::uint16_t setRxCaptureConfiguration(const FerroxRxCaptureConfiguration& config);
    // Marks capture on, then sends the stored configuration with the start
    // bit. A start that fails leaves the port marked as capturing.
    std::uint16_t startRxCapture(int port);
    std::uint16_t stopRxCapture(int port);
    std::uint16_t startRxUdfCounter(int port);
    std::uint16_t stopRxUdfCounter(int port);

    // Builds and sends the configuration frame for `port`; 0 when the
    // configuration is refused (nothing sent) or the frame cannot be sent.
    std::uint16_t sendCaptureFrame(const FerroxRxCaptureConfiguration& config, const FerroxFlowControl& flowControl,
                                   bool start, int port, int path);

private:
    FerroxPortState& portState(int port);

    FerroxSystem& m_system;
};

}  // namespace ferrox
