// ReadMemory round trips over the emulated USB box at zero device latency,
// and the worker's own time per exchange next to the bare device's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <mutex>

#include "Dll/LinkModule.h"
#include "Dll/NullTransport.h"
#include "Dll/TransportFactory.h"
#include "Dll/UsbLinkTransport.h"
#include "bench/dll_usb/UsbBenchBox.h"
#include "Dll/UsbWorker.h"
#include "platform/MessageSink.h"
#include "sim/box/MpsseUsbBackend.h"

extern "C" {
int QBAction(int code, int value);
int ReadMemory(int port, const char* address, char* value, int space);
}

namespace {

using Clock = std::chrono::steady_clock;

qsim::MpsseUsbKnobs zeroLatency() {
    qsim::MpsseUsbKnobs k;
    k.clockTime = false;
    k.latency = {};
    k.idleTime = {};
    return k;
}

// Forwards to a device and adds up the time spent inside it.
class TimedDevice final : public qplat::UsbDevice {
public:
    explicit TimedDevice(qplat::UsbDevice& d) : m_d(d) {}
    Clock::duration spent{};

    template <typename F>
    auto timed(F&& f) {
        const auto t0 = Clock::now();
        auto r = f();
        spent += Clock::now() - t0;
        return r;
    }

    qplat::UsbStatus reset() override { return m_d.reset(); }
    qplat::UsbStatus setBitMode(std::uint8_t m, std::uint8_t mode) override { return m_d.setBitMode(m, mode); }
    qplat::UsbStatus setLatencyTimer(std::uint8_t ms) override { return m_d.setLatencyTimer(ms); }
    qplat::UsbStatus setUsbParameters(std::uint32_t i, std::uint32_t o) override { return m_d.setUsbParameters(i, o); }
    qplat::UsbStatus queueStatus(qplat::UsbQueueStatus& s) override { return timed([&] { return m_d.queueStatus(s); }); }
    qplat::UsbIo write(std::span<const std::uint8_t> d, std::size_t& w) override {
        return timed([&] { return m_d.write(d, w); });
    }
    qplat::UsbIo waitWrite(std::size_t& w) override { return timed([&] { return m_d.waitWrite(w); }); }
    qplat::UsbIo read(std::span<std::uint8_t> b, std::size_t& g) override { return timed([&] { return m_d.read(b, g); }); }
    qplat::UsbIo waitRead(std::span<std::uint8_t> b, std::size_t& g) override {
        return timed([&] { return m_d.waitRead(b, g); });
    }
    void close() override { m_d.close(); }

private:
    qplat::UsbDevice& m_d;
};

void BM_ReadMemoryRoundTrip(benchmark::State& state) {
    qsim::BoxModel model;
    auto backend = std::make_shared<qsim::MpsseUsbBackend>(model);
    backend->setKnobs(zeroLatency());
    auto& m = qbench::useEmulatedUsbBox(backend);
    model.write(1, 0x40, 0x1234, 0xABCDEF);
    if (QBAction(1, 10) != 1 || QBAction(4, 0) != 1) {
        state.SkipWithError("connect failed");
        return;
    }
    const std::size_t before = backend->exchanges();
    char buf[16];
    std::int64_t failed = 0;
    for (auto _ : state) {
        std::memset(buf, ' ', sizeof buf);
        failed += ReadMemory(1, "1234", buf, 0x40) == 1 && std::strcmp(buf, "ABCDEF") == 0 ? 0 : 1;
    }
    const std::size_t exchanges = backend->exchanges() - before;
    QBAction(2, 0);
    m.setTransportFactory(qlink::makeDefaultTransport);
    state.SetItemsProcessed(state.iterations());
    state.counters["exchanges_per_read"] =
        benchmark::Counter(static_cast<double>(exchanges) / static_cast<double>(state.iterations()));
    state.counters["failed"] = static_cast<double>(failed);
}
BENCHMARK(BM_ReadMemoryRoundTrip)->UseRealTime()->MinTime(2.0);

// One idle exchange of the worker, run on this thread: total time, the time
// spent inside the emulated device, and the difference, which is the library's.
void BM_WorkerIdleExchange(benchmark::State& state) {
    qsim::BoxModel model;
    qsim::MpsseUsbBackend backend(model);
    backend.setKnobs(zeroLatency());
    qlink::LinkModule module;
    module.setTransportFactory([](const qlink::LinkContext& c, int) { return std::make_unique<qlink::NullTransport>(c); });
    module.timing().connectSettleMs = 0;
    module.qbAction(1, 99);  // a link and a store, no transport of its own
    auto device = backend.openBySerial("QB000001A");
    device->setBitMode(0xFF, qplat::kBitModeMpsse);
    qlink::OutBuffer setup;
    qlink::appendSetupBlock(setup, 10);
    std::size_t written = 0;
    device->write(setup.view(), written);

    TimedDevice timed(*device);
    std::mutex deviceLock;
    qlink::UsbHandoff handoff;
    auto worker = std::make_unique<qlink::UsbWorker>(*module.context(), timed, deviceLock, handoff);
    const auto t0 = Clock::now();
    for (auto _ : state) {
        if (!worker->cycle()) {
            state.SkipWithError("exchange failed");
            break;
        }
    }
    const auto total = Clock::now() - t0;
    const double n = static_cast<double>(state.iterations());
    const auto ns = [](Clock::duration d) { return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count()); };
    state.counters["device_ns"] = ns(timed.spent) / n;
    state.counters["library_ns"] = ns(total - timed.spent) / n;
    state.counters["library_share"] = ns(total - timed.spent) / ns(total);
    module.qbAction(2, 0);
}
BENCHMARK(BM_WorkerIdleExchange)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
