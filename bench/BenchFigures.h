#pragma once
// The figures a benchmark program reports, one line each, in the form
// scripts/bench gathers into its table:
//   figure<TAB>what<TAB>value<TAB>limit<TAB>met|missed|information
// A program prints its own detail as it likes besides these lines.

#include <cstdio>

namespace benchfig {

enum class Limit { None, AtMost, AtLeast };

// Prints the figure's line; true when its limit is met (always for None).
// Values and limits are printed with `decimals` digits after the point.
inline bool figure(const char* what, double value, const char* unit, Limit kind = Limit::None, double limit = 0,
                   int decimals = 2) {
    const bool met = kind == Limit::None || (kind == Limit::AtMost ? value <= limit : value >= limit);
    char limitText[64] = "-";
    if (kind != Limit::None) {
        std::snprintf(limitText, sizeof limitText, "%s %.*f%s%s", kind == Limit::AtMost ? "<=" : ">=", decimals,
                      limit, *unit != '\0' ? " " : "", unit);
    }
    std::printf("figure\t%s\t%.*f%s%s\t%s\t%s\n", what, decimals, value, *unit != '\0' ? " " : "", unit, limitText,
                kind == Limit::None ? "information" : (met ? "met" : "missed"));
    std::fflush(stdout);
    return met;
}

}  // namespace benchfig
