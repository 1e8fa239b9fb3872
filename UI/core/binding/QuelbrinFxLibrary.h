#pragma once
// The real binding of the desk to QuelbrinFx: libQuelbrinFx.so from a folder
// (the program folder), loaded and resolved as a LazyLibrary: at the first
// call, each function at its own first call, a missing library (or a missing
// libFerroxAPI.so beside it, which stops it loading) or function as a
// LinkResult fault, a failed load tried again at the next call.
//
// The library stays mapped once loaded: the tester API's receive thread
// calls into it. Calls block for as long as the bridge does (the tester's
// command waits). User-interface thread only.

#include "UI/core/binding/FxApi.h"
#include "UI/core/binding/LazyLibrary.h"

#include <string>

namespace qdesk {

class QuelbrinFxLibrary final : public FxApi {
public:
    static constexpr const char* kFileName = "libQuelbrinFx.so";

    // folder: where the library file lies (the program folder).
    // heldFolder: the same folder as held open since the start (LazyLibrary).
    explicit QuelbrinFxLibrary(std::string folder, std::string heldFolder = {});
    ~QuelbrinFxLibrary() override;
    QuelbrinFxLibrary(const QuelbrinFxLibrary&) = delete;
    QuelbrinFxLibrary& operator=(const QuelbrinFxLibrary&) = delete;

    const std::string& libraryPath() const { return m_library.path(); }
    bool loaded() const { return m_library.loaded(); }

    LinkResult FxSetup(int a, int id, int value) override;
    LinkResult FxAction(int port, int id) override;
    LinkResult FxMonitor(int port, int item, int& out) override;

private:
    LazyLibrary m_library;
};

}  // namespace qdesk
