// A command line through the program's own workbench window: a line never
// runs inside itself (uiaction btnrun typed and run), Stop during a group's
// wait ends the rest of its line, the second click of a double click on
// "Stop" starts nothing, a plot gnuplot cannot draw shows gnuplot's line,
// and a script group runs by the name the command list shows, whatever the
// encoding of default.scr and the case of the name typed.
//
// Clicks that come while the runner waits are made from the event pump's
// step (the test context's pump), where the program would serve them.

#include "tests/workbench_forms/RunnerProgram.h"

#include "UI/core/tools/PlotLauncher.h"
#include "tests/support/ScopedEnv.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <gtest/gtest.h>

#include <filesystem>

namespace qdesk {
namespace {

using desktest::writeBytes;

const char* const kRefused = " is running already; it is not started inside itself";

// Typed and run, the line clicks Run, which would run the line again
// without end (the stack runs out). The click from within is refused, once,
// and the program goes on: the next line runs.
TEST(RunnerLineInProgram, UiActionBtnRunRunFromTheCommandBoxIsRefused) {
    RunnerProgram r;
    ASSERT_NE(r.openWorkbench(), nullptr);
    r.runLine(QStringLiteral("uiaction btnrun"));
    EXPECT_EQ(r.p->t.prompter->messages(),
              std::vector<std::string>{std::string("Command line(uiaction btnrun)") + kRefused});
    EXPECT_EQ(r.history(), std::vector<std::string>{"Run Command: uiaction btnrun"});
    EXPECT_EQ(r.run->text().toStdString(), "Run");

    r.p->t.prompter->clear();
    r.runLine(QStringLiteral("msg still here"));
    EXPECT_TRUE(r.loggedAny("still here")) << "the program did not run the next line";
    EXPECT_TRUE(r.p->t.prompter->messages().empty());
}

// "rungrp g_touch": the group holds only "sleep 20", and its name holds the
// keyword touch. Stopped during the sleep, the line ends there: no touched
// file, and the history's "nothing after it was run" is true.
TEST(RunnerLineInProgram, StopDuringAGroupsSleepLeavesNoTouchedFile) {
    RunnerProgram r;
    writeBytes(r.file("default.scr"), "'GROUP=g_touch\r\nsleep 20\r\n");
    ASSERT_NE(r.openWorkbench(), nullptr);
    // The marker's drive lies in this test's own folder, not one other tests share.
    r.p->program->context().paths().setDefaultRoot(r.file("root"));
    const std::string touched = r.p->program->context().localPath("c:\\quelbrin_touch.txt");
    ASSERT_EQ(touched.rfind(r.file("root"), 0), 0u) << touched;
    bool clicked = false;
    r.p->t.pump->onPump = [&] {
        if (!clicked && r.run->text() == QStringLiteral("Stop")) {
            clicked = true;
            r.run->click();
        }
    };
    r.runLine(QStringLiteral("rungrp g_touch"));
    EXPECT_TRUE(clicked) << "the sleep never showed Stop";
    EXPECT_FALSE(std::filesystem::exists(touched)) << "touch ran after the stop";
    const std::vector<std::string> his = r.history();
    ASSERT_FALSE(his.empty());
    EXPECT_EQ(his.back(), "Run stopped at \"sleep 20\", line 1 of group g_touch; nothing after it was run");
    EXPECT_TRUE(r.p->t.prompter->messages().empty());
}

// A double click on "Stop": its second click, 0.3 s later by the program's
// clock, finds Run reading "Run" and starts nothing; a click once the
// system's double-click interval has passed starts the line.
TEST(RunnerLineInProgram, ASecondClickSoonAfterStopStartsNothing) {
    RunnerProgram r;
    ASSERT_NE(r.openWorkbench(), nullptr);
    const int intervalMs = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    ASSERT_GT(intervalMs, 300) << "the system's double-click interval";
    bool clicked = false;
    r.p->t.pump->onPump = [&] {
        if (!clicked && r.run->text() == QStringLiteral("Stop")) {
            clicked = true;
            r.run->click();
        }
    };
    r.runLine(QStringLiteral("sleep 20"));
    ASSERT_TRUE(clicked);
    r.p->t.pump->onPump = {};
    ASSERT_EQ(r.run->text().toStdString(), "Run");
    const std::size_t runs = r.history().size();

    r.p->t.clock->tick += 300;
    r.run->click();
    EXPECT_EQ(r.history().size(), runs) << "the second click started the line again";

    r.p->t.pump->onPump = [&] {  // stop it at once when it runs
        if (r.run->text() == QStringLiteral("Stop")) {
            r.run->click();
        }
    };
    r.p->t.clock->tick += static_cast<std::uint64_t>(intervalMs);
    r.run->click();
    ASSERT_GT(r.history().size(), runs);
    EXPECT_EQ(r.history()[runs], "Run Command: sleep 20") << "a click after the interval starts the line";
}

// gnuplot that cannot draw (a script whose data file holds no points): the
// line's failure message is followed by gnuplot's own line.
TEST(RunnerLineInProgram, PlotThatGnuplotCannotDrawShowsGnuplotsLine) {
    qtest::ScopedEnv noDisplay("DISPLAY", nullptr);
    PosixProgramLauncher launcher;
    RunnerProgram r(std::make_unique<FakeLinkApi>(), nullptr, &launcher);
    std::filesystem::create_directories(r.file("work"));
    writeBytes(r.file("work/nodata.dat"), "");
    writeBytes(r.file("work/nodata.scr"), "plot \"nodata.dat\" using 1:2 with lines\r\n");
    ASSERT_NE(r.openWorkbench(), nullptr);
    r.runLine(QStringLiteral("plot nodata.scr"));
    EXPECT_EQ(r.p->t.prompter->messages(),
              std::vector<std::string>{
                  "CmdRun Exception: maybe Variable()  not exist, or Cmd(plot nodata.scr ) error\n"
                  "gnuplot could not draw nodata.scr: \"nodata.scr\" line 1: x range is invalid"});
}

// default.scr as a Windows tool writes it (Latin-1) and as a Linux editor
// does (UTF-8): the "rungrp" item the list shows runs its group when picked,
// typing the same text adds no second item, and a name typed in another
// case, with letters beyond ASCII, finds its group.
TEST(RunnerLineInProgram, AScriptGroupRunsByTheNameItShows) {
    RunnerProgram r;
    writeBytes(r.file("default.scr"),
               "'GROUP=lat\xe9n\r\nmsg one ran\r\n"
               "'GROUP=gr\xc3\xbcppe\r\nmsg two ran\r\n"
               "'GROUP=\xc9t\xe9\r\nmsg three ran\r\n");
    ASSERT_NE(r.openWorkbench(), nullptr);
    const QString shown = QString::fromUtf8("rungrp lat\xc3\xa9n");
    const int item = r.cmd->findText(shown);
    ASSERT_GE(item, 0) << "the Latin-1 group's item reads as written";
    r.cmd->setCurrentIndex(item);
    r.run->click();
    EXPECT_TRUE(r.loggedAny("one ran")) << "the group picked from the list did not run";

    struct Case {
        const char* typed;  // UTF-8, as a person types on Linux
        const char* ran;
    };
    const Case cases[] = {
        {"rungrp lat\xc3\xa9n", "one ran"},
        {"rungrp GR\xc3\x9cPPE", "two ran"},
        {"rungrp \xc3\xa9t\xc3\xa9", "three ran"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::size_t before = r.logged().size();
        r.runLine(QString::fromUtf8(c.typed));
        const std::vector<std::string> logged = r.logged();
        EXPECT_TRUE(std::any_of(logged.begin() + static_cast<std::ptrdiff_t>(before), logged.end(),
                                [&](const std::string& t) { return t.find(c.ran) != std::string::npos; }));
    }
    int same = 0;
    for (int i = 0; i < r.cmd->count(); ++i) {
        same += r.cmd->itemText(i) == shown ? 1 : 0;
    }
    EXPECT_EQ(same, 1) << "typing an item's text adds a second one";
    EXPECT_TRUE(r.p->t.prompter->messages().empty()) << r.p->t.prompter->messages()[0];
}

}  // namespace
}  // namespace qdesk
