// Lamp markers and sample pairs of the serial box stream.

#include <gtest/gtest.h>

#include <vector>

#include "Dll/SerialStreamDecoder.h"
#include "sim/box/SerialBoxStream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// What run() gathers from one decoder: the final batch, each lamp's last state, its number of
// switches, and the marker count.
struct Outcome {
    Bytes words;                 // the batch
    std::array<int, 4> lamps{};
    // Only transitions count: the fourth case repeats the same marker and still expects one
    // change.
    std::array<int, 4> changes{};
    int markers = 0;
};

Outcome run(const Bytes& in) {
    qlink::SerialStreamDecoder d;
    Outcome o;
    for (std::uint8_t c : in) {
        const auto step = d.feed(c);
        // Lamp bits are applied only on steps that complete a marker, so data bytes never touch
        // the lamps.
        if (step.marker) {
            qlink::applyLampBits(step.lampBits, o.lamps, o.changes);
        }
    }
    // Taken after the last byte: each completed pair shows up followed by 0x1E.
    o.words.assign(d.batch().begin(), d.batch().end());
    o.markers = d.markerCount();
    return o;
}

TEST(SerialStreamDecoder, MarkersAndPairs) {
    struct Case {
        const char* name;
        Bytes in;
        Bytes words;
        std::array<int, 4> lamps;
        std::array<int, 4> changes;
    };
    // A marker is two equal bytes with the top bit set. A lone first byte waits as a pending x,
    // which the marker's second byte drops. After a marker, 0x7F and 0x80 are plain samples.
    const Case cases[] = {
        {"marker then two pairs", {0x85, 0x85, 0x10, 0x20, 0x30, 0x40}, {0x10, 0x20, 0x1E, 0x30, 0x40, 0x1E},
         {1, 0, 1, 0}, {1, 0, 1, 0}},
        {"bytes before the first marker are dropped", {0x10, 0x20}, {}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"second marker switches lamps 1 and 2", {0x85, 0x85, 0x83, 0x83}, {}, {1, 1, 0, 0}, {1, 1, 2, 0}},
        {"a marker drops the pending x", {0x81, 0x81, 0x10, 0x20, 0x81, 0x81, 0x30, 0x40},
         {0x10, 0x20, 0x1E, 0x30, 0x40, 0x1E},
         {1, 0, 0, 0}, {1, 0, 0, 0}},
        {"leading bytes, then a marker", {0x01, 0x02, 0x03, 0x8F, 0x8F, 0x7F, 0x80}, {0x7F, 0x80, 0x1E},
         {1, 1, 1, 1}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = run(c.in);
        EXPECT_EQ(o.words, c.words);
        EXPECT_EQ(o.lamps, c.lamps);
        EXPECT_EQ(o.changes, c.changes);
    }
}

TEST(SerialStreamDecoder, BatchIsReadyAtOneHundredWords) {
    qlink::SerialStreamDecoder d;
    d.feed(0x80);
    d.feed(0x80);
    for (int i = 0; i < 99; ++i) {
        d.feed(0x11);
        d.feed(0x22);
    }
    // 99 pairs give 297 bytes, one pair short of ready.
    EXPECT_FALSE(d.batchReady());
    d.feed(0x11);
    d.feed(0x22);
    EXPECT_TRUE(d.batchReady());
    EXPECT_EQ(d.batch().size(), qlink::kSerialBatchBytes);
    d.clearBatch();
    EXPECT_FALSE(d.batchReady());
}

TEST(SerialStreamDecoder, PacedStreamNeverFakesAMarker) {
    for (std::uint32_t phase = 0; phase < 200; ++phase) {
        const Bytes chunk = qsim::SerialBoxStream::streamChunk(0x5, 40, phase);
        qlink::SerialStreamDecoder d;
        for (std::uint8_t c : chunk) {
            d.feed(c);
        }
        // Each of the 200 phases must give one marker and 40 three-byte pairs, so no sample pair
        // is read as a marker.
        ASSERT_EQ(d.markerCount(), 1) << phase;
        ASSERT_EQ(d.batch().size(), 40u * 3) << phase;
    }
}

}  // namespace
