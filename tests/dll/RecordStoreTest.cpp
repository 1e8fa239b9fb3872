/*
 * Raw reply words go through parseReply, and the tests check what lands in the RecordStore, the
 * SampleRing and the ParserState; the store's queries and modes are also tested directly. Each
 * test builds its own Fixture, so no records, ring position or port run carry over from another
 * test. parse bundles the three objects with a tick into the context that parseReply takes.
 */
#include "Dll/RecordStore.h"
#include "Dll/ReplyParser.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Fixture {
    qlink::RecordStore store;
    qlink::SampleRing ring;
    qlink::ParserState state;

    // The tick defaults to 77, which the read-result test expects to find on the record.
    void parse(const Bytes& reply, int kind, std::uint32_t tick = 77) {
        qlink::parseReply(reply, kind, {store, ring, state, tick});
    }
};

// The tag byte holds the port from bit 5 up over the low bits 0x1E; port 2 gives 0x40 | 0x1E =
// 0x5E.
Bytes sampleWord(int port, std::uint8_t x = 1, std::uint8_t y = 2) {
    return {x, y, static_cast<std::uint8_t>((port << 5) | 0x1E)};
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

TEST(ReplyParser, ReadHighAndLowMakeOneResultOfTheGivenKind) {
    Fixture f;
    // The high word (tag 0x1A) gives bytes AB CD and the low word (tag 0x1C) gives EF, so they
    // join into 0xABCDEF; the kind passed to parse is kept on the record.
    f.parse({0xAB, 0xCD, 0x1A, 0xEF, 0x00, 0x1C}, 0x40);
    ASSERT_EQ(f.store.records().size(), 1u);
    const auto& r = f.store.records()[0];
    EXPECT_EQ(r.type, qlink::kRecReadResult);
    EXPECT_EQ(r.kind, 0x40);
    EXPECT_EQ(qlink::fromBytes3(r.data), 0xABCDEFu);
    EXPECT_EQ(r.tick, 77u);
}

TEST(ReplyParser, ReadLowWithoutHighMakesNoResult) {
    Fixture f;
    // A low word with no high word before it is dropped rather than joined with zeros.
    f.parse({0xEF, 0x00, 0x1C, 0x00, 0x00, 0xE0}, 0x40);
    EXPECT_TRUE(f.store.records().empty());
}

TEST(ReplyParser, WriteAckCarriesEchoedByte) {
    Fixture f;
    // Tag 0x32 is port 1 (0x20) over 0x12; only the first byte is echoed, into data[0].
    f.parse({0x5A, 0x11, 0x32}, 0x80);
    ASSERT_EQ(f.store.records().size(), 1u);
    const auto& r = f.store.records()[0];
    EXPECT_EQ(r.type, qlink::kRecWriteAck);
    EXPECT_EQ(r.data, (qlink::Bytes3{0x5A, 0, 0}));
    EXPECT_EQ(r.port, 1);
}

// The ring takes three bytes per sample, so two samples move its index to 6 even in live mode,
// where the store keeps no samples.
TEST(ReplyParser, SamplesFillRingAlwaysAndRecordOnlyInRecordMode) {
    Fixture live;
    live.parse(concat({sampleWord(0), sampleWord(0)}), 0);
    EXPECT_EQ(live.store.sampleCount(), 0);
    EXPECT_EQ(live.ring.index, 6u);

    Fixture rec;
    rec.store.mode = static_cast<int>(qlink::StoreMode::Record);
    rec.parse(concat({sampleWord(2, 0x10, 0x10), sampleWord(2)}), 0);
    EXPECT_EQ(rec.store.sampleCount(), 2);
    // The bytes are offsets: x = 0x10 + 0x80 = 0x90 and y = 0x80 - 0x10 = 0x70, and the ring
    // stores x, y, port in that order.
    EXPECT_EQ(rec.store.samples()[0].x, 0x90);
    EXPECT_EQ(rec.store.samples()[0].y, 0x70);
    EXPECT_EQ(rec.store.samples()[0].port, 2);
    EXPECT_EQ(rec.ring.bytes[0], 0x90);
    EXPECT_EQ(rec.ring.bytes[2], 2);
}

// 320 samples of three bytes fill the 960-byte ring exactly without a wrap; the 321st wraps, lands
// at offset 0 and leaves the index at 3.
TEST(ReplyParser, RingWrapsAtThe321stSample) {
    Fixture f;
    Bytes reply;
    for (int i = 0; i < 320; ++i) {
        const auto w = sampleWord(0, 0, 0);
        reply.insert(reply.end(), w.begin(), w.end());
    }
    f.parse(reply, 0);
    EXPECT_EQ(f.ring.wrapCount, 0u);
    EXPECT_EQ(f.ring.index, 960u);
    f.parse(sampleWord(1, 0x05, 0x00), 0);
    EXPECT_EQ(f.ring.wrapCount, 1u);
    EXPECT_EQ(f.ring.index, 3u);
    EXPECT_EQ(f.ring.bytes[0], 0x85);
    EXPECT_EQ(f.ring.bytes[2], 1);
}

// The table shows the run starting at 100 after connect. In live mode a port change drops it to 0
// and it stays 0 while ports alternate. While recording, the first sample counts 102 and each
// change leaves 1.
TEST(ReplyParser, SamePortRun) {
    struct Case {
        const char* name;
        int mode;
        std::vector<int> ports;
        std::vector<int> runAfterEach;
    };
    const Case cases[] = {
        {"first sample after connect adds to the start of 100", 0, {0, 0, 0}, {101, 102, 103}},
        {"alternating ports in live mode", 0, {0, 1, 0, 1}, {101, 0, 0, 0}},
        {"alternating ports while recording", 1, {0, 1, 0, 1}, {102, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.store.mode = c.mode;
        for (std::size_t i = 0; i < c.ports.size(); ++i) {
            f.parse(sampleWord(c.ports[i]), 0);
            EXPECT_EQ(f.state.samePortRun, c.runAfterEach[i]) << "after sample " << i;
        }
    }
}

// The read pair sits between two samples in one reply, and pulling it must not disturb the
// recorded samples or the cursor.
TEST(RecordStore, NewestReadResultEmptiesRequestsButKeepsRecording) {
    Fixture f;
    f.store.mode = static_cast<int>(qlink::StoreMode::Record);
    f.parse(concat({sampleWord(0), {0x01, 0x02, 0x1A, 0x03, 0x00, 0x1C}, sampleWord(0)}), 0x40);
    f.store.cursor = 1;
    qlink::Bytes3 out{};
    ASSERT_TRUE(f.store.newestReadResult(out));
    EXPECT_EQ(qlink::fromBytes3(out), 0x010203u);
    EXPECT_TRUE(f.store.records().empty());
    EXPECT_EQ(f.store.sampleCount(), 2);
    EXPECT_EQ(f.store.cursor.load(), 1);
    // The first call emptied the requests, so nothing is left to return.
    EXPECT_FALSE(f.store.newestReadResult(out));
}

TEST(RecordStore, NewestReadResultTakesTheLastOne) {
    Fixture f;
    // Two read pairs whose low words carry 0x01 and 0x02; the later one wins.
    f.parse({0x00, 0x00, 0x1A, 0x01, 0x00, 0x1C, 0x00, 0x00, 0x1A, 0x02, 0x00, 0x1C}, 0);
    qlink::Bytes3 out{};
    ASSERT_TRUE(f.store.newestReadResult(out));
    EXPECT_EQ(out[0], 0x02);
}

TEST(RecordStore, IndexQueriesOnTheSampleList) {
    qlink::RecordStore s;
    EXPECT_EQ(s.firstSample(), -1);
    EXPECT_EQ(s.tickAt(0), 0u);
    for (int i = 0; i < 10; ++i) {
        auto r = qlink::LinkRecord::sample(i, i);
        r.tick = 1000u + static_cast<std::uint32_t>(i);
        s.addSample(r);
    }
    EXPECT_EQ(s.firstSample(), 0);
    EXPECT_EQ(s.tickAt(-1), 0u);
    EXPECT_EQ(s.tickAt(10), 0u);
    EXPECT_EQ(s.tickAt(9), 1009u);
    // Ranges are half-open: [2, 5) holds 3 samples, an end past the list is cut to its size (8 to
    // 10 gives 2), and a reversed range counts 0.
    EXPECT_EQ(s.countSamples(2, 5), 3);
    EXPECT_EQ(s.countSamples(8, 100), 2);
    EXPECT_EQ(s.countSamples(5, 2), 0);
    EXPECT_EQ(s.findSampleBack(0, 3), 0);
    EXPECT_EQ(s.findSampleBack(9, 10), 0);  // n not below the list size
    // Walking back n from index i gives i - n when that stays above 0, so 9 - 3 = 6 and 4 - 3 = 1.
    EXPECT_EQ(s.findSampleBack(9, 3), 6);
    EXPECT_EQ(s.findSampleBack(4, 3), 1);
    EXPECT_EQ(s.findSampleBack(3, 3), 0);   // index 0 is never reached walking back
}

// clear sets the cursor to -1. Playback puts it on the first sample when one exists, and stays at
// -1 on an empty list. Switching to Record empties the samples.
TEST(RecordStore, ClearAndModes) {
    qlink::RecordStore s;
    s.cursor = 5;
    s.clear();
    EXPECT_EQ(s.cursor.load(), -1);

    s.addSample(qlink::LinkRecord::sample(1, 1));
    s.setMode(qlink::StoreMode::Playback);
    EXPECT_EQ(s.cursor.load(), 0);
    s.setMode(qlink::StoreMode::Record);
    EXPECT_EQ(s.sampleCount(), 0);
    EXPECT_EQ(s.cursor.load(), -1);
    s.setMode(qlink::StoreMode::Playback);
    EXPECT_EQ(s.cursor.load(), -1);
}

}  // namespace
