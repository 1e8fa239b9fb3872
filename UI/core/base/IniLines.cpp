/*
 * Splits settings text into lines and parses each line into an upper-cased key and a trimmed
 * value, for both the reader and the writer.
 */
#include "UI/core/base/IniLines.h"

#include "UI/core/base/AsciiText.h"
#include "UI/core/base/FileLines.h"

namespace qdesk {

std::string trimIniBlanks(std::string_view s) {
    return std::string(trimBlanksAndTabs(s));
}

IniLine parseIniLine(std::string_view line) {
    const auto eq = line.find('=');
    IniLine l;
    // With no "=", substr(0, npos) takes the whole line, so that line is all key and its value
    // stays empty.
    l.key = toUpperAscii(trimIniBlanks(line.substr(0, eq)));
    if (eq != std::string_view::npos) {
        const auto rest = line.substr(eq + 1);
        // Only the text up to a second "=" counts, so "A = 1 = 2" gives the value "1".
        l.value = trimIniBlanks(rest.substr(0, rest.find('=')));
    }
    return l;
}

std::vector<std::string> splitIniLines(std::string_view text) {
    // Files saved by some Windows editors begin with a byte-order mark.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (text.substr(0, kBom.size()) == kBom) {
        text.remove_prefix(kBom.size());
    }
    return fileLines(std::string(text));
}

}  // namespace qdesk
