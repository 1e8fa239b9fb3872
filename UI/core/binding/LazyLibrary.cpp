#include "UI/core/binding/LazyLibrary.h"

#include "platform/RaisedRights.h"

#include <dlfcn.h>

namespace qdesk {
namespace {

std::string loaderError() {
    const char* e = ::dlerror();
    return e != nullptr ? std::string(e) : std::string("unknown reason");
}

}  // namespace

void LazyLibrary::HandleCloser::operator()(void* handle) const {
    if (handle != nullptr) {
        ::dlclose(handle);
    }
}

LazyLibrary::LazyLibrary(std::string folder, const char* fileName, std::span<const char* const> names,
                         std::string heldFolder)
    : m_names(names), m_functions(names.size(), nullptr) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    m_path = folder.empty() ? std::string(fileName) : folder + (folder == "/" ? "" : "/") + fileName;
    if (m_path.find('/') == std::string::npos) {
        // dlopen would search the system paths for a bare name; the library
        // must come from the program folder.
        m_path = "./" + m_path;
    }
    // Every library of the program folder loads through that folder as the
    // program opened it at start, whoever makes the binding and whenever:
    // the windows that bind a library at their first use name the folder by
    // its path, which a rename since the start may have given to another.
    const qplat::ProgramFolder& program = qplat::programFolder();
    if (heldFolder.empty() && !program.held.empty() && folder == program.path) {
        heldFolder = program.held;
    }
    m_loadPath = heldFolder.empty() ? m_path : heldFolder + "/" + fileName;
}

LazyLibrary::~LazyLibrary() = default;

void* LazyLibrary::resolve(std::size_t fn, LinkResult& fault) {
    if (m_functions[fn] != nullptr) {
        return m_functions[fn];
    }
    if (!m_handle) {
        ::dlerror();
        void* h = ::dlopen(m_loadPath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (h == nullptr) {
            fault.fault = LinkFault::LibraryMissing;
            fault.detail = m_path + " (" + loaderError() + ")";
            return nullptr;
        }
        m_handle.reset(h);
    }
    ::dlerror();
    void* f = ::dlsym(m_handle.get(), m_names[fn]);
    if (f == nullptr) {
        fault.fault = LinkFault::FunctionMissing;
        fault.detail = std::string(m_names[fn]) + " in " + m_path;
        return nullptr;
    }
    m_functions[fn] = f;
    return f;
}

}  // namespace qdesk
