/*
 * Builds the byte images of a transmit stream: a 60-byte header frame carrying the count minus
 * one, and one or two data frames. Each data frame packs the packet's flags, length, gap and bytes
 * behind a common header. The packet bytes start at offset 32 in the first data frame and at
 * offset 20 in the second. Each frame's length covers its header plus its payload.
 */
#include "FerroxAPI/TxFrames.h"

#include <algorithm>

namespace ferrox {
namespace {

constexpr std::size_t kDataFieldsEnd = 32;    // packet bytes start here in the first data frame
constexpr std::size_t kSecondDataStart = 20;  // and here in the second

// Each record index takes two consecutive words, one for each part. Index 1 gives 0 and 1, and
// index 3 gives 4 and 5. Bit 0x4000 is added when flag 0x80 is clear.
std::uint16_t indexWord(std::uint32_t index, std::uint32_t flags, std::uint32_t part) {
    std::uint32_t word = 2u * index - 2u + part;
    if ((flags & 0x80u) == 0) {
        word += 0x4000u;
    }
    return static_cast<std::uint16_t>(word);   // wraps in 16 bits as the tester expects
}

}  // namespace

std::uint32_t txGapWord(std::int32_t gapBitTimes) {
    // The tester's minimum is 12 bit times (word 0). A smaller or negative gap
    // is clamped there instead of wrapping into a gap of hours; 64 bits keep
    // the rounding of the largest gaps from wrapping too.
    if (gapBitTimes <= 12) {
        return 0;
    }
    // Rounds up to a multiple of 4 bit times, then subtracts 3. Example: 100 gives 103/4 = 25,
    // minus 3 = 22; 13 gives 16/4 = 4, minus 3 = 1.
    const std::int64_t word = (static_cast<std::int64_t>(gapBitTimes) + 3) / 4 - 3;
    return static_cast<std::uint32_t>(std::min<std::int64_t>(word, kTxGapWordMax));
}

BuiltFrame txStreamHeaderFrame(const FerroxTxPkt& pkt) {
    BuiltFrame f;
    buildHeader(f.bytes, portCode(code::kTxStreamHeader, static_cast<int>(pkt.port)));
    // A count of 0 is written as 0, the same as a count of 1, rather than wrapping.
    writeBe32(f.bytes, 16, pkt.count == 0 ? 0u : pkt.count - 1u);
    f.bytes[29] = 0x0F;
    f.bytes[30] = 0x07;
    f.bytes[31] = 0xFF;
    f.length = kShortCommandBytes;
    return f;
}

std::optional<std::vector<BuiltFrame>> txDataFrames(const FerroxTxPkt& pkt) {
    const std::uint32_t length = pkt.length;
    if (length < kTxMinLength || length > kTxMaxLength) {
        return std::nullopt;
    }
    const std::uint16_t dataCode = portCode(code::kTxPacketData, static_cast<int>(pkt.port));
    const std::uint32_t flags = pkt.flags;
    // Example: a length of 1500 takes two frames, with 1012 bytes in the first and 488 in the
    // second, whose length is 20 + 488 = 508.
    std::vector<BuiltFrame> frames(length <= kTxOneFrameMaxLength ? 1 : 2);

    BuiltFrame& first = frames[0];
    buildHeader(first.bytes, dataCode);
    writeBe16(first.bytes, 16, indexWord(pkt.index, flags, 0));
    std::uint8_t b20 = 0;
    if ((flags & 0x01u) != 0) b20 |= 0x80;
    if ((flags & 0x02u) != 0) b20 |= 0x40;
    if ((flags & 0x04u) != 0) b20 |= 0x20;
    if ((flags & 0x20u) != 0) b20 |= 0x10;
    first.bytes[20] = b20;
    // highValue is halved into the upper nibble and saturates at 15 above 30: 10 gives 5, 31 gives
    // 15. lowNibble is added as it is.
    const std::uint32_t high = pkt.highValue > 30 ? 15u : pkt.highValue / 2u;
    first.bytes[21] = static_cast<std::uint8_t>((high << 4) + pkt.lowNibble);
    std::uint16_t lengthWord = static_cast<std::uint16_t>(length);
    // Either flag 0x08 or 0x10 sets the top bit. The length, at most 2032, stays in the low bits.
    if ((flags & 0x18u) != 0) lengthWord |= 0x8000;
    if (pkt.lengthFlag != 0) lengthWord |= 0x4000;
    writeBe16(first.bytes, 22, lengthWord);
    std::uint32_t gapWord = txGapWord(pkt.gap);
    // Flag 0x10 also sets bit 29, which the clamp to kTxGapWordMax keeps clear of the gap value.
    if ((flags & 0x10u) != 0) gapWord |= 0x20000000u;
    writeBe32(first.bytes, 24, gapWord);

    const std::size_t inFirst = std::min<std::size_t>(length, kTxOneFrameMaxLength);
    std::copy_n(pkt.packet, inFirst, first.bytes.begin() + kDataFieldsEnd);
    // Example: a 48-byte packet gives a first frame of 32 + 48 = 80 bytes.
    first.length = kDataFieldsEnd + inFirst;
    if (frames.size() == 2) {
        BuiltFrame& second = frames[1];
        buildHeader(second.bytes, dataCode);
        writeBe16(second.bytes, 16, indexWord(pkt.index, flags, 1));
        const std::size_t rest = length - kTxOneFrameMaxLength;
        std::copy_n(pkt.packet + kTxOneFrameMaxLength, rest, second.bytes.begin() + kSecondDataStart);
        second.length = kSecondDataStart + rest;   // length - 992
    }
    return frames;
}

}  // namespace ferrox
