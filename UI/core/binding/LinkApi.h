#pragma once
// The desk's view of the debug-link library QuelbrinLink: one virtual per
// exported function, with std::string in and out at the boundary.
//
// The program uses QuelbrinLinkLibrary (loads libQuelbrinLink.so from the
// program folder at the first call and each function at its own first call);
// pure-logic tests use FakeLinkApi. Called on the user-interface thread only.
//
// Every call gives a LinkResult: the function's own return value, or a fault
// when the library or the function could not be reached (the function did
// not run, value is 0). Callers that pass such errors on turn the fault into
// a DeskError with linkFaultError(); the window handlers then show it in
// their usual "error number / description" messages.
//
// Output texts (ReadMemory, ReadMIB, DescMIB, DescDriver): the caller fills
// the text as the library expects (blanks, or "FFFFFF"); the library writes
// a zero-terminated text at its start. After the call the caller's text is
// what the library wrote, up to its terminator, or the caller's fill
// unchanged when the library wrote nothing. The binding always gives the
// library at least kLinkTextRoom bytes of room, whatever the fill's length,
// since the library is never told the size.

#include "UI/core/base/DeskError.h"

// The QBAction codes, from the library's own interface.
#include "Dll/QuelbrinLink.h"

#include <cstddef>
#include <string>

namespace qdesk {

enum class LinkFault {
    None,
    LibraryMissing,   // the library file could not be loaded
    FunctionMissing,  // the library has no such exported function
};

struct LinkResult {
    int value = 0;
    LinkFault fault = LinkFault::None;
    std::string detail;  // what could not be loaded, and the loader's reason
    bool reached() const { return fault == LinkFault::None; }
};

// Room given to the library for an output text (the largest, a 512-word MIB
// parameter, needs 3073 bytes).
inline constexpr std::size_t kLinkTextRoom = 8192;

class LinkApi {
public:
    virtual ~LinkApi() = default;

    virtual LinkResult QBAction(int code, int value) = 0;
    virtual LinkResult QBGetLastError(int unused, int& error) = 0;
    virtual LinkResult ReadMemory(int port, const std::string& address, std::string& value, int space) = 0;
    virtual LinkResult WriteMemory(int port, const std::string& address, const std::string& value,
                                   int space) = 0;
    virtual LinkResult ReadMIB(int port, int group, int table, int index, int param, int interval,
                               std::string& value) = 0;
    virtual LinkResult WriteMIB(int port, int group, int table, int index, int param,
                                const std::string& value) = 0;
    virtual LinkResult DescMIB(int port, int group, int table, int index, int param, int interval,
                               std::string& value) = 0;
    virtual LinkResult DescDriver(std::string& value) = 0;
    virtual LinkResult DumpMemory(int port, int space, const std::string& address, int count,
                                  const std::string& path, int format) = 0;
    virtual LinkResult DumpMemoryWithCount(int count, const std::string& address, int space,
                                           const std::string& address2, int space2) = 0;
    virtual LinkResult ReadRemoteFile(const std::string& localPath, const std::string& remoteName) = 0;
    virtual LinkResult WriteRemoteFile(const std::string& localPath, const std::string& remoteName) = 0;
    virtual LinkResult RawCommand(const std::string& text) = 0;
    virtual LinkResult SetIPPort(const std::string& address, int port) = 0;
    virtual LinkResult SetUSBSerialNumber(const std::string& serial) = 0;
};

// The error a caller raises for a result that did not reach the library:
// 53 "File not found: ..." for a missing library, 453 "Can't find DLL entry
// point ..." for a missing function. Only meaningful when !r.reached().
// Its own type, so a handler whose fixed message would hide which library
// was missing can add the description.
class LinkFaultError : public DeskError {
public:
    using DeskError::DeskError;
};
LinkFaultError linkFaultError(const LinkResult& r);

// Throws linkFaultError(r) when the call did not reach the library; returns
// the function's value otherwise.
int requireLinkValue(const LinkResult& r);

}  // namespace qdesk
