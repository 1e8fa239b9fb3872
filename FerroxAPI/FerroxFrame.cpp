/*
 * Reads and writes big-endian fields in tester frames and stamps the fixed 16-byte command header.
 * Every reader and writer tests the span length first and fails quietly: readers return an empty
 * optional and writers do nothing.
 */
#include "FerroxAPI/FerroxFrame.h"

#include <algorithm>

namespace ferrox {

std::optional<std::uint16_t> readBe16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    // The test is offset > size first, then size - offset < 2, so the subtraction never wraps. For
    // example, offset 9 on a 10-byte span leaves 1 byte and gives nothing.
    if (offset > bytes.size() || bytes.size() - offset < 2) {
        return std::nullopt;
    }
    // Bytes promote to int before the shift, so 0xFF, 0xAC gives 0xFFAC with no overflow.
    return static_cast<std::uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

std::optional<std::uint32_t> readBe32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 4) {
        return std::nullopt;
    }
    return (std::uint32_t{bytes[offset]} << 24) | (std::uint32_t{bytes[offset + 1]} << 16) |
           (std::uint32_t{bytes[offset + 2]} << 8) | std::uint32_t{bytes[offset + 3]};
}

void writeBe16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
    if (offset > bytes.size() || bytes.size() - offset < 2) {
        return;
    }
    bytes[offset] = static_cast<std::uint8_t>(value >> 8);
    bytes[offset + 1] = static_cast<std::uint8_t>(value);
}

void writeBe32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
    if (offset > bytes.size() || bytes.size() - offset < 4) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        // i = 0 writes bits 24-31 and i = 3 writes bits 0-7, so 0x01020304 becomes 01 02 03 04.
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

void buildHeader(std::span<std::uint8_t> frame, std::uint16_t code) {
    // A span shorter than 16 bytes is left untouched, so no partial header is ever written.
    if (frame.size() < kHeaderBytes) {
        return;
    }
    std::fill_n(frame.begin(), 6, std::uint8_t{0xFF});
    std::fill_n(frame.begin() + 6, 6, std::uint8_t{0x11});
    writeBe16(frame, 12, kEtherTypeTester);
    writeBe16(frame, 14, code);
}

std::optional<std::uint16_t> etherTypeOf(std::span<const std::uint8_t> frame) {
    return readBe16(frame, 12);
}

std::optional<std::uint16_t> codeOf(std::span<const std::uint8_t> frame) {
    return readBe16(frame, 14);
}

}  // namespace ferrox
