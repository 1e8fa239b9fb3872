#pragma once
// Windows serial port names, as settings and scripts hold them, to Linux
// device paths.
//
// "COM<n>" (any case, n from 1 to kMaxPort, surrounding blanks ignored, the
// Win32 device prefix "\\.\" allowed) maps to the device set for port n, or
// /dev/ttyS<n-1> when none is set. A name that begins with "/" is already a
// device path and passes through unchanged. Anything else maps to "": the
// caller's open then fails as it would for a port that does not exist.
//
// The device for port n is looked up in this order: the value given with
// setDevice(n); the environment variable QUELBRIN_COM<n> when the mapper was
// built with environment look-up on (the process-wide mapper is); the
// default /dev/ttyS<n-1>. The environment is what a static copy of this
// library inside each shared library still has in common with the program.
//
// Thread-safe: a transport's thread may map while the program changes
// settings.

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace qplat {

class ComNameMapper {
public:
    static constexpr int kMaxPort = 256;

    explicit ComNameMapper(bool useEnvironment = false);

    // n of "COM<n>" (see above), or 0 when the name is not such a name.
    static int portNumber(std::string_view name);
    // "/dev/ttyS<n-1>"; "" when n is outside 1..kMaxPort.
    static std::string defaultDevice(int n);

    // Device path for a port name (see above).
    std::string devicePath(std::string_view name) const;
    // Device path for port n; "" when n is outside 1..kMaxPort.
    std::string devicePath(int n) const;

    // Sets the device of port n; an empty path removes the setting. A port
    // outside 1..kMaxPort is refused with false.
    bool setDevice(int n, std::string path);
    void clear();
    // Every device set with setDevice, by port number.
    std::map<int, std::string> devices() const;

private:
    mutable std::mutex m_mutex;
    std::map<int, std::string> m_devices;
    bool m_useEnvironment;
};

// The process-wide mapper, with environment look-up on.
ComNameMapper& comNameMapper();

}  // namespace qplat
