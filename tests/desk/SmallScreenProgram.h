#pragma once
// The program on a 1024 x 768 screen, with every window registered as
// main() registers them, for the small-screen window tests: offscreen on a
// configured screen of that size, or under Xvfb with twm.

#include "tests/support/WindowTestSupport.h"

#include "UI/core/base/ProgramLauncher.h"
#include "tests/support/ControlInventory.h"
#include "tests/support/FakeLinkApi.h"
#include "tests/support/WaitUntil.h"

#include <QAction>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace smallscreen {

using namespace qdesk;

inline const QSize kScreen(1024, 768);

inline bool onDisplay() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

inline std::string rectText(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// The program started on a settings file.
struct SmallScreenProgram {
    explicit SmallScreenProgram(const std::string& settings) {
        deskwin::useDeskScreen(kScreen.width(), kScreen.height());
        MdiOptions options = desktest::coreWindowOptions(FormServices{running, launcher});
        registerMibTableForms(options, FormServices{running, launcher});
        registerWorkbenchForms(options, FormServices{running, launcher});
        p = std::make_unique<desktest::TestProgram>(std::make_unique<FakeLinkApi>(), options);
        running = p->program.get();
        desktest::writeBytes(p->t.file("QuelbrinUI.ini"), settings);
        EXPECT_EQ(p->program->start(), StartupOutcome::ShowWindow);
        EXPECT_EQ(screen().geometry().size(), kScreen) << "the screen these cases are made for";
        if (onDisplay()) {
            // The window manager has framed the window: the client lies below a title bar.
            EXPECT_TRUE(deskwin::waitFor(
                [this] {
                    return window().isVisible() && window().geometry().top() > window().frameGeometry().top();
                },
                qtest::kWaitMs))
                << "no frame around the main window";
        }
        deskwin::application().processEvents();
    }
    MDI& window() { return p->window(); }
    QScreen& screen() {
        QScreen* s = window().screen();
        return s != nullptr ? *s : *QGuiApplication::primaryScreen();
    }
    QMdiSubWindow* sub(const char* form) {
        QWidget* w = window().findChild<QWidget*>(QString::fromLatin1(form));
        return w != nullptr ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
    }
    QMdiSubWindow* shown(const char* form) {
        QMdiSubWindow* s = sub(form);
        EXPECT_NE(s, nullptr) << form;
        if (s != nullptr) {
            EXPECT_TRUE(deskwin::waitFor([s] { return s->isVisible(); }, qtest::kWaitMs)) << form;
        }
        deskwin::application().processEvents();
        return s;
    }
    // Opens a window through its menu-bar item, as the operator does.
    QMdiSubWindow* open(const char* menu, const char* form) {
        desktest::clickMenuBarItem(window(), menu);
        return shown(form);
    }
    // Opens a window through an item of a menu of the bar: the menu is
    // clicked open, then the item in it.
    QMdiSubWindow* open(const char* menu, const char* item, const char* form) {
        desktest::clickMenuBarItem(window(), menu);
        auto* popup = window().findChild<QMenu*>(QString::fromLatin1(menu));
        EXPECT_NE(popup, nullptr) << menu;
        if (popup == nullptr) {
            return nullptr;
        }
        EXPECT_TRUE(deskwin::waitFor([popup] { return popup->isVisible(); }, qtest::kWaitMs)) << menu;
        auto* action = window().findChild<QAction*>(QString::fromLatin1(item));
        EXPECT_NE(action, nullptr) << item;
        if (action == nullptr) {
            return nullptr;
        }
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(action).center());
        return shown(form);
    }
    // The workspace as the operator sees it: the area's viewport.
    QRect workspace() { return QRect(QPoint(0, 0), window().mdiArea()->viewport()->size()); }
    // What the screen shows under a window manager, else the main window.
    std::string picture(const std::string& name) {
        deskwin::application().processEvents();
        if (onDisplay()) {
            const std::string path = deskwin::outputPath(name);
            EXPECT_TRUE(screen().grabWindow(0).save(QString::fromStdString(path))) << path;
            return path;
        }
        return desktest::savePicture(window(), name);
    }

    DeskProgram* running = nullptr;
    RecordingLauncher launcher;
    std::unique_ptr<desktest::TestProgram> p;
};

}  // namespace smallscreen
