/*
 * Packs the system configuration record into the 60-byte 0x8018 command. The mode picks bit 7 or
 * bit 6 of byte 16, and each nonzero flag sets one bit of byte 16 or byte 17.
 */
#include "FerroxAPI/FerroxSysConfig.h"

#include "FerroxAPI/FerroxFrame.h"

namespace ferrox {

void buildSysConfigFrame(const FerroxSysConfig& c, std::span<std::uint8_t> frame) {
    if (frame.size() < kShortCommandBytes) {
        return;
    }
    buildHeader(frame, code::kSysConfig);
    std::uint8_t b16 = 0;
    std::uint8_t b17 = 0;
    // Modes 0 and 1 set neither mode bit; mode 3 or any other value sets 0x40.
    if (c.mode == 2) {
        b16 |= 0x80;
    } else if (c.mode != 1 && c.mode != 0) {
        b16 |= 0x40;
    }
    if (c.flag1 != 0) b16 |= 0x10;
    if (c.flag2 != 0) b17 |= 0x08;
    if (c.flag3 != 0) b17 |= 0x04;
    if (c.fpgaLoad != 0) b16 |= 0x20;
    if (c.flag5 != 0) b16 |= 0x08;
    if (c.tapFlagA != 0) b16 |= 0x02;
    if (c.tapFlagB != 0) b16 |= 0x01;
    if (c.flag8 != 0) b17 |= 0x02;
    if (c.flag9 != 0) b17 |= 0x01;
    if (c.flag10 != 0) b17 |= 0x80;
    if (c.flag11 != 0) b17 |= 0x40;
    frame[16] = b16;
    frame[17] = b17;
}

}  // namespace ferrox
