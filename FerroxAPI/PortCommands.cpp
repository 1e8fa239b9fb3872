/*
 * Carries out the tester-port commands over FerroxSystem: each public method checks the port (most
 * also PG mode), builds its frame with the PortFrames builders and hands it to sendBuilt with the
 * reply code its port's slot should wait for. Flow control and link status first send PHY reads,
 * then pause while host messages keep pumping so the receive thread can fill the port's phyReg
 * shadows, and work from those shadows afterwards. Flow control ends by resending the port's
 * capture configuration through CaptureCommands, whose result it returns.
 */
#include "FerroxAPI/PortCommands.h"

#include "FerroxAPI/FerroxLinkStatus.h"
#include "FerroxAPI/LineCardSend.h"
#include "FerroxAPI/PortFrames.h"
#include "platform/HostLoop.h"

namespace ferrox {
namespace {

// decodeLinkStatus takes the shadows of these four registers; a read of any one that cannot be
// sent ends getLinkStatus before the wait.
constexpr std::uint16_t kLinkRegisters[] = {0, 1, 4, 5};

}  // namespace

PortCommands::PortCommands(FerroxSystem& system, CaptureCommands& capture) : m_system(system), m_capture(capture) {}

std::uint16_t PortCommands::phyRead(int port, std::uint16_t reg) {
    // Waits for the data reply: for kPhyRead 0x8024 that is 0x6024 on port 1, with port 2's 0x100
    // added on port 2.
    return sendBuilt(m_system, phyReadFrame(port, reg), port, portCode(dataReplyCode(code::kPhyRead), port));
}

std::uint16_t PortCommands::phyWrite(int port, std::uint16_t reg, std::uint16_t value) {
    // A write is confirmed by its acknowledgement, 0x4020 for port 1.
    return sendBuilt(m_system, phyWriteFrame(port, reg, value), port, portCode(ackCode(code::kPhyWrite), port));
}

void PortCommands::waitForPhyReplies() {
    // The replies update the shadows on the receive thread just after they
    // wake the reply slot, so the reads leave them time to land.
    qplat::waitMsPumping(m_system.timings().phyReplyWaitMs);
}

std::uint16_t PortCommands::readPhy(const FerroxPhyRead& request) {
    if (!isTesterPort(request.port) || !inPgMode(m_system)) {
        return 0;
    }
    return phyRead(request.port, request.reg);
}

std::uint16_t PortCommands::writePhy(const FerroxPhyWrite& request) {
    if (!isTesterPort(request.port) || !inPgMode(m_system)) {
        return 0;
    }
    return phyWrite(request.port, request.reg, request.value);
}

std::uint16_t PortCommands::setMediaType(const FerroxMediaType& media) {
    if (!isTesterPort(media.port) || !inPgMode(m_system)) {
        return 0;
    }
    const int port = media.port;
    // Ports are numbered from 1, so port 1 is index 0; the stored flow-control record decides
    // whether register 4 keeps advertising pause.
    const bool pause = m_system.ports().at(static_cast<std::size_t>(port - 1)).flowControl.enable != 0;
    // A write that cannot leave is reported: the PHY keeps its old mode.
    if (phyWrite(port, 4, mediaRegister4(media.advertise, pause)) == 0) {
        return 0;
    }
    // Register 0 goes second, so the speed it forces or the auto-negotiation it restarts works
    // with the register 4 just written.
    return phyWrite(port, 0, mediaRegister0(media.media));
}

std::uint16_t PortCommands::setFlowControl(const FerroxFlowControl& flowControl) {
    if (!isTesterPort(flowControl.port) || !inPgMode(m_system)) {
        return 0;
    }
    const int port = flowControl.port;
    FerroxPortState& state = m_system.ports().at(static_cast<std::size_t>(port - 1));
    // The read refreshes the phyReg4 shadow so that only the pause bit changes below; a reply that
    // never comes leaves the older shadow in use.
    phyRead(port, 4);
    waitForPhyReplies();
    std::uint16_t reg4 = state.phyReg4.load();
    // With reg4 0x01E0, enabling gives 0x05E0; disabling 0x05E0 gives 0x01E0 again.
    reg4 = flowControl.enable != 0 ? static_cast<std::uint16_t>(reg4 | kPhyPauseBit)
                                   : static_cast<std::uint16_t>(reg4 & ~kPhyPauseBit);
    phyWrite(port, 4, reg4);
    // Register 0 is read fresh so the restart bit is ORed onto its current speed and duplex bits.
    phyRead(port, 0);
    waitForPhyReplies();
    phyWrite(port, 0, static_cast<std::uint16_t>(state.phyReg0.load() | kPhyRestartAnBit));
    // The record is stored after the PHY writes, and the capture frame carries it along with the
    // port's capture state.
    state.flowControl = flowControl;
    return m_capture.sendCaptureFrame(state.rxCaptureConfig, state.flowControl, state.bCaptureOn.load() != 0, port,
                                      kPathAdapter);
}

std::uint16_t PortCommands::getLinkStatus(int port) {
    if (!isTesterPort(port)) {
        return 0;
    }
    for (const std::uint16_t reg : kLinkRegisters) {
        if (phyRead(port, reg) == 0) {
            // No adapter took the reads: the shadows say nothing new, so no report.
            return 0;
        }
    }
    waitForPhyReplies();
    FerroxPortState& state = m_system.ports().at(static_cast<std::size_t>(port - 1));
    const auto decoded =
        decodeLinkStatus(state.phyReg0.load(), state.phyReg1.load(), state.phyReg4.load(), state.phyReg5.load());
    // A set of values that does not decode leaves the last stored status, and that one is still
    // reported.
    if (decoded) {
        state.linkStatus.store(*decoded);
    }
    // Reported on the caller's thread, in any mode.
    m_system.sendLinkReport(port, state.linkStatus.load());
    return 1;
}

std::uint16_t PortCommands::getBoardStatus() {
    // Always sent as port 1, so slot 0 is armed with 0x6080.
    if (sendBuilt(m_system, bareCommandFrame(code::kBoardStatusRequest, 1), 1,
                  dataReplyCode(code::kBoardStatusRequest)) == 0) {
        return 0;
    }
    // The reply itself is handled on the receive thread; this pause only gives it time, and 1 says
    // just that the frame left.
    qplat::waitMsPumping(m_system.timings().boardStatusWaitMs);
    return 1;
}

std::uint16_t PortCommands::setTimeStamp(const FerroxTimeStamp& timeStamp) {
    // The mode range 0 to 2 is checked here because timeStampFrame does not; this command has no
    // PG-mode gate.
    if (!isTesterPort(timeStamp.port) || timeStamp.mode > kTimeStampModeMax) {
        return 0;
    }
    const int port = timeStamp.port;
    return sendBuilt(m_system, timeStampFrame(timeStamp), port, portCode(ackCode(code::kTimeStamp), port));
}

std::uint16_t PortCommands::setRxDTrailer(const FerroxRxDTrailer& trailer) {
    // The length is checked here because the trailer builders take it as it is.
    if (!isTesterPort(trailer.port) || !inPgMode(m_system) || trailer.length > kDTrailerLengthMax) {
        return 0;
    }
    const int port = trailer.port;
    return sendBuilt(m_system, rxDTrailerFrame(trailer), port, portCode(ackCode(code::kRxDTrailer), port));
}

std::uint16_t PortCommands::setTxDTrailer(const FerroxTxDTrailer& trailer) {
    if (!isTesterPort(trailer.port) || !inPgMode(m_system) || trailer.length > kDTrailerLengthMax) {
        return 0;
    }
    const int port = trailer.port;
    return sendBuilt(m_system, txDTrailerFrame(trailer), port, portCode(ackCode(code::kTxDTrailer), port));
}

std::uint16_t PortCommands::counterCommand(std::uint16_t port1Code, int port) {
    if (!isTesterPort(port)) {
        return 0;
    }
    // No PG-mode gate for the counter commands; the code passed is the port 1 form.
    return sendBareCommand(m_system, port1Code, port);
}

std::uint16_t PortCommands::startCounterStatistics(int port) {
    return counterCommand(code::kStartCounters, port);
}

std::uint16_t PortCommands::stopCounterStatistics(int port) {
    return counterCommand(code::kStopCounters, port);
}

std::uint16_t PortCommands::clearCounterStatistics(int port) {
    return counterCommand(code::kClearCounters, port);
}

}  // namespace ferrox
