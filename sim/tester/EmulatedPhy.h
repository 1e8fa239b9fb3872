#pragma once
// The PHY of each emulated tester port: a register file with the behaviour
// the tester API relies on. Register 0 control (bit 15 reset, bit 13 speed
// 100, bit 12 auto-negotiation, bit 9 restart, bit 8 full duplex), register 1
// status (bit 2 link up, bit 5 negotiation complete, read-only), register 4
// our abilities (bits 5-8, pause bit 10), register 5 the link partner's
// abilities (read-only).
//
// A cable joins each port to a link partner that advertises partnerAbilities.
// The link is up when the cable is in and, with auto-negotiation on, the two
// sides share an ability; restart (or switching auto-negotiation on)
// negotiates anew. Not thread-safe: the emulator guards it.

#include <array>
#include <cstdint>

namespace fxsim {

class EmulatedPhy {
public:
    static constexpr std::uint16_t kDefaultPartner = 0x41E1;

    EmulatedPhy();

    std::uint16_t read(int reg) const;
    void write(int reg, std::uint16_t value);
    // Sets a register as it is, bypassing the behaviour (tests and old fixtures).
    void poke(int reg, std::uint16_t value);

    void setCable(bool connected);
    void setPartnerAbilities(std::uint16_t abilities);

    bool linkUp() const;
    // Line rate of an up link in Mbit/s (10 or 100), 0 when down.
    int speedMbps() const;

private:
    void reset();
    void settle();

    std::array<std::uint16_t, 32> m_regs{};
    bool m_cable = true;
    std::uint16_t m_partner = kDefaultPartner;
};

}  // namespace fxsim
