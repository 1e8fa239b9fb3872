/*
 * Adapts a FerroxSystem to the bridge's FerroxApi interface by forwarding each call one-to-one and
 * passing its return code back unchanged. System-level calls (init, detect, connect, mode changes,
 * terminate) go straight to the system. Transmit calls go to a TxCommands object, and media,
 * flow-control and counter-statistics calls go to a PortCommands object. All command objects are
 * built over the same system reference, and PortCommands also receives the CaptureCommands member.
 */
#pragma once
// The bridge's FerroxApi over a FerroxSystem and its line-card commands, so
// the bridge's tests run the real tester API code over the fake capture layer
// (or a real adapter) with shortened waits, and can replace the process exit.

#include "Dll/QuelbrinFx/FerroxApi.h"
#include "FerroxAPI/CaptureCommands.h"
#include "FerroxAPI/FerroxSystem.h"
#include "FerroxAPI/PortCommands.h"
#include "FerroxAPI/TxCommands.h"

namespace fxbridgetest {

class SystemFerroxApi final : public qfx::FerroxApi {
public:
    // The system is held by reference and not owned, so it must outlive this adapter; m_capture is
    // constructed before m_port because members initialise in declaration order.
    explicit SystemFerroxApi(ferrox::FerroxSystem& system)
        : m_system(system), m_tx(system), m_capture(system), m_port(system, m_capture) {}

    std::uint16_t init(FerroxFrameCallback callback) override { return m_system.init(callback); }
    std::uint16_t detect(char* description) override { return m_system.detect(description); }
    std::uint16_t connect() override { return m_system.connect(); }
    std::uint16_t changeToPgMode() override { return m_system.changeToPgMode(); }
    std::uint16_t changeToTapMode() override { return m_system.changeToTapMode(); }
    // The one method whose name differs from its target: it forwards to the system's terminate().
    std::uint16_t terminateProcess() override { return m_system.terminate(); }
    std::uint16_t fillTxPkt(const FerroxTxPkt& packet) override { return m_tx.fillTxPkt(packet); }
    std::uint16_t startTxPkt(int port) override { return m_tx.startTxPkt(port); }
    std::uint16_t stopTxPkt(int port) override { return m_tx.stopTxPkt(port); }
    std::uint16_t pauseTxPkt(int port) override { return m_tx.pauseTxPkt(port); }
    std::uint16_t resumeTxPkt(int port) override { return m_tx.resumeTxPkt(port); }
    std::uint16_t setMediaType(const FerroxMediaType& media) override { return m_port.setMediaType(media); }
    std::uint16_t setFlowControl(const FerroxFlowControl& flowControl) override {
        return m_port.setFlowControl(flowControl);
    }
    std::uint16_t startCounterStatistics(int port) override { return m_port.startCounterStatistics(port); }
    std::uint16_t stopCounterStatistics(int port) override { return m_port.stopCounterStatistics(port); }
    std::uint16_t clearCounterStatistics(int port) override { return m_port.clearCounterStatistics(port); }

private:
    ferrox::FerroxSystem& m_system;
    ferrox::TxCommands m_tx;
    // Must stay declared before m_port, which is constructed with a reference to it; swapping the
    // two fields would hand m_port an object not yet constructed.
    ferrox::CaptureCommands m_capture;
    ferrox::PortCommands m_port;
};

}  // namespace fxbridgetest
