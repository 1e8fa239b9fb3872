/*
 * Fills the box's fixed-size request arrays and reads its replies, writing multi-byte fields most
 * significant byte first. Each parser checks the length it is given before reading a field, and
 * treats a first byte of 0xFF as a refusal by returning empty.
 */
#include "Dll/TcpWire.h"

#include <algorithm>

namespace qlink {
namespace {

// Writes the value's two's-complement bits, so -1 becomes FF FF FF FF; `out` needs four bytes.
void putBe32(std::span<std::uint8_t> out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    out[0] = static_cast<std::uint8_t>(u >> 24);
    out[1] = static_cast<std::uint8_t>(u >> 16);
    out[2] = static_cast<std::uint8_t>(u >> 8);
    out[3] = static_cast<std::uint8_t>(u);
}

// Only the low 24 bits are sent: 0x01ABCDEF is written as AB CD EF.
void putBe24(std::span<std::uint8_t> out, std::uint32_t v) {
    out[0] = static_cast<std::uint8_t>(v >> 16);
    out[1] = static_cast<std::uint8_t>(v >> 8);
    out[2] = static_cast<std::uint8_t>(v);
}

}  // namespace

// The port is cast to a byte, so port 258 is sent as 2.
ReadWordRequest buildReadWord(int port, std::uint32_t address, int space) {
    ReadWordRequest r{};
    r[0] = static_cast<std::uint8_t>(TcpCommand::ReadWord);
    r[1] = static_cast<std::uint8_t>(port);
    putBe24(std::span(r).subspan(2, 3), address);
    r[5] = static_cast<std::uint8_t>(space);
    return r;
}

// The value is also cut to 24 bits, and byte 9 stays at its zero fill.
WriteWordRequest buildWriteWord(int port, std::uint32_t address, std::uint32_t value, int space) {
    WriteWordRequest r{};
    r[0] = static_cast<std::uint8_t>(TcpCommand::WriteWord);
    r[1] = static_cast<std::uint8_t>(port);
    putBe24(std::span(r).subspan(2, 3), address);
    putBe24(std::span(r).subspan(5, 3), value);
    r[8] = static_cast<std::uint8_t>(space);
    return r;
}

// The five fields land at offsets 2, 6, 10, 14 and 18, which fills all 22 bytes.
MibRequest buildMib(TcpCommand command, int port, std::int32_t group, std::int32_t table, std::int32_t index,
                    std::int32_t param, std::int32_t fifth) {
    MibRequest r{};
    r[0] = static_cast<std::uint8_t>(command);
    r[1] = static_cast<std::uint8_t>(port);
    const std::int32_t fields[] = {group, table, index, param, fifth};
    for (std::size_t i = 0; i < 5; ++i) {
        putBe32(std::span(r).subspan(2 + 4 * i, 4), fields[i]);
    }
    return r;
}

CloseRequest buildClose() {
    return {static_cast<std::uint8_t>(TcpCommand::Close), 0};
}

// The zero-filled frame supplies the terminator and padding; at 126 characters, byte 127 is still
// zero.
std::optional<TcpFrame> buildTextFrame(TcpCommand command, std::string_view text) {
    if (text.size() > kTcpMaxTextBytes) {
        return std::nullopt;
    }
    TcpFrame f{};
    f[0] = static_cast<std::uint8_t>(command);
    std::copy(text.begin(), text.end(), f.begin() + 1);
    return f;
}

std::optional<TcpFrame> buildFileBlock(std::span<const std::uint8_t> data) {
    if (data.size() > kFileBlockMaxData) {
        return std::nullopt;
    }
    TcpFrame f{};
    f[0] = static_cast<std::uint8_t>(data.size());
    std::copy(data.begin(), data.end(), f.begin() + 1);
    return f;
}

std::size_t readWordReplyBytes(int space) {
    return space == 0 ? 8 : 4;
}

// Only bytes 1 to 3 form the word; the extra bytes of an 8-byte space-0 reply are not read.
std::optional<std::uint32_t> parseReadWordReply(std::span<const std::uint8_t> reply) {
    if (reply.size() < 4 || reply[0] == kTcpStatusRefused) {
        return std::nullopt;
    }
    return (std::uint32_t{reply[1]} << 16) | (std::uint32_t{reply[2]} << 8) | reply[3];
}

std::optional<std::int32_t> parseMibReadReply(std::span<const std::uint8_t> reply) {
    if (reply.size() < kMibReplyBytes || reply[0] == kTcpStatusRefused) {
        return std::nullopt;
    }
    // Bytes FF FF FF FE after the status come out as -2.
    const std::uint32_t v = (std::uint32_t{reply[1]} << 24) | (std::uint32_t{reply[2]} << 16) |
                            (std::uint32_t{reply[3]} << 8) | reply[4];
    return static_cast<std::int32_t>(v);
}

bool statusAccepted(std::span<const std::uint8_t> reply) {
    return reply.size() >= kTcpShortReplyBytes && reply[0] != kTcpStatusRefused;
}

std::optional<std::span<const std::uint8_t>> parseFileBlock(std::span<const std::uint8_t> block) {
    if (block.size() < kTcpFrameBytes || block[0] > kFileBlockMaxData) {
        return std::nullopt;
    }
    // A length byte of at most 127 and a block of at least 128 bytes keep this subspan inside the
    // block.
    return block.subspan(1, block[0]);
}

}  // namespace qlink
