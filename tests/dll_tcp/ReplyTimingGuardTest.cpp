// When a TCP reply is held back to see whether another answer follows it:
// when it came much sooner or much later than the box's usual answer time
// for its kind of request, and for a few replies after such an odd one;
// never while the guard is still learning that time.

#include <gtest/gtest.h>

#include <chrono>

#include "Dll/ReplyTimingGuard.h"

namespace {

using qlink::ReplyTimingGuard;
using std::chrono::microseconds;
using std::chrono::milliseconds;
constexpr ReplyTimingGuard::Duration kTakeAtOnce{};
constexpr std::size_t kRead = 0;
constexpr std::size_t kMib = 2;

void learn(ReplyTimingGuard& g, std::size_t kind, ReplyTimingGuard::Duration usual,
           std::size_t answers = ReplyTimingGuard::kWindow) {
    for (std::size_t i = 0; i < answers; ++i) {
        g.noteInStep(kind, usual);
    }
}

TEST(ReplyTimingGuard, HoldsOnlyRepliesFarFromTheUsualTime) {
    ReplyTimingGuard g;
    learn(g, kRead, microseconds(100));
    ASSERT_EQ(g.usual(kRead), microseconds(100));
    const struct {
        const char* name;
        ReplyTimingGuard::Duration answered;
        ReplyTimingGuard::Duration hold;
    } cases[] = {
        {"the usual time", microseconds(100), kTakeAtOnce},
        {"somewhat sooner", microseconds(60), kTakeAtOnce},
        {"a few times slower", microseconds(450), kTakeAtOnce},
        {"under half the usual time: the answer was on its way", microseconds(45), microseconds(300)},
        {"at once", microseconds(1), microseconds(300)},
        {"a copy 1 ms after its original", milliseconds(1), microseconds(1200)},
        {"a copy 10 ms after its original", milliseconds(10), microseconds(10200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(g.holdUntil(kRead, c.answered), c.hold);
    }
}

TEST(ReplyTimingGuard, HoldsTheFewRepliesAfterAnOddOneWhateverTheirTiming) {
    ReplyTimingGuard g;
    learn(g, kRead, microseconds(100));
    g.noteInStep(kRead, milliseconds(1));  // odd, yet nothing followed it
    for (int i = 0; i < ReplyTimingGuard::kWary; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g.holdUntil(kRead, microseconds(100)), microseconds(300));
        g.noteInStep(kRead, microseconds(100));
    }
    EXPECT_EQ(g.holdUntil(kRead, microseconds(100)), kTakeAtOnce);
}

TEST(ReplyTimingGuard, TakesEveryReplyAtOnceWhileLearning) {
    ReplyTimingGuard g;
    EXPECT_EQ(g.holdUntil(kRead, microseconds(1)), kTakeAtOnce);
    learn(g, kRead, microseconds(100), ReplyTimingGuard::kLearn - 1);
    EXPECT_EQ(g.usual(kRead), kTakeAtOnce);
    EXPECT_EQ(g.holdUntil(kRead, milliseconds(10)), kTakeAtOnce);
    g.noteInStep(kRead, microseconds(100));
    EXPECT_GT(g.holdUntil(kRead, milliseconds(10)), kTakeAtOnce);
}

TEST(ReplyTimingGuard, EachKindOfRequestHasItsOwnUsualTime) {
    // MIB objects may take the box far longer than words: neither kind's
    // replies look odd against the other's.
    ReplyTimingGuard g;
    learn(g, kRead, microseconds(100));
    learn(g, kMib, milliseconds(5));
    EXPECT_EQ(g.holdUntil(kMib, milliseconds(5)), kTakeAtOnce);
    EXPECT_EQ(g.holdUntil(kRead, microseconds(100)), kTakeAtOnce);
    EXPECT_EQ(g.holdUntil(kMib, microseconds(100)), milliseconds(15));
}

TEST(ReplyTimingGuard, TheUsualTimeIsTheMedianOfRecentAnswers) {
    // A few stray times, slow or quick, do not move it.
    ReplyTimingGuard g;
    learn(g, kRead, microseconds(100));
    g.noteInStep(kRead, milliseconds(20));
    g.noteInStep(kRead, milliseconds(20));
    g.noteInStep(kRead, microseconds(1));
    EXPECT_EQ(g.usual(kRead), microseconds(100));
    // A box that became slower for good is learnt within one window.
    learn(g, kRead, milliseconds(2));
    EXPECT_EQ(g.usual(kRead), milliseconds(2));
    EXPECT_EQ(g.holdUntil(kRead, milliseconds(2)), kTakeAtOnce);
    EXPECT_EQ(g.holdUntil(kRead, microseconds(100)), milliseconds(6));
}

}  // namespace
