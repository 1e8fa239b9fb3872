#pragma once
// Small ASCII text helpers shared by the core's parsers. Only the ASCII
// letters change case; other bytes pass unchanged.

#include <string>
#include <string_view>

namespace qdesk {

inline bool isBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

// The text without blanks and TABs at either end.
inline std::string_view trimBlanksAndTabs(std::string_view s) {
    while (!s.empty() && isBlankOrTab(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlankOrTab(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// The text without blanks at either end; TABs stay.
inline std::string trimBlanks(std::string_view s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) {
        return {};
    }
    return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

inline char toLowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline char toUpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string toUpperAscii(std::string s) {
    for (char& c : s) {
        c = toUpperAscii(c);
    }
    return s;
}

}  // namespace qdesk
