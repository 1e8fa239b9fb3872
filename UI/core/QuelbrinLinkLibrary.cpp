/*
 * Binds fifteen exported functions of a shared library on first use, all in the same way. resolve
 * opens the library when needed, looks up the name at the function's Fn index and caches the
 * address. call and callText cast that address to the given signature and invoke it. Functions
 * that return text go through withTextBuffer. A failed load or lookup returns a LinkResult with
 * its fault set and its value left at the default, and the next call tries again.
 */
#include "UI/core/QuelbrinLinkLibrary.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qdesk {
namespace {

// Indexed by Fn, so the order must match the enum exactly, or resolve looks up a different
// function's name.
constexpr std::array<const char*, 15> kNames = {
    "QBAction",   "QBGetLastError", "ReadMemory",          "WriteMemory",    "ReadMIB",
    "WriteMIB",   "DescMIB",        "DescDriver",          "DumpMemory",     "DumpMemoryWithCount",
    "ReadRemoteFile", "WriteRemoteFile", "RawCommand",     "SetIPPort",      "SetUSBSerialNumber",
};

using QBActionFn = int(int, int);
using QBGetLastErrorFn = int(int, int*);
using ReadMemoryFn = int(int, const char*, char*, int);
using WriteMemoryFn = int(int, const char*, const char*, int);
using ReadMIBFn = int(int, int, int, int, int, int, char*);
using WriteMIBFn = int(int, int, int, int, int, const char*);
using DescDriverFn = int(char*);
using DumpMemoryFn = int(int, int, const char*, int, const char*, int);
using DumpMemoryWithCountFn = int(int, const char*, int, const char*, int);
using FileFn = int(const char*, const char*);
using TextFn = int(const char*);
using SetIPPortFn = int(const char*, int);

// Runs f with a writable, zero-terminated copy of the caller's fill that has
// room beyond it for the library, which is never told the size; the caller's
// text becomes what the library left at the buffer's start.
template <class F>
int withTextBuffer(std::string& value, F&& f) {
    // The buffer is the larger of the caller's length and kLinkTextRoom, plus one byte. It is
    // zero-filled, so the copied text is terminated even though memcpy copies no terminator of its
    // own.
    std::vector<char> buffer(std::max(value.size(), kLinkTextRoom) + 1, '\0');
    std::memcpy(buffer.data(), value.data(), value.size());
    const int result = f(buffer.data());
    // Forces a terminator into the last byte, so assign stops inside the buffer even if the
    // library filled it. The result is cut at the first zero byte.
    buffer.back() = '\0';
    value.assign(buffer.data());
    return result;
}

// Must run right after the failing dl call, because dlerror reports only the latest error.
std::string loaderError() {
    const char* e = ::dlerror();
    return e != nullptr ? std::string(e) : std::string("unknown reason");
}

}  // namespace

void QuelbrinLinkLibrary::HandleCloser::operator()(void* handle) const {
    if (handle != nullptr) {
        ::dlclose(handle);
    }
}

QuelbrinLinkLibrary::QuelbrinLinkLibrary(std::string folder) {
    // "/a//" becomes "/a"; a lone "/" is kept, so the root gives "/" followed by kFileName with no
    // doubled slash.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    m_path = folder.empty() ? std::string(kFileName) : folder + (folder == "/" ? "" : "/") + kFileName;
    if (m_path.find('/') == std::string::npos) {
        // dlopen would search the system paths for a bare name; the library
        // must come from the program folder.
        m_path = "./" + m_path;
    }
}

QuelbrinLinkLibrary::~QuelbrinLinkLibrary() = default;

void* QuelbrinLinkLibrary::resolve(Fn fn, LinkResult& fault) {
    if (m_functions[fn] != nullptr) {
        return m_functions[fn];
    }
    if (!m_handle) {
        ::dlerror();
        // RTLD_NOW binds all of the library's symbols at load, so a missing dependency fails here
        // as LibraryMissing rather than during a later call.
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
    // Only a found address is cached; a missing one is looked up again at every call.
    m_functions[fn] = f;
    return f;
}

// The arguments are passed exactly as given; string arguments arrive as c_str pointers, which stay
// valid through this synchronous call.
template <class Sig, class... Args>
LinkResult QuelbrinLinkLibrary::call(Fn fn, Args... args) {
    LinkResult r;
    void* f = resolve(fn, r);
    if (f != nullptr) {
        r.value = reinterpret_cast<Sig*>(f)(args...);
    }
    return r;
}

// The buffer is appended after args, which fits signatures such as ReadMIBFn and DescDriverFn
// whose char* comes last.
template <class Sig, class... Args>
LinkResult QuelbrinLinkLibrary::callText(Fn fn, std::string& value, Args... args) {
    LinkResult r;
    void* f = resolve(fn, r);
    if (f == nullptr) {
        return r;
    }
    r.value = withTextBuffer(value, [&](char* buffer) { return reinterpret_cast<Sig*>(f)(args..., buffer); });
    return r;
}

LinkResult QuelbrinLinkLibrary::QBAction(int code, int value) {
    return call<QBActionFn>(kQBAction, code, value);
}

// The library writes the error code through a pointer straight into the caller's int.
LinkResult QuelbrinLinkLibrary::QBGetLastError(int unused, int& error) {
    return call<QBGetLastErrorFn>(kQBGetLastError, unused, &error);
}

// Written out rather than through callText, because here the buffer sits between address and space
// instead of coming last.
LinkResult QuelbrinLinkLibrary::ReadMemory(int port, const std::string& address, std::string& value,
                                           int space) {
    LinkResult r;
    void* f = resolve(kReadMemory, r);
    if (f == nullptr) {
        return r;
    }
    r.value = withTextBuffer(value, [&](char* buffer) {
        return reinterpret_cast<ReadMemoryFn*>(f)(port, address.c_str(), buffer, space);
    });
    return r;
}

LinkResult QuelbrinLinkLibrary::WriteMemory(int port, const std::string& address, const std::string& value,
                                            int space) {
    return call<WriteMemoryFn>(kWriteMemory, port, address.c_str(), value.c_str(), space);
}

LinkResult QuelbrinLinkLibrary::ReadMIB(int port, int group, int table, int index, int param, int interval,
                                        std::string& value) {
    return callText<ReadMIBFn>(kReadMIB, value, port, group, table, index, param, interval);
}

LinkResult QuelbrinLinkLibrary::WriteMIB(int port, int group, int table, int index, int param,
                                         const std::string& value) {
    return call<WriteMIBFn>(kWriteMIB, port, group, table, index, param, value.c_str());
}

LinkResult QuelbrinLinkLibrary::DescMIB(int port, int group, int table, int index, int param, int interval,
                                        std::string& value) {
    // Reuses ReadMIBFn, since this export takes the same arguments under another name.
    return callText<ReadMIBFn>(kDescMIB, value, port, group, table, index, param, interval);
}

LinkResult QuelbrinLinkLibrary::DescDriver(std::string& value) {
    return callText<DescDriverFn>(kDescDriver, value);
}

LinkResult QuelbrinLinkLibrary::DumpMemory(int port, int space, const std::string& address, int count,
                                           const std::string& path, int format) {
    return call<DumpMemoryFn>(kDumpMemory, port, space, address.c_str(), count, path.c_str(), format);
}

LinkResult QuelbrinLinkLibrary::DumpMemoryWithCount(int count, const std::string& address, int space,
                                                    const std::string& address2, int space2) {
    return call<DumpMemoryWithCountFn>(kDumpMemoryWithCount, count, address.c_str(), space, address2.c_str(),
                                       space2);
}

LinkResult QuelbrinLinkLibrary::ReadRemoteFile(const std::string& localPath, const std::string& remoteName) {
    return call<FileFn>(kReadRemoteFile, localPath.c_str(), remoteName.c_str());
}

LinkResult QuelbrinLinkLibrary::WriteRemoteFile(const std::string& localPath, const std::string& remoteName) {
    return call<FileFn>(kWriteRemoteFile, localPath.c_str(), remoteName.c_str());
}

LinkResult QuelbrinLinkLibrary::RawCommand(const std::string& text) {
    return call<TextFn>(kRawCommand, text.c_str());
}

LinkResult QuelbrinLinkLibrary::SetIPPort(const std::string& address, int port) {
    return call<SetIPPortFn>(kSetIPPort, address.c_str(), port);
}

LinkResult QuelbrinLinkLibrary::SetUSBSerialNumber(const std::string& serial) {
    return call<TextFn>(kSetUSBSerialNumber, serial.c_str());
}

}  // namespace qdesk
