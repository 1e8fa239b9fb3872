/*
 * Tests how ReportNarrative turns modem variables, read through a fake link, into report lines.
 * ReportRig registers each variable at its own word address in fake memory. It drives a report
 * tick as CRGetBase, DescBase and DescCont, then takes the lines produced. start() runs CRInitBase
 * first, and that call must succeed. The cases check state and bit lines for each side, timing up
 * to showtime, counters that wait for showtime, the forms ShowVariable prints, and what happens
 * when a variable is absent or a read is refused.
 */
#include "UI/core/report/ReportNarrative.h"

#include "tests/support/FakeLinkApi.h"

#include "tests/support/DeskTestContext.h"
#include "tests/support/MemorySpaces.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qdesk {
namespace {

using Lines = std::vector<std::string>;
using qtest::kX;

struct ReportRig {
    test::DeskTestContext t;
    FakeLinkApi link;
    DeskModule m{*t.ctx, link};
    ReportLines report;
    FwInfo fw;
    ReportNarrative n{m, report, fw};
    // Maps each registered name to its word address. next starts at 0x300 and moves on by one per
    // variable, so ModemStatus gets 0x300 and vdslLineDiagSt gets 0x303.
    std::map<std::string, std::uint32_t> addresses;
    std::uint32_t next = 0x300;

    // remote goes into fw.bRT, which picks the side's wording. Port 1 matches the port that every
    // setWord call writes. The four variables registered here are enough for CRInitBase, as
    // StartNeedsEveryReportVariable shows.
    explicit ReportRig(bool remote) {
        fw.bRT = remote;
        t.ctx->settings().iPort = 1;
        for (const char* v : {"ModemStatus", "vdslLineDiagInit", "vdslLineDiagTrn", "vdslLineDiagSt"}) {
            addVar(v, 0);
        }
    }
    // The address goes into the variable map as upper-case hex without a prefix, so 0x30A becomes
    // "30A". The value is written at that same address on port 1.
    void addVar(const std::string& name, std::uint32_t value) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", next);
        m.Vars.vars.emplace(name, "X", hex, 1, "");
        addresses[name] = next;
        link.setWord(1, kX, next++, value);
    }
    // at() throws for a name never given to addVar, so only registered variables can be changed.
    void set(const std::string& name, std::uint32_t value) { link.setWord(1, kX, addresses.at(name), value); }
    // One report tick.
    Lines tick() {
        n.CRGetBase();
        n.DescBase();
        n.DescCont();
        return report.takeAll();
    }
    Lines start() {
        EXPECT_TRUE(n.CRInitBase());
        return tick();
    }
};

// The first tick prints the current state, a start block and every diagnostic value. Variables
// that are absent get a Can't get line instead of stopping the block.
TEST(ReportNarrative, FirstTickOnAnIdleModem) {
    ReportRig r(false);
    r.addVar("vdslLineDiagInitD", 0x12);
    const Lines lines = r.start();
    EXPECT_EQ(lines, (Lines{"ModemStatus-state=IDLE_MODEM", "----- Modem Start -----", "        vdslLineDiagInitD=000012",
                            "----- Can't get vdslLineDiagTrnD value -----", "----- Can't get vdslLineDiagStD value -----",
                            "----- Can't get vdslLineDiagInitDD value -----",
                            "----- Can't get vdslLineDiagTrnDD value -----",
                            "----- Can't get vdslLineDiagStDD value -----", "vdslLineDiagInit-value=000000",
                            "vdslLineDiagTrn-value=000000", "vdslLineDiagSt-value=000000"}));
    // Nothing changed: nothing more.
    EXPECT_TRUE(r.tick().empty());
}

// Each case sets ModemStatus to from, discards the start lines, then moves it to to. Only the
// lines caused by that change are compared. The same state line needs 16 on the remote side but 15
// on the office side.
TEST(ReportNarrative, ModemStatusStatesBySide) {
    const struct {
        const char* name;
        bool remote;
        std::uint32_t from;
        std::uint32_t to;
        Lines expected;
    } cases[] = {
        {"remote showtime", true, 15, 16, {"ModemStatus-state=SHOWTIME_STATE"}},
        {"office showtime", false, 14, 15, {"ModemStatus-state=SHOWTIME_STATE"}},
        {"office tone detect", false, 0, 17, {"ModemStatus-state=GHS_TONES_DET", "----- Tone Detect -----"}},
        {"remote firmware versions", true, 0, 21,
         {"ModemStatus-state=GHS_CBANDS_DET", "----- Can't get vdslRtFirmwareVer value -----",
          "----- Can't get vdslOtFirmwareVer value -----"}},
        {"state 24 or more: no state line", true, 0, 24, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportRig r(c.remote);
        r.set("ModemStatus", c.from);
        r.start();
        r.set("ModemStatus", c.to);
        EXPECT_EQ(r.tick(), c.expected);
    }
}

TEST(ReportNarrative, TrainingBitsBySide) {
    const struct {
        const char* name;
        bool remote;
        std::uint32_t to;
        Lines expected;
    } cases[] = {
        {"bit 3 remote: enter line only", true, 0x8, {"vdslLineDiagTrn-Enter RELEASE_TIMING_LOOP"}},
        {"bit 3 office: gains and word 1",
         false,
         0x8,
         {"vdslLineDiagTrn-Enter HIT_RXADJUSTPGA_D", "        PeakSignal=000005", "        RxPgaSelect=000006",
          "        RxPgaCurrent=000007", "        RxTdPower[1]=0000AA"}},
        {"bit 0: value line of the power", false, 0x1,
         {"vdslLineDiagTrn-Enter HIT_RXADJUSTPGA_A", "        PeakSignal=000005", "        RxPgaSelect=000006",
          "        RxPgaCurrent=000007", "        RxTdPower=000099"}},
        {"remote bit 9", true, 0x200, {"vdslLineDiagTrn-Enter HIT_RXOSIGNATURE", "----- Display FEQ successfully! -----"}},
    };
    // The office bit-3 case also prints RxTdPower[1], which is the word one address past
    // RxTdPower. Bit 0 prints the plain value at RxTdPower itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportRig r(c.remote);
        r.addVar("PeakSignal", 5);
        r.addVar("RxPgaSelect", 6);
        r.addVar("RxPgaCurrent", 7);
        r.addVar("RxTdPower", 0x99);
        r.link.setWord(1, kX, r.addresses.at("RxTdPower") + 1, 0xAA);
        r.start();
        r.set("vdslLineDiagTrn", c.to);
        EXPECT_EQ(r.tick(), c.expected);
        // The bit falls: nothing.
        r.set("vdslLineDiagTrn", 0);
        EXPECT_TRUE(r.tick().empty());
    }
}

TEST(ReportNarrative, ShowtimeThenCountersOnChange) {
    ReportRig r(true);
    r.addVar("SystemFlag4", 0x10);
    for (const char* c : {"vdslOtPhysCurrLineRate", "vdslRtPhysCurrLineRate", "vdslOtIntlvChanBadBlks",
                          "vdslRtIntlvChanBadBlks", "vdslOtIntlvChanFixedOctets", "vdslRtIntlvChanFixedOctets",
                          "DrsCwHistAccCorr", "DrsCwHistAccUnCorr"}) {
        r.addVar(c, 1);
    }
    r.start();
    r.set("ModemStatus", 18);
    // Tone detect stores the clock tick at that moment in iToneTick. Showtime is timed from that
    // tick.
    r.t.clock->tick += 100;
    EXPECT_EQ(r.tick(), (Lines{"ModemStatus-state=GHS_CTONES_DET", "----- Tone Detect -----"}));
    EXPECT_EQ(r.n.iToneTick, static_cast<std::int64_t>(r.t.clock->tick));
    // 12345 ticks after tone detect, the showtime line reads 12.345 seconds.
    r.t.clock->tick += 12345;
    r.set("vdslLineDiagSt", 0x8);
    const Lines atShowtime = r.tick();
    ASSERT_GE(atShowtime.size(), 3u);
    EXPECT_EQ(atShowtime[0], "vdslLineDiagSt-Enter HIT_RX_SHOWTIME");
    EXPECT_EQ(atShowtime[1], "        SystemFlag4=000010");
    EXPECT_EQ(atShowtime[2], "----- Show time , Using 12.345 seconds -----");
    EXPECT_TRUE(r.n.bShowtime);
    // After the three showtime lines comes one first-value line for each of the eight counters.
    EXPECT_EQ(atShowtime.size(), 3u + 8u);  // every counter's first value
    EXPECT_TRUE(r.tick().empty());
    // Once showtime is reached, a counter prints again only when its value changes.
    r.set("vdslRtIntlvChanBadBlks", 2);
    EXPECT_EQ(r.tick(), Lines{"        vdslRtIntlvChanBadBlks=000002"});
}

// The counter pass prints nothing until bShowtime is set. Once it is set, the pass stops at the
// first counter that cannot be found, so no counter after vdslRtPhysCurrLineRate is printed.
TEST(ReportNarrative, CountersWaitForShowtimeAndAMissingOneEndsThePass) {
    ReportRig r(false);
    r.addVar("vdslOtPhysCurrLineRate", 1);
    r.start();
    r.n.DescCont();
    EXPECT_TRUE(r.report.takeAll().empty());
    r.n.bShowtime = true;
    r.n.DescCont();
    EXPECT_EQ(r.report.takeAll(), (Lines{"        vdslOtPhysCurrLineRate=000001",
                                          "----- Can't get vdslRtPhysCurrLineRate value -----"}));
}

// Index 0 prints Name=value. A non-zero index reads the word that far past the address and prints
// Name[index]. An unknown name prints the same Can't get line in both forms.
TEST(ReportNarrative, ShowVariableForms) {
    ReportRig r(false);
    r.addVar("Gain", 0x123456);
    r.link.setWord(1, kX, r.addresses.at("Gain") + 2, 0x0000FF);
    r.n.ShowVariable("Gain", 1, 0);
    r.n.ShowVariable("Gain", 1, 2);
    r.n.ShowVariable("Nope", 1, 0);
    r.n.ShowVariable("Nope", 1, 2);
    // With reads refused, the indexed form prints nothing, while the plain form repeats the last
    // value it read.
    r.link.refuseReads = true;
    r.n.ShowVariable("Gain", 1, 2);  // failed word read: nothing
    r.n.ShowVariable("Gain", 1, 0);  // failed read: the older value
    EXPECT_EQ(r.report.takeAll(), (Lines{"        Gain=123456", "        Gain[2]=0000FF",
                                          "----- Can't get Nope value -----", "----- Can't get Nope value -----",
                                          "        Gain=123456"}));
}

// A module with no variables fails CRInitBase, and the user is told once. Later base passes then
// add no report lines.
TEST(ReportNarrative, StartNeedsEveryReportVariable) {
    ReportRig r(false);
    ReportNarrative lacking(r.m, r.report, r.fw);
    test::DeskTestContext other;
    FakeLinkApi link;
    DeskModule empty(*other.ctx, link);
    ReportNarrative none(empty, r.report, r.fw);
    EXPECT_FALSE(none.CRInitBase());
    EXPECT_EQ(other.prompter->messages(), Lines{"Connection report variable does not exist"});
    none.CRGetBase();
    none.DescBase();
    EXPECT_TRUE(r.report.lines().empty());
    EXPECT_TRUE(lacking.CRInitBase());
}

TEST(ReportNarrative, BlocksAndReportLines) {
    ReportRig r(false);
    r.fw.strVer = "010203";
    r.addVar("vdslOtPerfDataInits", 3);
    // Set 4 prints the Ot and Rt init counters, set 3 prints nothing here, and set 1 prints the
    // firmware block made from fw.
    r.n.DescSets(4);
    r.n.DescSets(3);
    r.n.DescSets(1);
    const Lines lines = r.report.takeAll();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "        vdslOtPerfDataInits=000003");
    EXPECT_EQ(lines[1], "----- Can't get vdslRtPerfDataInits value -----");
    EXPECT_EQ(lines[2], "----- Firmware version information -----");
    EXPECT_EQ(lines[3], GetFwInfoText(r.fw, 0));
    // Lines added by DescSets are not counted by nReportLines. AddReportLine returns the clock
    // tick as an int32 and adds one to the count.
    EXPECT_EQ(r.report.nReportLines(), 0);
    EXPECT_EQ(AddReportLine(*r.t.ctx, r.report, "x"), static_cast<std::int32_t>(r.t.clock->tick));
    EXPECT_EQ(r.report.nReportLines(), 1);
}

}  // namespace
}  // namespace qdesk
