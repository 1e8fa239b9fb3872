#pragma once
// The number conversions of the operator program.
//
// ToLong converts to a signed 32-bit and ToInt to a signed 16-bit integer,
// both rounding to the nearest whole number with halves to the even
// neighbour (2.5 gives 2, 3.5 gives 4, -2.5 gives -2). ToFloat converts to a
// double.
//
// A text is read as:
// - a decimal number: blanks and TABs around it, an optional sign, digits
//   with an optional "." and fraction, an optional exponent ("1.5E3"); the
//   value is rounded from its exact decimal digits, never through a double;
// - a hexadecimal number when it begins with "&H" (either case): at most
//   eight significant hex digits, read as a 32-bit two's-complement value,
//   so &HFFFFFFFF is -1 and &HFFFF is 65535 (no sign before "&H").
// Anything else (empty, inner blanks, separators, "inf", "0x10") is not a
// number: Type mismatch (13). A value outside the target's range is an
// Overflow (6). The try* forms give the error as a value; the others throw
// DeskError with it.

#include "UI/core/base/DeskError.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qdesk {

template <class T>
struct Converted {
    T value{};
    ErrorNumber error = ErrorNumber::None;
    bool ok() const { return error == ErrorNumber::None; }
};

Converted<std::int32_t> tryToLong(std::string_view text);
Converted<std::int16_t> tryToInt(std::string_view text);
Converted<double> tryToFloat(std::string_view text);
Converted<std::int32_t> tryToLong(double value);
Converted<std::int16_t> tryToInt(double value);

std::int32_t ToLong(std::string_view text);
std::int16_t ToInt(std::string_view text);
double ToFloat(std::string_view text);
std::int32_t ToLong(double value);
std::int16_t ToInt(double value);

// The value of a text of hexadecimal digits alone (no "&H"; blanks and TABs
// around it allowed), read like "&H" & text.
Converted<std::int32_t> tryHexToLong(std::string_view digits);
// The same, throwing DeskError (Type mismatch, Overflow) where it fails.
std::int32_t HexToLong(std::string_view digits);

// v in upper-case hex digits, padded with zeros to at least minDigits
// ("%X" / "%06X" without the formatter: it runs for every polled row).
std::string upperHexText(std::uint32_t v, int minDigits = 1);

}  // namespace qdesk
