#include "Dll/DisplaySource.h"

#include <algorithm>
#include <climits>
#include <mutex>

#include "Dll/LinkModule.h"
#include "platform/TraceSink.h"

namespace qlink {
namespace {

// Playback and recording share one walk over the sample list: every sample
// met is collected and becomes the cursor, so the cursor ends on the newest
// sample drawn.
void collectRange(const RecordStore& store, int start, int end, SampleSnapshot& s, int& cursor) {
    const auto& samples = store.samples();
    start = std::clamp(start, 0, store.sampleCount());
    end = std::clamp(end, start, store.sampleCount());
    s.recorded.reserve(static_cast<std::size_t>(end - start));
    for (int i = start; i < end; ++i) {
        const LinkRecord& r = samples[static_cast<std::size_t>(i)];
        s.recorded.push_back({r.x, r.y, r.port & 3});
        cursor = i;
    }
}

int samplesBack(long long n) {
    return static_cast<int>(std::clamp<long long>(n, 0, INT_MAX));
}

void collectRecorded(RecordStore& store, int mode, SampleSnapshot& s) {
    int cursor = store.cursor.load();
    if (cursor < 0) {
        store.cursor.store(store.firstSample());
        return;
    }
    const int size = store.sampleCount();
    if (mode == static_cast<int>(StoreMode::Playback)) {
        // The paint ends one window past the cursor: the walk starts
        // 360 - window samples back from the sample after the cursor, so each
        // tick (or step) moves exactly one window.
        const long long window = store.window.load();
        const int start = store.findSampleBack(cursor + 1, samplesBack(kRecordedPerPaint - window));
        collectRange(store, start, static_cast<int>(std::min<long long>(size, 0LL + start + kRecordedPerPaint)), s,
                     cursor);
    } else {
        const int count = store.countSamples(cursor, size);
        const int start = count > kRecordedPerPaint ? cursor : store.findSampleBack(cursor, kRecordedPerPaint - count);
        collectRange(store, start, size, s, cursor);
    }
    store.cursor.store(cursor);
}

}  // namespace

DisplayTick DisplaySource::next(LinkModule& module) {
    DisplayTick tick;
    std::string serial = module.usbSerial();
    if (!serial.empty()) {
        serial.pop_back();  // the channel letter
    }

    std::lock_guard guard(module.lock());
    const int run = module.parser().samePortRun;
    tick.fourPanels = usesFourPanels(run);
    BoxLink* link = module.link();
    RecordStore* store = module.store();
    if (link == nullptr || store == nullptr) {
        return tick;
    }
    const int mode = store->mode.load();
    if (mode == static_cast<int>(StoreMode::Playback) && !store->playFlag.load()) {
        const int step = store->stepRequest.exchange(0);
        if (step == 0) {
            return tick;
        }
        if (step == -1) {
            // Back two windows: the walk below moves forward one again.
            const long long back = 2LL * store->window.load();
            store->cursor.store(static_cast<int>(std::clamp<long long>(store->cursor.load() - back, 0, INT_MAX)));
        }
    }

    SampleSnapshot& s = tick.snapshot.emplace();
    s.samePortRun = run;
    s.mode = mode;
    s.accumulate = link->accumulate.load();
    s.zoom = module.zoom();
    s.fadeStep = module.fadeStep();
    s.fadeStart = module.fadeStart();
    s.displayMax = module.displayMax();
    s.serialText = std::move(serial);

    const SampleRing& ring = link->ring;
    if (mode == static_cast<int>(StoreMode::Live)) {
        s.ring = ring.bytes;
        s.ringIndex = ring.index;
        s.ringWraps = ring.wrapCount;
        if (ring.wrapCount >= m_lastWraps) {
            const std::uint32_t wraps = ring.wrapCount - m_lastWraps;
            if (wraps >= 2 || (wraps == 1 && ring.index > m_lastIndex)) {
                qplat::trace(qplat::TraceLevel::Io, "\nDisplayDataLoss");
            }
        }
    } else {
        collectRecorded(*store, mode, s);
    }
    m_lastWraps = ring.wrapCount;
    m_lastIndex = ring.index;

    for (std::size_t i = 0; i < 4; ++i) {
        // A lamp that changed since the last tick shows the change once, even
        // when it changed back, so a short blink is never missed.
        if (link->lampChanges[i] > 0) {
            m_lampShown[i] = !m_lampShown[i];
            link->lampChanges[i] = 0;
        } else {
            m_lampShown[i] = link->lampState[i] != 0;
        }
        s.lampsOn[i] = m_lampShown[i];
    }
    return tick;
}

}  // namespace qlink
