#include "ControlInventory.h"

#include "DeskWindowSupport.h"

#include <QCoreApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

namespace deskwin {
namespace {

constexpr int kListLinesChecked = 200;

std::string ss(const QString& text) {
    return text.toStdString();
}

// What a control shows as its text in the inventory.
std::string textOf(const QWidget* w) {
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

Tick tickOf(const QWidget* w) {
    const auto* b = qobject_cast<const QAbstractButton*>(w);
    if (b == nullptr || !b->isCheckable()) {
        return Tick::None;
    }
    return b->isChecked() ? Tick::On : Tick::Off;
}

const char* tickName(Tick t) {
    return t == Tick::On ? "ticked" : t == Tick::Off ? "not ticked" : "not checkable";
}

std::map<const QWidget*, std::string> labelsByBuddy(QWidget& window) {
    std::map<const QWidget*, std::string> out;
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
    if (want != got) {
        out.push_back(name + ": " + what + " \"" + got + "\", table \"" + want + "\"");
    }
}

// The width the control's caption needs, or 0 when it has none to fit.
int neededWidth(const QWidget* w) {
    const QFontMetrics fm = w->fontMetrics();
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull()) {
            return 0;
        }
        return l->minimumSizeHint().width();
    }
    if (const auto* b = qobject_cast<const QPushButton*>(w)) {
        // The style's minimum button width is no part of what the text needs.
        if (b->text().isEmpty()) {
            return 0;
        }
        const QStyle* style = b->style();
        return fm.horizontalAdvance(b->text()) + style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
               2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
    }
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        return b->text().isEmpty() ? 0 : b->sizeHint().width();
    }
    if (const auto* c = qobject_cast<const QComboBox*>(w)) {
        if (c->currentText().isEmpty()) {
            return 0;
        }
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        const QSize text(fm.horizontalAdvance(c->currentText()), fm.height());
        // A combo as wide as its own size hint holds its longest item.
        return std::min(c->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, text, c).width(), c->sizeHint().width());
    }
    return 0;
}

// Parts of Qt's own widgets (a tab bar's scroll buttons, a tab control's
// pages), which carry names but are no controls of the window.
bool qtOwn(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    if (w->objectName().startsWith(QLatin1String("qt_")) || qobject_cast<const QTabBar*>(parent) != nullptr) {
        return true;
    }
    return qobject_cast<const QStackedWidget*>(parent) != nullptr &&
           qobject_cast<const QTabWidget*>(parent->parentWidget()) != nullptr;
}

std::string describe(const QWidget* w) {
    std::string name = ss(w->objectName());
    if (name.empty()) {
        name = std::string("unnamed ") + w->metaObject()->className();
    }
    return name;
}

}  // namespace

void useDeskScreen() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform == nullptr || std::string(platform) != "offscreen") {
        return;
    }
    const std::string config = outputPath("desk-screen.json");
    std::ofstream(config) << R"({"screens":[{"name":"desk","x":0,"y":0,"width":1280,"height":1024,)"
                          << R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
}

std::vector<std::string> inventoryDifferences(QWidget& window, const std::vector<ControlRow>& table) {
    std::vector<std::string> out;
    const std::map<const QWidget*, std::string> labels = labelsByBuddy(window);
    std::set<std::string> listed;
    for (const ControlRow& row : table) {
        listed.insert(row.name);
        const QList<QWidget*> found = window.findChildren<QWidget*>(QString::fromLatin1(row.name));
        if (found.size() != 1) {
            out.push_back(std::string(row.name) + ": " + std::to_string(found.size()) + " controls of that name");
            continue;
        }
        const QWidget* w = found.front();
        compare(out, row.name, "class", row.cls, w->metaObject()->className());
        if (row.text != nullptr) {
            compare(out, row.name, "text", row.text, textOf(w));
        }
        if (tickOf(w) != row.checked) {
            out.push_back(std::string(row.name) + ": " + tickName(tickOf(w)) + ", table " + tickName(row.checked));
        }
        if (w->isHidden() == row.shown) {
            out.push_back(std::string(row.name) + ": " + (w->isHidden() ? "hidden" : "shown") + ", table " +
                          (row.shown ? "shown" : "hidden"));
        }
        const auto label = labels.find(w);
        compare(out, row.name, "label", row.label, label == labels.end() ? "" : label->second);
        compare(out, row.name, "tool tip", row.tip, ss(w->toolTip()));
    }
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        const std::string name = ss(w->objectName());
        if (!name.empty() && !qtOwn(w) && listed.count(name) == 0) {
            out.push_back(name + ": a " + w->metaObject()->className() + " the table does not list");
        }
    }
    return out;
}

std::vector<std::string> clippedCaptions(QWidget& window) {
    std::vector<std::string> out;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisible()) {
            continue;
        }
        if (const auto* list = qobject_cast<const QListWidget*>(w)) {
            // A line is cut when its row is narrower than its text (uniform
            // item sizes take every row's width from the first).
            for (int i = 0; i < list->count() && i < kListLinesChecked; ++i) {
                const QListWidgetItem* item = list->item(i);
                const int needed = list->fontMetrics().horizontalAdvance(item->text());
                if (list->visualItemRect(item).width() < needed) {
                    out.push_back(describe(w) + " line " + std::to_string(i) + ": \"" + ss(item->text()) + "\" needs " +
                                  std::to_string(needed) + " px, has " +
                                  std::to_string(list->visualItemRect(item).width()));
                }
            }
            continue;
        }
        const int needed = neededWidth(w);
        if (needed > w->width()) {
            out.push_back(describe(w) + ": \"" + textOf(w) + "\" needs " + std::to_string(needed) + " px, has " +
                          std::to_string(w->width()));
        }
    }
    return out;
}

std::vector<std::string> picturesAndClippedCaptions(QWidget& frame, QWidget& window, QTabWidget* tabs,
                                                    const std::string& prefix) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    const int pages = tabs != nullptr ? tabs->count() : 1;
    for (int i = 0; i < pages; ++i) {
        if (tabs != nullptr) {
            tabs->setCurrentIndex(i);
        }
        // Layouts settle in posted events.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        savePicture(frame, prefix + "_tab" + std::to_string(i) + ".png");
        for (const std::string& line : clippedCaptions(window)) {
            if (seen.insert(line).second) {
                out.push_back(line);
            }
        }
    }
    return out;
}

void checkWindow(QWidget& mainWindow, QWidget& window, const std::vector<ControlRow>& table, const char* tabs,
                 const std::string& name) {
    const std::vector<std::string> differences = inventoryDifferences(window, table);
    EXPECT_TRUE(differences.empty()) << joined(differences);
    auto* tabWidget = window.findChild<QTabWidget*>(QString::fromLatin1(tabs));
    EXPECT_NE(tabWidget, nullptr) << tabs;
    const std::vector<std::string> clipped = picturesAndClippedCaptions(mainWindow, window, tabWidget, name + "_default");
    EXPECT_TRUE(clipped.empty()) << "at the default size:\n" << joined(clipped);
    mainWindow.showMaximized();
    const std::vector<std::string> clippedMaximised =
        picturesAndClippedCaptions(mainWindow, window, tabWidget, name + "_maximised");
    EXPECT_TRUE(clippedMaximised.empty()) << "maximised:\n" << joined(clippedMaximised);
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += line + "\n";
    }
    return out;
}

}  // namespace deskwin
