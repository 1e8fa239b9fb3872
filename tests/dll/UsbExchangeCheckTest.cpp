// What counts as a whole answer to one USB exchange: exactly the answers of
// its requests, after they went out, on their ports; anything else is a stray.

#include "Dll/UsbExchangeCheck.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each helper builds one reply word: two data bytes, then a tag with the port from bit 5 up. The
// tag's low bits mark a high word (0x1A), low word (0x1C), acknowledgement (0x12) or sample
// (0x1E). garbage uses 0x15, which is none of these.
Bytes high(int port) { return {0x12, 0x34, static_cast<std::uint8_t>(port << 5 | 0x1A)}; }
Bytes low(int port) { return {0x56, 0x00, static_cast<std::uint8_t>(port << 5 | 0x1C)}; }
Bytes ack(int port) { return {0x56, 0x00, static_cast<std::uint8_t>(port << 5 | 0x12)}; }
Bytes sample() { return {0x10, 0x20, 0x1E}; }
Bytes garbage() { return {0x01, 0x02, 0x15}; }

// Slots in order; an empty entry is a slot that answered nothing.
Bytes reply(std::initializer_list<Bytes> slots) {
    Bytes out;
    for (const Bytes& s : slots) {
        // A silent slot still takes three zero bytes, so each word stays at the position of its
        // poll slot.
        const Bytes word = s.empty() ? Bytes{0, 0, 0} : s;
        out.insert(out.end(), word.begin(), word.end());
    }
    return out;
}

TEST(UsbExchangeCheck, OnlyTheRequestsOwnAnswersMakeAWholeExchange) {
    // One counter is passed to every poll block built in this test.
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
        bool whole;
    };
    const Case cases[] = {
        {"the read's answer", read, reply({{}, {}, high(2), low(2), {}, {}}), true},
        {"the answer with samples between", read, reply({{}, sample(), high(2), sample(), low(2), {}}), true},
        {"the write's acknowledgement", write, reply({{}, {}, {}, ack(1), {}, {}}), true},
        {"no answer", read, reply({{}, {}, {}, {}, {}, {}}), false},
        {"an answer cut off at the end", read, reply({{}, {}, {}, {}, {}, high(2)}), false},
        {"a low word without its high word", read, reply({{}, {}, low(2), {}, {}, {}}), false},
        {"an answer before the read went out", read, reply({high(2), low(2), {}, {}, {}, {}}), false},
        {"the answer twice", read, reply({{}, {}, high(2), low(2), high(2), low(2)}), false},
        {"an answer on another port", read, reply({{}, {}, high(0), low(0), {}, {}}), false},
        {"a tag no one knows", read, reply({{}, {}, high(2), low(2), garbage(), {}}), false},
        {"an acknowledgement in a read's exchange", read, reply({{}, {}, high(2), low(2), ack(2), {}}), false},
        {"a read answer in a write's exchange", write, reply({{}, {}, {}, ack(1), high(1), low(1)}), false},
        {"an idle exchange with only samples", idle, reply({sample(), {}, sample(), {}, {}}), true},
        {"an idle exchange with an answer", idle, reply({{}, high(0), low(0), {}, {}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reply is checked against the buffer that was sent, and whole needs that same buffer
        // again to judge the result.
        const qlink::ExchangeCheck check = qlink::checkExchange(c.reply, c.sent);
        EXPECT_EQ(check.whole(c.sent), c.whole);
    }
}

TEST(UsbExchangeCheck, TheLastAnswerSlotTellsHowLateTheBoxIs) {
    qlink::PollCounter polls{0};
    qlink::OutBuffer idle;
    qlink::appendPollBlock(idle, 15, polls, 0);
    const qlink::ExchangeCheck check = qlink::checkExchange(reply({{}, {}, high(0), low(0), {}}), idle);
    EXPECT_TRUE(check.anyAnswer);
    // high(0) sits in slot 2 and low(0) in slot 3, so the last answer slot is the low word's.
    EXPECT_EQ(check.lastAnswerSlot, 3u);
    // Samples alone do not count as an answer.
    EXPECT_FALSE(qlink::checkExchange(reply({sample(), {}}), idle).anyAnswer);
}

}  // namespace
