#pragma once
// Hexadecimal text to numbers: the library's one parser, over std::from_chars.
// Pure functions; nothing here looks at the locale.

#include <cstdint>
#include <optional>
#include <string_view>

namespace qlink {

// The value of `digits`, every character a hexadecimal digit (either case);
// nothing when it is empty, holds anything else, or does not fit 32 bits.
std::optional<std::uint32_t> hexValue(std::string_view digits);

// How many hexadecimal digits `text` starts with.
std::size_t hexDigitRun(std::string_view text);

// Reads hexadecimal text the way a "%x" conversion does (leading blanks, an
// optional 0x, then digits up to the first other character); false when no
// digit follows. Keeps the low 24 bits.
bool parseHex24(const char* text, std::uint32_t& value);

// One hex number of at most 32 bits, blanks around it and a 0x allowed;
// false when the text holds anything else or more digits than fit.
bool parseHex32(const char* text, std::uint32_t& value);

}  // namespace qlink
