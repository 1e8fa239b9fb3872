#pragma once
// The real clock: qplat::tickMs(), the local time zone, a thread sleep.
// The calendar time is converted once a second (log lines ask for it per
// line).

#include "UI/core/base/Clock.h"

#include <ctime>

namespace qdesk {

class SystemClock final : public Clock {
public:
    std::uint64_t tickMs() override;
    LocalTime localTime() override;
    void sleepMs(int ms) override;

private:
    std::time_t m_second = -1;
    LocalTime m_local;
};

}  // namespace qdesk
