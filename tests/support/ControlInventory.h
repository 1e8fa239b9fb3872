#pragma once
// A window's control inventory as a data table, compared whole against the
// window as built: every named control (and named timer) with its class,
// caption or default text (a timer: its interval), its state ("checked" or
// "unchecked" for check and option buttons, "on" or "off" for timers,
// "disabled" added for a disabled control), whether it is shown, the labels
// that name it (a QLabel whose buddy is the control, in creation order,
// joined by "|") and the tool tip. A row named "(window)", when the table
// has one, stands for the child window's frame: class "Fixed" or
// "Sizable", the caption, and the frame buttons as state ("min", "max",
// "close"). Every difference is reported at once, including named controls
// the table does not list.
//
// Alongside it, the captions that do not fit their controls: a button,
// check box, label or frame that is visible and narrower than its
// text needs; and what covers what: a visible control over a visible
// sibling, or reaching out of its parent (its frame, tab page or window).
//
// Thread: the GUI thread only.

#include <map>
#include <string>
#include <utility>
#include <vector>

class QMainWindow;
class QTabWidget;
class QWidget;

namespace deskwin {

// Class names as Qt's meta-object gives them, for the tables.
inline constexpr const char* kCombo = "QComboBox";
inline constexpr const char* kButton = "QPushButton";
inline constexpr const char* kLabel = "QLabel";
inline constexpr const char* kFrame = "QGroupBox";
inline constexpr const char* kList = "QListWidget";
inline constexpr const char* kEdit = "QLineEdit";
inline constexpr const char* kCheck = "QCheckBox";
inline constexpr const char* kRadio = "QRadioButton";
inline constexpr const char* kText = "QPlainTextEdit";

struct ControlRow {
    const char* name;        // objectName
    const char* cls;         // class name as Qt's meta-object gives it
    const char* text;        // caption, title, default text, current item or tab captions ("|"); nullptr: not compared
    const char* state = "";  // "checked"/"unchecked", "on"/"off" (timer), "disabled", comma-joined
    bool shown = true;       // false: hidden when the window has loaded (see Shown)
    const char* label = "";  // texts of the labels whose buddy it is, "|"-joined
    const char* tip = "";    // tool tip
};

// Before the application exists: the offscreen screen becomes a desk-sized
// one at 96 dpi, 1280 x 1024 unless told (Qt's default offscreen screen is
// 800 x 600), so "maximised" pictures show what an engineer's desktop shows.
void useDeskScreen(int width = 1280, int height = 1024);
// What "shown" means for a table: not hidden (a control on a tab not shown
// counts as shown), or visible and wholly inside the window's area (a
// control below a window's height is not shown even though it exists).
enum class Shown { NotHidden, InsideWindow };

struct InventoryOptions {
    Shown shown = Shown::NotHidden;
    // "{key}" in an expected text stands for the value.
    std::map<std::string, std::string> substitutions;
};

// One line per difference between the table and the window.
std::vector<std::string> inventoryDifferences(QWidget& window, const std::vector<ControlRow>& table,
                                              const InventoryOptions& options = {});
// The main window's menus in the menu bar's order (sub-menu items after
// their menu): class QMenu or QAction, caption, shown when visible.
std::vector<std::string> menuDifferences(QMainWindow& window, const std::vector<ControlRow>& table);
// One line per visible caption that is wider or taller than the control showing it.
std::vector<std::string> clippedCaptions(QWidget& window);
// Pairs of controls, by name, that the design places one over the other
// (a label drawn on a picture, say): their overlap is meant.
using DesignedOver = std::vector<std::pair<std::string, std::string>>;
// The window's own controls (on the window, in its frames, panels and tab
// pages; not the inner parts of a composite widget such as a combo box's
// list) that are visible now and overlap a visible sibling, unless listed in
// designed, and those that do not lie whole inside their parent: one line
// each, with both rectangles in pixels.
std::vector<std::string> coverProblems(QWidget& window, const DesignedOver& designed = {});
// The captions wider or taller than their controls, a child window frame
// that cuts the window, and coverProblems: one line each.
std::vector<std::string> layoutProblems(QWidget& window, const DesignedOver& designed = {});
// Shows each tab of tabs in turn (or the window as it is when tabs is
// null), saves a picture of frame (the window, or the main window around
// it) as "<prefix>_tab<i>.png" in the test output folder, and returns the
// clipped captions and cover problems of window met on the way, each once.
std::vector<std::string> picturesAndClippedCaptions(QWidget& frame, QWidget& window, QTabWidget* tabs,
                                                    const std::string& prefix,
                                                    const DesignedOver& designed = {});
// The whole check of a window opened in the main window: its inventory,
// then each tab's picture, clipped captions and cover problems at the main
// window's present (default) size and maximised, as
// "<name>_default_tab<i>.png" and "<name>_maximised_tab<i>.png"; every
// failure is a test failure.
void checkWindow(QWidget& mainWindow, QWidget& window, const std::vector<ControlRow>& table, const char* tabs,
                 const std::string& name, const DesignedOver& designed = {});
// The labels under window that would take a text with markup as rich text
// (a text from a box or a file must show as written): one line each.
std::vector<std::string> richTextLabels(QWidget& window);
// The differences of a failed comparison as one text, a line each.
std::string joined(const std::vector<std::string>& lines);

}  // namespace deskwin
