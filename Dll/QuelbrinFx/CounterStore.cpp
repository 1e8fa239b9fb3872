/*
 * Guards one port's latest 392-byte counter report with a mutex: update copies a report in,
 * counter decodes one big-endian value from it, clear zeroes it and snapshot copies it out.
 */
#include "Dll/QuelbrinFx/CounterStore.h"

#include <algorithm>

namespace qfx {

bool CounterStore::update(std::span<const std::uint8_t> report) {
    if (report.size() < kCounterReportBytes) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    std::copy_n(report.begin(), kCounterReportBytes, m_report.begin());
    return true;
}

std::uint64_t CounterStore::counter(std::size_t offset) const {
    // Offset 384 is the last one accepted (384 + 8 = 392); offset 385 reads 0.
    if (offset + 8 > kCounterReportBytes) {
        return 0;
    }
    std::lock_guard lock(m_mutex);
    return readBe64(m_report, offset);
}

void CounterStore::clear() {
    std::lock_guard lock(m_mutex);
    m_report.fill(0);
}

CounterStore::Report CounterStore::snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_report;
}

}  // namespace qfx
