// One command line through CmdRun: comment, macros, raw commands per port,
// failures.

#include "RunnerFixture.h"
#include "UI/core/base/DeskLogs.h"
#include "UI/core/binding/QuelbrinFxLibrary.h"
#include "UI/core/tools/TesterControl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace qdesk {
namespace {

using test::RunnerFixture;

// Each case gets a fresh fixture with port index 1, counter "7" and bRT set. The cases expect #a
// to give 2, #l to give 7, #T to give "rt", and ##TraceBuffer+16 to give "1a10" once lower-cased.
// A quote cuts the rest of the line. An unknown variable drops the whole line. The first caption
// is always the line as given, plus " [log]".
TEST(CmdRun, MacrosExpandInOrder) {
    struct Case {
        const char* name;
        std::string line;
        std::vector<std::string> reportLines;
    };
    const Case cases[] = {
        {"port", "msgcr port #a", {"AddReportLine port 2  "}},
        {"counter", "msgcr n=#l", {"AddReportLine n=7  "}},
        {"side", "msgcr #T side", {"AddReportLine rt side  "}},
        {"variable", "msgcr ##TraceBuffer+16 end", {"AddReportLine 1a10 end "}},
        {"unknown variable drops the line", "msgcr ##Missing x", {}},
        {"comment cut", "msgcr kept ' cut", {"AddReportLine kept  "}},
        {"comment only", "' msgcr nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunnerFixture f;
        f.addVar("TraceBuffer", "X", "1A00");
        f.view.portIndex = 1;
        f.view.distances = {"7"};  // the test log counter, as the test condition frame gives it
        // Called after the view values above are set; the cases expect #a and #l to come from
        // them.
        f.runner->SetupDumpParByUI();
        f.fwInfo.bRT = true;
        f.runner->CmdRun(c.line);
        EXPECT_EQ(f.services.calls, c.reportLines);
        EXPECT_TRUE(f.prompter->messages().empty());
        ASSERT_FALSE(f.services.captions.empty());
        EXPECT_EQ(f.services.captions.front(), c.line + " [log]");
    }
}

// #r makes no service call and only shows the line, with a port from 1 to 3 in the second caption.
TEST(CmdRun, RandomPortOnlyShowsTheLine) {
    RunnerFixture f;
    f.runner->CmdRun("msgcr port #r");
    EXPECT_TRUE(f.services.calls.empty());
    ASSERT_EQ(f.services.captions.size(), 2u);
    const std::string shown = f.services.captions[1];
    // A list position between 1 and the number of items.
    EXPECT_TRUE(shown == "msgcr port 1  [log]" || shown == "msgcr port 2  [log]" || shown == "msgcr port 3  [log]")
        << shown;
}

// #p sends one RawCommand per port, with that port's number in place of the macro. The line itself
// still runs afterwards with "#p" left as it was.
TEST(CmdRun, RawCommandsGoOncePerPortAndTheLineStillRuns) {
    RunnerFixture f;
    f.runner->CmdRun("msgcr set #p 5");
    EXPECT_EQ(f.linkCalls("RawCommand"), (std::vector<std::string>{"RawCommand msgcr set 1 5 ",
                                                                   "RawCommand msgcr set 2 5 ",
                                                                   "RawCommand msgcr set 3 5 "}));
    EXPECT_EQ(f.services.calls, std::vector<std::string>{"AddReportLine set #p 5"});
}

// The command runs on the first Run click and then every count clicks after it. With 2 that is
// runs 1, 3 and 5 of six, and with 3 runs 1 and 4. Text after a second '#' is ignored. A count of
// 1 never runs the command.
TEST(CmdRun, RunEveryCountsRunClicks) {
    struct Case {
        const char* line;
        std::vector<int> runsAt;  // nRunCount values at which the command ran
    };
    const Case cases[] = {
        {"runevery 2 #pd_test", {1, 3, 5}},
        {"runevery 3 #pd_test#ignored", {1, 4}},
        {"runevery 1 #pd_test", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RunnerFixture f;
        std::vector<int> ran;
        for (int count = 1; count <= 6; ++count) {
            const std::size_t before = f.services.calls.size();
            f.run(c.line);
            ASSERT_EQ(f.runner->state().nRunCount, count);
            if (f.services.calls.size() > before) {
                ran.push_back(count);
            }
        }
        EXPECT_EQ(ran, c.runsAt);
    }
}

// "#a" inside "#avg" is taken as the port macro, so no command remains and only the Run Command
// line reaches the history.
TEST(CmdRun, RunEveryMacroSearchReachesTheCommand) {
    RunnerFixture f;
    f.services.average = 4;
    f.run("runevery 2 #avg");  // the first Run click; "#a" becomes the port: no command
    EXPECT_EQ(f.view.history, std::vector<std::string>{"Run Command: runevery 2 #avg"});
}

// The message names the variable when a ##macro fails (Buf here). The "sleep x" case shows the
// line with a trailing blank inside Cmd(...).
TEST(CmdRun, FailuresShowTheMessageAndTheNextLineRuns) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"runevery 0 #pd_test", "CmdRun Exception: maybe Variable()  not exist, or Cmd(runevery 0 #pd_test) error"},
        {"sleep x", "CmdRun Exception: maybe Variable()  not exist, or Cmd(sleep x ) error"},
        {"dumpmemory 1 0 ##Buf+zz", "CmdRun Exception: maybe Variable(Buf)  not exist, or Cmd(dumpmemory 1 0 ##Buf+zz) error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RunnerFixture f;
        f.addVar("Buf", "X", "100");
        f.runner->CmdRun(c.line);
        EXPECT_EQ(f.prompter->messages(), std::vector<std::string>{c.message});
    }
}

// "ferroxinit" through the real binding on a program folder that lacks the
// bridge, or has the bridge without the tester API it links: the usual text,
// then the library that could not be loaded.
TEST(CmdRun, ALibraryThatDoesNotLoadIsNamed) {
    struct Case {
        const char* name;
        bool copyBridge;
        const char* named;
    };
    const Case cases[] = {
        {"no bridge", false, "libQuelbrinFx.so: cannot open shared object file"},
        {"bridge without the tester API", true, "libFerroxAPI.so: cannot open shared object file"},
    };
    // QUELBRIN_BIN must name the folder holding the built libQuelbrinFx.so to copy.
    const char* bin = std::getenv("QUELBRIN_BIN");
    ASSERT_NE(bin, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunnerFixture f;
        const std::string folder = f.folder.path() + "/program";
        std::filesystem::create_directories(folder);
        if (c.copyBridge) {
            std::filesystem::copy_file(std::string(bin) + "/libQuelbrinFx.so", folder + "/libQuelbrinFx.so");
        }
        QuelbrinFxLibrary fx(folder);
        // The service's traffic-tester call is routed through the real SetTrafficTester with this
        // folder's library.
        f.services.onTrafficTester = [&](bool on) { SetTrafficTester(*f.ctx, fx, on); };
        f.runner->CmdRun("ferroxinit");
        const std::vector<std::string> messages = f.prompter->messages();
        ASSERT_EQ(messages.size(), 1u);
        const std::string usual = "CmdRun Exception: maybe Variable()  not exist, or Cmd(ferroxinit ) error\n";
        EXPECT_EQ(messages[0].substr(0, usual.size()), usual);
        // After the usual text, the message must name the bridge path it failed to load, and then
        // the library that could not be opened.
        EXPECT_NE(messages[0].find("File not found: " + folder + "/libQuelbrinFx.so ("), std::string::npos)
            << messages[0];
        EXPECT_NE(messages[0].find(c.named), std::string::npos) << messages[0];
        EXPECT_FALSE(f.ctx->settings().bTesterOn);
    }
}

// The report line comes out lower-cased, while the folder made under the root keeps
// OT/WithoutNoise as written.
TEST(CmdRun, LogPathMacroMakesTheDirectoryOfTheCurrentLength) {
    RunnerFixture f;
    f.view.path = "c:\\log\\test";
    f.view.distanceIndex = 2;  // 2000
    // The line runs inside a loop form, which takes the folder per length.
    test::writeBytes(f.file("d.txt"), "msgcr #d\r\n");
    f.run("loop 1 d.txt");
    EXPECT_EQ(f.services.calls, std::vector<std::string>{"AddReportLine c:\\log\\test\\ot\\withoutnoise\\2000  "});
    EXPECT_TRUE(std::filesystem::is_directory(f.folder.path() + "/root/log/test/OT/WithoutNoise/2000"));
}

}  // namespace
}  // namespace qdesk
