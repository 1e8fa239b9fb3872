#pragma once
// FPGA image files and the frames that carry them to the tester.
//
// The configuration data begins right after the first 40 00 01 00 in the
// file and goes in whole pages of 256 bytes; counting stops after the first
// page that is all 0xFF, which is still sent. Each byte goes bit-reversed.
// Pure functions; the scan reads any std::istream.

#include "FerroxAPI/TxFrames.h"

#include <cstdint>
#include <istream>
#include <optional>
#include <span>

namespace ferrox {

namespace code {
constexpr std::uint16_t kFpgaControl = 0x8070;   // begin (bit 15 set) and end
constexpr std::uint16_t kFpgaDone = 0x8071;
constexpr std::uint16_t kFpgaBlock = 0x8072;
}  // namespace code

constexpr std::size_t kFpgaPageBytes = 256;
constexpr std::size_t kFpgaBlockFrameBytes = 16 + kFpgaPageBytes;
constexpr std::uint32_t kFpgaMaxPages = 0x801;   // the page count - 1 sent may be at most 0x800

struct FpgaScan {
    std::uint64_t dataStart = 0;   // byte position after the marker
    std::uint32_t pages = 0;       // 0 when the file has no marker
};

// Finds the marker among the first maxBytes bytes of the stream (a source
// that never ends cannot hold the scan) and counts the pages after it; stops
// counting past kFpgaMaxPages + 1, since more can never be sent.
FpgaScan scanFpgaImage(std::istream& in, std::uint64_t maxBytes);

constexpr std::uint8_t bitReverse(std::uint8_t b) {
    b = static_cast<std::uint8_t>(((b & 0xF0) >> 4) | ((b & 0x0F) << 4));
    b = static_cast<std::uint8_t>(((b & 0xCC) >> 2) | ((b & 0x33) << 2));
    return static_cast<std::uint8_t>(((b & 0xAA) >> 1) | ((b & 0x55) << 1));
}

// Frame 0x8070 with the page count - 1 in bytes 16-17, bit 15 set for the
// begin frame; nothing for a page count of 0 or over kFpgaMaxPages.
std::optional<BuiltFrame> fpgaControlFrame(bool begin, std::uint32_t pages);
// Frame 0x8072 carrying one page, bit-reversed, 272 bytes.
BuiltFrame fpgaBlockFrame(std::span<const std::uint8_t, kFpgaPageBytes> page);
// Frame 0x8071, 60 bytes.
BuiltFrame fpgaDoneFrame();

}  // namespace ferrox
