// Start-up in a temporary program folder: the refusal of a folder with a
// blank, the order of settings, maps, groups and script groups, the errors
// that end the start, and the link settings and banner of the window's load.

#include "DeskTestSupport.h"

#include "UI/core/desk/DeskStartup.h"
#include "tests/support/FakeLinkApi.h"

#include <gtest/gtest.h>

namespace {

using namespace qdesk;
using desktest::TestContext;
using desktest::writeBytes;

TEST(Startup, FolderWithABlankIsRefusedAndNothingIsReadOrWritten) {
    TestContext t(true);
    writeBytes(t.file("QuelbrinUI.ini"), "COMMVER=30\r\n");
    FakeLinkApi link;
    DeskModule m(*t.ctx, link);
    EXPECT_EQ(RunMain(m), StartupOutcome::Refused);
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{kBlankFolderMessage});
    EXPECT_EQ(t.folder.files(), std::vector<std::string>{"QuelbrinUI.ini"});
    EXPECT_EQ(desktest::readBytes(t.file("QuelbrinUI.ini")), "COMMVER=30\r\n");
    EXPECT_EQ(t.ctx->settings().iCommVer, 0);  // not even the start values
    EXPECT_TRUE(link.calls.empty());
}

TEST(Startup, SettingsThenMapThenHardwareThenGroupsOfTheChipThenScripts) {
    TestContext t;
    writeBytes(t.file("QuelbrinUI.ini"), "COMMVER=30\r\nIC=1\r\nMAP2=" + t.file("rt.lst") + "\r\n");
    writeBytes(t.file("rt.lst"), "X 100 1 alpha\r\nX 101 1 beta\r\n");
    writeBytes(t.file("hw.lst"), "Y 200 1 hwvar\r\n");
    // The chip's group file names a hardware variable, so it must come after
    // hw.lst; its default group file overrides it, so it must come after that.
    writeBytes(t.file("group1.txt"), "hwvar G1 2 #from group1 # 1 #0\r\nalpha G1 1 #a # 1 #0\r\n");
    writeBytes(t.file("group_def1.txt"), "hwvar GDEF 3 #defaults # 1 #0\r\n");
    writeBytes(t.file("group.txt"), "alpha WRONGCHIP 1 #x # 1 #0\r\n");
    writeBytes(t.file("default.scr"), "'GROUP=init\r\nshow\r\n");
    FakeLinkApi link;
    DeskModule m(*t.ctx, link);

    EXPECT_EQ(RunMain(m), StartupOutcome::ShowWindow);
    EXPECT_EQ(t.prompter->records().size(), 0u) << t.prompter->messages()[0];
    const SysSetting& s = t.ctx->settings();
    EXPECT_EQ(s.iCommVer, 30);
    EXPECT_EQ(s.iChip, 1);
    EXPECT_EQ(s.iStartTick, t.clock->tick);
    ASSERT_NE(m.Vars.vars.find("alpha"), nullptr);
    ASSERT_NE(m.Vars.vars.find("hwvar"), nullptr);
    EXPECT_EQ(m.Vars.vars.find("alpha")->strGroup, "G1");
    EXPECT_EQ(m.Vars.vars.find("hwvar")->strGroup, "GDEF");
    EXPECT_NE(m.scriptGroups.find("init"), nullptr);
    EXPECT_TRUE(link.calls.empty());  // the library is first used by the window's load
}

TEST(Startup, WithoutFilesTheStartValuesStayAndMissingFilesAreSaidInOrder) {
    TestContext t;
    FakeLinkApi link;
    DeskModule m(*t.ctx, link);
    writeBytes(t.file("QuelbrinUI.ini"), "PORTS=2\r\n");  // no map keys: the remote-side default
    EXPECT_EQ(RunMain(m), StartupOutcome::ShowWindow);
    const SysSetting& s = t.ctx->settings();
    EXPECT_EQ(s.iCommVer, 10);
    EXPECT_EQ(s.iPort, 1);
    EXPECT_EQ(s.iSocSize, 1024);
    EXPECT_TRUE(s.bShowLog);
    EXPECT_EQ(t.prompter->messages(),
              (std::vector<std::string>{"Can't get " + s.strMap2,
                                        "Can't get default script file at " + t.file("default.scr")}));
}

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
        EXPECT_EQ(t.prompter->messages()[0].rfind(prefix, 0), 0u) << t.prompter->messages()[0];
    }
}

TEST(WindowLoad, LinkSettingsInOrderThenTheBanner) {
    TestContext t;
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
    EXPECT_EQ(LoadLinkSettings(m), "");
    EXPECT_EQ(link.calls, (std::vector<std::string>{"QBAction 28 40", "QBAction 29 30", "QBAction 30 400",
                                                    "QBAction 31 300", "QBAction 32 10", "QBAction 33 2",
                                                    "QBAction 34 5"}));
    const std::string banner =
        "---------------------------------  Quelbrin Start  ---------------------------------";
    EXPECT_EQ(StartBanner(), banner);
    EXPECT_EQ(desktest::programLogTexts(t.folder.path()), std::vector<std::string>{banner});
}

TEST(WindowLoad, MissingLibraryGivesTheLoadErrorAndNoBanner) {
    TestContext t;
    FakeLinkApi link;
    link.libraryMissing = true;
    DeskModule m(*t.ctx, link);
    const std::string error = LoadLinkSettings(m);
    EXPECT_EQ(error.rfind("MDI_load error: num=53,desc=File not found", 0), 0u) << error;
    EXPECT_EQ(desktest::readBytes(t.file("QuelbrinUI.log")), "<missing>");
}

TEST(Twips, RoundTrip) {
    EXPECT_EQ(twipsToPixels(8000, 96.0), 533);
    EXPECT_EQ(twipsToPixels(5500, 96.0), 367);
    EXPECT_EQ(pixelsToTwips(533, 96.0), 7995);
    EXPECT_EQ(pixelsToTwips(100, 120.0), 1200);
}

}  // namespace
