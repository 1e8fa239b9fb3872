// The command runner inside the program, its workbench window opened from
// the VDSLStatus menu and driven through its Run button: Stop ends the whole
// run (a script, a loop, a linesim sweep waiting on a silent noise
// generator, a numeric tool command); scripts with LF or CR line ends run
// line by line; folders of a script path are found whatever their case,
// names and typed text in UTF-8 (the locale's encoding) throughout; and a
// runner's failure box leaves the monitor's poll reading.
//
// Clicks that come while the runner waits are made from the event pump's
// step (the test context's pump), where the program would serve them.

#include "tests/workbench_forms/RunnerProgram.h"

#include "UI/core/binding/QuelbrinLinkLibrary.h"
#include "UI/core/tools/NumericTool.h"
#include "UI/monitor/frmMonitor.h"
#include "UI/workbench/gear/LineSimCommand.h"
#include "sim/box/DemoImage.h"
#include "sim/box/TcpBoxServer.h"
#include "sim/labgear/LineSimPeer.h"
#include "sim/labgear/NoiseGenPeer.h"
#include "tests/support/FakeLinkApi.h"
#include "tests/support/WaitUntil.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace qdesk {
namespace {

using desktest::waitFor;
using desktest::writeBytes;

// Stop during the first sleep: nothing after it runs, not the rest of the
// script nor a later pass of the loop; Run reads "Run" again at once and
// the history says where the run stopped.
TEST(RunnerInProgram, StopDuringAWaitEndsTheWholeRun) {
    struct Case {
        const char* line;
        const char* where;
    };
    const Case cases[] = {
        {"run s.txt", ", line 2 of script @"},
        {"loop 3 s.txt", ", line 2 of script @, pass 1 of loop 3 s.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RunnerProgram r;
        ASSERT_NE(r.openWorkbench(), nullptr);
        writeBytes(r.file("s.txt"), "msg m0\r\nsleep 30\r\nmsg m1\r\nsleep 5\r\nmsg m2\r\n");
        std::vector<std::string> captions;
        r.p->t.pump->onPump = [&] {
            if (captions.empty() && r.run->text() == QStringLiteral("Stop") && r.loggedAny("m0")) {
                r.run->click();
                captions.push_back(r.run->text().toStdString());
            }
        };
        r.runLine(QString::fromLatin1(c.line));
        EXPECT_EQ(captions, std::vector<std::string>{"Stop"}) << "one click, made while the sleep waited";
        EXPECT_EQ(r.run->text().toStdString(), "Run");
        EXPECT_TRUE(r.loggedAny("m0"));
        EXPECT_FALSE(r.loggedAny("m1")) << "a line after the stopped wait ran";
        EXPECT_FALSE(r.loggedAny("m2")) << "a line after the stopped wait ran";
        std::string where = c.where;
        where.replace(where.find('@'), 1, r.file("s.txt"));
        const std::vector<std::string> his = r.history();
        ASSERT_FALSE(his.empty());
        EXPECT_EQ(his.back(), "Run stopped at \"sleep 30\"" + where + "; nothing after it was run");
        EXPECT_TRUE(r.p->t.prompter->messages().empty());
    }
}

// A noise generator that accepts the connection and never answers: Stop
// ends the linesim sweep's wait for it, closes the connection and ends the
// sweep; Setup Noise is enabled again and no later length runs.
TEST(RunnerInProgram, StopEndsALineSimSweepWaitingOnASilentNoiseGenerator) {
    qsim::LineSimPeer lineSim;
    ASSERT_TRUE(lineSim.start());
    qsim::NoiseGenPeer noise;
    ASSERT_TRUE(noise.start());
    RunnerProgram r;
    ASSERT_NE(r.openWorkbench(), nullptr);
    SysSetting& s = r.p->program->context().settings();
    s.iLineSimPort = 4;
    r.p->program->context().comNames().setDevice(4, lineSim.devicePath());
    s.strNGIP = "127.0.0.1";
    s.iNGPort = noise.port();
    r.w->findChild<QLineEdit*>("txtPath")->setText(QString::fromStdString(r.p->t.folder.path()));
    writeBytes(r.file("s.txt"), "msg swept #d\r\n");
    writeBytes(r.file("5500_reset.scr"), "!STX reset\r\n");
    std::vector<std::string> noiseLengths;
    for (const std::string& d : DistanceItems(true)) {
        if (std::all_of(d.begin(), d.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
            noiseLengths.push_back(d);
            writeBytes(r.file("5500_" + d + ".scr"), "!STX noise " + d + "\r\n!STX level 2\r\n");
        }
    }
    ASSERT_GE(noiseLengths.size(), 2u);

    // The reset script plays out (the generator answers it); then the
    // generator falls silent, and Stop comes once it holds the first noise
    // script's first line.
    bool inStep = false;
    bool resetPlayed = false;
    bool clicked = false;
    r.p->t.pump->onPump = [&] {
        if (inStep) {
            return;
        }
        inStep = true;
        QCoreApplication::processEvents();
        if (!resetPlayed && noise.connections() >= 1) {
            resetPlayed = waitFor([&] { return noise.closedConnections() >= 1; }, qtest::kWaitMs);
            noise.setKnobs({true, 0});
        }
        if (!clicked && noise.lines().size() >= 2) {
            clicked = true;
            r.run->click();
        }
        inStep = false;
    };
    r.runLine(QStringLiteral("linesim s.txt"));
    ASSERT_TRUE(resetPlayed);
    ASSERT_TRUE(clicked) << "the sweep never waited on the generator";
    EXPECT_EQ(r.run->text().toStdString(), "Run");
    EXPECT_TRUE(noise.waitUntil([&] { return noise.closedConnections() >= 2; }, std::chrono::milliseconds(2000)))
        << "the silent generator's connection stays open after Stop";
    EXPECT_TRUE(r.w->findChild<QPushButton*>("btnSetupNoise")->isEnabled());
    EXPECT_EQ(noise.lines(), (std::vector<std::string>{"!STX reset", "!STX noise " + noiseLengths[0]}));
    EXPECT_EQ(noise.connections(), 2) << "a later length was set up";
    const std::vector<std::string> his = r.history();
    ASSERT_FALSE(his.empty());
    EXPECT_EQ(his.back(), "Run stopped at length " + noiseLengths[0] +
                              " with noise of linesim s.txt; nothing after it was run");
    EXPECT_FALSE(r.loggedAny("withnoise")) << "a script ran for a noise length";
    EXPECT_TRUE(r.loggedAny("withoutnoise")) << "the pass without noise did not run";
    EXPECT_TRUE(r.p->t.prompter->messages().empty()) << r.p->t.prompter->messages()[0];
    noise.stop();
    lineSim.stop();
    EXPECT_TRUE(noise.violations().empty());
    EXPECT_TRUE(lineSim.violations().empty());
}

// Scripts written by any editor: LF alone or CR alone ends a line, as CR LF
// does; each line runs as its own command.
TEST(RunnerInProgram, ScriptsWithLfOrCrLineEndsRunLineByLine) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> logged;  // msg's texts, in order
    };
    const Case cases[] = {
        {"lf.txt", "msg lf1\nmsg lf2\nmsg lf3\n", {"lf1 ", "lf2 ", "lf3 "}},
        {"cr.txt", "msg cr1\rmsg cr2\rmsg cr3\r", {"cr1 ", "cr2 ", "cr3 "}},
        {"sleep.txt", "msg a\nsleep 1\nmsg b", {"a ", "b "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunnerProgram r;
        ASSERT_NE(r.openWorkbench(), nullptr);
        writeBytes(r.file(c.name), c.text);
        r.runLine(QStringLiteral("run ") + QString::fromLatin1(c.name));
        std::vector<std::string> msgs;
        for (const std::string& t : r.logged()) {
            // msg's own lines, not the caption's echo of each line run nor
            // the program's start line.
            if (t.rfind("msg ", 0) != 0 && t.rfind("sleep", 0) != 0 && t.rfind("---", 0) != 0 && !t.empty()) {
                msgs.push_back(t);
            }
        }
        EXPECT_EQ(msgs, c.logged);
        EXPECT_TRUE(r.p->t.prompter->messages().empty());
    }
}

// Names as written: the folders of a script path are found whatever their
// case, like the file; names in UTF-8 are found; typed text and script text
// reach the program log in the same encoding, the locale's (UTF-8).
TEST(RunnerInProgram, PathsAnyCaseUtf8NamesAndOneEncodingInTheLog) {
    RunnerProgram r;
    ASSERT_NE(r.openWorkbench(), nullptr);
    namespace fs = std::filesystem;
    fs::create_directories(r.file("Scripts"));
    writeBytes(r.file("Scripts/Inner.txt"), "msg inner ran\r\n");
    fs::create_directories(r.file("Prüfung"));
    writeBytes(r.file("Prüfung/Messung ü.txt"), "msg aus der datei grüße\r\n");

    r.runLine(QStringLiteral("run SCRIPTS\\inner.txt"));
    EXPECT_TRUE(r.loggedAny("inner ran")) << "the script in Scripts was not found";
    r.runLine(QString::fromUtf8("run Prüfung\\Messung ü.txt"));
    EXPECT_TRUE(r.loggedAny("aus der datei grüße ")) << "the script with a UTF-8 name was not run";
    r.runLine(QString::fromUtf8("msg getippt Grüße"));
    EXPECT_TRUE(r.loggedAny("getippt grüße ")) << "typed text was logged in another encoding";
    EXPECT_EQ(r.history().back(), "Run Command: msg getippt Grüße");
    EXPECT_TRUE(r.p->t.prompter->messages().empty()) << r.p->t.prompter->messages()[0];
}

// A numeric tool program that answers each command at once, except one
// holding "slow", on which it sleeps; "touched" is written when it gets it.
std::string writeFakeTool(const std::string& folder) {
    const std::string path = folder + "/fake-tool";
    writeBytes(path,
               "#!/bin/sh\n"
               "while IFS= read -r line; do\n"
               "  case \"$line\" in\n"
               "    *slow*) : > \"$0.touched\"; exec sleep 600 ;;\n"
               "    \"disp('QUELBRIN_READY \"*) n=${line#\"disp('QUELBRIN_READY \"}; echo \"QUELBRIN_READY ${n%\"')\"}\" ;;\n"
               "  esac\n"
               "done\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

// A numeric tool command from the runner: Run reads "Stop" while the tool
// works; another window's command meanwhile is told the tool is busy; a
// click on Stop interrupts the tool and ends the run, without a box, and
// the history says the tool was ended.
TEST(RunnerInProgram, ToolCommandShowsStopRefusesAnotherAsBusyAndStopInterruptsIt) {
    test::CountingPump toolPump;
    std::string toolPath;
    NumericToolTiming timing;
    timing.commandWaitMs = 20000;
    NumericToolSession tool([&] { return toolPath; }, timing, &toolPump);
    RunnerProgram r(std::make_unique<FakeLinkApi>(), &tool);
    toolPath = writeFakeTool(r.p->t.folder.path());
    ASSERT_NE(r.openWorkbench(), nullptr);
    QWidget* workbench = r.w;
    r.p->window().findChild<QAction*>("mnuMd")->trigger();
    QWidget* debugger = r.p->window().form("frmMD");
    ASSERT_NE(debugger, nullptr);
    ASSERT_NE(workbench, nullptr);

    std::string captionWhileBusy;
    std::vector<std::string> messagesWhileBusy;
    bool stopped = false;
    toolPump.onPump = [&] {
        if (stopped || !std::filesystem::exists(toolPath + ".touched")) {
            return;
        }
        stopped = true;
        captionWhileBusy = r.run->text().toStdString();
        // The memory debugger's plot while the tool is busy.
        debugger->findChild<QPushButton*>("Command2")->click();
        messagesWhileBusy = r.p->t.prompter->messages();
        r.run->click();  // Stop
    };
    r.runLine(QStringLiteral("matlab slow"));
    ASSERT_TRUE(stopped) << "the tool never got the command";
    EXPECT_EQ(captionWhileBusy, "Stop");
    EXPECT_EQ(messagesWhileBusy, std::vector<std::string>{kNumericToolBusyMessage});
    EXPECT_EQ(r.run->text().toStdString(), "Run");
    EXPECT_FALSE(tool.running()) << "the tool was not interrupted";
    EXPECT_EQ(r.p->t.prompter->messages(), std::vector<std::string>{kNumericToolBusyMessage})
        << "a box after the operator's own Stop";
    ASSERT_FALSE(r.history().empty());
    // The tool went, and with it what earlier commands left in its workspace.
    EXPECT_EQ(r.history().back(),
              std::string("Run stopped at \"matlab slow\"; nothing after it was run; ") + kNumericToolEndedNote);
}

// The monitor polling the emulated box while the runner's failure box waits
// for OK, the click that raised it served inside a poll pass: the poll goes
// on reading as many words per pass as before.
TEST(RunnerInProgram, TheMonitorPollReadsOnWhileARunnerBoxIsUp) {
    qsim::BoxModel box;
    qsim::loadDemoImage(box);
    qsim::TcpBoxServer server(box);
    ASSERT_TRUE(server.start());
    RunnerProgram r(std::make_unique<QuelbrinLinkLibrary>(desktest::binFolder()));
    writeBytes(r.file("demo.lst"), qsim::demoVariableList());
    writeBytes(r.file("QuelbrinUI.ini"), "COMMVER=30\r\nIP=127.0.0.1\r\nPORT=" + std::to_string(server.port()) +
                                             "\r\nMAP1=" + r.file("demo.lst") + "\r\n");
    ASSERT_EQ(r.p->program->start(), StartupOutcome::ShowWindow);
    desktest::clickMenuBarItem(r.p->window(), "mnuConnect");
    ASSERT_TRUE(r.p->program->context().settings().bConnected);
    r.p->window().findChild<QAction*>("mnuMonitor")->trigger();
    auto* monitor = dynamic_cast<frmMonitor*>(r.p->window().form("frmMonitor"));
    ASSERT_NE(monitor, nullptr);
    monitor->monitor().poll().timing.pumpIntervalMs = 0;  // messages run after every row read
    monitor->monitor().poll().timing.heldPassMs = 0;      // the test's clock stands still under the box
    auto* src = monitor->findChild<QListWidget*>("lstSrc");
    for (int i = 0; i < 4 && i < src->count(); ++i) {
        src->item(i)->setSelected(true);
    }
    monitor->findChild<QPushButton*>("btnTo")->click();
    monitor->findChild<QPushButton*>("btnMonitor")->click();
    ASSERT_NE(r.showWorkbench(), nullptr);
    r.cmd->setEditText(QStringLiteral("run nothere.txt"));

    const auto memoryReads = [&] {
        std::size_t n = 0;
        for (const qsim::TcpBoxExchange& e : server.exchanges()) {
            n += !e.request.empty() && e.request[0] == 1 ? 1 : 0;
        }
        return n;
    };
    constexpr std::uint64_t kPasses = 5;
    const auto readsPerPass = [&](std::uint64_t& passes) {
        const std::uint64_t from = monitor->monitor().poll().passesCompleted() + 1;
        if (!waitFor([&] { return monitor->monitor().poll().passesCompleted() >= from; }, qtest::kWaitMs)) {
            return -1.0;
        }
        const std::size_t before = memoryReads();
        const std::uint64_t first = monitor->monitor().poll().passesCompleted();
        waitFor([&] { return monitor->monitor().poll().passesCompleted() >= first + kPasses; },
                qtest::kWaitMs);
        passes = monitor->monitor().poll().passesCompleted() - first;
        return passes == 0 ? -1.0 : static_cast<double>(memoryReads() - before) / static_cast<double>(passes);
    };
    std::uint64_t passes = 0;
    const double before = readsPerPass(passes);
    ASSERT_GT(before, 0.0);

    // The click comes while a pass lets messages run; its failure box waits
    // for OK, running the event loop as a box does.
    bool clicked = false;
    r.p->t.pump->onPump = [&] {
        if (!clicked && monitor->monitor().poll().inPass()) {
            clicked = true;
            r.run->click();
        }
    };
    double underBox = -1;
    std::uint64_t passesUnderBox = 0;
    r.p->t.prompter->whileShown = [&](const std::string&) { underBox = readsPerPass(passesUnderBox); };
    ASSERT_TRUE(waitFor([&] { return !r.p->t.prompter->messages().empty(); }, qtest::kWaitMs));
    EXPECT_TRUE(clicked);
    EXPECT_EQ(r.p->t.prompter->messages(),
              std::vector<std::string>{"UI script(" + r.file("nothere.txt") + ") does not exist"});
    std::printf("reads per pass: %.2f before, %.2f while the runner's box was up (%llu passes)\n", before,
                underBox, static_cast<unsigned long long>(passesUnderBox));
    EXPECT_EQ(passesUnderBox, kPasses) << "the poll stopped under the box";
    EXPECT_EQ(underBox, before);
    r.p->t.prompter->whileShown = {};
    r.p->t.pump->onPump = {};
    r.p.reset();
    server.stop();
}

}  // namespace
}  // namespace qdesk
