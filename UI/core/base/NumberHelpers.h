#pragma once
// Number helpers of the operator program: hexadecimal words and addresses,
// signed readings and the base converters. Hexadecimal texts carry no prefix
// and are read in either case; blanks and TABs around them are ignored.
//
// HexToDecStr, FormatWord (formats other than 2) and HexToSigned (modes 1 and
// 2) throw DeskError for a text that is not hexadecimal (Type mismatch) or
// has more than eight significant digits (Overflow), for the caller's own
// error handling. The base converters never throw and give "" for a bad
// digit. User-interface thread (IsHexNum shows a message).

#include "UI/core/base/AppContext.h"
#include "UI/core/base/DeskError.h"

#include <string>
#include <string_view>

namespace qdesk {

// "0" for ""; else the value read as 32-bit two's complement, in decimal.
std::string HexToDecStr(std::string_view hex);

// format 1: unsigned decimal; 2: trimmed, upper case; other: signed 24-bit.
std::string FormatWord(std::string_view word, int format);

// space, ":$" and the address with zeros on the left to six digits
// (a longer address is kept whole).
std::string FormatMemAddr(std::string_view address, std::string_view space);

// mode 1: v as 16-bit signed, except that 8000 stays +32768; mode 2: the
// low 10 bits of v; any other mode: 0 (the text is not read).
double HexToSigned(std::string_view hex, int mode);

// True for mode 0 and a non-empty hexadecimal text. Mode 0 with another
// non-empty text shows "The value must be numeric" and gives False; an empty
// text or another mode gives False silently.
bool IsHexNum(AppContext& ctx, std::string_view text, int mode);

// Base converters. Input: only the digits of its base (hex in either case);
// "" gives "0". Output: no leading zeros, hex in upper case. A sign, a blank
// or another character gives "". Values that need more than 64 bits give "".
std::string HexToBin(std::string_view hex);
std::string DecToBin(std::string_view dec);
std::string BinToDec(std::string_view bin);
std::string BinToHex(std::string_view bin);
std::string OctToBin(std::string_view oct);
std::string BinToOct(std::string_view bin);

}  // namespace qdesk
