// Start-up in a temporary program folder: the refusal of a folder with a
// blank, the order of settings, maps, groups and script groups, the errors
// that end the start, and the link settings and banner of the window's load.

#include "tests/support/DeskTestSupport.h"

#include "UI/core/base/TextHelpers.h"
#include "UI/core/desk/DeskShutdown.h"
#include "UI/core/desk/DeskStartup.h"
#include "platform/Twips.h"
#include "tests/support/FakeLinkApi.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

using namespace qdesk;
using desktest::TestContext;
using desktest::writeBytes;

// TestContext(true) builds the program folder with a blank in its path; the start must refuse it
// before it reads the settings or writes any file.
TEST(Startup, FolderWithABlankIsRefusedAndNothingIsReadOrWritten) {
    TestContext t(true);
    writeBytes(t.file("QuelbrinUI.ini"), "COMMVER=30\r\n");
    FakeLinkApi link;
    DeskModule m(*t.ctx, link);
    EXPECT_EQ(RunMain(m), StartupOutcome::Refused);
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{kBlankFolderMessage});
    // The folder still holds only the settings file written above, so the refusal left no log,
    // defaults or other file behind.
    EXPECT_EQ(t.folder.files(), std::vector<std::string>{"QuelbrinUI.ini"});
    EXPECT_EQ(desktest::readBytes(t.file("QuelbrinUI.ini")), "COMMVER=30\r\n");
    EXPECT_EQ(t.ctx->settings().iCommVer, 0);  // not even the start values
    // No call reached the link library, so the refusal comes before anything touches the link.
    EXPECT_TRUE(link.calls.empty());
}

TEST(Startup, SettingsThenMapThenHardwareThenGroupsOfTheChipThenScripts) {
    TestContext t;
    // IC=1 chooses chip 1, so group1.txt and group_def1.txt are read; MAP2 points the map at
    // rt.lst in the folder.
    writeBytes(t.file("QuelbrinUI.ini"), "COMMVER=30\r\nIC=1\r\nMAP2=" + t.file("rt.lst") + "\r\n");
    writeBytes(t.file("rt.lst"), "X 100 1 alpha\r\nX 101 1 beta\r\n");
    writeBytes(t.file("hw.lst"), "Y 200 1 hwvar\r\n");
    // The chip's group file names a hardware variable, so it must come after
    // hw.lst; its default group file overrides it, so it must come after that.
    writeBytes(t.file("group1.txt"), "hwvar G1 2 #from group1 # 1 #0\r\nalpha G1 1 #a # 1 #0\r\n");
    writeBytes(t.file("group_def1.txt"), "hwvar GDEF 3 #defaults # 1 #0\r\n");
    // group.txt assigns alpha to WRONGCHIP; alpha still ends in G1, which shows that only the
    // chip's own group files apply when IC=1.
    writeBytes(t.file("group.txt"), "alpha WRONGCHIP 1 #x # 1 #0\r\n");
    writeBytes(t.file("default.scr"), "'GROUP=init\r\nshow\r\n");
    FakeLinkApi link;
    DeskModule m(*t.ctx, link);

    EXPECT_EQ(RunMain(m), StartupOutcome::ShowWindow);
    // The first message is streamed only when the check fails, so it is not read when the list is
    // empty.
    EXPECT_EQ(t.prompter->records().size(), 0u) << t.prompter->messages()[0];
    const SysSetting& s = t.ctx->settings();
    EXPECT_EQ(s.iCommVer, 30);
    EXPECT_EQ(s.iChip, 1);
    // The start records the fake clock's tick at the time it runs.
    EXPECT_EQ(s.iStartTick, t.clock->tick);
    ASSERT_NE(m.Vars.vars.find("alpha"), nullptr);
    ASSERT_NE(m.Vars.vars.find("hwvar"), nullptr);
    EXPECT_EQ(m.Vars.vars.find("alpha")->strGroup, "G1");
    // hwvar is G1 in group1.txt and GDEF in group_def1.txt; ending as GDEF proves the default file
    // is applied after the chip's file.
    EXPECT_EQ(m.Vars.vars.find("hwvar")->strGroup, "GDEF");
    // The 'GROUP=init line in default.scr opens a script group named init.
    EXPECT_NE(m.scriptGroups.find("init"), nullptr);
    EXPECT_TRUE(link.calls.empty());  // the library is first used by the window's load
}

TEST(Startup, WithoutFilesTheStartValuesStayAndMissingFilesAreSaidInOrder) {
    TestContext t;
    FakeLinkApi link;
    DeskModule m(*t.ctx, link);
    // The settings file is written after the module is built and is still read, so reading happens
    // in RunMain and not in the constructor.
    writeBytes(t.file("QuelbrinUI.ini"), "PORTS=2\r\n");  // no map keys: the remote-side default
    EXPECT_EQ(RunMain(m), StartupOutcome::ShowWindow);
    const SysSetting& s = t.ctx->settings();
    EXPECT_EQ(s.iCommVer, 10);
    EXPECT_EQ(s.iPort, 1);
    EXPECT_EQ(s.iSocSize, 1024);
    EXPECT_TRUE(s.bShowLog);
    // Both missing files are reported, in this order: the map named by the default strMap2 first,
    // then default.scr.
    EXPECT_EQ(t.prompter->messages(),
              (std::vector<std::string>{"Can't get " + s.strMap2,
                                        "Can't get default script file at " + t.file("default.scr")}));
}

// Each case must end the start with exactly one message; only the COMMVER case also checks the
// number that follows the prefix.
TEST(Startup, SettingsErrorsEndTheStartWithTheirNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"PORTS=25\r\n", "Exception catch in main, error number:"},
        {"COMMVER=usb\r\n", "Exception catch in main, error number:13):"},
    };
    for (const auto& [ini, prefix] : cases) {
        SCOPED_TRACE(ini);
        TestContext t;
        writeBytes(t.file("QuelbrinUI.ini"), ini);
        FakeLinkApi link;
        DeskModule m(*t.ctx, link);
        EXPECT_EQ(RunMain(m), StartupOutcome::Failed);
        ASSERT_EQ(t.prompter->messages().size(), 1u);
        // rfind with start position 0 can match only at position 0, so this is a starts-with test.
        EXPECT_EQ(t.prompter->messages()[0].rfind(prefix, 0), 0u) << t.prompter->messages()[0];
    }
}

// The text is split on CRLF and empty pieces are dropped, so no blank line is written; each kept
// line gets the chosen ending, so "a\r\nb\r\n" with "\n" becomes "a\nb\n".
std::string withLineEnd(const std::string& crlfText, const std::string& end) {
    std::string out;
    for (const std::string& line : SplitToArray(crlfText, "\r\n")) {
        if (!line.empty()) {
            out += line + end;
        }
    }
    return out;
}

// Files written on Linux (LF) or by an old Mac tool (CR) read as those
// written on Windows: settings, map, groups and script groups alike.
TEST(Startup, EveryLineEndReadsTheSettingsMapGroupsAndScripts) {
    for (const char* end : {"\r\n", "\n", "\r"}) {
        // PrintToString shows the ending escaped, so the trace tells which ending failed.
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        TestContext t;
        writeBytes(t.file("QuelbrinUI.ini"),
                   withLineEnd("COMMVER=30\r\nIC=1\r\nMAP2=" + t.file("rt.lst") + "\r\nSOCSIZE=2048\r\n", end));
        writeBytes(t.file("rt.lst"), withLineEnd("X 100 1 alpha\r\nX 101 1 beta\r\n", end));
        writeBytes(t.file("group1.txt"), withLineEnd("alpha G1 1 #a # 1 #0\r\nbeta G2 2 #b # 0 #1\r\n", end));
        writeBytes(t.file("group_def1.txt"), withLineEnd("beta GDEF 3 #d # 1 #0\r\n", end));
        writeBytes(t.file("default.scr"), withLineEnd("'GROUP=one\r\nmsg a\r\n'GROUP=two\r\nmsg b\r\nmsg c\r\n", end));
        FakeLinkApi link;
        DeskModule m(*t.ctx, link);
        ASSERT_EQ(RunMain(m), StartupOutcome::ShowWindow);
        EXPECT_TRUE(t.prompter->records().empty()) << t.prompter->messages()[0];
        const SysSetting& s = t.ctx->settings();
        EXPECT_EQ(s.iCommVer, 30);
        EXPECT_EQ(s.iChip, 1);
        EXPECT_EQ(s.iSocSize, 2048);
        ASSERT_NE(m.Vars.vars.find("alpha"), nullptr);
        ASSERT_NE(m.Vars.vars.find("beta"), nullptr);
        EXPECT_EQ(m.Vars.vars.find("alpha")->strGroup, "G1");
        EXPECT_EQ(m.Vars.vars.find("beta")->strGroup, "GDEF");
        ASSERT_NE(m.scriptGroups.find("one"), nullptr);
        ASSERT_NE(m.scriptGroups.find("two"), nullptr);
        // The 'GROUP= header is not counted: "one" holds only "msg a" and "two" holds two lines;
        // if CR-only endings were split wrongly, the lines would merge and these counts would
        // differ.
        EXPECT_EQ(m.scriptGroups.find("one")->getlines(), 1);
        EXPECT_EQ(m.scriptGroups.find("two")->getlines(), 2);
        EXPECT_EQ(m.scriptGroups.find("two")->getLine(2), "msg c");
    }
}

// The group files as an operator copies them from a Windows bench: found
// whatever the case of their names, and the group file saved back into the
// file it was loaded from instead of a new one beside it.
TEST(Startup, GroupFilesAreFoundAndSavedWhateverTheCaseOfTheirNames) {
    const struct {
        const char* groups;
        const char* defaults;
    } cases[] = {
        {"group1.txt", "GROUP_DEF1.txt"},
        {"GROUP1.TXT", "group_def1.txt"},
        {"Group1.txt", "Group_Def1.TXT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.groups + std::string(" ") + c.defaults);
        TestContext t;
        writeBytes(t.file("QuelbrinUI.ini"), "IC=1\r\nMAP2=" + t.file("rt.lst") + "\r\n");
        writeBytes(t.file("rt.lst"), "X 100 1 alpha\r\nX 101 1 beta\r\n");
        writeBytes(t.file(c.groups), "alpha G1 1 #a # 1 #0\r\nother G9 0 # # 1 #0\r\n");
        writeBytes(t.file(c.defaults), "beta GDEF 3 #d # 1 #0\r\n");
        // An empty default.scr exists so its absence does not add a message; it opens no script
        // group.
        writeBytes(t.file("default.scr"), "");
        FakeLinkApi link;
        DeskModule m(*t.ctx, link);
        ASSERT_EQ(RunMain(m), StartupOutcome::ShowWindow);
        EXPECT_EQ(m.Vars.vars.find("alpha")->strGroup, "G1");
        EXPECT_EQ(m.Vars.vars.find("beta")->strGroup, "GDEF") << "the default grouping was not applied";

        // alpha's group is changed so the save on unload has something new to write.
        m.Vars.vars.find("alpha")->strGroup = "MOVED";
        desktest::RecordingView view;
        DeskConnection connection(m, view);
        DeskTiming timing;
        // Settle time and pump count are zeroed so QueryUnload does not spend time waiting.
        timing.shutdownSettleMs = 0;
        timing.shutdownPumpCount = 0;
        QueryUnload(m, connection, view, timing, {});
        const std::string saved = desktest::readBytes(t.file(c.groups));
        EXPECT_NE(saved.find("alpha MOVED 1 #a # 1 #0\r\n"), std::string::npos) << saved;
        EXPECT_NE(saved.find("other G9 0 # # 1 #0\r\n"), std::string::npos) << saved;
        std::vector<std::string> groupFiles;
        for (const std::string& name : t.folder.files()) {
            // The three prefixes cover every casing used in the cases, so any extra group file
            // written by the save is counted.
            if (name.rfind("group", 0) == 0 || name.rfind("GROUP", 0) == 0 || name.rfind("Group", 0) == 0) {
                groupFiles.push_back(name);
            }
        }
        std::sort(groupFiles.begin(), groupFiles.end());
        std::vector<std::string> expected{c.groups, c.defaults};
        std::sort(expected.begin(), expected.end());
        // Both lists are sorted before comparing, so the folder must hold exactly the two original
        // files and no newly written group file.
        EXPECT_EQ(groupFiles, expected) << "no second group file";
    }
}

// A settings file, map, group file or script-group file that is no regular
// file (a FIFO planted under its name, a link to a device) fails at once
// with its own message instead of holding the start for ever.
TEST(Startup, AFileThatIsNoRegularFileFailsAtOnceWithItsMessage) {
    enum class Which { Settings, Map, Groups, Scripts };
    const struct {
        const char* name;
        Which which;
        const char* target;  // nullptr: a FIFO
    } cases[] = {
        {"settings FIFO", Which::Settings, nullptr},
        {"settings /dev/zero", Which::Settings, "/dev/zero"},
        {"settings /dev/full", Which::Settings, "/dev/full"},
        {"map FIFO", Which::Map, nullptr},
        {"map /dev/zero", Which::Map, "/dev/zero"},
        {"map /dev/full", Which::Map, "/dev/full"},
        {"group FIFO", Which::Groups, nullptr},
        {"group /dev/zero", Which::Groups, "/dev/zero"},
        {"default.scr FIFO", Which::Scripts, nullptr},
        {"default.scr /dev/zero", Which::Scripts, "/dev/zero"},
        {"default.scr /dev/full", Which::Scripts, "/dev/full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        const std::string map = t.file("rt.lst");
        // These settings set no IC, so group.txt is the group file this start reads.
        const std::string path = c.which == Which::Settings ? t.file("QuelbrinUI.ini")
                                 : c.which == Which::Map    ? map
                                 : c.which == Which::Groups ? t.file("group.txt")
                                                            : t.file("default.scr");
        // Every file except the one under test is written normally, so only the planted file can
        // cause the one expected message.
        if (c.which != Which::Settings) {
            writeBytes(t.file("QuelbrinUI.ini"), "MAP2=" + map + "\r\n");
        }
        if (c.which != Which::Map) {
            writeBytes(map, "X 100 1 alpha\r\n");
        }
        if (c.which != Which::Scripts) {
            writeBytes(t.file("default.scr"), "'GROUP=one\r\nmsg a\r\n");
        }
        if (c.target == nullptr) {
            // Opening a FIFO for reading blocks until a writer appears, so the start must reject
            // it by its kind before it reads.
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else {
            // Reads from /dev/zero never reach an end of file, so the link must also be rejected
            // without being read.
            ASSERT_EQ(::symlink(c.target, path.c_str()), 0);
        }
        FakeLinkApi link;
        DeskModule m(*t.ctx, link);
        switch (c.which) {
            case Which::Settings:
                EXPECT_EQ(RunMain(m), StartupOutcome::Failed);
                ASSERT_EQ(t.prompter->messages().size(), 1u);
                // A bad settings file ends the whole start, with error number 75 pinned in the
                // message.
                EXPECT_EQ(t.prompter->messages()[0].rfind("Exception catch in main, error number:75):", 0), 0u)
                    << t.prompter->messages()[0];
                break;
            case Which::Map:
                // A bad map, group file or script file only adds its own message; the window still
                // opens.
                EXPECT_EQ(RunMain(m), StartupOutcome::ShowWindow);
                EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{mapLoadFailMessage("")});
                break;
            case Which::Groups:
                EXPECT_EQ(RunMain(m), StartupOutcome::ShowWindow);
                EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{"Set Group information from file FAIL!"});
                break;
            case Which::Scripts:
                EXPECT_EQ(RunMain(m), StartupOutcome::ShowWindow);
                EXPECT_EQ(t.prompter->messages(),
                          std::vector<std::string>{"load script in " + path +
                                                   " have problem, please correct script"});
                break;
        }
    }
}

TEST(WindowLoad, LinkSettingsInOrderThenTheBanner) {
    TestContext t;
    // The settings are set directly on the context, with no settings file, because only the
    // window's load is under test.
    SysSetting& s = t.ctx->settings();
    s.iClientLeft = 40;
    s.iClientTop = 30;
    s.iClientWidth = 400;
    s.iClientHeight = 300;
    s.iUsbClock = 10;
    s.iFsDelay = 2;
    s.iSliceCurrent = 5;
    FakeLinkApi link;
    DeskModule m(*t.ctx, link);
    // An empty string means the load reported no error.
    EXPECT_EQ(LoadLinkSettings(m), "");
    // Each setting goes to the library as one QBAction call, in a fixed order with consecutive
    // codes 28 to 34: left, top, width, height, USB clock, FS delay and slice current.
    EXPECT_EQ(link.calls, (std::vector<std::string>{"QBAction 28 40", "QBAction 29 30", "QBAction 30 400",
                                                    "QBAction 31 300", "QBAction 32 10", "QBAction 33 2",
                                                    "QBAction 34 5"}));
    const std::string banner =
        "---------------------------------  Quelbrin Start  ---------------------------------";
    EXPECT_EQ(StartBanner(), banner);
    // The banner is written to the program log exactly once, after the link settings have loaded.
    EXPECT_EQ(desktest::programLogTexts(t.folder.path()), std::vector<std::string>{banner});
}

TEST(WindowLoad, MissingLibraryGivesTheLoadErrorAndNoBanner) {
    TestContext t;
    FakeLinkApi link;
    // The fake reports its library as missing, so the load stops before any setting is sent.
    link.libraryMissing = true;
    DeskModule m(*t.ctx, link);
    const std::string error = LoadLinkSettings(m);
    // Only the start of the error text is pinned; anything after the description is free to vary.
    EXPECT_EQ(error.rfind("MDI_load error: num=53,desc=File not found", 0), 0u) << error;
    // The log is expected to be absent, as readBytes reports it, so no banner was written.
    EXPECT_EQ(desktest::readBytes(t.file("QuelbrinUI.log")), "<missing>");
}

TEST(Twips, RoundTrip) {
    // A twip is 1/1440 inch: 8000 × 96 / 1440 = 533.3, which gives 533, and 5500 × 96 / 1440 =
    // 366.7, which rounds to 367.
    EXPECT_EQ(qplat::twipsToPixels(8000, 96.0), 533);
    EXPECT_EQ(qplat::twipsToPixels(5500, 96.0), 367);
    // Back the other way, 533 × 1440 / 96 = 7995, so the round trip loses 5 twips; at 120 dpi, 100
    // px is 1200 twips.
    EXPECT_EQ(qplat::pixelsToTwips(533, 96.0), 7995);
    EXPECT_EQ(qplat::pixelsToTwips(100, 120.0), 1200);
}

}  // namespace
