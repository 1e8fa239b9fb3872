// A stand-in libQuelbrinFx.so that has only FxMonitor, for the binding's
// missing-function path. It writes item x 10 so a test can tell it answered.

#include <cstdint>

extern "C" __attribute__((visibility("default"))) std::int32_t FxMonitor(std::int32_t /*port*/,
                                                                        std::int32_t item, std::int32_t* out) {
    *out = item * 10;
    return 7;
}
