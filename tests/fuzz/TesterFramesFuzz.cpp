// Frames from the traffic tester as its receive thread reads them: routed
// through the frame dispatcher (reply slots, PHY shadows, link reports, long
// packets put back together), what reaches the host handed to the bridge's
// frame callback (counter reports into the counter store) and the counters
// read back as FxMonitor does. The capture configuration and PHY frames are
// built from records filled from the input as well.
//
// Input: a run of frames, each two bytes of length (big-endian), one byte of
// switches (capture on for port 1 and 2, a slot armed) and the frame.

#include "Dll/QuelbrinFx/FerroxApi.h"
#include "Dll/QuelbrinFx/FxBridge.h"
#include "Dll/QuelbrinFx/FxRecords.h"
#include "FerroxAPI/CaptureFrames.h"
#include "FerroxAPI/FerroxFrame.h"
#include "FerroxAPI/FrameDispatcher.h"
#include "FerroxAPI/PortFrames.h"
#include "platform/MessageSink.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

// The bridge only needs the API for its calls out; frames come in through onFrame.
class SilentApi final : public qfx::FerroxApi {
public:
    std::uint16_t init(FerroxFrameCallback) override { return 0; }
    std::uint16_t detect(char*) override { return 0; }
    std::uint16_t connect() override { return 0; }
    std::uint16_t changeToPgMode() override { return 0; }
    std::uint16_t changeToTapMode() override { return 0; }
    std::uint16_t terminateProcess() override { return 0; }
    std::uint16_t fillTxPkt(const FerroxTxPkt&) override { return 0; }
    std::uint16_t startTxPkt(int) override { return 0; }
    std::uint16_t stopTxPkt(int) override { return 0; }
    std::uint16_t pauseTxPkt(int) override { return 0; }
    std::uint16_t resumeTxPkt(int) override { return 0; }
    std::uint16_t setMediaType(const FerroxMediaType&) override { return 0; }
    std::uint16_t setFlowControl(const FerroxFlowControl&) override { return 0; }
    std::uint16_t startCounterStatistics(int) override { return 0; }
    std::uint16_t stopCounterStatistics(int) override { return 0; }
    std::uint16_t clearCounterStatistics(int) override { return 0; }
};

void noCallback(const unsigned char*, int, int, int) {}

class BridgeSink final : public ferrox::FrameSink {
public:
    explicit BridgeSink(qfx::FxBridge& bridge) : m_bridge(bridge) {}
    void deliver(std::span<const std::uint8_t> frame, std::int64_t, std::int64_t) override {
        if (frame.size() > ferrox::kReassemblyBytes + ferrox::kFrameBufferBytes) {
            std::abort();
        }
        m_bridge.onFrame(frame.data(), static_cast<int>(frame.size()));
    }
    void sendCapturePoll(std::uint16_t) override {}

private:
    qfx::FxBridge& m_bridge;
};

template <typename Record>
Record recordFrom(const std::uint8_t* data, std::size_t size) {
    static_assert(std::is_trivially_copyable_v<Record>);
    Record r{};
    std::memcpy(&r, data, std::min(size, sizeof r));
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qplat::setMessageHandler([](const qplat::MessageBoxRequest&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SilentApi api;
    qfx::FxBridge bridge(api, noCallback);
    BridgeSink sink(bridge);
    ferrox::ReplySlots slots;
    ferrox::PortStates ports;
    ferrox::FrameDispatcher dispatcher(slots, ports, sink);

    std::size_t at = 0;
    std::vector<std::uint8_t> frame;
    while (at + 3 <= size) {
        const std::size_t length = (std::size_t{data[at]} << 8 | data[at + 1]) % 4096;
        const std::uint8_t switches = data[at + 2];
        at += 3;
        const std::size_t n = std::min(length, size - at);
        frame.assign(data + at, data + at + n);
        at += n;
        ports[0].bCaptureOn = switches & 1;
        ports[1].bCaptureOn = (switches >> 1) & 1;
        if ((switches & 4) != 0 && frame.size() >= ferrox::kHeaderBytes) {
            slots.arm((switches >> 3) & 1, *ferrox::codeOf(frame));
        }
        // The bridge sees every frame the host callback could be handed.
        bridge.onFrame(frame.data(), static_cast<int>(frame.size()));
        dispatcher.route(frame, 1, 2);
    }
    for (const int port : {1, 2}) {
        for (int item = 30; item <= 35; ++item) {
            std::int32_t value = 0;
            (void)bridge.monitor(port, item, &value);
        }
    }

    const auto config = recordFrom<FerroxRxCaptureConfiguration>(data, size);
    const auto flow = recordFrom<FerroxFlowControl>(data + size / 2, size - size / 2);
    for (const int port : {1, 2, 3}) {
        const auto built = ferrox::captureConfigFrame(config, flow, (size & 1) != 0, port);
        if (built && built->length > ferrox::kFrameBufferBytes) {
            std::abort();
        }
        const auto udf = ferrox::udfSelectorFrame(config, port);
        if (udf.length > ferrox::kFrameBufferBytes) {
            std::abort();
        }
    }
    (void)ferrox::timeStampFrame(recordFrom<FerroxTimeStamp>(data, size));
    (void)ferrox::rxDTrailerFrame(recordFrom<FerroxRxDTrailer>(data, size));
    (void)ferrox::txDTrailerFrame(recordFrom<FerroxTxDTrailer>(data, size));
    const auto media = recordFrom<FerroxMediaType>(data, size);
    (void)ferrox::mediaRegister0(media.media);
    (void)ferrox::mediaRegister4(media.advertise, (size & 2) != 0);
    return 0;
}
