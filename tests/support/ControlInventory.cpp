/*
 * Compares a Qt window with a table of its designed controls and looks for layout problems,
 * returning each difference as a line of text that tests join into assertion messages.
 * inventoryDifferences matches table rows to widgets and timers by object name, then lists named
 * children the table omits; menuDifferences compares the menu bar entry by entry. clippedIn
 * measures captions against their widgets, coverProblems finds overlapping siblings and controls
 * outside their parents, and checkWindow runs these checks on every tab page at the default size
 * and again maximised, saving a picture of each page.
 */
#include "ControlInventory.h"

#include "DeskWindowSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include <unistd.h>

namespace deskwin {
namespace {

// Only the first 200 items of each list widget are measured.
constexpr int kListLinesChecked = 200;

std::string ss(const QString& text) {
    return text.toStdString();
}

// What a control shows as its text in the inventory.
std::string textOf(const QWidget* w) {
    // QAbstractButton is tried first, so every kind of button gives its text. A tab widget joins
    // its captions with "|", so tabs "A" and "B" give "A|B". Any other class gives an empty
    // string.
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        return ss(b->text());
    }
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        return ss(l->text());
    }
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
        return ss(e->text());
    }
    if (const auto* e = qobject_cast<const QPlainTextEdit*>(w)) {
        return ss(e->toPlainText());
    }
    if (const auto* e = qobject_cast<const QTextEdit*>(w)) {
        return ss(e->toPlainText());
    }
    if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
        return ss(g->title());
    }
    if (const auto* c = qobject_cast<const QComboBox*>(w)) {
        return ss(c->currentText());
    }
    if (const auto* t = qobject_cast<const QTabWidget*>(w)) {
        std::string out;
        for (int i = 0; i < t->count(); ++i) {
            out += (i > 0 ? "|" : "") + ss(t->tabText(i));
        }
        return out;
    }
    return "";
}

std::string stateOf(const QWidget* w) {
    std::string state;
    // A checkable button gives checked or unchecked, and a disabled control adds disabled after a
    // comma. A disabled unchecked box gives "unchecked,disabled"; an enabled plain control gives
    // an empty state.
    if (const auto* b = qobject_cast<const QAbstractButton*>(w); b != nullptr && b->isCheckable()) {
        state = b->isChecked() ? "checked" : "unchecked";
    }
    if (!w->isEnabled()) {
        state += state.empty() ? "disabled" : ",disabled";
    }
    return state;
}

std::string substitute(std::string text, const std::map<std::string, std::string>& subs) {
    for (const auto& [key, value] : subs) {
        const std::string token = "{" + key + "}";
        // The search resumes after the inserted value, so "{n}" with value "x{n}" becomes "x{n}"
        // and stops there. Keys are applied in map order, so a value holding a later key's token
        // is replaced in that key's own pass.
        for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size())) {
            text.replace(at, token.size(), value);
        }
    }
    return text;
}

bool shownIn(const QWidget* w, QWidget& window, Shown meaning) {
    // NotHidden asks only for the widget's own hidden flag. Otherwise the widget must be visible
    // relative to the window, and its rectangle, mapped into window coordinates, must lie wholly
    // inside the window, so a control placed past the edge counts as hidden.
    if (meaning == Shown::NotHidden) {
        return !w->isHidden();
    }
    if (!w->isVisibleTo(&window)) {
        return false;
    }
    return window.rect().contains(QRect(w->mapTo(&window, QPoint(0, 0)), w->size()));
}

// The child window's frame as a row: "Fixed" or "Sizable", the caption and
// the frame buttons.
struct FrameRow {
    std::string cls;
    std::string text;
    std::string state;
    bool shown;
};

FrameRow frameOf(QWidget& window) {
    FrameRow row{"", ss(window.windowTitle()), "", window.isVisible()};
    auto* sub = qobject_cast<QMdiSubWindow*>(window.parentWidget());
    if (sub == nullptr) {
        row.cls = "not a child window";
        return row;
    }
    // The class is Fixed when the minimum and maximum sizes are equal, and Sizable otherwise.
    row.cls = window.minimumSize() == window.maximumSize() ? "Fixed" : "Sizable";
    const Qt::WindowFlags f = sub->windowFlags();
    const bool custom = f.testFlag(Qt::CustomizeWindowHint);
    // Without CustomizeWindowHint the state is always "min,max,close". With it, only the hinted
    // buttons are listed, so a frame with just the close hint gives "close".
    const std::pair<Qt::WindowType, const char*> buttons[] = {
        {Qt::WindowMinimizeButtonHint, "min"}, {Qt::WindowMaximizeButtonHint, "max"}, {Qt::WindowCloseButtonHint, "close"}};
    for (const auto& [hint, name] : buttons) {
        if (!custom || f.testFlag(hint)) {
            row.state += (row.state.empty() ? "" : ",") + std::string(name);
        }
    }
    return row;
}

std::map<const QWidget*, std::string> labelsByBuddy(QWidget& window) {
    std::map<const QWidget*, std::string> out;
    // Each buddy gets the text of every label that points at it, joined with "|" in findChildren
    // order, so two labels for one field give "A|B".
    for (const QLabel* l : window.findChildren<QLabel*>()) {
        if (l->buddy() != nullptr) {
            std::string& text = out[l->buddy()];
            text += (text.empty() ? "" : "|") + ss(l->text());
        }
    }
    return out;
}

void compare(std::vector<std::string>& out, const std::string& name, const char* what, const std::string& want,
             const std::string& got) {
    // Adds a line only when the strings differ, in the form name: what "got", table "want".
    if (want != got) {
        out.push_back(name + ": " + what + " \"" + got + "\", table \"" + want + "\"");
    }
}

// The room the control's caption needs, or an empty size when it has none
// to fit.
QSize neededSize(const QWidget* w) {
    // A QSize() returned here has a width and height of -1, which never exceed a widget's size, so
    // clippedIn reports nothing for it.
    const QFontMetrics fm = w->fontMetrics();
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull()) {
            return {};
        }
        // A label needs the width of its minimum size hint and one line of font height.
        // Word-wrapped, empty and picture labels are not measured.
        return {l->minimumSizeHint().width(), fm.height()};
    }
    if (const auto* b = qobject_cast<const QPushButton*>(w)) {
        // The style's minimum button width is no part of what the text needs.
        if (b->text().isEmpty()) {
            return {};
        }
        const QStyle* style = b->style();
        // For example, text 40 px wide with a button margin of 6 and a frame width of 2 needs 40 +
        // 6 + 2·2 = 50 px.
        return {fm.horizontalAdvance(b->text()) + style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
                    2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b),
                fm.height()};
    }
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        // Other buttons, such as check and radio boxes, use their whole size hint, indicator
        // included.
        return b->text().isEmpty() ? QSize() : b->sizeHint();
    }
    if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
        // A group box needs its title's width plus 16 px and no height, so the height check never
        // reports it.
        return g->title().isEmpty() ? QSize() : QSize(fm.horizontalAdvance(g->title()) + 16, 0);
    }
    // A combo box keeps its designed width: its drop-down list, not the box,
    // widens to its longest item.
    return {};
}

// Parts of Qt's own widgets (a tab bar's scroll buttons, a tab control's
// pages), which carry names but are no controls of the window.
bool qtOwn(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    // A page counts as Qt's own only when its stack's parent is a QTabWidget; a QStackedWidget
    // placed on its own keeps its pages as controls.
    if (w->objectName().startsWith(QLatin1String("qt_")) || qobject_cast<const QTabBar*>(parent) != nullptr) {
        return true;
    }
    return qobject_cast<const QStackedWidget*>(parent) != nullptr &&
           qobject_cast<const QTabWidget*>(parent->parentWidget()) != nullptr;
}

std::string describe(const QWidget* w) {
    std::string name = ss(w->objectName());
    if (name.empty()) {
        // An unnamed widget is described by its class, for example "unnamed QLabel", so a clipping
        // line still says what was cut.
        name = std::string("unnamed ") + w->metaObject()->className();
    }
    return name;
}

}  // namespace

void useDeskScreen(int width, int height) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // Anything other than exactly "offscreen" is left alone, so this has to run before the
    // application reads the variable. A second call sees the configfile form and returns.
    if (platform == nullptr || std::string(platform) != "offscreen") {
        return;
    }
    // Named by its size: test programs of other screen sizes run alongside.
    // Written whole under a name of this process's own and then renamed:
    // programs started at once never read a half-written file.
    const std::string config =
        outputPath("desk-screen-" + std::to_string(width) + "x" + std::to_string(height) + ".json");
    const std::string partial = config + "." + std::to_string(getpid());
    std::ofstream(partial) << R"({"screens":[{"name":"desk","x":0,"y":0,"width":)" << width << R"(,"height":)"
                           << height << R"(,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
    std::rename(partial.c_str(), config.c_str());
    // The screen size and 96 DPI reach Qt only through the configfile option added to the platform
    // name.
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
}

std::vector<std::string> inventoryDifferences(QWidget& window, const std::vector<ControlRow>& table,
                                              const InventoryOptions& options) {
    // Rows are checked in table order. Each row's name goes into listed before any check, so even
    // a row that fails to match keeps its widget out of the unlisted scans at the end.
    std::vector<std::string> out;
    const std::map<const QWidget*, std::string> labels = labelsByBuddy(window);
    std::set<std::string> listed;
    const auto shownName = [](bool shown) { return std::string(shown ? "shown" : "hidden"); };
    for (const ControlRow& row : table) {
        listed.insert(row.name);
        const std::string name = row.name;
        // The pseudo-name "(window)" checks the frame row. A null text counts as empty, and
        // substitutions apply to the caption.
        if (name == "(window)") {
            const FrameRow frame = frameOf(window);
            compare(out, name, "class", row.cls, frame.cls);
            compare(out, name, "text", substitute(row.text != nullptr ? row.text : "", options.substitutions),
                    frame.text);
            compare(out, name, "state", row.state, frame.state);
            compare(out, name, "shown", shownName(row.shown), shownName(frame.shown));
            continue;
        }
        // Timers are not widgets, so they are found by a separate QTimer search. The row's text
        // gives the interval, as in "500 ms", and its state is "on" or "off".
        if (std::string(row.cls) == "QTimer") {
            const QList<QTimer*> timers = window.findChildren<QTimer*>(QString::fromLatin1(row.name));
            if (timers.size() != 1) {
                out.push_back(name + ": " + std::to_string(timers.size()) + " timers of that name");
                continue;
            }
            if (row.text != nullptr) {
                compare(out, name, "interval", row.text, std::to_string(timers.front()->interval()) + " ms");
            }
            compare(out, name, "state", row.state, timers.front()->isActive() ? "on" : "off");
            continue;
        }
        const QList<QWidget*> found = window.findChildren<QWidget*>(QString::fromLatin1(row.name));
        // With zero widgets of the name, or several, only the count is reported and the row's
        // other checks are skipped.
        if (found.size() != 1) {
            out.push_back(name + ": " + std::to_string(found.size()) + " controls of that name");
            continue;
        }
        const QWidget* w = found.front();
        compare(out, name, "class", row.cls, w->metaObject()->className());
        // Only the text check can be skipped by a null entry; state, shown, label and tool tip are
        // compared for every row.
        if (row.text != nullptr) {
            compare(out, name, "text", substitute(row.text, options.substitutions), textOf(w));
        }
        compare(out, name, "state", row.state, stateOf(w));
        compare(out, name, "shown", shownName(row.shown), shownName(shownIn(w, window, options.shown)));
        const auto label = labels.find(w);
        compare(out, name, "label", row.label, label == labels.end() ? "" : label->second);
        compare(out, name, "tool tip", row.tip, ss(w->toolTip()));
    }
    // A named widget the table does not list is reported with its class and text. Unnamed widgets
    // and Qt's own parts are never reported.
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        const std::string name = ss(w->objectName());
        if (!name.empty() && !qtOwn(w) && listed.count(name) == 0) {
            out.push_back(name + ": a " + w->metaObject()->className() + " \"" + textOf(w) +
                          "\" the table does not list");
        }
    }
    // Timers are scanned separately because the widget search above cannot find them, and names
    // with the qt_ prefix are left out.
    for (const QTimer* t : window.findChildren<QTimer*>()) {
        const std::string name = ss(t->objectName());
        if (!name.empty() && !name.starts_with("qt_") && listed.count(name) == 0) {
            out.push_back(name + ": a QTimer \"" + std::to_string(t->interval()) + " ms\" [" +
                          (t->isActive() ? "on" : "off") + "] the table does not list");
        }
    }
    return out;
}

std::vector<std::string> menuDifferences(QMainWindow& window, const std::vector<ControlRow>& table) {
    struct Entry {
        std::string name, cls, text;
        bool shown;
    };
    std::vector<Entry> actual;
    // Flattens the menu bar into one ordered list, each top entry followed by its menu's actions,
    // and compares it with the table position by position. Separators are actions too, so each
    // needs a row of its own.
    for (QAction* top : window.menuBar()->actions()) {
        QMenu* menu = top->menu();
        actual.push_back({ss(top->objectName()), menu != nullptr ? "QMenu" : "QAction", ss(top->text()), top->isVisible()});
        if (menu != nullptr) {
            for (QAction* item : menu->actions()) {
                actual.push_back({ss(item->objectName()), "QAction", ss(item->text()), item->isVisible()});
            }
        }
    }
    std::vector<std::string> out;
    const std::size_t n = std::max(actual.size(), table.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (i >= actual.size()) {
            out.push_back(std::string(table[i].name) + ": missing from the menu bar");
            continue;
        }
        if (i >= table.size()) {
            out.push_back(actual[i].name + ": not in the table (\"" + actual[i].text + "\")");
            continue;
        }
        const ControlRow& want = table[i];
        const Entry& got = actual[i];
        // Once a name differs at a position, the rest of that entry is not compared. Every later
        // position is still checked, so one missing entry can report a mismatch at each position
        // after it.
        if (got.name != want.name) {
            out.push_back("menu entry " + std::to_string(i + 1) + " is " + got.name + ", table " + want.name);
            continue;
        }
        compare(out, got.name, "class", want.cls, got.cls);
        compare(out, got.name, "text", want.text != nullptr ? want.text : "", got.text);
        // Menu entries carry no state here, so any state in the table row shows as a difference.
        compare(out, got.name, "state", want.state, "");
        compare(out, got.name, "shown", want.shown ? "shown" : "hidden", got.shown ? "shown" : "hidden");
    }
    return out;
}

namespace {

// The captions that do not fit: in width, and with heights in height too.
std::vector<std::string> clippedIn(QWidget& window, bool heights) {
    std::vector<std::string> out;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        // Hidden widgets are skipped, including those on tab pages not shown; this is why
        // picturesAndClippedCaptions checks each page in turn.
        if (!w->isVisible()) {
            continue;
        }
        if (const auto* list = qobject_cast<const QListWidget*>(w)) {
            // A line is cut when its row is narrower than its text (uniform
            // item sizes take every row's width from the first).
            for (int i = 0; i < list->count() && i < kListLinesChecked; ++i) {
                const QListWidgetItem* item = list->item(i);
                // Only the text's width is measured, not icons or margins, so a line is reported
                // only when its text alone is wider than its row.
                const int needed = list->fontMetrics().horizontalAdvance(item->text());
                if (list->visualItemRect(item).width() < needed) {
                    out.push_back(describe(w) + " line " + std::to_string(i) + ": \"" + ss(item->text()) + "\" needs " +
                                  std::to_string(needed) + " px, has " +
                                  std::to_string(list->visualItemRect(item).width()));
                }
            }
            continue;
        }
        const QSize needed = neededSize(w);
        // Width is always checked and height only when heights is set; a widget whose needed size
        // is empty is never reported.
        if (needed.width() > w->width() || (heights && needed.height() > w->height())) {
            out.push_back(describe(w) + ": \"" + textOf(w) + "\" needs " + std::to_string(needed.width()) + "x" +
                          std::to_string(needed.height()) + " px, has " + std::to_string(w->width()) + "x" +
                          std::to_string(w->height()));
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> clippedCaptions(QWidget& window) {
    return clippedIn(window, true);
}

namespace {

// A widget that holds controls of the window: the window, a frame, a plain
// panel (QWidget or QFrame itself, as tab pages are), not a composite widget.
bool holdsControls(const QWidget* w, const QWidget& window) {
    // Holders are matched by exact class name, so a QFrame subclass such as QScrollArea, whose
    // children are its own parts, is no holder and ends the walk.
    if (w == &window || qobject_cast<const QGroupBox*>(w) != nullptr) {
        return true;
    }
    const std::string cls = w->metaObject()->className();
    return cls == "QWidget" || cls == "QFrame";
}

// One of the window's own controls: reached from the window through
// holders only (a tab control's page stack is passed over).
bool isOwnControl(const QWidget* w, const QWidget& window) {
    if (w == &window || w->isWindow() || qtOwn(w)) {
        return false;
    }
    // Setting p to the tab widget and then continuing makes the loop step on to the tab widget's
    // parent, so both the stack and the tab widget are passed over. A button on a page climbs
    // through page, stack and tab widget to the window and counts.
    for (const QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget()) {
        if (p == &window) {
            return true;
        }
        if (qobject_cast<const QStackedWidget*>(p) != nullptr &&
            qobject_cast<const QTabWidget*>(p->parentWidget()) != nullptr) {
            p = p->parentWidget();
            continue;
        }
        if (!holdsControls(p, window) || p->isWindow()) {
            return false;
        }
    }
    // A chain of parents that ends without meeting the window means w is not inside it.
    return false;
}

std::string placed(const QWidget* w) {
    const QRect r = w->geometry();
    // The widget is named by its object name, or by its quoted text when unnamed, with geometry in
    // its parent's coordinates, for example "QPushButton ok (10,20 75x23)".
    return std::string(w->metaObject()->className()) + " " +
           (w->objectName().isEmpty() ? "\"" + textOf(w) + "\"" : ss(w->objectName())) + " (" +
           std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height()) + ")";
}

bool designedOver(const QWidget* a, const QWidget* b, const DesignedOver& designed) {
    const std::string na = ss(a->objectName());
    const std::string nb = ss(b->objectName());
    // The designed pairs have no order: either order of the two names matches.
    return std::any_of(designed.begin(), designed.end(), [&](const auto& pair) {
        return (pair.first == na && pair.second == nb) || (pair.first == nb && pair.second == na);
    });
}

}  // namespace

std::vector<std::string> coverProblems(QWidget& window, const DesignedOver& designed) {
    // Controls are grouped by parent because geometry is in parent coordinates, so only siblings
    // compare directly. Each pair is tested once (i before j), and each control is tested against
    // its parent's rect.
    std::vector<std::string> out;
    std::map<const QWidget*, std::vector<const QWidget*>> byParent;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        // A control wholly beyond the window's edge is one the window's size
        // hides, as the designs do with controls of a mode not shown.
        const bool inWindow = window.rect().intersects(QRect(w->mapTo(&window, QPoint(0, 0)), w->size()));
        if (w->isVisibleTo(&window) && inWindow && isOwnControl(w, window)) {
            byParent[w->parentWidget()].push_back(w);
        }
    }
    for (const auto& [parent, controls] : byParent) {
        // A click meant for one of two overlapping siblings lands on the other.
        for (std::size_t i = 0; i < controls.size(); ++i) {
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                if (controls[i]->geometry().intersects(controls[j]->geometry()) &&
                    !designedOver(controls[i], controls[j], designed)) {
                    out.push_back(placed(controls[i]) + " overlaps " + placed(controls[j]));
                }
            }
        }
        // What lies outside its parent is cut off where the parent ends.
        for (const QWidget* w : controls) {
            // QRect::contains needs the whole geometry inside, so an overhang of even 1 px is
            // reported.
            if (!parent->rect().contains(w->geometry())) {
                out.push_back(placed(w) + " is not whole inside " + placed(parent));
            }
        }
    }
    return out;
}

std::vector<std::string> layoutProblems(QWidget& window, const DesignedOver& designed) {
    // Checks the window as it stands now, with no tab switching: clipped captions, then the frame
    // holding the window, then overlaps.
    std::vector<std::string> out = clippedIn(window, true);
    // The child window's frame holds the whole window.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window.parentWidget())) {
        // window.geometry() is in the child window's coordinates, which is why it is compared with
        // the frame's own rect.
        if (!sub->rect().contains(window.geometry())) {
            out.push_back("the child window (" + std::to_string(sub->width()) + "x" + std::to_string(sub->height()) +
                          " px) cuts the window (" + std::to_string(window.width()) + "x" +
                          std::to_string(window.height()) + " px)");
        }
    }
    const std::vector<std::string> covered = coverProblems(window, designed);
    out.insert(out.end(), covered.begin(), covered.end());
    return out;
}

std::vector<std::string> picturesAndClippedCaptions(QWidget& frame, QWidget& window, QTabWidget* tabs,
                                                    const std::string& prefix, const DesignedOver& designed) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    // Every tab page is visited, or only the current state when tabs is null, because the checks
    // skip hidden pages. A line found on an earlier page is reported once, tagged with the first
    // page that showed it.
    const int pages = tabs != nullptr ? tabs->count() : 1;
    for (int i = 0; i < pages; ++i) {
        if (tabs != nullptr) {
            tabs->setCurrentIndex(i);
        }
        // Layouts settle in posted events.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // The picture is of frame, while the checks measure window. File names carry the page
        // index, for example prefix_tab2.png.
        savePicture(frame, prefix + "_tab" + std::to_string(i) + ".png");
        std::vector<std::string> lines = clippedCaptions(window);
        const std::vector<std::string> covered = coverProblems(window, designed);
        lines.insert(lines.end(), covered.begin(), covered.end());
        for (const std::string& line : lines) {
            if (seen.insert(line).second) {
                out.push_back((tabs != nullptr ? "tab " + std::to_string(i) + ": " : "") + line);
            }
        }
    }
    return out;
}

void checkWindow(QWidget& mainWindow, QWidget& window, const std::vector<ControlRow>& table, const char* tabs,
                 const std::string& name, const DesignedOver& designed) {
    // The inventory is checked with its default options. A missing tab widget fails the
    // expectation, and the per-page checks then run once as if the window had no tabs. Afterwards
    // the main window is left maximised and on its last page.
    const std::vector<std::string> differences = inventoryDifferences(window, table);
    EXPECT_TRUE(differences.empty()) << joined(differences);
    const std::vector<std::string> rich = richTextLabels(window);
    EXPECT_TRUE(rich.empty()) << joined(rich);
    auto* tabWidget = window.findChild<QTabWidget*>(QString::fromLatin1(tabs));
    EXPECT_NE(tabWidget, nullptr) << tabs;
    const std::vector<std::string> clipped =
        picturesAndClippedCaptions(mainWindow, window, tabWidget, name + "_default", designed);
    EXPECT_TRUE(clipped.empty()) << "at the default size:\n" << joined(clipped);
    mainWindow.showMaximized();
    const std::vector<std::string> clippedMaximised =
        picturesAndClippedCaptions(mainWindow, window, tabWidget, name + "_maximised", designed);
    EXPECT_TRUE(clippedMaximised.empty()) << "maximised:\n" << joined(clippedMaximised);
}

std::vector<std::string> richTextLabels(QWidget& window) {
    std::vector<std::string> out;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        // Qt's default AutoText counts too, so every label must set plain text explicitly.
        if (label->textFormat() != Qt::PlainText) {
            out.push_back("label " + label->objectName().toStdString() + " \"" + label->text().toStdString() +
                          "\" would show markup as rich text");
        }
    }
    return out;
}

// Every line, the last one included, ends with a newline; no lines give an empty string.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += line + "\n";
    }
    return out;
}

}  // namespace deskwin
