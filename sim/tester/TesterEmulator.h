#pragma once
// The tester emulator's core: answers tester commands the way the tester
// does, with no I/O of its own. A front end feeds it every frame that leaves
// the host (receive) and delivers the frames it returns; FakeCapture does so
// in process, TesterPeer over a real adapter.
//
// Strict: every frame that breaks the command layout (addresses, EtherType,
// unknown or misplaced code, wrong length) is logged in violations() and not
// answered. Frames of other EtherTypes are ignored: a real link carries them.
//
// Knobs make it misbehave: mute (no answers), late answers, duplicated
// answers and answers with the other port's code. Builders make the frames
// the tester sends on its own: PHY notices, counter reports, captured packets.
//
// Thread-safe.

#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace fxsim {

using Bytes = std::vector<std::uint8_t>;

struct TesterFrame {
    Bytes bytes;
    int delayMs = 0;   // how long after the command it leaves
};

struct TesterKnobs {
    bool mute = false;
    int lateMs = 0;
    bool duplicate = false;
    bool wrongPort = false;
};

class TesterEmulator {
public:
    TesterEmulator();

    // Takes one frame from the host; returns the tester's answers.
    std::vector<TesterFrame> receive(std::span<const std::uint8_t> frame);

    void setKnobs(const TesterKnobs& knobs);

    // The mode the last system configuration set: 0 none, 1 TAP, 2 PG, 3 PL.
    int mode() const;
    std::array<std::uint8_t, 2> sysConfigBytes() const;
    std::uint16_t phyRegister(int port, int reg) const;
    void setPhyRegister(int port, int reg, std::uint16_t value);
    int capturePolls(int port) const;
    std::vector<std::uint16_t> receivedCodes() const;
    std::vector<std::string> violations() const;

    // Frames the tester sends unasked.
    Bytes phyNotice(int port) const;                       // registers 0, 1, 4, 5
    static Bytes counterReport(int port, std::uint64_t rxPackets, std::uint64_t rxBytes, std::uint64_t txPackets,
                               std::uint64_t txBytes);
    // One frame for a packet of up to 1012 bytes, two (first part, second part) above.
    static std::vector<Bytes> capturedPacket(int port, std::span<const std::uint8_t> packet);
    // A tester-format frame with the given code and body (at least 60 bytes).
    static Bytes testerFrame(std::uint16_t code, std::span<const std::uint8_t> body = {},
                             std::uint16_t etherType = 0xFFAC);

private:
    Bytes reply(std::uint16_t code, std::span<const std::uint8_t> body = {}) const;
    void violation(const std::string& text);

    mutable std::mutex m_mutex;
    TesterKnobs m_knobs;
    int m_mode = 0;
    std::array<std::uint8_t, 2> m_sysConfig{};
    std::array<std::array<std::uint16_t, 32>, 2> m_phy{};
    std::array<int, 2> m_polls{};
    std::vector<std::uint16_t> m_received;
    std::vector<std::string> m_violations;
};

}  // namespace fxsim
