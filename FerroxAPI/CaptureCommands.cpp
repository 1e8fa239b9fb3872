/*
 * Turns the tester API's receive-capture and UDF counter calls into command frames for one tester
 * port, using the frame builders and shared send helpers. Each public method checks the port
 * first, then updates the port's stored capture state, then sends; 0 means refused or not sent.
 * startRxCapture and startRxUdfCounter send only what setRxCaptureConfiguration last stored for
 * the port.
 */
#include "FerroxAPI/CaptureCommands.h"

#include "FerroxAPI/CaptureFrames.h"
#include "FerroxAPI/LineCardSend.h"
#include "FerroxAPI/PortFrames.h"

namespace ferrox {

CaptureCommands::CaptureCommands(FerroxSystem& system) : m_system(system) {}

// Ports are numbered from 1, so port n is entry n-1; every caller checks isTesterPort first.
FerroxPortState& CaptureCommands::portState(int port) {
    return m_system.ports().at(static_cast<std::size_t>(port - 1));
}

std::uint16_t CaptureCommands::sendCaptureFrame(const FerroxRxCaptureConfiguration& config,
                                                const FerroxFlowControl& flowControl, bool start, int port,
                                                int path) {
    if (!isTesterPort(port)) {
        return 0;
    }
    const auto frame = captureConfigFrame(config, flowControl, start, port);
    // A configuration out of range yields no frame, and nothing goes to the port.
    if (!frame) {
        return 0;
    }
    // sendBuilt is given the acknowledgement code expected for this port's configuration frame,
    // and its result is returned as is.
    return sendBuilt(m_system, *frame, port, portCode(ackCode(code::kCaptureConfig), port), path);
}

std::uint16_t CaptureCommands::setRxCaptureConfiguration(const FerroxRxCaptureConfiguration& config) {
    const std::uint32_t recordPort = config.port;
    if (!isTesterPort(recordPort)) {
        return 0;
    }
    const int port = static_cast<int>(recordPort);
    FerroxPortState& state = portState(port);
    // Stored before sending, so a refused configuration still replaces the previous one, and a
    // later start sends it again.
    state.rxCaptureConfig = config;
    state.bCaptureOn.store(0);
    // Sent without the start bit, so the port does not begin capturing; the UDF selectors go out
    // only after this send succeeded, and their result is the method's.
    if (sendCaptureFrame(config, state.flowControl, false, port, kPathAdapter) == 0) {
        return 0;
    }
    return sendBuilt(m_system, udfSelectorFrame(config, port), port, portCode(ackCode(code::kUdfSelectors), port));
}

std::uint16_t CaptureCommands::startRxCapture(int port) {
    if (!isTesterPort(port)) {
        return 0;
    }
    FerroxPortState& state = portState(port);
    // Marked on before the send, so a failed start leaves the flag set.
    state.bCaptureOn.store(1);
    if (sendCaptureFrame(state.rxCaptureConfig, state.flowControl, true, port, kPathAdapter) == 0) {
        return 0;
    }
    // In PG mode the port's capture poll is switched on too; success is reported as 1, not as the
    // send's code.
    if (inPgMode(m_system)) {
        m_system.setPollFlag(port, true);
    }
    return 1;
}

std::uint16_t CaptureCommands::stopRxCapture(int port) {
    if (!isTesterPort(port)) {
        return 0;
    }
    // Marked off even when the stop command then fails.
    portState(port).bCaptureOn.store(0);
    if (sendBareCommand(m_system, code::kStopCapture, port) == 0) {
        return 0;
    }
    if (inPgMode(m_system)) {
        m_system.setPollFlag(port, false);
    }
    return 1;
}

std::uint16_t CaptureCommands::startRxUdfCounter(int port) {
    if (!isTesterPort(port)) {
        return 0;
    }
    // Resends only the selectors from the stored configuration; the capture configuration itself
    // is not sent again.
    return sendBuilt(m_system, udfSelectorFrame(portState(port).rxCaptureConfig, port), port,
                     portCode(ackCode(code::kUdfSelectors), port));
}

std::uint16_t CaptureCommands::stopRxUdfCounter(int port) {
    if (!isTesterPort(port)) {
        return 0;
    }
    return sendBareCommand(m_system, code::kStopUdfCounter, port);
}

}  // namespace ferrox
