#pragma once
// The last counter report of one tester port: its first 392 bytes.
//
// Written by the tester API's receive thread, read on the caller's thread.
// Both copy under one lock, so a reader always sees one whole report, the
// last or the one before it, never a mix. Zero until the first report, and
// again after clear() until the next one.

#include "Dll/QuelbrinFx/FxRecords.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <span>

namespace qfx {

class CounterStore {
public:
    using Report = std::array<std::uint8_t, kCounterReportBytes>;

    // Keeps the first 392 bytes of the report. A shorter one carries no
    // counters we can trust, so it is ignored and the store keeps the last
    // whole report; false then.
    bool update(std::span<const std::uint8_t> report);
    // The 64-bit counter at offset (offset + 8 within the report).
    std::uint64_t counter(std::size_t offset) const;
    // Forgets the last report: every counter reads 0 until the next one.
    void clear();
    Report snapshot() const;

private:
    mutable std::mutex m_mutex;
    Report m_report{};
};

}  // namespace qfx
