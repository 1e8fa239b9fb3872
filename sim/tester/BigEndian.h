/*
 * Reads and writes big-endian fields in a byte span at a byte offset, most significant byte first;
 * for example, bytes 0x12 0x34 give be16 0x1234.
 */
#pragma once
// The tester's frame fields are big-endian: read and written in place.

#include <cstddef>
#include <cstdint>
#include <span>

namespace fxsim {

// Callers keep at plus the field width within b, since span indexing does not check it.
inline std::uint16_t be16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

inline std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}

inline void putBe16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

inline void putBe64(std::span<std::uint8_t> b, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (56 - 8 * i));
    }
}

}  // namespace fxsim
