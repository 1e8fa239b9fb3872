#include "FerroxAPI/PcapCaptureBackend.h"

#include "platform/DeadlineWait.h"
#include "platform/RaisedRights.h"
#include "platform/TraceSink.h"

#include <pcap/pcap.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <dirent.h>
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>

namespace ferrox {
namespace {

struct PcapCloser {
    void operator()(pcap_t* p) const { pcap_close(p); }
};
using PcapHandle = std::unique_ptr<pcap_t, PcapCloser>;

struct DevsFreer {
    void operator()(pcap_if_t* d) const { pcap_freealldevs(d); }
};

class PcapCaptureDevice : public CaptureDevice {
public:
    explicit PcapCaptureDevice(PcapHandle handle)
        : m_handle(std::move(handle)), m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~PcapCaptureDevice() override {
        if (m_wake >= 0) {
            ::close(m_wake);
        }
    }
    PcapCaptureDevice(const PcapCaptureDevice&) = delete;
    PcapCaptureDevice& operator=(const PcapCaptureDevice&) = delete;

    bool send(std::span<const std::uint8_t> frame) override {
        // Sends come from the caller's thread and the receive thread's polls.
        std::lock_guard lock(m_sendMutex);
        if (pcap_sendpacket(m_handle.get(), frame.data(), static_cast<int>(frame.size())) != 0) {
            qplat::trace(qplat::TraceLevel::Debug,
                         std::string("FerroxAPI: send failed: ") + pcap_geterr(m_handle.get()));
            return false;
        }
        return true;
    }

    ReadResult next() override {
        // On an adapter that is down, libpcap's blocking read polls every
        // millisecond inside pcap_next_ex and never returns, a busy wait no
        // caller can rest from. So the read does not block, and the wait for
        // a frame happens here, on the adapter's descriptor: at most one read
        // time-out, and a break wakes it at once.
        if (!m_nonblocking) {
            char err[PCAP_ERRBUF_SIZE] = {};
            m_nonblocking = m_wake >= 0 && pcap_setnonblock(m_handle.get(), 1, err) == 0;
        }
        int rc = readOne();
        if (rc == 0 && m_nonblocking) {
            switch (waitForFrame()) {
                case Wait::Broken:
                    rc = PCAP_ERROR_BREAK;
                    break;
                case Wait::Ready:
                    rc = readOne();
                    break;
                case Wait::TimedOut:
                    break;
            }
        }
        ReadResult r;
        if (rc == 1 && m_header != nullptr && m_data != nullptr) {
            r.status = ReadStatus::Packet;
            r.bytes = std::span<const std::uint8_t>(m_data, m_header->caplen);
            r.wireLength = m_header->len;
            r.seconds = m_header->ts.tv_sec;
            r.microseconds = m_header->ts.tv_usec;
        } else if (rc == 0) {
            r.status = ReadStatus::Timeout;
        } else if (rc == PCAP_ERROR_BREAK) {
            r.status = ReadStatus::Broken;
        } else {
            r.status = ReadStatus::Error;
        }
        return r;
    }

    void breakLoop() override {
        pcap_breakloop(m_handle.get());
        if (m_wake >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
        }
    }

private:
    enum class Wait { Ready, TimedOut, Broken };
    // The wait for a frame: the adapter's default read time-out.
    static constexpr int kFrameWaitMs = OpenOptions{}.readTimeoutMs;

    int readOne() {
        m_header = nullptr;
        m_data = nullptr;
        return pcap_next_ex(m_handle.get(), &m_header, &m_data);
    }

    Wait waitForFrame() {
        pollfd fds[2] = {{pcap_get_selectable_fd(m_handle.get()), POLLIN, 0}, {m_wake, POLLIN, 0}};
        const int n = qplat::pollUntil(fds, qplat::deadlineInMs(kFrameWaitMs));
        if (n > 0 && (fds[1].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(m_wake, &count, sizeof count);
            return Wait::Broken;
        }
        // Ready also on an error of the adapter: the read then reports it.
        return n == 0 ? Wait::TimedOut : Wait::Ready;
    }

    PcapHandle m_handle;
    int m_wake = -1;  // written by breakLoop, read by the wait
    bool m_nonblocking = false;
    pcap_pkthdr* m_header = nullptr;
    const u_char* m_data = nullptr;
    std::mutex m_sendMutex;
};

// "libpcap version 1.10.3 (...)": immediate mode needs 1.5 or later.
DriverCheck classifyVersion(const char* text) {
    static constexpr char kPrefix[] = "libpcap version ";
    if (text == nullptr || std::strncmp(text, kPrefix, sizeof kPrefix - 1) != 0) {
        return DriverCheck::Missing;
    }
    int major = 0;
    int minor = 0;
    if (std::sscanf(text + sizeof kPrefix - 1, "%d.%d", &major, &minor) != 2) {
        return DriverCheck::OtherVersion;
    }
    return (major > 1 || (major == 1 && minor >= 5)) ? DriverCheck::Expected : DriverCheck::OtherVersion;
}

// The process's open descriptors, from /proc/self/fd.
std::set<int> openDescriptors() {
    std::set<int> fds;
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) {
        return fds;
    }
    const int own = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        if (end != e->d_name && *end == '\0' && fd != own) {
            fds.insert(static_cast<int>(fd));
        }
    }
    ::closedir(dir);
    return fds;
}

// libpcap opens its raw packet socket (and, for pcap_breakloop, an event
// descriptor) without close-on-exec, and offers no flag for it. Left so,
// every program the host starts would hold a promiscuous socket on the
// tester's interface, with the rights that opened it. Every descriptor that
// appeared during the open is marked; a descriptor another thread opened
// meanwhile is marked too, which no part of this system minds, since a
// program start hands over only what it dup2()s into place.
void closeOnExecSince(const std::set<int>& before) {
    for (const int fd : openDescriptors()) {
        if (before.count(fd) != 0) {
            continue;
        }
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0) {
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
        }
    }
}

}  // namespace

PcapCaptureBackend::PcapCaptureBackend(std::filesystem::path sysfsNetRoot) : m_sysfsNetRoot(std::move(sysfsNetRoot)) {}

DriverCheck PcapCaptureBackend::checkDriver() {
    return classifyVersion(pcap_lib_version());
}

std::string PcapCaptureBackend::interfaceAlias(const std::string& name) const {
    // The name comes from the system, but it still must not walk out of the folder.
    if (name.empty() || name.size() > 255 || name == "." || name == ".." || name.find('/') != std::string::npos) {
        return {};
    }
    std::ifstream in(m_sysfsNetRoot / name / "ifalias");
    std::string alias;
    if (!in || !std::getline(in, alias)) {
        return {};
    }
    return alias;
}

std::optional<std::vector<AdapterInfo>> PcapCaptureBackend::listAdapters() {
    char err[PCAP_ERRBUF_SIZE] = {};
    pcap_if_t* raw = nullptr;
    if (pcap_findalldevs(&raw, err) != 0) {
        qplat::trace(qplat::TraceLevel::Warn, std::string("FerroxAPI: pcap_findalldevs: ") + err);
        return std::nullopt;
    }
    const std::unique_ptr<pcap_if_t, DevsFreer> devs(raw);
    std::vector<AdapterInfo> out;
    for (const pcap_if_t* d = devs.get(); d != nullptr; d = d->next) {
        AdapterInfo info;
        info.name = d->name != nullptr ? d->name : "";
        info.description = interfaceAlias(info.name);
        if (info.description.empty() && d->description != nullptr) {
            info.description = d->description;
        }
        out.push_back(std::move(info));
    }
    return out;
}

std::unique_ptr<CaptureDevice> PcapCaptureBackend::open(const std::string& name, const OpenOptions& o) {
    char err[PCAP_ERRBUF_SIZE] = {};
    const std::set<int> before = openDescriptors();
    // The raw-socket right is effective only while the adapter opens; the
    // open socket needs it no more, and nothing else runs with it.
    std::optional<qplat::RaisedNetRaw> right(std::in_place);
    PcapHandle p(pcap_create(name.c_str(), err));
    if (!p) {
        qplat::trace(qplat::TraceLevel::Warn, "FerroxAPI: pcap_create " + name + ": " + err);
        return nullptr;
    }
    if (pcap_set_snaplen(p.get(), o.snapshotBytes) != 0 || pcap_set_promisc(p.get(), o.promiscuous ? 1 : 0) != 0 ||
        pcap_set_timeout(p.get(), o.readTimeoutMs) != 0 || pcap_set_immediate_mode(p.get(), 1) != 0) {
        qplat::trace(qplat::TraceLevel::Warn, "FerroxAPI: cannot set up " + name);
        return nullptr;
    }
    const int rc = pcap_activate(p.get());
    right.reset();
    closeOnExecSince(before);
    if (rc < 0) {
        qplat::trace(qplat::TraceLevel::Warn,
                     "FerroxAPI: pcap_activate " + name + ": " + pcap_statustostr(rc) + " " + pcap_geterr(p.get()));
        return nullptr;
    }
    if (rc > 0) {
        qplat::trace(qplat::TraceLevel::Info, "FerroxAPI: pcap_activate " + name + ": " + pcap_statustostr(rc));
    }
    return std::make_unique<PcapCaptureDevice>(std::move(p));
}

}  // namespace ferrox
