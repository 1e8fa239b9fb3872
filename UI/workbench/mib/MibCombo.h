#pragma once
// The state of one of the workbench's MIB combo boxes: its items, the
// selected position and the text shown (an item, or text typed or set by
// a command). The window mirrors it; the MIB tools change it. Plain value,
// user-interface thread.

#include <cstdint>
#include <string>
#include <vector>

namespace qdesk {

struct MibCombo {
    std::vector<std::string> items;
    int listIndex = -1;  // -1: nothing selected
    std::string text;
    bool enabled = true;

    void clear() {
        items.clear();
        listIndex = -1;
        text.clear();
    }
    void add(std::string item) { items.push_back(std::move(item)); }
    int count() const { return static_cast<int>(items.size()); }
    // Selects an item by position; false when there is no such item.
    bool select(int index) {
        if (index < 0 || index >= count()) {
            return false;
        }
        listIndex = index;
        text = items[static_cast<std::size_t>(index)];
        return true;
    }
};

// The six numbers of a MIB object as the workbench addresses it.
struct MibObjectNumbers {
    std::int32_t port = 0;
    std::int32_t interval = 0;
    std::int32_t group = 0;
    std::int32_t table = 0;
    std::int32_t index = 0;
    std::int32_t param = 0;
    bool operator==(const MibObjectNumbers&) const = default;
};

// The number of a picker item "<number>-<text>": the part before the first
// "-" read with ToLong. Throws DeskError when it is not a number.
std::int32_t pickerNumber(const std::string& item);

}  // namespace qdesk
