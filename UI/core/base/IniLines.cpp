#include "UI/core/base/IniLines.h"

#include "UI/core/base/AsciiText.h"

namespace qdesk {

std::string trimIniBlanks(std::string_view s) {
    return std::string(trimBlanksAndTabs(s));
}

IniLine parseIniLine(std::string_view line) {
    const auto eq = line.find('=');
    IniLine l;
    l.key = toUpperAscii(trimIniBlanks(line.substr(0, eq)));
    if (eq != std::string_view::npos) {
        const auto rest = line.substr(eq + 1);
        l.value = trimIniBlanks(rest.substr(0, rest.find('=')));
    }
    return l;
}

std::vector<std::string_view> splitIniLines(std::string_view text) {
    // Files saved by some Windows editors begin with a byte-order mark.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (text.substr(0, kBom.size()) == kBom) {
        text.remove_prefix(kBom.size());
    }
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

}  // namespace qdesk
