#pragma once
// The capture layer over libpcap.
//
// Adapters are listed with pcap_findalldevs. libpcap gives no description for
// ordinary Linux interfaces, so an interface's description is its alias
// (`ip link set DEV alias "..."`, read from /sys/class/net/DEV/ifalias), and
// libpcap's own description when there is no alias.
//
// Devices are opened with pcap_create in immediate mode: without it every
// frame waits in the kernel's block buffer for the read time-out. No filter is
// set. On Linux an idle link never wakes pcap_next_ex, so breakLoop() uses
// pcap_breakloop, which wakes it at once. The descriptors an open makes are
// close-on-exec before open() returns, so no started program inherits them.

#include "FerroxAPI/CaptureBackend.h"

#include <filesystem>

namespace ferrox {

class PcapCaptureBackend : public CaptureBackend {
public:
    // sysfsNetRoot: where the interfaces' alias files lie.
    explicit PcapCaptureBackend(std::filesystem::path sysfsNetRoot = "/sys/class/net");

    DriverCheck checkDriver() override;
    std::optional<std::vector<AdapterInfo>> listAdapters() override;
    std::unique_ptr<CaptureDevice> open(const std::string& name, const OpenOptions& options) override;

    // The alias of an interface, empty when it has none or the name is not a plain interface name.
    std::string interfaceAlias(const std::string& name) const;

private:
    std::filesystem::path m_sysfsNetRoot;
};

}  // namespace ferrox
