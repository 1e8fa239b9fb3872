/*
 * Keeps the request/reply list and the sample list of one connection and turns request records
 * into outgoing words. appendRecordWords encodes one request record. The store methods add
 * records, take the newest read result, and count, seek and read ticks on the sample list. setMode
 * clears both lists for Live and Record and rewinds the cursor for Playback.
 */
#include "Dll/RecordStore.h"

#include <algorithm>
#include <cstdio>

#include "platform/TraceSink.h"

namespace qlink {
namespace {
// Room for the largest batch (1152 words of reply) so the worker's parse does
// not allocate while answering a request.
constexpr std::size_t kReservedRecords = 2048;
}  // namespace

// Any other record type adds nothing and returns true.
bool appendRecordWords(OutBuffer& out, const LinkRecord& rec, PollCounter& counter, int fsDelay) {
    switch (rec.type) {
        case kRecPollBlock:
            return appendPollBlock(out, rec.value, counter, fsDelay);
        case kRecReadRequest:
            return appendRead(out, fromBytes3(rec.address), rec.value, rec.port, fsDelay);
        case kRecWriteRequest:
            return appendWrite(out, fromBytes3(rec.address), fromBytes3(rec.data), rec.value, rec.port, fsDelay);
        default:
            return true;
    }
}

RecordStore::RecordStore() {
    m_records.reserve(kReservedRecords);
}

void RecordStore::clear() {
    m_records.clear();
    m_samples.clear();
    // mode, playFlag, stepRequest and window keep their values.
    cursor.store(-1);
}

void RecordStore::clearRequests() {
    m_records.clear();
}

void RecordStore::add(LinkRecord rec, int kind) {
    // kind is set on the copy taken by value, then stored.
    rec.kind = kind;
    m_records.push_back(rec);
}

void RecordStore::addSample(const LinkRecord& rec) {
    m_samples.push_back(rec);
}

bool RecordStore::newestReadResult(Bytes3& out) {
    auto it = std::find_if(m_records.rbegin(), m_records.rend(),
                           [](const LinkRecord& r) { return r.type == kRecReadResult; });
    const bool found = it != m_records.rend();
    if (found) {
        out = it->data;
        // Prints the high byte first: data {0x01, 0x02, 0x03} traces 030201; eight chars hold the
        // six digits and the terminator.
        if (qplat::traceEnabled(qplat::TraceLevel::Io)) {
            char text[8];
            std::snprintf(text, sizeof text, "%02x%02x%02x", out[2], out[1], out[0]);
            qplat::trace(qplat::TraceLevel::Io, text);
        }
    }
    // The request list is emptied whether or not a result was found.
    m_records.clear();
    return found;
}

int RecordStore::countSamples(int from, int to) const {
    const int size = sampleCount();
    // With 10 samples, from -3 and to 15 clamp to 0 and 10, giving 10; from 7 and to 3 give 0.
    from = std::clamp(from, 0, size);
    to = std::clamp(to, 0, size);
    return to > from ? to - from : 0;
}

int RecordStore::findSampleBack(int start, int n) const {
    // Every entry of the sample list is a sample, so the n-th one met walking
    // back from start - 1 is at start - n; index 0 is never returned.
    if (n >= sampleCount() || start <= 0) {
        return 0;
    }
    start = std::min(start, sampleCount());
    // n below 1 counts as 1. With 10 samples, start 12 and n 3, start becomes 10 and the index 7.
    const int index = start - std::max(n, 1);
    return index >= 1 ? index : 0;
}

std::uint32_t RecordStore::tickAt(int index) const {
    // An index outside the sample list reads 0.
    if (index < 0 || index >= sampleCount()) {
        return 0;
    }
    return m_samples[static_cast<std::size_t>(index)].tick;
}

void RecordStore::setMode(StoreMode m) {
    mode.store(static_cast<int>(m));
    // Playback rewinds the cursor to 0, or -1 with no samples; Live and Record clear both lists
    // and set the cursor to -1.
    if (m == StoreMode::Playback) {
        cursor.store(firstSample());
    } else {
        clear();
    }
}

}  // namespace qlink
