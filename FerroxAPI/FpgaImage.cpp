#include "FerroxAPI/FpgaImage.h"

#include <algorithm>
#include <array>

namespace ferrox {
namespace {

constexpr std::array<std::uint8_t, 4> kMarker = {0x40, 0x00, 0x01, 0x00};
constexpr std::size_t kChunkBytes = 64 * 1024;

// Reads up to buffer.size() bytes; the count actually read.
std::size_t readSome(std::istream& in, std::span<std::uint8_t> buffer) {
    in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
    return static_cast<std::size_t>(in.gcount());
}

// Position after the first marker, or nothing when the stream has none.
std::optional<std::uint64_t> findMarker(std::istream& in, std::uint64_t maxBytes) {
    // The last four bytes read, starting as bytes that cannot match.
    std::array<std::uint8_t, 4> window = {0xFF, 0xFF, 0xFF, 0xFF};
    std::array<std::uint8_t, kChunkBytes> chunk{};
    std::uint64_t position = 0;
    while (position < maxBytes) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), maxBytes - position));
        const std::size_t n = readSome(in, std::span(chunk).first(want));
        if (n == 0) {
            return std::nullopt;
        }
        for (std::size_t i = 0; i < n; ++i) {
            std::rotate(window.begin(), window.begin() + 1, window.end());
            window[3] = chunk[i];
            if (window == kMarker) {
                // Put the rest of the chunk back by seeking to just after the marker.
                in.clear();
                in.seekg(static_cast<std::streamoff>(position + i + 1));
                return position + i + 1;
            }
        }
        position += n;
    }
    return std::nullopt;
}

}  // namespace

FpgaScan scanFpgaImage(std::istream& in, std::uint64_t maxBytes) {
    FpgaScan scan;
    const auto start = findMarker(in, maxBytes);
    if (!start || !in) {
        return scan;
    }
    scan.dataStart = *start;
    std::array<std::uint8_t, kFpgaPageBytes> page{};
    while (scan.pages <= kFpgaMaxPages && readSome(in, page) == kFpgaPageBytes) {
        ++scan.pages;
        if (std::all_of(page.begin(), page.end(), [](std::uint8_t b) { return b == 0xFF; })) {
            break;
        }
    }
    return scan;
}

std::optional<BuiltFrame> fpgaControlFrame(bool begin, std::uint32_t pages) {
    // The full count is checked: a count that only fits after truncating to
    // 16 bits would announce a different image than the one sent.
    if (pages == 0 || pages > kFpgaMaxPages) {
        return std::nullopt;
    }
    BuiltFrame f;
    buildHeader(f.bytes, code::kFpgaControl);
    auto word = static_cast<std::uint16_t>(pages - 1);
    if (begin) {
        word |= 0x8000;
    }
    writeBe16(f.bytes, 16, word);
    f.length = kShortCommandBytes;
    return f;
}

BuiltFrame fpgaBlockFrame(std::span<const std::uint8_t, kFpgaPageBytes> page) {
    BuiltFrame f;
    buildHeader(f.bytes, code::kFpgaBlock);
    std::transform(page.begin(), page.end(), f.bytes.begin() + 16, bitReverse);
    f.length = kFpgaBlockFrameBytes;
    return f;
}

BuiltFrame fpgaDoneFrame() {
    BuiltFrame f;
    buildHeader(f.bytes, code::kFpgaDone);
    f.length = kShortCommandBytes;
    return f;
}

}  // namespace ferrox
