// The MIB dumps and their scheduler over the fake link.

#include "MibTestBench.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/workbench/mib/MibDump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace qdesk {
namespace {

using test::MibBench;
using test::readBytes;

// Connected bench over the small header's catalogue, with two ports and display format 2, which
// writes both decimal and hex. Every stamp checked below comes from the clock fixed in SetUp and
// moved by at().
class Dump : public ::testing::Test {
protected:
    void SetUp() override {
        b.settings().bConnected = true;
        b.settings().iDisplayFormat = 2;
        // ShowNode fills the pickers from the catalogue set just before it, so the two calls keep
        // this order.
        p.setCatalogue(parseMibHeader(test::kSmallHeader));
        p.ShowNode();
        p.setPortItems({"1-P01", "2-P02"});
        w.loadLists();
        d.loadLists();
        // A time of day of 10:07:30 gives the stamps ending 100730 and places the first scheduled
        // tick in minute 7.
        b.t.clock->time = LocalTime{2026, 3, 9, 10, 7, 30, 1};
    }
    // One watch-list row for port 1, interval 0, group LINE, table LineStatus, index OT and the
    // given parameter; appending "=text" gives the row a value.
    std::string row(const std::string& param) const {
        return MibWatch::DispToList("1-P01", "0-Ivl00", "0-LINE", "2-LineStatus", "0-OT", param);
    }
    void at(int hour, int minute, int second) {
        b.t.clock->time.hour = hour;
        b.t.clock->time.minute = minute;
        b.t.clock->time.second = second;
    }
    // A file that does not exist reads back as "<missing>".
    std::string dumped() const { return readBytes(d.mibValuePath()); }

    // Members are built in declaration order, and w holds p while d holds p and w, so these four
    // lines must keep this order.
    MibBench b;
    MibPicker p{b.m};
    MibWatch w{b.m, p, b.host};
    MibDump d{b.m, p, w, b.host};
};

TEST_F(Dump, PeriodZeroDumpsTheWatchListOnceWithOneStamp) {
    w.addRow(row("5-Rate") + "=1A      ");
    w.addRow(row("16-Margin"));
    // Choice 1 is dump kind 2: the watch rows are written as they stand, each behind a T= stamp,
    // and a row without a value has no "=".
    ASSERT_TRUE(d.selectDump(1));
    // The period was never chosen, so it is zero: the click dumps once, leaves timer 3 off and
    // keeps the caption "Repeat". No file existed, so nothing is asked.
    d.btnRepeatDump_Click();
    EXPECT_FALSE(d.timer3Enabled());
    EXPECT_EQ(d.repeatCaption(), "Repeat");
    EXPECT_EQ(dumped(), "T=20260309100730," + row("5-Rate") + "=1A      \r\nT=20260309100730," + row("16-Margin") +
                            "\r\n");
    EXPECT_EQ(b.t.prompter->records().size(), 0u);

    // The history list, kind 3.
    b.settings().bHistory = true;
    b.setMib(1, 0, 2, 0, 5, "00001B");
    w.GetMIBs();
    const std::string before = dumped();
    // Choice 2, kind 3, appends the history gathered by GetMIBs while bHistory was on, after the
    // lines already in the file.
    ASSERT_TRUE(d.selectDump(2));
    d.DumpToFile();
    EXPECT_EQ(dumped(), before + "T=20260309100730,100730,1000," + row("5-Rate") + "=1B      \r\n");
}

TEST_F(Dump, AnExistingFileIsDeletedOrKeptWithACommentOrNothingStarts) {
    test::writeBytes(d.mibValuePath(), "old\r\n");
    ASSERT_TRUE(d.selectDump(1));
    ASSERT_TRUE(d.selectMins(3));  // 15 minutes

    // Cancel on the delete question leaves the file alone and starts nothing.
    b.t.prompter->queueAnswer(PromptAnswer::Cancel);
    d.btnRepeatDump_Click();
    EXPECT_FALSE(d.timer3Enabled());
    ASSERT_EQ(b.t.prompter->records().size(), 1u);
    EXPECT_EQ(b.t.prompter->records()[0].text, "Are you sure to delete " + d.mibValuePath());
    EXPECT_EQ(b.t.prompter->records()[0].buttons, PromptButtons::YesNoCancel);

    // No keeps the file and then asks for a session comment, which is record 2. The third queued
    // input is the comment's text.
    b.t.prompter->queueAnswer(PromptAnswer::No);
    b.t.prompter->queueInput("cable B, 300 m");
    d.btnRepeatDump_Click();
    EXPECT_TRUE(d.timer3Enabled());
    EXPECT_EQ(d.repeatCaption(), "Stop");
    EXPECT_EQ(b.t.prompter->records()[2].text, "Input your comment about this session");
    EXPECT_EQ(b.t.prompter->records()[2].caption, "QuelbrinUI");
    // With an empty watch list each dump writes only the comment. The tick at 10:07:30 is the
    // first, and 10:15 is a multiple of 15, so there are two comment lines after "old".
    d.Timer3_Timer();
    at(10, 15, 0);
    d.Timer3_Timer();
    EXPECT_EQ(dumped(), "old\r\ncable B, 300 m\r\ncable B, 300 m\r\n");

    // Stop clears the comment; Yes deletes the file.
    d.btnRepeatDump_Click();
    EXPECT_FALSE(d.timer3Enabled());
    EXPECT_EQ(d.strSessionComment(), "");
    b.t.prompter->queueAnswer(PromptAnswer::Yes);
    // Minutes choice 0 is period zero, so the click after Yes deletes the file and dumps once. No
    // comment is left and the list is empty, so no file is created.
    ASSERT_TRUE(d.selectMins(0));
    d.btnRepeatDump_Click();
    EXPECT_EQ(dumped(), "<missing>");  // deleted, and an empty list adds nothing
    EXPECT_EQ(b.t.prompter->unanswered(), 0);

    // While a script runs nothing is asked and the file grows.
    test::writeBytes(d.mibValuePath(), "kept\r\n");
    // While a script runs the existing file is kept without a question, and the stamp uses the
    // 10:15:00 set earlier.
    b.settings().bScriptRun = true;
    w.addRow(row("5-Rate"));
    const std::size_t asked = b.t.prompter->records().size();
    d.btnRepeatDump_Click();
    EXPECT_EQ(b.t.prompter->records().size(), asked);
    EXPECT_EQ(dumped(), "kept\r\nT=20260309101500," + row("5-Rate") + "\r\n");
}

TEST_F(Dump, ScheduleDumpsAtTheFirstTickThenOnMultiplesOfThePeriod) {
    w.addRow(row("5-Rate"));
    ASSERT_TRUE(d.selectDump(1));
    ASSERT_TRUE(d.selectMins(3));  // 15
    d.btnRepeatDump_Click();
    ASSERT_TRUE(d.timer3Enabled());
    // The timer fires every 10 s whatever the period, and each tick decides whether to dump.
    EXPECT_EQ(d.timer3IntervalMs(), 10000);
    struct Tick {
        int h, m, s;
        bool dumps;
    };
    // 10:07:40 dumps as the first tick. 10:15:00 and 10:30:05 fall in multiples of 15 minutes.
    // 10:15:10 does not dump again, because that minute has already been dumped.
    const Tick ticks[] = {
        {10, 7, 40, true},  {10, 7, 50, false}, {10, 14, 50, false}, {10, 15, 0, true},
        {10, 15, 10, false}, {10, 30, 5, true},  {10, 31, 0, false},
    };
    std::size_t lines = 0;
    for (const Tick& t : ticks) {
        SCOPED_TRACE(std::to_string(t.m) + ":" + std::to_string(t.s));
        at(t.h, t.m, t.s);
        d.Timer3_Timer();
        lines += t.dumps ? 1 : 0;
        const std::string text = dumped();
        EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), lines);
    }
    // While the link is down the ticks do nothing.
    b.settings().bConnected = false;
    at(10, 45, 0);
    d.Timer3_Timer();
    // 630 is 10:30, the last dump, left unchanged by the tick taken while disconnected.
    EXPECT_EQ(d.iLastDumpMinute(), 10 * 60 + 30);

    // A period changed to something unusable ends the schedule with one message.
    b.settings().bConnected = true;
    // A period text that is not a number raises error 13 on the next tick, which stops the timer
    // and shows one message.
    d.setMinsText("soon");
    d.Timer3_Timer();
    EXPECT_FALSE(d.timer3Enabled());
    EXPECT_EQ(b.messages(), std::vector<std::string>{"DumpToFile have problem,err=13,Desc=Type mismatch"});
}

TEST_F(Dump, EveryObjectOfThePickersOnEveryPort) {
    // The Delay object of port 2, CHAN, ChanStatus, index 3 is the last one walked, and 0x1A is
    // 26.
    b.setMib(2, 1, 1, 3, 3, "00001A");
    // In the dump line, group and table are padded to 20, idx to 10 and param to 40.
    const std::string last = "T=S,P=2-P02,ivl=0-Ivl,Grp=" + PadRight("1-CHAN", 20) + ",Tbl=" +
                             PadRight("1-ChanStatus", 20) + ",idx=" + PadRight("3", 10) + ",param=" +
                             PadRight("3-Delay", 40);
    // Format 2 writes decimal and Hex, format 1 writes hex only, and formats 0 and 3 write
    // decimal.
    const std::pair<int, const char*> formats[] = {
        {2, ",value=26,Hex=1A"}, {1, ",value=1A"}, {0, ",value=26"}, {3, ",value=26"}};
    for (const auto& [format, value] : formats) {
        SCOPED_TRACE(format);
        b.settings().iDisplayFormat = format;
        std::string out;
        d.DumpMIBvalue(out, "S");
        // The 10 are LineStatus's 2 parameters at 2 indexes, LineIntl's Depth at 2 indexes and
        // ChanStatus's Delay at 4 indexes.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 20);  // 10 objects on each of 2 ports
        EXPECT_EQ(out.substr(out.size() - last.size() - std::string(value).size() - 2), last + value + "\r\n");
        EXPECT_EQ(out.substr(0, 29), "T=S,P=1-P01,ivl=0-Ivl,Grp=0-L");
    }
    // The pickers and the current port stay on the last items.
    EXPECT_EQ(p.cmbPort().text, "2-P02");
    EXPECT_EQ(b.settings().iPort, 2);
    EXPECT_EQ(p.cmbParam().text, "3-Delay");
    // A value of several words is too large for a number: it is written as
    // its hexadecimal text, whole, and the dump goes on to the last object.
    b.setMib(1, 0, 2, 0, 5, "1000000000ab000000");
    const std::pair<int, const char*> longFormats[] = {{2, ",value=1000000000AB000000,Hex=1000000000AB000000\r\n"},
                                                       {1, ",value=1000000000AB000000\r\n"},
                                                       {0, ",value=1000000000AB000000\r\n"}};
    for (const auto& [format, value] : longFormats) {
        SCOPED_TRACE(format);
        b.settings().iDisplayFormat = format;
        std::string out;
        d.DumpMIBvalue(out, "S");
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 20);
        EXPECT_NE(out.find(PadRight("5-Rate", 40) + value), std::string::npos);
    }
    // A value that is no hexadecimal number still fails the dump.
    b.setMib(1, 0, 2, 0, 5, "12G4");
    std::string out;
    EXPECT_THROW(d.DumpMIBvalue(out, "S"), DeskError);
}

// Choice 3, kind 4, reads each row afresh, stamps it with the time of day only and pads the value
// to 8 characters. The 12-digit value is written unpadded and also appears once as a message.
TEST_F(Dump, WatchListReadAfresh) {
    w.addRow(row("5-Rate") + "=old     ");
    w.addRow(row("16-Margin"));
    b.setMib(1, 0, 2, 0, 5, "00001a");
    b.setMib(1, 0, 2, 0, 16, "00000100000A");
    ASSERT_TRUE(d.selectDump(3));
    d.DumpToFile();
    EXPECT_EQ(dumped(), "100730," + row("5-Rate") + "=1A      \r\n100730," + row("16-Margin") + "=00000100000A\r\n");
    EXPECT_EQ(b.messages(), std::vector<std::string>{"00000100000A"});

    // With format 0 the same read gives 26. The prefix length is 7 for "100730,", then the row,
    // then 9 for "=26      ".
    b.settings().iDisplayFormat = 0;
    std::string out;
    ASSERT_TRUE(d.GetMIBsAll(out));
    EXPECT_EQ(out.substr(0, 7 + row("").size() + 9), "100730," + row("5-Rate") + "=26      ");

    // A row whose read fails writes nothing and says so in the caption.
    w.addRow(MibWatch::DispToList("2-P02", "3-Ivl03", "0-LINE", "2-LineStatus", "1-RT", "5-Rate"));
    out.clear();
    EXPECT_FALSE(d.GetMIBsAll(out));
    EXPECT_EQ(out, "");
    ASSERT_EQ(b.host.captions.size(), 1u);
    EXPECT_EQ(b.host.captions[0].first, "ReadMIB ERROR: Port=2,Group=0,Table=2,Idx=1-RT,Param=5,Interval=3-Ivl03");
    EXPECT_TRUE(b.host.captions[0].second);
}

TEST_F(Dump, RatesOfTheCurrentPortForPlotting) {
    // Kbit/s becomes Mbit/s with one decimal. Halves round up, so 48250 gives 48.3 and 50 gives
    // .1. A leading zero is dropped, so 512 gives .5 and 49 gives ".". A trailing zero is dropped,
    // so 12000 gives "12.".
    const std::pair<int, const char*> rates[] = {{0, "."},       {512, ".5"},   {48300, "48.3"}, {12000, "12."},
                                                 {48250, "48.3"}, {49, "."},     {50, ".1"},      {-1500, "-1.5"}};
    for (const auto& [kbps, text] : rates) {
        EXPECT_EQ(MibDump::formatRate(kbps), text) << kbps;
    }
    // Position 1 is port 2; index 1 is read as downstream and index 0 as upstream.
    p.selectPort(1);
    b.setMib(2, 0, 2, 1, 10, "00BCAC");  // 48300
    b.setMib(2, 0, 2, 0, 10, "0030D4");  // 12500
    // Choice 4 is the rate dump, written into the work folder.
    ASSERT_TRUE(d.selectDump(4));
    // Without the work folder the dump fails.
    EXPECT_THROW(d.DumpToFile(), DeskError);
    std::filesystem::create_directory(b.t.file("work"));
    d.DumpToFile();
    // The file name follows the host's noise flag and distance: without noise the file is
    // 24C1000.txt, and with noise and distance 300 it is 24N300.txt, each holding port, downstream
    // and upstream separated by tabs.
    b.host.noise = true;
    b.host.distance = "300";
    d.DumpToFile();
    EXPECT_EQ(readBytes(b.t.file("work/24C1000.txt")), "2\t48.3\t12.5\r\n");
    EXPECT_EQ(readBytes(b.t.file("work/24N300.txt")), "2\t48.3\t12.5\r\n");
    // A value too long for a number is written as read, and the line is whole.
    b.setMib(2, 0, 2, 1, 10, "00bcac00bcac");
    d.DumpToFile();
    EXPECT_EQ(readBytes(b.t.file("work/24N300.txt")), "2\t48.3\t12.5\r\n2\t00BCAC00BCAC\t12.5\r\n");

    // A line length is part of a file name, never a path of its own.
    b.host.distance = "../../etc/x";
    // The click reports the failure as error 52 in one message instead of throwing.
    d.btnRepeatDump_Click();
    ASSERT_EQ(b.messages().size(), 1u);
    EXPECT_EQ(b.messages()[0].rfind("DumpToFile have problem,err=52,", 0), 0u);
}

TEST_F(Dump, RepeatNeedsTheLink) {
    b.settings().bConnected = false;
    d.btnRepeatDump_Click();
    EXPECT_EQ(b.messages(), std::vector<std::string>{"Please connect first"});
    EXPECT_FALSE(d.timer3Enabled());
    b.settings().bConnected = true;
    // A negative period also starts nothing; the second message's text is not checked.
    d.setMinsText("-5");
    d.btnRepeatDump_Click();
    EXPECT_FALSE(d.timer3Enabled());
    EXPECT_EQ(b.messages().size(), 2u);
}

}  // namespace
}  // namespace qdesk
