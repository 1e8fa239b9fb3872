/*
 * Builds a snapshot of a window's named controls from the live Qt widgets and checks it against an
 * expected table. actualControls reads each named widget and timer into a Control row keyed by
 * objectName, and adds a "(window)" row for the MDI frame. compare matches that snapshot to the
 * table by name, so it reports both extra and missing rows. compareMenus matches menu entries by
 * position instead. layoutProblems works on geometry alone, reporting captions that do not fit, a
 * frame smaller than the form, and overlapping siblings. Every result is a list of readable lines,
 * which joined folds into one failure message.
 */
#include "Inventory.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <set>
#include <sstream>

namespace inventory {
namespace {

std::string str(const QString& s) {
    return s.toStdString();
}

// Replaces every "{key}" with its value. The next search starts just past the inserted value, so a
// value that contains the token is not expanded again and the loop ends. For example, key "folder"
// with value "/data" turns "{folder}/x" into "/data/x". Keys are applied in map order, so a value
// holding another key's token is expanded only if that key sorts later.
std::string substitute(std::string text, const Substitutions& subs) {
    for (const auto& [key, value] : subs.values) {
        const std::string token = "{" + key + "}";
        for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size())) {
            text.replace(at, token.size(), value);
        }
    }
    return text;
}

std::string className(const QObject& o) {
    return o.metaObject()->className();
}

// Gives the caption a row compares. QAbstractButton is tested first, so push, check and option
// buttons all give their text. A combo box gives its current item and a group box its title. Any
// other class yields an empty string, so its table row must have empty text.
std::string textOf(QWidget& w) {
    if (auto* b = qobject_cast<QAbstractButton*>(&w)) {
        return str(b->text());
    }
    if (auto* l = qobject_cast<QLabel*>(&w)) {
        return str(l->text());
    }
    if (auto* e = qobject_cast<QLineEdit*>(&w)) {
        return str(e->text());
    }
    if (auto* c = qobject_cast<QComboBox*>(&w)) {
        return str(c->currentText());
    }
    if (auto* g = qobject_cast<QGroupBox*>(&w)) {
        return str(g->title());
    }
    if (auto* p = qobject_cast<QPlainTextEdit*>(&w)) {
        return str(p->toPlainText());
    }
    return {};
}

// Builds a comma-joined state. "checked" or "unchecked" appears only for checkable buttons, then
// "disabled" is added for a disabled widget. A disabled ticked check box gives "checked,disabled",
// a disabled line edit gives "disabled", and an enabled plain widget gives "".
std::string stateOf(QWidget& w) {
    std::string state;
    if (auto* b = qobject_cast<QAbstractButton*>(&w); b != nullptr && b->isCheckable()) {
        state = b->isChecked() ? "checked" : "unchecked";
    }
    if (!w.isEnabled()) {
        state += state.empty() ? "disabled" : ",disabled";
    }
    return state;
}

// Visible, and wholly inside the form: a control below a window's height
// is not shown even though it exists.
bool shownIn(QWidget& w, QWidget& form) {
    // isVisibleTo judges visibility relative to the form, so a form that is itself hidden does not
    // make all its controls hidden.
    if (!w.isVisibleTo(&form)) {
        return false;
    }
    // This is the control's rectangle in form coordinates. contains() needs all of it inside, so a
    // control cut off by even one pixel at the edge counts as hidden.
    const QRect r(w.mapTo(&form, QPoint(0, 0)), w.size());
    return form.rect().contains(r);
}

// Scans every QLabel under the form, nested ones included, and returns the first whose buddy is
// this widget. With no such label the row's label is empty.
std::string labelOf(QWidget& w, QWidget& form) {
    for (QLabel* l : form.findChildren<QLabel*>()) {
        if (l->buddy() == &w) {
            return str(l->text());
        }
    }
    return {};
}

// Unnamed widgets and Qt's internal "qt_" children are not controls and never become rows.
bool isControlName(const QString& name) {
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// The frame row takes the form's title as text and its visibility as shown. A form not hosted in a
// QMdiSubWindow gets class "not a child window" and empty state. Otherwise the class is "Fixed"
// when minimum and maximum size are equal, else "Sizable".
Control windowRow(QWidget& form) {
    Control row{"(window)", "", str(form.windowTitle()), "", form.isVisible(), ""};
    auto* sub = qobject_cast<QMdiSubWindow*>(form.parentWidget());
    if (sub == nullptr) {
        row.cls = "not a child window";
        return row;
    }
    row.cls = form.minimumSize() == form.maximumSize() ? "Fixed" : "Sizable";
    // Without CustomizeWindowHint all three frame buttons are listed; with it, only those whose
    // hint is set. For example, CustomizeWindowHint plus WindowCloseButtonHint gives state
    // "close".
    const Qt::WindowFlags f = sub->windowFlags();
    const bool custom = f.testFlag(Qt::CustomizeWindowHint);
    std::vector<std::string> buttons;
    if (!custom || f.testFlag(Qt::WindowMinimizeButtonHint)) {
        buttons.emplace_back("min");
    }
    if (!custom || f.testFlag(Qt::WindowMaximizeButtonHint)) {
        buttons.emplace_back("max");
    }
    if (!custom || f.testFlag(Qt::WindowCloseButtonHint)) {
        buttons.emplace_back("close");
    }
    // Buttons are joined in min, max, close order, so a full frame reads "min,max,close".
    for (const auto& b : buttons) {
        row.state += (row.state.empty() ? "" : ",") + b;
    }
    return row;
}

// Rows are keyed by objectName, so a later entry overwrites an earlier one of the same name: a
// timer replaces a widget of that name, and the "(window)" row is set last. findChildren is
// recursive, so controls inside frames and other containers are included.
std::map<std::string, Control> actualControls(QWidget& form) {
    std::map<std::string, Control> actual;
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (!isControlName(w->objectName())) {
            continue;
        }
        actual[str(w->objectName())] =
            Control{str(w->objectName()), className(*w), textOf(*w), stateOf(*w), shownIn(*w, form), labelOf(*w, form)};
    }
    for (QTimer* t : form.findChildren<QTimer*>()) {
        if (!isControlName(t->objectName())) {
            continue;
        }
        // Timers have no caption or geometry. Their text is the interval, such as "500 ms", their
        // state is "on" or "off", and shown is always false.
        actual[str(t->objectName())] = Control{str(t->objectName()), "QTimer", std::to_string(t->interval()) + " ms",
                                               t->isActive() ? "on" : "off", false, ""};
    }
    actual["(window)"] = windowRow(form);
    return actual;
}

// Writes a one-line summary used for controls the table lacks, e.g. QCheckBox "Log" [checked]
// shown label "Mode".
void describe(std::ostream& out, const Control& c) {
    out << c.cls << " \"" << c.text << "\" [" << c.state << "] " << (c.shown ? "shown" : "hidden");
    if (!c.label.empty()) {
        out << " label \"" << c.label << "\"";
    }
}

// Adds one line per differing field, giving the window's value first and the table's second, e.g.
// ok: text "Cancel", table says "OK". The name is not compared here; the caller has already
// matched it.
void compareRow(const Control& want, const Control& got, std::vector<std::string>& diffs) {
    const auto field = [&](const char* what, const std::string& w, const std::string& g) {
        if (w != g) {
            diffs.push_back(want.name + ": " + what + " \"" + g + "\", table says \"" + w + "\"");
        }
    };
    field("class", want.cls, got.cls);
    field("text", want.text, got.text);
    field("state", want.state, got.state);
    field("shown", want.shown ? "shown" : "hidden", got.shown ? "shown" : "hidden");
    field("label", want.label, got.label);
}

}  // namespace

std::vector<std::string> compare(QWidget& form, const Table& expected, const Substitutions& subs) {
    std::vector<std::string> diffs;
    std::map<std::string, Control> actual = actualControls(form);
    // Each table row is copied, so substitution never changes the caller's table. Only text is
    // substituted; names, classes and labels are compared as written.
    for (Control want : expected) {
        want.text = substitute(want.text, subs);
        const auto got = actual.find(want.name);
        if (got == actual.end()) {
            diffs.push_back(want.name + ": missing from the window");
            continue;
        }
        compareRow(want, got->second, diffs);
        // Erasing here means the final loop lists only unmatched controls, in name order. It also
        // means a name listed twice in the table matches once and then reports missing.
        actual.erase(got);
    }
    for (const auto& [name, c] : actual) {
        std::ostringstream out;
        out << name << ": not in the table (";
        describe(out, c);
        out << ")";
        diffs.push_back(out.str());
    }
    return diffs;
}

// Flattens the menu bar in order: each top-level action, then, if it opens a menu, that menu's
// actions, separators included. Only one level is read. State and label are always empty here, so
// menu table rows need them empty too.
std::vector<std::string> compareMenus(QMainWindow& window, const Table& expected) {
    Table actual;
    for (QAction* top : window.menuBar()->actions()) {
        QMenu* menu = top->menu();
        actual.push_back({str(top->objectName()), menu != nullptr ? "QMenu" : "QAction", str(top->text()), "",
                          top->isVisible(), ""});
        if (menu != nullptr) {
            for (QAction* item : menu->actions()) {
                actual.push_back({str(item->objectName()), "QAction", str(item->text()), "", item->isVisible(), ""});
            }
        }
    }
    std::vector<std::string> diffs;
    // Entries are compared by position, not by name. An inserted entry shifts every later one, so
    // each following index reports a name mismatch. Indexes past the shorter list are reported as
    // missing or extra.
    const std::size_t n = std::max(actual.size(), expected.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (i >= actual.size()) {
            diffs.push_back(expected[i].name + ": missing from the menu bar");
            continue;
        }
        if (i >= expected.size()) {
            diffs.push_back(actual[i].name + ": not in the table (\"" + actual[i].text + "\")");
            continue;
        }
        // A name mismatch skips that index's field checks, so only one line is written for it.
        if (actual[i].name != expected[i].name) {
            diffs.push_back("menu entry " + std::to_string(i + 1) + " is " + actual[i].name + ", table says " +
                            expected[i].name);
            continue;
        }
        compareRow(expected[i], actual[i], diffs);
    }
    return diffs;
}

namespace {

// The room a caption needs: the style's own size for check and option
// buttons and labels; the text and a small margin for push buttons (whose
// size hints hold a minimum width of the style, not of the text) and frame
// titles.
QSize captionNeed(QWidget& w) {
    // Uses the widget's own font, so a control with a larger font needs more room.
    const QFontMetrics fm(w.font());
    if (auto* b = qobject_cast<QPushButton*>(&w)) {
        QString shown = b->text();
        // '&' marks a mnemonic and is not drawn, so "&Open" is measured as "Open", plus 8 px.
        shown.remove(QLatin1Char('&'));
        return {fm.horizontalAdvance(shown) + 8, fm.height()};
    }
    if (qobject_cast<QCheckBox*>(&w) != nullptr || qobject_cast<QRadioButton*>(&w) != nullptr) {
        return w.sizeHint();
    }
    if (auto* l = qobject_cast<QLabel*>(&w)) {
        // Word-wrapped and empty labels return an invalid QSize of -1 x -1, as does the final
        // fallback. That size never exceeds a real one, so such widgets are never reported.
        return l->wordWrap() || l->text().isEmpty() ? QSize() : QSize(fm.horizontalAdvance(l->text()), fm.height());
    }
    if (auto* g = qobject_cast<QGroupBox*>(&w)) {
        // With height 0, only the frame title's width plus 16 px is checked.
        return {fm.horizontalAdvance(g->title()) + 16, 0};
    }
    return {};
}

// Names a control in a problem line by class and objectName, or by its quoted caption when
// unnamed, e.g. QLabel "Port:".
std::string where(QWidget& w) {
    const std::string text = textOf(w);
    return className(w) + " " + (w.objectName().isEmpty() ? "\"" + text + "\"" : str(w.objectName()));
}

}  // namespace

// Returns lines for clipped captions, then a child window smaller than the form, then overlapping
// siblings; an empty result means none were found.
std::vector<std::string> layoutProblems(QWidget& form) {
    std::vector<std::string> problems;
    // The form's own controls: those placed on it or in its frames, not
    // the inner parts of composite widgets.
    std::vector<QWidget*> all;
    // Only direct children of the form and of group boxes count. Group boxes can sit at any depth,
    // since findChildren is recursive.
    for (QWidget* w : form.findChildren<QWidget*>()) {
        QWidget* parent = w->parentWidget();
        if (parent == &form || qobject_cast<QGroupBox*>(parent) != nullptr) {
            all.push_back(w);
        }
    }
    for (QWidget* w : all) {
        if (!w->isVisibleTo(&form) || w->objectName().startsWith(QLatin1String("qt_"))) {
            continue;
        }
        const QSize need = captionNeed(*w);
        // A shortfall in either dimension is enough to report: an 80x23 push button whose text
        // needs 87 px plus 8 (95x16) is clipped.
        if (need.width() > w->width() || need.height() > w->height()) {
            std::ostringstream out;
            out << where(*w) << " clipped: " << w->width() << "x" << w->height() << " px, caption needs "
                << need.width() << "x" << need.height();
            problems.push_back(out.str());
        }
    }
    // The child window's frame holds the whole form.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form.parentWidget())) {
        // form.geometry() is in the sub-window's coordinates, so this fails when any part of the
        // form lies outside the frame's rectangle.
        if (!sub->rect().contains(form.geometry())) {
            std::ostringstream out;
            out << "the child window (" << sub->width() << "x" << sub->height() << " px) cuts the form ("
                << form.width() << "x" << form.height() << " px)";
            problems.push_back(out.str());
        }
    }
    // Siblings that overlap: a click meant for one lands on the other.
    for (std::size_t i = 0; i < all.size(); ++i) {
        QWidget* a = all[i];
        if (!a->isVisibleTo(&form) || a->parentWidget() == nullptr || a->isWindow()) {
            continue;
        }
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            QWidget* b = all[j];
            if (b->parentWidget() != a->parentWidget() || !b->isVisibleTo(&form) || b->isWindow() ||
                a->objectName().startsWith(QLatin1String("qt_")) || b->objectName().startsWith(QLatin1String("qt_"))) {
                continue;
            }
            if (a->geometry().intersects(b->geometry())) {
                problems.push_back(where(*a) + " overlaps " + where(*b));
            }
        }
    }
    return problems;
}

// Puts each line on its own indented line after a leading newline, so the result can follow a
// message header. No lines give an empty string.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += "\n  " + l;
    }
    return out;
}

}  // namespace inventory
