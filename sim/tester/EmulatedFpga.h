#pragma once
// FPGA image reception of the emulated tester: a begin frame announcing n
// pages (only while the system configuration carries the FPGA-load flag), n
// data blocks of 256 bit-reversed bytes, the done frame, and the end frame
// announcing the same n. The image counts as loaded after the end frame; a
// system configuration that drops the load flag before that abandons it.
// Not thread-safe: the emulator guards it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fxsim {

class EmulatedFpga {
public:
    enum class State { Idle, Receiving, Done, Loaded };

    // The FPGA-load flag of each system configuration frame.
    void loadFlag(bool on);
    void control(std::span<const std::uint8_t> frame, std::vector<std::string>& violations);
    void block(std::span<const std::uint8_t> frame, std::vector<std::string>& violations);
    void done(std::vector<std::string>& violations);

    State state() const { return m_state; }
    std::uint32_t pagesAnnounced() const { return m_pages; }
    // The image as it was in the file (bit reversal undone).
    const std::vector<std::uint8_t>& image() const { return m_image; }
    int loadsCompleted() const { return m_loads; }

private:
    bool m_loadFlag = false;
    State m_state = State::Idle;
    std::uint32_t m_pages = 0;
    std::vector<std::uint8_t> m_image;
    int m_loads = 0;
};

}  // namespace fxsim
