#pragma once
// The box's TCP request and reply layouts.
//
// Pure functions over bytes: builders fill fixed-size requests, parsers check
// the length they are given before they read a field. Multi-byte fields are
// most significant byte first; byte 0 of a request is the command code, byte 0
// of a reply a status byte (0xFF: refused).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qlink {

enum class TcpCommand : std::uint8_t {
    ReadWord = 1,
    WriteWord = 2,
    ReadMib = 3,
    WriteMib = 4,
    Close = 5,
    Raw = 6,
    ReadFile = 7,
    WriteFile = 8,
};

constexpr std::uint8_t kTcpStatusRefused = 0xFF;
constexpr std::size_t kTcpFrameBytes = 128;     // commands 6, 7, 8 and file blocks
constexpr std::size_t kTcpMaxTextBytes = 126;   // text plus terminator fill bytes 1-127
constexpr std::size_t kFileBlockMaxData = 127;  // a block with fewer is the last
constexpr std::size_t kTcpShortReplyBytes = 2;  // write, MIB write, close, raw, file answers
constexpr std::size_t kMibReplyBytes = 6;

using ReadWordRequest = std::array<std::uint8_t, 6>;
using WriteWordRequest = std::array<std::uint8_t, 10>;
using MibRequest = std::array<std::uint8_t, 22>;
using CloseRequest = std::array<std::uint8_t, 2>;
using TcpFrame = std::array<std::uint8_t, kTcpFrameBytes>;
using ShortReply = std::array<std::uint8_t, kTcpShortReplyBytes>;

// The answer that acknowledges one file block.
constexpr ShortReply kFileBlockAck{0x00, 0xFF};

// The port byte carries the caller's line port as given (low 8 bits).
ReadWordRequest buildReadWord(int port, std::uint32_t address, int space);
WriteWordRequest buildWriteWord(int port, std::uint32_t address, std::uint32_t value, int space);
// fifth is the interval ("extra") for reads and the value for writes.
MibRequest buildMib(TcpCommand command, int port, std::int32_t group, std::int32_t table, std::int32_t index,
                    std::int32_t param, std::int32_t fifth);
CloseRequest buildClose();
// Commands 6, 7 and 8: the text with its terminator, zero padding. Empty when
// the text does not fit the frame (more than kTcpMaxTextBytes characters).
std::optional<TcpFrame> buildTextFrame(TcpCommand command, std::string_view text);
// One file block of up to kFileBlockMaxData bytes; empty when data is longer.
std::optional<TcpFrame> buildFileBlock(std::span<const std::uint8_t> data);

// A read of space 0 is answered with 8 bytes, any other space with 4.
std::size_t readWordReplyBytes(int space);
// The word of a read reply; empty when the reply is short or refused.
std::optional<std::uint32_t> parseReadWordReply(std::span<const std::uint8_t> reply);
// The value of a MIB read reply; empty when short or refused.
std::optional<std::int32_t> parseMibReadReply(std::span<const std::uint8_t> reply);
// True when a 2-byte status reply is there and not refused.
bool statusAccepted(std::span<const std::uint8_t> reply);
// The data of one received file block; empty when the block is shorter than a
// frame or its length byte is above kFileBlockMaxData.
std::optional<std::span<const std::uint8_t>> parseFileBlock(std::span<const std::uint8_t> block);

}  // namespace qlink
