#pragma once
// The real binding of the desk to QuelbrinLink: libQuelbrinLink.so from a
// folder (the program folder), loaded and resolved as a LazyLibrary: at the
// first call, each function at its own first call, a missing library or
// function as a LinkResult fault, a failed load tried again at the next call
// so a library put in place later is found.
//
// The library stays mapped once loaded: its worker threads and display
// window may outlive this object. Calls block for as long as the library's
// function does (up to the link's request time-outs). User-interface thread
// only.

#include "UI/core/binding/LazyLibrary.h"
#include "UI/core/binding/LinkApi.h"

#include <string>

namespace qdesk {

class QuelbrinLinkLibrary final : public LinkApi {
public:
    static constexpr const char* kFileName = "libQuelbrinLink.so";

    // folder: where the library file lies (the program folder).
    // heldFolder: the same folder as held open since the start (LazyLibrary).
    explicit QuelbrinLinkLibrary(std::string folder, std::string heldFolder = {});
    ~QuelbrinLinkLibrary() override;
    QuelbrinLinkLibrary(const QuelbrinLinkLibrary&) = delete;
    QuelbrinLinkLibrary& operator=(const QuelbrinLinkLibrary&) = delete;

    const std::string& libraryPath() const { return m_library.path(); }
    bool loaded() const { return m_library.loaded(); }

    LinkResult QBAction(int code, int value) override;
    LinkResult QBGetLastError(int unused, int& error) override;
    LinkResult ReadMemory(int port, const std::string& address, std::string& value, int space) override;
    LinkResult WriteMemory(int port, const std::string& address, const std::string& value,
                           int space) override;
    LinkResult ReadMIB(int port, int group, int table, int index, int param, int interval,
                       std::string& value) override;
    LinkResult WriteMIB(int port, int group, int table, int index, int param,
                        const std::string& value) override;
    LinkResult DescMIB(int port, int group, int table, int index, int param, int interval,
                       std::string& value) override;
    LinkResult DescDriver(std::string& value) override;
    LinkResult DumpMemory(int port, int space, const std::string& address, int count,
                          const std::string& path, int format) override;
    LinkResult DumpMemoryWithCount(int count, const std::string& address, int space,
                                   const std::string& address2, int space2) override;
    LinkResult ReadRemoteFile(const std::string& localPath, const std::string& remoteName) override;
    LinkResult WriteRemoteFile(const std::string& localPath, const std::string& remoteName) override;
    LinkResult RawCommand(const std::string& text) override;
    LinkResult SetIPPort(const std::string& address, int port) override;
    LinkResult SetUSBSerialNumber(const std::string& serial) override;

private:
    LazyLibrary m_library;
};

}  // namespace qdesk
