// Recording and playback through the record store's action codes, over a
// fake link whose answers a test sets.

#include "tests/support/DeskTestContext.h"

#include "tests/support/FakeLinkApi.h"
#include "UI/core/tools/SampleRecorder.h"
#include "tests/support/ForwardingLink.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace qdesk;
using qdesk::test::DeskTestContext;

// Answers QBAction codes from a table (1 when not in it), logging every call.
class AnswerLink final : public deskwin::ForwardingLink {
public:
    AnswerLink() : ForwardingLink(fake) {}

    FakeLinkApi fake;
    std::map<int, int> answers;

    // The fake is asked first, so every call lands in fake.calls with the fake's answer; the table
    // replaces that answer only when the call reached the link and the code has an entry, so an
    // unreached call keeps whatever the fake returned.
    LinkResult QBAction(int code, int value) override {
        LinkResult r = fake.QBAction(code, value);
        if (r.reached() && answers.count(code) != 0) {
            r.value = answers[code];
        }
        return r;
    }
};

// Members are built in declaration order, and each one uses those above it: m needs t's context
// and link, and rec needs m.
struct Recorder : ::testing::Test {
    DeskTestContext t;
    AnswerLink link;
    DeskModule m{*t.ctx, link};
    SampleRecorder rec{m};
    std::vector<std::int32_t> shown;

    // Every tick the recorder sends to the monitor is collected here, so a test can check whether
    // the monitor was updated and with which tick.
    void SetUp() override {
        rec.showTickHook = [this](std::int32_t tick) { shown.push_back(tick); };
    }
    std::vector<std::string>& calls() { return link.fake.calls; }
};

// Rec sends code 10 with 1, Play sends 12 and then 10 with 2, Normal sends 10 with 0, and each
// then reads code 14; the table answers 500 to every read, and playTotal keeps that answer.
TEST_F(Recorder, ModesSendTheirCodesAndReadTheTotal) {
    link.answers[14] = 500;
    rec.setMode(RecorderMode::Rec);
    rec.setMode(RecorderMode::Play);
    rec.setMode(RecorderMode::Normal);
    EXPECT_EQ(calls(), (std::vector<std::string>{"QBAction 10 1", "QBAction 14 0", "QBAction 12 0",
                                                 "QBAction 10 2", "QBAction 14 0", "QBAction 10 0",
                                                 "QBAction 14 0"}));
    EXPECT_EQ(rec.playTotal(), 500);
}

// Refused texts send nothing at all; 359, the largest step accepted, goes out as the value of code
// 36 before code 11 starts playback, and stopPlay sends 12 and clears the shared bPlaying flag.
TEST_F(Recorder, PlaybackNeedsAMoveStepBelow360) {
    rec.setMode(RecorderMode::Play);
    calls().clear();
    const std::pair<const char*, const char*> refused[] = {{"abc", "MoveStep need to numeric!"},
                                                           {"", "MoveStep need to numeric!"},
                                                           {"360", "MoveStep need to <360"}};
    for (const auto& [text, message] : refused) {
        SCOPED_TRACE(text);
        EXPECT_EQ(rec.startPlay(text), message);
        EXPECT_FALSE(rec.playing());
        EXPECT_FALSE(t.ctx->settings().bPlaying);
    }
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(rec.startPlay("359"), "");
    EXPECT_EQ(calls(), (std::vector<std::string>{"QBAction 36 359", "QBAction 11 0"}));
    EXPECT_TRUE(t.ctx->settings().bPlaying);
    rec.stopPlay();
    EXPECT_FALSE(t.ctx->settings().bPlaying);
    EXPECT_EQ(calls().back(), "QBAction 12 0");
}

TEST_F(Recorder, LeavingPlayModeWhilePlayingFreesTheMainWindow) {
    rec.setMode(RecorderMode::Play);
    ASSERT_EQ(rec.startPlay("300"), "");
    rec.setMode(RecorderMode::Play);  // chosen again: playback stops
    EXPECT_FALSE(t.ctx->settings().bPlaying);
    ASSERT_EQ(rec.startPlay("300"), "");
    rec.setMode(RecorderMode::Normal);
    EXPECT_FALSE(t.ctx->settings().bPlaying);
}

// Traced: total 1000 and position 250 give 250 * 100 / 1000 = 25; position 0 rises to 1; 5000
// gives 500 and falls to 100; the last case multiplies past the 32-bit range yet still expects
// 100.
TEST_F(Recorder, TimerShowsThePlayPositionOnTheBar) {
    struct Case {
        int total;
        int pos;
        int scroll;
    };
    // Total 0 puts the bar at the end; positions are clamped to 1..100.
    const Case cases[] = {{0, 0, 100}, {1000, 250, 25}, {1000, 0, 1}, {1000, 5000, 100}, {3, 2'000'000'000, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        link.answers[14] = c.total;
        link.answers[17] = c.pos;
        link.answers[23] = 4711;
        rec.setMode(RecorderMode::Play);
        ASSERT_EQ(rec.startPlay("300"), "");
        // The label is filled even with the monitor closed; only this open flag lets the tick
        // reach showTickHook.
        t.ctx->settings().bFormOpen[3] = true;
        shown.clear();
        const SampleRecorder::TimerView v = rec.timerTick();
        EXPECT_EQ(v.scrollValue, c.scroll);
        EXPECT_EQ(v.label, "Tick:4711");
        EXPECT_EQ(shown, std::vector<std::int32_t>{4711});
    }
}

TEST_F(Recorder, TimerShowsTheRecordTimeInRecMode) {
    rec.setMode(RecorderMode::Rec);
    // 125,400 clock units read as 125 whole seconds, shown as 2 m : 5 s with the remaining 400
    // dropped.
    t.clock->tick += 125'400;
    const SampleRecorder::TimerView v = rec.timerTick();
    EXPECT_EQ(v.label, "Recorded: 2 m : 5 s");
    EXPECT_EQ(v.scrollValue, 0);
    rec.setMode(RecorderMode::Normal);
    EXPECT_EQ(rec.timerTick().label, "");
}

// With the monitor closed, seek and step still return the tick label read with code 23 but push
// nothing into shown; reset sends code 13 with 0.
TEST_F(Recorder, SeekStepAndTheMonitorOnlyWhenItIsOpen) {
    link.answers[14] = 200;
    link.answers[23] = 99;
    rec.setMode(RecorderMode::Play);
    calls().clear();
    EXPECT_EQ(rec.seek(37), "Tick:99");  // 37 / 100 * 200 = 74
    EXPECT_EQ(rec.step(-1), "Tick:99");
    rec.reset();
    EXPECT_EQ(calls(), (std::vector<std::string>{"QBAction 13 74", "QBAction 23 0", "QBAction 16 -1",
                                                 "QBAction 23 0", "QBAction 13 0"}));
    EXPECT_TRUE(shown.empty());
    t.ctx->settings().bFormOpen[3] = true;
    rec.step(1);
    EXPECT_EQ(shown, std::vector<std::int32_t>{99});
}

// load sends code 22, then reads the total with 14 again and returns it; dump sends only 15.
TEST_F(Recorder, LoadReadsTheTotalAgainAndDumpWritesTheLog) {
    link.answers[14] = 321;
    EXPECT_EQ(rec.load(), 321);
    rec.dump();
    EXPECT_EQ(calls(), (std::vector<std::string>{"QBAction 22 0", "QBAction 14 0", "QBAction 15 0"}));
}

}  // namespace
