/*
 * Turns per-tone hex texts into PlotDataFile points. Each writer walks a fixed count of entries,
 * takes each entry with hexEntry at a fixed 1-based start and stride, and maps it to x = 8(j+1)
 * or, for segments, to a running tone number. Each writer has its own no-value marker, which
 * becomes a gap or 0.
 */
#include "UI/workbench/mib/PerToneData.h"

#include "UI/core/base/Conversions.h"
#include "UI/core/base/DeskError.h"

namespace qdesk {
namespace {

// Entry j is plotted at tone 8(j+1), e.g. entry 0 at 8 and entry 511 at 4096.
double x8(int j) {
    return static_cast<double>((j + 1) * 8);
}

}  // namespace

// A first of 0, or a field ending past the text, throws. E.g. the last linear entry (j = 511)
// starts at 3069 and needs a text of 3072 characters.
std::uint32_t hexEntry(std::string_view text, std::size_t first, std::size_t width) {
    if (first == 0 || first - 1 + width > text.size()) {
        throw DeskError(ErrorNumber::TypeMismatch);
    }
    // A fixed-width field holds digits only; a blank in it is not a value.
    const std::string_view field = text.substr(first - 1, width);
    if (field.find_first_of(" \t") != std::string_view::npos) {
        throw DeskError(ErrorNumber::TypeMismatch);
    }
    return static_cast<std::uint32_t>(HexToLong(field));
}

std::uint32_t hexWhole(std::string_view text) {
    return static_cast<std::uint32_t>(HexToLong(text));
}

// Entries are 16-bit two's complement: above 8000 hex, 65536 is subtracted. E.g. FFFF gives -1,
// and with scale 32768 the point is -1/1024.
void writeLinearPoints(PlotDataFile& file, std::string_view parts, double scale) {
    for (int j = 0; j < kToneEntries; ++j) {
        const std::uint32_t h = hexEntry(parts, 6 * j + 3, 4);
        if (h == 0x8000) {
            file.gap();  // the firmware's mark for a tone without a value
            continue;
        }
        const double signedPart = h > 0x8000 ? static_cast<double>(h) - 65536.0 : static_cast<double>(h);
        file.add(x8(j), signedPart * scale / 32768.0 / 1024.0);
    }
}

// E.g. m = 3C (60) gives 6 - 6 = 0.
void writeLogPoints(PlotDataFile& file, std::string_view text) {
    for (int j = 0; j < kToneEntries; ++j) {
        const std::uint32_t m = hexEntry(text, 6 * j + 4, 3);
        if (m != 0) {
            file.addPlain(x8(j), 6.0 - static_cast<double>(m) / 10.0);
        } else {
            file.gap();
        }
    }
}

// E.g. n = 0A (10) gives -23 - 5 = -28.
void writeQlnPoints(PlotDataFile& file, std::string_view text) {
    for (int j = 0; j < kToneEntries; ++j) {
        const std::uint32_t n = hexEntry(text, 2 * j + 1, 2);
        if (n != 0xFF) {
            file.add(x8(j), -23.0 - static_cast<double>(n) / 2.0);
        } else {
            file.gap();
        }
    }
}

void writeSnrPoints(PlotDataFile& file, std::string_view text) {
    for (int j = 0; j < kToneEntries; ++j) {
        const std::uint32_t n = hexEntry(text, 2 * j + 1, 2);
        if (n != 0xFF) {
            file.add(x8(j), static_cast<double>(n));
        } else {
            file.gap();
        }
    }
}

// x keeps counting across segments, e.g. segment 2, entry 0 is x 513. Bits take the first two
// characters of each six-character word and gains the next four.
void writeSegmentPoints(PlotDataFile& file, std::string_view text, int segment, bool gains) {
    for (int j = 0; j < kToneEntries; ++j) {
        std::uint32_t y = gains ? hexEntry(text, 6 * j + 3, 4) : hexEntry(text, 6 * j + 1, 2);
        if (y == (gains ? 0xFFFFu : 0xFFu)) {
            y = 0;  // an unused tone carries no bits and no gain
        }
        file.add(static_cast<double>(kToneEntries * (segment - 1) + j + 1), static_cast<double>(y));
    }
}

// E.g. the word "3C0100" gives the point (256, 60).
void writePsdPoints(PlotDataFile& file, std::string_view text) {
    for (int i = 0; i < kPsdWords; ++i) {
        const std::uint32_t y = hexEntry(text, 6 * i + 1, 2);
        if (y == 0) {
            return;  // the list of breakpoints ends here
        }
        const std::uint32_t x = hexEntry(text, 6 * i + 3, 4);
        file.add(static_cast<double>(x), static_cast<double>(y));
    }
}

}  // namespace qdesk
