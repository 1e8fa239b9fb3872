/*
 * Checks how the link encodes outgoing requests and decodes replies. Each outgoing word takes
 * framedWordBytes(fsDelay) bytes, with its 3-byte payload at a fixed offset. A read, a write or a
 * poll block appends words and adds 3 expected answer bytes for each word. The setup block is raw
 * bytes that expect no answer. The buffer has a fixed size, and an append that does not fit is
 * refused as a whole. Reply tags, sample bytes, port numbers and hex text are each checked against
 * a table of cases.
 */
#include "Dll/LinkProtocol.h"
#include "Dll/HexText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

namespace {

using qlink::OutBuffer;
using Bytes = std::vector<std::uint8_t>;

// The transfer payload (3 bytes) of every framed word in the buffer.
std::vector<Bytes> wordsOf(const OutBuffer& out, int fsDelay) {
    std::vector<Bytes> words;
    // The payload offset is 10 bytes at fsDelay 0 and 14 at fsDelay 1. That matches the first-word
    // tables below, where 0x00 0x12 0x4A sits at those offsets.
    const std::size_t step = qlink::framedWordBytes(fsDelay);
    const std::size_t payload = 4 + 4 * static_cast<std::size_t>(fsDelay) + 3 + 3;
    // The loop stops at the last whole word, so a partial word is never read.
    for (std::size_t at = 0; at + step <= out.fill; at += step) {
        words.push_back({out.bytes[at + payload], out.bytes[at + payload + 1], out.bytes[at + payload + 2]});
    }
    return words;
}

Bytes bytesOf(const OutBuffer& out) { return Bytes(out.bytes.begin(), out.bytes.begin() + out.fill); }

// One read (2 words) plus a 50-byte poll block (16 words) gives 18 words. That is 18 × 20 = 360
// bytes at fsDelay 0, and 18 × 3 = 54 expected answer bytes.
TEST(LinkProtocol, SingleReadFramingExactBytes) {
    struct Case {
        int fsDelay;
        Bytes firstWord;  // the whole framed first word
    };
    const Case cases[] = {
        {0, {0x10, 0, 0, 0, 0x80, 0xF7, 0xFB, 0x30, 0x02, 0x00, 0x00, 0x12, 0x4A, 0x80, 0xFF, 0xFB, 0x10, 0, 0, 0}},
        {1, {0x10, 0, 0, 0, 0x10, 0, 0, 0, 0x80, 0xF7, 0xFB, 0x30, 0x02, 0x00, 0x00, 0x12, 0x4A, 0x80, 0xFF, 0xFB,
             0x10, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fsDelay);
        OutBuffer out;
        qlink::PollCounter counter{0};
        ASSERT_TRUE(qlink::appendRead(out, 0x001234, qlink::kSpaceX, 2, c.fsDelay));
        ASSERT_TRUE(qlink::appendPollBlock(out, 50, counter, c.fsDelay));
        EXPECT_EQ(out.fill, 18 * qlink::framedWordBytes(c.fsDelay));
        EXPECT_EQ(out.expected, 54u);
        const Bytes all = bytesOf(out);
        EXPECT_EQ(Bytes(all.begin(), all.begin() + static_cast<long>(c.firstWord.size())), c.firstWord);
        const auto words = wordsOf(out, c.fsDelay);
        ASSERT_EQ(words.size(), 18u);
        EXPECT_EQ(words[0], (Bytes{0x00, 0x12, 0x4A}));
        EXPECT_EQ(words[1], (Bytes{0x34, 0x00, 0x4C}));
        // The poll counter in words 2 to 17 runs from 1 to 16 (0x10), one step per poll.
        EXPECT_EQ(words[2], (Bytes{0x00, 0x01, 0xE0}));   // counter incremented before each poll
        EXPECT_EQ(words[17], (Bytes{0x00, 0x10, 0xE0}));
    }
}

TEST(LinkProtocol, SingleReadAtFsDelayZeroIs360Bytes) {
    OutBuffer out;
    qlink::PollCounter counter{0};
    qlink::appendRead(out, 0, qlink::kSpaceP, 0, 0);
    qlink::appendPollBlock(out, 50, counter, 0);
    EXPECT_EQ(out.fill, 360u);
    EXPECT_EQ(out.expected, 54u);
}

// A write is three words and expects 9 answer bytes.
TEST(LinkProtocol, WriteWords) {
    OutBuffer out;
    ASSERT_TRUE(qlink::appendWrite(out, 0x000010, 0xABCDEF, qlink::kSpaceY, 3, 0));
    const auto words = wordsOf(out, 0);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0], (Bytes{0x00, 0x00, 0x82}));
    EXPECT_EQ(words[1], (Bytes{0x10, 0xEF, 0x04}));
    EXPECT_EQ(words[2], (Bytes{0xAB, 0xCD, 0x66}));
    EXPECT_EQ(out.expected, 9u);
}

// A poll block has byteCount / 3 words, rounded down: 15 gives 5, 50 gives 16, 150 gives 50 and 2
// gives 0. A count of zero or less gives 100 words.
TEST(LinkProtocol, PollBlockCounts) {
    const struct {
        int byteCount;
        std::size_t words;
    } cases[] = {{0, 100}, {-5, 100}, {15, 5}, {50, 16}, {150, 50}, {2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byteCount);
        OutBuffer out;
        qlink::PollCounter counter{0xFFFF};
        ASSERT_TRUE(qlink::appendPollBlock(out, c.byteCount, counter, 0));
        EXPECT_EQ(out.expected, 3 * c.words);
        if (c.words > 0) {
            EXPECT_EQ(wordsOf(out, 0)[0], (Bytes{0x00, 0x00, 0xE0}));  // only the low 16 bits go out
        }
    }
}

// The setup block is 9 unframed bytes and expects no answer.
TEST(LinkProtocol, SetupBlock) {
    OutBuffer out;
    ASSERT_TRUE(qlink::appendSetupBlock(out, 10));
    EXPECT_EQ(bytesOf(out), (Bytes{0x86, 0x0A, 0x00, 0x80, 0xFF, 0xFB, 0x82, 0xFF, 0xFF}));
    EXPECT_EQ(out.expected, 0u);
}

// The batch is 1152 words. That is 23040 bytes at fsDelay 0 (20 per word) and 27648 at fsDelay 1
// (24 per word), and both fit. At fsDelay 2 the batch overflows.
TEST(LinkProtocol, LargestBatchFitsAndOverflowIsRefusedWhole) {
    // 32 repetitions of two-address reads: read, 16 polls, read, 16 polls.
    for (int fs : {0, 1, 2}) {
        SCOPED_TRACE(fs);
        OutBuffer out;
        qlink::PollCounter counter{0};
        for (int rep = 0; rep < 32; ++rep) {
            qlink::appendRead(out, 0x100, qlink::kSpaceX, 0, fs);
            qlink::appendPollBlock(out, 50, counter, fs);
            qlink::appendRead(out, 0x200, qlink::kSpaceY, 0, fs);
            qlink::appendPollBlock(out, 50, counter, fs);
        }
        if (fs == 0) {
            EXPECT_FALSE(out.overflow);
            EXPECT_EQ(out.fill, 23040u);
        } else if (fs == 1) {
            EXPECT_FALSE(out.overflow);
            EXPECT_EQ(out.fill, 27648u);
        } else {
            EXPECT_TRUE(out.overflow);
            EXPECT_LE(out.fill, qlink::kOutBufferSize);
            // After an overflow, the fill and the expected answer count both describe whole words
            // only.
            EXPECT_EQ(out.fill % qlink::framedWordBytes(fs), 0u);  // never half a word
            EXPECT_EQ(out.expected, 3 * (out.fill / qlink::framedWordBytes(fs)));
        }
    }
}

TEST(LinkProtocol, DecodeReplyTags) {
    using qlink::ReplyKind;
    const struct {
        std::uint8_t tag;
        ReplyKind kind;
        int port;
    } cases[] = {
        {0x3A, ReplyKind::ReadHigh, 1}, {0x9C, ReplyKind::ReadLow, 0},   {0xE0, ReplyKind::Undefined, 3},
        {0x1E, ReplyKind::Sample, 0},   {0x7E, ReplyKind::Sample, 3},    {0x12, ReplyKind::WriteAck, 0},
        {0x93, ReplyKind::WriteAck, 0}, {0x1B, ReplyKind::ReadHigh, 0},  {0x00, ReplyKind::Nothing, 0},
        {0x05, ReplyKind::Undefined, 0}, {0x9E, ReplyKind::Undefined, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tag));
        // Each tag fixes a reply kind and a port. 0x00 means nothing was sent, and some tags
        // decode as Undefined.
        const auto w = qlink::decodeWord(1, 2, c.tag);
        EXPECT_EQ(w.kind, c.kind);
        EXPECT_EQ(w.port, c.port);
    }
}

TEST(LinkProtocol, SampleCoordinates) {
    // An x byte is read as a signed offset from the centre 128: 0x7F gives 255 and 0x80 gives 0.
    // The y offset is subtracted, so 0x10 gives 112 and 0xF0 (-16) gives 144.
    EXPECT_EQ(qlink::sampleX(0x00), 128);
    EXPECT_EQ(qlink::sampleX(0x7F), 255);
    EXPECT_EQ(qlink::sampleX(0x80), 0);
    EXPECT_EQ(qlink::sampleY(0x00), 128);
    EXPECT_EQ(qlink::sampleY(0x10), 112);  // positive y is drawn above the centre
    EXPECT_EQ(qlink::sampleY(0xF0), 144);
}

TEST(LinkProtocol, WirePortMapping) {
    // Ports 2 to 4 map to wire ports 1 to 3. Port 1 and anything out of range (5, -1, 24) map to
    // 0.
    const int cases[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 0}, {-1, 0}, {24, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(qlink::wirePortOf(c[0]), c[1]) << c[0];
    }
}

// The one hex-text parser, in the three forms the library reads: bare
// digits (MIB words, sample logs), a "%x"-like address, a whole 32-bit value.
TEST(HexText, EveryFormTakesWhatItShouldAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> bare;    // hexValue
        std::optional<std::uint32_t> hex24;   // parseHex24
        std::optional<std::uint32_t> hex32;   // parseHex32
    };
    const std::optional<std::uint32_t> none;
    const Case cases[] = {
        {"", none, none, none},
        {"0", 0u, 0u, 0u},
        {"aB", 0xABu, 0xABu, 0xABu},
        {"FFFFFFFF", 0xFFFFFFFFu, 0xFFFFFFu, 0xFFFFFFFFu},
        {"100000000", none, 0u, none},                 // past 32 bits
        {"000000000001", 1u, 1u, 1u},                  // leading zeros count for nothing
        {"fff1234", 0xFFF1234u, 0xFF1234u, 0xFFF1234u},  // an address keeps its low 24 bits
        {"  0x1234", none, 0x1234u, 0x1234u},
        {"0X1f", none, 0x1Fu, 0x1Fu},
        {"0x", none, 0u, none},                        // "%x" reads the 0 and stops
        {"0xg", none, 0u, none},
        {" 12 ", none, 0x12u, 0x12u},
        {"12 3", none, 0x12u, none},                   // an address stops at the blank
        {"12g", none, 0x12u, none},
        {"-1", none, none, none},
        {"+1", none, none, none},
        {"g", none, none, none},
        {"\t7", none, 7u, 7u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(qlink::hexValue(c.text), c.bare);
        // v is preset, so a parse that reports success without storing a value would show up as
        // 0xDEAD.
        std::uint32_t v = 0xDEAD;
        EXPECT_EQ(qlink::parseHex24(c.text, v) ? std::optional(v) : none, c.hex24);
        v = 0xDEAD;
        EXPECT_EQ(qlink::parseHex32(c.text, v) ? std::optional(v) : none, c.hex32);
    }
    std::uint32_t v = 0;
    // A null text is refused by both the 24-bit and the 32-bit parser.
    EXPECT_FALSE(qlink::parseHex24(nullptr, v));
    EXPECT_FALSE(qlink::parseHex32(nullptr, v));
    // Only the characters of the view are read: a digit just past it counts for nothing.
    EXPECT_EQ(qlink::hexValue(std::string_view("12x", 2)), 0x12u);
    // hexDigitRun counts the leading hex digits: "aF9" gives 3, and the blank ends the run.
    EXPECT_EQ(qlink::hexDigitRun("aF9 z"), 3u);
}

}  // namespace
