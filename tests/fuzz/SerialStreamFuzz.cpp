// The serial box's byte stream as the reader thread takes it: each byte
// through the decoder, lamp markers applied, every full batch parsed into
// the record store and the sample ring.

#include "Dll/RecordStore.h"
#include "Dll/ReplyParser.h"
#include "Dll/SerialStreamDecoder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qlink::SerialStreamDecoder decoder;
    qlink::RecordStore store;
    qlink::SampleRing ring;
    qlink::ParserState state;
    store.mode.store(size % 2 == 0 ? static_cast<int>(qlink::StoreMode::Record)
                                   : static_cast<int>(qlink::StoreMode::Live));
    std::array<int, 4> lamps{};
    std::array<int, 4> changes{};
    int markers = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const qlink::SerialStep step = decoder.feed(data[i]);
        if (step.marker) {
            ++markers;
            if (step.lampBits < 0 || step.lampBits > 15) {
                std::abort();
            }
            qlink::applyLampBits(step.lampBits, lamps, changes);
        }
        if (decoder.batchReady()) {
            if (decoder.batch().size() % 3 != 0) {
                std::abort();  // a batch is whole sample words
            }
            qlink::parseReply(decoder.batch(), 0, {store, ring, state, static_cast<std::uint32_t>(i)});
            decoder.clearBatch();
        }
    }
    if (decoder.markerCount() < markers / 2) {
        std::abort();
    }
    for (const int lamp : lamps) {
        if (lamp != 0 && lamp != 1) {
            std::abort();
        }
    }
    return 0;
}
