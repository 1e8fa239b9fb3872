/*
 * Keeps one display factory in an atomic, so registration and creation may run on different
 * threads; makeDisplayPort returns null until a factory is set.
 */
#include "Dll/DisplayPort.h"

#include <atomic>

namespace qlink {
namespace {

std::atomic<DisplayPortFactory> registeredFactory{nullptr};

}  // namespace

std::unique_ptr<DisplayPort> makeDisplayPort(LinkModule& module) {
    const DisplayPortFactory factory = registeredFactory.load();
    return factory != nullptr ? factory(module) : nullptr;
}

void setDisplayPortFactory(DisplayPortFactory factory) {
    registeredFactory.store(factory);
}

}  // namespace qlink
