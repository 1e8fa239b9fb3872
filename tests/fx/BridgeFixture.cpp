/*
 * Builds the fixture's chain from bridge down to the tester emulator, and gives tests helpers over
 * it. The constructor attaches the emulator to the fake wire, registers two adapters, then builds
 * system, API and bridge in that order, publishing the bridge in g_bridge for the static frame
 * callback. The destructor tears the chain down, then checks that no adapter stayed open and that
 * the emulator saw no violations.
 */
#include "BridgeFixture.h"

#include "platform/HostLoop.h"

#include <atomic>

namespace fxbridgetest {
namespace {

std::atomic<qfx::FxBridge*> g_bridge{nullptr};

}  // namespace

void BridgeFixture::onFrame(const unsigned char* frame, int length, int /*seconds*/, int /*microseconds*/) {
    // Frames arriving while g_bridge is null, before construction ends or after teardown, are
    // dropped.
    if (qfx::FxBridge* b = g_bridge.load()) {
        b->onFrame(frame, length);
    }
}

BridgeFixture::BridgeFixture() {
    m_wire.attach(&m_emulator);
    m_backend.setAdapters({{"eth0", ""}, {"fx0", "Ferrox Ethernet Adapter (bench 3)"}});
    m_system = std::make_unique<ferrox::FerroxSystem>(m_backend, m_timings);
    m_system->setExitHook([this](int code) { m_exitCode = code; });
    m_api = std::make_unique<SystemFerroxApi>(*m_system);
    m_bridge = std::make_unique<qfx::FxBridge>(*m_api, &BridgeFixture::onFrame);
    g_bridge.store(m_bridge.get());
}

BridgeFixture::~BridgeFixture() {
    // The receive thread ends with the system, before the bridge goes.
    m_api.reset();
    m_system.reset();
    g_bridge.store(nullptr);
    EXPECT_EQ(m_backend.openDevices(), 0) << "an adapter stayed open";
    const auto violations = m_emulator.violations();
    EXPECT_TRUE(violations.empty()) << "tester saw: " << violations.front();
}

void BridgeFixture::switchOnInPgMode() {
    ASSERT_EQ(m_bridge->action(1, 1), 1);
    ASSERT_EQ(m_bridge->setup(1, 21, 0), 1);
}

std::vector<std::uint16_t> BridgeFixture::codesSince(std::size_t mark) const {
    const auto all = m_wire.sentFrames();
    std::vector<std::uint16_t> codes;
    for (std::size_t i = mark; i < all.size(); ++i) {
        const std::uint16_t c = codeOf(all[i]);
        // Masking bit 8 drops both capture-poll codes: 0x811F & 0xFEFF gives 0x801F, as 0x801F
        // does.
        if ((c & 0xFEFF) != 0x801F) {
            codes.push_back(c);
        }
    }
    return codes;
}

bool BridgeFixture::waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    return qtest::waitUntil(pred, timeout, [] { qplat::waitMsPumping(1); });
}

std::int32_t BridgeFixture::monitor(std::int32_t port, std::int32_t item) {
    // If monitor never writes out, the test gets -7.
    std::int32_t out = -7;
    EXPECT_EQ(m_bridge->monitor(port, item, &out), 1);
    return out;
}

}  // namespace fxbridgetest
