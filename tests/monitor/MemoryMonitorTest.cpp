// The monitor object without its window, over the fake link: Start and Stop
// and what it tells its view, passes that end with the read timer or the
// window's close, rows written back, and the choices it keeps (selected
// variable, write mode).

#include "tests/support/MonitorTestSupport.h"

#include "UI/core/desk/DeskView.h"
#include "UI/monitor/MemoryMonitor.h"
#include "tests/support/DeskSeamFakes.h"
#include "tests/support/FakeLinkApi.h"
#include "tests/support/MemorySpaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qdesk {
namespace {

using montest::addVar;

using qtest::kX;

// A desk view that does nothing, for the DeskConnection the monitor needs. It reports window
// handle 1 and an empty frame rectangle.
class NoDesk final : public DeskView {
public:
    void setCaption(const std::string&) override {}
    std::string connectCaption() const override { return {}; }
    void setConnectCaption(const std::string&) override {}
    int windowHandle() override { return 1; }
    void stopMonitorTimers() override {}
    TwipsRect windowRectTwips() const override { return {}; }
};

// Records what the monitor tells its window; the read timer follows the
// poll as the window's does, unless a test stops it.
class RecordingView final : public MonitorView {
public:
    bool readTimerRunning() const override { return timer; }
    void pollChanged() override {
        calls.push_back("poll");
        timer = monitor->polling();
    }
    void logChanged() override { calls.push_back("log"); }
    void groupsChanged() override { calls.push_back("groups"); }
    void sourceChanged() override { calls.push_back("source"); }
    void destChanged() override { calls.push_back("dest"); }

    // Set in SetUp before any call can reach pollChanged, which dereferences it.
    const MemoryMonitor* monitor = nullptr;
    bool timer = false;
    // Holds notification names in arrival order; tests compare whole sequences.
    std::vector<std::string> calls;
};

class MemoryMonitorTest : public ::testing::Test {
protected:
    // The link is marked connected before open(). Variable a sits at X:10 with display format 2
    // and b at X:11 with format 1. The calls open() made are cleared so each test sees only its
    // own.
    void SetUp() override {
        view.monitor = &monitor;
        monitor.poll().timing.pumpIntervalMs = 0;  // window messages after every read
        t.ctx->settings().bConnected = true;
        addVar(m, "a", "X", "10").iDisplayFormat = 2;
        addVar(m, "b", "X", "11").iDisplayFormat = 1;
        monitor.open();
        view.calls.clear();
    }
    // Builds rows for the named variables on the one port item "1-P01".
    RowBuildResult build(std::vector<std::string> names) {
        RowBuildInput in;
        in.destNames = std::move(names);
        in.portItems = {"1-P01"};
        in.windowHeightTwips = 9700;
        in.frameWidthTwips = 14000;
        return monitor.buildRows(in);
    }

    // Declaration order matters, because each member is constructed from those declared above it.
    montest::MonitorContext t;
    FakeLinkApi link;
    DeskModule m{*t.ctx, link};
    NoDesk desk;
    DeskConnection connection{m, desk};
    RecordingLauncher launcher;
    RecordingView view;
    MemoryMonitor monitor{m, connection, launcher, view};
};

// The first checks read the state open() left: form slot 3 marked open, write mode 2 and the link
// stopped.
TEST_F(MemoryMonitorTest, StartAndStopTellTheView) {
    EXPECT_TRUE(t.ctx->settings().bFormOpen[3]);
    EXPECT_EQ(monitor.writeMode(), 2);
    EXPECT_EQ(connection.linkState.iState, kLinkStopped);

    // When not connected, start is refused with a message and the view hears nothing.
    t.ctx->settings().bConnected = false;
    EXPECT_EQ(monitor.startOrStop(), "Please connect first");
    EXPECT_FALSE(monitor.polling());
    EXPECT_TRUE(view.calls.empty());

    t.ctx->settings().bConnected = true;
    monitor.changeLog().add(1, "an old line");
    EXPECT_EQ(monitor.startOrStop(), "");
    EXPECT_TRUE(monitor.polling());
    EXPECT_TRUE(monitor.changeLog().empty()) << "a start empties the log";
    // The log is cleared before polling starts, so "log" arrives before "poll".
    EXPECT_EQ(view.calls, (std::vector<std::string>{"log", "poll"}));

    // With the link in the pass state, a second call stops polling and resets the link to stopped.
    connection.linkState.iState = kLinkPass;
    EXPECT_EQ(monitor.startOrStop(), "");
    EXPECT_FALSE(monitor.polling());
    EXPECT_EQ(connection.linkState.iState, kLinkStopped);
    EXPECT_EQ(view.calls.back(), "poll");
}

// Each case arms onPump to end the pass at the first window-message pump. With a pump interval of
// 0 that comes after the first read, so only one of the two rows is read.
TEST_F(MemoryMonitorTest, APassEndsWhenTheReadTimerStopsOrTheWindowCloses) {
    ASSERT_EQ(build({"a", "b"}), RowBuildResult::Built);
    ASSERT_EQ(monitor.startOrStop(), "");
    EXPECT_EQ(monitor.pollPass({1, true, true}), PassOutcome::Completed);
    struct Case {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"a shutdown stops the read timer", [&] { view.timer = false; }},
        {"the window closes", [&] { monitor.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Marks the window open again and restarts the timer, so every case starts alike, even
        // after the close case.
        monitor.shown();
        view.timer = true;
        link.readCount = 0;
        t.pump->onPump = [&] {
            c.act();
            // Clears itself so the action runs once per case.
            t.pump->onPump = nullptr;
        };
        EXPECT_EQ(monitor.pollPass({1, true, true}), PassOutcome::Ended);
        EXPECT_EQ(link.readCount, 1);
    }
    // The close case leaves slot 3 closed until shown() marks it open again.
    EXPECT_FALSE(t.ctx->settings().bFormOpen[3]);
    monitor.shown();
    EXPECT_TRUE(t.ctx->settings().bFormOpen[3]);
}

TEST_F(MemoryMonitorTest, ARowIsWrittenBackAndShownAfresh) {
    ASSERT_EQ(build({"a", "b"}), RowBuildResult::Built);
    // Row 0 is a, in format 2, at X:10 on port 1; it shows 0x12 as six hex digits.
    monitor.rows().show(0, 0x12, 2, 0);
    ASSERT_EQ(monitor.rows().text(0), "000012");

    // FF is written to word 0x10 and the row's text is cleared.
    EXPECT_EQ(monitor.writeRow(0, "FF"), RowWrite::Written);
    EXPECT_EQ(link.word(1, kX, 0x10), 0xFFu);
    EXPECT_EQ(monitor.rows().text(0), "") << "the next read shows the word";

    // Refused writes must make no link call, which the unchanged call count checks.
    const std::size_t calls = link.calls.size();
    EXPECT_EQ(monitor.writeRow(1, "1F"), RowWrite::Problem) << "decimal row, hex letters";
    EXPECT_EQ(monitor.writeRow(5, "1"), RowWrite::NotNumeric) << "no such row: nothing written";
    EXPECT_EQ(link.calls.size(), calls);
    monitor.rows().show(0, 0x12, 2, 0);

    // Typed text left in a box counts as a change at the next read.
    monitor.enterRow(0);
    EXPECT_EQ(monitor.rows().iFocusRow, 0);
    monitor.leaveRow(0, "000012");
    EXPECT_EQ(monitor.rows().text(0), "000012");
    monitor.leaveRow(0, "7");
    EXPECT_EQ(monitor.rows().iFocusRow, -1);
    EXPECT_EQ(monitor.rows().text(0), "");
}

TEST_F(MemoryMonitorTest, TheSelectedVariableAndTheWriteMode) {
    // details(name, true) selects a variable; passing false, as for a destination item, or an
    // unknown name leaves the selection empty.
    ASSERT_NE(monitor.details("a", false), nullptr);
    EXPECT_EQ(monitor.selectedVariable(), "") << "a destination item selects nothing";
    EXPECT_EQ(monitor.details("none", true), nullptr);
    EXPECT_EQ(monitor.selectedVariable(), "");
    ASSERT_NE(monitor.details("b", true), nullptr);
    EXPECT_EQ(monitor.selectedVariable(), "b");

    ASSERT_EQ(build({"a"}), RowBuildResult::Built);
    RowLoad loaded;
    // Loading row 0 selects the row's key, port then name, and fills its address. Row 3 does not
    // exist among the one built row, so loading it fails.
    ASSERT_TRUE(monitor.loadRow(0, EditorFields{}, loaded));
    EXPECT_EQ(monitor.selectedVariable(), "1:a");
    EXPECT_EQ(loaded.fields.addr, "10");
    EXPECT_FALSE(monitor.loadRow(3, EditorFields{}, loaded));

    // An applied write becomes the write mode; a refused one keeps it.
    EditorFields f;
    f.addr = "20";
    f.data = "XYZ";
    // Non-numeric data is refused with a message before anything is written.
    EXPECT_EQ(monitor.write(0, f, 1, "a").message, "The value must be numeric");
    EXPECT_EQ(monitor.writeMode(), 2);
    f.data = "5";
    EXPECT_TRUE(monitor.write(0, f, 1, "a").applied);
    EXPECT_EQ(link.word(1, kX, 0x20), 5u);
    EXPECT_EQ(monitor.writeMode(), 0);
}

TEST_F(MemoryMonitorTest, PickerChangesReachTheView) {
    // Each picker change sends exactly one notification: viewGroup the source list, moveAllTo and
    // clearDest the destination list, and resetGroup the groups.
    monitor.viewGroup("ALL", "");
    monitor.moveAllTo();
    EXPECT_EQ(monitor.picker().dest(), (std::vector<std::string>{"a", "b"}));
    monitor.clearDest();
    monitor.resetGroup();
    EXPECT_EQ(view.calls, (std::vector<std::string>{"source", "dest", "dest", "groups"}));
}

}  // namespace
}  // namespace qdesk
