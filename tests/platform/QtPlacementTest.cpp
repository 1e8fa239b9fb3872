// The windows' one fitting rule on small hand-placed rows: a caption or a
// list's chosen item wider than its control grows it and moves what stands
// to its right on its row, never what stands on another row; a frame grows
// for what it holds or its title; fitting twice changes nothing more; and
// twips become pixels and back at the widget's resolution.

#include "platform/qt/QtPlacement.h"
#include "tests/support/DeskWindowSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kLong = QStringLiteral("a caption a great deal longer than the room the design gave it");

struct Row {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget* control = nullptr;     // placed at (10, 10), 40 x 20
    QLineEdit* right = nullptr;     // to its right on its row, at (60, 10)
    QLineEdit* below = nullptr;     // on the next row, at (60, 40)
};

// A control of the kind a case names, made on its parent.
struct ControlCase {
    const char* name;
    std::function<QWidget*(QWidget*)> make;
};

Row makeRow(const std::function<QWidget*(QWidget*)>& make) {
    Row r;
    r.window->resize(2000, 200);
    r.control = make(r.window.get());
    r.control->setGeometry(10, 10, 40, 20);
    r.right = new QLineEdit(r.window.get());
    r.right->setGeometry(60, 10, 50, 20);
    r.below = new QLineEdit(r.window.get());
    r.below->setGeometry(60, 40, 50, 20);
    return r;
}

TEST(QtPlacement, AWiderCaptionGrowsItsControlAndMovesItsRowsNeighbour) {
    deskwin::application();
    const ControlCase cases[] = {
        {"button", [](QWidget* p) { return new QPushButton(kLong, p); }},
        {"button with an access key", [](QWidget* p) { return new QPushButton(QStringLiteral("&") + kLong, p); }},
        {"check box", [](QWidget* p) { return new QCheckBox(kLong, p); }},
        {"label", [](QWidget* p) { return new QLabel(kLong, p); }},
        {"list's chosen item",
         [](QWidget* p) {
             auto* c = new QComboBox(p);
             c->addItems({QStringLiteral("short"), kLong});
             c->setCurrentIndex(1);
             return c;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Row r = makeRow(c.make);
        qplat::fitCaptions(*r.window);
        const int needed = qplat::captionWidth(*r.control);
        EXPECT_GT(needed, 40);
        EXPECT_EQ(r.control->width(), needed);
        EXPECT_EQ(r.control->pos(), QPoint(10, 10)) << "its top-left corner stays";
        EXPECT_GT(r.right->x(), r.control->geometry().right()) << "the neighbour moved clear of it";
        EXPECT_EQ(r.below->pos(), QPoint(60, 40)) << "another row stays";
        const QRect placed = r.control->geometry();
        const QPoint rightAt = r.right->pos();
        qplat::fitCaptions(*r.window);
        EXPECT_EQ(r.control->geometry(), placed) << "a second fit changes nothing";
        EXPECT_EQ(r.right->pos(), rightAt);
    }
}

TEST(QtPlacement, ShortCaptionsAndTypedListsKeepTheirDesign) {
    deskwin::application();
    const ControlCase cases[] = {
        {"short button", [](QWidget* p) { return new QPushButton(QStringLiteral("Go"), p); }},
        {"empty label", [](QWidget* p) { return new QLabel(p); }},
        {"list typed into",
         [](QWidget* p) {
             auto* c = new QComboBox(p);
             c->setEditable(true);
             c->addItem(kLong);
             return c;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Row r = makeRow(c.make);
        qplat::fitCaptions(*r.window);
        EXPECT_EQ(r.control->geometry(), QRect(10, 10, 40, 20));
        EXPECT_EQ(r.right->pos(), QPoint(60, 10));
    }
}

TEST(QtPlacement, AFrameGrowsForWhatItHoldsAndMovesItsRow) {
    deskwin::application();
    QWidget window;
    window.resize(2000, 400);
    auto* frame = new QGroupBox(QStringLiteral("Frame"), &window);
    frame->setGeometry(10, 10, 100, 80);
    auto* inside = new QPushButton(kLong, frame);
    inside->setGeometry(10, 20, 40, 20);
    auto* beside = new QLineEdit(&window);
    beside->setGeometry(120, 30, 50, 20);
    auto* titled = new QGroupBox(kLong, &window);
    titled->setGeometry(10, 200, 40, 80);
    qplat::fitCaptions(window);
    EXPECT_GE(frame->width(), inside->x() + inside->width());
    EXPECT_GT(beside->x(), frame->geometry().right());
    EXPECT_GE(titled->width(), titled->fontMetrics().horizontalAdvance(kLong));
}

TEST(QtPlacement, TwipsAtTheWidgetsResolution) {
    deskwin::application();
    QWidget w;
    const double dpi = qplat::widgetDpi(w);
    EXPECT_GT(dpi, 0);
    EXPECT_EQ(qplat::toPixels(w, 1440), qplat::twipsToPixels(1440, dpi));
    EXPECT_EQ(qplat::toTwips(w, qplat::toPixels(w, 1440)), 1440);
    EXPECT_EQ(qplat::twipsToPixels(8000, 96.0), 533);
    EXPECT_EQ(qplat::pixelsToTwips(100, 0.0), 0) << "an unknown resolution";
}

}  // namespace
