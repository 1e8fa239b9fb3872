// Which answer words answer which request: the owed answers in order, after
// their requests went out, on their ports, across exchanges; anything else is
// a stray. And how late the box's recent answers were.

#include "Dll/AnswerMatcher.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes high(int port) { return {0x12, 0x34, static_cast<std::uint8_t>(port << 5 | 0x1A)}; }
Bytes low(int port) { return {0x56, 0x00, static_cast<std::uint8_t>(port << 5 | 0x1C)}; }
Bytes ack(int port) { return {0x56, 0x00, static_cast<std::uint8_t>(port << 5 | 0x12)}; }
Bytes sample() { return {0x10, 0x20, 0x1E}; }
Bytes garbage() { return {0x01, 0x02, 0x15}; }

// Slots in order; an empty entry is a slot that answered nothing.
Bytes reply(std::initializer_list<Bytes> slots) {
    Bytes out;
    for (const Bytes& s : slots) {
        const Bytes word = s.empty() ? Bytes{0, 0, 0} : s;
        out.insert(out.end(), word.begin(), word.end());
    }
    return out;
}

Bytes quiet(std::size_t slots) { return Bytes(3 * slots, 0); }

TEST(AnswerMatcher, OnlyTheOwedAnswersInOrderMatch) {
    qlink::PollCounter polls{0};
    qlink::OutBuffer read;  // a read on wire port 2, then polls: answers from slot 2 on
    qlink::appendRead(read, 0x10, qlink::kSpaceX, 2, 0);
    qlink::appendPollBlock(read, 12, polls, 0);
    qlink::OutBuffer write;  // a write on wire port 1: its acknowledgement from slot 3 on
    qlink::appendWrite(write, 0x10, 0x123456, qlink::kSpaceX, 1, 0);
    qlink::appendPollBlock(write, 9, polls, 0);
    qlink::OutBuffer idle;
    qlink::appendPollBlock(idle, 15, polls, 0);
    struct Case {
        const char* name;
        const qlink::OutBuffer& sent;
        Bytes reply;
        std::size_t matched;
        std::size_t strays;
        std::size_t stillOwed;
    };
    const Case cases[] = {
        {"the read's answer", read, reply({{}, {}, high(2), low(2), {}, {}}), 1, 0, 0},
        {"the answer with samples between", read, reply({{}, sample(), high(2), sample(), low(2), {}}), 1, 0, 0},
        {"the write's acknowledgement", write, reply({{}, {}, {}, ack(1), {}, {}}), 1, 0, 0},
        {"no answer yet", read, reply({{}, {}, {}, {}, {}, {}}), 0, 0, 1},
        {"an answer cut off at the end", read, reply({{}, {}, {}, {}, {}, high(2)}), 0, 0, 1},
        {"a low word without its high word", read, reply({{}, {}, low(2), {}, {}, {}}), 0, 1, 1},
        {"an answer before the read went out", read, reply({high(2), low(2), {}, {}, {}, {}}), 0, 2, 1},
        {"the answer twice", read, reply({{}, {}, high(2), low(2), high(2), low(2)}), 1, 2, 0},
        {"an answer on another port", read, reply({{}, {}, high(0), low(0), {}, {}}), 0, 2, 1},
        {"a tag no one knows", read, reply({{}, {}, high(2), low(2), garbage(), {}}), 1, 1, 0},
        {"an acknowledgement in a read's exchange", read, reply({{}, {}, high(2), low(2), ack(2), {}}), 1, 1, 0},
        {"a read answer in a write's exchange", write, reply({{}, {}, {}, ack(1), high(1), low(1)}), 1, 2, 0},
        {"an idle exchange with only samples", idle, reply({sample(), {}, sample(), {}, {}}), 0, 0, 0},
        {"an idle exchange with an answer", idle, reply({{}, high(0), low(0), {}, {}}), 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qlink::AnswerMatcher m;
        ASSERT_TRUE(m.owe(c.sent, 100));
        const qlink::MatchStep step = m.match(c.reply, 100);
        EXPECT_EQ(step.matched, c.matched);
        EXPECT_EQ(step.strays, c.strays);
        EXPECT_EQ(m.owed(), c.stillOwed);
    }
}

TEST(AnswerMatcher, LateAnswersMatchInLaterExchangesAndTellHowLateTheBoxIs) {
    qlink::PollCounter polls{0};
    qlink::OutBuffer batch;  // reads on port 0 answerable from slots 2 and 6, then a write from slot 9
    qlink::appendRead(batch, 0x10, qlink::kSpaceY, 0, 0);
    qlink::appendPollBlock(batch, 6, polls, 0);
    qlink::appendRead(batch, 0x11, qlink::kSpaceY, 0, 0);
    qlink::appendWrite(batch, 0x12, 0x1, qlink::kSpaceY, 0, 0);
    qlink::appendPollBlock(batch, 6, polls, 0);
    ASSERT_EQ(batch.expected / 3, 11u);
    qlink::AnswerMatcher m;
    ASSERT_TRUE(m.owe(batch, 0));
    EXPECT_EQ(m.match(quiet(11), 0).anyAnswer, false);
    EXPECT_EQ(m.owed(), 3u);
    // Slots 11-15 of an idle exchange: the first answer, 11 slots late, and the
    // second one's high word; its low word comes in the next exchange.
    const qlink::MatchStep first = m.match(reply({{}, {}, high(0), low(0), high(0)}), 11);
    EXPECT_EQ(first.matched, 1u);
    EXPECT_EQ(first.strays, 0u);
    EXPECT_EQ(first.lastAnswerSlot, 15u);
    const qlink::MatchStep rest = m.match(reply({low(0), {}, ack(0), {}}), 16);
    EXPECT_EQ(rest.matched, 2u);
    EXPECT_EQ(rest.strays, 0u);
    EXPECT_EQ(rest.lastMatchedSlot, 18u);
    EXPECT_EQ(m.owed(), 0u);
    EXPECT_EQ(m.recentLateness(), 11u);  // the first answer; the others were 9 late

    // One very late answer stops counting once enough answers came after it.
    qlink::OutBuffer read;
    qlink::appendRead(read, 0x10, qlink::kSpaceX, 0, 0);
    std::uint64_t slot = 100;
    ASSERT_TRUE(m.owe(read, slot));
    m.match(quiet(500), slot += 2);
    m.match(reply({high(0), low(0)}), slot += 500);
    EXPECT_EQ(m.recentLateness(), 500u);
    for (std::size_t i = 0; i < qlink::AnswerMatcher::kRecentAnswers; ++i) {
        ASSERT_TRUE(m.owe(read, slot += 2));
        m.match(reply({{}, {}, high(0), low(0)}), slot);
        slot += 4;
    }
    EXPECT_EQ(m.recentLateness(), 0u);

    // What a gone request still owed is given up; its answer is then a stray.
    ASSERT_TRUE(m.owe(read, slot));
    m.forget();
    EXPECT_EQ(m.match(reply({{}, {}, high(0), low(0)}), slot).strays, 2u);
}

TEST(AnswerMatcher, ConfirmSlotsCoverOneRequestsSpacing) {
    qlink::PollCounter polls{0};
    qlink::OutBuffer single;
    qlink::appendRead(single, 0x10, qlink::kSpaceX, 0, 0);
    qlink::appendPollBlock(single, 50, polls, 0);
    EXPECT_EQ(qlink::confirmSlots(single), 2u);
    qlink::OutBuffer capture;  // 10 polls, read, 10 polls per word: answers 22 slots apart
    for (int i = 0; i < 3; ++i) {
        qlink::appendPollBlock(capture, 30, polls, 0);
        qlink::appendRead(capture, 0x10 + static_cast<std::uint32_t>(i), qlink::kSpaceY, 0, 0);
        qlink::appendPollBlock(capture, 30, polls, 0);
    }
    EXPECT_EQ(qlink::confirmSlots(capture), 24u);
}

}  // namespace
