// One firmware variable: its history, change codes, reads through the link,
// information text and the history plot files.

#include "tests/support/DeskTestContext.h"
#include "tests/support/FakeLinkApi.h"
#include "UI/core/vars/VarHistoryFiles.h"
#include "UI/core/vars/clsVar.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <map>

namespace qdesk {
namespace {

using test::DeskTestContext;
using test::readBytes;

// Collects every history value by index, from the first entry added to the newest, so a test can
// compare the whole history in one EXPECT.
std::vector<std::string> history(const clsVar& v) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < v.iHisCount(); ++i) {
        out.push_back(v.GetHisValue(i));
    }
    return out;
}

// AddValue appends only when the text differs from the newest entry, and the match is on exact
// text: the nine adds give six entries, because "00000a" and "00000A" both stay and only the
// direct repeats are dropped.
TEST(VarHistory, AddsOnlyOnChangeAndKeepsOddTextsExactly) {
    clsVar v;
    for (const char* value : {"000001", "000001", "000002", "000001", "00000a", "00000a", "00000A", "12", "12"}) {
        v.AddValue(10, value);
    }
    EXPECT_EQ(history(v), (std::vector<std::string>{"000001", "000002", "000001", "00000a", "00000A", "12"}));
    // Every add in this test used tick 10, so entry 4 ("00000A") carries it too.
    EXPECT_EQ(v.hisEntry(4).tick, 10);
    // Valid indexes run from 0 to iHisCount()-1; 6 and -1 both fall outside and throw DeskError.
    EXPECT_THROW(v.GetHisValue(6), DeskError);
    EXPECT_THROW(v.GetHisValue(-1), DeskError);
    v.ClearHis();
    EXPECT_EQ(v.iHisCount(), 0);
    // An empty history reports not checked.
    EXPECT_FALSE(v.getHisCheckd());
    v.setHisCheckd();  // nothing to mark
    // After ClearHis there is no newest entry to match, so even a value seen before is appended
    // again.
    v.AddValue(1, "000001");
    EXPECT_EQ(v.iHisCount(), 1);
}

// lastHisNumber must track the newest entry after every AddValue, including the repeats that add
// nothing.
TEST(VarHistory, LastNumberIsTheLastEntrysThroughChangesClearsAndMoves) {
    clsVar v;
    for (const char* value : {"000001", "000001", "00000a", "00000a", "12", "000002", "000002"}) {
        SCOPED_TRACE(value);
        v.AddValue(1, value);
        EXPECT_EQ(v.lastHisNumber(), v.hisNumber(v.iHisCount() - 1));
    }
    v.setHisCheckd();
    // Marking the history reported does not change the number; the newest text "000002" reads as
    // 2.
    EXPECT_EQ(v.lastHisNumber(), 2u);
    v.ClearHis();
    v.AddValue(2, "000003");
    EXPECT_EQ(v.lastHisNumber(), 3u);
    // The moved-to variable keeps the history, so its newest entry is still "000003".
    clsVar moved = std::move(v);
    EXPECT_EQ(moved.lastHisNumber(), 3u);
    moved.AddValue(3, "ZZ");
    // "ZZ" is not hexadecimal, so no number can be formed from the newest entry and the call
    // throws.
    EXPECT_THROW(moved.lastHisNumber(), DeskError);
}

// A row polled for days at the monitor's fastest period: the history keeps
// its newest entries, in order, with their odd texts, ticks and flags, and
// its size stays bounded.
TEST(VarHistory, KeepsTheNewestEntriesWithinItsBound) {
    clsVar v;
    const std::int32_t cap = clsVar::kMaxHisCount;
    // Gives six upper-case hex digits of the low 24 bits, e.g. i=26 gives "00001A", except for
    // indexes ending in 007 modulo 1000, which give non-hex text such as "odd7". Neighbouring
    // indexes never give the same text, so every add appends.
    const auto valueAt = [](std::int64_t i) {
        if (i % 1000 == 7) {
            return "odd" + std::to_string(i);
        }
        char buf[8];
        std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(i & 0xFFFFFF));
        return std::string(buf);
    };
    // Three times the bound plus five forces the history to drop old entries several times over.
    const std::int64_t added = 3 * static_cast<std::int64_t>(cap) + 5;
    for (std::int64_t i = 0; i < added; ++i) {
        v.AddValue(i, valueAt(i));
        // The bound has to hold after every single add, not only at the end.
        ASSERT_LE(v.iHisCount(), cap) << i;
    }
    v.setHisCheckd();
    const std::int32_t n = v.iHisCount();
    // Dropping old entries still leaves at least half the bound in place.
    EXPECT_GE(n, cap / 2);
    for (std::int32_t k = 0; k < n; ++k) {
        // The kept entries are exactly the last n added, so entry k holds index added-n+k, with
        // its tick and its text.
        const std::int64_t i = added - n + k;
        const HisEntry e = v.hisEntry(k);
        ASSERT_EQ(e.tick, i);
        ASSERT_EQ(e.value, valueAt(i));
        // After setHisCheckd only the newest entry carries the reported flag.
        ASSERT_EQ(e.reported, k == n - 1);
    }
    // The newest value is index added-1, written as its low 24 bits in hex, so its number is those
    // bits.
    EXPECT_EQ(v.lastHisNumber(), static_cast<std::uint32_t>((added - 1) & 0xFFFFFF));
    v.AddValue(added, valueAt(added - 1));  // the same as the last: nothing added
    EXPECT_EQ(v.iHisCount(), n);
}

TEST(VarHistory, ReportedFlagIsOnTheLastEntryOnly) {
    clsVar v;
    v.AddValue(1, "000001");
    // setHisCheckd marks the newest entry, which is the only one here.
    v.setHisCheckd();
    EXPECT_TRUE(v.getHisCheckd());
    EXPECT_TRUE(v.hisEntry(0).reported);
    v.AddValue(2, "000001");  // same value: still one entry, still reported
    EXPECT_TRUE(v.getHisCheckd());
    v.AddValue(3, "000002");
    // A new, different entry arrives unreported, so getHisCheckd follows the newest entry only.
    EXPECT_FALSE(v.getHisCheckd());
    // Adding does not touch earlier entries.
    EXPECT_EQ(v.GetHisValue(0), "000001");
}

TEST(VarHistory, HisCheckCodes) {
    struct Case {
        const char* name;
        std::vector<const char*> values;
        std::int32_t rptType;
        bool reported;
        std::int32_t bit;
        std::int32_t expected;
    };
    // The expected codes: 0 means nothing to report, 3 means only one read so far, 1 means the bit
    // went from clear to set between the last two entries, 2 means set to clear, and 4 means any
    // change when rptType is 2. A history already reported gives 0, as does rptType 7. Example:
    // 0x21 to 0x01 clears bit 5 (0x20), so the code is 2. 0x800000 sets bit 23, the top bit of a
    // 24-bit word.
    const Case cases[] = {
        {"empty", {}, 1, false, 5, 0},
        {"read once", {"000000"}, 1, false, 5, 3},
        {"bit 5 rises", {"000000", "000020"}, 1, false, 5, 1},
        {"bit 5 falls", {"000021", "000001"}, 1, false, 5, 2},
        {"bit unchanged, word changed", {"000020", "000021"}, 1, false, 5, 0},
        {"already reported", {"000000", "000020"}, 1, true, 5, 0},
        {"any change", {"000000", "000001"}, 2, false, 5, 4},
        {"other report type", {"000000", "000001"}, 7, false, 0, 0},
        {"bit 23", {"000000", "800000"}, 1, false, 23, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsVar v;
        v.rptType = c.rptType;
        for (const char* value : c.values) {
            // All adds use tick 0; the case tables never repeat a value, so each one appends.
            v.AddValue(0, value);
        }
        if (c.reported) {
            v.setHisCheckd();
        }
        EXPECT_EQ(v.hisCheck(c.bit), c.expected);
    }
}

TEST(VarHistory, StatesAndInfo) {
    clsVar v;
    v.name = "Foo";
    v.memtype = "X";
    v.addr = "1A2B";
    v.memsize = 3;
    // The fields are joined with CR LF and separated by ":" or "="; before memo, strGroupMemo and
    // portID are set, their lines are left out.
    EXPECT_EQ(v.GetVarInfo(), "Name:Foo\r\nType=X\r\nADDR:1A2B\r\nSize=3");
    v.memo = "Size:N";
    v.strGroupMemo = "rates";
    v.portID = 2;
    EXPECT_EQ(v.GetVarInfo(), "Name:Foo\r\nType=X\r\nADDR:1A2B\r\nSize=3\r\nmemo=Size:N\r\ngrpmemo=rates\r\nportid=2");
    // State slots run from 0 to 23 and start empty; 24 and -1 both throw.
    EXPECT_EQ(v.GetState(23), "");
    v.SetState(23, "LOS");
    EXPECT_EQ(v.GetState(23), "LOS");
    EXPECT_THROW(v.SetState(24, "x"), DeskError);
    EXPECT_THROW(v.GetState(-1), DeskError);
}

class VarRead : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 3 is the port used whenever the variable's portID is 0, as the read cases show.
        t.ctx->settings().iPort = 3;
        // History ticks count from iStartTick, so the first read is recorded at tick 1000.
        t.ctx->settings().iStartTick = t.clock->tick - 1000;
        v.name = "v";
        v.memtype = "X";
        // The leading zeros of the address are dropped in the call sent to the link ("1A2B").
        v.addr = "001A2B";
        v.memsize = 1;
    }
    DeskTestContext t;
    FakeLinkApi link;
    clsVar v;
};

TEST_F(VarRead, GetCurrentValueReadsTheFirstWordOnTheRightPortAndSpace) {
    struct Case {
        const char* memtype;
        std::int32_t portID;
        const char* call;
    };
    // A portID of 0 takes the settings port 3, while any other portID is used as given. Spaces X
    // and L read with 64, Y with 128, and P and Q with 0, with one ReadMemory call per read.
    const Case cases[] = {
        {"X", 0, "ReadMemory 3 1A2B 64"},
        {"Y", 2, "ReadMemory 2 1A2B 128"},
        {"L", 0, "ReadMemory 3 1A2B 64"},
        {"P", 0, "ReadMemory 3 1A2B 0"},
        {"Q", 0, "ReadMemory 3 1A2B 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memtype);
        link.calls.clear();
        v.memtype = c.memtype;
        v.portID = c.portID;
        EXPECT_EQ(v.GetCurrentValue(*t.ctx, link), 1);
        EXPECT_EQ(link.calls, std::vector<std::string>{c.call});
    }
}

TEST_F(VarRead, GetCurrentValueResults) {
    // Port 3, space 0x40 (64, the X space), word 0x1A2B.
    link.setWord(3, 0x40, 0x1A2B, 0x00002A);
    EXPECT_EQ(v.GetCurrentValue(*t.ctx, link), 1);
    // The clock moves 250 ticks, but the value is unchanged, so only the next changed read records
    // 1250.
    t.clock->tick += 250;
    EXPECT_EQ(v.GetCurrentValue(*t.ctx, link), 1);  // unchanged: no entry
    link.setWord(3, 0x40, 0x1A2B, 0x00002B);
    EXPECT_EQ(v.GetCurrentValue(*t.ctx, link), 1);
    EXPECT_EQ(history(v), (std::vector<std::string>{"00002A", "00002B"}));
    EXPECT_EQ(v.hisEntry(0).tick, 1000);
    EXPECT_EQ(v.hisEntry(1).tick, 1250);

    // Return codes: -1 when the link refuses or the library is missing, and -3 for the reply "2C".
    // A failed read adds no entry.
    link.refuseReads = true;
    EXPECT_EQ(v.GetCurrentValue(*t.ctx, link), -1);
    link.refuseReads = false;
    link.readReply = "2C";
    EXPECT_EQ(v.GetCurrentValue(*t.ctx, link), -3);
    link.readReply.reset();
    link.libraryMissing = true;
    EXPECT_EQ(v.GetCurrentValue(*t.ctx, link), -1);
    link.libraryMissing = false;
    // "12G4" is not hexadecimal: 0 comes back before any link call and the history is left alone.
    v.addr = "12G4";
    link.calls.clear();
    EXPECT_EQ(v.GetCurrentValue(*t.ctx, link), 0);
    EXPECT_TRUE(link.calls.empty());
    EXPECT_EQ(v.iHisCount(), 2);
}

TEST_F(VarRead, GetValueAryReadsEveryWordAndStopsAtARefusal) {
    v.memsize = 4;
    for (std::uint32_t k = 0; k < 4; ++k) {
        link.setWord(3, 0x40, 0x1A2B + k, 0x100 + k);
    }
    // The output array is replaced, not appended to, so "stale" disappears.
    std::vector<std::string> ary{"stale"};
    v.GetValueAry(*t.ctx, link, ary);
    EXPECT_EQ(ary, (std::vector<std::string>{"000100", "000101", "000102", "000103"}));
    // Four words are read one by one, so the last address is 1A2B+3 = 1A2E.
    EXPECT_EQ(link.calls.back(), "ReadMemory 3 1A2E 64");
    // After two reads the link refuses; the array keeps only the two words already read.
    link.readsBeforeRefusal = 2;
    v.GetValueAry(*t.ctx, link, ary);
    EXPECT_EQ(ary.size(), 2u);
    // GetValueAry never records history.
    EXPECT_EQ(v.iHisCount(), 0);
    v.addr = "zz";
    // Unlike GetCurrentValue, a bad address or a missing library throws here.
    EXPECT_THROW(v.GetValueAry(*t.ctx, link, ary), DeskError);
    v.addr = "1";
    link.libraryMissing = true;
    EXPECT_THROW(v.GetValueAry(*t.ctx, link, ary), DeskError);
}

TEST(VarHistoryFiles, DumpHisWritesEachPlotType) {
    DeskTestContext t;
    clsVar v;
    const std::pair<std::int64_t, const char*> entries[] = {
        {12345, "00000A"}, {13000, "000000"}, {14001, "00000A"}, {15500, "FFFFFF"}, {16000, "000000"}};
    for (const auto& [tick, value] : entries) {
        v.AddValue(tick, value);
    }
    struct Case {
        const char* id;
        std::string expected;
    };
    // Plot 1 lists every entry as seconds and its decimal value (12345 ticks gives 12.345, and
    // FFFFFF gives 16777215). Plot 2 leaves out the zero values. Plot 3 lists each distinct value
    // with its count, in order of first appearance ("00000A" twice gives "10 2"). Plot 4 is plot 3
    // without zero. Any other id writes an empty file. Each dump replaces the file.
    const Case cases[] = {
        {"1", "12.345 10\r\n13 0\r\n14.001 10\r\n15.5 16777215\r\n16 0\r\n"},
        {"2", "12.345 10\r\n14.001 10\r\n15.5 16777215\r\n"},
        {"3", "10 2\r\n0 2\r\n16777215 1\r\n"},
        {"4", "10 2\r\n16777215 1\r\n"},
        {"9", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        v.DumpHis(*t.ctx, c.id);
        EXPECT_EQ(readBytes(t.file(kVarHistoryLog)), c.expected);
    }
}

TEST(VarHistoryFiles, DumpHisThatCannotWriteThrows) {
    DeskTestContext t;
    clsVar v;
    v.AddValue(1, "000001");
    // A plain file now holds the "work" name, so the history log cannot be written there.
    test::writeBytes(t.file("work"), "a file where the folder should be");
    EXPECT_THROW(v.DumpHis(*t.ctx, "1"), DeskError);
}

TEST(VarHistoryFiles, PlotScriptCarriesACleanTitle) {
    DeskTestContext t;
    const std::string path = t.file("varhis_gnu.scr");
    // Double quotes, backquotes, backslashes, CR and LF are removed from the title, so it stays
    // inside the quoted set title string. The blanks around them remain, which gives the two
    // spaces before "bar".
    GenHisPlotScript("2", path, "3:Foo \"`rm -rf ~`\" \\ \r\nbar");
    EXPECT_EQ(readBytes(path),
              "show style data\r\nset xlabel \"time(secs)\"\r\nset grid\r\n"
              "set title \"3:Foo rm -rf ~  bar\"\r\nplot \"varhis.log\"\r\n");
    // Plot 3 labels the y axis "count" instead of the x axis with time.
    GenHisPlotScript("3", path, "t");
    EXPECT_EQ(readBytes(path), "show style data\r\nset ylabel \"count\"\r\nset grid\r\nset title \"t\"\r\n"
                               "plot \"varhis.log\"\r\n");
    // An unknown plot id leaves the script empty.
    GenHisPlotScript("x", path, "t");
    EXPECT_EQ(readBytes(path), "");
    GenHisPlotScript("1", t.file("no/such/folder/s.scr"), "t");  // silent
}

TEST(VarHistoryFiles, TickSecondsIsShortest) {
    // Milliseconds become seconds with trailing zeros dropped, and the point is dropped too when
    // nothing follows it; a negative tick keeps its sign.
    EXPECT_EQ(tickSeconds(12345), "12.345");
    EXPECT_EQ(tickSeconds(7000), "7");
    EXPECT_EQ(tickSeconds(7050), "7.05");
    EXPECT_EQ(tickSeconds(5), "0.005");
    EXPECT_EQ(tickSeconds(-1500), "-1.5");
}

TEST(VarHistoryFiles, LongHistoryStaysBoundedAndDumpsInOnePass) {
    DeskTestContext t;
    clsVar v;
    constexpr int kEntries = 1'000'000;
    for (int i = 0; i < kEntries; ++i) {
        char buf[8];
        // i % 1000 steps by one, so no value repeats its neighbour and every one of the million
        // adds appends.
        std::snprintf(buf, sizeof buf, "%06X", i % 1000);
        v.AddValue(i, buf);
    }
    const int kept = v.iHisCount();
    ASSERT_LE(kept, clsVar::kMaxHisCount);
    ASSERT_GE(kept, clsVar::kMaxHisCount / 2);
    v.DumpHis(*t.ctx, "3");
    // The count plot of the newest entries: how often each value was read,
    // in the order the values first appear.
    std::vector<int> order;
    std::map<int, int> counts;
    // The kept entries are the last `kept` indexes, so the expected counts are rebuilt from that
    // tail alone.
    for (int i = kEntries - kept; i < kEntries; ++i) {
        // A count that was 0 before this increment marks the first sighting, which fixes the
        // output order.
        if (counts[i % 1000]++ == 0) {
            order.push_back(i % 1000);
        }
    }
    std::string expected;
    for (const int value : order) {
        expected += std::to_string(value) + " " + std::to_string(counts[value]) + "\r\n";
    }
    EXPECT_EQ(readBytes(t.file(kVarHistoryLog)), expected);
}

}  // namespace
}  // namespace qdesk
