#pragma once
// The collection of firmware variables of the variable set: keyed by name
// without regard to ASCII case, in insertion order (every list of all
// variables follows it). Elements never move, so a pointer to one stays
// valid until the collection is cleared or replaced. Nothing removes single
// entries. User-interface thread only.

#include "UI/core/clsVar.h"

#include <cstddef>
#include <deque>
#include <string_view>
#include <unordered_map>

namespace qdesk {

class VarCollection {
public:
    VarCollection() = default;
    VarCollection(VarCollection&&) noexcept = default;
    VarCollection& operator=(VarCollection&&) noexcept = default;

    clsVar* find(std::string_view name);
    const clsVar* find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }

    // Adds the variable under its name; nullptr (and nothing added) when a
    // variable of that name is there already.
    clsVar* add(clsVar&& v);

    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    struct NoCaseHash {
        std::size_t operator()(std::string_view s) const;
    };
    struct NoCaseEqual {
        bool operator()(std::string_view a, std::string_view b) const;
    };

    std::deque<clsVar> m_items;
    // Keys view the names of the stored variables.
    std::unordered_map<std::string_view, clsVar*, NoCaseHash, NoCaseEqual> m_index;
};

}  // namespace qdesk
