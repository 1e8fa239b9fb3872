/*
 * Keeps variables in a deque, whose emplace_back never moves existing elements. A map indexes them
 * by views of their own names, and its hash and equality both ignore ASCII case.
 */
#include "UI/core/VarCollection.h"

#include "UI/core/AsciiText.h"

namespace qdesk {

std::size_t VarCollection::NoCaseHash::operator()(std::string_view s) const {
    // Each byte is lowered before mixing, so names that differ only in ASCII case hash alike, as
    // NoCaseEqual requires.
    std::uint64_t h = 14695981039346656037ULL;
    for (char c : s) {
        h ^= static_cast<unsigned char>(toLowerAscii(c));
        h *= 1099511628211ULL;
    }
    return static_cast<std::size_t>(h);
}

bool VarCollection::NoCaseEqual::operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (toLowerAscii(a[i]) != toLowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

clsVar* VarCollection::find(std::string_view name) {
    const auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : it->second;
}

const clsVar* VarCollection::find(std::string_view name) const {
    const auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : it->second;
}

clsVar* VarCollection::add(clsVar&& v) {
    if (contains(v.name)) {
        return nullptr;
    }
    clsVar& stored = m_items.emplace_back(std::move(v));
    // The key views stored.name, not v.name, because v has been moved from.
    m_index.emplace(std::string_view(stored.name), &stored);
    return &stored;
}

}  // namespace qdesk
