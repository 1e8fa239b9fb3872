// Building the largest request batch and parsing a full reply buffer.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Dll/LinkProtocol.h"
#include "Dll/RecordStore.h"
#include "Dll/ReplyParser.h"

namespace {

// Each iteration rebuilds one batch of 32 rounds of read, poll block, read, poll block in one
// reused buffer.
void BuildLargestBatch(benchmark::State& state) {
    auto out = std::make_unique<qlink::OutBuffer>();
    qlink::PollCounter counter{0};
    for (auto _ : state) {
        // Clearing first keeps fill at one batch's size rather than letting it grow across
        // iterations.
        out->clear();
        for (int rep = 0; rep < 32; ++rep) {
            qlink::appendRead(*out, 0x100, qlink::kSpaceX, 0, 1);
            qlink::appendPollBlock(*out, 50, counter, 1);
            qlink::appendRead(*out, 0x200, qlink::kSpaceY, 0, 1);
            qlink::appendPollBlock(*out, 50, counter, 1);
        }
        benchmark::DoNotOptimize(out->bytes.data());
    }
    // The last batch's fill stands for every iteration, as each batch is built the same way.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(out->fill));
}
BENCHMARK(BuildLargestBatch);

void ParseFullReply(benchmark::State& state) {
    // 10000 words: read pairs, samples and echoed polls.
    std::vector<std::uint8_t> reply;
    // The reply cycles through these four tags in turn.
    const std::uint8_t tags[] = {0x1A, 0x1C, 0x3E, 0xE0};
    for (int i = 0; i < 10000; ++i) {
        // Each word is three bytes: the low byte of i, 0x22, then a tag, so the reply is 30000
        // bytes long.
        reply.insert(reply.end(), {static_cast<std::uint8_t>(i), 0x22, tags[i % 4]});
    }
    qlink::RecordStore store;
    qlink::SampleRing ring;
    qlink::ParserState parser;
    for (auto _ : state) {
        store.clearRequests();
        qlink::parseReply(reply, qlink::kKindRepeatRead, {store, ring, parser, 1});
        benchmark::DoNotOptimize(store.records().data());
    }
    // Bytes processed per iteration is the whole 30000-byte reply.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(reply.size()));
}
BENCHMARK(ParseFullReply);

}  // namespace

BENCHMARK_MAIN();
