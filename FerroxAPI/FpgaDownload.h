#pragma once
// Loads a new FPGA image into the tester from a file: raises the FPGA-load
// flag of the system configuration, sends the begin frame, every counted page
// bit-reversed, the done frame, waits fpgaSettleMs for the tester to load,
// then sends the end frame and lowers the flag again. Works in any mode.
//
// Only a regular file (or a link to one) is taken: anything else (a folder,
// a FIFO, a device) shows "FPGA file error!" and sends nothing.
//
// The flag never stays raised after a download that failed, so later mode
// changes do not keep announcing a load. A file that turns out shorter while
// it is sent than when it was scanned fails the download instead of leaving
// the tester with fewer pages than announced.
//
// Caller's thread only; blocks for up to the reply wait per frame plus the
// settle wait while the caller's host messages keep running.

#include "FerroxAPI/FerroxSystem.h"

#include <cstdint>

namespace ferrox {

constexpr char kFpgaBoxCaption[] = "Note";
constexpr char kFpgaScanError[] = "FPGA file error!";
constexpr char kFpgaOpenError[] = "Can not open FPGA file!";

class FpgaDownload {
public:
    explicit FpgaDownload(FerroxSystem& system);

    std::uint16_t download(const char* path);

private:
    // Sends every counted page; false when a page could not be read or sent.
    bool sendPages(const char* path, std::uint64_t dataStart, std::uint32_t pages);
    std::uint16_t fail();

    FerroxSystem& m_system;
};

}  // namespace ferrox
