/*
 * Turns four PHY register values into the tester's link-status number, and wraps a status into the
 * 18-byte report the callback receives. Register 1 bit 2 decides up or down, and register 0 bit 12
 * picks the auto-negotiated or the forced table.
 */
#include "FerroxAPI/FerroxLinkStatus.h"

#include "FerroxAPI/FerroxFrame.h"

namespace ferrox {

std::optional<std::uint16_t> decodeLinkStatus(std::uint16_t reg0, std::uint16_t reg1, std::uint16_t reg4,
                                              std::uint16_t reg5) {
    if ((reg1 & 0x0004) == 0) {
        return kLinkDown;
    }
    if ((reg0 & 0x1000) != 0) {
        // Only abilities set in both registers count, best first. For example, reg4 0x01E0 and
        // reg5 0x00A0 share 0x00A0, so bit 7 gives 6.
        const std::uint16_t common = reg4 & reg5;
        if ((common & 0x0100) != 0) return 7;
        if ((common & 0x0080) != 0) return 6;
        if ((common & 0x0040) != 0) return 5;
        if ((common & 0x0020) != 0) return 4;
        if ((common & 0x001F) != 0) return kLinkDown;
        return std::nullopt;
    }
    const bool has100 = (reg5 & 0x0080) != 0;
    const bool has10 = (reg5 & 0x0020) != 0;
    // Forced mode is matched on the whole of register 0, so any other bit set there, as in 0x2140,
    // reads as down.
    switch (reg0) {
        case 0x2100: return has100 ? 3 : kLinkDown;
        case 0x2000: return has100 ? 2 : kLinkDown;
        case 0x0100: return has10 ? 1 : kLinkDown;
        case 0x0000: return has10 ? 0 : kLinkDown;
        default: return kLinkDown;
    }
}

std::array<std::uint8_t, kLinkReportBytes> buildLinkReport(int port, std::uint16_t status) {
    std::array<std::uint8_t, kLinkReportBytes> r{};
    writeBe16(r, 12, kEtherTypeTester);
    writeBe16(r, 14, port == 1 ? code::kLinkReportPort1 : code::kLinkReportOther);
    writeBe16(r, 16, status);
    return r;
}

}  // namespace ferrox
