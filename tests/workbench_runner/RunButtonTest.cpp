// The Run and Repeat buttons: the run, loop and linesim forms, the command
// list, stop requests and the repeat countdown with its directories.

#include "RunnerFixture.h"

#include "UI/core/base/SettingsFile.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qdesk {
namespace {

using test::RunnerFixture;
using test::writeBytes;

// A script that reports the counter and the current port of each run.
void writeProbe(RunnerFixture& f, const std::string& name) {
    writeBytes(f.file(name), "msgcr #l #a\r\n");
}

TEST(RunButton, LoopForms) {
    struct Case {
        const char* line;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {"loop 3 a.txt", {"AddReportLine 0 1   ", "AddReportLine 1 1   ", "AddReportLine 2 1   "}},
        {"loop 2.5 a.txt", {"AddReportLine 0 1   ", "AddReportLine 1 1   "}},  // halves to even
        {"loop a.txt", {"AddReportLine 0 1   ", "AddReportLine 0 2   ", "AddReportLine 0 3   "}},
        {"loop 0 a.txt", {}},
        {"Loop 3 a.txt", {}},  // not the loop form: a plain line with no command
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RunnerFixture f;
        writeProbe(f, "a.txt");
        f.run(c.line);
        EXPECT_EQ(f.services.calls, c.reports);
        EXPECT_EQ(f.runner->btnRunCaption(), "Run");
        EXPECT_TRUE(f.prompter->messages().empty());
    }
}

TEST(RunButton, HistoryListAndCaption) {
    RunnerFixture f;
    f.run("  pd_test ");
    f.run("pd_test");
    EXPECT_EQ(f.view.history, (std::vector<std::string>{"Run Command:   pd_test ", "Run Command: pd_test"}));
    EXPECT_EQ(f.runner->cmbCmdItems(), std::vector<std::string>{"pd_test"});
    EXPECT_EQ(f.runner->state().nRunCount, 2);
    EXPECT_EQ(f.services.captions.back(), "");
}

TEST(RunButton, RunAndLoopOnOneLineBothRunRunFirst) {
    RunnerFixture f;
    writeBytes(f.file("b.txt"), "msgcr b\r\n");
    writeBytes(f.file("x"), "msgcr x\r\n");
    f.run("loop 1 x run b.txt");
    EXPECT_EQ(f.services.calls, (std::vector<std::string>{"AddReportLine b ", "AddReportLine x "}));
}

TEST(RunButton, FormsStartOnlyAtTheLineStartOrAfterABlank) {
    struct Case {
        const char* line;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"setuplinesim 2 1500", {"SetupLineSim 1 2 1500"}},
        {"msgcr xrun b.txt", {"AddReportLine xrun b.txt "}},
        {"msgcr reloop 1 b.txt", {"AddReportLine reloop 1 b.txt "}},
        {"msgcr go run b.txt", {"AddReportLine b "}},  // after a blank: the run form
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RunnerFixture f;
        writeBytes(f.file("b.txt"), "msgcr b\r\n");
        f.run(c.line);
        EXPECT_EQ(f.services.calls, c.calls);
        EXPECT_EQ(f.runner->state().testLogDir.Mode, 0);
        EXPECT_TRUE(f.prompter->messages().empty());
    }
}

TEST(RunButton, ClickWhileALoopRunsStopsItBetweenScripts) {
    RunnerFixture f;
    writeProbe(f, "a.txt");
    int pumps = 0;
    f.pump->onPump = [&] {
        if (++pumps == 2) {
            EXPECT_EQ(f.runner->btnRunCaption(), "Stop");
            f.runner->btnRun_Click();  // the user's click
        }
    };
    f.run("loop 5 a.txt");
    EXPECT_EQ(f.services.calls.size(), 1u);
    EXPECT_FALSE(f.runner->state().bStopRun);
    EXPECT_EQ(f.runner->btnRunCaption(), "Run");
}

TEST(RunButton, MissingScriptAndClosingWindow) {
    RunnerFixture f;
    f.run("run nothere.txt");
    EXPECT_EQ(f.prompter->messages(),
              std::vector<std::string>{"UI script(" + f.file("nothere.txt") + ") does not exist"});

    writeProbe(f, "a.txt");
    f.pump->onPump = [&] { f.runner->setClosing(); };
    f.run("loop 100 a.txt");
    EXPECT_TRUE(f.services.calls.empty());
    EXPECT_EQ(f.runner->btnRunCaption(), "Run");
}

TEST(RunButton, FailureOfTheClickShowsItsMessageAndFreesTheButton) {
    RunnerFixture f;
    f.ctx->settings().bScriptRun = true;
    f.run("loop 1e20 a.txt");  // too many runs for a Long
    EXPECT_EQ(f.prompter->messages(), std::vector<std::string>{"Processing  have problem"});
    EXPECT_FALSE(f.ctx->settings().bScriptRun);
    EXPECT_EQ(f.runner->btnRunCaption(), "Run");
}

TEST(RunButton, LineSimRunsEachLengthOfBothPasses) {
    RunnerFixture f;
    writeBytes(f.file("s.txt"), "msgcr #d\r\n");
    f.view.path = "c:\\log";
    std::filesystem::create_directories(f.folder.path() + "/root/log");
    // The noise script ends after one pass of the event loop.
    f.pump->onPump = [&] { f.view.setupNoise = true; };
    f.run("linesim s.txt unused");
    const std::string noisePath = f.folder.path() + "/5500_3000.scr";
    EXPECT_EQ(f.services.calls,
              (std::vector<std::string>{
                  "SetupNoiseGenerator 1 " + f.folder.path() + "/5500_reset.scr",
                  "SetupLineSim 1 1 1000",
                  "AddReportLine c:\\log\\ot\\withoutnoise\\1000  ",
                  "SetupLineSim 1 1 2000",
                  "AddReportLine c:\\log\\ot\\withoutnoise\\2000  ",
                  "SetupLineSim 1 1 3000",
                  "SetupNoiseGenerator 1 " + noisePath,
                  "AddReportLine c:\\log\\ot\\withnoise\\3000  ",
              }));
    EXPECT_EQ(f.view.events, (std::vector<std::string>{"noise off", "noise on"}));
    // The memo is written once, anew.
    const std::string memo = test::readBytes(f.folder.path() + "/root/log/TestCondition.txt");
    EXPECT_NE(memo.find("HW:\r\nFW:\r\nPurpose:"), std::string::npos);
    EXPECT_EQ(memo.find("HW:", memo.find("HW:") + 1), std::string::npos);
    EXPECT_EQ(f.runner->btnRunCaption(), "Run");
    EXPECT_TRUE(f.prompter->messages().empty());
}

TEST(RunButton, LineSimNoiseWaitEndsAtItsLimitAndOnStop) {
    RunnerTiming timing;
    timing.noiseScriptLimitMs = 200;
    RunnerFixture f(timing);
    writeBytes(f.file("s.txt"), "msgcr ran\r\n");
    f.view.quietDistances = {};
    f.view.noiseDistances = {"3000", "4000"};
    f.run("linesim s.txt");
    EXPECT_EQ(f.view.history.size(), 3u);  // the command and two skipped lengths
    EXPECT_NE(f.view.history[1].find("did not end within"), std::string::npos);
    for (const std::string& c : f.services.calls) {
        EXPECT_EQ(c.find("AddReportLine"), std::string::npos) << c;
    }

    // A stop request during the wait ends the script's play and the sweep:
    // no later length, no script.
    RunnerFixture g;
    writeBytes(g.file("s.txt"), "msgcr ran\r\n");
    g.view.quietDistances = {"1000"};
    g.view.noiseDistances = {"3000", "4000"};
    g.services.onStopNoise = [&] { g.view.setupNoise = true; };
    g.pump->onPump = [&] {
        if (!g.view.setupNoise) {
            g.runner->btnRun_Click();
        }
    };
    g.run("linesim s.txt");
    const std::string noisePath = g.folder.path() + "/5500_3000.scr";
    EXPECT_EQ(g.services.calls, (std::vector<std::string>{
                                    "SetupNoiseGenerator 1 " + g.folder.path() + "/5500_reset.scr",
                                    "SetupLineSim 1 1 1000",
                                    "AddReportLine ran ",
                                    "SetupLineSim 1 1 3000",
                                    "SetupNoiseGenerator 1 " + noisePath,
                                    "StopNoiseGenerator",
                                }));
    EXPECT_FALSE(g.runner->state().bStopRun);
    EXPECT_EQ(g.runner->btnRunCaption(), "Run");
    ASSERT_FALSE(g.view.history.empty());
    EXPECT_EQ(g.view.history.back(),
              "Run stopped at length 3000 with noise of linesim s.txt; nothing after it was run");
}

// A stop during a wait of a script ends the script and every run around it:
// no later line of the script, of the group or script that ran it, or of a
// loop; the history says where the run stopped.
TEST(RunButton, StopEndsTheWholeRun) {
    struct Case {
        const char* line;
        const char* where;  // "@" stands for the program folder
    };
    const Case cases[] = {
        {"run s.txt", "line 2 of script @/s.txt"},
        {"rungrp g", "line 2 of group g"},
        {"run outer.txt", "line 2 of group g, line 1 of script @/outer.txt"},
        {"loop 3 s.txt", "line 2 of script @/s.txt, pass 1 of loop 3 s.txt"},
        {"loop s.txt", "line 2 of script @/s.txt, port 1-P01 of loop s.txt"},
    };
    const char* const lines[] = {"msgcr m0", "sleep 30", "msgcr m1", "sleep 5", "msgcr m2"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RunnerFixture f;
        std::string script;
        clsscr group;
        group.setname("g");
        for (const char* line : lines) {
            script += std::string(line) + "\r\n";
            group.addLine(line);
        }
        writeBytes(f.file("s.txt"), script);
        writeBytes(f.file("outer.txt"), "rungrp g\r\nmsgcr after the group\r\n");
        f.module->scriptGroups.add(group);
        int pumps = 0;
        std::vector<std::string> captions;
        f.pump->onPump = [&] {
            if (++pumps == 3) {
                captions.push_back(f.runner->btnRunCaption());
                f.runner->btnRun_Click();
                captions.push_back(f.runner->btnRunCaption());
            }
        };
        f.run(c.line);
        EXPECT_EQ(f.services.calls, std::vector<std::string>{"AddReportLine m0 "});
        EXPECT_LT(pumps, 10) << "a wait ran after the stop";
        EXPECT_EQ(captions, (std::vector<std::string>{"Stop", "Stop"}));
        EXPECT_EQ(f.runner->btnRunCaption(), "Run");
        EXPECT_FALSE(f.runner->state().bStopRun);
        std::string where = c.where;
        if (const std::size_t at = where.find('@'); at != std::string::npos) {
            where.replace(at, 1, f.folder.path());
        }
        ASSERT_FALSE(f.view.history.empty());
        EXPECT_EQ(f.view.history.back(), "Run stopped at \"sleep 30\", " + where + "; nothing after it was run");

        // The next run is not stopped by the last one's request.
        f.pump->onPump = {};
        f.services.calls.clear();
        f.run("msgcr again");
        EXPECT_EQ(f.services.calls, std::vector<std::string>{"AddReportLine again "});
    }
}

TEST(RepeatButton, NeedsALinkAndANumber) {
    RunnerFixture f;
    f.runner->btnRepeat_Click();
    EXPECT_EQ(f.prompter->messages(), std::vector<std::string>{"Please connect first"});
    EXPECT_FALSE(f.runner->timer1Enabled());

    f.prompter->clear();
    f.ctx->settings().bConnected = true;
    f.runner->setCmbTimeText("soon");
    f.runner->btnRepeat_Click();
    EXPECT_EQ(f.prompter->messages(), std::vector<std::string>{"Repeat period (soon) must be a number of seconds"});
    EXPECT_EQ(f.runner->btnRepeatCaption(), "Repeat");
}

TEST(RepeatButton, RunsAtTheFirstTickThenEveryPeriodInDirectoriesOfTheirOwn) {
    RunnerFixture f;
    f.ctx->settings().bConnected = true;
    f.view.path = "c:\\log\\test";
    f.runner->setCmbTimeText("5");
    f.runner->setCmbCmdText("msgcr #l");
    f.runner->btnRepeat_Click();
    EXPECT_EQ(f.runner->btnRepeatCaption(), "Stop");
    ASSERT_TRUE(f.runner->timer1Enabled());
    std::vector<int> ranAt;
    for (int tick = 1; tick <= 12; ++tick) {
        const std::size_t before = f.services.calls.size();
        f.runner->Timer1_Timer();
        if (f.services.calls.size() > before) {
            ranAt.push_back(tick);
        }
    }
    EXPECT_EQ(ranAt, (std::vector<int>{1, 6, 11}));
    EXPECT_EQ(f.services.calls, (std::vector<std::string>{"AddReportLine 0  ", "AddReportLine 1  ",
                                                          "AddReportLine 2  "}));
    const std::string base = f.folder.path() + "/root/log/test/OT/WithoutNoise/";
    for (const char* dir : {"0", "1", "2"}) {
        EXPECT_TRUE(std::filesystem::is_directory(base + dir)) << dir;
    }
    EXPECT_EQ(f.runner->state().nRunCount, 3);

    f.runner->btnRepeat_Click();
    EXPECT_FALSE(f.runner->timer1Enabled());
    EXPECT_EQ(f.runner->btnRepeatCaption(), "Repeat");
}

TEST(RepeatButton, ATickDuringABusyRunSkipsInsteadOfNesting) {
    RunnerFixture f;
    f.ctx->settings().bConnected = true;
    f.runner->setCmbTimeText("1");
    f.runner->setCmbCmdText("sleep 3");
    f.runner->btnRepeat_Click();
    int nested = 0;
    f.pump->onPump = [&] {
        if (nested++ == 0) {
            f.runner->Timer1_Timer();
        }
    };
    f.runner->Timer1_Timer();
    EXPECT_EQ(f.runner->state().nRunCount, 1);
    EXPECT_EQ(f.view.history.back(), "Repeat: the previous run is still busy, this run is skipped");
}

TEST(RepeatButton, AFolderThatCannotBeMadeStopsTheRepeatOnce) {
    RunnerFixture f;
    f.ctx->settings().bConnected = true;
    f.view.path = f.folder.path() + "/ok";
    f.runner->setCmbTimeText("1");
    f.runner->btnRepeat_Click();
    ASSERT_TRUE(f.runner->timer1Enabled());
    // The log folder is replaced by a file while the repeat runs.
    std::filesystem::remove_all(f.folder.path() + "/ok");
    writeBytes(f.folder.path() + "/ok", "file");
    f.runner->Timer1_Timer();
    f.runner->Timer1_Timer();
    EXPECT_FALSE(f.runner->timer1Enabled());
    EXPECT_EQ(f.prompter->messages().size(), 1u);
    EXPECT_EQ(f.runner->state().nRunCount, 0);
}

// The runner lower-cases every line; the files it names are found whatever
// their case, and a name that matches none, or several, is missing.
TEST(RunButton, FilesALineNamesAreFoundWhateverTheirCase) {
    RunnerFixture f;
    writeBytes(f.file("B.txt"), "msgcr from b\r\n");
    f.run("run b.txt");
    ASSERT_EQ(f.services.calls.size(), 1u);
    EXPECT_EQ(f.services.calls[0].rfind("AddReportLine from b", 0), 0u) << f.services.calls[0];

    // A line of a script is lower-cased: its file is the one already there.
    writeBytes(f.file("Memo.txt"), "");
    writeBytes(f.file("Note.txt"), "waituserinput Memo.txt\r\n");
    f.prompter->queueInput("bench 4");
    f.run("run note.txt");
    EXPECT_NE(test::readBytes(f.file("Memo.txt")).find("user input:bench 4"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(f.file("memo.txt")));

    writeBytes(f.file("C.txt"), "msgcr c\r\n");
    writeBytes(f.file("c.TXT"), "msgcr c\r\n");
    f.prompter->clear();
    f.run("run c.txt");
    EXPECT_EQ(f.prompter->messages(), std::vector<std::string>{"UI script(" + f.file("c.txt") + ") does not exist"});

    // Folders are found whatever their case too, and names in UTF-8 as the
    // file system stores them.
    std::filesystem::create_directories(f.file("Scripts/Daily Ü"));
    writeBytes(f.file("Scripts/Daily Ü/Inner.txt"), "msgcr from inner\r\n");
    writeBytes(f.file("Scripts/Prüfung.txt"), "msgcr from prüfung\r\n");
    for (const char* line : {"run SCRIPTS\\daily Ü\\inner.txt", "run scripts\\Prüfung.txt"}) {
        SCOPED_TRACE(line);
        f.services.calls.clear();
        f.prompter->clear();
        f.run(line);
        EXPECT_EQ(f.services.calls.size(), 1u);
        EXPECT_TRUE(f.prompter->messages().empty()) << f.prompter->messages()[0];
    }
}

// The linesim memo on a new Log Path: its folders are made first, so the
// memo is written. One that cannot be written (a folder in its place) is
// lost and said in the history, which is all that says it; every length of
// both passes still runs.
TEST(RunButton, LineSimMemoGoesIntoANewLogPathOrIsSaidLostAndTheSweepGoesOn) {
    const struct {
        const char* name;
        bool blocked;
    } cases[] = {{"new folders", false}, {"a file in the way", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunnerFixture f;
        writeBytes(f.file("s.txt"), "msgcr #d\r\n");
        f.view.path = "c:\\log\\test";  // no such folder under the drive root yet
        const std::string folder = f.ctx->localPath(f.view.path);
        if (c.blocked) {
            std::filesystem::create_directories(folder + "/TestCondition.txt");
        }
        f.view.memoText = "bench 3";
        f.pump->onPump = [&] { f.view.setupNoise = true; };
        f.run("linesim s.txt");
        std::vector<std::string> ran;
        for (const std::string& call : f.services.calls) {
            if (call.rfind("SetupLineSim", 0) == 0 || call.rfind("AddReportLine", 0) == 0) {
                ran.push_back(call);
            }
        }
        EXPECT_EQ(ran, (std::vector<std::string>{
                           "SetupLineSim 1 1 1000", "AddReportLine c:\\log\\test\\ot\\withoutnoise\\1000  ",
                           "SetupLineSim 1 1 2000", "AddReportLine c:\\log\\test\\ot\\withoutnoise\\2000  ",
                           "SetupLineSim 1 1 3000", "AddReportLine c:\\log\\test\\ot\\withnoise\\3000  "}));
        EXPECT_TRUE(f.prompter->messages().empty()) << f.prompter->messages()[0];
        bool saidLost = false;
        for (const std::string& line : f.view.history) {
            saidLost = saidLost || line.rfind("TestCondition.txt not written: AppendLog fail:", 0) == 0;
        }
        if (c.blocked) {
            EXPECT_TRUE(saidLost);
        } else {
            EXPECT_FALSE(saidLost);
            const std::string memo = test::readBytes(folder + "/TestCondition.txt");
            EXPECT_NE(memo.find(":bench 3\r\n"), std::string::npos) << memo;
        }
        EXPECT_TRUE(f.prompter->notices().empty()) << f.prompter->notices()[0];
        EXPECT_EQ(f.runner->btnRunCaption(), "Run");
    }
}

// The drive root is the user's home folder unless the settings file names
// one, so the Log Path's folders are made where a normal user can write.
TEST(RepeatButton, LogFoldersAreMadeUnderTheHomeFolderUnlessTheSettingsNameARoot) {
    RunnerFixture f;
    const std::string home = f.folder.path() + "/home";
    std::filesystem::create_directories(home);
    const qtest::ScopedEnv env("HOME", home.c_str());
    LoadIni(*f.ctx);  // no settings file
    f.ctx->paths().setDefaultRoot("");  // the fixture's own root off: the default again
    ASSERT_EQ(f.ctx->localPath("c:\\log\\test"), home + "/log/test");

    f.ctx->settings().bConnected = true;
    f.view.path = "c:\\log\\test";
    f.runner->setCmbTimeText("1");
    f.runner->btnRepeat_Click();
    f.runner->Timer1_Timer();
    EXPECT_TRUE(std::filesystem::is_directory(home + "/log/test/OT/WithoutNoise/0"));
    EXPECT_TRUE(f.prompter->messages().empty());

    writeBytes(f.file("QuelbrinUI.ini"), "DRIVEROOT=" + f.folder.path() + "/drives\r\n");
    LoadIni(*f.ctx);
    EXPECT_EQ(f.ctx->localPath("c:\\log\\test"), f.folder.path() + "/drives/log/test");
}

}  // namespace
}  // namespace qdesk

namespace qdesk {
namespace {

// A Run click started again from within its own line would run the line
// without end; it is refused with one message and nothing else happens. A
// different line clicked from within a run still runs.
TEST(RunButton, NoLineRunsInsideItself) {
    struct Case {
        const char* name;
        const char* line;
        const char* script;  // s.txt, when the line runs one
        std::vector<std::string> messages;
        std::vector<std::string> calls;
    };
    const char* const refused = " is running already; it is not started inside itself";
    const Case cases[] = {
        {"typed", "uiaction btnrun", "", {std::string("Command line(uiaction btnrun)") + refused}, {}},
        {"a group's line", "rungrp clicker", "", {std::string("Command line(rungrp clicker)") + refused},
         {"AddReportLine clicked "}},
        {"a script's line", "run s.txt", "uiaction btnrun\r\nmsgcr after\r\n",
         {std::string("Command line(run s.txt)") + refused}, {"AddReportLine after "}},
        {"another line runs", "run s.txt", "uiaction cmbcmd ferroxinit\r\nuiaction btnrun\r\nmsgcr after\r\n", {},
         {"SetTrafficTester on", "AddReportLine after "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunnerFixture f;
        clsscr group;
        group.setname("clicker");
        group.addLine("msgcr clicked");
        group.addLine("uiaction btnrun");
        f.module->scriptGroups.add(group);
        if (*c.script != '\0') {
            writeBytes(f.file("s.txt"), c.script);
        }
        f.run(c.line);
        EXPECT_EQ(f.prompter->messages(), c.messages);
        EXPECT_EQ(f.services.calls, c.calls);
        const bool another = c.messages.empty();
        EXPECT_EQ(f.runner->state().nRunCount, another ? 2 : 1) << "a refused click counts no run";
        EXPECT_EQ(f.view.history.front(), std::string("Run Command: ") + c.line);
        if (another) {
            EXPECT_EQ(f.view.history.at(1), "Run Command: ferroxinit");
        } else {
            EXPECT_EQ(f.view.history.size(), 1u) << "the refused click wrote to the history";
        }
        EXPECT_EQ(f.runner->btnRunCaption(), "Run");

        // The line runs again once the first run has ended.
        f.prompter->clear();
        f.run("msgcr later");
        EXPECT_TRUE(f.prompter->messages().empty());
        EXPECT_EQ(f.services.calls.back(), "AddReportLine later ");
    }
}

// Stop during a group's wait ends the line too: after rungrp the search for
// keywords would go on along the line, and the group's own name holds one.
TEST(RunButton, StopInAGroupEndsTheRestOfItsLine) {
    struct Case {
        const char* group;  // the group's name, holding a keyword
    };
    const Case cases[] = {
        {"g_touch"}, {"g power 0"}, {"g memop 1 v 5"}, {"g writemib 1 2 3 4 5 0a"}, {"g ferroxinit"},
        {"g check 1 2 x"}, {"g msgcr said"}, {"g avg"}, {"g mkdir made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        RunnerFixture f;
        f.addVar("v", "X", "10");
        clsscr group;
        group.setname(c.group);
        group.addLine("sleep 20");
        f.module->scriptGroups.add(group);
        bool clicked = false;
        f.pump->onPump = [&] {
            if (!clicked && f.runner->btnRunCaption() == "Stop") {
                clicked = true;
                f.runner->btnRun_Click();
            }
        };
        const std::size_t linkCalls = f.link.calls.size();
        f.run(std::string("rungrp ") + c.group);
        EXPECT_TRUE(clicked);
        EXPECT_FALSE(std::filesystem::exists(f.folder.path() + "/root/quelbrin_touch.txt")) << "touch ran";
        EXPECT_FALSE(std::filesystem::exists(f.file("made"))) << "mkdir ran";
        EXPECT_TRUE(f.services.calls.empty()) << f.services.calls.front();
        EXPECT_EQ(f.link.calls.size(), linkCalls) << f.link.calls.back();
        EXPECT_TRUE(f.prompter->messages().empty()) << f.prompter->messages().front();
        ASSERT_EQ(f.view.history.size(), 2u);
        EXPECT_EQ(f.view.history.back(), "Run stopped at \"sleep 20\", line 1 of group " + std::string(c.group) +
                                             "; nothing after it was run");
    }
}

// The second click of a double click on "Stop" comes when Run reads "Run"
// again: within the system's double-click interval it starts nothing; a
// click after the interval starts the line.
TEST(RunButton, ASecondClickWithinTheDoubleClickIntervalAfterStopStartsNothing) {
    struct Case {
        int intervalMs;
        int secondClickAfterMs;
        bool starts;
    };
    const Case cases[] = {
        {400, 300, false},
        {400, 0, false},
        {400, 400, true},
        {250, 300, true},
        {500, 450, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.intervalMs) + " ms interval, click after " +
                     std::to_string(c.secondClickAfterMs));
        RunnerFixture f;
        f.view.doubleClickMs = c.intervalMs;
        bool clicked = false;
        f.pump->onPump = [&] {
            if (!clicked && f.runner->btnRunCaption() == "Stop") {
                clicked = true;
                f.runner->btnRun_MouseClick();
            }
        };
        f.runner->setCmbCmdText("sleep 20");
        f.runner->btnRun_MouseClick();
        ASSERT_TRUE(clicked);
        f.pump->onPump = {};
        ASSERT_EQ(f.runner->btnRunCaption(), "Run");
        const std::vector<std::string> history = f.view.history;
        f.clock->tick += static_cast<std::uint64_t>(c.secondClickAfterMs);
        f.runner->btnRun_MouseClick();
        EXPECT_EQ(f.runner->state().nRunCount, c.starts ? 2 : 1);
        EXPECT_EQ(f.view.history.size(), history.size() + (c.starts ? 1u : 0u));
        EXPECT_TRUE(f.prompter->messages().empty());
    }

    // Without a stop before it, a click starts at once.
    RunnerFixture f;
    f.run("msgcr one");
    f.runner->setCmbCmdText("msgcr two");
    f.runner->btnRun_MouseClick();
    EXPECT_EQ(f.services.calls, (std::vector<std::string>{"AddReportLine one ", "AddReportLine two "}));
}

}  // namespace
}  // namespace qdesk
