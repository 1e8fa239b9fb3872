/*
 * Turns hexadecimal text into numbers. hexValue is the strict core over std::from_chars, and
 * hexDigitRun plus the blank and 0x helpers cut the text down to its digits. parseHex24 reads a
 * leading run leniently and keeps 24 bits, while parseHex32 insists that the whole text is one
 * 32-bit number.
 */
#include "Dll/HexText.h"

#include <cctype>
#include <charconv>
#include <cstring>

namespace qlink {
namespace {

bool isHexDigit(char c) {
    // The cast keeps negative char values out of isxdigit, which accepts only unsigned char values
    // or EOF.
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

std::string_view skipBlanks(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && std::isspace(static_cast<unsigned char>(text[n])) != 0) {
        ++n;
    }
    return text.substr(n);
}

bool startsWith0x(std::string_view text) {
    return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

}  // namespace

std::optional<std::uint32_t> hexValue(std::string_view digits) {
    std::uint32_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value, 16);
    // from_chars in base 16 takes no 0x or sign; ptr != end rejects trailing characters, and nine
    // digits such as 100000000 fail as out of range.
    if (digits.empty() || ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::size_t hexDigitRun(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && isHexDigit(text[n])) {
        ++n;
    }
    return n;
}

bool parseHex24(const char* text, std::uint32_t& value) {
    if (text == nullptr) {
        return false;
    }
    std::string_view p = skipBlanks(text);
    // The 0x is dropped only when a digit follows, so "0xZ" reads the lone 0 and yields 0.
    if (startsWith0x(p) && p.size() > 2 && isHexDigit(p[2])) {
        p.remove_prefix(2);
    }
    const std::size_t n = hexDigitRun(p);
    if (n == 0) {
        return false;
    }
    // The low 24 bits are the last six digits, however many came before them.
    const std::size_t keep = n < 6 ? n : 6;
    // For "1234567" n is 7, keep is 6, and the value is 0x234567; six digits or fewer always fit,
    // so hexValue returns a value here.
    value = *hexValue(p.substr(n - keep, keep));
    return true;
}

bool parseHex32(const char* text, std::uint32_t& value) {
    if (text == nullptr) {
        return false;
    }
    std::string_view p = skipBlanks(text);
    if (startsWith0x(p)) {
        p.remove_prefix(2);
    }
    const std::size_t n = hexDigitRun(p);
    // Trailing blanks are allowed, but "12 g" fails.
    if (!skipBlanks(p.substr(n)).empty()) {
        return false;
    }
    const auto v = hexValue(p.substr(0, n));  // leading zeros count for nothing
    // Empty digits, as in "0x" alone, fail here.
    if (!v) {
        return false;
    }
    value = *v;
    return true;
}

}  // namespace qlink
