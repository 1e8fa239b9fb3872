#pragma once
// The real clock: qplat::tickMs(), the local time zone, a thread sleep.

#include "UI/core/Clock.h"

namespace qdesk {

class SystemClock final : public Clock {
public:
    std::uint64_t tickMs() override;
    LocalTime localTime() override;
    void sleepMs(int ms) override;
};

}  // namespace qdesk
