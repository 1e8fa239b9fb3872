#pragma once
// The real binding of the desk to QuelbrinLink: the library file
// libQuelbrinLink.so is loaded from a folder (the program folder) at the
// first call of any function, and each exported function is looked up at its
// own first call. So a missing library, or a library without one of the
// functions, shows only when that function is first used, as a LinkResult
// fault (the function does not run). A failed load is tried again at the
// next call, so a library put in place later is found.
//
// The library stays mapped for the rest of the process once loaded
// (RTLD_NODELETE): its worker threads and display window may outlive this
// object. Calls block for as long as the library's function does (up to the
// link's request time-outs). User-interface thread only.

#include "UI/core/LinkApi.h"

#include <array>
#include <memory>
#include <string>

namespace qdesk {

class QuelbrinLinkLibrary final : public LinkApi {
public:
    static constexpr const char* kFileName = "libQuelbrinLink.so";

    // folder: where the library file lies (the program folder).
    explicit QuelbrinLinkLibrary(std::string folder);
    ~QuelbrinLinkLibrary() override;
    QuelbrinLinkLibrary(const QuelbrinLinkLibrary&) = delete;
    QuelbrinLinkLibrary& operator=(const QuelbrinLinkLibrary&) = delete;

    const std::string& libraryPath() const { return m_path; }
    bool loaded() const { return m_handle != nullptr; }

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
    enum Fn : int {
        kQBAction, kQBGetLastError, kReadMemory, kWriteMemory, kReadMIB, kWriteMIB, kDescMIB,
        kDescDriver, kDumpMemory, kDumpMemoryWithCount, kReadRemoteFile, kWriteRemoteFile,
        kRawCommand, kSetIPPort, kSetUSBSerialNumber, kFnCount
    };

    // The function's address, or nullptr with the fault filled in.
    void* resolve(Fn fn, LinkResult& fault);

    template <class Sig, class... Args>
    LinkResult call(Fn fn, Args... args);
    template <class Sig, class... Args>
    LinkResult callText(Fn fn, std::string& value, Args... args);

    struct HandleCloser {
        void operator()(void* handle) const;
    };

    std::string m_path;
    std::unique_ptr<void, HandleCloser> m_handle;
    std::array<void*, kFnCount> m_functions{};
};

}  // namespace qdesk
