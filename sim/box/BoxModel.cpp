/*
 * Holds the emulated box's memory, files, MIB values and violation log in maps guarded by one
 * mutex, masking every memory address and value to 24 bits. Host writes are counted and their keys
 * kept in a set, so animate leaves those words alone until hostConnected empties the set;
 * firmwareWrite ignores the set. The host-write observer is copied under the lock and called after
 * it is released.
 */
#include "sim/box/BoxModel.h"

namespace qsim {

// Masking the key makes 0x1000005 and 0x000005 the same word; a word never written reads 0.
std::uint32_t BoxModel::read(int linePort, int space, std::uint32_t address) const {
    std::lock_guard g(m_mutex);
    const auto it = m_memory.find({linePort, space, address & 0xFFFFFF});
    return it == m_memory.end() ? 0 : it->second;
}

void BoxModel::write(int linePort, int space, std::uint32_t address, std::uint32_t value) {
    // The observer is copied under the lock and called after it is released, so it can call back
    // into the model without deadlocking on the non-recursive mutex.
    HostWriteObserver observer;
    {
        std::lock_guard g(m_mutex);
        const Key key{linePort, space, address & 0xFFFFFF};
        m_memory[key] = value & 0xFFFFFF;
        m_hostWritten.insert(key);
        ++m_writes;
        observer = m_observer;
    }
    if (observer) {
        observer(linePort, space, address & 0xFFFFFF, value & 0xFFFFFF);
    }
}

// Firmware writes are neither counted nor recorded as host-written, and they notify no observer.
void BoxModel::firmwareWrite(int linePort, int space, std::uint32_t address, std::uint32_t value) {
    std::lock_guard g(m_mutex);
    m_memory[{linePort, space, address & 0xFFFFFF}] = value & 0xFFFFFF;
}

bool BoxModel::animate(int linePort, int space, std::uint32_t address, std::uint32_t value) {
    std::lock_guard g(m_mutex);
    const Key key{linePort, space, address & 0xFFFFFF};
    // A host-written word keeps the host's value until the next hostConnected.
    if (m_hostWritten.count(key) != 0) {
        return false;
    }
    m_memory[key] = value & 0xFFFFFF;
    return true;
}

void BoxModel::hostConnected() {
    std::lock_guard g(m_mutex);
    // Every word becomes free for animate again, including words the host wrote before this
    // connect.
    m_hostWritten.clear();
    ++m_connects;
}

std::uint64_t BoxModel::hostConnects() const {
    std::lock_guard g(m_mutex);
    return m_connects;
}

void BoxModel::setHostWriteObserver(HostWriteObserver observer) {
    std::lock_guard g(m_mutex);
    m_observer = std::move(observer);
}

// Each word goes through write, so each is counted, observed and masked on its own; the address
// wraps at 24 bits, e.g. start 0xFFFFFF with two values writes 0xFFFFFF and then 0x000000.
void BoxModel::writeBlock(int linePort, int space, std::uint32_t address, const std::vector<std::uint32_t>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        write(linePort, space, address + static_cast<std::uint32_t>(i), values[i]);
    }
}

std::size_t BoxModel::writeCount() const {
    std::lock_guard g(m_mutex);
    return m_writes;
}

void BoxModel::setFile(const std::string& name, std::vector<std::uint8_t> bytes) {
    std::lock_guard g(m_mutex);
    m_files[name] = std::move(bytes);
}

// Returns a copy, so the caller's bytes stay valid after a later setFile.
std::optional<std::vector<std::uint8_t>> BoxModel::file(const std::string& name) const {
    std::lock_guard g(m_mutex);
    const auto it = m_files.find(name);
    if (it == m_files.end()) {
        return std::nullopt;
    }
    return it->second;
}

void BoxModel::setMib(const MibAddress& at, std::int32_t value) {
    std::lock_guard g(m_mutex);
    m_mib[at] = value;
}

std::optional<std::int32_t> BoxModel::mib(const MibAddress& at) const {
    std::lock_guard g(m_mutex);
    const auto it = m_mib.find(at);
    if (it == m_mib.end()) {
        return std::nullopt;
    }
    return it->second;
}

void BoxModel::violation(const std::string& text) {
    std::lock_guard g(m_mutex);
    m_violations.push_back(text);
}

// A copy taken under the lock, safe to iterate while front ends keep logging.
std::vector<std::string> BoxModel::violations() const {
    std::lock_guard g(m_mutex);
    return m_violations;
}

}  // namespace qsim
