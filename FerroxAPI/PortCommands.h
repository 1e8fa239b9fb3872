#pragma once
// The Ethernet side of a tester port: PHY register reads and writes, media
// type, pause flow control, link and board status, time stamp, D-trailers and
// the counter commands.
//
// PHY reads, PHY writes, media type, flow control and the D-trailers work in
// PG mode only (0 and nothing sent outside it). The PHY reads and writes that
// media type, flow control and link status make on their own skip that gate.
//
// Caller's thread only. Flow control and link status wait phyReplyWaitMs for
// the PHY replies after their reads, board status boardStatusWaitMs after its
// frame; the caller's host messages keep running. A PHY reply that never
// comes leaves the shadows as they were, and they are used as they are.

#include "FerroxAPI/CaptureCommands.h"
#include "FerroxAPI/FerroxRecords.h"
#include "FerroxAPI/FerroxSystem.h"

#include <cstdint>

namespace ferrox {

class PortCommands {
public:
    PortCommands(FerroxSystem& system, CaptureCommands& capture);

    // The value comes back in a PHY value reply: it updates the port's shadow
    // and reaches the frame callback.
    std::uint16_t readPhy(const FerroxPhyRead& request);
    std::uint16_t writePhy(const FerroxPhyWrite& request);
    // Writes PHY registers 4 and 0; 0 when either write could not be sent.
    std::uint16_t setMediaType(const FerroxMediaType& media);
    // Rewrites the pause bit of register 4, restarts auto-negotiation, stores
    // the record and sends the port's capture configuration again; the
    // result is that of the configuration frame.
    std::uint16_t setFlowControl(const FerroxFlowControl& flowControl);
    // Reads registers 0, 1, 4, 5, decodes them and hands the host a link
    // report on this thread; any mode. 0, without a report, when the reads
    // could not be sent.
    std::uint16_t getLinkStatus(int port);
    // The reply reaches the frame callback from the receive thread.
    std::uint16_t getBoardStatus();
    std::uint16_t setTimeStamp(const FerroxTimeStamp& timeStamp);
    std::uint16_t setRxDTrailer(const FerroxRxDTrailer& trailer);
    std::uint16_t setTxDTrailer(const FerroxTxDTrailer& trailer);
    std::uint16_t startCounterStatistics(int port);
    std::uint16_t stopCounterStatistics(int port);
    std::uint16_t clearCounterStatistics(int port);

private:
    std::uint16_t phyRead(int port, std::uint16_t reg);
    std::uint16_t phyWrite(int port, std::uint16_t reg, std::uint16_t value);
    std::uint16_t counterCommand(std::uint16_t port1Code, int port);
    void waitForPhyReplies();

    FerroxSystem& m_system;
    CaptureCommands& m_capture;
};

}  // namespace ferrox
