// The built-in commands as CmdRun hands them lines.

#include "RunnerFixture.h"
#include "UI/core/base/DeskFiles.h"
#include "UI/core/tools/NumericTool.h"

#include <gtest/gtest.h>

namespace qdesk {
namespace {

using test::readBytes;
using test::RunnerFixture;
using test::writeBytes;

// Each case runs one line through GUIRun and compares the recorded service calls. GUIRun is
// expected to return -1 for every line here, including "check 2 9", which makes no call. The calls
// show the line lower-cased: "Matlab plot(X)" reaches RunMatlab as "plot(x) ". The tofreq flag 1/0
// arrives as true/false. "msg power on" matches power, which comes first in the keyword table, and
// yields two SetPower calls.
TEST(BuiltinCommands, ToolCalls) {
    struct Case {
        const char* line;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"Matlab plot(X) ", {"RunMatlab plot(x) "}},
        {"tofreq a.dat 512 1 ", {"ToFreq a.dat 512 true"}},
        {"tofreq a.dat 512 0 ", {"ToFreq a.dat 512 false"}},
        {"msg power on ", {"SetPower on", "SetPower on"}},
        {"power 0 ", {"SetPower off", "SetPower on"}},
        {"setuplinesim 3 1500 ", {"SetupLineSim 1 3 1500"}},
        {"msgcr Line Two ", {"AddReportLine line two "}},
        {"pd_test ", {"PD_Matrix"}},
        {"ferroxinit ", {"SetTrafficTester on"}},
        {"check 2 2 p.txt ", {"PacketChecker 2 p.txt"}},
        {"check 2 3 p.txt ", {"PacketChecker2Way 2 p.txt"}},
        {"check 2 9 p.txt ", {}},
    };
    // A fresh fixture per case keeps one line's recorded calls out of the next case's comparison.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RunnerFixture f;
        std::string line = c.line;
        EXPECT_EQ(f.runner->GUIRun(line), -1);
        EXPECT_EQ(f.services.calls, c.calls);
    }
}

// The pause after "power 1" must advance the fixture clock by exactly 500 and pump nothing. "Sleep
// 2" must advance it past 2000 and pump the event loop at least once.
TEST(BuiltinCommands, PausesAreTimedByTheClock) {
    RunnerFixture f;
    const std::uint64_t start = f.clock->tick;
    std::string line = "power 1 ";
    f.runner->GUIRun(line);
    EXPECT_EQ(f.clock->tick - start, 500u);
    EXPECT_EQ(f.pump->calls, 0);  // a plain pause lets nothing through

    // Measured from a new start, so the 500 of the power pause is not counted toward the sleep.
    const std::uint64_t sleepStart = f.clock->tick;
    line = "Sleep 2 ";
    f.runner->GUIRun(line);
    EXPECT_GT(f.clock->tick - sleepStart, 2000u);
    EXPECT_GT(f.pump->calls, 0);
}

// The group is stored as "AvgTest" but found by "rungrp avgtest", so group names match whatever
// their case. A line with no keyword ("hello ") returns 0. "rungrp setup" names no stored group
// and also returns 0.
TEST(BuiltinCommands, NoKeywordAndRunGrpResults) {
    RunnerFixture f;
    clsscr avgtest;
    avgtest.setname("AvgTest");
    avgtest.addLine("msgcr in group");
    f.module->scriptGroups.add(avgtest);
    // The keyword search goes on past rungrp along the line, and "avgtest" contains "avg". So the
    // Avg keyword also runs and writes this value to the history as "mib Average=42".
    f.services.average = 42;

    std::string line = "hello ";
    EXPECT_EQ(f.runner->GUIRun(line), 0);
    line = "rungrp avgtest ";
    EXPECT_EQ(f.runner->GUIRun(line), -1);
    EXPECT_EQ(f.services.calls, std::vector<std::string>{"AddReportLine in group "});
    EXPECT_EQ(f.view.history, std::vector<std::string>{"mib Average=42"});
    line = "rungrp setup ";
    EXPECT_EQ(f.runner->GUIRun(line), 0);
}

// The expected DumpMemory calls show the file names resolved into the fixture folder through
// f.file. They also show the second field rewritten: 0 becomes 64 and 2 becomes 0. Writemib is
// checked only for a single call that carries the hex text "0a0b" unchanged.
TEST(BuiltinCommands, LinkCommands) {
    RunnerFixture f;
    std::string line = "dumpmemory 1 0 1000 256 dump.txt 0 ";
    f.runner->GUIRun(line);
    line = "dumpmemory 2 2 ab 4 d2.txt 1 ";
    f.runner->GUIRun(line);
    line = "writemib 1 2 3 4 5 0a0b ";
    f.runner->GUIRun(line);
    EXPECT_EQ(f.linkCalls("DumpMemory"),
              (std::vector<std::string>{"DumpMemory 1 64 1000 256 " + f.file("dump.txt") + " 0",
                                        "DumpMemory 2 0 ab 4 " + f.file("d2.txt") + " 1"}));
    EXPECT_EQ(f.linkCalls("WriteMIB").size(), 1u);
    EXPECT_NE(f.linkCalls("WriteMIB")[0].find("0a0b"), std::string::npos);
}

// The program log gets the message lower-cased and ending in a blank and CRLF. The answer to
// waituserinput keeps its case, and it goes both to the log and to the memo file the line names.
TEST(BuiltinCommands, MessagesGoToTheProgramLogInLowerCase) {
    RunnerFixture f;
    f.runner->CmdRun("msg Hello World");
    const std::string log = readBytes(f.file("QuelbrinUI.log"));
    EXPECT_NE(log.find(":hello world \r\n"), std::string::npos) << log;

    f.prompter->queueInput(std::string("Board A"));
    f.runner->CmdRun("waituserinput memo.txt");
    EXPECT_NE(readBytes(f.file("QuelbrinUI.log")).find(":user input:Board A\r\n"), std::string::npos);
    EXPECT_NE(readBytes(f.file("memo.txt")).find(":user input:Board A\r\n"), std::string::npos);
    // Exactly one prompt is shown for the memo, with this fixed text.
    ASSERT_EQ(f.prompter->records().size(), 1u);
    EXPECT_EQ(f.prompter->records()[0].text, "please input memo of the test");
}

// touch writes ":1" and CRLF into root/quelbrin_touch.txt. waitexist deletes a file that is
// already there, or polls by pumping until the file appears and then deletes it. waitnotexist
// polls until the file is gone.
TEST(BuiltinCommands, TouchFileMeetsAnotherProgram) {
    RunnerFixture f;
    const std::string touch = f.folder.path() + "/root/quelbrin_touch.txt";
    std::filesystem::create_directories(f.folder.path() + "/root");
    f.runner->CmdRun("touch");
    EXPECT_NE(readBytes(touch).find(":1\r\n"), std::string::npos);

    f.runner->CmdRun("waitexist");  // there: deleted at once
    EXPECT_FALSE(fileExists(touch));

    // The other program touches the file while we wait.
    int polls = 0;
    // Each pump counts as one poll. The file is written on the third, so waitexist must keep
    // polling at least three times before it finds and deletes it.
    f.pump->onPump = [&] {
        if (++polls == 3) {
            writeBytes(touch, "x");
        }
    };
    f.runner->CmdRun("waitexist");
    EXPECT_FALSE(fileExists(touch));
    EXPECT_GE(polls, 3);

    // The file is put back so that waitnotexist has something to wait on; it disappears on the
    // second pump.
    writeBytes(touch, "x");
    polls = 0;
    f.pump->onPump = [&] {
        if (++polls == 2) {
            std::filesystem::remove(touch);
        }
    };
    f.runner->CmdRun("waitnotexist");
    EXPECT_GE(polls, 2);
    // None of the three waits may raise a message box.
    EXPECT_TRUE(f.prompter->messages().empty());
}

// UserDebug0 gets the address text "120", and the word is placed at 0x120. The word read is taken
// as hex and the limit as decimal. So 0x0B reads as 11 and 11 > 10 fires, while 0x0A reads as 10
// and 10 > 10 does not. With ">=" the value 10 fires. The "=" case with 10 is expected not to
// fire.
TEST(BuiltinCommands, StopWhenComparesHexValueWithDecimalLimit) {
    struct Case {
        const char* line;
        std::uint32_t word;
        bool fires;
    };
    const Case cases[] = {
        {"stopwhen UserDebug0 > 10", 0x0B, true},
        {"stopwhen UserDebug0 > 10", 0x0A, false},
        {"stopwhen UserDebug0 >= 10", 0x0A, true},
        {"stopwhen UserDebug0 = 10", 0x0A, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " word " + std::to_string(c.word));
        RunnerFixture f;
        // The fixture is marked connected on port 1 so that the variable is read over the link.
        f.ctx->settings().bConnected = true;
        f.ctx->settings().iPort = 1;
        f.addVar("UserDebug0", "X", "120");
        f.link.setWord(1, 0x40, 0x120, c.word);
        f.runner->CmdRun(c.line);
        EXPECT_EQ(f.runner->state().bAbortScript, c.fires);
        // Even a firing stopwhen must leave timer1 off and the Repeat caption unchanged.
        EXPECT_FALSE(f.runner->timer1Enabled()) << "a firing stopwhen never starts a repeat";
        EXPECT_EQ(f.runner->btnRepeatCaption(), "Repeat");
        EXPECT_TRUE(f.prompter->messages().empty());
    }
    // A variable that is not defined makes GUIRun return 0 rather than -1.
    RunnerFixture f;
    std::string line = "stopwhen nosuch > 1 ";
    EXPECT_EQ(f.runner->GUIRun(line), 0);
}

TEST(BuiltinCommands, FiringStopWhenOnlyEverStopsARunningRepeat) {
    RunnerFixture f;
    f.ctx->settings().bConnected = true;
    f.ctx->settings().iPort = 1;
    f.addVar("UserDebug0", "X", "120");
    f.link.setWord(1, 0x40, 0x120, 0x20);
    // The word 0x20 reads as 32, so every "> 10" line below fires.
    f.runner->btnRepeat_Click();
    ASSERT_TRUE(f.runner->timer1Enabled());
    // Fired again and again, as a repeated line would: the repeat stops and
    // stays stopped, even with the link gone in between.
    f.runner->CmdRun("stopwhen UserDebug0 > 10");
    EXPECT_FALSE(f.runner->timer1Enabled());
    EXPECT_EQ(f.runner->btnRepeatCaption(), "Repeat");
    // Inside a script, which starts with no abort request.
    test::writeBytes(f.file("s.txt"), "stopwhen UserDebug0 > 10\r\n");
    // ScriptRun is expected to set bAbortScript when the stopwhen in the script fires.
    f.runner->ScriptRun("s.txt");
    EXPECT_FALSE(f.runner->timer1Enabled());
    EXPECT_TRUE(f.runner->state().bAbortScript);

    f.runner->btnRepeat_Click();
    ASSERT_TRUE(f.runner->timer1Enabled());
    // With the link marked disconnected, the same line must still turn the repeat off, without
    // raising any message.
    f.ctx->settings().bConnected = false;
    f.runner->CmdRun("stopwhen UserDebug0 > 10");
    EXPECT_FALSE(f.runner->timer1Enabled());
    EXPECT_TRUE(f.prompter->messages().empty());
}

// Control names match whatever their case, and "nosuch" adds no event. The expected events also
// show "cmbtable 2" selecting index 1 and "cmbport 3" choosing "3-P03". "uiaction cmbcmd"
// lower-cases the text it sets, and "uiaction btnrun" then runs that text.
TEST(BuiltinCommands, UiActionPressesControlsByName) {
    RunnerFixture f;
    for (const char* line : {"uiaction cmbgroup 2", "uiaction cmbtable 2", "uiaction cmbMins 15",
                             "uiaction btnrepeatmib", "uiaction cmbport 3", "uiaction nosuch 1"}) {
        f.runner->CmdRun(line);
    }
    EXPECT_EQ(f.view.events, (std::vector<std::string>{"select cmbGroup 2", "select cmbTable 1", "text cmbMins 15",
                                                      "click btnRepeatMIB", "port 3-P03"}));
    f.runner->CmdRun("uiaction cmbcmd Pd_Test");
    EXPECT_EQ(f.runner->cmbCmdText(), "pd_test");
    f.runner->CmdRun("uiaction btnrun");
    EXPECT_EQ(f.services.calls, std::vector<std::string>{"PD_Matrix"});
    // Port 9 raises the only message of this test, since "nosuch" raised none.
    f.runner->CmdRun("uiaction cmbport 9");
    EXPECT_EQ(f.prompter->messages().size(), 1u);
}

// The length field "rt" is not a number, so the check is refused with this message.
TEST(BuiltinCommands, LineRateCheckNeedsANumericLength) {
    RunnerFixture f;
    f.runner->CmdRun("check 1 1 rt:0:1000:1:2");
    EXPECT_EQ(f.prompter->messages(), std::vector<std::string>{"Line rate check's distance must be numeric"});
}

// fwinfo with no file still counts as a built-in (it returns -1) but must not touch the link.
TEST(BuiltinCommands, FwInfoWithoutAFileDoesNothing) {
    RunnerFixture f;
    std::string line = "fwinfo ";
    EXPECT_EQ(f.runner->GUIRun(line), -1);
    EXPECT_TRUE(f.link.calls.empty());
}

// The wait ends when ModemStatus, read at 0x200, becomes 0xF, which the third pump sets.
TEST(BuiltinCommands, WaitShowtimeEndsOnStatusOrEmptyRead) {
    RunnerFixture f;
    f.addVar("ModemStatus", "X", "200");
    int polls = 0;
    f.pump->onPump = [&] {
        if (++polls == 3) {
            f.link.setWord(1, 0x40, 0x200, 0xF);
        }
    };
    f.runner->CmdRun("waitshowtime 1");
    EXPECT_GE(polls, 3);

    // With no ModemStatus variable the read comes back empty, and that ends the wait with no
    // message.
    RunnerFixture g;  // no ModemStatus: the empty read ends the wait
    g.runner->CmdRun("waitshowtime 1");
    EXPECT_TRUE(g.prompter->messages().empty());

    RunnerFixture n;  // over the network: the MIB object reads 5
    // In network mode the status comes from a MIB object instead of a memory word, and the value
    // "5" ends the wait.
    n.ctx->settings().bNetwork = true;
    n.link.mibValues[{1, 2, 2, 0, 1}] = "5";
    n.runner->CmdRun("waitshowtime 1");
    EXPECT_TRUE(n.prompter->messages().empty());
}

// Every wait of a command ends on the stop request: while it waits the Run
// button reads "Stop", and a click on it ends the wait. A wait that never
// sees the request is ended by closing the window after many pumps, so a
// fault fails the test instead of hanging it.
TEST(BuiltinCommands, StopEndsEveryWait) {
    // The click comes on the third pump. The fixed limit of 500 pumps closes the window so that a
    // wait that ignores the stop still ends.
    constexpr int kClickAt = 3;
    constexpr int kGiveUpAt = 500;
    const char* const lines[] = {"sleep 3600", "waitshowtime 1", "waitexist", "waitnotexist"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        RunnerFixture f;
        f.addVar("ModemStatus", "X", "200");  // reads 0: never in showtime
        const std::string touch = f.folder.path() + "/root/quelbrin_touch.txt";
        std::filesystem::create_directories(f.folder.path() + "/root");
        // waitnotexist needs the file present; without it the wait would end at once, before any
        // click.
        if (std::string(line) == "waitnotexist") {
            writeBytes(touch, "x");  // stays there
        }
        int pumps = 0;
        std::string captionWhileWaiting;
        f.pump->onPump = [&] {
            ++pumps;
            if (pumps == kClickAt) {
                // The caption is read just before the click, which records what the operator sees
                // during the wait.
                captionWhileWaiting = f.runner->btnRunCaption();
                f.runner->btnRun_Click();  // the operator's click on "Stop"
            } else if (pumps == kGiveUpAt) {
                f.runner->setClosing();
            }
        };
        f.run(line);
        EXPECT_EQ(captionWhileWaiting, "Stop");
        EXPECT_LT(pumps, kGiveUpAt) << "the wait ran on after the stop request";
        EXPECT_EQ(f.runner->btnRunCaption(), "Run");
        EXPECT_FALSE(f.runner->state().bStopRun) << "a plain wait leaves no request for a later run";
        EXPECT_EQ(f.runner->state().nRunCount, 1) << "the click only stopped, it ran nothing";
        EXPECT_TRUE(f.prompter->messages().empty());
    }
}

// Inside a loop form the wait ends and so does the run: neither the rest of
// the script nor a later pass runs, and the history says where it stopped.
TEST(BuiltinCommands, StopDuringAWaitInALoopEndsTheLoop) {
    // The click on the fifth pump lands during waitexist on pass 1. Only the line before the wait
    // may report, and the history names the line, the script and the pass.
    RunnerFixture f;
    writeBytes(f.file("w.txt"), "msgcr before\r\nwaitexist\r\nmsgcr after the wait\r\n");
    int pumps = 0;
    f.pump->onPump = [&] {
        if (++pumps == 5) {
            f.runner->btnRun_Click();
        } else if (pumps == 500) {
            f.runner->setClosing();
        }
    };
    f.run("loop 3 w.txt");
    EXPECT_LT(pumps, 500);
    EXPECT_EQ(f.services.calls, std::vector<std::string>{"AddReportLine before "});
    EXPECT_FALSE(f.runner->state().bStopRun);
    EXPECT_EQ(f.runner->btnRunCaption(), "Run");
    ASSERT_FALSE(f.view.history.empty());
    EXPECT_EQ(f.view.history.back(), "Run stopped at \"waitexist\", line 2 of script " + f.file("w.txt") +
                                         ", pass 1 of loop 3 w.txt; nothing after it was run");
}

// A numeric tool command holds the line like a wait: Run reads "Stop", and
// a click on it interrupts the tool and ends the run.
TEST(BuiltinCommands, StopDuringAToolCommandInterruptsItAndEndsTheRun) {
    RunnerFixture f;
    writeBytes(f.file("t.txt"), "matlab slow\r\nmsgcr after the tool\r\n");
    std::string captionWhileRunning;
    // The hook runs inside RunMatlab, so the Stop click arrives while the tool command holds the
    // line. InterruptTool must follow RunMatlab in the calls.
    f.services.onMatlab = [&] {
        captionWhileRunning = f.runner->btnRunCaption();
        f.runner->btnRun_Click();  // the operator's click, served while the tool works
    };
    f.run("run t.txt");
    EXPECT_EQ(captionWhileRunning, "Stop");
    EXPECT_EQ(f.services.calls, (std::vector<std::string>{"RunMatlab slow ", "InterruptTool"}));
    EXPECT_EQ(f.runner->btnRunCaption(), "Run");
    EXPECT_FALSE(f.runner->state().bStopRun);
    EXPECT_TRUE(f.prompter->messages().empty());
    // The tool went, and its workspace with it: the history says so.
    ASSERT_FALSE(f.view.history.empty());
    EXPECT_EQ(f.view.history.back(), "Run stopped at \"matlab slow\", line 1 of script " + f.file("t.txt") +
                                         "; nothing after it was run; " + kNumericToolEndedNote);

    // A stop that found no tool to end says nothing of one.
    f.services.calls.clear();
    // When the interrupt reports that no tool was ended, kNumericToolEndedNote must not appear in
    // the history.
    f.services.toolEndedByInterrupt = false;
    f.run("run t.txt");
    EXPECT_EQ(f.view.history.back(), "Run stopped at \"matlab slow\", line 1 of script " + f.file("t.txt") +
                                         "; nothing after it was run");

    // Without a stop the next line runs and nothing is interrupted.
    f.services.calls.clear();
    f.services.onMatlab = [] {};
    f.run("run t.txt");
    EXPECT_EQ(f.services.calls, (std::vector<std::string>{"RunMatlab slow ", "AddReportLine after the tool "}));
}

// Only the first word after plot reaches the plotter, here "rate.plt;". The rest of the line is
// not passed on, and the plot runs in the work folder. A start failure's text is appended to the
// usual CmdRun message after a newline.
TEST(BuiltinCommands, PlotDrawsTheScriptInTheWorkFolder) {
    RunnerFixture f;
    f.runner->CmdRun("plot rate.plt; rm -rf x");
    EXPECT_EQ(f.services.calls, std::vector<std::string>{"plot [rate.plt;] in " + f.file("work")});
    // What gnuplot said follows the line's own failure message.
    f.services.startFailure = "gnuplot could not draw a.plt: \"a.plt\" line 1: x range is invalid";
    f.runner->CmdRun("plot a.plt");
    EXPECT_EQ(f.prompter->messages(),
              std::vector<std::string>{
                  "CmdRun Exception: maybe Variable()  not exist, or Cmd(plot a.plt ) error\n"
                  "gnuplot could not draw a.plt: \"a.plt\" line 1: x range is invalid"});
}

// The name is lower-cased ("Logs" makes logs). A folder that already exists gives no message, but
// "a/b" needs two levels and gives one. That makes the single message counted.
TEST(BuiltinCommands, MkDirMakesOneLevel) {
    RunnerFixture f;
    f.runner->CmdRun("mkdir Logs");
    EXPECT_TRUE(std::filesystem::is_directory(f.file("logs")));
    f.runner->CmdRun("mkdir logs");  // there already: nothing
    f.runner->CmdRun("mkdir a/b");   // two levels: a failure
    EXPECT_EQ(f.prompter->messages().size(), 1u);
}

}  // namespace
}  // namespace qdesk
