// The worker's exchanges, idle or answering a request, allocate nothing.

#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"

#include <mutex>
#include <new>

#include "Dll/LinkModule.h"
#include "Dll/NullTransport.h"
#include "Dll/UsbWorker.h"

namespace {

// Clocks in a read answer in the first free slots of every exchange.
class EchoDevice final : public qplat::UsbDevice {
public:
    // Every control call reports Ok and changes nothing, so worker setup and cycles never fail on
    // device configuration.
    qplat::UsbStatus reset() override { return qplat::UsbStatus::Ok; }
    qplat::UsbStatus setBitMode(std::uint8_t, std::uint8_t) override { return qplat::UsbStatus::Ok; }
    qplat::UsbStatus setLatencyTimer(std::uint8_t) override { return qplat::UsbStatus::Ok; }
    qplat::UsbStatus setUsbParameters(std::uint32_t, std::uint32_t) override { return qplat::UsbStatus::Ok; }
    // Reports all-zero queue status on every call.
    qplat::UsbStatus queueStatus(qplat::UsbQueueStatus& s) override {
        s = {};
        return qplat::UsbStatus::Ok;
    }
    // Every write reports Done, but `written` is set to 0.
    qplat::UsbIo write(std::span<const std::uint8_t>, std::size_t& written) override {
        written = 0;
        return qplat::UsbIo::Done;
    }
    qplat::UsbIo waitWrite(std::size_t&) override { return qplat::UsbIo::Done; }
    // Fills from index `got` to the end: positions below 6 take the matching kAnswer byte and the
    // rest take zero. Setting `got` to the full size finishes every read in one call. For example,
    // with got=2 and a 10-byte span, b[2..5] become kAnswer[2..5] and b[6..9] become 0.
    qplat::UsbIo read(std::span<std::uint8_t> b, std::size_t& got) override {
        for (std::size_t i = got; i < b.size(); ++i) {
            b[i] = i < 6 ? kAnswer[i] : 0;
        }
        got = b.size();
        return qplat::UsbIo::Done;
    }
    // The waiting read delegates to read, so both read paths see the same answer.
    qplat::UsbIo waitRead(std::span<std::uint8_t> b, std::size_t& got) override { return read(b, got); }
    void close() override {}

private:
    // These six bytes are placed at the front of every read buffer.
    static constexpr std::uint8_t kAnswer[6] = {0xAB, 0xCD, 0x1A, 0xEF, 0x00, 0x1C};
};

TEST(UsbWorkerAlloc, ExchangesAllocateNothing) {
    qlink::LinkModule module;
    // The factory ignores its int argument and builds a NullTransport from the context.
    module.setTransportFactory(
        [](const qlink::LinkContext& c, int) { return std::make_unique<qlink::NullTransport>(c); });
    module.timing().connectSettleMs = 0;
    // The module must connect (return 1) before the worker is built from its context and link. The
    // matching qbAction(2, 0) runs after the check.
    ASSERT_EQ(module.qbAction(1, 99), 1);
    EchoDevice device;
    std::mutex deviceLock;
    qlink::UsbHandoff handoff;
    // The worker is created before counting starts, so its own construction allocations are
    // excluded.
    auto worker = std::make_unique<qlink::UsbWorker>(*module.context(), device, deviceLock, handoff);
    qlink::BoxLink& link = *module.link();

    // The count is copied out before the counter's scope ends, so the assertion below and any
    // failure message are not counted.
    int allocations = 0;
    {
        qtest::AllocationCounter allocs;
        // Twenty rounds are run, so an allocation on any later round would show as well, not just
        // one on the first.
        for (int i = 0; i < 20; ++i) {
            // Reusing link.out after clear() must not reallocate. appendRead and appendPollBlock
            // build one request in it each round.
            link.out.clear();
            qlink::appendRead(link.out, 0x10, qlink::kSpaceX, 0, 0);
            qlink::appendPollBlock(link.out, 50, module.pollCounter(), 0);
            // The first cycle answers the submitted request, and the second finds nothing
            // submitted and runs an idle exchange.
            handoff.submit(5000);
            EXPECT_TRUE(worker->cycle());  // the request
            EXPECT_TRUE(worker->cycle());  // an idle exchange
            // The store's requests are cleared under the module lock, so each round starts from
            // the same state.
            std::lock_guard g(module.lock());
            module.store()->clearRequests();
        }
        allocations = allocs.count();
    }
    EXPECT_EQ(allocations, 0);
    module.qbAction(2, 0);
}

}  // namespace
