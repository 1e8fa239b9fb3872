/*
 * Decides whether a byte string is UTF-8 and turns it into code points: isUtf8 validates the whole
 * text with utf8At, and textChars decodes it with utf8At only when that succeeds, otherwise
 * mapping each byte through ansiChar. A single bad sequence anywhere sends the whole text down the
 * per-byte path. appendUtf8 goes the other way, from one code point to its UTF-8 bytes.
 */
#include "platform/AnsiText.h"

#include <array>

namespace qplat {
namespace {

// 0x80-0x9F of code page 1252; 0 where the byte is unassigned.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Decodes one UTF-8 sequence at s[i]; its length, or 0 when it is not a
// valid one (overlong, a surrogate, beyond U+10FFFF, cut short).
std::size_t utf8At(std::string_view s, std::size_t i, char32_t& c) {
    // Precondition: i < s.size(), which both callers' loops ensure.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        c = b0;
        return 1;
    }
    std::size_t n = 0;
    char32_t min = 0;
    // The lead byte gives the length and its payload bits. For C3 A9, n = 2 and c = 0x03, and then
    // (0x03 << 6) | 0x29 = 0xE9.
    if ((b0 & 0xE0) == 0xC0) {
        n = 2;
        c = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3;
        c = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4;
        c = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // Cannot underflow, since i < s.size(). A sequence cut off by the end of the text returns 0
    // here.
    if (s.size() - i < n) {
        return 0;
    }
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // The min test rejects overlong forms: C0 80 decodes to 0, which is below 0x80. Lead bytes
    // F5..F7 pass the mask but decode above 0x10FFFF, so they are caught here.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    return n;
}

}  // namespace

bool isUtf8(std::string_view bytes) {
    char32_t c = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = utf8At(bytes, i, c);
        if (n == 0) {
            return false;
        }
        i += n;
    }
    return true;
}

char32_t ansiChar(unsigned char byte) {
    // Unassigned slots hold 0 and fall through to the byte itself. Bytes 0xA0..0xFF are already
    // their own code points.
    if (byte >= 0x80 && byte <= 0x9F && kHighControls[byte - 0x80] != 0) {
        return kHighControls[byte - 0x80];
    }
    return byte;
}

std::u32string textChars(std::string_view bytes) {
    std::u32string chars;
    // Each byte yields at most one character, so this reservation is an upper bound. Empty input
    // counts as UTF-8 and returns empty.
    chars.reserve(bytes.size());
    if (isUtf8(bytes)) {
        char32_t c = 0;
        for (std::size_t i = 0; i < bytes.size();) {
            i += utf8At(bytes, i, c);
            chars.push_back(c);
        }
        return chars;
    }
    for (const char b : bytes) {
        chars.push_back(ansiChar(static_cast<unsigned char>(b)));
    }
    return chars;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // For 0xE9 this writes 0xC3 then 0xA9, the inverse of the decode example in utf8At.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace qplat
