#pragma once
// The clock of the operator program: the tick, the local calendar time and a
// short sleep. The program uses SystemClock; tests give a clock they step.
// Called on the user-interface thread.

#include <cstdint>

namespace qdesk {

// Local calendar time to the second; weekday 0 is Sunday to 6 Saturday.
struct LocalTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 4;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds of the one monotonic tick of the toolset (the one that
    // QuelbrinLink stamps its records with).
    virtual std::uint64_t tickMs() = 0;
    virtual LocalTime localTime() = 0;
    virtual void sleepMs(int ms) = 0;
};

}  // namespace qdesk
