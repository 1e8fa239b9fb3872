// The line profile manager: field checks, the writes and their order,
// presets, the system profile and the pickers, over the fake link.

#include "tests/support/DeskTestContext.h"

#include "tests/support/FakeLinkApi.h"
#include "UI/workbench/profile/ProfileManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace qdesk {
namespace {

// Records each group run, and returns "v:" plus the key so a test can see which key a field was
// filled from.
class RecordingProfileServices final : public ProfileServices {
public:
    void RunGrp(const std::string& group) override { groups.push_back(group); }
    std::string GetConfProfValue(const std::string& key) override { return "v:" + key; }
    std::vector<std::string> groups;
};

struct ProfileFixture : ::testing::Test {
    // Field variables get consecutive addresses from 0x2000 in fieldVariables() order, followed by
    // the four protection variables, so writes() can be read as address=value. Groups are cleared
    // after load() so each test sees only its own runs.
    ProfileFixture() {
        int addr = 0x2000;
        for (const char* name : ProfileManager::fieldVariables()) {
            addVar(name, addr++);
        }
        for (const char* name : {"xdsl2ChConfProfMinProtectionDs0", "xdsl2ChConfProfMinProtectionUs0",
                                 "xdsl2ChConfProfMinProtection8Ds0", "xdsl2ChConfProfMinProtection8Us0"}) {
            addVar(name, addr++);
        }
        addVar("VmeDslCmd", 0x1000);
        addVar("SystemFlag3", 0xF00);
        // Two of the four group names carry the upper-case "PROF_" prefix, so the system profile
        // picker can be checked for which groups it keeps.
        for (const char* g : {"PROF_Fast", "Other", "PROF_Slow", "prof_lower"}) {
            clsscr group;
            group.setname(g);
            m.scriptGroups.add(group);
        }
        t.ctx->settings().bFormOpen[6] = true;
        pm.load();
        services.groups.clear();
    }
    // The address is stored as upper-case hex with no prefix. A failed ASSERT here returns only
    // from this helper, not from the test.
    void addVar(const std::string& name, int addr) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%X", addr);
        ASSERT_NE(m.Vars.vars.emplace(name, "X", buf, 1, ""), nullptr);
    }
    // The values written, in order, as "address=value".
    std::vector<std::string> writes() const {
        std::vector<std::string> out;
        for (const std::string& call : link.calls) {
            // 14 is the length of "WriteMemory 1 ". The address runs to the next space, and the
            // value runs to the space after that.
            if (call.rfind("WriteMemory 1 ", 0) == 0) {
                const auto a = call.find(' ', 14);
                out.push_back(call.substr(14, a - 14) + "=" + call.substr(a + 1, call.find(' ', a + 1) - a - 1));
            }
        }
        return out;
    }

    test::DeskTestContext t;
    FakeLinkApi link;
    DeskModule m{*t.ctx, link};
    RecordingProfileServices services;
    ProfileManager pm{m, services};
};

// The system profile picker lists only groups starting with exactly "PROF_", with the prefix
// removed, so "Other" and "prof_lower" are left out and "Fast" is chosen.
TEST_F(ProfileFixture, LoadFillsThePickersAndUsesTheNonProfile8Names) {
    EXPECT_EQ(pm.cmbSysProfile.items, (std::vector<std::string>{"Fast", "Slow"}));
    EXPECT_EQ(pm.cmbSysProfile.text, "Fast");
    EXPECT_EQ(pm.cmbINPDs.items.size(), 18u);
    EXPECT_EQ(pm.cmbINPDs.items[17], "18-SIXTEEN_SYMBOLS");
    EXPECT_EQ(pm.lblINPDs, "xdsl2ChConfProfMinProtectionDs0");
    EXPECT_EQ(pm.lblINPUs, "xdsl2ChConfProfMinProtectionUs0");
    // The data-rate fields keep their own variables as labels.
    EXPECT_EQ(pm.lblConf[6], "xdsl2ChConfProfMaxDataRateDs0");
    EXPECT_EQ(pm.lblConf[7], "xdsl2ChConfProfMaxDataRateUs0");
    EXPECT_EQ(pm.cmbRDesignator.items.size(), 18u);
    EXPECT_EQ(pm.cmbODesignator.text, "1-D-32");
    // The band plan picker stays hidden until Annex B is chosen.
    EXPECT_FALSE(pm.cmbBp.visible);
}

// The default preset followed by Go runs PROF_Fast, writes the ten fields in address order, and
// then writes 810007 to the command variable at 1000 to retrain. Values are written in hex, as the
// overlong-value case below shows.
TEST_F(ProfileFixture, DefaultPresetThenGoWritesTheTenWordsAndRetrains) {
    pm.btnConfQuick_Click();
    pm.btnProfGo_Click();
    EXPECT_EQ(services.groups, (std::vector<std::string>{"PROF_Fast"}));
    EXPECT_EQ(writes(), (std::vector<std::string>{"2000=3C", "2001=3C", "2002=4", "2003=4", "2004=1", "2005=1",
                                                  "2006=200000", "2007=200000", "2008=1", "2009=1",
                                                  "1000=810007"}));
    EXPECT_TRUE(t.prompter->messages().empty());
}

// Action 1 runs the system profile and retrains, action 2 skips the system profile, and action 3
// leaves out the retrain write, giving ten writes instead of eleven.
TEST_F(ProfileFixture, ActionsChooseSystemProfileAndRetrain) {
    struct Case {
        const char* action;
        bool group;
        bool retrain;
    };
    for (const Case& c : {Case{"1-SetupAll", true, true}, Case{"2-SetupWIthoutSystemProfile", false, true},
                          Case{"3-SetupAllwithoutRetrain", true, false}}) {
        SCOPED_TRACE(c.action);
        link.calls.clear();
        services.groups.clear();
        pm.cmbProfAction.text = c.action;
        pm.btnProfGo_Click();
        EXPECT_EQ(services.groups.size(), c.group ? 1u : 0u);
        const auto w = writes();
        EXPECT_EQ(w.size(), c.retrain ? 11u : 10u);
    }
}

// Each case uses a fresh manager. A non-numeric or empty field, or field 2 or 3 outside 4 to 248
// (300, 3 and 249 here), shows one message; nothing is written and no group is run.
TEST_F(ProfileFixture, BadFieldsStopBeforeAnythingIsWrittenOrRun) {
    struct Case {
        std::size_t field;
        const char* text;
        const char* message;
    };
    for (const Case& c : {Case{0, "abc", "parameter must be numeric"}, Case{7, "", "parameter must be numeric"},
                          Case{2, "300", "MsgMin range 4-248"}, Case{3, "3", "MsgMin range 4-248"},
                          Case{2, "249", "MsgMin range 4-248"}}) {
        SCOPED_TRACE(c.text);
        ProfileManager fresh(m, services);
        fresh.load();
        services.groups.clear();
        link.calls.clear();
        t.prompter->clear();
        fresh.txtConfProf[c.field] = c.text;
        fresh.btnProfGo_Click();
        EXPECT_EQ(t.prompter->messages(), (std::vector<std::string>{c.message}));
        EXPECT_TRUE(writes().empty());
        EXPECT_TRUE(services.groups.empty());
    }
}

// 20000000 is 1312D00 in hex, seven digits, so that field is not written. The other nine fields
// and the retrain still are, making ten writes, and w[6] is field 7's 200000, shown as 30D40.
TEST_F(ProfileFixture, AnOverlongValueIsRefusedAndTheOthersAreStillWritten) {
    pm.txtConfProf[6] = "20000000";  // 1312D00: seven digits
    pm.cmbProfAction.text = "2-SetupWIthoutSystemProfile";
    pm.btnProfGo_Click();
    const auto w = writes();
    EXPECT_EQ(w.size(), 10u);
    EXPECT_EQ(std::count(w.begin(), w.end(), "2006=1312D00"), 0);
    EXPECT_EQ(w[6], "2007=30D40");
}

// The box gone: every field is still tried, the refusal names the fields
// the box did not take, and the line is not retrained on a profile it
// does not hold.
TEST_F(ProfileFixture, RefusedWritesAreSaidAndTheLineIsNotRetrained) {
    pm.btnConfQuick_Click();
    pm.cmbProfAction.text = "2-SetupWIthoutSystemProfile";
    // With writes refused, the DeskError carries DeviceIo and a description naming the target SNR
    // field. All ten fields are still attempted, and the retrain write is left out.
    link.refuseWrites = true;
    try {
        pm.btnProfGo_Click();
        ADD_FAILURE() << "the refused profile was passed off as set";
    } catch (const DeskError& e) {
        EXPECT_EQ(e.errorNumber(), ErrorNumber::DeviceIo);
        EXPECT_NE(e.description().find("xdsl2LConfProfTargetSnrmDs"), std::string::npos) << e.description();
    }
    const auto w = writes();
    EXPECT_EQ(w.size(), 10u) << "every field is tried";
    EXPECT_EQ(std::count(w.begin(), w.end(), "1000=810007"), 0) << "retrained";
}

// Choosing "8-30a" switches the protection labels to the Profile8 names, while the data-rate
// labels stay the same. The InterleaveMode preset sets INP to 4-TWO_SYMBOLS, and the two
// protection values go to 200A and 200B instead of 2008 and 2009.
TEST_F(ProfileFixture, Profile8WritesTheProfile8ProtectionNames) {
    pm.cmbStdProfile.text = "8-30a";
    pm.cmbStdProfile_Click();
    EXPECT_EQ(pm.lblINPDs, "xdsl2ChConfProfMinProtection8Ds0");
    EXPECT_EQ(pm.lblINPUs, "xdsl2ChConfProfMinProtection8Us0");
    EXPECT_EQ(pm.lblConf[6], "xdsl2ChConfProfMaxDataRateDs0");
    pm.btnConfQuick_Click();  // Default
    pm.cmbConfQuick.text = "3-InterleaveMode";
    pm.btnConfQuick_Click();
    EXPECT_EQ(pm.cmbINPDs.text, "4-TWO_SYMBOLS");
    link.calls.clear();
    pm.cmbProfAction.text = "3-SetupAllwithoutRetrain";
    pm.btnProfGo_Click();
    const auto w = writes();
    ASSERT_EQ(w.size(), 10u);
    EXPECT_EQ(w[4], "2004=8");
    EXPECT_EQ(w[8], "200A=4");
    EXPECT_EQ(w[9], "200B=4");
}

// The chosen system profile group runs only while form 6 is marked open and a profile name is
// chosen; the two later calls each break one of these conditions, so neither runs a group.
TEST_F(ProfileFixture, SystemProfileRunsOnlyWhileTheWindowIsOpenAndOneIsChosen) {
    pm.cmdSetupBpPSD_Click();
    EXPECT_EQ(services.groups, (std::vector<std::string>{"PROF_Fast"}));
    services.groups.clear();
    t.ctx->settings().bFormOpen[6] = false;
    pm.cmdSetupBpPSD_Click();
    t.ctx->settings().bFormOpen[6] = true;
    pm.cmbSysProfile.text.clear();
    pm.cmdSetupBpPSD_Click();
    EXPECT_TRUE(services.groups.empty());
}

// MaxRate changes field 6 only and leaves field 0 and the INP picker alone; FastMode sets field 4
// to 1 and INP to 1-NO_PROTECTION.
TEST_F(ProfileFixture, PresetsChangeOnlyTheirFields) {
    pm.cmbConfQuick.text = "4-MaxRate";
    pm.txtConfProf[6] = "5";
    pm.txtConfProf[0] = "70";
    pm.cmbINPDs.text = "9-SEVEN_SYMBOLS";
    pm.btnConfQuick_Click();
    EXPECT_EQ(pm.txtConfProf[6], "200000");
    EXPECT_EQ(pm.txtConfProf[0], "70");
    EXPECT_EQ(pm.cmbINPDs.text, "9-SEVEN_SYMBOLS");
    pm.cmbConfQuick.text = "2-FastMode";
    pm.btnConfQuick_Click();
    EXPECT_EQ(pm.txtConfProf[4], "1");
    EXPECT_EQ(pm.cmbINPDs.text, "1-NO_PROTECTION");
}

// Mask labels show their key in parentheses, and values come from GetConfProfValue. Annex B shows
// a 13-entry band plan picker and empties the R designator list; choosing "4-Other" leaves the
// mask labels as they were.
TEST_F(ProfileFixture, AnnexPickersAndMaskKeys) {
    pm.ShowPsdMaskConf();
    EXPECT_EQ(pm.lblConf[10], "xdsl2LConfProfVdsl2CarMask (PCONF_1_0_5_1)");
    EXPECT_EQ(pm.txtConfProf[12], "v:PCONF_1_0_5_3");
    pm.cmbAnnex.text = "2-AnnexB";
    pm.cmbAnnex_Click();
    EXPECT_TRUE(pm.cmbBp.visible);
    EXPECT_EQ(pm.cmbBp.items.size(), 13u);
    EXPECT_TRUE(pm.cmbRDesignator.items.empty());
    pm.cmbBp.text = "12-998-M1x-B-7";
    pm.ShowPsdMaskConf();
    EXPECT_EQ(pm.lblConf[11], "xdsl2LConfProfPsdMaskDs (PCONF_2_12_0_2)");
    pm.cmbAnnex.text = "4-Other";
    pm.cmbAnnex_Click();
    pm.ShowPsdMaskConf();
    EXPECT_EQ(pm.lblConf[11], "xdsl2LConfProfPsdMaskDs (PCONF_2_12_0_2)");
}

}  // namespace
}  // namespace qdesk
