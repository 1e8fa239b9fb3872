// The worker builds and parses exchanges without touching the heap.

#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"

#include <new>
#include <memory>
#include <vector>

#include "Dll/LinkProtocol.h"
#include "Dll/RecordStore.h"
#include "Dll/ReplyParser.h"

namespace {

// The reply holds 1152 three-byte words, one for each word the batch sends: 32 repetitions of two
// reads (2 words each) and two 16-word poll blocks make 32 × 36. It is built before the counter
// starts, so growing the vector is not counted.
TEST(ExchangeAlloc, BuildAndParseAllocateNothing) {
    // The buffer is made on the heap before counting begins, so its own allocation stays outside
    // the count.
    auto out = std::make_unique<qlink::OutBuffer>();
    qlink::PollCounter counter{0};
    qlink::RecordStore store;
    qlink::SampleRing ring;
    qlink::ParserState state;

    // A reply to the largest batch: read results, samples and echoed polls.
    std::vector<std::uint8_t> reply;
    for (int i = 0; i < 1152; ++i) {
        const std::uint8_t tags[] = {0x1A, 0x1C, 0x3E, 0xE0};
        reply.insert(reply.end(), {static_cast<std::uint8_t>(i), 0x11, tags[i % 4]});
    }

    // The count is read inside the block, while the counter still exists.
    int allocations = 0;
    {
        qtest::AllocationCounter allocs;
        for (int round = 0; round < 3; ++round) {
            out->clear();
            for (int rep = 0; rep < 32; ++rep) {
                qlink::appendRead(*out, 0x100, qlink::kSpaceX, 0, 1);
                qlink::appendPollBlock(*out, 50, counter, 1);
                qlink::appendRead(*out, 0x200, qlink::kSpaceY, 0, 1);
                qlink::appendPollBlock(*out, 50, counter, 1);
            }
            qlink::parseReply(reply, qlink::kKindRepeatRead, {store, ring, state, 1});
            qlink::parseReply(reply, 0, {store, ring, state, 2});  // an idle exchange
            qlink::Bytes3 value{};
            store.newestReadResult(value);
        }
        allocations = allocs.count();
    }
    EXPECT_FALSE(out->overflow);
    EXPECT_EQ(allocations, 0);
}

}  // namespace

namespace {

// This shows the counter registers a plain heap allocation, so the zero in the test above proves
// something.
TEST(ExchangeAlloc, CounterSeesAnAllocation) {
    qtest::AllocationCounter allocs;
    auto p = std::make_unique<int>(1);
    EXPECT_EQ(allocs.count(), 1);
}

}  // namespace
