#pragma once
// Transmit stream commands of a tester port: upload a packet with its stream
// parameters, then start, stop, pause and resume the stream. All of them work
// in PG mode only: outside it they return 0 and send nothing.
//
// Caller's thread only; each frame blocks for up to the reply wait while the
// caller's host messages keep running. A tester that does not answer is no
// error: the result says whether the frames went out.

#include "FerroxAPI/FerroxRecords.h"
#include "FerroxAPI/FerroxSystem.h"

#include <cstdint>

namespace ferrox {

class TxCommands {
public:
    explicit TxCommands(FerroxSystem& system);

    // Header frame, then the data frame or frames. A length outside 48..2032
    // gives 0 after the header has gone out; frames sent are not taken back.
    std::uint16_t fillTxPkt(const FerroxTxPkt& pkt);
    std::uint16_t startTxPkt(int port);
    std::uint16_t stopTxPkt(int port);
    std::uint16_t pauseTxPkt(int port);
    std::uint16_t resumeTxPkt(int port);

private:
    std::uint16_t streamCommand(std::uint16_t port1Code, int port);

    FerroxSystem& m_system;
};

}  // namespace ferrox
