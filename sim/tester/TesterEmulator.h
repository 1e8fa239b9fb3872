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
// Each port has a PHY (EmulatedPhy), a transmit stream (EmulatedStream), a
// capture and UDF counter (EmulatedCapture) and counters; the tester also
// takes FPGA images (EmulatedFpga) and answers board status. Time is fake:
// advance() runs the streams and the counter reports for the given line time
// and returns the frames the tester sends meanwhile, so a test decides when
// time passes. With crossCable a packet sent on one port arrives on the other.
//
// Thread-safe.

#include "sim/tester/EmulatedCapture.h"
#include "sim/tester/EmulatedFpga.h"
#include "sim/tester/EmulatedPhy.h"
#include "sim/tester/EmulatedStream.h"

#include <array>
#include <chrono>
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
    bool crossCable = false;        // port 1 wired to port 2
    int reportIntervalMs = 1000;    // counter reports while statistics run
};

// A port's counters, as the tester's counter report carries them.
struct PortCounters {
    std::uint64_t txPackets = 0;
    std::uint64_t txBytes = 0;
    std::uint64_t rxPackets = 0;
    std::uint64_t rxBytes = 0;
};

// Where the emulator's counter report (392 bytes, big-endian 64-bit numbers)
// carries each counter. The UDF count is the emulator's own choice of place.
constexpr std::size_t kReportRxPackets = 16;
constexpr std::size_t kReportRxBytes = 32;
constexpr std::size_t kReportUdfCount = 48;
constexpr std::size_t kReportTxPackets = 320;
constexpr std::size_t kReportTxBytes = 328;
constexpr std::size_t kCounterReportBytes = 392;
// Captured packets forwarded per advance() and port, so a long run stays small.
constexpr std::size_t kMaxForwardedPerAdvance = 16;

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

    // Runs the tester for `elapsed` of fake time: streams send, counters
    // count, captures forward and counter reports fall due. Returns the
    // frames the tester sends meanwhile, in order.
    std::vector<Bytes> advance(std::chrono::nanoseconds elapsed);

    PortCounters counters(int port) const;
    bool statisticsRunning(int port) const;
    EmulatedStream::State streamState(int port) const;
    // The whole packet uploaded to the port, and its stream's words.
    Bytes streamPacket(int port) const;
    std::uint64_t streamPacketsPerRun(int port) const;
    std::uint32_t streamGapWord(int port) const;
    bool capturing(int port) const;
    bool udfRunning(int port) const;
    std::uint64_t udfCount(int port) const;
    std::array<std::uint8_t, 4> udfSelectors(int port) const;
    std::uint16_t captureControlWord(int port) const;
    std::array<std::uint16_t, 2> captureLimits(int port) const;
    Bytes captureFilterBlocks(int port) const;
    bool linkUp(int port) const;
    // Plugs or pulls a port's cable, or changes what its partner advertises;
    // returns the PHY notice the tester sends about it.
    Bytes setCable(int port, bool connected);
    Bytes setPartnerAbilities(int port, std::uint16_t abilities);
    EmulatedFpga::State fpgaState() const;
    Bytes fpgaImage() const;
    int fpgaLoadsCompleted() const;
    void setBoardStatus(Bytes body);
    // The emulator's own counter report for a port, from its counters.
    Bytes portCounterReport(int port) const;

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
    struct Port {
        EmulatedPhy phy;
        EmulatedStream stream;
        EmulatedCapture capture;
        PortCounters counters;
        bool statistics = false;
        std::chrono::nanoseconds sinceReport{0};
    };

    Bytes reply(std::uint16_t code, std::span<const std::uint8_t> body = {}) const;
    void violation(const std::string& text);
    Port& port(int port) { return m_ports.at(static_cast<std::size_t>(port - 1)); }
    const Port& port(int port) const { return m_ports.at(static_cast<std::size_t>(port - 1)); }
    // Handles one well-formed command; returns its answers.
    std::vector<Bytes> command(std::uint8_t low, int portNo, std::uint16_t code, std::span<const std::uint8_t> frame);
    void portCommand(std::uint8_t low, Port& p, std::span<const std::uint8_t> frame);
    Bytes phyNoticeLocked(int port) const;
    Bytes counterReportLocked(int port) const;
    void runPort(int portNo, std::chrono::nanoseconds elapsed, std::vector<Bytes>& out);

    mutable std::mutex m_mutex;
    TesterKnobs m_knobs;
    int m_mode = 0;
    std::array<std::uint8_t, 2> m_sysConfig{};
    std::array<Port, 2> m_ports;
    EmulatedFpga m_fpga;
    Bytes m_boardStatus = {0x46, 0x58, 0x02, 0x01};   // board id "FX", hardware 2, firmware 1
    std::array<int, 2> m_polls{};
    std::vector<std::uint16_t> m_received;
    std::vector<std::string> m_violations;
};

}  // namespace fxsim
