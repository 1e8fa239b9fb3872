// The main window and the fixed child windows on a display with a window
// manager (ctest runs this under Xvfb and twm through run-under-twm): the
// main window's frame at its saved place with the title bar on the screen,
// at first start and after a save and a load; the fixed windows' frames
// dragged by a real mouse (xdotool) keep their size; pictures of the screen
// (the monitor's tabs, each window after the drag) in the test output.
// Without such a display every case is skipped.

#include "tests/support/WindowTestSupport.h"

#include "UI/core/base/ProgramLauncher.h"
#include "tests/support/ControlInventory.h"
#include "tests/support/FakeLinkApi.h"
#include "tests/support/WaitUntil.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

using namespace qdesk;

bool framedDisplay() {
    desktest::application();
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

#define REQUIRE_FRAMED_DISPLAY()                                                               \
    if (!framedDisplay()) {                                                                    \
        GTEST_SKIP() << "needs a display with a window manager: run it through run-under-twm"; \
    }

// The program with every window registered as main() registers them.
struct FramedProgram {
    // settings: the settings file's text; none when nullptr.
    explicit FramedProgram(const char* settings) {
        p = std::make_unique<desktest::TestProgram>(
            std::make_unique<FakeLinkApi>(), desktest::coreWindowOptions(FormServices{running, launcher}));
        running = p->program.get();
        if (settings != nullptr) {
            desktest::writeBytes(p->t.file("QuelbrinUI.ini"), settings);
        }
        EXPECT_EQ(p->program->start(), StartupOutcome::ShowWindow);
        // The window manager has framed the window: the client lies below a title bar.
        EXPECT_TRUE(deskwin::waitFor([this] { return framed(); }, qtest::kWaitMs))
            << "no frame around the main window";
    }
    MDI& window() { return p->window(); }
    bool framed() {
        return window().isVisible() && window().geometry().top() > window().frameGeometry().top();
    }

    RecordingLauncher launcher;
    DeskProgram* running = nullptr;
    std::unique_ptr<desktest::TestProgram> p;
};

QRect screenArea(QWidget& w) {
    const QScreen* s = w.screen() != nullptr ? w.screen() : QGuiApplication::primaryScreen();
    return s->geometry();
}

// Runs an outside program (an argument list, no shell) while the window's
// events run; true when it ended with 0 in time.
bool run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(qtest::kWaitMs)) {
        return false;
    }
    const bool ended =
        deskwin::waitFor([&process] { return process.state() == QProcess::NotRunning; }, qtest::kWaitMs);
    if (!ended) {
        process.kill();
        process.waitForFinished(qtest::kWaitMs);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// What the X server shows, whole screen.
void shoot(QWidget& w, const std::string& name) {
    deskwin::application().processEvents();
    QScreen* s = w.screen() != nullptr ? w.screen() : QGuiApplication::primaryScreen();
    EXPECT_TRUE(s->grabWindow(0).save(QString::fromStdString(deskwin::outputPath(name)))) << name;
}

TEST(MainWindowFrame, TitleBarOnTheScreenAtFirstStartAndAfterASaveAndALoad) {
    REQUIRE_FRAMED_DISPLAY();
    std::string saved;
    {
        SCOPED_TRACE("first start: no settings file");
        FramedProgram first(nullptr);
        MDI& w = first.window();
        EXPECT_GE(w.frameGeometry().top(), screenArea(w).top());
        EXPECT_EQ(w.frameGeometry().topLeft(), screenArea(w).topLeft());
        shoot(w, "mdi_frame_first_start.png");
        // The operator drags it elsewhere (frame at 64, 48: whole twips) and closes the program.
        w.move(64, 48);
        EXPECT_TRUE(
            deskwin::waitFor([&w] { return w.frameGeometry().topLeft() == QPoint(64, 48); }, qtest::kWaitMs))
            << w.frameGeometry().x() << "," << w.frameGeometry().y();
        shoot(w, "mdi_frame_moved.png");
        w.close();
        saved = desktest::readBytes(first.p->t.file("QuelbrinUI.ini"));
        EXPECT_NE(saved.find("MDI_LEFT=960\r\nMDI_TOP=720\r\n"), std::string::npos) << saved;
    }
    {
        SCOPED_TRACE("the saved settings loaded");
        FramedProgram again(saved.c_str());
        MDI& w = again.window();
        EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(64, 48));
        EXPECT_GE(w.frameGeometry().top(), screenArea(w).top());
        shoot(w, "mdi_frame_after_load.png");
    }
    {
        SCOPED_TRACE("a saved place above and left of the screen");
        FramedProgram off("MDI_LEFT=-3000\r\nMDI_TOP=-600\r\nMDI_WIDTH=10000\r\nMDI_HEIGHT=5500\r\n");
        MDI& w = off.window();
        EXPECT_EQ(w.frameGeometry().topLeft(), screenArea(w).topLeft());
    }
}

// Drags the child window's lower right corner 60 px right and down with
// the mouse of the X server.
bool dragCorner(QMdiSubWindow& sub) {
    const QPoint corner = sub.mapToGlobal(sub.rect().bottomRight() - QPoint(1, 1));
    const auto n = [](int v) { return QString::number(v); };
    return run(QStringLiteral("xdotool"),
               {"mousemove", "--sync", n(corner.x()), n(corner.y()), "mousedown", "1", "mousemove", "--sync",
                n(corner.x() + 30), n(corner.y() + 30), "mousemove", "--sync", n(corner.x() + 60),
                n(corner.y() + 60), "mouseup", "1"});
}

TEST(FixedWindowFrames, AMouseDragOnTheFrameLeavesTheSize) {
    REQUIRE_FRAMED_DISPLAY();
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    const struct {
        const char* form;
        bool fixed;
    } cases[] = {{"frmSetting", true}, {"frmPreference", true}, {"frmMD", true},
                 {"frmAFE", true},     {"frmTest", true},       {"frmLogger", false}};
    FramedProgram p("MDI_LEFT=0\r\nMDI_TOP=0\r\nMDI_WIDTH=18000\r\nMDI_HEIGHT=14000\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        MDI& w = p.window();
        ASSERT_TRUE(w.ShowForm(c.form));
        QWidget* form = w.form(c.form);
        auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
        ASSERT_NE(sub, nullptr);
        sub->move(10, 10);
        ASSERT_TRUE(deskwin::waitFor([sub] { return sub->isVisible(); }, qtest::kWaitMs));
        const QSize before = sub->size();
        ASSERT_TRUE(dragCorner(*sub));
        deskwin::waitFor([sub, before] { return sub->size() != before; }, c.fixed ? 300 : qtest::kWaitMs);
        if (c.fixed) {
            EXPECT_EQ(sub->size(), before) << "now " << sub->width() << "x" << sub->height();
            EXPECT_TRUE(QRect(QPoint(0, 0), sub->size()).contains(form->geometry()));
            shoot(w, std::string("fixed_") + c.form + "_after_drag.png");
        } else {
            EXPECT_NE(sub->size(), before) << "the drag did not reach the frame";
        }
        sub->close();
    }
}

TEST(MonitorOnADisplay, BothTabsCoverNothing) {
    REQUIRE_FRAMED_DISPLAY();
    FramedProgram p(
        "MDI_LEFT=0\r\nMDI_TOP=0\r\nMDI_WIDTH=18000\r\nMDI_HEIGHT=14000\r\n"
        "RATE_DS1=1000\r\nRATE_US1=1000\r\nRATE_MSG1=Default\r\n");
    MDI& w = p.window();
    ASSERT_TRUE(w.ShowForm("frmMonitor"));
    QWidget* form = w.form("frmMonitor");
    auto* tabs = form->findChild<QTabWidget*>("SSTab");
    ASSERT_NE(tabs, nullptr);
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        tabs->setCurrentIndex(i);
        deskwin::application().processEvents();
        const std::vector<std::string> problems = deskwin::layoutProblems(*form);
        EXPECT_TRUE(problems.empty()) << deskwin::joined(problems);
        shoot(w, "monitor_tab" + std::to_string(i) + ".png");
    }
}

}  // namespace
