/*
 * Routes trace text to an installed handler or else to standard error, gated by a level read once
 * from QUELBRIN_TRACE. The handler lives in a mutex-guarded slot, and an atomic flag lets
 * traceEnabled() answer without the lock.
 */
#include "platform/TraceSink.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace qplat {
namespace {

int levelFromEnvironment() {
    const char* v = std::getenv("QUELBRIN_TRACE");
    if (v == nullptr || *v == '\0') {
        return 0;
    }
    // "3" gives 3; "7", "12" or "yes" fall through to Debug (4), so Io traces stay hidden.
    if (v[0] >= '1' && v[0] <= '5' && v[1] == '\0') {
        return v[0] - '0';
    }
    return static_cast<int>(TraceLevel::Debug);
}

std::mutex& traceHandlerMutex() {
    static std::mutex m;
    return m;
}

TraceHandler& traceHandlerSlot() {
    static TraceHandler h;
    return h;
}

std::atomic<bool> g_hasHandler{false};

int envLevel() {
    // Read on first use only, so later changes to the environment are not seen.
    static const int level = levelFromEnvironment();
    return level;
}

}  // namespace

bool traceEnabled(TraceLevel level) {
    return g_hasHandler.load(std::memory_order_relaxed) || static_cast<int>(level) <= envLevel();
}

void trace(TraceLevel level, const std::string& text) {
    if (!traceEnabled(level)) {
        return;
    }
    // The handler is copied under the lock and called outside it, so it may itself trace or
    // replace the handler without deadlock.
    TraceHandler handler;
    {
        std::lock_guard lock(traceHandlerMutex());
        handler = traceHandlerSlot();
    }
    if (handler) {
        handler(level, text);
        return;
    }
    if (static_cast<int>(level) <= envLevel()) {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

TraceHandler setTraceHandler(TraceHandler handler) {
    std::lock_guard lock(traceHandlerMutex());
    TraceHandler old = std::move(traceHandlerSlot());
    traceHandlerSlot() = std::move(handler);
    g_hasHandler.store(static_cast<bool>(traceHandlerSlot()), std::memory_order_relaxed);
    return old;
}

}  // namespace qplat
