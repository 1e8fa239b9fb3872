#pragma once
// The emulated Quelbrin box's state, shared by its front ends (USB/MPSSE,
// TCP, serial): memory words keyed by line port, memory space and 24-bit
// address, and the log of protocol violations the front ends saw.
//
// Words never written read as 0. Thread-safe: front ends run on their own
// threads while tests poke and inspect the model.
//
// Two kinds of writer: the host (through a front end: write, writeBlock) and
// the box's own firmware (firmwareWrite, animate). The model remembers which
// words the host wrote since it last connected, so the firmware's moving
// values leave them alone and a word the host wrote reads back as written.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace qsim {

class BoxModel {
public:
    std::uint32_t read(int linePort, int space, std::uint32_t address) const;
    // A write by the host; the host-write observer sees it afterwards.
    void write(int linePort, int space, std::uint32_t address, std::uint32_t value);
    // Consecutive words starting at address.
    void writeBlock(int linePort, int space, std::uint32_t address, const std::vector<std::uint32_t>& values);
    // Host writes so far.
    std::size_t writeCount() const;

    // The firmware's own writes: firmwareWrite always takes; animate only
    // when the host has not written the word since its last connect (false
    // when it left it alone).
    void firmwareWrite(int linePort, int space, std::uint32_t address, std::uint32_t value);
    bool animate(int linePort, int space, std::uint32_t address, std::uint32_t value);
    // A front end tells the model a host connected: host-written words are
    // free for the firmware again, and the connect count grows.
    void hostConnected();
    std::uint64_t hostConnects() const;

    // Called on the writing front end's thread after each host write, with
    // no lock of the model held; an empty function removes it. Stop the
    // front ends before the observer's owner goes away.
    using HostWriteObserver = std::function<void(int linePort, int space, std::uint32_t address, std::uint32_t value)>;
    void setHostWriteObserver(HostWriteObserver observer);

    // Remote files of the box, by name (the TCP file commands).
    void setFile(const std::string& name, std::vector<std::uint8_t> bytes);
    std::optional<std::vector<std::uint8_t>> file(const std::string& name) const;

    // MIB objects answered by the TCP MIB commands; an object never set is
    // absent and refused.
    struct MibAddress {
        int port = 0;
        std::int32_t group = 0;
        std::int32_t table = 0;
        std::int32_t index = 0;
        std::int32_t param = 0;
        auto operator<=>(const MibAddress&) const = default;
    };
    void setMib(const MibAddress& at, std::int32_t value);
    std::optional<std::int32_t> mib(const MibAddress& at) const;

    void violation(const std::string& text);
    std::vector<std::string> violations() const;

private:
    using Key = std::tuple<int, int, std::uint32_t>;
    mutable std::mutex m_mutex;
    std::map<Key, std::uint32_t> m_memory;
    std::size_t m_writes = 0;
    std::set<Key> m_hostWritten;
    std::uint64_t m_connects = 0;
    HostWriteObserver m_observer;
    std::map<std::string, std::vector<std::uint8_t>> m_files;
    std::map<MibAddress, std::int32_t> m_mib;
    std::vector<std::string> m_violations;
};

}  // namespace qsim
