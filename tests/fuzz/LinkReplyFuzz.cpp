// Box reply words: decoding, the reply parser and the record store the
// parsed records land in, with the store's lookups the painter and the
// exports make afterwards; and the USB worker's matching of answer words to
// the requests that owe them, across two exchanges.
//
// Input: byte 0 the store mode and the reply kind, bytes 1-4 the lookup
// arguments, the rest the reply as the USB worker reads it.

#include "Dll/LinkProtocol.h"
#include "Dll/RecordStore.h"
#include "Dll/ReplyParser.h"
#include "Dll/AnswerMatcher.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) {
        return 0;
    }
    const std::uint8_t control = data[0];
    const auto mode = static_cast<qlink::StoreMode>(control % 3);
    const int kind = control >> 2;
    const int a = static_cast<std::int8_t>(data[1]) * 4 + data[2];
    const int b = static_cast<std::int8_t>(data[3]) * 4 + data[4];
    const std::span<const std::uint8_t> reply(data + 5, size - 5);

    for (std::size_t i = 0; i + 3 <= reply.size(); i += 3) {
        const qlink::ReplyWord w = qlink::decodeWord(reply[i], reply[i + 1], reply[i + 2]);
        if (w.port < 0 || w.port > 3) {
            std::abort();  // every caller indexes per-port tables with it
        }
    }

    qlink::RecordStore store;
    qlink::SampleRing ring;
    qlink::ParserState state;
    store.mode.store(static_cast<int>(mode));
    qlink::parseReply(reply, kind, {store, ring, state, 7});
    if (ring.index > qlink::kRingBytes || ring.index % 3 != 0) {
        std::abort();
    }
    // The worker parses a second reply into the same store before a reader
    // takes it, a read's high word held across the two.
    qlink::HeldHigh held;
    qlink::ParseTarget target{store, ring, state, 8};
    target.high = &held;
    qlink::parseReply(reply.first(reply.size() / 2), kind, target);
    qlink::parseReply(reply.subspan(reply.size() / 2), kind, target);

    // Requests as the control byte picks them, answered by the two halves.
    qlink::OutBuffer sent;
    qlink::PollCounter polls{0};
    const std::size_t requests = 1 + control % 4;
    for (std::size_t i = 0; i < requests; ++i) {
        if (((control >> i) & 1) != 0) {
            qlink::appendWrite(sent, 0x10, 0x20, qlink::kSpaceX, static_cast<int>(i & 3), 0);
        } else {
            qlink::appendRead(sent, 0x10, qlink::kSpaceX, static_cast<int>(i & 3), 0);
        }
        qlink::appendPollBlock(sent, a & 0x3F, polls, 0);
    }
    qlink::AnswerMatcher matcher;
    if (!matcher.owe(sent, 3) || matcher.owed() != requests || qlink::confirmSlots(sent) < 2) {
        std::abort();
    }
    const std::size_t half = reply.size() / 2 / 3 * 3;
    const qlink::MatchStep one = matcher.match(reply.first(half), 0);
    const qlink::MatchStep two = matcher.match(reply.subspan(half), half / 3);
    if (one.matched + two.matched + matcher.owed() != requests ||
        (two.anyAnswer && two.lastAnswerSlot < half / 3) || one.strays + two.strays > reply.size() / 3) {
        std::abort();
    }

    if (mode == qlink::StoreMode::Playback) {
        store.setMode(qlink::StoreMode::Playback);
    }
    const int count = store.sampleCount();
    const int n = store.countSamples(a, b);
    if (n < 0 || n > count) {
        std::abort();
    }
    const int back = store.findSampleBack(a, b);
    if (back < 0 || (count > 0 && back >= count) || (count == 0 && back != 0)) {
        std::abort();
    }
    (void)store.tickAt(a);
    (void)store.tickAt(back);
    qlink::Bytes3 value{};
    (void)store.newestReadResult(value);
    if (!store.records().empty()) {
        std::abort();  // taking the result empties the request list
    }
    store.setMode(qlink::StoreMode::Live);
    return 0;
}
