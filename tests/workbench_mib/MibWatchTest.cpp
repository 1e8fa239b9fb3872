// The MIB watch list over the fake link.

#include "MibTestBench.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/workbench/mib/MibWatch.h"

#include <gtest/gtest.h>

namespace qdesk {
namespace {

using test::MibBench;

class Watch : public ::testing::Test {
protected:
    // The picker's catalogue comes from kSmallHeader, which defines LineStatus as table 2 and
    // Margin as &H10 = 16. After loadLists the pickers stand on port 1, group LINE, table
    // LineStatus, index OT and parameter Rate, which is the object 1 0 2 0 5 used throughout.
    // Display format 2 reads and writes values as hexadecimal.
    void SetUp() override {
        b.settings().bConnected = true;
        b.settings().iDisplayFormat = 2;
        p.setCatalogue(parseMibHeader(test::kSmallHeader));
        p.ShowNode();
        p.setPortItems({"1-P01", "2-P02"});
        w.loadLists();
    }
    // Builds a watch row with the interval, group and table fixed as the pickers hold them.
    std::string row(const std::string& port, const std::string& index, const std::string& param) const {
        return MibWatch::DispToList(port, "0-Ivl00", "0-LINE", "2-LineStatus", index, param);
    }

    MibBench b;
    MibPicker p{b.m};
    MibWatch w{b.m, p, b.host};
};

TEST_F(Watch, RowsAreFixedWidthFields) {
    // Fields are cut or padded to fixed widths: 0-LINE becomes 0-LIN, 0-Near becomes 0-Ne, and the
    // parameter is padded to 36.
    EXPECT_EQ(MibWatch::DispToList("1-P01", "0-Ivl00", "0-LINE", "1-LineStatus", "0-Near", "5-Rate"),
              "1-P01 | 0-Ivl00  | 0-LIN | 1-LineStatus       | 0-Ne | " + PadRight("5-Rate", 36));
    w.btnGetMIB_Click();
    ASSERT_EQ(w.lstMIB().size(), 1u);
    EXPECT_EQ(w.lstMIB()[0], row("1-P01", "0-OT", "5-Rate"));
    // The numbers are port 1, interval 0, group 0, table 2, index 0 and parameter 5. A row with
    // too few fields throws DeskError.
    EXPECT_EQ(MibWatch::rowNumbers(w.lstMIB()[0]), (MibObjectNumbers{1, 0, 0, 2, 0, 5}));
    EXPECT_THROW(MibWatch::rowNumbers("1-P01 | 2"), DeskError);
}

TEST_F(Watch, MultiAddKinds) {
    struct Case {
        int kind;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {0, {row("1-P01", "0-OT", "5-Rate"), row("1-P01", "0-OT", "16-Margin")}},
        {1, {row("1-P01", "0-OT", "5-Rate"), row("1-P01", "1-RT", "5-Rate")}},
        {2, {row("1-P01", "0-OT", "5-Rate"), row("2-P02", "0-OT", "5-Rate")}},
        {3,
         {row("1-P01", "0-OT", "5-Rate"), row("1-P01", "1-RT", "5-Rate"), row("2-P02", "0-OT", "5-Rate"),
          row("2-P02", "1-RT", "5-Rate")}},
    };
    // Kind 0 adds every parameter of the picked table, kind 1 both sides, kind 2 every port, and
    // kind 3 both sides on every port. The list is cleared before each kind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        w.btnClear_Click();
        ASSERT_TRUE(w.selectMulti(c.kind));
        w.btnMulti_Click();
        EXPECT_EQ(w.lstMIB(), c.rows);
    }
}

TEST_F(Watch, PollReadsOneRowPerTickAndKeepsHistoryOfChanges) {
    b.settings().bHistory = true;
    for (const char* param : {"5-Rate", "16-Margin"}) {
        w.addRow(row("1-P01", "0-OT", param));
    }
    w.addRow(row("2-P02", "1-RT", "5-Rate"));
    b.setMib(1, 0, 2, 0, 5, "00001A");
    b.setMib(1, 0, 2, 0, 16, "00000100000A");
    b.setMib(2, 0, 2, 1, 5, "7FFFFF");
    // Each tick reads one row and moves on, so three ticks read each of the three rows once and
    // the position wraps back to 0.
    for (int i = 0; i < 3; ++i) {
        w.GetMIBs();
    }
    EXPECT_EQ(b.callsStartingWith("ReadMIB"), 3);
    EXPECT_EQ(w.iWatchPos(), 0);
    // Short values are padded to eight characters, a 12-digit value is shown whole, and 7FFFFF is
    // shown as NA.
    EXPECT_EQ(w.lstMIB()[0], row("1-P01", "0-OT", "5-Rate") + "=1A      ");
    EXPECT_EQ(w.lstMIB()[1], row("1-P01", "0-OT", "16-Margin") + "=00000100000A");
    EXPECT_EQ(w.lstMIB()[2], row("2-P02", "1-RT", "5-Rate") + "=NA      ");
    ASSERT_EQ(w.lstHis().size(), 1u);  // the long value and NA make none
    // The history line ends with the row, after two fields; the second is the host's distance
    // text, "1000".
    EXPECT_EQ(w.lstHis()[0], "140507,1000," + w.lstMIB()[0]);

    // Unchanged: no line; changed to 0: none; changed to 7: one.
    w.GetMIBs();
    b.setMib(1, 0, 2, 0, 5, "000000");
    // Three ticks cover all three rows, so row 0 is read once per value. Only the change to 7 adds
    // a history line, which makes two.
    w.GetMIBs(), w.GetMIBs(), w.GetMIBs();
    b.setMib(1, 0, 2, 0, 5, "000007");
    w.GetMIBs(), w.GetMIBs(), w.GetMIBs();
    EXPECT_EQ(w.lstHis().size(), 2u);
    EXPECT_EQ(w.lstMIB()[0], row("1-P01", "0-OT", "5-Rate") + "=7       ");

    b.settings().iDisplayFormat = 1;
    b.setMib(1, 0, 2, 0, 5, "0000FF");
    w.GetMIBs(), w.GetMIBs(), w.GetMIBs();
    // Format 1 shows FF as 255.
    EXPECT_EQ(w.lstMIB()[0], row("1-P01", "0-OT", "5-Rate") + "=255     ");
    EXPECT_TRUE(b.messages().empty());
}

TEST_F(Watch, PollFailuresAndPositions) {
    w.addRow(row("1-P01", "0-OT", "5-Rate"));
    w.addRow(row("1-P01", "0-OT", "16-Margin"));
    // The value is not hex, so the failed tick raises one message but still advances the position.
    b.setMib(1, 0, 2, 0, 5, "12G");
    w.GetMIBs();
    ASSERT_EQ(b.messages().size(), 1u);
    EXPECT_EQ(b.messages()[0], "Error happen in application, ignore it,err desc=Type mismatch");
    EXPECT_EQ(w.iWatchPos(), 1);  // the next tick reads the next row

    // Not connected: the ticks read nothing.
    b.settings().bConnected = false;
    w.GetMIBs();
    EXPECT_EQ(b.callsStartingWith("ReadMIB"), 1);
    b.settings().bConnected = true;

    // Cleared and refilled with fewer rows: the position starts over.
    w.btnClear_Click();
    w.addRow(row("1-P01", "0-OT", "5-Rate"));
    // Position 1 lies past the single row, so this tick returns it to 0 without reading, and the
    // count stays at 1.
    w.GetMIBs();
    EXPECT_EQ(w.iWatchPos(), 0);
    EXPECT_EQ(b.callsStartingWith("ReadMIB"), 1);

    // Delete needs a selection and starts over.
    w.addRow(row("1-P01", "0-OT", "16-Margin"));
    w.GetMIBs();
    // With no row selected, Delete removes nothing.
    w.btnDelete_Click();
    EXPECT_EQ(w.lstMIB().size(), 2u);
    w.selectRow(0);
    // Deleting the selected row 0 leaves the Margin row and resets the position.
    w.btnDelete_Click();
    ASSERT_EQ(w.lstMIB().size(), 1u);
    EXPECT_EQ(w.iWatchPos(), 0);
    EXPECT_EQ(w.lstMIB()[0], row("1-P01", "0-OT", "16-Margin"));
}

TEST_F(Watch, RepeatAndPollPeriod) {
    // The poll period starts at 1000 ms. Repeat toggles the timer and switches its caption between
    // Stop and Repeat.
    EXPECT_EQ(w.timer2IntervalMs(), 1000);
    w.btnRepeatMIB_Click();
    EXPECT_TRUE(w.timer2Enabled());
    EXPECT_EQ(w.repeatCaption(), "Stop");
    w.btnRepeatMIB_Click();
    EXPECT_FALSE(w.timer2Enabled());
    EXPECT_EQ(w.repeatCaption(), "Repeat");

    b.settings().bConnected = false;
    // While not connected, Repeat leaves the timer off and asks for a connection.
    w.btnRepeatMIB_Click();
    EXPECT_FALSE(w.timer2Enabled());
    EXPECT_EQ(b.messages(), std::vector<std::string>{"Please connect first"});

    // Choice 3 sets 5000 ms. Typed text takes effect only on cmbTime2_Click, and text that is not
    // a positive number leaves the period at 500.
    ASSERT_TRUE(w.selectTime2(3));
    EXPECT_EQ(w.timer2IntervalMs(), 5000);
    w.setTime2Text("500");  // setting the text alone changes nothing
    EXPECT_EQ(w.timer2IntervalMs(), 5000);
    w.cmbTime2_Click();
    EXPECT_EQ(w.timer2IntervalMs(), 500);
    for (const char* bad : {"fast", "0", "-100"}) {
        w.setTime2Text(bad);
        w.cmbTime2_Click();
        EXPECT_EQ(w.timer2IntervalMs(), 500) << bad;
    }
}

TEST_F(Watch, WriteByDisplayFormat) {
    struct Case {
        int format;
        const char* text;
        const char* written;  // "" when nothing is written
        const char* message;
    };
    // Format 2 writes the text as hex, while formats 1, 3 and 0 convert from decimal (12 to C, 255
    // to FF, 16 to 10). Empty or non-numeric text is refused. Under format 2 a longer text must be
    // whole six-character words, so 7 digits fail and 12 pass.
    const Case cases[] = {
        {2, "12", "12", ""},
        {1, "12", "C", ""},
        {3, "255", "FF", ""},
        {0, "16", "10", ""},
        {2, "xyz", "", "MIB value must be numeric"},
        {1, "", "", "MIB value must be numeric"},
        {2, "1234567", "", "Multi-Address value must 6 char each"},
        {2, "00000100000A", "00000100000A", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Calls and messages are cleared so that each case checks only its own write.
        b.link.calls.clear();
        b.t.prompter->clear();
        b.settings().iDisplayFormat = c.format;
        w.setTxtMIB(c.text);
        w.cmdWriteMIB_Click();
        if (*c.written == 0) {
            EXPECT_EQ(b.callsStartingWith("WriteMIB"), 0);
        } else {
            ASSERT_EQ(b.link.calls.size(), 1u);
            EXPECT_EQ(b.link.calls[0], std::string("WriteMIB 1 0 2 0 5 ") + c.written);
        }
        EXPECT_EQ(b.messages(), *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
    // A selected row's object is written rather than the pickers'.
    w.addRow(row("2-P02", "1-RT", "16-Margin") + "=5       ");
    // A selected row's port, side and parameter take the place of the pickers'; the value stored
    // in the row plays no part.
    w.selectRow(0);
    w.setTxtMIB("7");
    w.cmdWriteMIB_Click();
    EXPECT_EQ(b.link.calls.back(), "WriteMIB 2 0 2 1 16 7");
    // A missing library gives error 53 and a refused write gives error 57, each as one message.
    b.link.libraryMissing = true;
    b.t.prompter->clear();
    w.cmdWriteMIB_Click();
    ASSERT_EQ(b.messages().size(), 1u);
    EXPECT_EQ(b.messages()[0].rfind("Write MIB have error,num=53,desc=", 0), 0u);
    // A write the box refuses is said as an error too, not passed off as done.
    b.link.libraryMissing = false;
    b.link.refuseMibWrites = true;
    b.t.prompter->clear();
    w.cmdWriteMIB_Click();
    ASSERT_EQ(b.messages().size(), 1u);
    EXPECT_EQ(b.messages()[0].rfind("Write MIB have error,num=57,desc=", 0), 0u) << b.messages()[0];
}

TEST_F(Watch, Average) {
    // With no rows the average is 0.
    EXPECT_EQ(w.CalAvg(), 0);
    b.settings().iDisplayFormat = 1;
    w.addRow(row("1-P01", "0-OT", "5-Rate") + "=10      ");
    w.addRow(row("1-P01", "0-OT", "5-Rate") + "=20      ");
    w.addRow(row("1-P01", "0-OT", "5-Rate"));
    // The row without a value counts in the divisor: (10 + 20 + 0) / 3 = 10.
    EXPECT_EQ(w.CalAvg(), 10);
    w.addRow(row("1-P01", "0-OT", "5-Rate") + "=NA      ");
    EXPECT_EQ(w.CalAvg(), 8);  // 30 / 4, the unavailable row counted as not polled
    b.settings().iDisplayFormat = 2;
    EXPECT_EQ(w.CalAvg(), 12);  // 0x10 + 0x20 = 48, / 4
    w.addRow(row("1-P01", "0-OT", "5-Rate") + "=ZZ      ");
    // One value that does not parse in the current format makes the whole average 0.
    EXPECT_EQ(w.CalAvg(), 0);
}

TEST_F(Watch, AverageOfASumBeyondALongIsZero) {
    struct Case {
        const char* name;
        int format;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"hexadecimal", 2, "7FFFFF00", "100     "},
        {"decimal", 1, "2147483600", "100     "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.settings().iDisplayFormat = c.format;
        w.btnClear_Click();
        w.addRow(row("1-P01", "0-OT", "5-Rate") + "=" + c.first);
        // A single value comes back unchanged, but adding 0x100 to 0x7FFFFF00, or 100 to
        // 2147483600, passes 2147483647, and the average becomes 0.
        EXPECT_EQ(w.CalAvg(), c.format == 2 ? 0x7FFFFF00 : 2147483600);
        w.addRow(row("1-P01", "0-OT", "5-Rate") + "=" + c.second);
        EXPECT_EQ(w.CalAvg(), 0);
    }
}

}  // namespace
}  // namespace qdesk
