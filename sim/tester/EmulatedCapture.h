#pragma once
// The receive side of one emulated tester port: its capture configuration,
// whether it captures, and its UDF counter.
//
// While the port captures, every packet it receives is forwarded to the host
// (the emulator does not model the byte filters; it keeps them so tests can
// read what arrived). The UDF counter counts received packets while it runs.
// Not thread-safe: the emulator guards it.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fxsim {

class EmulatedCapture {
public:
    // Frame 0x8005: stores the configuration; the start bit switches capture
    // on, its absence off.
    void configure(std::span<const std::uint8_t> frame, std::vector<std::string>& violations);
    // Frame 0x8004.
    void stop() { m_capturing = false; }
    // Frame 0x8009: stores the selectors and starts the UDF counter.
    void udfSelectors(std::span<const std::uint8_t> frame, std::vector<std::string>& violations);
    // Frame 0x8008.
    void stopUdf() { m_udfOn = false; }

    // A packet arrived on the port; true when it is to be forwarded.
    bool receive();

    bool configured() const { return m_configured; }
    bool capturing() const { return m_capturing; }
    bool flowControl() const { return (m_control & 0x0001) != 0; }
    std::uint16_t controlWord() const { return m_control; }
    std::array<std::uint16_t, 2> limits() const { return m_limits; }
    // The two 112-byte filter blocks as the host sent them.
    const std::vector<std::uint8_t>& filterBlocks() const { return m_blocks; }
    bool udfRunning() const { return m_udfOn; }
    std::array<std::uint8_t, 4> selectors() const { return m_selectors; }
    std::uint64_t udfCount() const { return m_udfCount; }
    void clearUdfCount() { m_udfCount = 0; }

private:
    bool m_configured = false;
    bool m_capturing = false;
    std::uint16_t m_control = 0;
    std::array<std::uint16_t, 2> m_limits{};
    std::vector<std::uint8_t> m_blocks;
    bool m_udfOn = false;
    std::array<std::uint8_t, 4> m_selectors{};
    std::uint64_t m_udfCount = 0;
};

}  // namespace fxsim
