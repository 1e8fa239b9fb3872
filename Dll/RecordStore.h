#pragma once
// The record store of one connection.
//
// Request and reply records (single reads and writes, captures) live in one
// list; recorded or loaded sample records live in a list of their own, so that
// taking the newest read result or clearing before a write never drops a
// recording. The cursor, the sample count, seek, step and tick-at all address
// the sample list.
//
// Not thread-safe by itself: every list operation runs under the link's lock.
// The scalar playback fields are atomics, since QBAction codes set them from
// the caller's thread while the painter reads them.

#include <atomic>
#include <cstdint>
#include <vector>

#include "Dll/LinkRecord.h"

namespace qlink {

enum class StoreMode : int { Live = 0, Record = 1, Playback = 2 };

class RecordStore {
public:
    RecordStore();

    // Frees every record of both lists; sample count 0, cursor -1.
    void clear();
    // Drops the request/reply records only (before a write or a capture).
    void clearRequests();
    void add(LinkRecord rec, int kind);
    void addSample(const LinkRecord& rec);

    // Copies the data bytes of the last read result into out, then empties the
    // request list. False when no read result was there.
    bool newestReadResult(Bytes3& out);

    int sampleCount() const { return static_cast<int>(m_samples.size()); }
    int countSamples(int from, int to) const;
    int findSampleBack(int start, int n) const;
    std::uint32_t tickAt(int index) const;
    int firstSample() const { return m_samples.empty() ? -1 : 0; }

    const std::vector<LinkRecord>& records() const { return m_records; }
    const std::vector<LinkRecord>& samples() const { return m_samples; }

    // Mode change as QBAction code 10 makes it (caller holds the lock).
    void setMode(StoreMode mode);

    std::atomic<int> mode{static_cast<int>(StoreMode::Live)};
    std::atomic<int> cursor{-1};
    std::atomic<bool> playFlag{false};
    std::atomic<int> stepRequest{0};
    std::atomic<int> window{60};

private:
    std::vector<LinkRecord> m_records;
    std::vector<LinkRecord> m_samples;
};

}  // namespace qlink
