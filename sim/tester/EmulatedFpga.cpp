/*
 * Tracks an FPGA image upload as a state machine. control() with the top bit set begins it,
 * block() appends each page with bit order mirrored, and done() checks the page total. control()
 * without the top bit completes the load. A frame out of order is logged and leaves the state
 * unchanged.
 */
#include "sim/tester/EmulatedFpga.h"

#include <algorithm>

namespace fxsim {
namespace {

constexpr std::size_t kPageBytes = 256;
constexpr std::uint32_t kMaxPages = 0x801;

// Mirrors bit order: 0x01 becomes 0x80 and 0x06 becomes 0x60.
std::uint8_t reversed(std::uint8_t b) {
    std::uint8_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if ((b & (1u << i)) != 0) {
            r = static_cast<std::uint8_t>(r | (0x80u >> i));
        }
    }
    return r;
}

}  // namespace

void EmulatedFpga::loadFlag(bool on) {
    m_loadFlag = on;
    if (!on && (m_state == State::Receiving || m_state == State::Done)) {
        m_state = State::Idle;   // the host gave up on this image
    }
}

void EmulatedFpga::control(std::span<const std::uint8_t> frame, std::vector<std::string>& violations) {
    const auto word = static_cast<std::uint16_t>((frame[16] << 8) | frame[17]);
    // The low 15 bits hold pages minus one: 0x8000 begins 1 page, and 0x8800 begins 0x801, the
    // most accepted.
    const std::uint32_t pages = (word & 0x7FFFu) + 1;
    if ((word & 0x8000) != 0) {
        if (!m_loadFlag) {
            violations.push_back("FPGA begin without the FPGA-load flag");
            return;
        }
        if (pages > kMaxPages) {
            violations.push_back("FPGA begin announcing " + std::to_string(pages) + " pages");
            return;
        }
        // A begin while already receiving starts over and drops the partial image.
        m_state = State::Receiving;
        m_pages = pages;
        m_image.clear();
        return;
    }
    if (m_state != State::Done || pages != m_pages) {
        violations.push_back("FPGA end out of turn or for another page count");
        return;
    }
    m_state = State::Loaded;
    ++m_loads;
}

void EmulatedFpga::block(std::span<const std::uint8_t> frame, std::vector<std::string>& violations) {
    if (m_state != State::Receiving || m_image.size() / kPageBytes >= m_pages) {
        violations.push_back("FPGA data block out of turn");
        return;
    }
    // Copies bytes 16-271, so a data frame must be at least 272 bytes long.
    std::transform(frame.begin() + 16, frame.begin() + 16 + kPageBytes, std::back_inserter(m_image), reversed);
}

void EmulatedFpga::done(std::vector<std::string>& violations) {
    if (m_state != State::Receiving || m_image.size() != std::size_t{m_pages} * kPageBytes) {
        violations.push_back("FPGA data done out of turn or before every page came");
        return;
    }
    m_state = State::Done;
}

}  // namespace fxsim
