#pragma once
// A window's control inventory as a data table, compared whole against the
// window as built: every named control with its class, caption or default
// text, checked state, whether it is hidden, the labels that name it (a
// QLabel whose buddy is the control, in creation order, joined by "|") and
// the tool tip. Every difference is reported at once, including named
// controls the table does not list.
//
// Alongside it, the captions that do not fit their controls: a button,
// check box, label or combo box that is visible and narrower than its text
// needs.
//
// Thread: the GUI thread only.

#include <string>
#include <vector>

class QTabWidget;
class QWidget;

namespace deskwin {

enum class Tick { None, Off, On };  // None: not a checkable control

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
    Tick checked = Tick::None;
    bool shown = true;       // false: hidden (QWidget::isHidden) when the window has loaded
    const char* label = "";  // texts of the labels whose buddy it is, "|"-joined
    const char* tip = "";    // tool tip
};

// Before the application exists: the offscreen screen becomes a desk-sized
// 1280 x 1024 one at 96 dpi (Qt's default offscreen screen is 800 x 600),
// so "maximised" pictures show what an engineer's desktop shows.
void useDeskScreen();
// One line per difference between the table and the window.
std::vector<std::string> inventoryDifferences(QWidget& window, const std::vector<ControlRow>& table);
// One line per visible caption that is wider than the control showing it.
std::vector<std::string> clippedCaptions(QWidget& window);
// Shows each tab of tabs in turn (or the window as it is when tabs is
// null), saves a picture of frame (the window, or the main window around
// it) as "<prefix>_tab<i>.png" in the test output folder, and returns the
// clipped captions of window met on the way, each once.
std::vector<std::string> picturesAndClippedCaptions(QWidget& frame, QWidget& window, QTabWidget* tabs,
                                                    const std::string& prefix);
// The whole check of a window opened in the main window: its inventory,
// then each tab's picture and clipped captions at the main window's present
// (default) size and maximised, as "<name>_default_tab<i>.png" and
// "<name>_maximised_tab<i>.png"; every failure is a test failure.
void checkWindow(QWidget& mainWindow, QWidget& window, const std::vector<ControlRow>& table, const char* tabs,
                 const std::string& name);
// The differences of a failed comparison as one text, a line each.
std::string joined(const std::vector<std::string>& lines);

}  // namespace deskwin
