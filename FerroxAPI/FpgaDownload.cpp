/*
 * Drives one FPGA download over the system's transport. The image is scanned first; then fpgaLoad
 * is raised and sent, followed by the begin control frame, every page through sendPages, the done
 * frame, the settle wait and the end control frame, each awaiting its acknowledgement in port 1's
 * slot. The file is opened twice, once to scan and once to send pages from dataStart. Any failing
 * step returns 0 through fail, which lowers fpgaLoad only in the kept configuration.
 */
#include "FerroxAPI/FpgaDownload.h"

#include "FerroxAPI/FpgaImage.h"
#include "FerroxAPI/LineCardSend.h"
#include "FerroxAPI/PortFrames.h"
#include "platform/HostLoop.h"
#include "platform/MessageSink.h"
#include "platform/TraceSink.h"

#include <sys/stat.h>

#include <array>
#include <fstream>
#include <string>

namespace ferrox {
namespace {

// The FPGA commands carry no port: port-1 codes on the port-1 reply slot.
constexpr int kFpgaPort = 1;

}  // namespace

FpgaDownload::FpgaDownload(FerroxSystem& system) : m_system(system) {}

std::uint16_t FpgaDownload::fail() {
    m_system.sysConfig().fpgaLoad = 0;
    return 0;
}

std::uint16_t FpgaDownload::download(const char* path) {
    FpgaScan scan;
    {
        // Only a regular file is an image: a FIFO or a device may never end
        // (or block the open itself) and a directory has no bytes to send.
        struct stat st {};
        std::ifstream in;
        // stat also gives the file size that bounds the marker scan.
        if (path != nullptr && ::stat(path, &st) == 0 && S_ISREG(st.st_mode)) {
            in.open(path, std::ios::binary);
        }
        if (!in.is_open()) {
            qplat::showMessage(kFpgaBoxCaption, kFpgaScanError);
            return 0;
        }
        scan = scanFpgaImage(in, static_cast<std::uint64_t>(st.st_size));
    }
    m_system.sysConfig().fpgaLoad = 1;
    if (m_system.sendSysConfig() == 0) {
        return fail();
    }
    // A file with no marker scans as 0 pages, which fpgaControlFrame refuses, so only the
    // configuration frame has gone out before fail.
    const auto begin = fpgaControlFrame(true, scan.pages);
    if (!begin) {
        qplat::trace(qplat::TraceLevel::Warn,
                     "FerroxAPI: FPGA image of " + std::to_string(scan.pages) + " pages refused");
        return fail();
    }
    if (sendBuilt(m_system, *begin, kFpgaPort, ackCode(code::kFpgaControl)) == 0) {
        return fail();
    }
    if (!sendPages(path, scan.dataStart, scan.pages)) {
        return fail();
    }
    if (sendBuilt(m_system, fpgaDoneFrame(), kFpgaPort, ackCode(code::kFpgaDone)) == 0) {
        return fail();
    }
    // The caller's messages keep running during the settle wait, so a timer may start another
    // command meanwhile.
    qplat::waitMsPumping(m_system.timings().fpgaSettleMs);
    const auto end = fpgaControlFrame(false, scan.pages);
    if (!end || sendBuilt(m_system, *end, kFpgaPort, ackCode(code::kFpgaControl)) == 0) {
        return fail();
    }
    m_system.sysConfig().fpgaLoad = 0;
    return m_system.sendSysConfig();
}

bool FpgaDownload::sendPages(const char* path, std::uint64_t dataStart, std::uint32_t pages) {
    // The file is reopened by path and read as it is now; a failed seek to dataStart is reported
    // like a failed open.
    std::ifstream in(path, std::ios::binary);
    if (in.is_open()) {
        in.seekg(static_cast<std::streamoff>(dataStart));
    }
    if (!in.is_open() || !in) {
        qplat::showMessage(kFpgaBoxCaption, kFpgaOpenError);
        return false;
    }
    std::array<std::uint8_t, kFpgaPageBytes> page{};
    for (std::uint32_t sent = 0; sent < pages; ++sent) {
        in.read(reinterpret_cast<char*>(page.data()), static_cast<std::streamsize>(page.size()));
        // A short read stops the download rather than sending a partial page.
        if (static_cast<std::size_t>(in.gcount()) != page.size()) {
            qplat::trace(qplat::TraceLevel::Warn, "FerroxAPI: FPGA file ended after " + std::to_string(sent) +
                                                      " of " + std::to_string(pages) + " pages");
            return false;
        }
        if (sendBuilt(m_system, fpgaBlockFrame(page), kFpgaPort, ackCode(code::kFpgaBlock)) == 0) {
            return false;
        }
    }
    return true;
}

}  // namespace ferrox
