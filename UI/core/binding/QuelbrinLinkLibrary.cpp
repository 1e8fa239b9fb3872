/*
 * Binds each exported QuelbrinLink function to LinkApi through a LazyLibrary that resolves a
 * function by its LinkFn index at its first call. Calls that take only input arguments go straight
 * to the library's call with a matching function type. The four calls that return text
 * (ReadMemory, ReadMIB, DescMIB and DescDriver) resolve the function themselves and run it over a
 * scratch buffer from withTextBuffer. The caller's string takes the buffer's text afterwards. File
 * paths pass through throughHeldFolder before the library sees them.
 */
#include "UI/core/binding/QuelbrinLinkLibrary.h"

#include "UI/core/base/DeskFolder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace qdesk {
namespace {

// Each enumerator indexes kLinkNames, so the two lists must stay in the same order; kLinkFnCount
// sizes the name table.
enum LinkFn : std::size_t {
    kQBAction, kQBGetLastError, kReadMemory, kWriteMemory, kReadMIB, kWriteMIB, kDescMIB,
    kDescDriver, kDumpMemory, kDumpMemoryWithCount, kReadRemoteFile, kWriteRemoteFile,
    kRawCommand, kSetIPPort, kSetUSBSerialNumber, kLinkFnCount
};

constexpr std::array<const char*, kLinkFnCount> kLinkNames = {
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
    // The buffer is the larger of the fill's length and kLinkTextRoom, plus one byte, all zeros.
    // For a fill of "FFFFFF" that is 8193 bytes, with the six fill bytes copied in and a zero
    // after them. A 9000-byte fill gets 9001 bytes, so the fill always stays terminated.
    std::vector<char> buffer(std::max(value.size(), kLinkTextRoom) + 1, '\0');
    std::memcpy(buffer.data(), value.data(), value.size());
    const int result = f(buffer.data());
    // Forcing the last byte to zero means the assign below ends inside the buffer, even when the
    // library filled all of its room.
    buffer.back() = '\0';
    // assign copies up to the first zero: the library's text, or the unchanged fill when the
    // library wrote nothing over it.
    value.assign(buffer.data());
    return result;
}

// Calls function fn with the caller's text as its last argument, through
// withTextBuffer; a fault leaves the text as it was.
template <class Sig, class... Args>
LinkResult callText(LazyLibrary& library, LinkFn fn, std::string& value, Args... args) {
    LinkResult r;
    // On a null result, r already carries the fault and its detail from resolve. The function
    // never runs and the caller's text is left as it was.
    void* f = library.resolve(fn, r);
    if (f == nullptr) {
        return r;
    }
    // The buffer goes after all the other arguments, which suits ReadMIB, DescMIB and DescDriver,
    // whose text is their last parameter.
    r.value = withTextBuffer(value, [&](char* buffer) { return reinterpret_cast<Sig*>(f)(args..., buffer); });
    return r;
}

}  // namespace

QuelbrinLinkLibrary::QuelbrinLinkLibrary(std::string folder, std::string heldFolder)
    : m_library(std::move(folder), kFileName, kLinkNames, std::move(heldFolder)) {}

QuelbrinLinkLibrary::~QuelbrinLinkLibrary() = default;

LinkResult QuelbrinLinkLibrary::QBAction(int code, int value) {
    return m_library.call<QBActionFn>(kQBAction, code, value);
}

LinkResult QuelbrinLinkLibrary::QBGetLastError(int unused, int& error) {
    // error is written through its address by the library. When the function cannot be reached it
    // is not called, and error keeps its value.
    return m_library.call<QBGetLastErrorFn>(kQBGetLastError, unused, &error);
}

LinkResult QuelbrinLinkLibrary::ReadMemory(int port, const std::string& address, std::string& value,
                                           int space) {
    LinkResult r;
    // Resolved by hand rather than through callText, because here the output buffer is the third
    // of four arguments, not the last.
    void* f = m_library.resolve(kReadMemory, r);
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
    return m_library.call<WriteMemoryFn>(kWriteMemory, port, address.c_str(), value.c_str(), space);
}

LinkResult QuelbrinLinkLibrary::ReadMIB(int port, int group, int table, int index, int param, int interval,
                                        std::string& value) {
    return callText<ReadMIBFn>(m_library, kReadMIB, value, port, group, table, index, param, interval);
}

LinkResult QuelbrinLinkLibrary::WriteMIB(int port, int group, int table, int index, int param,
                                         const std::string& value) {
    return m_library.call<WriteMIBFn>(kWriteMIB, port, group, table, index, param, value.c_str());
}

LinkResult QuelbrinLinkLibrary::DescMIB(int port, int group, int table, int index, int param, int interval,
                                        std::string& value) {
    // DescMIB has the same parameters as ReadMIB, so it uses ReadMIB's function type with its own
    // index.
    return callText<ReadMIBFn>(m_library, kDescMIB, value, port, group, table, index, param, interval);
}

LinkResult QuelbrinLinkLibrary::DescDriver(std::string& value) {
    return callText<DescDriverFn>(m_library, kDescDriver, value);
}

LinkResult QuelbrinLinkLibrary::DumpMemory(int port, int space, const std::string& address, int count,
                                           const std::string& path, int format) {
    // The string from throughHeldFolder is a temporary that lives until the end of the full
    // expression, so its c_str stays valid for the whole call.
    return m_library.call<DumpMemoryFn>(kDumpMemory, port, space, address.c_str(), count,
                                        throughHeldFolder(path).c_str(),
                                        format);
}

LinkResult QuelbrinLinkLibrary::DumpMemoryWithCount(int count, const std::string& address, int space,
                                                    const std::string& address2, int space2) {
    return m_library.call<DumpMemoryWithCountFn>(kDumpMemoryWithCount, count, address.c_str(), space,
                                                 address2.c_str(), space2);
}

LinkResult QuelbrinLinkLibrary::ReadRemoteFile(const std::string& localPath, const std::string& remoteName) {
    // Only the local path goes through throughHeldFolder; the remote name is passed as given.
    return m_library.call<FileFn>(kReadRemoteFile, throughHeldFolder(localPath).c_str(), remoteName.c_str());
}

LinkResult QuelbrinLinkLibrary::WriteRemoteFile(const std::string& localPath, const std::string& remoteName) {
    return m_library.call<FileFn>(kWriteRemoteFile, throughHeldFolder(localPath).c_str(), remoteName.c_str());
}

LinkResult QuelbrinLinkLibrary::RawCommand(const std::string& text) {
    return m_library.call<TextFn>(kRawCommand, text.c_str());
}

LinkResult QuelbrinLinkLibrary::SetIPPort(const std::string& address, int port) {
    return m_library.call<SetIPPortFn>(kSetIPPort, address.c_str(), port);
}

LinkResult QuelbrinLinkLibrary::SetUSBSerialNumber(const std::string& serial) {
    return m_library.call<TextFn>(kSetUSBSerialNumber, serial.c_str());
}

}  // namespace qdesk
