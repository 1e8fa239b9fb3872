/*
 * Replaces the global operator new and delete with malloc and free, and counts each new while an
 * AllocationCounter has counting switched on.
 */
#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_counting{false};
std::atomic<int> g_allocations{0};
}  // namespace

void* operator new(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
    // malloc(0) may return null, so a zero-size request asks for one byte and still gets a usable
    // non-null pointer.
    if (void* p = std::malloc(n == 0 ? 1 : n)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace qtest {

AllocationCounter::AllocationCounter() {
    g_allocations.store(0);
    g_counting.store(true);
}

AllocationCounter::~AllocationCounter() {
    g_counting.store(false);
}

int AllocationCounter::count() const {
    return g_allocations.load();
}

}  // namespace qtest
