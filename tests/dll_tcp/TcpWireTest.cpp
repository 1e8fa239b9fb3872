// Request and reply layouts of the box's TCP commands.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dll/TcpWire.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies whatever container a builder or parser returns into a byte vector, so a result compares
// against a Bytes literal and a failure prints both sides as bytes.
template <typename A>
Bytes bytesOf(const A& a) {
    return Bytes(a.begin(), a.end());
}

TEST(TcpWire, RequestLayouts) {
    // Command byte 0x01, box 2, the address 0x00ABCD as three big-endian bytes, then the space
    // byte 0x80.
    EXPECT_EQ(bytesOf(qlink::buildReadWord(2, 0x00ABCD, 0x80)), (Bytes{0x01, 0x02, 0x00, 0xAB, 0xCD, 0x80}));
    // The write adds the value 0x123456 as three big-endian bytes after the address, then the
    // space byte and a final zero byte.
    EXPECT_EQ(bytesOf(qlink::buildWriteWord(1, 0x000010, 0x123456, 0x40)),
              (Bytes{0x02, 0x01, 0x00, 0x00, 0x10, 0x12, 0x34, 0x56, 0x40, 0x00}));
    EXPECT_EQ(bytesOf(qlink::buildClose()), (Bytes{0x05, 0x00}));
    // Each number after the command and box bytes takes four big-endian bytes, and -1 goes out as
    // 0xFF 0xFF 0xFF 0xFF.
    const auto mib = qlink::buildMib(qlink::TcpCommand::ReadMib, 3, 1, 2, 0x01020304, -1, 5);
    EXPECT_EQ(bytesOf(mib), (Bytes{0x03, 0x03, 0, 0, 0, 1, 0, 0, 0, 2, 1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 5}));
}

TEST(TcpWire, TextFramesCarryTheTerminatorOrAreRefused) {
    const auto f = qlink::buildTextFrame(qlink::TcpCommand::ReadFile, "ab");
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)[0], 7);
    EXPECT_EQ((*f)[1], 'a');
    EXPECT_EQ((*f)[2], 'b');
    // Every byte after the text must be zero up to the frame's end, so the terminator and padding
    // are both checked.
    for (std::size_t i = 3; i < f->size(); ++i) {
        ASSERT_EQ((*f)[i], 0) << i;
    }
    EXPECT_TRUE(qlink::buildTextFrame(qlink::TcpCommand::Raw, std::string(126, 'x')));
    // 127 characters would leave no room for the terminator.
    EXPECT_FALSE(qlink::buildTextFrame(qlink::TcpCommand::Raw, std::string(127, 'x')));
    EXPECT_FALSE(qlink::buildTextFrame(qlink::TcpCommand::WriteFile, std::string(400, 'x')));
}

TEST(TcpWire, ReplyParsing) {
    struct Case {
        const char* name;
        Bytes reply;
        bool ok;
        std::uint32_t word;
    };
    // The first byte decides: 0x00 accepts and the next three bytes are the big-endian value,
    // while 0xFF refuses whatever follows.
    const Case cases[] = {
        {"value", {0x00, 0x12, 0x34, 0x56}, true, 0x123456},
        {"refused", {0xFF, 0x00, 0x00, 0x00}, false, 0},
        {"short reply is never a value", {0x00, 0x12, 0x34}, false, 0},
        {"space 0 reply of 8", {0x00, 0xAB, 0xCD, 0xEF, 0, 0, 0, 0}, true, 0xABCDEF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto w = qlink::parseReadWordReply(c.reply);
        ASSERT_EQ(w.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(*w, c.word);
        }
    }
    // Space 0 expects an 8-byte reply and space 0x40 a 4-byte one; the parser takes the value from
    // bytes 1 to 3 of either.
    EXPECT_EQ(qlink::readWordReplyBytes(0), 8u);
    EXPECT_EQ(qlink::readWordReplyBytes(0x40), 4u);
    EXPECT_TRUE(qlink::statusAccepted(Bytes{0x00, 0x00}));
    EXPECT_FALSE(qlink::statusAccepted(Bytes{0xFF, 0x00}));
    EXPECT_FALSE(qlink::statusAccepted(Bytes{0x00}));
    // Status byte, then a signed four-byte big-endian value: 0xFFFFFFFE reads as -2.
    EXPECT_EQ(qlink::parseMibReadReply(Bytes{0, 0xFF, 0xFF, 0xFF, 0xFE, 0}), -2);
    EXPECT_FALSE(qlink::parseMibReadReply(Bytes{0xFF, 0, 0, 0, 1, 0}));
}

TEST(TcpWire, FileBlocks) {
    Bytes data(127, 0x5A);
    const auto block = qlink::buildFileBlock(data);
    ASSERT_TRUE(block);
    EXPECT_EQ((*block)[0], 127);
    const auto back = qlink::parseFileBlock(*block);
    ASSERT_TRUE(back);
    EXPECT_EQ(Bytes(back->begin(), back->end()), data);
    // A block's data must fit a length byte of at most 127, so 128 bytes are refused.
    EXPECT_FALSE(qlink::buildFileBlock(Bytes(128, 1)));

    qlink::TcpFrame bad{};
    bad[0] = 128;  // a length byte above 127 would read past the frame's data
    EXPECT_FALSE(qlink::parseFileBlock(bad));
    bad[0] = 0;
    EXPECT_TRUE(qlink::parseFileBlock(bad));
    // Refused although its length byte is 0, because the span is shorter than a whole frame.
    EXPECT_FALSE(qlink::parseFileBlock(std::span(bad).first(100)));
}

}  // namespace
