#pragma once
// The per-tone data texts of the MIB (runs of hexadecimal entries) turned
// into plot points. Pure functions over the text; each writes its points to
// a PlotDataFile in ascending x, and marks the tones it leaves out as gaps,
// so the curve breaks there.
//
// Character positions count from 1. An entry is read as an unsigned
// hexadecimal number; an entry that the text does not hold in full, or that
// is not hexadecimal, throws DeskError (Type mismatch) after the points
// before it were written, so a short or damaged read never plots a
// truncated value.

#include "UI/workbench/mib/PlotDataFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qdesk {

inline constexpr int kToneEntries = 512;   // entries of one per-tone text
inline constexpr int kToneSegments = 8;    // segments of bits and gains
inline constexpr int kPsdWords = 40;       // PSD breakpoint words

// The width characters from position first (1-based) as a hex number.
std::uint32_t hexEntry(std::string_view text, std::size_t first, std::size_t width);
// A whole text as one hex number (the linear scale): Type mismatch for a
// text that is empty or not hex, Overflow beyond eight digits.
std::uint32_t hexWhole(std::string_view text);

// Real or imaginary parts (characters 6j+3 to 6j+6), x = 8(j+1); 8000 hex
// is left out; y = signed part x scale / 32768 / 1024.
void writeLinearPoints(PlotDataFile& file, std::string_view parts, double scale);
// Logarithmic channel (characters 6j+4 to 6j+6), 0 left out, y = 6 - m/10,
// written without the leading blank.
void writeLogPoints(PlotDataFile& file, std::string_view text);
// Quiet line noise (one byte a tone), FF left out, y = -23 - n/2.
void writeQlnPoints(PlotDataFile& file, std::string_view text);
// Signal-to-noise ratio (one byte a tone), FF left out, y = n.
void writeSnrPoints(PlotDataFile& file, std::string_view text);
// Bits (high byte, FF as 0) or gains (low 16 bits, FFFF as 0) of segment
// 1 to 8: x = 512(segment-1) + j + 1, all 512 entries.
void writeSegmentPoints(PlotDataFile& file, std::string_view text, int segment, bool gains);
// PSD breakpoints: word i gives y (high byte) and x (low 16 bits); ends at
// the first word whose high byte is 0, or after 40 words.
void writePsdPoints(PlotDataFile& file, std::string_view text);

}  // namespace qdesk
