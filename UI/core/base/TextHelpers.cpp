/*
 * Text utilities built on plain byte scans: field cutting and splitting, blank tidying, fixed
 * widths, a case-blind key order, a wait that keeps window messages flowing, and whole-file
 * reading that normalises line ends through JoinTextLines. Functions that need the clock, event
 * loop, prompter or files reach them through the AppContext passed in.
 */
#include "UI/core/base/TextHelpers.h"

#include "UI/core/base/AsciiText.h"
#include "UI/core/base/DeskFiles.h"

namespace qdesk {
namespace {

// Position of the one-character delimiter at or after from, ignoring case.
std::size_t findNoCase(std::string_view text, char d, std::size_t from) {
    const char ld = toLowerAscii(d);
    for (std::size_t i = from; i < text.size(); ++i) {
        if (toLowerAscii(text[i]) == ld) {
            return i;
        }
    }
    return std::string_view::npos;
}

}  // namespace

std::string GetField(std::string_view text, std::string_view delimiter, int n) {
    if (n < 1 || delimiter.empty()) {
        return {};
    }
    // Only the first character of the delimiter counts, so "ab" cuts at 'a' or 'A'.
    const char d = delimiter.front();
    std::size_t start = 0;
    // Skips n - 1 delimiters. In "a,b,,c", field 3 is "" and field 4 is "c"; field 5 is "" because
    // the fourth skip finds no delimiter.
    for (int k = 1; k < n; ++k) {
        const std::size_t p = findNoCase(text, d, start);
        if (p == std::string_view::npos) {
            return {};
        }
        start = p + 1;
    }
    const std::size_t end = findNoCase(text, d, start);
    return std::string(
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

std::vector<std::string> SplitToArray(std::string_view text, std::string_view delimiter) {
    std::vector<std::string> items;
    if (delimiter.empty()) {
        if (!text.empty()) {
            items.emplace_back(text);
        }
        return items;
    }
    std::size_t start = 0;
    for (;;) {
        // The delimiter is found as a whole, case-sensitive substring. An empty piece before a
        // delimiter is kept, so ",a" gives "" and "a".
        const std::size_t p = text.find(delimiter, start);
        if (p == std::string_view::npos) {
            break;
        }
        items.emplace_back(text.substr(start, p - start));
        start = p + delimiter.size();
    }
    if (start < text.size()) {
        items.emplace_back(text.substr(start));
    }
    return items;
}

std::string SqueezeBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool inRun = false;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (!inRun) {
                out.push_back(' ');
            }
            inRun = true;
        } else {
            out.push_back(c);
            inRun = false;
        }
    }
    return out;
}

std::string StripNulls(std::string& text) {
    // Blanks are trimmed before NULs are removed, so " \0 " gives "0" and "\0 x" gives " x".
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
    } else {
        text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    }
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\0') {
            out.push_back(c);
        }
    }
    return out.empty() ? "0" : out;
}

std::string PadRight(std::string_view text, int width) {
    if (width <= 0) {
        return {};
    }
    const auto w = static_cast<std::size_t>(width);
    std::string out(text.substr(0, w));
    out.resize(w, ' ');
    return out;
}

bool NoCaseLess::operator()(std::string_view a, std::string_view b) const {
    // Lowered bytes compare as unsigned, so codes 128 and above sort after ASCII; when one key is
    // a prefix of the other, the shorter comes first.
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(toLowerAscii(a[i]));
        const auto cb = static_cast<unsigned char>(toLowerAscii(b[i]));
        if (ca != cb) {
            return ca < cb;
        }
    }
    return a.size() < b.size();
}

void WaitSecs(AppContext& ctx, int n, const std::function<bool()>& shouldStop) {
    const std::uint64_t seconds = n > 0 ? static_cast<std::uint64_t>(n) : 0;
    const std::uint64_t until = ctx.clock().tickMs() + seconds * 1000;
    // The test is <=, so even n = 0 makes at least one pass, and the wait ends only once the tick
    // passes the deadline.
    while (ctx.clock().tickMs() <= until) {
        ctx.events().processEvents();
        // Asked after the events are let through, so a stop requested from a handler ends this
        // same pass.
        if (shouldStop && shouldStop()) {
            return;
        }
        ctx.clock().sleepMs(1);
    }
}

std::string JoinTextLines(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 32);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r') {
            out.push_back(c);
            continue;
        }
        // CR LF counts as one line end. For example, "a\r\rb" keeps its empty line as
        // "a\r\n\r\nb".
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++i;
        }
        // A line end after the last line adds nothing.
        if (i + 1 < bytes.size()) {
            out += "\r\n";
        }
    }
    return out;
}

std::string GetTextFromFile(AppContext& ctx, std::string_view path) {
    std::string bytes;
    // On a read failure the error is shown at once and "" is returned, so callers see only an
    // empty text.
    if (auto err = readFile(ctx.localPath(path), bytes)) {
        ctx.prompter().message("GetTextFromFile Exception: Num=" + std::to_string(err->number()) +
                               ",Desc=" + err->description());
        return {};
    }
    return JoinTextLines(bytes);
}

}  // namespace qdesk
