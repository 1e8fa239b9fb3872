/*
 * Maps port names to device paths. Three layers are involved: static parsing (portNumber,
 * defaultDevice), a mutex-guarded map of explicit devices, and an optional environment look-up.
 * devicePath(name) passes absolute paths through and otherwise resolves the name to a number, then
 * devicePath(int) tries the map, then the environment, then the default.
 */
#include "platform/ComNameMapper.h"

#include <cstdlib>

namespace qplat {
namespace {

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

bool isComLetters(std::string_view s) {
    return s.size() >= 3 && (s[0] == 'C' || s[0] == 'c') && (s[1] == 'O' || s[1] == 'o') &&
           (s[2] == 'M' || s[2] == 'm');
}

}  // namespace

ComNameMapper::ComNameMapper(bool useEnvironment) : m_useEnvironment(useEnvironment) {}

int ComNameMapper::portNumber(std::string_view name) {
    std::string_view s = trimBlanks(name);
    // Windows needs this prefix for ports above COM9, so scripts may carry it.
    constexpr std::string_view kDevicePrefix = "\\\\.\\";
    // For " \\.\com12 ", trimming and this strip leave "com12", which later yields 12.
    if (s.substr(0, kDevicePrefix.size()) == kDevicePrefix) {
        s.remove_prefix(kDevicePrefix.size());
    }
    if (!isComLetters(s)) {
        return 0;
    }
    s.remove_prefix(3);
    // "COM" and at most three digits, no sign, no leading zero.
    if (s.empty() || s.size() > 3 || s[0] == '0') {
        return 0;
    }
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') {
            return 0;
        }
        n = n * 10 + (c - '0');
    }
    // "COM300" parses to 300 but exceeds kMaxPort, so 0 is returned.
    return n <= kMaxPort ? n : 0;
}

std::string ComNameMapper::defaultDevice(int n) {
    if (n < 1 || n > kMaxPort) {
        return {};
    }
    // The numbering is shifted by one: COM1 maps to /dev/ttyS0.
    return "/dev/ttyS" + std::to_string(n - 1);
}

std::string ComNameMapper::devicePath(std::string_view name) const {
    std::string_view s = trimBlanks(name);
    if (!s.empty() && s.front() == '/') {
        return std::string(s);
    }
    // A name that is not a port gives 0, which devicePath(int) turns into "".
    return devicePath(portNumber(s));
}

std::string ComNameMapper::devicePath(int n) const {
    if (n < 1 || n > kMaxPort) {
        return {};
    }
    {
        // The lock covers only the map look-up. The environment and default look-ups below need no
        // shared state.
        std::lock_guard lock(m_mutex);
        auto it = m_devices.find(n);
        if (it != m_devices.end()) {
            return it->second;
        }
    }
    if (m_useEnvironment) {
        const std::string var = "QUELBRIN_COM" + std::to_string(n);
        const char* value = std::getenv(var.c_str());
        // An empty variable counts as unset and falls through to the default.
        if (value != nullptr && value[0] != '\0') {
            return value;
        }
    }
    return defaultDevice(n);
}

bool ComNameMapper::setDevice(int n, std::string path) {
    if (n < 1 || n > kMaxPort) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    if (path.empty()) {
        m_devices.erase(n);
    } else {
        m_devices[n] = std::move(path);
    }
    return true;
}

void ComNameMapper::clear() {
    std::lock_guard lock(m_mutex);
    m_devices.clear();
}

std::map<int, std::string> ComNameMapper::devices() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock, so the caller can iterate while other threads call
    // setDevice.
    return m_devices;
}

ComNameMapper& comNameMapper() {
    static ComNameMapper mapper(true);
    return mapper;
}

}  // namespace qplat
