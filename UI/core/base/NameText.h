#pragma once
// Names compared as they read. A name is kept as the bytes its file held,
// and the bench's files are Latin-1 (code page 1252) as often as UTF-8, so
// one name can reach the desk in either form: read from a Windows tool's
// file, typed by a person on Linux, written in a script saved by another
// editor. Two names are the same when they read the same
// (platform/AnsiText.h says how bytes read); names compared without regard
// to case fold every letter of those encodings that has a case (Latin,
// Greek and Cyrillic), not the ASCII ones alone: "GRÜPPE" finds "grüppe".
// Pure; any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace qdesk {

// The lower-case form of a letter; any other character as it is.
char32_t foldNameChar(char32_t c);

// The name as it reads with every letter folded, in UTF-8: equal keys are
// names that are the same without regard to case. An ASCII name's key is
// the name in lower case.
std::string nameKey(std::string_view name);

bool sameNameNoCase(std::string_view a, std::string_view b);

// Whether text holds part, both read as names without regard to case.
bool containsNameNoCase(std::string_view text, std::string_view part);

}  // namespace qdesk
