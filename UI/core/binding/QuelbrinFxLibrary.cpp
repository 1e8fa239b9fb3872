/*
 * Binds the three functions of the Fx bridge library to FxApi through a LazyLibrary built from the
 * file name and the name table. Each method calls the library by its index with a matching
 * function type.
 */
#include "UI/core/binding/QuelbrinFxLibrary.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace qdesk {
namespace {

// Each enumerator is an index into kFxNames, so the two must keep the same order; kFxFnCount sizes
// the table.
enum FxFn : std::size_t { kFxSetup, kFxAction, kFxMonitor, kFxFnCount };
constexpr std::array<const char*, kFxFnCount> kFxNames = {"FxSetup", "FxAction", "FxMonitor"};

// The bridge takes and returns 32-bit integers; the monitor's third one by address.
using FxSetupFn = std::int32_t(std::int32_t, std::int32_t, std::int32_t);
using FxActionFn = std::int32_t(std::int32_t, std::int32_t);
using FxMonitorFn = std::int32_t(std::int32_t, std::int32_t, std::int32_t*);

}  // namespace

QuelbrinFxLibrary::QuelbrinFxLibrary(std::string folder, std::string heldFolder)
    : m_library(std::move(folder), kFileName, kFxNames, std::move(heldFolder)) {}

QuelbrinFxLibrary::~QuelbrinFxLibrary() = default;

LinkResult QuelbrinFxLibrary::FxSetup(int a, int id, int value) {
    return m_library.call<FxSetupFn>(kFxSetup, a, id, value);
}

LinkResult QuelbrinFxLibrary::FxAction(int port, int id) {
    return m_library.call<FxActionFn>(kFxAction, port, id);
}

LinkResult QuelbrinFxLibrary::FxMonitor(int port, int item, int& out) {
    // The bridge writes through an int32_t pointer, so the value goes through a 32-bit local. out
    // changes only when the call reached the library; a fault leaves it as it was.
    std::int32_t value = out;
    LinkResult r = m_library.call<FxMonitorFn>(kFxMonitor, port, item, &value);
    if (r.reached()) {
        out = value;
    }
    return r;
}

}  // namespace qdesk
