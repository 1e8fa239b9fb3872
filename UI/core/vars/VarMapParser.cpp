#include "UI/core/vars/VarMapParser.h"

#include "UI/core/base/AsciiText.h"
#include "UI/core/base/Conversions.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qdesk {
namespace {

// Calls f with each line of the text; CR LF, CR and LF all end a line.
// The next CR and the next LF are each found with memchr and kept until
// passed, so the text is scanned at memchr speed.
template <class F>
void forEachMapLine(std::string_view text, F&& f) {
    const char* const base = text.data();
    const std::size_t n = text.size();
    const auto next = [&](char c, std::size_t from) {
        const void* p = from < n ? std::memchr(base + from, c, n - from) : nullptr;
        return p != nullptr ? static_cast<std::size_t>(static_cast<const char*>(p) - base) : n;
    };
    std::size_t cr = next('\r', 0);
    std::size_t lf = next('\n', 0);
    std::size_t start = 0;
    while (start < n) {
        if (cr < start) {
            cr = next('\r', start);
        }
        if (lf < start) {
            lf = next('\n', start);
        }
        std::size_t end = cr < lf ? cr : lf;
        if (!f(text.substr(start, end - start))) {
            return;
        }
        if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') {
            ++end;
        }
        start = end + 1;
    }
}

// The fields of a listing line one after the other, as the squeezed line
// cut at blanks would give them: a leading run of blanks gives an empty f1,
// and past the end every field is empty. One at a time, so a line that its
// second field already skips is cut no further.
class FieldCutter {
public:
    explicit FieldCutter(std::string_view line) : m_line(line) {}
    std::string_view next() {
        const std::size_t n = m_line.size();
        const std::size_t start = m_i;
        while (m_i < n && !isBlankOrTab(m_line[m_i])) {
            ++m_i;
        }
        const std::string_view field = m_line.substr(start, m_i - start);
        while (m_i < n && isBlankOrTab(m_line[m_i])) {
            ++m_i;
        }
        return field;
    }

private:
    std::string_view m_line;
    std::size_t m_i = 0;
};

bool isDirective(std::string_view s) {
    return s == "ds" || s == "dc" || s == "dsm";
}

bool isSpaceLetter(char c) {
    return c == 'X' || c == 'Y' || c == 'L' || c == 'P';
}

// The text after the location's first ":", trimmed.
std::string_view locationAddress(std::string_view location) {
    const std::size_t p = location.find(':');
    if (p == std::string_view::npos) {
        return {};
    }
    std::string_view rest = location.substr(p + 1);
    const std::size_t q = rest.find(':');
    if (q != std::string_view::npos) {
        rest = rest.substr(0, q);
    }
    return trimBlanksAndTabs(rest);
}

// Size of a storage line into def; false (with the error) when the operand
// is a number too large for a Long.
bool setSize(VarDefinition& def, bool isDs, std::string_view operand, ErrorNumber& error) {
    def.memsize = 1;
    def.memo.clear();
    if (!isDs) {
        return true;
    }
    // Most operands are a few decimal digits: read them here, as the general
    // conversion would.
    if (!operand.empty() && operand.size() <= 9 &&
        std::all_of(operand.begin(), operand.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        std::int32_t n = 0;
        for (char c : operand) {
            n = n * 10 + (c - '0');
        }
        def.memsize = n;
        return true;
    }
    const auto v = tryToLong(operand);
    if (v.ok()) {
        def.memsize = v.value;
        return true;
    }
    if (v.error == ErrorNumber::Overflow) {
        error = v.error;
        return false;
    }
    def.memo = "Size:";
    def.memo += operand;
    return true;
}

bool isHexText(std::string_view s) {
    if (s.empty()) {
        return false;
    }
    for (char c : s) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) {
            return false;
        }
    }
    return true;
}

// The n-th field (from 0) of the line cut at single blanks.
std::array<std::string_view, 4> blankFields(std::string_view line) {
    std::array<std::string_view, 4> f{};
    std::size_t start = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const std::size_t p = line.find(' ', start);
        f[k] = line.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start);
        if (p == std::string_view::npos) {
            break;
        }
        start = p + 1;
    }
    return f;
}

}  // namespace

std::string_view firstLine(std::string_view text) {
    const std::size_t p = text.find_first_of("\r\n");
    return p == std::string_view::npos ? text : text.substr(0, p);
}

bool hasBinaryBytes(std::string_view bytes) {
    const auto bad = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 32 && u != '\t' && u != '\n' && u != '\r' && u != 12 && u != 26;
    };
    // Eight bytes at a time: a word with no byte below 32 (and none above
    // 127, which the test would misread) needs no closer look.
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, bytes.data() + i, 8);
        if ((((w - kOnes * 32) | w) & kHigh) == 0) {
            continue;
        }
        for (std::size_t k = i; k < i + 8; ++k) {
            if (bad(bytes[k])) {
                return true;
            }
        }
    }
    for (; i < bytes.size(); ++i) {
        if (bad(bytes[i])) {
            return true;
        }
    }
    return false;
}

bool isVarListLine(std::string_view line) {
    const auto f = blankFields(line);
    const std::string_view type = trimBlanksAndTabs(f[0]);
    if (type != "X" && type != "Y" && type != "L") {
        return false;
    }
    return isHexText(trimBlanksAndTabs(f[1])) && !f[2].empty() && !trimBlanksAndTabs(f[3]).empty();
}

MapParseResult parseMapListing(std::string_view text, const VarSink& sink) {
    MapParseResult result;
    std::string_view pending;
    VarDefinition def;
    forEachMapLine(text, [&](std::string_view line) {
        FieldCutter cut(line);
        cut.next();  // f1, the listing's line number
        const std::string_view f2 = cut.next();
        if (f2.empty() || f2.front() == ';' || f2 == "IF" || f2 == "ELSE" || f2 == "ENDIF") {
            return true;
        }
        const std::array<std::string_view, 5> f{{{}, f2, cut.next(), cut.next(), cut.next()}};
        const char c = f2.front();
        bool defines = false;
        if (isSpaceLetter(c) && isDirective(f[3])) {
            def.name = f[2];
            defines = true;
            if (!setSize(def, f[3] == "ds", f[4], result.error)) {
                result.errorName = std::string(def.name);
                return false;
            }
        } else if (!pending.empty() && isSpaceLetter(c) && isDirective(f[2])) {
            def.name = pending;
            defines = true;
            if (!setSize(def, f[2] == "ds", f[3], result.error)) {
                result.errorName = std::string(def.name);
                return false;
            }
        } else if (f[2].empty() || f[2] == ";") {
            pending = f2;
            return true;
        }
        pending = {};
        if (defines) {
            def.memtype = f2.substr(0, 1);
            def.addr = locationAddress(f2);
            ++result.defined;
            sink(def);
        }
        return true;
    });
    return result;
}

MapParseResult parseVarList(std::string_view text, const VarSink& sink) {
    MapParseResult result;
    VarDefinition def;
    forEachMapLine(text, [&](std::string_view line) {
        const auto f = blankFields(line);
        std::string_view names = f[3];
        if (names.empty()) {
            return true;
        }
        def.memtype = trimBlanksAndTabs(f[0]);
        def.addr = trimBlanksAndTabs(f[1]);
        def.memo.clear();
        def.memsize = 1;
        const auto size = tryToLong(f[2]);
        if (size.ok()) {
            def.memsize = size.value;
        } else if (size.error == ErrorNumber::Overflow) {
            result.error = size.error;
            result.errorName = std::string(trimBlanksAndTabs(names.substr(0, names.find(','))));
            return false;
        } else {
            def.memo = "Size:";
            def.memo += f[2];
        }
        while (true) {
            const std::size_t comma = names.find(',');
            const std::string_view piece = trimBlanksAndTabs(names.substr(0, comma));
            if (piece.empty()) {
                break;
            }
            def.name = piece;
            ++result.defined;
            sink(def);
            if (comma == std::string_view::npos) {
                break;
            }
            names.remove_prefix(comma + 1);
        }
        return true;
    });
    return result;
}

}  // namespace qdesk
