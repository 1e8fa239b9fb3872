/*
 * Validates and answers host command frames for an emulated two-port tester. receive checks a
 * frame in layers (length, EtherType 0xFFAC, presence of a code, addresses, known code and port,
 * exact length) and logs each break in the violations list. command then dispatches on the code's
 * low byte: system configuration, capture polls, PHY reads, FPGA transfers and board status are
 * handled directly, and the rest go to portCommand for the addressed port. Answers are built by
 * testerFrame through reply, then shaped by the knobs. Methods named Locked and the handlers
 * expect m_mutex to be held already.
 */
#include "sim/tester/TesterEmulator.h"

#include "sim/tester/BigEndian.h"

#include <algorithm>
#include <cstdio>

namespace fxsim {
namespace {

// Frames shorter than 60 bytes are zero-padded up to this minimum by testerFrame.
constexpr std::size_t kMinFrame = 60;

std::string hex16(std::uint16_t v) {
    char buf[8];
    // Writes 0x followed by four uppercase hex digits, for example "0x8018"; the 8-byte buffer
    // holds those six characters plus the terminator.
    std::snprintf(buf, sizeof buf, "0x%04X", v);
    return buf;
}

// Commands the tester knows, by their low byte, with their exact length (0: variable).
struct CommandInfo {
    std::uint8_t low;
    std::size_t length;
    bool hasPort;
};
// A length of 0 accepts any size of at least 20 bytes. When hasPort is false, only the port-1 form
// of the code (0x80xx) is accepted.
constexpr CommandInfo kCommands[] = {
    {0x00, 60, true},  {0x01, 60, true},  {0x02, 60, true},  {0x03, 60, true},  {0x04, 60, true},
    {0x05, 248, true}, {0x08, 60, true},  {0x09, 60, true},  {0x0C, 60, true},  {0x0D, 60, true},
    {0x0E, 60, true},  {0x11, 60, true},  {0x15, 60, true},  {0x16, 60, true},  {0x18, 60, false},
    {0x1F, 60, true},  {0x20, 60, true},  {0x24, 60, true},  {0x60, 60, true},  {0x61, 0, true},
    {0x70, 60, false}, {0x71, 60, false}, {0x72, 272, false}, {0x80, 60, false},
};

}  // namespace

TesterEmulator::TesterEmulator() = default;

void TesterEmulator::setKnobs(const TesterKnobs& knobs) {
    std::lock_guard lock(m_mutex);
    m_knobs = knobs;
}

void TesterEmulator::violation(const std::string& text) {
    m_violations.push_back(text);
}

Bytes TesterEmulator::testerFrame(std::uint16_t code, std::span<const std::uint8_t> body, std::uint16_t etherType) {
    // The size is the larger of 60 and 16 plus the body size: a 4-byte body gives 60 bytes, and a
    // 384-byte body gives 400. The source bytes are 0x22, while receive expects 0x11 from the
    // host.
    Bytes f(std::max<std::size_t>(kMinFrame, 16 + body.size()), 0);
    std::fill_n(f.begin(), 6, std::uint8_t{0xFF});
    std::fill_n(f.begin() + 6, 6, std::uint8_t{0x22});
    putBe16(f, 12, etherType);
    putBe16(f, 14, code);
    std::copy(body.begin(), body.end(), f.begin() + 16);
    return f;
}

Bytes TesterEmulator::reply(std::uint16_t code, std::span<const std::uint8_t> body) const {
    // Toggling bit 0x100 swaps the port-1 and port-2 forms of a code; for example, 0x4018 becomes
    // 0x4118.
    return testerFrame(m_knobs.wrongPort ? static_cast<std::uint16_t>(code ^ 0x100) : code, body);
}

std::vector<TesterFrame> TesterEmulator::receive(std::span<const std::uint8_t> frame) {
    std::lock_guard lock(m_mutex);
    if (frame.size() < 14) {
        violation("runt frame of " + std::to_string(frame.size()) + " bytes");
        return {};
    }
    const std::uint16_t etherType = be16(frame, 12);
    // Frames of other EtherTypes are dropped without logging a violation or recording their code.
    if (etherType != 0xFFAC) {
        return {};
    }
    if (frame.size() < 16) {
        violation("tester frame without code");
        return {};
    }
    const std::uint16_t code = be16(frame, 14);
    // The code is recorded before any further checks, so receivedCodes also lists commands that
    // are rejected below.
    m_received.push_back(code);
    // Bad addresses are logged but do not stop the command from being handled and answered.
    if (!std::all_of(frame.begin(), frame.begin() + 6, [](std::uint8_t b) { return b == 0xFF; }) ||
        !std::all_of(frame.begin() + 6, frame.begin() + 12, [](std::uint8_t b) { return b == 0x11; })) {
        violation("bad addresses in " + hex16(code));
    }
    const auto* info = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&](const CommandInfo& c) { return c.low == (code & 0xFF); });
    // A high byte of 0x81 selects port 2, and every other accepted code selects port 1. The mask
    // 0xFE00 admits only the high bytes 0x80 and 0x81: 0x8118 is rejected because low byte 0x18
    // has no port.
    const int port = (code & 0xFF00) == 0x8100 ? 2 : 1;
    if ((code & 0xFE00) != 0x8000 || info == std::end(kCommands) || (!info->hasPort && port == 2)) {
        violation("unknown command " + hex16(code));
        return {};
    }
    // At least 20 bytes are required even for variable-length commands, so handlers can read the
    // body bytes 16 to 18.
    if ((info->length != 0 && frame.size() != info->length) || frame.size() < 20) {
        violation("command " + hex16(code) + " of " + std::to_string(frame.size()) + " bytes");
        return {};
    }
    std::vector<Bytes> out = command(static_cast<std::uint8_t>(code & 0xFF), port, code, frame);
    std::vector<TesterFrame> result;
    // The command has already changed state at this point; mute suppresses only the answers.
    if (m_knobs.mute) {
        return result;
    }
    for (auto& f : out) {
        result.push_back({f, m_knobs.lateMs});
        // The first answer is copied so that the duplicate can take the moved original; both
        // copies carry the same delay.
        if (m_knobs.duplicate) {
            result.push_back({std::move(f), m_knobs.lateMs});
        }
    }
    return result;
}

int TesterEmulator::mode() const {
    std::lock_guard lock(m_mutex);
    return m_mode;
}

std::array<std::uint8_t, 2> TesterEmulator::sysConfigBytes() const {
    std::lock_guard lock(m_mutex);
    return m_sysConfig;
}

std::uint16_t TesterEmulator::phyRegister(int portNo, int reg) const {
    std::lock_guard lock(m_mutex);
    return port(portNo).phy.read(reg);
}

void TesterEmulator::setPhyRegister(int portNo, int reg, std::uint16_t value) {
    std::lock_guard lock(m_mutex);
    port(portNo).phy.poke(reg, value);
}

int TesterEmulator::capturePolls(int port) const {
    std::lock_guard lock(m_mutex);
    return m_polls.at(static_cast<std::size_t>(port - 1));
}

std::vector<std::uint16_t> TesterEmulator::receivedCodes() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::vector<std::string> TesterEmulator::violations() const {
    std::lock_guard lock(m_mutex);
    return m_violations;
}

Bytes TesterEmulator::phyNotice(int portNo) const {
    std::lock_guard lock(m_mutex);
    return phyNoticeLocked(portNo);
}

Bytes TesterEmulator::phyNoticeLocked(int portNo) const {
    const EmulatedPhy& phy = port(portNo).phy;
    Bytes body(8);
    putBe16(body, 0, phy.read(0));
    putBe16(body, 2, phy.read(1));
    putBe16(body, 4, phy.read(4));
    putBe16(body, 6, phy.read(5));
    return testerFrame(portNo == 2 ? 0x2102 : 0x2002, body);
}

Bytes TesterEmulator::counterReport(int port, std::uint64_t rxPackets, std::uint64_t rxBytes,
                                    std::uint64_t txPackets, std::uint64_t txBytes) {
    // The frame is 400 bytes long, and the UDF field is left at zero; counterReportLocked fills
    // that field from the port.
    Bytes f = testerFrame(port == 2 ? 0x2110 : 0x2010, Bytes(400 - 16, 0));
    putBe64(f, 16, rxPackets);
    putBe64(f, 32, rxBytes);
    putBe64(f, 320, txPackets);
    putBe64(f, 328, txBytes);
    return f;
}

std::vector<Bytes> TesterEmulator::capturedPacket(int port, std::span<const std::uint8_t> packet) {
    const std::uint16_t code = port == 2 ? 0x0100 : 0x0000;
    constexpr std::size_t kFirstData = 1012;
    if (packet.size() <= kFirstData) {
        return {testerFrame(code, packet)};
    }
    // For a 1500-byte packet, the first frame carries 1012 bytes at body offset 12 under EtherType
    // 0xFFAD, with the total length at body bytes 4 to 7 in big-endian (00 00 05 DC). The second
    // frame carries the remaining 488 bytes.
    Bytes firstBody(1040 - 16, 0);
    const auto total = static_cast<std::uint32_t>(packet.size());
    for (int i = 0; i < 4; ++i) {
        firstBody[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(total >> (24 - 8 * i));
    }
    std::copy_n(packet.begin(), kFirstData, firstBody.begin() + 12);
    return {testerFrame(code, firstBody, 0xFFAD), testerFrame(code, packet.subspan(kFirstData))};
}

std::vector<Bytes> TesterEmulator::command(std::uint8_t low, int portNo, std::uint16_t code,
                                           std::span<const std::uint8_t> frame) {
    std::vector<Bytes> out;
    // The acknowledgement code is the command code minus 0x4000: 0x8018 gives 0x4018, and 0x8118
    // gives 0x4118.
    const auto ack = static_cast<std::uint16_t>(code - 0x4000);
    switch (low) {
        case 0x18:
            m_sysConfig = {frame[16], frame[17]};
            // Bit 0x80 wins over bit 0x40, so a first body byte of 0xC0 gives mode 2. When neither
            // bit is set, the mode is 1.
            m_mode = (frame[16] & 0x80) != 0 ? 2 : (frame[16] & 0x40) != 0 ? 3 : 1;
            m_fpga.loadFlag((frame[16] & 0x20) != 0);
            out.push_back(reply(ack));
            break;
        case 0x1F:
            // Polls are only counted and are never answered.
            ++m_polls[static_cast<std::size_t>(portNo - 1)];
            break;
        case 0x24: {
            // The register number is the low 5 bits of body byte 0. The answer code is the command
            // code minus 0x2000 (0x8024 gives 0x6024), and its body is the value's high byte, low
            // byte, 0 and the register number.
            const int reg = frame[16] & 0x1F;
            const std::uint16_t v = port(portNo).phy.read(reg);
            const std::uint8_t body[4] = {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v), 0,
                                          static_cast<std::uint8_t>(reg)};
            out.push_back(reply(static_cast<std::uint16_t>(code - 0x2000), body));
            break;
        }
        case 0x70:
            m_fpga.control(frame, m_violations);
            out.push_back(reply(ack));
            break;
        case 0x71:
            m_fpga.done(m_violations);
            out.push_back(reply(ack));
            break;
        case 0x72:
            m_fpga.block(frame, m_violations);
            out.push_back(reply(ack));
            break;
        case 0x80:
            // The board-status answer code is fixed rather than derived from the command, though
            // wrongPort still toggles it.
            out.push_back(reply(0x6080, m_boardStatus));
            break;
        default:
            portCommand(low, port(portNo), frame);
            out.push_back(reply(ack));
            break;
    }
    return out;
}

void TesterEmulator::portCommand(std::uint8_t low, Port& p, std::span<const std::uint8_t> frame) {
    switch (low) {
        case 0x00: p.stream.stop(); break;
        case 0x01: p.stream.start(); break;
        case 0x02: p.stream.pause(); break;
        case 0x03: p.stream.resume(); break;
        case 0x04: p.capture.stop(); break;
        case 0x05: p.capture.configure(frame, m_violations); break;
        case 0x08: p.capture.stopUdf(); break;
        case 0x09: p.capture.udfSelectors(frame, m_violations); break;
        case 0x0C: p.statistics = false; break;
        case 0x0D:
            p.statistics = true;
            // Restarting statistics resets the report timer, so the first report comes a full
            // interval after this command.
            p.sinceReport = std::chrono::nanoseconds{0};
            break;
        case 0x0E:
            p.counters = {};
            p.capture.clearUdfCount();
            break;
        case 0x11:
            // The mode is only validated, and nothing is stored.
            if (frame[16] > 2) {
                violation("time stamp mode " + std::to_string(frame[16]));
            }
            break;
        // The register number is the low 5 bits of byte 16, and the value is big-endian in bytes
        // 17 and 18.
        case 0x20: p.phy.write(frame[16] & 0x1F, be16(frame, 17)); break;
        case 0x60: p.stream.header(frame, m_violations); break;
        case 0x61: p.stream.data(frame, m_violations); break;
        default: break;   // D-trailers: acknowledged, not modelled
    }
}

}  // namespace fxsim
