// Map loading of the monitor: the map of a board and side, paths under the
// firmware folder, and Load Map with its group files.

#include "tests/support/MonitorTestSupport.h"

#include "tests/support/FakeLinkApi.h"
#include "UI/monitor/MonitorMaps.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qdesk {
namespace {

// Each board code gives one file for the false side and one for the true side. 000011 and the
// empty code both give globals_quot.lst on either side.
TEST(MonitorMapsStatics, MapFileForBoard) {
    struct Case {
        const char* board;
        const char* office;
        const char* remote;
    } cases[] = {
        {"000001", "globals_peot.lst", "globals_pert.lst"}, {"000002", "globals_quot.lst", "globals_qurt.lst"},
        {"000003", "globals_dot.lst", "globals_drt.lst"},   {"000004", "globals_lot.lst", "globals_lrt.lst"},
        {"000011", "globals_quot.lst", "globals_quot.lst"}, {"", "globals_quot.lst", "globals_quot.lst"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board);
        EXPECT_EQ(mapFileForBoard(c.board, false), c.office);
        EXPECT_EQ(mapFileForBoard(c.board, true), c.remote);
    }
}

// A path under the folder loses the folder and its slash. A path elsewhere, or any path when the
// folder is empty, comes back unchanged. A folder that differs only in case does not match.
TEST(MonitorMapsStatics, RelativeToFirmwareFolder) {
    EXPECT_EQ(relativeToFwDir("/fw", "/fw/map/a.lst"), "map/a.lst");
    EXPECT_EQ(relativeToFwDir("/fw", "/other/a.lst"), "/other/a.lst");
    EXPECT_EQ(relativeToFwDir("", "/fw/a.lst"), "/fw/a.lst");
    EXPECT_EQ(relativeToFwDir("/FW", "/fw/a.lst"), "/fw/a.lst") << "case-sensitive";
}

// Before each test a map folder exists under the firmware folder, and the settings name it.
// Members are built in declaration order, so the module gets a context and a link that are already
// constructed.
class MapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fwDir = t.file("fw");
        std::filesystem::create_directories(fwDir + "/map");
        t.ctx->settings().strFwDir = fwDir;
    }
    montest::MonitorContext t;
    FakeLinkApi link;
    DeskModule m{*t.ctx, link};
    std::string fwDir;
};

// The map is given relative to the firmware folder and stored by its full path. hw.lst adds hwreg
// beside the map's variables, and group_def.txt gives groups and log flags to the names the new
// set holds.
TEST_F(MapsTest, LoadMapUnderTheFirmwareFolderAndItsGroupFiles) {
    montest::writeBytes(fwDir + "/map/a.lst", "X 10 1 alpha\r\nY 20 2 beta\r\n");
    montest::writeBytes(fwDir + "/map/b.ic", "X 10 1 other\r\n");
    montest::writeBytes(t.file("hw.lst"), "X 7000 1 hwreg\r\n");
    // The groups of the set in use are saved first, so they are what the
    // group file holds when the new map's groups are applied; lines of names
    // the set does not hold stay.
    montest::writeBytes(t.file("group.txt"), "stale Gone 1 # # 1 #0\r\n");
    montest::writeBytes(t.file("group_def.txt"),
                        "alpha Mine 2 # # 1 #1\r\nbeta Def 0 # # 0 #0\r\nmissing Mine 1 # # 1 #0\r\n");
    montest::addVar(m, "old", "X", "1").strGroup = "OldGroup";

    // An empty message means the load succeeded; true fills strMap1 and sets bUseMap1.
    EXPECT_EQ(loadMonitorMap(m, "map/a.lst", true), "");
    EXPECT_EQ(t.ctx->settings().strMap1, fwDir + "/map/a.lst");
    EXPECT_TRUE(t.ctx->settings().bUseMap1);
    EXPECT_FALSE(m.Vars.vars.contains("old"));
    const std::string saved = montest::readBytes(t.file("group.txt"));
    EXPECT_NE(saved.find("old OldGroup"), std::string::npos) << saved;
    ASSERT_NE(saved.find("stale Gone"), std::string::npos) << saved;
    EXPECT_GT(saved.find("stale Gone"), saved.find("old OldGroup")) << saved;
    ASSERT_TRUE(m.Vars.vars.contains("hwreg"));
    EXPECT_EQ(m.Vars.vars.find("alpha")->strGroup, "Mine");
    EXPECT_EQ(m.Vars.vars.find("beta")->strGroup, "Def");
    EXPECT_EQ(m.Vars.vars.find("beta")->showlog, 0);

    // Listing by a map's path gives the map files of its folder, a.lst before b.ic.
    EXPECT_EQ(LoadVersionByDir(*t.ctx, fwDir + "/map/a.lst"),
              (std::vector<std::string>{fwDir + "/map/a.lst", fwDir + "/map/b.ic"}));

    // Loading with false stores the path as strMap2 and clears bUseMap1.
    EXPECT_EQ(loadMonitorMap(m, "map/b.ic", false), "");
    EXPECT_EQ(t.ctx->settings().strMap2, fwDir + "/map/b.ic");
    EXPECT_FALSE(t.ctx->settings().bUseMap1);
}

// A missing file returns a message and leaves the variables in place. The groups are still
// written, and strMap1 stays empty.
TEST_F(MapsTest, MissingMapLeavesTheSetButSavesTheGroups) {
    montest::addVar(m, "kept", "X", "1").strGroup = "G";
    EXPECT_EQ(loadMonitorMap(m, "nope.lst", true), "Map file not exist!");
    EXPECT_TRUE(m.Vars.vars.contains("kept"));
    EXPECT_NE(montest::readBytes(t.file("group.txt")).find("kept G"), std::string::npos);
    EXPECT_EQ(t.ctx->settings().strMap1, "");
}

// With no firmware data read yet, the message is empty. Otherwise the path is the firmware folder,
// then a folder named after the date and time, then the board's map file for that side.
TEST_F(MapsTest, AutoMapPath) {
    FwInfo info;
    EXPECT_EQ(autoMapPath(*t.ctx, info).message, "") << "nothing read yet";
    info.strVer = "030102";
    info.strDate = "250101";
    info.strTime = "120000";
    info.strBoard = "000003";
    info.bRT = true;
    const AutoMapChoice none = autoMapPath(*t.ctx, info);
    // Board 000003 on the true side needs globals_drt.lst. Date 250101 and time 120000 therefore
    // give fwDir/250101_120000/globals_drt.lst, which the message names while the file is missing.
    EXPECT_EQ(none.message, fwDir + "/250101_120000/globals_drt.lst doesn't exist");

    std::filesystem::create_directories(fwDir + "/250101_120000");
    montest::writeBytes(fwDir + "/250101_120000/globals_drt.lst", "X 1 1 a\r\n");
    EXPECT_EQ(autoMapPath(*t.ctx, info).path, fwDir + "/250101_120000/globals_drt.lst");
    std::filesystem::create_directories(fwDir + "/030102_250101_120000");
    montest::writeBytes(fwDir + "/030102_250101_120000/globals_drt.lst", "X 1 1 a\r\n");
    // Once a folder with the version in front also exists (030102_250101_120000), it is chosen
    // over the date and time folder.
    EXPECT_EQ(autoMapPath(*t.ctx, info).path, fwDir + "/030102_250101_120000/globals_drt.lst");

    t.ctx->settings().strFwDir.clear();
    EXPECT_EQ(autoMapPath(*t.ctx, info).message, "Please setup firmware directory in menu setting");
}

}  // namespace
}  // namespace qdesk
