/*
 * Converts text and doubles into the program's 32-bit, 16-bit and double values. Text is trimmed,
 * then read either by the &H hex reader or by scanDecimal, which splits it into a sign, its
 * significant digits and a decimal point position. roundedInteger rounds those exact digits,
 * halves to even, into a 64-bit value, and narrowed then checks it against each target's range.
 * Doubles are rounded by roundedDouble instead, and the throwing forms only wrap the try* forms
 * with valueOrThrow, so both forms report the same error numbers.
 */
#include "UI/core/base/Conversions.h"

#include "UI/core/base/AsciiText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace qdesk {
namespace {

// The integer part of any text these conversions take has at most this many
// digits before it overflows every target (all targets are 32-bit or less).
constexpr long long kMaxIntegerDigits = 18;
// Exponents are kept within this bound while scanning; beyond it the value is
// far outside every range anyway.
constexpr long long kExponentClamp = 1000000;

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Only the first two bytes are checked; what follows "&H" is left to hexDigitsValue, so "&H" alone
// is a Type mismatch there.
bool hasHexPrefix(std::string_view s) {
    return s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h');
}

// Hex digits alone, at most eight significant ones, as 32-bit two's complement.
Converted<std::int32_t> hexDigitsValue(std::string_view digits) {
    if (digits.empty()) {
        return {0, ErrorNumber::TypeMismatch};
    }
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
        const int d = hexDigitValue(c);
        if (d < 0) {
            return {0, ErrorNumber::TypeMismatch};
        }
        // Leading zeros do not count, so "00000000FF" has two significant digits and fits, while
        // nine digits led by a non-zero one are refused after the loop.
        if (significant > 0 || d != 0) {
            ++significant;
        }
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    if (significant > 8) {
        return {0, ErrorNumber::Overflow};
    }
    return {static_cast<std::int32_t>(value), ErrorNumber::None};
}

// A decimal text taken apart: the value is 0.<digits> x 10^point, digits
// without leading or trailing zeros ("" for zero).
struct DecimalParts {
    bool negative = false;
    std::string digits;
    long long point = 0;
};

// Accepts the whole text or nothing: a stray byte after the number, a second ".", or an "E"
// without digits gives false. At least one mantissa digit is needed, so "." or "+" alone fails
// while "5." and ".5" pass.
bool scanDecimal(std::string_view s, DecimalParts& out) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        out.negative = s[i] == '-';
        ++i;
    }
    std::string mantissa;
    long long intDigits = 0;
    bool seenPoint = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            mantissa.push_back(c);
            if (!seenPoint) {
                ++intDigits;
            }
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (mantissa.empty()) {
        return false;
    }
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            expNegative = s[i] == '-';
            ++i;
        }
        const std::size_t expStart = i;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            // Digits past the clamp are still consumed, so the end check below holds, but they no
            // longer grow the exponent, which therefore cannot overflow.
            if (exponent < kExponentClamp) {
                exponent = exponent * 10 + (s[i] - '0');
            }
        }
        if (i == expStart) {
            return false;
        }
        exponent = expNegative ? -exponent : exponent;
    }
    if (i != s.size()) {
        return false;
    }
    const std::size_t lead = mantissa.find_first_not_of('0');
    if (lead == std::string::npos) {
        out.digits.clear();
        out.point = 0;
        return true;
    }
    const std::size_t last = mantissa.find_last_not_of('0');
    out.digits = mantissa.substr(lead, last - lead + 1);
    // Worked: "0.05" gives mantissa "005", one integer digit and lead 2, so digits "5" and point 1
    // - 2 = -1, that is 0.5 x 10^-1. "1500" gives digits "15" with point 4.
    out.point = intDigits - static_cast<long long>(lead) + exponent;
    return true;
}

// The text rounded to a whole number, halves to even, from its exact digits.
Converted<std::int64_t> roundedInteger(std::string_view text) {
    const std::string_view s = trimBlanksAndTabs(text);
    // Hex text skips rounding and keeps its 32-bit value, which the 16-bit target may still
    // refuse: "&HFFFF" is 65535 and overflows ToInt, while "&HFFFFFFFF" is -1 and fits.
    if (hasHexPrefix(s)) {
        const auto hex = hexDigitsValue(s.substr(2));
        return {hex.value, hex.error};
    }
    DecimalParts parts;
    if (!scanDecimal(s, parts)) {
        return {0, ErrorNumber::TypeMismatch};
    }
    // All-zero text, "-0" included, is zero with no sign.
    if (parts.digits.empty()) {
        return {0, ErrorNumber::None};
    }
    // With point at most 18, the whole part has at most 18 digits and stays below 10^18, so the
    // loop below cannot overflow int64.
    if (parts.point > kMaxIntegerDigits) {
        return {0, ErrorNumber::Overflow};
    }
    const long long n = static_cast<long long>(parts.digits.size());
    std::int64_t whole = 0;
    for (long long k = 0; k < parts.point; ++k) {
        whole = whole * 10 + (k < n ? parts.digits[static_cast<std::size_t>(k)] - '0' : 0);
    }
    // The first fraction digit, and whether anything non-zero follows it.
    int firstFraction = 0;
    bool sticky = false;
    if (parts.point >= 0 && parts.point < n) {
        firstFraction = parts.digits[static_cast<std::size_t>(parts.point)] - '0';
        sticky = parts.point + 1 < n;
    } else if (parts.point < 0) {
        sticky = true;  // below 0.1, never rounds up
    }
    // Worked: "2.5" has digits "25" and point 1, so whole is 2, firstFraction is 5 and sticky is
    // false; 2 is even, so it stays 2. "3.5" rounds to 4, and "2.51" rounds to 3 because sticky is
    // set. The sign is applied afterwards, so -2.5 gives -2.
    if (firstFraction > 5 || (firstFraction == 5 && (sticky || (whole % 2) != 0))) {
        ++whole;
    }
    return {parts.negative ? -whole : whole, ErrorNumber::None};
}

template <class T>
Converted<T> narrowed(const Converted<std::int64_t>& r) {
    if (!r.ok()) {
        return {0, r.error};
    }
    if (r.value < std::numeric_limits<T>::min() || r.value > std::numeric_limits<T>::max()) {
        return {0, ErrorNumber::Overflow};
    }
    return {static_cast<T>(r.value), ErrorNumber::None};
}

template <class T>
Converted<T> roundedDouble(double value) {
    // NaN and the infinities have no whole value and count as Overflow.
    if (!std::isfinite(value)) {
        return {0, ErrorNumber::Overflow};
    }
    // The default rounding mode rounds halves to even.
    const double r = std::nearbyint(value);
    if (r < static_cast<double>(std::numeric_limits<T>::min()) ||
        r > static_cast<double>(std::numeric_limits<T>::max())) {
        return {0, ErrorNumber::Overflow};
    }
    return {static_cast<T>(r), ErrorNumber::None};
}

}  // namespace

Converted<std::int32_t> tryToLong(std::string_view text) {
    return narrowed<std::int32_t>(roundedInteger(text));
}

Converted<std::int16_t> tryToInt(std::string_view text) {
    return narrowed<std::int16_t>(roundedInteger(text));
}

Converted<double> tryToFloat(std::string_view text) {
    std::string_view s = trimBlanksAndTabs(text);
    if (hasHexPrefix(s)) {
        const auto hex = hexDigitsValue(s.substr(2));
        return {static_cast<double>(hex.value), hex.error};
    }
    DecimalParts parts;
    if (!scanDecimal(s, parts)) {
        return {0.0, ErrorNumber::TypeMismatch};
    }
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);  // from_chars takes "-" but not "+"
    }
    double value = 0.0;
    // scanDecimal has already checked the syntax, so from_chars sees only text the decimal grammar
    // allows, never "inf" or "nan".
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    // The scanned parts tell the two out-of-range cases apart: a positive point means the value is
    // at least 1, so it is too large; otherwise it underflowed to zero, which keeps its sign.
    if (ec == std::errc::result_out_of_range) {
        // Too large overflows; too small is zero.
        if (parts.point > 0) {
            return {0.0, ErrorNumber::Overflow};
        }
        return {parts.negative ? -0.0 : 0.0, ErrorNumber::None};
    }
    if (ec != std::errc() || end != s.data() + s.size()) {
        return {0.0, ErrorNumber::TypeMismatch};
    }
    return {value, ErrorNumber::None};
}

Converted<std::int32_t> tryToLong(double value) {
    return roundedDouble<std::int32_t>(value);
}

Converted<std::int16_t> tryToInt(double value) {
    return roundedDouble<std::int16_t>(value);
}

std::int32_t ToLong(std::string_view text) {
    return valueOrThrow(tryToLong(text));
}

std::int16_t ToInt(std::string_view text) {
    return valueOrThrow(tryToInt(text));
}

double ToFloat(std::string_view text) {
    return valueOrThrow(tryToFloat(text));
}

std::int32_t ToLong(double value) {
    return valueOrThrow(tryToLong(value));
}

std::int16_t ToInt(double value) {
    return valueOrThrow(tryToInt(value));
}

Converted<std::int32_t> tryHexToLong(std::string_view digits) {
    return hexDigitsValue(trimBlanksAndTabs(digits));
}

std::int32_t HexToLong(std::string_view digits) {
    return valueOrThrow(tryHexToLong(digits));
}

std::string upperHexText(std::uint32_t v, int minDigits) {
    char buf[8];
    int n = 0;
    // The do-while writes at least one digit, so 0 gives "0", and eight places hold every 32-bit
    // value. Worked: 0x1F with minDigits 6 gives "00001F".
    do {
        buf[7 - n] = "0123456789ABCDEF"[v & 0xFu];
        v >>= 4;
        ++n;
    } while (v != 0);
    std::string out;
    if (minDigits > n) {
        out.assign(static_cast<std::size_t>(minDigits - n), '0');
    }
    out.append(buf + 8 - n, static_cast<std::size_t>(n));
    return out;
}

}  // namespace qdesk
