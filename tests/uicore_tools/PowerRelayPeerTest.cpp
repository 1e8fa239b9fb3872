/*
 * Drives SetPower end to end through the real termios port to a simulated Modbus RTU server on a
 * pseudo-terminal. The number in strAdamPort is turned into a device path through comNames.
 * Switching on and then off must send exactly the two frames that RelayCoilFrame builds, move the
 * power coil to match, and close the port again. The server must report no protocol violations. A
 * device path that does not exist must yield one error message.
 */
#include "UI/core/tools/PowerRelay.h"

#include "sim/relay/ModbusRelayPeer.h"
#include "tests/support/DeskTestContext.h"

#include <gtest/gtest.h>

#include <chrono>

namespace qdesk {
namespace {

// Each frame wait gives up after this long, so a frame that never arrives fails the test instead
// of hanging it.
constexpr std::chrono::seconds kFrameDeadline{10};

// The real termios port against a libmodbus RTU server over a
// pseudo-terminal cable: someone else's parser checks our frames.
TEST(SetPowerOverModbusServer, OnAndOffSwitchTheCoilOfTheNamedPort) {
    qsim::ModbusRelayPeer peer;
    test::DeskTestContext t;
    t.ctx->settings().strAdamPort = "7";
    t.ctx->comNames().setDevice(7, peer.clientDevice());
    TermiosLabSerialPort port;

    SetPower(*t.ctx, port, true);
    ASSERT_TRUE(peer.waitForFrames(1, kFrameDeadline));
    EXPECT_EQ(peer.coil(qsim::ModbusRelayPeer::kPowerCoil), true);

    SetPower(*t.ctx, port, false);
    ASSERT_TRUE(peer.waitForFrames(2, kFrameDeadline));
    EXPECT_EQ(peer.coil(qsim::ModbusRelayPeer::kPowerCoil), false);

    const auto frames = peer.frames();
    ASSERT_EQ(frames.size(), 2u);
    const auto on = RelayCoilFrame(true);
    const auto off = RelayCoilFrame(false);
    EXPECT_EQ(frames[0], std::vector<std::uint8_t>(on.begin(), on.end()));
    EXPECT_EQ(frames[1], std::vector<std::uint8_t>(off.begin(), off.end()));
    EXPECT_TRUE(t.prompter->messages().empty());
    // SetPower closes the port at the end of every call.
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(peer.violations().empty());
}

TEST(SetPowerOverModbusServer, AMissingDeviceShowsTheErrorBox) {
    test::DeskTestContext t;
    t.ctx->settings().strAdamPort = "9";
    t.ctx->comNames().setDevice(9, t.folder.path() + "/no-such-tty");
    TermiosLabSerialPort port;
    SetPower(*t.ctx, port, true);
    const auto msgs = t.prompter->messages();
    ASSERT_EQ(msgs.size(), 1u);
    // Only the prefix is compared, because the description ends with a device path inside the
    // test's own temporary folder.
    EXPECT_EQ(msgs[0].rfind("4ower error: num=53,desc=File not found (", 0), 0u) << msgs[0];
}

}  // namespace
}  // namespace qdesk
