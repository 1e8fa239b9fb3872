/*
 * Implements Clock with the platform tick and sleep, and converts calendar time to local fields at
 * most once per second, keeping the last result.
 */
#include "UI/core/base/SystemClock.h"

#include "platform/Tick.h"

#include <ctime>

namespace qdesk {

std::uint64_t SystemClock::tickMs() {
    return qplat::tickMs();
}

LocalTime SystemClock::localTime() {
    const std::time_t now = std::time(nullptr);
    // m_second starts at -1, so the first call always converts.
    if (now == m_second) {
        return m_local;
    }
    std::tm tm{};
    localtime_r(&now, &tm);
    LocalTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.weekday = tm.tm_wday;
    m_second = now;
    m_local = t;
    return t;
}

void SystemClock::sleepMs(int ms) {
    qplat::sleepMs(ms);
}

}  // namespace qdesk
