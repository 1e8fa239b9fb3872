// The exported C functions: each forwards to the one process-wide bridge
// and turns any escaping exception into the failure result.

#include "Dll/QuelbrinFx/FerroxExportApi.h"
#include "Dll/QuelbrinFx/FxBridge.h"
#include "Dll/QuelbrinFx/QuelbrinFx.h"
#include "platform/ExportGuard.h"

#include <cstdint>

namespace {

void FxOnFrame(const unsigned char* frame, int length, int seconds, int microseconds);

qfx::FxBridge& moduleBridge() {
    static qfx::FerroxExportApi api;
    static qfx::FxBridge bridge(api, &FxOnFrame);
    return bridge;
}

// The bridge is reached inside the guard, so a failure to set it up fails
// the call too.
template <typename F>
std::int32_t guarded(const char* name, F&& f) {
    return qplat::exportGuard<std::int32_t>("QuelbrinFx", name, [&] { return f(moduleBridge()); });
}

// The tester API's frame callback; runs on its receive thread.
void FxOnFrame(const unsigned char* frame, int length, int /*seconds*/, int /*microseconds*/) {
    guarded("FxOnFrame", [&](qfx::FxBridge& b) {
        b.onFrame(frame, length);
        return 1;
    });
}

}  // namespace

extern "C" {

int32_t FxSetup(int32_t a, int32_t id, int32_t value) {
    return guarded("FxSetup", [&](qfx::FxBridge& b) { return b.setup(a, id, value); });
}

int32_t FxAction(int32_t port, int32_t id) {
    return guarded("FxAction", [&](qfx::FxBridge& b) { return b.action(port, id); });
}

int32_t FxMonitor(int32_t port, int32_t item, int32_t* out) {
    return guarded("FxMonitor", [&](qfx::FxBridge& b) { return b.monitor(port, item, out); });
}

}  // extern "C"
