#pragma once
// The state of a window control as the program's logic holds it: a combo
// box (its items, the selected position and the text shown), a button (its
// caption and whether it takes clicks) and a timer's switch (running or not,
// and its interval). The logic owns these values and the window only shows
// them, so a control's state has one owner whatever changes it (a click, a
// command, another window). Plain values, user-interface thread.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace qdesk {

struct ComboState {
    std::vector<std::string> items;
    int listIndex = -1;  // -1: nothing selected
    std::string text;
    bool enabled = true;
    bool visible = true;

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

struct ButtonState {
    std::string caption;  // empty: the caption the window gave it
    bool enabled = true;
};

struct TimerSwitch {
    bool enabled = false;
    int intervalMs = 0;
};

}  // namespace qdesk
