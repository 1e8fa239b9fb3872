// One poll pass over the fake link: formats, change marking, the change log
// and the program log, rows the pass skips, and the ways a pass ends.

#include "tests/support/MonitorTestSupport.h"

#include "tests/support/FakeLinkApi.h"
#include "UI/monitor/MonitorPoll.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

namespace qdesk {
namespace {

using montest::addVar;

// A host whose pollEnabled returns a flag; a test clears the flag to stop a pass.
class FlagHost final : public MonitorPollHost {
public:
    bool pollEnabled() const override { return enabled; }
    bool enabled = true;
};

class PollTest : public ::testing::Test {
protected:
    // The value setWord takes, beside the port and address, for the words of X variables.
    static constexpr int kX = 0x40;

    // Connected from the start, because a pass that finds the program disconnected ends early.
    void SetUp() override {
        t.ctx->settings().bConnected = true;
        // Window messages after every read, so a test can act between rows.
        poll.timing.pumpIntervalMs = 0;
    }

    // Builds rows for the named variables over two port items. Mode 1 gives each name one row, and
    // mode 2 gives one row per port. The height and width in twips decide how many rows are
    // visible.
    void build(std::vector<std::string> names, int mode = 1) {
        RowBuildInput in;
        in.destNames = std::move(names);
        in.portItems = {"1-P01", "2-P02"};
        in.mode = mode;
        in.windowHeightTwips = 9700;
        in.frameWidthTwips = 14000;
        rows.build(m.Vars, in);
    }
    std::vector<std::string> logTexts() const {
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < log.size(); ++i) {
            texts.push_back(log.line(i).text);
        }
        return texts;
    }

    montest::MonitorContext t;
    FakeLinkApi link;
    DeskModule m{*t.ctx, link};
    MonitorRows rows;
    MonitorLog log;
    FwInfo fw;
    LinkState state;
    FlagHost host;
    // Declared last, so every member it refers to exists when it is built.
    MonitorPoll poll{m, rows, log, fw, state, host};
};

// Format 1 shows the 24-bit word unsigned, format 2 as six hex digits and format 3 signed.
// 0x800000 gives 8388608, 800000 or -8388608, while 0x7FFFFF stays 8388607 in both decimal
// formats.
TEST_F(PollTest, FormatsOfTheRowVariables) {
    struct Case {
        std::uint32_t word;
        int format;
        const char* text;
    } cases[] = {
        {0x800000, 3, "-8388608"}, {0x800000, 1, "8388608"}, {0x800000, 2, "800000"},
        {0x7FFFFF, 1, "8388607"},  {0x7FFFFF, 3, "8388607"}, {0x00ab0c, 2, "00AB0C"},
    };
    // n is raised before the address is formed, so v0 sits at address 1 and v5 at 6. Each word is
    // set at that same text read as hex.
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "v" + std::to_string(n++);
        addVar(m, name, "X", std::to_string(n)).iDisplayFormat = c.format;
        link.setWord(1, kX, static_cast<std::uint32_t>(std::stoul(std::to_string(n), nullptr, 16)), c.word);
    }
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        names.push_back("v" + std::to_string(i));
    }
    build(names);
    // The pass arguments are the port, Log and Only Change.
    ASSERT_EQ(poll.runPass({1, true, true}), PassOutcome::Completed);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows.text(i), cases[i].text);
        EXPECT_EQ(rows.row(i).labelFormat, cases[i].format);
    }
}

// Format 0 takes the settings' format 3, so 0xFFFFFF shows as -1 while the row's label format
// stays 0.
TEST_F(PollTest, FormatZeroTakesTheGlobalFormatButTheLabelKeepsZero) {
    addVar(m, "a", "X", "10");
    link.setWord(1, kX, 0x10, 0xFFFFFF);
    t.ctx->settings().iDisplayFormat = 3;
    build({"a"});
    poll.runPass({1, true, true});
    EXPECT_EQ(rows.text(0), "-1");
    EXPECT_EQ(rows.row(0).labelFormat, 0);
}

// On the first pass both rows differ from their empty start, so both are marked and logged with
// the test clock's date and time. The selection moves to the newest line. A second pass with the
// same values marks and logs nothing.
TEST_F(PollTest, ChangesAreMarkedAndLoggedOnce) {
    addVar(m, "a", "X", "10").iDisplayFormat = 2;
    addVar(m, "b", "X", "11").iDisplayFormat = 1;
    link.setWord(1, kX, 0x10, 5);
    link.setWord(1, kX, 0x11, 1234567);
    build({"a", "b"});

    poll.runPass({1, true, true});
    EXPECT_TRUE(rows.row(0).changed);
    EXPECT_TRUE(rows.row(1).changed);
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"03/09 14:05:07:1:a : 000005", "03/09 14:05:07:1:b : 1234567"}));
    EXPECT_EQ(log.selected(), 1);

    poll.runPass({1, true, true});
    EXPECT_FALSE(rows.row(0).changed);
    EXPECT_EQ(log.size(), 2u);

    // A seven-digit value that changes only in its last digit is a change.
    link.setWord(1, kX, 0x11, 1234568);
    // Advancing the clock shows that the new line's tick is the clock at this pass.
    t.clock->tick += 250;
    poll.runPass({1, true, true});
    EXPECT_FALSE(rows.row(0).changed);
    EXPECT_TRUE(rows.row(1).changed);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log.line(2).text, "03/09 14:05:07:1:b : 1234568");
    EXPECT_EQ(log.line(2).tick, static_cast<std::uint32_t>(t.clock->tick));

    // The program log holds the same three lines without their date and time.
    const std::vector<std::string> program = montest::programLogTexts(t.folder.path());
    EXPECT_EQ(program, (std::vector<std::string>{"1:a : 000005", "1:b : 1234567", "1:b : 1234568"}));
}

// With Only Change off, unchanged values are logged too. With Log off nothing is logged. showlog 0
// on b's row variable keeps b out while a still logs its value 0.
TEST_F(PollTest, LoggingSwitches) {
    addVar(m, "a", "X", "10");
    addVar(m, "b", "X", "11");
    build({"a", "b"});
    poll.runPass({1, true, false});
    poll.runPass({1, true, false});
    EXPECT_EQ(log.size(), 4u) << "every row on every pass without Only Change";

    log.clear();
    poll.runPass({1, false, false});
    EXPECT_EQ(log.size(), 0u) << "Log off";

    // Row variables are keyed by port and name, here 1:b.
    m.Vars.vars.find("1:b")->showlog = 0;
    poll.runPass({1, true, false});
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"03/09 14:05:07:1:a : 0"}));
}

// A refused read gives 0xFFFFFF, which shows as 16777215 unsigned and -1 signed. It still differs
// from the row's empty start, so the row is marked changed.
TEST_F(PollTest, RefusedReadShowsFFFFFFInTheRowFormat) {
    addVar(m, "a", "X", "10").iDisplayFormat = 1;
    addVar(m, "b", "X", "11").iDisplayFormat = 3;
    build({"a", "b"});
    link.refuseReads = true;
    poll.runPass({1, true, true});
    EXPECT_EQ(rows.text(0), "16777215");
    EXPECT_EQ(rows.text(1), "-1");
    EXPECT_TRUE(rows.row(1).changed);
}

// Mode 2 gives a one row per port item. The rows are read in order, port 1 then port 2, and every
// later read of the link check uses port 2. The chosen port in the settings stays 1.
TEST_F(PollTest, RowsOnSeveralPortsAndLinkCheckOnTheLastRowsPort) {
    addVar(m, "a", "X", "10");
    addVar(m, "vdslTerminal", "X", "20");
    link.setWord(1, kX, 0x10, 1);
    link.setWord(2, kX, 0x10, 2);
    build({"a"}, 2);
    ASSERT_EQ(rows.iRowCount(), 2);
    link.calls.clear();
    poll.runPass({1, true, true});
    EXPECT_EQ(rows.text(0), "1");
    EXPECT_EQ(rows.text(1), "2");
    EXPECT_EQ(link.calls[0], "ReadMemory 1 10 64");
    EXPECT_EQ(link.calls[1], "ReadMemory 2 10 64");
    // The link check reads its variables on port 2, the last row's.
    ASSERT_GT(link.calls.size(), 2u);
    for (std::size_t i = 2; i < link.calls.size(); ++i) {
        EXPECT_EQ(link.calls[i].rfind("ReadMemory 2 ", 0), 0u) << link.calls[i];
    }
    EXPECT_EQ(t.ctx->settings().iPort, 1);
}

// The two-word L variable gives four rows, each word read first with kX and then with 0x80: 0xA,
// 0xB, 0xC, 0xD. The two-word Y variable reads 0x40 and 0x41 with 0x80 only; 0x40 was never set,
// so its rows show 0 and 14.
TEST_F(PollTest, LHalvesAndMultiWordRows) {
    addVar(m, "l", "L", "30", 2);
    addVar(m, "w", "Y", "40", 2);
    link.setWord(1, kX, 0x30, 0xA);
    link.setWord(1, 0x80, 0x30, 0xB);
    link.setWord(1, kX, 0x31, 0xC);
    link.setWord(1, 0x80, 0x31, 0xD);
    link.setWord(1, 0x80, 0x41, 0xE);
    build({"l", "w"});
    poll.runPass({1, true, true});
    const std::vector<std::string> want = {"10", "11", "12", "13", "0", "14"};
    for (int i = 0; i < rows.iRowCount(); ++i) {
        SCOPED_TRACE(rows.row(i).key);
        EXPECT_EQ(rows.text(i), want[static_cast<std::size_t>(i)]);
    }
}

// Row 0 is the focus row, so it is not read and keeps empty text. The unknown name has no base.
// That leaves b as the only read.
TEST_F(PollTest, FocusRowHiddenRowsAndMissingBaseAreNotRead) {
    addVar(m, "a", "X", "10");
    addVar(m, "b", "X", "11");
    build({"a", "b", "unknown"});
    rows.iFocusRow = 0;
    link.calls.clear();
    poll.runPass({1, true, true});
    EXPECT_EQ(rows.text(0), "");
    EXPECT_EQ(rows.text(1), "0");
    EXPECT_EQ(link.readCount, 1);
}

// The failure is logged once with its step, CodePos=8, and the same text is the last line of the
// program log.
TEST_F(PollTest, RowVariableGoneAfterAMapLoadEndsThePassWithItsStep) {
    addVar(m, "a", "X", "10");
    build({"a"});
    // A map load replaces the set: the base comes back, its row variable not.
    m.Vars.vars = VarCollection();
    addVar(m, "a", "X", "10");
    EXPECT_EQ(poll.runPass({1, true, true}), PassOutcome::Failed);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log.line(0).text,
              "Monitor variables have problem!, CodePos=8,iCodePos2=0,Err Num=91,Desc=Object variable or With block "
              "variable not set");
    EXPECT_EQ(montest::programLogTexts(t.folder.path()).back(), log.line(0).text);
}

// Each case reads once from a fresh set, then replaces the set. A row variable that comes back at
// address 20 is read there and gives 000222. A base without its row variable fails the pass
// without reading. With the base gone, the pass completes and reads nothing.
TEST_F(PollTest, RowsFindTheirVariablesAgainAfterAMapLoadBetweenPasses) {
    link.setWord(1, kX, 0x10, 0x111);
    link.setWord(1, kX, 0x20, 0x222);
    struct Case {
        const char* what;
        bool base;
        bool rowVar;
        PassOutcome outcome;
        int reads;
    } cases[] = {
        {"base and row variable back, the row variable elsewhere", true, true, PassOutcome::Completed, 1},
        {"base back, row variable not", true, false, PassOutcome::Failed, 0},
        {"base gone", false, true, PassOutcome::Completed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.Vars.vars = VarCollection();
        addVar(m, "a", "X", "10").iDisplayFormat = 2;
        build({"a"});
        ASSERT_EQ(poll.runPass({1, true, false}), PassOutcome::Completed);
        ASSERT_EQ(rows.text(0), "000111");
        // The rows outlive the load; the variables they were read through
        // are gone with the old set.
        m.Vars.vars = VarCollection();
        if (c.base) {
            addVar(m, "a", "X", "10");
        }
        if (c.rowVar) {
            clsVar& v = addVar(m, "1:a", "X", "20");
            v.portID = 1;
            v.iDisplayFormat = 2;
        }
        // Reset so the case counts only the reads of the second pass.
        link.readCount = 0;
        link.calls.clear();
        EXPECT_EQ(poll.runPass({1, true, false}), c.outcome);
        EXPECT_EQ(link.readCount, c.reads);
        if (c.reads > 0) {
            EXPECT_NE(std::find(link.calls.begin(), link.calls.end(), "ReadMemory 1 20 64"), link.calls.end());
            EXPECT_EQ(rows.text(0), "000222");
        }
        if (c.outcome == PassOutcome::Failed) {
            EXPECT_EQ(log.line(log.size() - 1).text,
                      "Monitor variables have problem!, CodePos=8,iCodePos2=0,Err Num=91,Desc=Object variable or With "
                      "block variable not set");
        }
    }
}

// Each act happens at the first message pump, which follows the first row's read. The pass
// therefore ends after one read and leaves the link state as it was.
TEST_F(PollTest, PassEndsBeforeTheNextRowWhenStoppedDisconnectedOrRebuilt) {
    addVar(m, "a", "X", "10");
    addVar(m, "b", "X", "11");
    build({"a", "b"});
    struct Case {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"stop", [&] { host.enabled = false; }},
        {"disconnect", [&] { t.ctx->settings().bConnected = false; }},
        {"rows removed", [&] { build({}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.enabled = true;
        t.ctx->settings().bConnected = true;
        build({"a", "b"});
        link.readCount = 0;
        // The handler clears itself so the act happens once per case.
        t.pump->onPump = [&] {
            c.act();
            t.pump->onPump = nullptr;
        };
        EXPECT_EQ(poll.runPass({1, true, true}), PassOutcome::Ended);
        EXPECT_EQ(link.readCount, 1);
        EXPECT_EQ(state.iState, kLinkChecking) << "no link check";
    }
}

// Log is off for this pass. With one millisecond per read and a pump every 4 ms, the 51 visible
// rows give 51 / 4 = 12 pumps.
TEST_F(PollTest, WindowMessagesRunByTimeAndHiddenRowsCostNothing) {
    // 9700 twips high, three columns wide: 51 of the 10000 rows are visible.
    addVar(m, "big", "X", "1000", 10000);
    rows.build(m.Vars, [] {
        RowBuildInput in;
        in.destNames = {"big"};
        in.portItems = {"1-P01"};
        in.windowHeightTwips = 9700;
        in.frameWidthTwips = 3 * kRowColumnTwips;
        return in;
    }());
    ASSERT_EQ(rows.iRowCount(), 10000);
    // Each read takes a millisecond of the test's clock.
    link.onRead = [&](int, int, std::uint32_t) { ++t.clock->tick; };
    poll.timing.pumpIntervalMs = 4;
    t.pump->calls = 0;
    link.readCount = 0;
    ASSERT_EQ(poll.runPass({1, false, true}), PassOutcome::Completed);
    // 51 row reads, then the link check's own reads.
    EXPECT_GE(link.readCount, 51);
    EXPECT_EQ(t.pump->calls, 51 / 4) << "every 4 ms of reads, never for a hidden row";
}

// Twenty rows with Log on and Only Change off, so every row logs a line.
TEST_F(PollTest, ProgramLogLinesOfAPassAreWrittenTogetherAndBeforeMessagesRun) {
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        names.push_back("v" + std::to_string(i));
        addVar(m, names.back(), "X", std::to_string(10 + i));
    }
    build(names);
    int writes = 0;
    t.ctx->logs().rawWrite = [&](int fd, const char* data, std::size_t size) -> long {
        ++writes;
        return ::write(fd, data, size);
    };
    poll.timing.pumpIntervalMs = 1000;  // no messages inside this pass
    ASSERT_EQ(poll.runPass({1, true, false}), PassOutcome::Completed);
    EXPECT_EQ(montest::programLogTexts(t.folder.path()).size(), 20u);
    EXPECT_EQ(writes, 1) << "one write for the pass's 20 lines";

    // With messages after every read, whatever runs in them finds every
    // line so far in the file.
    poll.timing.pumpIntervalMs = 0;
    std::vector<std::size_t> seen;
    t.pump->onPump = [&] { seen.push_back(montest::programLogTexts(t.folder.path()).size()); };
    ASSERT_EQ(poll.runPass({1, true, false}), PassOutcome::Completed);
    ASSERT_EQ(seen.size(), 20u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // The first pass left 20 lines, so the pump after the i-th read (counting from 0) finds 20
        // + i + 1 lines.
        EXPECT_EQ(seen[i], 21 + i);
    }
}

// A pass started from a pump inside a running pass returns Busy and does nothing. The outer pass
// completes, and inPass is false afterwards.
TEST_F(PollTest, ATickInsideAPassDoesNothing) {
    addVar(m, "a", "X", "10");
    build({"a"});
    PassOutcome inner = PassOutcome::Completed;
    t.pump->onPump = [&] {
        t.pump->onPump = nullptr;
        inner = poll.runPass({1, true, true});
    };
    EXPECT_EQ(poll.runPass({1, true, true}), PassOutcome::Completed);
    EXPECT_EQ(inner, PassOutcome::Busy);
    EXPECT_FALSE(poll.inPass());
}

// With no rows, the link check reads on the given port, 2, and moves the state from stopped to
// checking. The completion message carries the test clock's time.
TEST_F(PollTest, WithoutRowsTheLinkCheckRunsOnTheChosenPort) {
    addVar(m, "vdslTerminal", "X", "20");
    state.iState = kLinkStopped;
    link.calls.clear();
    EXPECT_EQ(poll.runPass({2, true, true}), PassOutcome::Completed);
    EXPECT_EQ(state.iState, kLinkChecking);
    EXPECT_EQ(link.calls.at(0).rfind("ReadMemory 2 ", 0), 0u);
    EXPECT_EQ(poll.completedMessage(), "Monitoring -- update completed: 14:05:07");
}

// A library that cannot be reached fails the pass at the link check, which is logged once with
// CodePos=26 and Err Num=53.
TEST_F(PollTest, ALibraryThatCannotBeReachedEndsThePassAtTheLinkCheck) {
    addVar(m, "DipSettings", "X", "20");
    link.libraryMissing = true;
    EXPECT_EQ(poll.runPass({1, true, true}), PassOutcome::Failed);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log.line(0).text.rfind("Monitor variables have problem!, CodePos=26,iCodePos2=0,Err Num=53,", 0), 0u)
        << log.line(0).text;
}

}  // namespace
}  // namespace qdesk
