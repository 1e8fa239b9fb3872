// What the painter takes from the link at each tick: panels, lamps, the live
// ring and the record and playback walk with its cursor.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dll/DisplaySource.h"
#include "DisplayTestSupport.h"
#include "platform/TraceSink.h"

namespace {

using displaytest::feedSamples;

// Each test gets a fresh module connected through the do-nothing transport. The DisplaySource's
// next() stands in for one paint tick.
class DisplaySourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        displaytest::useStreamTransport(module);
        ASSERT_EQ(module.qbAction(1, qlink::kTransportSerial), 1);
    }

    // Records n samples; sample k shows at (k % 256, k / 256) on port 1.
    void record(int n) {
        ASSERT_EQ(module.qbAction(10, 1), 1);
        std::vector<qlink::SampleDot> dots;
        for (int k = 0; k < n; ++k) {
            dots.push_back({k % 256, k / 256, 0});
        }
        feedSamples(module, dots);
        // Code 14 must report exactly n samples, or later cursor checks would be off.
        ASSERT_EQ(module.qbAction(14, 0), n);
    }
    static int indexOf(const qlink::SampleDot& d) { return d.x + 256 * d.y; }

    qlink::LinkModule module;
    qlink::DisplaySource source;
};

TEST_F(DisplaySourceTest, OnePanelAfterConnectFourAfterAnotherPort) {
    auto tick = source.next(module);
    EXPECT_FALSE(tick.fourPanels);
    ASSERT_TRUE(tick.snapshot.has_value());
    // Right after connect the run is 100.
    EXPECT_EQ(tick.snapshot->samePortRun, 100);

    // Two samples on port 0 keep one panel, and one sample on port 1 switches to four panels of
    // 512 by 536.
    feedSamples(module, {{10, 10, 0}, {20, 20, 0}});
    EXPECT_FALSE(source.next(module).fourPanels);
    feedSamples(module, {{30, 30, 1}});
    tick = source.next(module);
    EXPECT_TRUE(tick.fourPanels);
    EXPECT_EQ(qlink::renderSamples(*tick.snapshot, {}).size(), QSize(512, 536));
}

TEST_F(DisplaySourceTest, LiveSnapshotCopiesTheRingAndParameters) {
    ASSERT_EQ(module.qbAction(3, 2), 1);
    ASSERT_EQ(module.qbAction(7, 1), 1);
    feedSamples(module, {{10, 11, 0}, {12, 13, 0}});
    const auto tick = source.next(module);
    ASSERT_TRUE(tick.snapshot.has_value());
    const auto& s = *tick.snapshot;
    EXPECT_EQ(s.mode, 0);
    EXPECT_EQ(s.zoom, 2);
    EXPECT_TRUE(s.accumulate);
    // Two samples move the ring index to 6, and the second sample's x and y (12, 13) sit at bytes
    // 3 and 4.
    EXPECT_EQ(s.ringIndex, 6u);
    EXPECT_EQ(s.ring[3], 12);
    EXPECT_EQ(s.ring[4], 13);
}

TEST_F(DisplaySourceTest, ChangedLampShowsToggledOnceThenFollowsTheLamp) {
    displaytest::applyLampBits(module, 0b0101);
    auto s = *source.next(module).snapshot;
    EXPECT_EQ(s.lampsOn, (std::array<bool, 4>{true, false, true, false}));
    {
        std::lock_guard g(module.lock());
        // Reading the lamps for a snapshot zeroes the change counts.
        EXPECT_EQ(module.link()->lampChanges, (std::array<int, 4>{}));  // reset by the painter
    }

    // Lamp 1 blinks on and off between two ticks: the blink is shown once.
    displaytest::applyLampBits(module, 0b0111);
    displaytest::applyLampBits(module, 0b0101);
    s = *source.next(module).snapshot;
    EXPECT_EQ(s.lampsOn, (std::array<bool, 4>{true, true, true, false}));
    s = *source.next(module).snapshot;
    EXPECT_EQ(s.lampsOn, (std::array<bool, 4>{true, false, true, false}));
}

TEST_F(DisplaySourceTest, PausedPlaybackPaintsNothingUntilAStep) {
    record(1000);
    ASSERT_EQ(module.qbAction(10, 2), 1);
    ASSERT_EQ(module.qbAction(17, 0), 0);
    for (int i = 0; i < 3; ++i) {
        // Paused with no step, ticks give no snapshot and the cursor stays at 0.
        EXPECT_FALSE(source.next(module).snapshot.has_value());
    }
    EXPECT_EQ(module.qbAction(17, 0), 0);

    ASSERT_EQ(module.qbAction(16, 1), 1);
    const auto tick = source.next(module);
    ASSERT_TRUE(tick.snapshot.has_value());
    // One step paints a full window of 360 samples ending at index 359, and uses the step up.
    EXPECT_EQ(tick.snapshot->recorded.size(), 360u);
    EXPECT_EQ(module.qbAction(17, 0), 359);
    EXPECT_FALSE(source.next(module).snapshot.has_value());  // the step was used up
}

TEST_F(DisplaySourceTest, StepsMoveOneWindowEachWay) {
    record(1000);
    ASSERT_EQ(module.qbAction(10, 2), 1);
    ASSERT_EQ(module.qbAction(36, 50), 1);
    ASSERT_EQ(module.qbAction(13, 600), 1);  // seek
    // After the seek to 600, the first paint moves the cursor 50 to 650, so the window runs from
    // 650 - 359 = 291 to 650. Each step moves it 50 back or forward again.
    auto s = *source.next(module).snapshot;
    EXPECT_EQ(module.qbAction(17, 0), 650);
    ASSERT_EQ(s.recorded.size(), 360u);
    EXPECT_EQ(indexOf(s.recorded.front()), 291);
    EXPECT_EQ(indexOf(s.recorded.back()), 650);

    ASSERT_EQ(module.qbAction(16, -1), 1);
    s = *source.next(module).snapshot;
    EXPECT_EQ(module.qbAction(17, 0), 600);
    EXPECT_EQ(indexOf(s.recorded.back()), 600);

    ASSERT_EQ(module.qbAction(16, 1), 1);
    source.next(module);
    EXPECT_EQ(module.qbAction(17, 0), 650);

    // Back at the start the cursor stops at the first window.
    ASSERT_EQ(module.qbAction(13, 10), 1);
    source.next(module);
    ASSERT_EQ(module.qbAction(16, -1), 1);
    s = *source.next(module).snapshot;
    // From cursor 10 a back step cannot start before sample 0, so the window is 0 to 359.
    EXPECT_EQ(indexOf(s.recorded.front()), 0);
    EXPECT_EQ(module.qbAction(17, 0), 359);
}

TEST_F(DisplaySourceTest, PlayingMovesOneWindowPerTickAndStopsAtTheEnd) {
    record(700);
    ASSERT_EQ(module.qbAction(10, 2), 1);
    ASSERT_EQ(module.qbAction(11, 0), 1);
    source.next(module);
    EXPECT_EQ(module.qbAction(17, 0), 359);  // the first paint fills the window from the start
    std::vector<int> cursors;
    for (int i = 0; i < 8; ++i) {
        source.next(module);
        cursors.push_back(module.qbAction(17, 0));
    }
    // After the first window each tick advances 60 (359, 419, … 659). The next step would reach
    // 719 and is held at the last sample, 699.
    EXPECT_EQ(cursors, (std::vector<int>{419, 479, 539, 599, 659, 699, 699, 699}));
}

TEST_F(DisplaySourceTest, RecordModeShowsTheNewest360) {
    ASSERT_EQ(module.qbAction(10, 1), 1);
    auto s = *source.next(module).snapshot;  // nothing recorded yet
    EXPECT_TRUE(s.recorded.empty());
    record(0);
    std::vector<qlink::SampleDot> dots;
    for (int k = 0; k < 500; ++k) {
        dots.push_back({k % 256, k / 256, 2});
    }
    feedSamples(module, dots);
    source.next(module);  // places the cursor on the first sample
    s = *source.next(module).snapshot;
    EXPECT_EQ(s.mode, 1);
    ASSERT_FALSE(s.recorded.empty());
    EXPECT_EQ(indexOf(s.recorded.back()), 499);
    EXPECT_EQ(s.recorded.back().port, 2);
    EXPECT_EQ(module.qbAction(17, 0), 499);
    feedSamples(module, {{1, 3, 2}});
    s = *source.next(module).snapshot;
    EXPECT_EQ(s.recorded.size(), 360u);
    // With 501 samples the newest 360 start at 500 - 359 = 141, and the cursor follows the newest
    // sample to 500.
    EXPECT_EQ(indexOf(s.recorded.front()), 141);
    EXPECT_EQ(module.qbAction(17, 0), 500);
}

TEST_F(DisplaySourceTest, RingOverrunBetweenPaintsIsTraced) {
    std::vector<std::string> traces;
    auto old = qplat::setTraceHandler([&](qplat::TraceLevel, const std::string& t) { traces.push_back(t); });
    source.next(module);
    std::vector<qlink::SampleDot> dots(100, {1, 1, 0});
    feedSamples(module, dots);
    source.next(module);
    EXPECT_TRUE(traces.empty());
    // 700 samples are 2100 bytes against a 960-byte ring, so the painter loses data and traces it
    // once. The earlier 100 samples (300 bytes) gave no trace.
    dots.assign(700, {1, 1, 0});  // more than two turns of the ring
    feedSamples(module, dots);
    source.next(module);
    qplat::setTraceHandler(old);
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0], "\nDisplayDataLoss");
}

TEST_F(DisplaySourceTest, NoLinkNoPaint) {
    // Code 2 drops the link, and with no link next() returns no snapshot.
    ASSERT_EQ(module.qbAction(2, 0), 1);
    EXPECT_FALSE(source.next(module).snapshot.has_value());
}

}  // namespace
