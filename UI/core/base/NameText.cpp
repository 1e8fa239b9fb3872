#include "UI/core/base/NameText.h"

#include "platform/AnsiText.h"

#include <algorithm>

namespace qdesk {
namespace {

bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
}

std::u32string foldedChars(std::string_view name) {
    std::u32string chars = qplat::textChars(name);
    for (char32_t& c : chars) {
        c = foldNameChar(c);
    }
    return chars;
}

}  // namespace

char32_t foldNameChar(char32_t c) {
    if (c < 0x80) {
        return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
    }
    // Latin-1: À-Þ but the multiplication sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        return c + 0x20;
    }
    if (c == 0x178) {  // Ÿ, whose small letter is Latin-1's ÿ
        return 0xFF;
    }
    // Latin Extended-A pairs capital and small letter side by side; the
    // capital is even from Ā to Ķ and from Ŋ to Ŷ, odd from Ĺ to Ň and Ź to Ž.
    if ((c >= 0x100 && c <= 0x137 && c != 0x130) || (c >= 0x14A && c <= 0x177)) {
        return (c % 2 == 0) ? c + 1 : c;
    }
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
        return (c % 2 == 1) ? c + 1 : c;
    }
    // Greek capitals Α-Ω (no capital final sigma) and the accented ones.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) {
        return c + 0x20;
    }
    if (c == 0x386) {
        return 0x3AC;
    }
    if (c >= 0x388 && c <= 0x38A) {
        return c + 0x25;
    }
    if (c == 0x38C) {
        return 0x3CC;
    }
    if (c == 0x38E || c == 0x38F) {
        return c + 0x3F;
    }
    if (c == 0x3C2) {  // final sigma reads as sigma
        return 0x3C3;
    }
    // Cyrillic: Ѐ-Џ, А-Я, and the paired letters from Ѡ on.
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50;
    }
    if (c >= 0x410 && c <= 0x42F) {
        return c + 0x20;
    }
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F)) {
        return (c % 2 == 0) ? c + 1 : c;
    }
    if (c >= 0x4C1 && c <= 0x4CE) {
        return (c % 2 == 1) ? c + 1 : c;
    }
    return c;
}

std::string nameKey(std::string_view name) {
    std::string key;
    if (isAscii(name)) {
        key.assign(name);
        for (char& c : key) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c + 0x20);
            }
        }
        return key;
    }
    key.reserve(name.size() + name.size() / 2);
    for (const char32_t c : foldedChars(name)) {
        qplat::appendUtf8(key, c);
    }
    return key;
}

bool sameNameNoCase(std::string_view a, std::string_view b) {
    if (isAscii(a) && isAscii(b)) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return foldNameChar(static_cast<unsigned char>(x)) == foldNameChar(static_cast<unsigned char>(y));
               });
    }
    return foldedChars(a) == foldedChars(b);
}

bool containsNameNoCase(std::string_view text, std::string_view part) {
    return foldedChars(text).find(foldedChars(part)) != std::u32string::npos;
}

}  // namespace qdesk
