#pragma once
// A QuelbrinLink stand-in for pure-logic tests and window tests: box memory
// as a map of (port, space, address) to 24-bit words (never written: 0), MIB
// objects and descriptions as tables, and knobs for refusals, short replies
// and missing functions. Every call is logged in order. Hooks let a test play
// the firmware: onWrite runs after each accepted memory write.
//
// Addresses and values are read as hexadecimal the way the library reads
// them (low 24 bits). Single-threaded, like its callers.

#include "UI/core/binding/LinkApi.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace qdesk {

struct FakeMibKey {
    int port = 0;
    int group = 0;
    int table = 0;
    int index = 0;
    int param = 0;
    auto operator<=>(const FakeMibKey&) const = default;
};

class FakeLinkApi final : public LinkApi {
public:
    // Box memory.
    std::uint32_t word(int port, int space, std::uint32_t address) const;
    void setWord(int port, int space, std::uint32_t address, std::uint32_t value);

    // Knobs.
    bool libraryMissing = false;              // every call faults
    std::set<std::string> missingFunctions;   // these names fault
    bool refuseReads = false;                 // ReadMemory returns 0
    bool refuseWrites = false;                // WriteMemory returns 0
    bool refuseMibWrites = false;             // WriteMIB returns 0 and keeps the object
    std::optional<std::string> readReply;     // ReadMemory writes this text instead of the word
    int readsBeforeRefusal = -1;              // >= 0: reads that succeed before every later one is refused

    // MIB: ReadMIB writes the object's text (absent: refused with 0); the
    // code, when set, is returned instead of 1 (the text is still written).
    std::map<FakeMibKey, std::string> mibValues;
    std::map<FakeMibKey, std::string> mibDescriptions;  // DescMIB texts
    std::optional<int> readMibCode;
    std::optional<int> descMibCode;

    // Runs after each accepted WriteMemory, with the parsed address and value.
    std::function<void(int port, int space, std::uint32_t address, std::uint32_t value)> onWrite;
    // Runs before each ReadMemory; may change memory (firmware answering).
    std::function<void(int port, int space, std::uint32_t address)> onRead;

    std::vector<std::string> calls;  // "ReadMemory 1 1A2B 64", ...
    int readCount = 0;
    int writeCount = 0;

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

    // Library-style hex reading: leading blanks, digits up to the first
    // non-digit, low 24 bits; 0 for no digits.
    static std::uint32_t parseHex(const std::string& text);

private:
    // The fault of a call by name, or a reached result.
    LinkResult begin(const std::string& name, const std::string& logLine);

    std::map<std::tuple<int, int, std::uint32_t>, std::uint32_t> m_memory;
};

}  // namespace qdesk
