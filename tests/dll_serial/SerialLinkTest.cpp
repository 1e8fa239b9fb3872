// The serial transport through the exported functions, fed by a pseudo-terminal.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "Dll/LinkModule.h"
#include "Dll/TransportFactory.h"
#include "platform/ComNameMapper.h"
#include "platform/MessageSink.h"
#include "sim/box/SerialBoxStream.h"
#include "tests/support/LinkModuleTestSetup.h"
#include "tests/support/WaitUntil.h"

#include "Dll/QuelbrinLink.h"

namespace {

constexpr int kReadTimeoutMs = 100;

class SerialLink : public qtest::LinkModuleTest {
protected:
    void SetUp() override {
        LinkModuleTest::SetUp();
        timing().serialReadTimeoutMs = kReadTimeoutMs;
        ASSERT_TRUE(box.open());
        qplat::comNameMapper().setDevice(1, box.devicePath());
    }
    void TearDown() override {
        LinkModuleTest::TearDown();
        qplat::comNameMapper().setDevice(1, "");
    }

    // Waits until pred holds under the link's lock.
    bool waitLinked(const std::function<bool(qlink::BoxLink&, qlink::RecordStore&)>& pred) {
        auto& m = qlink::LinkModule::instance();
        return qtest::waitUntil([&] {
            std::lock_guard g(m.lock());
            return m.link() != nullptr && m.store() != nullptr && pred(*m.link(), *m.store());
        });
    }

    qsim::SerialBoxStream box;
};

TEST_F(SerialLink, StreamSetsLampsAndFillsTheRingInBatches) {
    ASSERT_EQ(QBAction(ACTION_INIT, 20), 1);
    ASSERT_EQ(QBAction(ACTION_RECMODE, 1), 1);  // record, so samples also become records
    ASSERT_EQ(QBAction(ACTION_INITQUELBRIN, 0), 1);

    std::vector<std::uint8_t> bytes = {0x10, 0x20, 0x30};  // dropped: before the first marker
    bytes.insert(bytes.end(), {0x85, 0x85});
    for (int i = 0; i < 99; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i));
        bytes.push_back(static_cast<std::uint8_t>(0x40 + (i % 32)));
    }
    bytes.insert(bytes.end(), {0x83, 0x83});  // lamp 1 on, lamp 2 off; restarts pairing
    ASSERT_TRUE(box.write(bytes));
    ASSERT_TRUE(waitLinked([](qlink::BoxLink& l, qlink::RecordStore&) { return l.lampState[1] == 1; }));
    {
        auto& m = qlink::LinkModule::instance();
        std::lock_guard g(m.lock());
        EXPECT_EQ(m.link()->lampState, (std::array<int, 4>{1, 1, 0, 0}));
        EXPECT_EQ(m.link()->lampChanges, (std::array<int, 4>{1, 1, 2, 0}));
        // 99 pairs plus the marker's first byte as x: below a batch, nothing parsed yet.
        EXPECT_EQ(m.link()->ring.index, 0u);
        EXPECT_EQ(m.store()->sampleCount(), 0);
    }
    // One more batch of 100 pairs goes to the parser whole.
    std::vector<std::uint8_t> more;
    for (int i = 0; i < 100; ++i) {
        more.push_back(0x01);
        more.push_back(0x7F);
    }
    ASSERT_TRUE(box.write(more));
    ASSERT_TRUE(waitLinked([](qlink::BoxLink&, qlink::RecordStore& s) { return s.sampleCount() >= 100; }));
    {
        auto& m = qlink::LinkModule::instance();
        std::lock_guard g(m.lock());
        // The first 99 pairs of the first marker and the first of the new ones make the batch.
        EXPECT_EQ(m.store()->sampleCount(), 100);
        EXPECT_EQ(m.link()->ring.index, 300u);
        EXPECT_EQ(m.link()->ring.bytes[0], qlink::sampleX(0x00));
        EXPECT_EQ(m.link()->ring.bytes[1], qlink::sampleY(0x40));
        EXPECT_EQ(m.link()->ring.bytes[2], 0);  // wire port 0
    }
    char buf[8] = "       ";
    EXPECT_EQ(ReadMemory(1, "10", buf, 0x40), 0);  // nothing can answer over this link
    EXPECT_EQ(buf[0], ' ');
    EXPECT_EQ(WriteMemory(1, "10", "1", 0x40), 0);

    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(kReadTimeoutMs + 1000));
    EXPECT_TRUE(boxes().empty());
}

TEST_F(SerialLink, DisconnectWithASilentPortEndsWithinTheReadTimeOut) {
    ASSERT_EQ(QBAction(ACTION_INIT, 20), 1);
    ASSERT_EQ(QBAction(ACTION_INITQUELBRIN, 0), 1);
    EXPECT_EQ(QBAction(ACTION_INITQUELBRIN, 0), 1);  // a second start keeps the one reader
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(kReadTimeoutMs + 1000));
    // The port is free again for the next connect.
    ASSERT_EQ(QBAction(ACTION_INIT, 20), 1);
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
}

TEST_F(SerialLink, PortThatHangsUpDoesNotStopDisconnect) {
    ASSERT_EQ(QBAction(ACTION_INIT, 20), 1);
    ASSERT_EQ(QBAction(ACTION_INITQUELBRIN, 0), 1);
    box.close();  // the far end goes away while the reader runs
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(kReadTimeoutMs + 1000));
}

TEST_F(SerialLink, OpenFailureShowsTheBox) {
    qplat::comNameMapper().setDevice(1, "/nonexistent/ttyQ");
    EXPECT_EQ(QBAction(ACTION_INIT, 20), 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "Using COM1,115200 connect fail!");
    EXPECT_EQ(boxes()[0].caption, "Digital Quelbrin");
    EXPECT_EQ(QBAction(ACTION_INITQUELBRIN, 0), 0);
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
}

}  // namespace
