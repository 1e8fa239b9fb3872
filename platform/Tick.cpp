/*
 * Reads the steady clock in whole milliseconds, counted from that clock's own start, and sleeps
 * the calling thread.
 */
#include "platform/Tick.h"

#include <chrono>
#include <thread>

namespace qplat {

std::uint64_t tickMs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void sleepMs(int ms) {
    if (ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

}  // namespace qplat
