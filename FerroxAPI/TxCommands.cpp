/*
 * Sends a FerroxTxPkt to a tester port as a stream header frame followed by its data frames, and
 * issues the bare start, stop, pause and resume stream commands, all through the shared
 * FerroxSystem. Each entry point first checks the port and PG mode, and returns 0 without sending
 * when either check fails. fillTxPkt returns 1 only when every frame was sent.
 */
#include "FerroxAPI/TxCommands.h"

#include "FerroxAPI/LineCardSend.h"
#include "FerroxAPI/PortFrames.h"
#include "FerroxAPI/TxFrames.h"

namespace ferrox {

TxCommands::TxCommands(FerroxSystem& system) : m_system(system) {}

std::uint16_t TxCommands::fillTxPkt(const FerroxTxPkt& pkt) {
    const std::uint32_t recordPort = pkt.port;
    if (!isTesterPort(recordPort) || !inPgMode(m_system)) {
        return 0;
    }
    const int port = static_cast<int>(recordPort);
    const BuiltFrame header = txStreamHeaderFrame(pkt);
    // The header's expected reply is the port's ack code for the header command. A failed send
    // stops here, before any data frame is built.
    if (sendBuilt(m_system, header, port, portCode(ackCode(code::kTxStreamHeader), port)) == 0) {
        return 0;
    }
    // The length is checked only now: the tester takes a header alone, and
    // callers have always seen the header go out before a bad length.
    const auto data = txDataFrames(pkt);
    if (!data) {
        return 0;
    }
    // Both data frames expect the same reply code, so it is computed once.
    const std::uint16_t dataAck = portCode(ackCode(code::kTxPacketData), port);
    for (const BuiltFrame& frame : *data) {
        if (sendBuilt(m_system, frame, port, dataAck) == 0) {
            return 0;
        }
    }
    return 1;
}

// The four stream commands differ only in the code passed here.
std::uint16_t TxCommands::streamCommand(std::uint16_t port1Code, int port) {
    if (!isTesterPort(port) || !inPgMode(m_system)) {
        return 0;
    }
    return sendBareCommand(m_system, port1Code, port);
}

std::uint16_t TxCommands::startTxPkt(int port) {
    return streamCommand(code::kStartTx, port);
}

std::uint16_t TxCommands::stopTxPkt(int port) {
    return streamCommand(code::kStopTx, port);
}

std::uint16_t TxCommands::pauseTxPkt(int port) {
    return streamCommand(code::kPauseTx, port);
}

std::uint16_t TxCommands::resumeTxPkt(int port) {
    return streamCommand(code::kResumeTx, port);
}

}  // namespace ferrox
