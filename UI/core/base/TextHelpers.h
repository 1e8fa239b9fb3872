#pragma once
// Text helpers of the operator program: fields, splitting, tidying, fixed
// widths, keyed look-up, the responsive wait and whole-file reading. Texts
// are 8-bit; the characters tested are ASCII codes. User-interface thread.

#include "UI/core/base/AppContext.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qdesk {

// The line end of the texts and files the desk writes line by line.
inline constexpr const char* kCrLf = "\r\n";

// The n-th field (from 1) of text cut at the one-character delimiter,
// which is found without regard to case. "" when n < 1 or there are fewer
// than n fields; empty fields count.
std::string GetField(std::string_view text, std::string_view delimiter, int n);

// The items of text cut at the delimiter (one or more characters, found
// case-sensitively): an empty piece between two delimiters is an item, a
// text without the delimiter is one item (none when empty), and the rest
// after the last delimiter is an item only when not empty (a,b, gives a, b).
// Each call gives its own list, so a caller's items survive later splits.
std::vector<std::string> SplitToArray(std::string_view text, std::string_view delimiter);

// Every run of blanks and TABs becomes one blank; nothing is trimmed.
std::string SqueezeBlanks(std::string_view text);

// Trims blanks from both ends of the caller's text in place and returns it
// without its NUL characters; "0" stands for an empty result.
std::string StripNulls(std::string& text);

// Left-aligned field of exactly width characters (cut or blank-filled).
std::string PadRight(std::string_view text, int width);

// Keys of the program's collections compare without regard to ASCII case.
struct NoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

// True when the collection holds an item under the key (by the collection's
// own comparison). Never fails outward.
template <class Collection>
bool ExistInCol(const Collection& collection, const std::string& key) noexcept {
    try {
        return collection.find(key) != collection.end();
    } catch (...) {
        return false;
    }
}

// Returns once the tick exceeds its value at the call plus n seconds,
// letting window messages through on every pass (and sleeping 1 ms between
// passes). shouldStop, when given, is asked on every pass and ends the wait
// early when it says so.
void WaitSecs(AppContext& ctx, int n, const std::function<bool()>& shouldStop = {});

// The whole text file as one text: lines end at CR or CR LF (a lone LF stays
// in its line) and are joined with CR LF, nothing after the last one. A
// failure shows "GetTextFromFile Exception: Num=<n>,Desc=<description>" and
// gives "". The path may be Windows-style (AppContext::localPath).
std::string GetTextFromFile(AppContext& ctx, std::string_view path);

// The same conversion of file bytes to text, without a file.
std::string JoinTextLines(std::string_view bytes);

}  // namespace qdesk
