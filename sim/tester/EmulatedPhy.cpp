/*
 * Keeps a 32-register PHY file whose status register settle() recomputes from the control and
 * ability registers, the cable and the partner's abilities. write() applies the register rules,
 * while poke() stores raw values without recomputing status.
 */
#include "sim/tester/EmulatedPhy.h"

namespace fxsim {
namespace {

constexpr std::uint16_t kReset = 0x8000;
constexpr std::uint16_t kSpeed100 = 0x2000;
constexpr std::uint16_t kAutoNegotiation = 0x1000;
constexpr std::uint16_t kRestart = 0x0200;
constexpr std::uint16_t kLinkUpBit = 0x0004;
constexpr std::uint16_t kNegotiatedBit = 0x0020;
constexpr std::uint16_t kStatusBase = 0x7849;   // abilities of the status register, link down
constexpr std::uint16_t kAbilityMask = 0x01E0;  // 10H, 10F, 100H, 100F

}  // namespace

EmulatedPhy::EmulatedPhy() {
    reset();
}

void EmulatedPhy::reset() {
    m_regs.fill(0);
    m_regs[0] = kAutoNegotiation;
    m_regs[4] = 0x01E1;
    settle();
}

void EmulatedPhy::settle() {
    const bool autoNeg = (m_regs[0] & kAutoNegotiation) != 0;
    bool up = m_cable;
    if (autoNeg) {
        // With the default partner, 0x01E1 & 0x41E1 & 0x01E0 is 0x01E0, so the link is up and
        // status becomes 0x7849 | 0x24 = 0x786D.
        up = up && (m_regs[4] & m_partner & kAbilityMask) != 0;
    }
    m_regs[5] = m_cable ? m_partner : 0;
    std::uint16_t status = kStatusBase;
    if (up) {
        status |= kLinkUpBit;
        if (autoNeg) {
            status |= kNegotiatedBit;
        }
    }
    m_regs[1] = status;
}

std::uint16_t EmulatedPhy::read(int reg) const {
    // Masking to 0-31 keeps at() in range for any reg.
    return m_regs.at(static_cast<std::size_t>(reg & 0x1F));
}

void EmulatedPhy::write(int reg, std::uint16_t value) {
    reg &= 0x1F;
    switch (reg) {
        case 0: {
            // Reset discards the rest of the written value.
            if ((value & kReset) != 0) {
                reset();
                return;
            }
            const bool wasAuto = (m_regs[0] & kAutoNegotiation) != 0;
            // Restart clears itself once negotiation has run.
            m_regs[0] = static_cast<std::uint16_t>(value & ~(kReset | kRestart));
            const bool isAuto = (value & kAutoNegotiation) != 0;
            // While auto-negotiation stays on without a restart, status keeps its old value, so a
            // new register 4 counts only from the next restart.
            if (!isAuto || (value & kRestart) != 0 || !wasAuto) {
                settle();
            }
            return;
        }
        case 1:
        case 5:
            return;   // read-only
        default:
            m_regs[static_cast<std::size_t>(reg)] = value;
            return;
    }
}

void EmulatedPhy::poke(int reg, std::uint16_t value) {
    m_regs.at(static_cast<std::size_t>(reg & 0x1F)) = value;
}

void EmulatedPhy::setCable(bool connected) {
    m_cable = connected;
    settle();
}

void EmulatedPhy::setPartnerAbilities(std::uint16_t abilities) {
    m_partner = abilities;
    settle();
}

bool EmulatedPhy::linkUp() const {
    return (m_regs[1] & kLinkUpBit) != 0;
}

int EmulatedPhy::speedMbps() const {
    if (!linkUp()) {
        return 0;
    }
    if ((m_regs[0] & kAutoNegotiation) != 0) {
        // Picks 100 when both sides share a 100 ability (bits 7-8), else 10.
        return (m_regs[4] & m_partner & 0x0180) != 0 ? 100 : 10;
    }
    return (m_regs[0] & kSpeed100) != 0 ? 100 : 10;
}

}  // namespace fxsim
