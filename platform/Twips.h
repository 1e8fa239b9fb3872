#pragma once
// Twips (1/1440 inch), the unit the design places controls and stores
// window rectangles in, and pixels at a screen's resolution. The one
// conversion, rounded to the nearest whole number both ways, so a window
// stored and restored keeps its place. Any thread.

#include <cmath>
#include <cstdint>

namespace qplat {

inline std::int32_t twipsToPixels(std::int32_t twips, double dpi) {
    return static_cast<std::int32_t>(std::lround(static_cast<double>(twips) * dpi / 1440.0));
}

// 0 when the resolution is unknown (dpi 0 or less).
inline std::int32_t pixelsToTwips(std::int32_t pixels, double dpi) {
    return dpi > 0 ? static_cast<std::int32_t>(std::lround(static_cast<double>(pixels) * 1440.0 / dpi)) : 0;
}

}  // namespace qplat
