/*
 * Binds three exported functions of a shared library on first use. Each public call goes through
 * resolve, which opens the library when needed and caches each function address it finds. The call
 * then casts that address to the function's 32-bit signature and calls it. A failed load or lookup
 * fills the fault and detail of the returned LinkResult and skips the call; nothing is cached
 * then, so the next call tries again.
 */
#include "UI/core/QuelbrinFxLibrary.h"

#include <dlfcn.h>

#include <cstdint>

namespace qdesk {
namespace {

// Indexed by Fn, so the order must match kFxSetup, kFxAction and kFxMonitor.
constexpr std::array<const char*, 3> kNames = {"FxSetup", "FxAction", "FxMonitor"};

// The bridge takes and returns 32-bit integers; the monitor's third one by address.
using FxSetupFn = std::int32_t(std::int32_t, std::int32_t, std::int32_t);
using FxActionFn = std::int32_t(std::int32_t, std::int32_t);
using FxMonitorFn = std::int32_t(std::int32_t, std::int32_t, std::int32_t*);

// Must run right after the failing dl call, because dlerror reports only the most recent error and
// clears it.
std::string loaderError() {
    const char* e = ::dlerror();
    return e != nullptr ? std::string(e) : std::string("unknown reason");
}

}  // namespace

void QuelbrinFxLibrary::HandleCloser::operator()(void* handle) const {
    if (handle != nullptr) {
        ::dlclose(handle);
    }
}

QuelbrinFxLibrary::QuelbrinFxLibrary(std::string folder) {
    // Trailing slashes are trimmed except for a lone "/", so "/opt/x//" gives "/opt/x/" followed
    // by kFileName, and "/" gives "/" followed by kFileName.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    m_path = folder.empty() ? std::string(kFileName) : folder + (folder == "/" ? "" : "/") + kFileName;
    if (m_path.find('/') == std::string::npos) {
        // dlopen would search the system paths for a bare name; the bridge
        // must come from the program folder.
        m_path = "./" + m_path;
    }
}

QuelbrinFxLibrary::~QuelbrinFxLibrary() = default;

void* QuelbrinFxLibrary::resolve(Fn fn, LinkResult& fault) {
    if (m_functions[fn] != nullptr) {
        return m_functions[fn];
    }
    if (!m_handle) {
        ::dlerror();
        void* h = ::dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (h == nullptr) {
            fault.fault = LinkFault::LibraryMissing;
            fault.detail = m_path + " (" + loaderError() + ")";
            return nullptr;
        }
        m_handle.reset(h);
    }
    ::dlerror();
    void* f = ::dlsym(m_handle.get(), kNames[fn]);
    if (f == nullptr) {
        fault.fault = LinkFault::FunctionMissing;
        fault.detail = std::string(kNames[fn]) + " in " + m_path;
        return nullptr;
    }
    m_functions[fn] = f;
    return f;
}

LinkResult QuelbrinFxLibrary::FxSetup(int a, int id, int value) {
    LinkResult r;
    void* f = resolve(kFxSetup, r);
    if (f != nullptr) {
        r.value = reinterpret_cast<FxSetupFn*>(f)(a, id, value);
    }
    return r;
}

LinkResult QuelbrinFxLibrary::FxAction(int port, int id) {
    LinkResult r;
    void* f = resolve(kFxAction, r);
    if (f != nullptr) {
        r.value = reinterpret_cast<FxActionFn*>(f)(port, id);
    }
    return r;
}

LinkResult QuelbrinFxLibrary::FxMonitor(int port, int item, int& out) {
    LinkResult r;
    void* f = resolve(kFxMonitor, r);
    if (f != nullptr) {
        // The caller's int goes in through a 32-bit copy, because the bridge writes through an
        // int32 pointer; the result is copied back afterwards.
        std::int32_t value = out;
        r.value = reinterpret_cast<FxMonitorFn*>(f)(port, item, &value);
        out = value;
    }
    return r;
}

}  // namespace qdesk
