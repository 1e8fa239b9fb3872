#pragma once
// The characters that 8-bit text from the bench stands for. The bench's
// Windows tools write their files in the ANSI code page (1252: Latin-1 with
// letters and marks in 0x80-0x9F); Linux tools and editors write UTF-8. A
// text that is valid UTF-8 reads as UTF-8, any other text one character per
// byte in code page 1252 (its five unassigned bytes as the Latin-1 control
// of the same number), so every byte stands for a character and none is
// lost. Both the window's crossing and the core's name comparisons read text
// through here, so a name compares as it is shown. Pure; any thread.

#include <string>
#include <string_view>

namespace qplat {

bool isUtf8(std::string_view bytes);

// Code page 1252's character for one byte.
char32_t ansiChar(unsigned char byte);

std::u32string textChars(std::string_view bytes);

// The UTF-8 bytes of c (a valid scalar value) appended to out.
void appendUtf8(std::string& out, char32_t c);

}  // namespace qplat
