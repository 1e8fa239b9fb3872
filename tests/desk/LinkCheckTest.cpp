// The production link check and the line-rate check against the TCP box,
// whose memory plays the firmware's states: DIP switches, modem state, CRC
// counters, clock word and rates.

#include "BoxLinkFixture.h"

#include "UI/core/desk/LinkCheck.h"

#include <gtest/gtest.h>

namespace {

using namespace qdesk;
using desktest::TestContext;

// Pairs a firmware variable name with its X address, used both to define the map and to poke the
// box.
struct Word {
    const char* name;
    std::uint32_t address;
};

// Where this test's firmware keeps its variables (X space; DIP in P).
constexpr Word kVars[] = {
    {"vdslTerminal", 0x100},
    {"ModemStatus", 0x101},
    {"vdslOtIntlvChanBadBlks", 0x102},
    {"vdslRtIntlvChanBadBlks", 0x103},
    {"vdslVcxoValue", 0x104},
    {"VcxoValue", 0x105},
    {"vdslCorvaneRtVcxo", 0x106},
    {"vdslOtPhysCurrAttainableRate", 0x107},
    {"vdslRtPhysCurrAttainableRate", 0x108},
    {"vdslOtPhysCurrLineRate", 0x109},
    {"vdslRtPhysCurrLineRate", 0x10A},
};
// Matches the "7FDF" address given to DipSettings in defineVars.
constexpr std::uint32_t kDipAddress = 0x7FDF;

// The box is one session shared by the whole suite, so its memory carries over between tests. Each
// test therefore rewrites the words it relies on, starting with goodLine.
class LinkCheckOnBox : public desktest::BoxLinkSuite {
protected:
    LinkCheckOnBox() : module(*t.ctx, link()) {
        setStartValues(t.ctx->settings(), 0);
        // The rate spec: OT and RT both at 1000 fail as too low, while 1000 and 1001 pass.
        t.ctx->settings().iSpecUs = 1000;
        t.ctx->settings().iSpecDs = 1000;
        defineVars(module, {});
        fw.strVer = "030102";
    }

    // Defines DipSettings in P and every kVars word in X, with addresses in upper hex without
    // leading zeros (0x10A gives "10A"). Names in leaveOut are skipped to model a map lacking a
    // variable.
    static void defineVars(DeskModule& m, const std::vector<std::string>& leaveOut) {
        m.Vars.vars.emplace("DipSettings", "P", "7FDF", 1, "");
        for (const Word& w : kVars) {
            if (std::find(leaveOut.begin(), leaveOut.end(), w.name) == leaveOut.end()) {
                char addr[16];
                std::snprintf(addr, sizeof addr, "%X", w.address);
                m.Vars.vars.emplace(w.name, "X", addr, 1, "");
            }
        }
    }

public:
    // Writes to port 1 in X. An unknown name fails the test at once; FAIL() returns from this void
    // function.
    void set(const char* name, std::uint32_t value) {
        for (const Word& w : kVars) {
            if (std::string(w.name) == name) {
                box().write(1, kX, w.address, value);
                return;
            }
        }
        FAIL() << name;
    }

    // A line in showtime with good clock and rates, office side, DIP CPE_000.
    void goodLine() {
        // DIP word 0x1A0800 is labelled CPE_000. VCXO 0x7A1200 sits inside the window whose edges
        // 0x400000 and 0xA00000 both pass. OT and RT attainable rates appear as US_Rate and
        // DS_Rate.
        box().write(1, kP, kDipAddress, 0x1A0800);
        set("vdslTerminal", 0);
        set("ModemStatus", 0x0F);
        set("vdslOtIntlvChanBadBlks", 0);
        set("vdslRtIntlvChanBadBlks", 0);
        set("vdslVcxoValue", 0x7A1200);
        set("vdslOtPhysCurrAttainableRate", 38000);
        set("vdslRtPhysCurrAttainableRate", 50000);
        set("vdslOtPhysCurrLineRate", 30000);
        set("vdslRtPhysCurrLineRate", 30000);
    }

    TestContext t;
    DeskModule module;
    FwInfo fw;
    LinkState state;
};

// Every check message ends with the DIP word as six hex digits, a comma and its label.
constexpr const char* kDip = "\r\nDipSetting=1A0800,CPE_000";

TEST_F(LinkCheckOnBox, StatesAndMessages) {
    struct Case {
        const char* name;
        const char* ver;
        std::function<void(LinkCheckOnBox&)> firmware;
        int state;
        std::string message;
    };
    // Version 020500 takes the old-firmware path, which checks side and showtime. ModemStatus 0x0A
    // prints in decimal as 10, and VCXO prints as six upper hex digits, so 0 shows as "000000".
    const Case cases[] = {
        {"office side, old firmware", "020500", [](LinkCheckOnBox&) {}, kLinkChecking,
         "Please connect to CPE, currently it is connect to CO"},
        {"remote side, old firmware, no showtime", "020500",
         [](LinkCheckOnBox& f) {
             f.set("vdslTerminal", 1);
             f.set("ModemStatus", 0x0A);
         },
         kLinkChecking, "Waiting showtime,ModemStatus=10"},
        {"clock not set yet", "030102", [](LinkCheckOnBox& f) { f.set("vdslVcxoValue", 0); }, kLinkChecking,
         "Receving CPE clock setting, VCXO=000000"},
        {"clock below the window", "030102", [](LinkCheckOnBox& f) { f.set("vdslVcxoValue", 0x3FFFFF); }, kLinkFail,
         "Clock check fail, VCXO=3FFFFF"},
        {"clock above the window", "030102", [](LinkCheckOnBox& f) { f.set("vdslVcxoValue", 0xA00001); }, kLinkFail,
         "Clock check fail, VCXO=A00001"},
        {"clock at the low edge", "030102",
         [](LinkCheckOnBox& f) {
             f.set("vdslVcxoValue", 0x400000);
             f.set("vdslOtPhysCurrAttainableRate", 1000);
             f.set("vdslRtPhysCurrAttainableRate", 1001);
         },
         kLinkPass, "PASS\r\nUS_Rate=1000\r\nDS_Rate=1001\r\nVCXO=400000"},
        {"rates at both limits", "030102",
         [](LinkCheckOnBox& f) {
             f.set("vdslVcxoValue", 0xA00000);
             f.set("vdslOtPhysCurrAttainableRate", 1000);
             f.set("vdslRtPhysCurrAttainableRate", 1000);
         },
         kLinkFail, "Rate too low,OT=1000,RT=1000"},
        {"no remote rate yet", "030102", [](LinkCheckOnBox& f) { f.set("vdslRtPhysCurrAttainableRate", 0); },
         kLinkChecking, "Receving remote linerate"},
        {"good line", "030102", [](LinkCheckOnBox&) {}, kLinkPass,
         "PASS\r\nUS_Rate=38000\r\nDS_Rate=50000\r\nVCXO=7A1200"},
    };
    // Each case restores the good line, zeroes the stored CRC counts and presets the state to
    // stopped with "old", so every expected state and message comes from this check alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        goodLine();
        c.firmware(*this);
        fw.strVer = c.ver;
        module.modemCount = ModemCount{};
        state = LinkState{kLinkStopped, "old"};
        CheckLink(module, fw, state, 1);
        EXPECT_EQ(state.iState, c.state);
        EXPECT_EQ(state.strMsg, c.message + kDip);
    }
}

// The first check compares OT 5 with a stored 0, fails with "CO have CRC" and stores 5. A repeat
// with 5 passes. When both counters then grow, the message names the CPE side and both new counts
// are stored.
TEST_F(LinkCheckOnBox, CrcCountersAreComparedWithTheLastCheck) {
    goodLine();
    set("vdslOtIntlvChanBadBlks", 5);
    CheckLink(module, fw, state, 1);
    EXPECT_EQ(state.iState, kLinkFail);
    EXPECT_EQ(state.strMsg, std::string("CO have CRC") + kDip);
    EXPECT_EQ(module.modemCount.iOtBadBlks, 5);

    CheckLink(module, fw, state, 1);  // no growth since: the check goes on
    EXPECT_EQ(state.iState, kLinkPass);

    set("vdslOtIntlvChanBadBlks", 6);
    set("vdslRtIntlvChanBadBlks", 1);
    CheckLink(module, fw, state, 1);
    EXPECT_EQ(state.strMsg, std::string("CPE have CRC") + kDip);
    EXPECT_EQ(module.modemCount.iOtBadBlks, 6);
    EXPECT_EQ(module.modemCount.iRtBadBlks, 1);
}

TEST_F(LinkCheckOnBox, SecondChipFamilyLeavesTheStateAlone) {
    goodLine();
    // With chip index 1 the check returns without writing state or message.
    t.ctx->settings().iChip = 1;
    state = LinkState{kLinkStopped, "kept"};
    CheckLink(module, fw, state, 1);
    EXPECT_EQ(state.iState, kLinkStopped);
    EXPECT_EQ(state.strMsg, "kept");
}

TEST_F(LinkCheckOnBox, DipWordsAndUnreadableValues) {
    goodLine();
    // 0x123456 has no label in the table, so the word itself is shown as the label.
    box().write(1, kP, kDipAddress, 0x123456);
    set("vdslVcxoValue", 0);
    CheckLink(module, fw, state, 1);
    EXPECT_EQ(state.strMsg, "Receving CPE clock setting, VCXO=000000\r\nDipSetting=123456,123456");

    // A firmware without ModemStatus: the check ends where it stands.
    TestContext other;
    setStartValues(other.ctx->settings(), 0);
    // Same shared box and link, but a map without ModemStatus. The check stays at checking with
    // only the DIP suffix as its message.
    DeskModule partial(*other.ctx, link());
    defineVars(partial, {"ModemStatus"});
    state = LinkState{};
    CheckLink(partial, fw, state, 1);
    EXPECT_EQ(state.iState, kLinkChecking);
    EXPECT_EQ(state.strMsg, "\r\nDipSetting=123456,123456");
}

TEST_F(LinkCheckOnBox, ClockWordFallsBackToTheOtherNames) {
    goodLine();
    // Address 0x106 is vdslCorvaneRtVcxo; with the first two clock names left out, its 0x500000 is
    // the clock used, inside the window.
    box().write(1, kX, 0x106, 0x500000);
    TestContext other;
    setStartValues(other.ctx->settings(), 0);
    // The spec is set on the new context too, so the good-line rates 38000 and 50000 pass.
    other.ctx->settings().iSpecUs = 1000;
    other.ctx->settings().iSpecDs = 1000;
    DeskModule partial(*other.ctx, link());
    defineVars(partial, {"vdslVcxoValue", "VcxoValue"});
    CheckLink(partial, fw, state, 1);
    EXPECT_EQ(state.iState, kLinkPass);
    EXPECT_NE(state.strMsg.find("VCXO=500000"), std::string::npos);
}

TEST(DipLabels, Table) {
    // Lower-case "1a0000" is still recognised; an unknown word comes back unchanged, and an empty
    // word stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"180800", "CO_000"}, {"000000", "CO_111"}, {"1A0800", "CPE_000"}, {"1a0000", "CPE_001"},
        {"020000", "CPE_111"}, {"ABCDEF", "ABCDEF"}, {"", ""},
    };
    for (const auto& [word, label] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(DipLabel(word), label);
    }
}

TEST_F(LinkCheckOnBox, LineRateRows) {
    goodLine();
    set("vdslTerminal", 1);
    // Items are side:noise:distance:lower:upper separated by ';'. With vdslTerminal 1 the RT row
    // is chosen and its rate 30000 is read, so the first row gives limits 10000 to 40000 and a
    // pass.
    const std::string table = "rt:1:1000:10000:40000;rt:1:100:20000:25000;ot:0:1000:5000:20000";
    struct Case {
        bool noise;
        int distance;
        const char* expected;
    };
    const Case cases[] = {
        {true, 1000, "Pass: Cond=RT:1:1000,line rate= 030000, Upper limit=040000, Lower limit=010000"},
        // Distance 100 takes its own row, never the 1000 row that contains it.
        {true, 100, "Fail: Cond=RT:1:100,line rate= 030000, Upper limit=025000, Lower limit=020000"},
        {false, 1000, "Fail: Cond=RT:0:1000,line rate= 030000, Upper limit=000000, Lower limit=000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(CheckLineRate(module, 1, table, c.noise, c.distance), c.expected);
    }
    // An empty item ends the table.
    EXPECT_EQ(CheckLineRate(module, 1, "ot:0:5:1:2;;rt:1:1000:10000:40000", true, 1000),
              "Fail: Cond=RT:1:1000,line rate= 030000, Upper limit=000000, Lower limit=000000");
    // The office side reads its own rate; the limits are strict.
    set("vdslTerminal", 0);
    set("vdslOtPhysCurrLineRate", 20000);
    // The OT rate 20000 equals the row's upper limit 20000 and fails. Rates and limits print as
    // six zero-padded decimal digits.
    EXPECT_EQ(CheckLineRate(module, 1, table, false, 1000),
              "Fail: Cond=OT:0:1000,line rate= 020000, Upper limit=020000, Lower limit=005000");
    // Non-numeric limits raise a DeskError rather than a Fail text.
    EXPECT_THROW(CheckLineRate(module, 1, "ot:0:1000:low:high", false, 1000), DeskError);
}

TEST_F(LinkCheckOnBox, LineRateWithoutTerminal) {
    TestContext other;
    setStartValues(other.ctx->settings(), 0);
    DeskModule partial(*other.ctx, link());
    defineVars(partial, {"vdslTerminal"});
    // Without vdslTerminal the side cannot be read, and the whole result is this problem text with
    // no row lookup.
    EXPECT_EQ(CheckLineRate(partial, 1, "rt:1:1000:1:2", true, 1000), "LineRate check have problem: access memory fail");
}

}  // namespace
