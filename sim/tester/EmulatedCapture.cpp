/*
 * Validates and stores a port's capture configuration and UDF selectors from host frames. A frame
 * that fails a check is rejected whole, and the earlier settings stay. receive() advances the UDF
 * count and says whether a packet is captured.
 */
#include "sim/tester/EmulatedCapture.h"

#include "sim/tester/BigEndian.h"

namespace fxsim {
namespace {

constexpr std::uint16_t kStartBit = 0x8000;
constexpr std::uint16_t kLimitMax = 0x7FF;
constexpr std::uint16_t kControlKnownBits = 0x9FFD;   // start, flag bits, flow control

// A mapped selector byte is 0-5 or 8-10.
bool validMappedSelector(std::uint8_t s) {
    return s <= 5 || (s >= 8 && s <= 10);
}

}  // namespace

void EmulatedCapture::configure(std::span<const std::uint8_t> frame, std::vector<std::string>& violations) {
    const std::uint16_t control = be16(frame, 16);
    const std::array<std::uint16_t, 2> limits = {be16(frame, 20), be16(frame, 22)};
    // Bytes 18-19 must be zero, both limits at most 0x7FF, and control bits 14, 13 and 1 clear.
    if ((control & ~kControlKnownBits) != 0 || be16(frame, 18) != 0 || limits[0] > kLimitMax ||
        limits[1] > kLimitMax) {
        violations.push_back("capture configuration with unknown control bits, reserved bytes or limits");
        return;
    }
    m_control = control;
    m_limits = limits;
    // Bytes 24-247 hold the two 112-byte blocks, so the frame must be at least 248 bytes long.
    m_blocks.assign(frame.begin() + 24, frame.begin() + 248);
    m_configured = true;
    m_capturing = (control & kStartBit) != 0;
}

void EmulatedCapture::udfSelectors(std::span<const std::uint8_t> frame, std::vector<std::string>& violations) {
    // Only bytes 17 and 19 are checked; bytes 16 and 18 are stored as sent.
    if (!validMappedSelector(frame[17]) || !validMappedSelector(frame[19])) {
        violations.push_back("UDF selector byte that the tester does not know");
        return;
    }
    m_selectors = {frame[16], frame[17], frame[18], frame[19]};
    m_udfOn = true;
}

bool EmulatedCapture::receive() {
    if (m_udfOn) {
        // Counts even while capture is off.
        ++m_udfCount;
    }
    return m_capturing;
}

}  // namespace fxsim
