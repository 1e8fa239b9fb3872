// The worker builds and parses exchanges without touching the heap.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "Dll/LinkProtocol.h"
#include "Dll/RecordStore.h"
#include "Dll/ReplyParser.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<int> g_allocations{0};
}  // namespace

void* operator new(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(n == 0 ? 1 : n)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(ExchangeAlloc, BuildAndParseAllocateNothing) {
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

    g_allocations = 0;
    g_counting = true;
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
    g_counting = false;
    EXPECT_FALSE(out->overflow);
    EXPECT_EQ(g_allocations.load(), 0);
}

}  // namespace
