// The termios serial port against a pseudo-terminal.

#include <gtest/gtest.h>

#include <chrono>

#include "Dll/SyncSerialComm/SyncSerialComm.h"
#include "platform/ComNameMapper.h"
#include "sim/box/SerialBoxStream.h"

namespace {

class SyncSerialCommTest : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, so every test starts with the pseudo-terminal
    // open.
    void SetUp() override { ASSERT_TRUE(box.open()); }
    qsim::SerialBoxStream box;
};

TEST_F(SyncSerialCommTest, ReadsSingleBytesAndTimesOut) {
    qlink::SyncSerialComm port(box.devicePath());  // a device path passes the mapper unchanged
    ASSERT_EQ(port.open(), qlink::kSerialOk);
    ASSERT_EQ(port.setup(115200, 1), qlink::kSerialOk);
    // The default time-out after setup is 1000 ms; lowering it to 20 keeps the empty read short.
    EXPECT_EQ(port.timeoutMs(), 1000);
    port.setTimeoutMs(20);

    std::unique_ptr<std::uint8_t[]> buf;
    std::size_t len = 0;
    // A time-out still returns kSerialOk, with len 0 and buf null, so callers must check len
    // rather than the result code.
    EXPECT_EQ(port.read(buf, len), qlink::kSerialOk);  // nothing there: a time-out
    EXPECT_EQ(len, 0u);
    EXPECT_EQ(buf, nullptr);

    // 0x11 is the ASCII XON character; reading it back shows the port does not treat it as flow
    // control.
    const std::uint8_t bytes[] = {0x03, 0x11, 0xFF};  // control characters pass untouched
    ASSERT_TRUE(box.write(bytes));
    for (std::uint8_t expected : bytes) {
        // len must be 0 on entry and is reset before each read; each read gives exactly one byte.
        len = 0;
        port.setTimeoutMs(2000);
        ASSERT_EQ(port.read(buf, len), qlink::kSerialOk);
        ASSERT_EQ(len, 1u);
        EXPECT_EQ(buf[0], expected);
    }
    // A length other than 0 on entry reads nothing.
    ASSERT_TRUE(box.write(bytes));
    // With a nonzero len the read returns OK and changes nothing; the three written bytes stay
    // queued until the flush below drops them.
    len = 5;
    EXPECT_EQ(port.read(buf, len), qlink::kSerialOk);
    EXPECT_EQ(len, 5u);
    EXPECT_EQ(port.flush(qlink::kPurgeRx | qlink::kPurgeTx), qlink::kSerialOk);
    const std::uint8_t out[] = {'o', 'k'};
    EXPECT_EQ(port.write(out, sizeof out), qlink::kSerialOk);
    EXPECT_EQ(port.write(nullptr, 1), qlink::kSerialFail);
    EXPECT_EQ(port.close(), qlink::kSerialOk);
    EXPECT_FALSE(port.isOpen());
}

TEST_F(SyncSerialCommTest, OpenFailsForMissingOrUnmappedPorts) {
    auto& mapper = qplat::comNameMapper();
    // The mapper is shared, so each mapping is cleared again with an empty path. Only EXPECTs come
    // before the last reset, so that reset always runs.
    mapper.setDevice(200, "/nonexistent/tty");
    qlink::SyncSerialComm missing("COM200");
    EXPECT_EQ(missing.open(), qlink::kSerialFail);
    mapper.setDevice(200, "");
    qlink::SyncSerialComm bad("not a port");
    EXPECT_EQ(bad.open(), qlink::kSerialFail);
    EXPECT_EQ(bad.setup(115200, 1), qlink::kSerialFail);

    mapper.setDevice(200, box.devicePath());
    qlink::SyncSerialComm mapped("COM200");
    EXPECT_EQ(mapped.open(), qlink::kSerialOk);
    // 12345 is no standard rate, so setup fails even though the port opened.
    EXPECT_EQ(mapped.setup(12345, 1), qlink::kSerialFail);  // no such baud rate
    mapper.setDevice(200, "");
}

TEST_F(SyncSerialCommTest, HungUpTerminalFailsTheRead) {
    qlink::SyncSerialComm port(box.devicePath());
    ASSERT_EQ(port.open(), qlink::kSerialOk);
    port.setTimeoutMs(2000);
    // Closing the box side hangs up the terminal.
    box.close();
    std::unique_ptr<std::uint8_t[]> buf;
    std::size_t len = 0;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(port.read(buf, len), qlink::kSerialFail);
    // The 1500 ms bound sits below the 2000 ms time-out, so passing shows that the hang-up failed
    // the read and it did not time out.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500));  // not the time-out
}

}  // namespace
