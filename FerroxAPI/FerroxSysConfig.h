#pragma once
// The system configuration that the host keeps and sends as frame 0x8018.
// Each field that is not zero raises its bit in bytes 16 and 17 of the frame.

#include <cstdint>
#include <span>

namespace ferrox {

enum class FerroxMode : int { None = 0, Tap = 1, Pg = 2, Pl = 3 };

struct FerroxSysConfig {
    std::uint32_t mode = 0;        // 1 TAP, 2 PG, 3 PL
    std::uint32_t flag1 = 0;
    std::uint16_t flag2 = 0;
    std::uint16_t flag3 = 0;
    std::uint16_t fpgaLoad = 0;
    std::uint16_t flag5 = 0;
    std::uint16_t tapFlagA = 0;
    std::uint16_t tapFlagB = 0;
    std::uint16_t flag8 = 0;
    std::uint16_t flag9 = 0;
    std::uint16_t flag10 = 0;
    std::uint32_t flag11 = 0;
};

// Builds the whole 0x8018 command (header and body) into a zeroed frame of
// at least 60 bytes.
void buildSysConfigFrame(const FerroxSysConfig& config, std::span<std::uint8_t> frame);

}  // namespace ferrox
