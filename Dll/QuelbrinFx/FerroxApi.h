#pragma once
// What the bridge needs of the tester API, as one C++ interface: the shared
// library forwards it to libFerroxAPI.so's exports (FerroxExportApi), tests
// to a FerroxSystem over the tester emulator. Results are the tester API's
// 16-bit flags: 1 done, 0 failed or refused.
//
// Caller's thread only, like the tester API itself; the frame callback given
// to init runs on the tester API's receive thread.

#include "FerroxAPI/FerroxAPI.h"

#include <cstddef>
#include <cstdint>

namespace qfx {

// Room for the adapter description that detect writes, terminator included.
constexpr std::size_t kDescriptionBytes = 1024;

class FerroxApi {
public:
    virtual ~FerroxApi() = default;

    virtual std::uint16_t init(FerroxFrameCallback callback) = 0;
    // description: at least kDescriptionBytes.
    virtual std::uint16_t detect(char* description) = 0;
    virtual std::uint16_t connect() = 0;
    virtual std::uint16_t changeToPgMode() = 0;
    virtual std::uint16_t changeToTapMode() = 0;
    // Ends the process in production; returns only where a test replaced that.
    virtual std::uint16_t terminateProcess() = 0;

    virtual std::uint16_t fillTxPkt(const FerroxTxPkt& packet) = 0;
    virtual std::uint16_t startTxPkt(int port) = 0;
    virtual std::uint16_t stopTxPkt(int port) = 0;
    virtual std::uint16_t pauseTxPkt(int port) = 0;
    virtual std::uint16_t resumeTxPkt(int port) = 0;

    virtual std::uint16_t setMediaType(const FerroxMediaType& media) = 0;
    virtual std::uint16_t setFlowControl(const FerroxFlowControl& flowControl) = 0;

    virtual std::uint16_t startCounterStatistics(int port) = 0;
    virtual std::uint16_t stopCounterStatistics(int port) = 0;
    virtual std::uint16_t clearCounterStatistics(int port) = 0;
};

}  // namespace qfx
