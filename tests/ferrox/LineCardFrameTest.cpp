// Byte layouts of the line-card frames and records: transmit stream, capture
// configuration and UDF selectors, PHY and port commands, FPGA image frames.

#include "FerroxAPI/CaptureFrames.h"
#include "FerroxAPI/FpgaImage.h"
#include "FerroxAPI/PortFrames.h"
#include "FerroxAPI/TxFrames.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <istream>
#include <limits>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ferrox::BuiltFrame;
using Bytes = std::vector<std::uint8_t>;

// Big-endian reads; offsets must lie within the frame's bytes.
std::uint16_t be16(const BuiltFrame& f, std::size_t at) {
    return static_cast<std::uint16_t>((f.bytes[at] << 8) | f.bytes[at + 1]);
}
std::uint32_t be32(const BuiltFrame& f, std::size_t at) {
    return (std::uint32_t{f.bytes[at]} << 24) | (std::uint32_t{f.bytes[at + 1]} << 16) |
           (std::uint32_t{f.bytes[at + 2]} << 8) | f.bytes[at + 3];
}
Bytes slice(const BuiltFrame& f, std::size_t at, std::size_t n) {
    return Bytes(f.bytes.begin() + static_cast<std::ptrdiff_t>(at), f.bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
}
// Every frame starts with the broadcast destination, the six-0x11 source, EtherType 0xFFAC and a
// 16-bit code at bytes 14 and 15.
void expectHeader(const BuiltFrame& f, std::uint16_t code) {
    EXPECT_EQ(slice(f, 0, 12), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11}));
    EXPECT_EQ(be16(f, 12), 0xFFAC);
    EXPECT_EQ(be16(f, 14), code);
}

// The record is for port 1, index 1, gap 96 and count 10, with packet bytes numbered 1, 2, 3 and
// on, wrapping at 256, so any misplaced slice shows.
FerroxTxPkt txPacket(std::uint32_t length) {
    FerroxTxPkt p{};
    p.port = 1;
    p.index = 1;
    p.length = length;
    p.gap = 96;
    p.count = 10;
    std::iota(std::begin(p.packet), std::end(p.packet), std::uint8_t{1});
    return p;
}

TEST(LineCardRecords, FieldsSitAtTheirPackedOffsets) {
    // Odd offsets such as value at 3 and reg at 5 in FerroxPhyWrite hold only if the records carry
    // no padding.
    EXPECT_EQ(offsetof(FerroxTxPkt, index), 4u);
    EXPECT_EQ(offsetof(FerroxTxPkt, gap), 20u);
    EXPECT_EQ(offsetof(FerroxTxPkt, count), 32u);
    EXPECT_EQ(offsetof(FerroxTxPkt, packet), 36u);
    EXPECT_EQ(offsetof(FerroxRxCaptureConfiguration, setA) + offsetof(FerroxCaptureFilterSet, value2), 10u);
    EXPECT_EQ(offsetof(FerroxRxCaptureConfiguration, setA) + offsetof(FerroxCaptureFilterSet, value3), 16u);
    EXPECT_EQ(offsetof(FerroxRxCaptureConfiguration, setA) + offsetof(FerroxCaptureFilterSet, mask1), 32u);
    EXPECT_EQ(offsetof(FerroxRxCaptureConfiguration, setA) + offsetof(FerroxCaptureFilterSet, mask3), 44u);
    EXPECT_EQ(offsetof(FerroxRxCaptureConfiguration, setA) + offsetof(FerroxCaptureFilterSet, length1), 60u);
    EXPECT_EQ(offsetof(FerroxRxCaptureConfiguration, setA) + offsetof(FerroxCaptureFilterSet, offset1), 84u);
    EXPECT_EQ(offsetof(FerroxRxCaptureConfiguration, setB), 108u);
    EXPECT_EQ(offsetof(FerroxRxCaptureConfiguration, limit1), 212u);
    EXPECT_EQ(offsetof(FerroxRxCaptureConfiguration, flags), 216u);
    EXPECT_EQ(offsetof(FerroxRxCaptureConfiguration, udfSelectorA), 220u);
    EXPECT_EQ(offsetof(FerroxRxCaptureConfiguration, udfSelectorC), 222u);
    EXPECT_EQ(offsetof(FerroxRxCaptureConfiguration, udfSelectorD), 224u);
    EXPECT_EQ(offsetof(FerroxFlowControl, enable), 1u);
    EXPECT_EQ(offsetof(FerroxPhyWrite, value), 3u);
    EXPECT_EQ(offsetof(FerroxPhyWrite, reg), 5u);
    EXPECT_EQ(offsetof(FerroxTxDTrailer, switchC), 8u);
}

TEST(TxFrames, StreamHeaderCarriesCountMinusOneAndFixedBytes) {
    struct Case {
        std::uint32_t port, count, word;
        std::uint16_t code;
    };
    // The word is count minus one, but a count of 0 gives 0 rather than wrapping to 0xFFFFFFFF;
    // port 2 moves the code from 0x8060 to 0x8160.
    const Case cases[] = {{1, 0, 0, 0x8060}, {1, 1, 0, 0x8060}, {1, 2, 1, 0x8060},
                          {2, 0xFFFFFFFF, 0xFFFFFFFE, 0x8160}, {2, 0x12345678, 0x12345677, 0x8160}};
    for (const Case& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count));
        FerroxTxPkt p = txPacket(60);
        p.port = c.port;
        p.count = c.count;
        const BuiltFrame f = ferrox::txStreamHeaderFrame(p);
        EXPECT_EQ(f.length, 60u);
        expectHeader(f, c.code);
        EXPECT_EQ(be32(f, 16), c.word);
        EXPECT_EQ(slice(f, 20, 9), Bytes(9, 0));
        // Bytes 29 to 31 are 0x0F 0x07 0xFF in every case here, whatever the record holds.
        EXPECT_EQ(slice(f, 29, 3), (Bytes{0x0F, 0x07, 0xFF}));
        EXPECT_EQ(slice(f, 32, 28), Bytes(28, 0));
    }
}

TEST(TxFrames, GapWordRoundsUpAndClampsToWhatTheWordCarries) {
    struct Case {
        std::int32_t gap;
        std::uint32_t word;
    };
    // The pairs fit ceil((gap − 12) / 4), with results below 0 held at 0: 96 gives 84 / 4 = 21, 97
    // gives 21.25 rounded up to 22, 13 gives 1, and 12 or less gives 0. INT32_MAX gives
    // 0x1FFFFFFD, and INT32_MIN still gives 0 even though subtracting 12 from it would overflow a
    // 32-bit int.
    const Case cases[] = {{96, 21},  {97, 22},  {100, 22}, {16, 1}, {13, 1}, {12, 0},
                          {9, 0},    {8, 0},    {0, 0},    {-1, 0}, {std::numeric_limits<std::int32_t>::min(), 0},
                          {std::numeric_limits<std::int32_t>::max(), 0x1FFFFFFD}};
    for (const Case& c : cases) {
        SCOPED_TRACE("gap " + std::to_string(c.gap));
        EXPECT_EQ(ferrox::txGapWord(c.gap), c.word);
    }
}

TEST(TxFrames, DataFrameFieldsFollowTheRecord) {
    struct Case {
        const char* name;
        std::uint32_t index, flags, lengthFlag, lowNibble, highValue;
        std::int32_t gap;
        std::uint16_t indexWord;
        std::uint8_t b20, b21;
        std::uint16_t lengthWord;
        std::uint32_t gapWord;
    };
    // The index word is 0x4000 plus 2 × (index − 1), kept to 16 bits: index 3 gives 0x4004, and
    // 0x3000 gives 0x4000 + 0x5FFE = 0x9FFE. Flags bit 7 leaves out the 0x4000. Byte 20 takes flag
    // bits 0, 1, 2 and 5, which together give 0xF0 and bit 5 alone gives 0x10. lengthFlag adds
    // 0x4000 to the length word.
    const Case cases[] = {
        {"plain", 1, 0, 0, 0, 0, 96, 0x4000, 0x00, 0x00, 60, 21},
        {"bridge defaults", 1, 0x20, 1, 8, 0, 96, 0x4000, 0x10, 0x08, 0x4000 | 60, 21},
        {"index 3", 3, 0, 0, 0, 0, 96, 0x4004, 0x00, 0x00, 60, 21},
        {"flags bit 7 drops 0x4000", 3, 0x80, 0, 0, 0, 96, 0x0004, 0x00, 0x00, 60, 21},
        {"index word wraps in 16 bits", 0x3000, 0, 0, 0, 0, 96, 0x9FFE, 0x00, 0x00, 60, 21},
        {"flag bits 0 1 2 5", 1, 0x27, 0, 0, 0, 96, 0x4000, 0xF0, 0x00, 60, 21},
        {"flags 0x18: length bit 15 once, gap bit 29", 1, 0x18, 0, 0, 0, 97, 0x4000, 0x00, 0x00, 0x8000 | 60,
         0x20000000 | 22},
        {"flags bit 3 alone", 1, 0x08, 0, 0, 0, 96, 0x4000, 0x00, 0x00, 0x8000 | 60, 21},
        {"high value 30", 1, 0, 0, 0, 30, 96, 0x4000, 0x00, 0xF0, 60, 21},
        {"high value 31", 1, 0, 0, 0, 31, 96, 0x4000, 0x00, 0xF0, 60, 21},
        {"high value 29", 1, 0, 0, 0, 29, 96, 0x4000, 0x00, 0xE0, 60, 21},
        {"low nibble added as 8-bit sum", 1, 0, 0, 0x25, 30, 96, 0x4000, 0x00, 0x15, 60, 21},
        {"negative gap clamped", 1, 0x10, 0, 0, 0, -40, 0x4000, 0x00, 0x00, 0x8000 | 60, 0x20000000},
    };
    // Flag bit 3 or 4 adds 0x8000 to the length word, only once when both are set, and bit 4 also
    // adds 0x20000000 to the gap word. Byte 21 is (highValue / 2) << 4 plus lowNibble, kept to 8
    // bits: 30 and 31 give 0xF0, 29 gives 0xE0, and 0xF0 + 0x25 = 0x115 keeps 0x15.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FerroxTxPkt p = txPacket(60);
        p.index = c.index;
        p.flags = c.flags;
        p.lengthFlag = c.lengthFlag;
        p.lowNibble = c.lowNibble;
        p.highValue = c.highValue;
        p.gap = c.gap;
        const auto frames = ferrox::txDataFrames(p);
        ASSERT_TRUE(frames);
        ASSERT_EQ(frames->size(), 1u);
        const BuiltFrame& f = frames->front();
        expectHeader(f, 0x8061);
        EXPECT_EQ(be16(f, 16), c.indexWord);
        EXPECT_EQ(be16(f, 18), 0);
        EXPECT_EQ(f.bytes[20], c.b20);
        EXPECT_EQ(f.bytes[21], c.b21);
        EXPECT_EQ(be16(f, 22), c.lengthWord);
        EXPECT_EQ(be32(f, 24), c.gapWord);
        EXPECT_EQ(be32(f, 28), 0u);
    }
}

TEST(TxFrames, PacketLengthDecidesOneOrTwoDataFrames) {
    struct Case {
        std::uint32_t length;
        std::vector<std::size_t> frameLengths;   // empty: refused
    };
    // Packets of 48 to 2032 bytes are accepted. The first frame is 32 bytes of header and fields
    // plus up to 1012 packet bytes, and the rest goes into a second frame after a 20-byte lead:
    // 1013 gives 1044 and 20 + 1 = 21, and 2032 gives 1044 and 20 + 1020 = 1040.
    const Case cases[] = {{47, {}},         {2033, {}},          {0x80000030, {}},         {48, {80}},
                          {1012, {1044}},   {1013, {1044, 21}},  {2032, {1044, 1040}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length));
        FerroxTxPkt p = txPacket(c.length);
        p.port = 2;
        p.index = 2;
        const auto frames = ferrox::txDataFrames(p);
        if (c.frameLengths.empty()) {
            EXPECT_FALSE(frames);
            continue;
        }
        ASSERT_TRUE(frames);
        ASSERT_EQ(frames->size(), c.frameLengths.size());
        const BuiltFrame& first = (*frames)[0];
        EXPECT_EQ(first.length, c.frameLengths[0]);
        expectHeader(first, 0x8161);
        // Index 2 gives 0x4002 in the first frame, and the second frame uses the next value,
        // 0x4003.
        EXPECT_EQ(be16(first, 16), 0x4002);
        // The length word carries the whole packet length, not the part held in this frame.
        EXPECT_EQ(be16(first, 22), c.length);
        const std::size_t inFirst = std::min<std::size_t>(c.length, 1012);
        EXPECT_EQ(slice(first, 32, inFirst), Bytes(p.packet, p.packet + inFirst));
        if (frames->size() == 2) {
            const BuiltFrame& second = (*frames)[1];
            EXPECT_EQ(second.length, c.frameLengths[1]);
            expectHeader(second, 0x8161);
            EXPECT_EQ(be16(second, 16), 0x4003);
            EXPECT_EQ(be16(second, 18), 0);
            EXPECT_EQ(slice(second, 20, c.length - 1012), Bytes(p.packet + 1012, p.packet + c.length));
        }
    }
}

TEST(CaptureFrames, ControlWordMovesEachFlagBit) {
    // Flag bits 0 and 1 land swapped, as 0x0008 and 0x0004, and bits 2 to 10 move up two places.
    // The first bool adds 0x0001 and the second 0x8000, so 0x003 with both set gives 0x000C |
    // 0x8001 = 0x800D.
    const std::uint16_t expected[] = {0x0008, 0x0004, 0x0010, 0x0020, 0x0040, 0x0080,
                                      0x0100, 0x0200, 0x0400, 0x0800, 0x1000};
    for (std::uint32_t bit = 0; bit < 11; ++bit) {
        SCOPED_TRACE("flag bit " + std::to_string(bit));
        EXPECT_EQ(ferrox::captureControlWord(1u << bit, false, false), expected[bit]);
    }
    EXPECT_EQ(ferrox::captureControlWord(0x003, false, false), 0x000C);
    EXPECT_EQ(ferrox::captureControlWord(0x003, true, true), 0x800D);
    EXPECT_EQ(ferrox::captureControlWord(0xFFFFF800u, false, false), 0) << "bits above 10 mean nothing";
    EXPECT_EQ(ferrox::captureControlWord(0, true, false), 0x0001);
}

TEST(CaptureFrames, DescriptorPacksOffsetAndLengthAndRefusesOutOfRange) {
    struct Case {
        std::uint32_t length, offset, max;
        std::optional<std::uint16_t> descriptor;
    };
    // The descriptor is (length − 1) << 12 with the offset in the low 11 bits: 2 bytes at 12 give
    // 0x100C, and 6 bytes at 2047 give 0x5000 | 0x7FF = 0x57FF. A length of 0 packs like 1, and a
    // length above max or an offset of 2048 or more gives an empty optional.
    const Case cases[] = {{2, 12, 6, 0x100C},   {0, 5, 6, 0x0005},     {1, 5, 6, 0x0005},
                          {6, 2047, 6, 0x57FF}, {7, 0, 6, std::nullopt}, {4, 0, 4, 0x3000},
                          {5, 0, 4, std::nullopt}, {1, 2048, 6, std::nullopt}, {0xFFFFFFFF, 0, 4, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " bytes at " + std::to_string(c.offset));
        EXPECT_EQ(ferrox::filterDescriptor(c.length, c.offset, c.max), c.descriptor);
    }
}

TEST(CaptureFrames, FilterBlockPlacesRightAlignedFormsAndDescriptors) {
    FerroxCaptureFilterSet s{};
    // Field 1: an EtherType match, two bytes at offset 12.
    s.length1 = 2;
    s.offset1 = 12;
    s.value1[0] = 0x08;
    s.mask1[0] = 0xFF;
    s.mask1[1] = 0xFF;
    s.mask1[2] = 0xAA;   // past the length: not sent
    // Field 2: six bytes.
    s.length2 = 6;
    s.offset2 = 0;
    for (std::uint8_t i = 0; i < 6; ++i) {
        s.value2[i] = static_cast<std::uint8_t>(0xA0 + i);
        s.mask2[i] = static_cast<std::uint8_t>(0xB0 + i);
    }
    s.length3 = 1;
    s.offset3 = 30;
    s.value3[0] = 0x33;
    s.mask3[0] = 0x3F;
    s.length4 = 4;
    s.offset4 = 100;
    s.value4[0] = 1, s.value4[1] = 2, s.value4[2] = 3, s.value4[3] = 4;
    s.length5 = 3;
    s.offset5 = 2047;
    s.value5[0] = 0x51, s.value5[1] = 0x52, s.value5[2] = 0x53, s.value5[3] = 0x54;
    s.mask5[0] = 0x61;
    s.length6 = 0;   // an all-zero form, descriptor like a length of 1
    s.offset6 = 7;
    s.value6[3] = 0x99;
    const auto block = ferrox::filterBlock(s);
    ASSERT_TRUE(block);
    const Bytes b(block->begin(), block->end());
    auto at = [&](std::size_t from, std::size_t n) { return Bytes(b.begin() + from, b.begin() + from + n); };
    // The block opens with the descriptors of fields 1 to 4; those of fields 5 and 6 come later,
    // at byte 56.
    EXPECT_EQ(at(0, 8), (Bytes{0x10, 0x0C, 0x50, 0x00, 0x00, 0x1E, 0x30, 0x64}));
    EXPECT_EQ(at(8, 2), (Bytes{0x00, 0x00}));
    // A six-byte form is split: its first two value bytes land at 10 and 11 and the last four at
    // 20 to 23, and its mask goes the same way at 34, 35 and 44 to 47.
    EXPECT_EQ(at(10, 2), (Bytes{0xA0, 0xA1}));
    EXPECT_EQ(at(12, 4), Bytes(4, 0));
    // Shorter forms are right-aligned in four-byte slots, so field 1's value bytes 0x08 0x00
    // become 00 00 08 00; mask bytes past the length, such as mask1[2] = 0xAA, are left out.
    EXPECT_EQ(at(16, 4), (Bytes{0x00, 0x00, 0x08, 0x00}));
    EXPECT_EQ(at(20, 4), (Bytes{0xA2, 0xA3, 0xA4, 0xA5}));
    EXPECT_EQ(at(24, 4), (Bytes{0x00, 0x00, 0x00, 0x33}));
    EXPECT_EQ(at(28, 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(at(32, 2), (Bytes{0x00, 0x00}));
    EXPECT_EQ(at(34, 2), (Bytes{0xB0, 0xB1}));
    EXPECT_EQ(at(36, 4), Bytes(4, 0));
    EXPECT_EQ(at(40, 4), (Bytes{0x00, 0x00, 0xFF, 0xFF}));
    EXPECT_EQ(at(44, 4), (Bytes{0xB2, 0xB3, 0xB4, 0xB5}));
    EXPECT_EQ(at(48, 4), (Bytes{0x00, 0x00, 0x00, 0x3F}));
    EXPECT_EQ(at(52, 4), Bytes(4, 0));
    // Field 5, three bytes at 2047, gives (3 − 1) << 12 | 0x7FF = 0x27FF, and field 6, length 0 at
    // offset 7, gives 0x0007.
    EXPECT_EQ(at(56, 4), (Bytes{0x27, 0xFF, 0x00, 0x07}));
    EXPECT_EQ(at(60, 12), Bytes(12, 0));
    // value5[3] = 0x54 lies past the three-byte length, so only 0x51 0x52 0x53 are sent; field 6's
    // value stays all zero even though value6[3] is 0x99.
    EXPECT_EQ(at(72, 4), (Bytes{0x00, 0x51, 0x52, 0x53}));
    EXPECT_EQ(at(76, 4), Bytes(4, 0));
    EXPECT_EQ(at(80, 16), Bytes(16, 0));
    // mask5's first three bytes, 0x61 0x00 0x00, are right-aligned into the slot.
    EXPECT_EQ(at(96, 4), (Bytes{0x00, 0x61, 0x00, 0x00}));
    EXPECT_EQ(at(100, 12), Bytes(12, 0));
}

TEST(CaptureFrames, ConfigurationFrameCarriesControlLimitsAndBothBlocks) {
    FerroxRxCaptureConfiguration c{};
    c.port = 2;
    c.limit1 = 0x7FF;
    c.limit2 = 0x123;
    c.flags = 0x003;
    c.setA.length1 = 2;
    c.setA.offset1 = 12;
    c.setB.length3 = 4;
    c.setB.offset3 = 0x456;
    c.setB.value3[0] = 0xDE;
    FerroxFlowControl on{2, 1};
    const auto f = ferrox::captureConfigFrame(c, on, true, 2);
    ASSERT_TRUE(f);
    // The 248 bytes are the header and four 16-bit words up to byte 24, then set A's 112-byte
    // block at 24 and set B's at 136.
    EXPECT_EQ(f->length, 248u);
    expectHeader(*f, 0x8105);
    // With flow control on and true, flags 0x003 give 0x800D; off and false leave 0x000C.
    EXPECT_EQ(be16(*f, 16), 0x800D);
    EXPECT_EQ(be16(*f, 18), 0);
    EXPECT_EQ(be16(*f, 20), 0x7FF);
    EXPECT_EQ(be16(*f, 22), 0x123);
    EXPECT_EQ(be16(*f, 24), 0x100C);          // set A, field 1
    // Set B's field 3, four bytes at 0x456, gives (4 − 1) << 12 | 0x456 = 0x3456 at 136 + 4, and a
    // four-byte value fills its slot, so 0xDE sits at 136 + 24.
    EXPECT_EQ(be16(*f, 136 + 4), 0x3456);     // set B, field 3
    EXPECT_EQ(f->bytes[136 + 24], 0xDE);

    FerroxFlowControl off{2, 0};
    EXPECT_EQ(be16(*ferrox::captureConfigFrame(c, off, false, 1), 16), 0x000C);
    EXPECT_EQ(be16(*ferrox::captureConfigFrame(c, off, false, 1), 14), 0x8005) << "the caller's port decides";

    struct Bad {
        const char* name;
        void (*spoil)(FerroxRxCaptureConfiguration&);
    };
    // A limit above 0x7FF or any field the filter block refuses makes the whole frame refuse.
    // Fields 1 and 2 take up to six bytes, and fields 3 and 5 only four.
    const Bad bad[] = {
        {"limit1 0x800", [](FerroxRxCaptureConfiguration& x) { x.limit1 = 0x800; }},
        {"limit2 0xFFFF", [](FerroxRxCaptureConfiguration& x) { x.limit2 = 0xFFFF; }},
        {"set A field 3 of 5 bytes", [](FerroxRxCaptureConfiguration& x) { x.setA.length3 = 5; }},
        {"set A field 1 of 7 bytes", [](FerroxRxCaptureConfiguration& x) { x.setA.length1 = 7; }},
        {"set B field 6 at 2048", [](FerroxRxCaptureConfiguration& x) { x.setB.offset6 = 2048; }},
        {"set B field 5 of 5 bytes", [](FerroxRxCaptureConfiguration& x) { x.setB.length5 = 5; }},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        FerroxRxCaptureConfiguration spoilt = c;
        b.spoil(spoilt);
        EXPECT_FALSE(ferrox::captureConfigFrame(spoilt, on, true, 2));
    }
}

TEST(CaptureFrames, UdfSelectorsAreMappedIntoTheirBytes) {
    // Selectors 0 to 5 map to themselves, 6 to 8 become 8 to 10, and 9, 10 and 0xFFFF give 0.
    const std::uint8_t mapped[] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 0, 0};
    for (std::uint16_t s = 0; s < std::size(mapped); ++s) {
        SCOPED_TRACE("selector " + std::to_string(s));
        EXPECT_EQ(ferrox::mapUdfSelector(s), mapped[s]);
    }
    EXPECT_EQ(ferrox::mapUdfSelector(0xFFFF), 0);
    FerroxRxCaptureConfiguration c{};
    c.udfSelectorA = 0x11;
    c.udfSelectorB = 0x22;
    c.udfSelectorC = 7;
    c.udfSelectorD = 9;
    const BuiltFrame f = ferrox::udfSelectorFrame(c, 2);
    EXPECT_EQ(f.length, 60u);
    expectHeader(f, 0x8109);
    // A and B go out unchanged at bytes 16 and 18, while C and D pass through mapUdfSelector: C =
    // 7 becomes 9 at byte 17 and D = 9 becomes 0 at byte 19.
    EXPECT_EQ(slice(f, 16, 4), (Bytes{0x11, 9, 0x22, 0}));
}

TEST(PortFrames, CommandBodies) {
    struct Case {
        const char* name;
        BuiltFrame frame;
        std::uint16_t code;
        Bytes body;   // bytes 16 onward; the rest up to 60 is zero
    };
    // Only the low byte of the second PHY-write argument goes out, followed by the value
    // big-endian. In the receive D-trailer the enable adds 0xC000 to the 11-bit value, so 0x100
    // becomes 0xC1 0x00. In the transmit D-trailer, A and C together add 0x5000, and B = 5 counts
    // as on and adds 0x2000.
    const Case cases[] = {
        {"PHY write", ferrox::phyWriteFrame(2, 0x0104, 0x01E0), 0x8120, {0x04, 0x01, 0xE0}},
        {"PHY read", ferrox::phyReadFrame(1, 5), 0x8024, {0x05}},
        {"time stamp", ferrox::timeStampFrame({1, 2, 0x1234}), 0x8011, {0x02, 0x12, 0x34}},
        {"receive D-trailer on", ferrox::rxDTrailerFrame({1, 0x100, 1}), 0x8015, {0xC1, 0x00}},
        {"receive D-trailer off", ferrox::rxDTrailerFrame({2, 0x7FF, 0}), 0x8115, {0x07, 0xFF}},
        {"transmit D-trailer A and C", ferrox::txDTrailerFrame({2, 0x10, 1, 0, 1}), 0x8116, {0x50, 0x10}},
        {"transmit D-trailer B", ferrox::txDTrailerFrame({1, 0x10, 0, 5, 0}), 0x8016, {0x20, 0x10}},
        {"start counters", ferrox::bareCommandFrame(0x800D, 2), 0x810D, {}},
        {"board status", ferrox::bareCommandFrame(0x8080, 1), 0x8080, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.frame.length, 60u);
        expectHeader(c.frame, c.code);
        Bytes body = c.body;
        body.resize(44, 0);
        EXPECT_EQ(slice(c.frame, 16, 44), body);
    }
    // Both replace the top nibble 0x8 of the command code, with 0x4 for the acknowledgement and
    // with 0x6 for the data reply.
    EXPECT_EQ(ferrox::ackCode(0x8124), 0x4124);
    EXPECT_EQ(ferrox::dataReplyCode(0x8124), 0x6124);
}

TEST(PortFrames, MediaTypeRegisterValues) {
    // The low four bits move up five places and the flag adds 0x0400: 0x0F gives 0x01E0 | 0x0400 =
    // 0x05E0, and bit 4 of 0x1F is dropped, so 0x1F also gives 0x01E0.
    EXPECT_EQ(ferrox::mediaRegister4(0x1F, false), 0x01E0);
    EXPECT_EQ(ferrox::mediaRegister4(0x0F, true), 0x05E0);
    EXPECT_EQ(ferrox::mediaRegister4(0x01, false), 0x0020);
    // Media 0 to 3 each have their own word, while 4 to 7 and 255 give 0x1200.
    const std::uint16_t reg0[] = {0x0200, 0x0300, 0x2200, 0x2300, 0x1200, 0x1200, 0x1200, 0x1200};
    for (std::uint8_t media = 0; media < std::size(reg0); ++media) {
        SCOPED_TRACE("media " + std::to_string(media));
        EXPECT_EQ(ferrox::mediaRegister0(media), reg0[media]);
    }
    EXPECT_EQ(ferrox::mediaRegister0(255), 0x1200);
}

Bytes marker() {
    return {0x40, 0x00, 0x01, 0x00};
}

ferrox::FpgaScan scan(const Bytes& file) {
    std::istringstream in(std::string(file.begin(), file.end()));
    // The file's own size is the bound, so the marker search covers the whole file.
    return ferrox::scanFpgaImage(in, file.size());
}

// A source that never ends, like /dev/zero: every read is filled.
class EndlessZeros : public std::streambuf {
protected:
    // Refills the same buffer on every call and never reports end of stream, so only the byte
    // bound can stop a scan.
    int_type underflow() override {
        setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + m_buffer.size());
        return traits_type::to_int_type(m_buffer[0]);
    }

private:
    // Value-initialized, so every byte read is 0x00.
    std::array<char, 4096> m_buffer{};
};

TEST(FpgaImage, ScanFindsTheMarkerAndCountsWholePages) {
    auto build = [](Bytes prefix, std::vector<Bytes> parts) {
        for (const Bytes& p : parts) {
            prefix.insert(prefix.end(), p.begin(), p.end());
        }
        return prefix;
    };
    const Bytes data(256, 0x5A);
    const Bytes ones(256, 0xFF);
    struct Case {
        const char* name;
        Bytes file;
        std::uint64_t start;
        std::uint32_t pages;
    };
    // A page counts only when all 256 bytes are present, and counting stops after the first
    // all-0xFF page, which itself counts. In the false-start case, 0x40 0x00 0x40 breaks one
    // candidate and the marker at 5 puts the data start at 9. In the last case the second marker
    // follows the first and is counted as page data: 4 + 252 = 256 bytes.
    const Case cases[] = {
        {"two pages", build(marker(), {data, data}), 4, 2},
        {"all-0xFF page counted, rest ignored", build(marker(), {data, ones, data, data}), 4, 2},
        {"no marker", build({}, {data, data}), 0, 0},
        {"empty file", {}, 0, 0},
        {"marker at the very end", marker(), 4, 0},
        {"300 bytes: one page", build(marker(), {data, Bytes(44, 1)}), 4, 1},
        {"junk and a false start first", build({0x00, 0x01, 0x00, 0x40, 0x00, 0x40}, {{0x00, 0x01, 0x00}, data}), 9, 1},
        {"second marker is data", build({1, 2}, {marker(), marker(), Bytes(252, 0)}), 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ferrox::FpgaScan s = scan(c.file);
        EXPECT_EQ(s.dataStart, c.start);
        EXPECT_EQ(s.pages, c.pages);
    }
}

TEST(FpgaImage, ScanOfAMarkerPastTheFirstReadChunkAndOfAnOversizedImage) {
    Bytes file(70000, 0x00);
    const Bytes m = marker();
    file.insert(file.end(), m.begin(), m.end());
    file.insert(file.end(), 3 * 256, 0x12);
    // The marker fills bytes 70000 to 70003, so the data starts at 70004.
    EXPECT_EQ(scan(file).dataStart, 70004u);
    EXPECT_EQ(scan(file).pages, 3u);

    // More pages than a begin frame can announce: counting stops just past the limit.
    Bytes huge = marker();
    huge.insert(huge.end(), 3000 * 256, 0x12);
    // Counting stops one page past the limit, which is enough for the begin frame to refuse the
    // image.
    EXPECT_EQ(scan(huge).pages, ferrox::kFpgaMaxPages + 1);
}

TEST(FpgaImage, ScanLooksForTheMarkerOnlyWithinTheGivenBytes) {
    EndlessZeros zeros;
    std::istream endless(&zeros);
    // 1 << 20 bytes of zeros hold no marker, so the scan ends at the bound instead of reading
    // forever.
    const ferrox::FpgaScan s = ferrox::scanFpgaImage(endless, 1 << 20);
    EXPECT_EQ(s.pages, 0u);

    // A marker just past the bound is not found; one ending at it is.
    Bytes file(1000, 0x00);
    const Bytes m = marker();
    file.insert(file.end(), m.begin(), m.end());
    file.insert(file.end(), 256, 0x12);
    std::istringstream before(std::string(file.begin(), file.end()));
    // The marker fills bytes 1000 to 1003, so a bound of 1003 cuts off its last byte while 1004
    // takes it; the page lies past the bound and is still counted.
    EXPECT_EQ(ferrox::scanFpgaImage(before, 1003).pages, 0u);
    std::istringstream at(std::string(file.begin(), file.end()));
    EXPECT_EQ(ferrox::scanFpgaImage(at, 1004).pages, 1u);
}

TEST(FpgaImage, ControlBlockAndDoneFrames) {
    struct Case {
        bool begin;
        std::uint32_t pages;
        std::optional<std::uint16_t> word;
    };
    // Begin sets 0x8000 and the low bits hold pages − 1: 2 pages give 0x8001 and 0x801 give
    // 0x8800. Counts of 0, 0x802 and 0x10001 are refused.
    const Case cases[] = {{true, 2, 0x8001},      {false, 2, 0x0001},    {true, 1, 0x8000},
                          {true, 0x801, 0x8800},  {false, 0x801, 0x0800}, {true, 0, std::nullopt},
                          {true, 0x802, std::nullopt}, {true, 0x10001, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pages) + (c.begin ? " begin" : " end"));
        const auto f = ferrox::fpgaControlFrame(c.begin, c.pages);
        ASSERT_EQ(f.has_value(), c.word.has_value());
        if (f) {
            EXPECT_EQ(f->length, 60u);
            expectHeader(*f, 0x8070);
            EXPECT_EQ(be16(*f, 16), *c.word);
        }
    }
    std::array<std::uint8_t, 256> page{};
    std::iota(page.begin(), page.end(), std::uint8_t{0});
    const BuiltFrame block = ferrox::fpgaBlockFrame(page);
    EXPECT_EQ(block.length, 272u);
    expectHeader(block, 0x8072);
    // Each page byte goes out bit-reversed: 0x01 becomes 0x80, 0x0F becomes 0xF0, and 0xC4 (1100
    // 0100) becomes 0x23 (0010 0011).
    EXPECT_EQ(block.bytes[16 + 0x01], 0x80);
    EXPECT_EQ(block.bytes[16 + 0x0F], 0xF0);
    EXPECT_EQ(block.bytes[16 + 0xC4], 0x23);
    for (int b = 0; b < 256; ++b) {
        // Reversing twice gives back each of the 256 byte values, so bitReverse is its own
        // inverse.
        EXPECT_EQ(ferrox::bitReverse(ferrox::bitReverse(static_cast<std::uint8_t>(b))), b);
    }
    const BuiltFrame done = ferrox::fpgaDoneFrame();
    EXPECT_EQ(done.length, 60u);
    expectHeader(done, 0x8071);
}

}  // namespace
