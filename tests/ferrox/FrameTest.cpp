// Frame building, byte order, system configuration bits and link status decoding.

#include "FerroxAPI/FerroxFrame.h"
#include "FerroxAPI/FerroxLinkStatus.h"
#include "FerroxAPI/FerroxSysConfig.h"

#include <gtest/gtest.h>

namespace {

TEST(FerroxFrame, HeaderIsBroadcastFromTheFixedSourceWithTesterEtherType) {
    ferrox::FrameBuffer f{};
    // Bytes 0 to 5 are the broadcast destination, 6 to 11 the fixed source, 12 and 13 EtherType
    // 0xFFAC and 14 and 15 the code passed in; nothing after them is touched.
    ferrox::buildHeader(f, 0x8118);
    const std::uint8_t expected[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x11,
                                       0x11, 0x11, 0x11, 0x11, 0xFF, 0xAC, 0x81, 0x18};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), f.begin()));
    EXPECT_TRUE(std::all_of(f.begin() + 16, f.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(FerroxFrame, ByteOrderHelpers) {
    EXPECT_EQ(ferrox::swap16(0x1234), 0x3412);
    EXPECT_EQ(ferrox::swap32(0x12345678u), 0x78563412u);
    const std::uint8_t b[6] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    EXPECT_EQ(ferrox::readBe16(b, 4), 0x0506);
    EXPECT_EQ(ferrox::readBe32(b, 2), 0x03040506u);
    // A read that would run past the buffer gives an empty optional: two bytes at offset 5 of six
    // would need byte 6.
    EXPECT_FALSE(ferrox::readBe16(b, 5).has_value());
    EXPECT_FALSE(ferrox::readBe32(b, 3).has_value());
    EXPECT_FALSE(ferrox::readBe32(b, 100).has_value());
}

TEST(FerroxFrame, Port2CodesAdd0x100) {
    EXPECT_EQ(ferrox::portCode(0x800D, 1), 0x800D);
    EXPECT_EQ(ferrox::portCode(0x800D, 2), 0x810D);
    // The 0x100 is added whatever the base code, as the 0x400D case shows.
    EXPECT_EQ(ferrox::portCode(0x400D, 2), 0x410D);
}

TEST(FerroxSysConfig, EveryNonZeroFieldRaisesItsBit) {
    struct Case {
        const char* name;
        ferrox::FerroxSysConfig config;
        std::uint8_t b16, b17;
    };
    // Mode 1 alone sets no bit in byte 16, mode 2 sets 0x80 and mode 3 sets 0x40; in TAP mode the
    // two TAP flags together give 0x03.
    const Case cases[] = {
        {"nothing", {}, 0x00, 0x00},
        {"TAP", {.mode = 1, .tapFlagA = 1, .tapFlagB = 1}, 0x03, 0x00},
        {"PG", {.mode = 2}, 0x80, 0x00},
        {"PL", {.mode = 3}, 0x40, 0x00},
        {"FPGA load", {.mode = 1, .fpgaLoad = 1}, 0x20, 0x00},
        {"every flag", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 7}, 0x3B, 0xCF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ferrox::FrameBuffer f{};
        ferrox::buildSysConfigFrame(c.config, f);
        EXPECT_EQ(ferrox::codeOf(f), 0x8018);
        EXPECT_EQ(f[16], c.b16);
        EXPECT_EQ(f[17], c.b17);
        EXPECT_TRUE(std::all_of(f.begin() + 18, f.end(), [](std::uint8_t b) { return b == 0; }));
    }
}

TEST(FerroxLinkStatus, Decode) {
    struct Case {
        const char* name;
        std::uint16_t r0, r1, r4, r5;
        std::optional<std::uint16_t> status;
    };
    // Autonegotiated cases take the best ability r4 and r5 share: 0x01E1 & 0x41E1 keeps 0x0100 and
    // gives 7, while 0x01E1 & 0x0021 leaves only 0x0020 and gives 4. Forced cases take speed and
    // duplex from r0 and need the partner bit in r5 for that speed, 0x0080 for 100 and 0x0020 for
    // 10. 0xFF means no usable link, and no common ability at all gives an empty optional.
    const Case cases[] = {
        {"link down", 0x1000, 0x0000, 0x01E1, 0x41E1, 0xFF},
        {"auto 100 full", 0x1000, 0x0004, 0x01E1, 0x41E1, 7},
        {"auto 100 half", 0x1000, 0x0004, 0x00E1, 0x00E1, 6},
        {"auto 10 full", 0x1000, 0x0004, 0x0061, 0x0061, 5},
        {"auto 10 half", 0x1000, 0x0004, 0x01E1, 0x0021, 4},
        {"auto selector bits only", 0x1000, 0x0004, 0x0001, 0x0001, 0xFF},
        {"auto nothing in common", 0x1000, 0x0004, 0x0000, 0x41E1, std::nullopt},
        {"forced 100 full", 0x2100, 0x0004, 0, 0x0080, 3},
        {"forced 100 full, partner lacks it", 0x2100, 0x0004, 0, 0x0000, 0xFF},
        {"forced 100 half", 0x2000, 0x0004, 0, 0x0080, 2},
        {"forced 10 full", 0x0100, 0x0004, 0, 0x0020, 1},
        {"forced 10 half", 0x0000, 0x0004, 0, 0x0020, 0},
        {"forced 10 half, partner lacks it", 0x0000, 0x0004, 0, 0x0080, 0xFF},
        {"restart bit set", 0x2300, 0x0004, 0, 0x0080, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ferrox::decodeLinkStatus(c.r0, c.r1, c.r4, c.r5), c.status);
    }
}

TEST(FerroxLinkStatus, ReportFrame) {
    const auto r1 = ferrox::buildLinkReport(1, 7);
    EXPECT_EQ(ferrox::etherTypeOf(r1), 0xFFAC);
    EXPECT_EQ(ferrox::codeOf(r1), 0x0400);
    // The status follows the code, big-endian at byte 16.
    EXPECT_EQ(ferrox::readBe16(r1, 16), 7);
    EXPECT_EQ(ferrox::codeOf(ferrox::buildLinkReport(2, 0xFF)), 0x0410);
    // Port 1 gets 0x0400, while ports 2 and 0 both get 0x0410.
    EXPECT_EQ(ferrox::codeOf(ferrox::buildLinkReport(0, 0xFF)), 0x0410);
}

}  // namespace
