#pragma once
// Control inventories of the core's windows: what a window holds, read from
// the real widgets, compared with a table written from the window's design.
//
// A row names one control by its objectName and gives its class, its
// caption or text (a combo box: the shown item; a timer: its interval), its
// state (checked/unchecked for check and option buttons, on/off for timers,
// "disabled" added for a disabled control), whether it is shown (visible
// and inside the window's area) and the text of the label beside it (the
// QLabel whose buddy it is). The row "(window)" stands for the child
// window's frame: class "Fixed" or "Sizable", the caption, and the frame
// buttons as state ("min", "max", "close").
//
// GUI thread only.

#include <map>
#include <string>
#include <vector>

class QMainWindow;
class QWidget;

namespace inventory {

struct Control {
    std::string name;
    std::string cls;
    std::string text;
    std::string state;
    bool shown = true;
    std::string label;
};

using Table = std::vector<Control>;

// "{folder}" in an expected text stands for this value.
struct Substitutions {
    std::map<std::string, std::string> values;
};

// Every difference between the table and the window, one line each: rows
// that differ, rows the window lacks, named controls the table lacks.
std::vector<std::string> compare(QWidget& form, const Table& expected, const Substitutions& subs = {});

// The main window's menus in the menu bar's order (sub-menu items after
// their menu): class QMenu or QAction, caption, shown when visible.
std::vector<std::string> compareMenus(QMainWindow& window, const Table& expected);

// Captions that do not fit their control, and visible controls that overlap
// a sibling: one line each.
std::vector<std::string> layoutProblems(QWidget& form);

// All lines joined, for a failure message.
std::string joined(const std::vector<std::string>& lines);

}  // namespace inventory
