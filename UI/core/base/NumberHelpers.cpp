/*
 * Formats hexadecimal words and memory addresses and converts digit texts between bases 2, 8, 10
 * and 16. The word helpers read through HexToLong, and any error it raises passes to the caller.
 * The base converters go through readBase and writeBase instead, which turn a bad digit or a
 * 64-bit overflow into an empty result.
 */
#include "UI/core/base/NumberHelpers.h"

#include "UI/core/base/AsciiText.h"
#include "UI/core/base/Conversions.h"

#include <cstdint>
#include <optional>

namespace qdesk {
namespace {

// Bit 23 is the sign of a 24-bit word, the low 23 bits hold the rest, and 2^23 is subtracted when
// the sign is set.
constexpr std::int32_t kWordSignBit = 0x800000;
constexpr std::int32_t kWordLowBits = 0x7FFFFF;
constexpr std::int32_t kWordSignWeight = 8388608;

int digitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A' + 10;
    }
    // 99 is above every base used here, so readBase's d >= base test rejects any other character.
    return 99;
}

// The value of a digit text of the given base; nullopt for a bad digit or a
// value beyond 64 bits. "" is 0.
std::optional<std::uint64_t> readBase(std::string_view text, unsigned base) {
    std::uint64_t value = 0;
    for (char c : text) {
        const auto d = static_cast<unsigned>(digitValue(c));
        if (d >= base) {
            return std::nullopt;
        }
        // Tests for overflow before multiplying: at value 1844674407370955161 in base 10, a digit
        // up to 5 still fits and 6 fails.
        if (value > (UINT64_MAX - d) / base) {
            return std::nullopt;
        }
        value = value * base + d;
    }
    return value;
}

std::string writeBase(std::uint64_t value, unsigned base) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // The do-while still writes "0" for zero; digits come out least significant first and are
    // inserted at the front.
    do {
        out.insert(out.begin(), kDigits[value % base]);
        value /= base;
    } while (value != 0);
    return out;
}

std::string convert(std::string_view text, unsigned from, unsigned to) {
    const auto value = readBase(text, from);
    // An empty text reads as 0 and gives "0"; a failed read gives "".
    return value ? writeBase(*value, to) : std::string();
}

}  // namespace

std::string HexToDecStr(std::string_view hex) {
    if (hex.empty()) {
        return "0";
    }
    return std::to_string(HexToLong(hex));
}

std::string FormatWord(std::string_view word, int format) {
    if (format == 2) {
        return toUpperAscii(std::string(trimBlanksAndTabs(word)));
    }
    const std::int32_t v = HexToLong(word);
    if (format == 1) {
        // The cast shows a negative 32-bit reading as its unsigned value, e.g. -1 as 4294967295.
        return std::to_string(static_cast<std::uint32_t>(v));
    }
    if ((v & kWordSignBit) == 0) {
        return std::to_string(v);
    }
    // Only the low 23 bits are kept once the sign is set: FFFFFF gives 8388607 - 8388608 = -1.
    return std::to_string((v & kWordLowBits) - kWordSignWeight);
}

std::string FormatMemAddr(std::string_view address, std::string_view space) {
    std::string out(space);
    out += ":$";
    // Example: address "1F0" in space "X" gives "X:$0001F0".
    if (address.size() < 6) {
        out.append(6 - address.size(), '0');
    }
    out += address;
    return out;
}

double HexToSigned(std::string_view hex, int mode) {
    if (mode == 1) {
        const std::int64_t v = HexToLong(hex);
        // The test is <= rather than <, so 8000 stays 32768, while 8001 gives 32769 - 65536 =
        // -32767.
        return static_cast<double>(v <= 0x8000 ? v : v - 0x10000);
    }
    if (mode == 2) {
        // Example: 7FF gives 1023.
        return static_cast<double>(HexToLong(hex) & 0x3FF);
    }
    return 0.0;
}

bool IsHexNum(AppContext& ctx, std::string_view text, int mode) {
    if (mode != 0 || text.empty()) {
        return false;
    }
    // Only success is used; whatever tryHexToLong reports is replaced by one fixed message.
    if (tryHexToLong(text).ok()) {
        return true;
    }
    ctx.prompter().message("The value must be numeric");
    return false;
}

std::string HexToBin(std::string_view hex) {
    return convert(hex, 16, 2);
}
std::string DecToBin(std::string_view dec) {
    return convert(dec, 10, 2);
}
std::string BinToDec(std::string_view bin) {
    return convert(bin, 2, 10);
}
std::string BinToHex(std::string_view bin) {
    return convert(bin, 2, 16);
}
std::string OctToBin(std::string_view oct) {
    return convert(oct, 8, 2);
}
std::string BinToOct(std::string_view bin) {
    return convert(bin, 2, 8);
}

}  // namespace qdesk
