// Closing the main window: a table of situations and the side effects each
// one has, in order.

#include "ActionLink.h"
#include "tests/support/DeskTestSupport.h"

#include "UI/core/base/DeskLogs.h"
#include "UI/core/desk/CloseWatchdog.h"
#include "UI/core/desk/DeskShutdown.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>

namespace {

using namespace qdesk;
using desktest::readBytes;
using desktest::RecordingView;
using desktest::TestContext;

struct Situation {
    const char* name;
    bool playing = false;
    bool connected = false;
    const char* menu = kConnectCaption;
    bool monitorOpen = false;
    bool testerOn = false;
    bool libraryMissing = false;
    bool settingsBlocked = false;  // a folder where the settings file goes
    bool logLineHeld = false;      // a program-log line waits in the log writer
    bool groupsBlocked = false;    // a folder where the group file goes
    bool unattended = false;       // a close on a termination signal
    bool boxAtDisconnect = false;  // the library raises a box as it lets go
    const char* specialFiles = nullptr;  // settings and group file as links to this ("fifo": FIFOs)
};

struct Outcome {
    bool cancelled = false;
    std::vector<std::string> linkCalls;
    std::vector<std::string> viewEvents;
    std::vector<std::string> messages;
    std::string ini;     // "<missing>" when not written
    std::string groups;  // "<missing>" when not written
    std::string log;     // the program log
    std::string iniPath;
    std::vector<int> exits;
    int pumps = 0;
    // What the files held when the tester was switched off ("" when it was not).
    std::string iniAtTesterOff;
    std::vector<std::string> folderFiles;
    std::string iniAtDisconnect;  // what the settings file held at the first code 2
    std::string stderrText;
    std::string programLog;
};

Outcome run(const Situation& c) {
    TestContext t;
    setStartValues(t.ctx->settings(), 0);
    desktest::ActionLink link;
    link.fake.libraryMissing = c.libraryMissing;
    link.actionValues = {{ACTION_GETLEFT, 11}, {ACTION_GETTOP, 22}, {ACTION_GETWIDTH, 333}, {ACTION_GETHEIGHT, 444}};
    DeskModule m(*t.ctx, link);
    m.Vars.vars.emplace("alpha", "X", "100", 1, "");
    RecordingView view;
    view.menu = c.menu;
    DeskConnection connection(m, view);
    SysSetting& s = t.ctx->settings();
    s.bPlaying = c.playing;
    s.bConnected = c.connected;
    s.bFormOpen[3] = c.monitorOpen;
    s.bTesterOn = c.testerOn;
    s.iClientLeft = 7;
    if (c.settingsBlocked) {
        std::filesystem::create_directory(t.file("QuelbrinUI.ini"));
    }
    if (c.groupsBlocked) {
        std::filesystem::create_directory(t.file("group.txt"));
    }
    if (c.specialFiles != nullptr) {
        for (const char* name : {"QuelbrinUI.ini", "group.txt"}) {
            const std::string path = t.file(name);
            EXPECT_EQ(std::string(c.specialFiles) == "fifo" ? ::mkfifo(path.c_str(), 0600)
                                                             : ::symlink(c.specialFiles, path.c_str()),
                      0);
        }
    }
    Outcome o;
    link.onAction = [&](int code) {
        if (code != ACTION_UNINIT || !o.iniAtDisconnect.empty()) {
            return;
        }
        o.iniAtDisconnect =
            c.settingsBlocked || c.specialFiles != nullptr ? "<special>" : readBytes(t.file("QuelbrinUI.ini"));
        if (c.boxAtDisconnect) {
            // As the program hands a library's box to its prompter.
            t.ctx->prompter().message("recv() failed: Error 11\n", "Socket Error", PromptButtons::Ok,
                                      PromptIcon::Warning);
        }
    };
    if (c.unattended) {
        t.ctx->beginUnattended();
    }
    std::string log;
    if (c.logLineHeld) {
        t.ctx->logs().hold();
        AppendLog(*t.ctx, log, "before close", false);
    }

    DeskTiming timing;
    timing.shutdownPumpCount = 3;
    testing::internal::CaptureStderr();
    o.cancelled = QueryUnload(m, connection, view, timing, [&] {
        o.iniAtTesterOff = readBytes(t.file("QuelbrinUI.ini"));
        o.exits = t.exit->codes;  // nothing has ended the process yet
    });
    o.stderrText = testing::internal::GetCapturedStderr();
    o.programLog = readBytes(t.file("QuelbrinUI.log"));
    o.linkCalls = link.fake.calls;
    o.viewEvents = view.events;
    o.messages = t.prompter->messages();
    o.ini = c.settingsBlocked || c.specialFiles != nullptr ? "<special>" : readBytes(t.file("QuelbrinUI.ini"));
    o.log = log.empty() ? "" : readBytes(log);
    o.iniPath = t.file("QuelbrinUI.ini");
    o.groups = c.groupsBlocked || c.specialFiles != nullptr ? "<special>" : readBytes(t.file("group.txt"));
    if (!o.iniAtTesterOff.empty()) {
        EXPECT_TRUE(o.exits.empty());
    }
    o.exits = t.exit->codes;
    o.pumps = t.pump->calls;
    o.folderFiles = t.folder.files();
    return o;
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

const std::vector<std::string> kReadBack = {"QBAction 24 0", "QBAction 25 0", "QBAction 26 0", "QBAction 27 0"};

TEST(Shutdown, PlaybackRefusesTheClose) {
    const Outcome o = run({.name = "playing", .playing = true, .connected = true, .menu = kDisconnectCaption,
                           .testerOn = true});
    EXPECT_TRUE(o.cancelled);
    EXPECT_EQ(o.messages, std::vector<std::string>{kPlaybackCloseMessage});
    EXPECT_TRUE(o.linkCalls.empty());
    EXPECT_EQ(o.ini, "<missing>");
    EXPECT_EQ(o.groups, "<missing>");
    EXPECT_TRUE(o.exits.empty());
    EXPECT_EQ(o.iniAtTesterOff, "");  // the tester stays on
}

TEST(Shutdown, IdleReadsTheRectangleSavesAndEnds) {
    const Outcome o = run({.name = "idle"});
    EXPECT_FALSE(o.cancelled);
    std::vector<std::string> calls = kReadBack;
    calls.push_back("QBAction 2 0");
    EXPECT_EQ(o.linkCalls, calls);
    EXPECT_TRUE(o.viewEvents.empty());
    EXPECT_TRUE(has(o.ini, "CLIENT_LEFT=11\r\nCLIENT_TOP=22\r\nCLIENT_WIDTH=333\r\nCLIENT_HEIGHT=444\r\n"));
    EXPECT_TRUE(has(o.ini, "MDI_LEFT=1200\r\nMDI_TOP=900\r\nMDI_WIDTH=12000\r\nMDI_HEIGHT=8000\r\n"));
    EXPECT_TRUE(has(o.groups, "alpha DEFAULT"));
    EXPECT_EQ(o.exits, std::vector<int>{0});
    EXPECT_EQ(o.pumps, 3);
    // Written whole and renamed: no temporary file is left beside them.
    std::vector<std::string> files = o.folderFiles;
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"QuelbrinUI.ini", "group.txt"}));
}

TEST(Shutdown, ConnectedLinkIsDisconnectedBeforeSaving) {
    const struct {
        const char* name;
        const char* menu;
    } cases[] = {
        {"menu in step", kDisconnectCaption},
        // The settings window connects without touching the menu: closing
        // must still only disconnect, never connect.
        {"menu out of step", kConnectCaption},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = run({.name = c.name, .connected = true, .menu = c.menu});
        std::vector<std::string> calls = kReadBack;
        calls.push_back("QBAction 2 0");  // the disconnect
        calls.push_back("QBAction 2 0");  // and the closing code 2, always
        EXPECT_EQ(o.linkCalls, calls);
        ASSERT_FALSE(o.viewEvents.empty());
        EXPECT_EQ(o.viewEvents.front(), "menu &Connect");
        EXPECT_EQ(o.exits, std::vector<int>{0});
    }
}

TEST(Shutdown, OpenMonitorStopsItsTimersFirst) {
    const Outcome o = run({.name = "monitor", .monitorOpen = true});
    EXPECT_EQ(o.viewEvents, std::vector<std::string>{"stop monitor timers"});
    EXPECT_EQ(o.pumps, 1 + 3);
}

TEST(Shutdown, TesterOnSavesEverythingBeforeItsOffPathEndsTheProcess) {
    const Outcome o = run({.name = "tester", .connected = true, .menu = kDisconnectCaption, .testerOn = true});
    EXPECT_TRUE(has(o.iniAtTesterOff, "CLIENT_WIDTH=333"));
    EXPECT_TRUE(has(o.groups, "alpha"));
    EXPECT_EQ(o.linkCalls.back(), "QBAction 2 0");
    EXPECT_EQ(o.exits, std::vector<int>{0});
}

TEST(Shutdown, ASettingsFileThatCannotBeSavedIsShownAndTheRestIsSaved) {
    const Outcome o = run({.name = "settings blocked", .settingsBlocked = true, .logLineHeld = true});
    ASSERT_EQ(o.messages.size(), 1u);
    EXPECT_EQ(o.messages[0],
              "Save setting information to file FAIL! " + o.iniPath + ": Path/File access error (Is a directory)");
    EXPECT_TRUE(has(o.groups, "alpha DEFAULT"));
    EXPECT_TRUE(has(o.log, ":before close\r\n"));
    EXPECT_EQ(o.exits, std::vector<int>{0});
}

// A settings or group file that is no regular file (a link to a device, a
// FIFO) is neither read for ever before the save nor replaced: the close
// says so and ends.
TEST(Shutdown, SettingsAndGroupFilesThatAreNoRegularFilesFailAtOnceAndTheCloseEnds) {
    for (const char* target : {"/dev/full", "/dev/zero", "fifo"}) {
        SCOPED_TRACE(target);
        const Outcome o = run({.name = target, .specialFiles = target});
        ASSERT_EQ(o.messages.size(), 2u);
        EXPECT_EQ(o.messages[0], "Save setting information to file FAIL! " + o.iniPath +
                                     ": Path/File access error (not a regular file)");
        EXPECT_EQ(o.messages[1], "Save group information to file FAIL!");
        EXPECT_EQ(o.exits, std::vector<int>{0});
    }
}

TEST(Shutdown, MissingLibraryStillSavesTheSettings) {
    const Outcome o = run({.name = "no library", .connected = true, .menu = kDisconnectCaption,
                           .libraryMissing = true});
    EXPECT_TRUE(has(o.ini, "CLIENT_LEFT=7\r\n"));  // kept, not zeroed
    EXPECT_TRUE(has(o.ini, "MDI_WIDTH=12000"));
    EXPECT_EQ(o.exits, std::vector<int>{0});
}

// A close on a termination signal: nobody is there to answer a box, and
// whatever ends the session may kill the program next. The settings and
// groups are saved before the link is let go, and every failure, the
// library's socket box included, goes to standard error and the program log
// instead of a box.
TEST(Shutdown, AnUnattendedCloseSavesFirstAndSaysItsFailuresWithoutABox) {
    const Outcome saved = run({.name = "signal", .connected = true, .menu = kDisconnectCaption,
                               .unattended = true, .boxAtDisconnect = true});
    EXPECT_TRUE(has(saved.iniAtDisconnect, "CLIENT_WIDTH=333\r\n")) << "not saved before the link was let go";
    EXPECT_TRUE(has(saved.groups, "alpha DEFAULT"));
    EXPECT_TRUE(saved.messages.empty()) << saved.messages[0];
    EXPECT_TRUE(has(saved.stderrText, "Socket Error: recv() failed: Error 11\n")) << saved.stderrText;
    EXPECT_TRUE(has(saved.programLog, ":Socket Error: recv() failed: Error 11\r\n")) << saved.programLog;
    EXPECT_EQ(saved.exits, std::vector<int>{0});

    const Outcome blocked = run({.name = "read-only", .connected = true, .menu = kDisconnectCaption,
                                 .settingsBlocked = true, .groupsBlocked = true, .unattended = true});
    EXPECT_TRUE(blocked.messages.empty()) << blocked.messages[0];
    const std::string settingsFailure =
        "Save setting information to file FAIL! " + blocked.iniPath + ": Path/File access error (Is a directory)";
    for (const std::string& text : {settingsFailure, std::string("Save group information to file FAIL!")}) {
        EXPECT_TRUE(has(blocked.stderrText, "QuelbrinDesk: " + text + "\n")) << blocked.stderrText;
        EXPECT_TRUE(has(blocked.programLog, ":" + text + "\r\n")) << blocked.programLog;
    }
    EXPECT_EQ(blocked.exits, std::vector<int>{0});
}

// The bound on a close on a signal: past its limit the process is ended
// whatever holds the close; a close that ended in time is never cut.
TEST(CloseWatchdog, EndsAStalledCloseAtItsLimitAndNeverAfterItIsGone) {
    std::promise<void> fired;
    std::future<void> firedFuture = fired.get_future();
    {
        CloseWatchdog watchdog(20, [&] { fired.set_value(); });
        EXPECT_EQ(firedFuture.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    }
    std::atomic<bool> late{false};
    {
        CloseWatchdog watchdog(60'000, [&] { late = true; });
    }
    EXPECT_FALSE(late);
}

}  // namespace
