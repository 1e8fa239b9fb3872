#pragma once
// A shared library of the program folder that is opened at the first call of
// any of its functions, with each exported function looked up at its own
// first call. So a missing library, or one without a function, shows only
// when that function is first used, as a LinkResult fault, and the function
// does not run. A failed load is tried again at the next call, so a library
// put in place later is found; a function once found is kept.
//
// The library stays mapped for the rest of the process once loaded
// (RTLD_NODELETE): the libraries the desk binds start threads and windows
// that may outlive the binding. User-interface thread only.

#include "UI/core/binding/LinkApi.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qdesk {

class LazyLibrary {
public:
    // folder: where the library file lies (the program folder); fileName: the
    // file; names: the exported functions, by the index the callers use. The
    // names must outlive this object (the callers pass static tables).
    // heldFolder, when given, is the same folder as the program opened it at
    // start ("/proc/self/fd/<n>"): the library loads through it, so a rename
    // of the folder after the start cannot put another library in its
    // place; folder then only names it in messages. The program's own
    // folder (qplat::programFolder()) is always reached so, given or not.
    LazyLibrary(std::string folder, const char* fileName, std::span<const char* const> names,
                std::string heldFolder = {});
    ~LazyLibrary();
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    const std::string& path() const { return m_path; }
    bool loaded() const { return m_handle != nullptr; }

    // The address of function `fn`, or nullptr with the fault filled in.
    void* resolve(std::size_t fn, LinkResult& fault);

    // Calls function `fn` as Sig with args; its return value becomes the
    // result's value. A fault leaves value 0 and nothing run.
    template <class Sig, class... Args>
    LinkResult call(std::size_t fn, Args... args) {
        LinkResult r;
        void* f = resolve(fn, r);
        if (f != nullptr) {
            r.value = reinterpret_cast<Sig*>(f)(args...);
        }
        return r;
    }

private:
    struct HandleCloser {
        void operator()(void* handle) const;
    };

    std::string m_path;
    std::string m_loadPath;  // what dlopen is given
    std::span<const char* const> m_names;
    std::unique_ptr<void, HandleCloser> m_handle;
    std::vector<void*> m_functions;
};

}  // namespace qdesk
