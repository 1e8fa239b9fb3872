// The program's windows on a 1024 x 768 screen, opened through its own
// menus: the fixed settings and preference windows beside a maximised
// monitor keep their own size (and the monitor stays maximised), a saved
// main window larger than the screen comes back whole on it, every row
// name of the demo map stays readable beside its value box, the MIB table
// window's tabs lie in rows of eight with every tab in reach, and the
// password box masks with "*". Offscreen the screen is a configured
// 1024 x 768 one; ctest runs the same cases under Xvfb with twm at that
// size, where the window manager draws real frames.

#include "SmallScreenProgram.h"

#include "UI/core/base/ProgramLauncher.h"
#include "sim/box/DemoImage.h"
#include "tests/support/ControlInventory.h"
#include "tests/support/FakeLinkApi.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

using namespace qdesk;
using namespace smallscreen;

TEST(SmallScreen, ASavedMainWindowLargerThanTheScreenComesBackWhole) {
    // Twips at 96 dpi: 1276 x 1000 px saved on a larger desk; 1024 x 768 is
    // the screen itself, which a frame around it no longer fits.
    const struct {
        const char* name;
        const char* settings;
    } cases[] = {
        {"1276x1000 at 0,0", "MDI_LEFT=0\r\nMDI_TOP=0\r\nMDI_WIDTH=19140\r\nMDI_HEIGHT=15000\r\n"},
        {"1276x1000 at 200,150", "MDI_LEFT=3000\r\nMDI_TOP=2250\r\nMDI_WIDTH=19140\r\nMDI_HEIGHT=15000\r\n"},
        {"the screen's own size", "MDI_LEFT=0\r\nMDI_TOP=0\r\nMDI_WIDTH=15360\r\nMDI_HEIGHT=11520\r\n"},
        {"below and right of the screen",
         "MDI_LEFT=14000\r\nMDI_TOP=10000\r\nMDI_WIDTH=19140\r\nMDI_HEIGHT=15000\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmallScreenProgram p(c.settings);
        MDI& w = p.window();
        const QRect area = p.screen().availableGeometry();
        deskwin::waitFor([&] { return area.contains(w.frameGeometry()); }, onDisplay() ? qtest::kWaitMs : 0);
        EXPECT_TRUE(area.contains(w.frameGeometry()))
            << "frame " << rectText(w.frameGeometry()) << " on " << rectText(area);
        // Only as much smaller as the screen needs.
        EXPECT_GE(w.frameGeometry().width(), area.width() - 1);
        EXPECT_GE(w.frameGeometry().height(), area.height() - 1);
        if (std::string(c.name) == "1276x1000 at 0,0") {
            p.picture("small_screen_saved_1276x1000.png");
        }
    }
}

TEST(SmallScreen, FixedWindowsBesideAMaximisedMonitorKeepTheirSize) {
    SmallScreenProgram p("MDI_LEFT=0\r\nMDI_TOP=0\r\nMDI_WIDTH=15000\r\nMDI_HEIGHT=10500\r\n");
    const struct {
        const char* menu;
        const char* form;
    } fixed[] = {{"mnuSetting", "frmSetting"}, {"mnuPreference", "frmPreference"}};
    // Each at its own size, with nothing else open.
    std::map<std::string, QSize> own;
    for (const auto& f : fixed) {
        QMdiSubWindow* s = p.open(f.menu, f.form);
        ASSERT_NE(s, nullptr);
        own[f.form] = s->size();
        s->close();
        // Gone, as the event loop deletes a closed window before the next click.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(p.sub(f.form), nullptr);
    }
    QMdiSubWindow* monitor = p.open("mnuMonitor", "frmMonitor");
    ASSERT_NE(monitor, nullptr);
    ASSERT_TRUE(deskwin::waitFor([monitor] { return monitor->isMaximized(); }, qtest::kWaitMs));
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(monitor->isMaximized()) << "the monitor was restored";
        for (const auto& f : fixed) {
            QMdiSubWindow* s = p.sub(f.form);
            if (s == nullptr || !s->isVisible()) {
                continue;
            }
            SCOPED_TRACE(f.form);
            EXPECT_FALSE(s->isMaximized());
            EXPECT_EQ(s->size(), own[f.form]) << "now " << s->width() << "x" << s->height();
            EXPECT_TRUE(QRect(QPoint(0, 0), s->size()).contains(s->widget()->geometry()));
        }
    };
    for (const auto& f : fixed) {
        ASSERT_NE(p.open(f.menu, f.form), nullptr);
        check(f.form);
    }
    p.picture("small_screen_setting_beside_maximised_monitor.png");
    // The operator goes back to the monitor and then to the settings again.
    QMdiArea* area = p.window().mdiArea();
    area->setActiveSubWindow(monitor);
    deskwin::application().processEvents();
    check("the monitor active again");
    area->setActiveSubWindow(p.sub("frmSetting"));
    deskwin::application().processEvents();
    check("the settings active again");
    // Opened again through the menu while open: still its own size.
    ASSERT_NE(p.open("mnuSetting", "frmSetting"), nullptr);
    check("the settings' menu item again");
    p.picture("small_screen_setting_active_again.png");
}

TEST(SmallScreen, ThePasswordBoxMasksWithAsterisks) {
    SmallScreenProgram p("");
    QMdiSubWindow* s = p.open("mnuSetting", "frmSetting");
    ASSERT_NE(s, nullptr);
    auto* box = s->widget()->findChild<QLineEdit*>("txtPwd");
    ASSERT_NE(box, nullptr);
    QTest::keyClicks(box, "Gl4ss");
    EXPECT_EQ(box->text(), "Gl4ss");
    EXPECT_EQ(box->displayText(), "*****");
}

// Every row of the demo map in the monitor at the main window's default
// size: the caption ends where the value box begins, and a caption too long
// for that keeps its end (the word index that tells rows apart), with the
// whole name in the tool tip.
TEST(SmallScreen, EveryMonitorRowNameOfTheDemoMapIsReadable) {
    SmallScreenProgram p("");
    QMdiSubWindow* s = p.open("mnuMonitor", "frmMonitor");
    ASSERT_NE(s, nullptr);
    QWidget* form = s->widget();
    const std::string map = p.p->t.file("demo_vars.lst");
    desktest::writeBytes(map, qsim::demoVariableList());
    form->findChild<QLineEdit*>("txtFileName")->setText(QString::fromStdString(map));
    QTest::mouseClick(form->findChild<QPushButton*>("btnLoadMap"), Qt::LeftButton);
    auto* group = form->findChild<QComboBox*>("cmbGroup");
    const int all = group->findText("ALL");
    ASSERT_GE(all, 0);
    group->setCurrentIndex(all);
    emit group->activated(all);
    ASSERT_GT(form->findChild<QListWidget*>("lstSrc")->count(), 100);
    QTest::mouseClick(form->findChild<QPushButton*>("btnToAll"), Qt::LeftButton);
    QTest::mouseClick(form->findChild<QPushButton*>("btnMonitor"), Qt::LeftButton);
    deskwin::application().processEvents();

    int rows = 0;
    int elided = 0;
    for (int i = 0;; ++i) {
        const QString suffix = QStringLiteral("_") + QString::number(i);
        auto* label = form->findChild<QLabel*>(QStringLiteral("lblVar") + suffix);
        auto* box = form->findChild<QLineEdit*>(QStringLiteral("txtVar") + suffix);
        if (label == nullptr || box == nullptr) {
            break;
        }
        const QString name = label->property("Tag").toString();
        if (name.isEmpty()) {
            continue;
        }
        ++rows;
        SCOPED_TRACE(name.toStdString());
        const QString shown = label->text();
        const int room = box->x() - label->x();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), room)
            << "\"" << shown.toStdString() << "\" runs under its value box";
        if (shown != name) {
            ++elided;
            const QString end = shown.section(QChar(0x2026), -1);
            EXPECT_TRUE(name.endsWith(end) && end.size() >= 4) << "shown \"" << shown.toStdString() << "\"";
            const int plus = name.lastIndexOf('+');
            if (plus > 0) {
                EXPECT_TRUE(end.endsWith(name.mid(plus))) << "the index is cut off: " << shown.toStdString();
            }
            EXPECT_TRUE(label->toolTip().contains(name)) << label->toolTip().toStdString();
        }
    }
    EXPECT_GT(rows, 140);
    EXPECT_GT(elided, 0) << "the demo map has names too long for a row";
    p.picture("small_screen_monitor_rows.png");
    // The long names alone, for a picture of them shortened.
    QTest::mouseClick(form->findChild<QPushButton*>("btnFromAll"), Qt::LeftButton);
    auto* like = form->findChild<QLineEdit*>("txtLike");
    like->setText("vdslLine");
    QTest::keyClick(like, Qt::Key_Return);
    QTest::mouseClick(form->findChild<QPushButton*>("btnToAll"), Qt::LeftButton);
    QTest::mouseClick(form->findChild<QPushButton*>("btnMonitor"), Qt::LeftButton);
    const QList<QLabel*> labels = form->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
        return label->objectName().startsWith("lblVar_") && label->isVisible() &&
               label->text() != label->property("Tag").toString();
    }));
    p.picture("small_screen_monitor_shortened_rows.png");
}

// Where a click on the tab control's strip lands: the tab it selects for
// each point of the strip that the operator can see, every few pixels. A
// click on the tab in front changes nothing, so a point is clicked from two
// different tabs in front.
std::map<int, std::vector<QPoint>> tabsByClick(QTabWidget& tabs) {
    std::map<int, std::vector<QPoint>> hits;
    QTabBar* bar = tabs.tabBar();
    const QRegion seen = bar->visibleRegion();
    for (int y = 1; y < bar->height(); y += 4) {
        for (int x = 1; x < bar->width(); x += 6) {
            const QPoint pt(x, y);
            // A scroll arrow over the strip takes the click itself.
            if (!seen.contains(pt) || bar->childAt(pt) != nullptr) {
                continue;
            }
            for (const int front : {0, tabs.count() - 1}) {
                tabs.setCurrentIndex(front);
                QTest::mouseClick(bar, Qt::LeftButton, {}, pt);
                if (tabs.currentIndex() != front) {
                    hits[tabs.currentIndex()].push_back(pt);
                    break;
                }
            }
        }
    }
    return hits;
}

TEST(SmallScreen, TheMibTableWindowsTabsLieInRowsOfEightEachInReach) {
    const struct {
        const char* name;
        const char* settings;
    } cases[] = {
        {"default", "IC=1\r\n"},
        {"screen_wide", "IC=1\r\nMDI_LEFT=0\r\nMDI_TOP=0\r\nMDI_WIDTH=15360\r\nMDI_HEIGHT=10500\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmallScreenProgram p(c.settings);
        QMdiSubWindow* s = p.open("mnuMIB", "frmMIB2");
        ASSERT_NE(s, nullptr);
        auto* tabs = s->widget()->findChild<QTabWidget*>("SSMIB2");
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(tabs->count(), 14);
        // The strip lies on the screen.
        const QRect strip(tabs->tabBar()->mapToGlobal(QPoint(0, 0)), tabs->tabBar()->size());
        EXPECT_TRUE(p.screen().geometry().contains(strip)) << rectText(strip);

        std::map<int, std::vector<QPoint>> hits = tabsByClick(*tabs);
        std::set<int> reached;
        for (const auto& [tab, points] : hits) {
            if (tab >= 0 && !points.empty()) {
                reached.insert(tab);
            }
        }
        for (int i = 0; i < tabs->count(); ++i) {
            EXPECT_TRUE(reached.count(i) == 1) << "tab " << tabs->tabText(i).toStdString() << " out of reach";
        }
        // Rows: tabs 0-7 side by side in one row, 8-13 in another.
        const auto band = [&](int first, int last) {
            int top = 1 << 30;
            int bottom = -1;
            for (int i = first; i <= last; ++i) {
                for (const QPoint& pt : hits[i]) {
                    top = std::min(top, pt.y());
                    bottom = std::max(bottom, pt.y());
                }
            }
            return std::make_pair(top, bottom);
        };
        const auto first = band(0, 7);
        const auto second = band(8, 13);
        EXPECT_TRUE(first.second < second.first || second.second < first.first)
            << "rows overlap: " << first.first << "-" << first.second << " and " << second.first << "-"
            << second.second;
        for (const auto& row : {std::make_pair(0, 7), std::make_pair(8, 13)}) {
            for (int i = row.first; i < row.second; ++i) {
                if (hits[i].empty() || hits[i + 1].empty()) {
                    continue;
                }
                const auto y = [&](int tab) { return hits[tab].front().y(); };
                const auto leftX = [&](int tab) {
                    int x = 1 << 30;
                    for (const QPoint& pt : hits[tab]) {
                        x = std::min(x, pt.x());
                    }
                    return x;
                };
                EXPECT_LT(leftX(i), leftX(i + 1)) << "tab " << i << " then " << i + 1;
                EXPECT_LT(std::abs(y(i) - y(i + 1)), tabs->tabBar()->height() / 2 + 1)
                    << "tab " << i << " and " << i + 1 << " in different rows";
            }
        }
        tabs->setCurrentIndex(9);  // LineConfProfT, with the PSD plot
        p.picture(std::string("small_screen_mib_tabs_") + c.name + ".png");
    }
}

}  // namespace
