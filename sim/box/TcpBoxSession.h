#pragma once
// One connection of the TCP box: reads each request exactly by its command
// code, answers it from the model in order, and logs what breaks the
// protocol. Runs on the server's thread until the peer closes, a close
// command is answered, a knob cuts the link or the server stops.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sim/box/TcpBoxServer.h"

namespace qsim {

class TcpBoxSession {
public:
    TcpBoxSession(TcpBoxServer& server, int fd) : m_server(server), m_fd(fd) {}
    void serve();

private:
    enum class ReadStatus { Ok, Closed, Stopped };
    ReadStatus readExact(std::span<std::uint8_t> out, std::size_t& got);
    // Sends a reply under the split and cut-off knobs and, for the first
    // reply of a request, its fault; false when the link was cut or the
    // peer is gone.
    bool reply(std::span<const std::uint8_t> bytes);
    bool sendReply(std::span<const std::uint8_t> bytes);
    // The first reply of a request under the request's fault.
    bool faultyReply(std::span<const std::uint8_t> bytes);
    bool sendRaw(std::span<const std::uint8_t> bytes);
    // Waits up to ms; false when the server stops or the peer hung up.
    bool waitOrPeerGone(int ms);
    // Sends bytes one at a time over about totalMs.
    bool trickle(std::span<const std::uint8_t> bytes, int totalMs);
    // The text of commands 6, 7 and 8; logs a missing terminator or padding.
    std::string frameText(std::span<const std::uint8_t> frame);

    bool handle(std::uint8_t code, std::span<const std::uint8_t> request);
    bool readWord(std::span<const std::uint8_t> request);
    bool writeWord(std::span<const std::uint8_t> request);
    bool mib(std::uint8_t code, std::span<const std::uint8_t> request);
    bool readFile(const std::string& name);
    bool writeFile(const std::string& name);
    bool refused(int code) const;
    // A file transfer has moved `blocks` blocks: the box stops there when a
    // knob says so, and carries on once it runs again.
    void fileBlockDone(int blocks);

    TcpBoxServer& m_server;
    int m_fd;
    TcpBoxKnobs m_knobs;          // snapshot taken for each request
    int m_request = 0;            // requests of this connection, 1-based
    int m_cutBudget = -1;         // reply bytes left before the knob cuts; -1 none
    bool m_cut = false;
    TcpFault m_fault = TcpFault::None;  // still to be applied to this request's first reply
    bool m_misbehaved = false;          // the box broke the protocol on this connection
    std::size_t m_logIndex = 0;         // the current request in the server's log
    bool m_firstReply = true;           // the next reply is the request's first
    std::vector<std::uint8_t> m_lastReply;  // the first reply of the previous request
    // Sends the two replies of a duplicate fault, duplicateGapMs apart (in
    // one piece when the gap is 0).
    bool sendTwo(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second);
};

}  // namespace qsim
