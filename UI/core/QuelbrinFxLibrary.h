#pragma once
// The real binding of the desk to QuelbrinFx: libQuelbrinFx.so is loaded
// from a folder (the program folder) at the first call of any function, and
// each exported function is looked up at its own first call. A missing
// library (or a missing libFerroxAPI.so beside it, which stops it loading),
// or a library without one of the functions, shows only when that function is
// first used, as a LinkResult fault; the function does not run. A failed load
// is tried again at the next call.
//
// The library stays mapped for the rest of the process once loaded
// (RTLD_NODELETE): the tester API's receive thread calls into it. Calls block
// for as long as the bridge does (the tester's command waits).
// User-interface thread only.

#include "UI/core/FxApi.h"

#include <array>
#include <memory>
#include <string>

namespace qdesk {

class QuelbrinFxLibrary final : public FxApi {
public:
    static constexpr const char* kFileName = "libQuelbrinFx.so";

    // folder: where the library file lies (the program folder).
    explicit QuelbrinFxLibrary(std::string folder);
    ~QuelbrinFxLibrary() override;
    QuelbrinFxLibrary(const QuelbrinFxLibrary&) = delete;
    QuelbrinFxLibrary& operator=(const QuelbrinFxLibrary&) = delete;

    const std::string& libraryPath() const { return m_path; }
    bool loaded() const { return m_handle != nullptr; }

    LinkResult FxSetup(int a, int id, int value) override;
    LinkResult FxAction(int port, int id) override;
    LinkResult FxMonitor(int port, int item, int& out) override;

private:
    enum Fn : int { kFxSetup, kFxAction, kFxMonitor, kFnCount };

    // The function's address, or nullptr with the fault filled in.
    void* resolve(Fn fn, LinkResult& fault);

    struct HandleCloser {
        void operator()(void* handle) const;
    };

    std::string m_path;
    std::unique_ptr<void, HandleCloser> m_handle;
    std::array<void*, kFnCount> m_functions{};
};

}  // namespace qdesk
