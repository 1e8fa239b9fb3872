/*
 * Checks the Modbus RTU frame builder and CRC, then checks SetPower against a scripted port that
 * records open, write and close. On success SetPower opens the numbered device at 38400 baud, 8
 * data bits and no RTS/CTS handshake, writes one 8-byte frame with the configured timeout, and
 * closes the port. Each failure instead shows one "4ower error" message with a number and a
 * description and leaves the port closed. SetPower returns 0 in every case shown.
 */
#include "UI/core/tools/ModbusRtu.h"
#include "UI/core/tools/PowerRelay.h"

#include "tests/support/DeskTestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qdesk {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies a span into a vector so that EXPECT_EQ can compare it and print it.
Bytes toBytes(std::span<const std::uint8_t> s) { return {s.begin(), s.end()}; }

// Each frame is the slave, function 0x05, the coil address high byte first, then 0xFF00 for on or
// 0x0000 for off. The CRC ends the frame low byte first, so the relay-on frame ends in 0xCC 0x3E.
TEST(ModbusRtu, WriteSingleCoilFramesCarryTheirCrcLowByteFirst) {
    const struct {
        const char* name;
        std::uint8_t slave;
        std::uint16_t coil;
        bool on;
        Bytes expected;
    } cases[] = {
        {"relay on", 1, 0x0014, true, {0x01, 0x05, 0x00, 0x14, 0xFF, 0x00, 0xCC, 0x3E}},
        {"relay off", 1, 0x0014, false, {0x01, 0x05, 0x00, 0x14, 0x00, 0x00, 0x8D, 0xCE}},
        {"coil high byte", 0x11, 0x00AC, true, {0x11, 0x05, 0x00, 0xAC, 0xFF, 0x00, 0x4E, 0x8B}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto frame = buildWriteSingleCoil(c.slave, c.coil, c.on);
        EXPECT_EQ(toBytes(frame), c.expected);
        EXPECT_TRUE(modbusCrcMatches(frame));
    }
    // RelayCoilFrame must equal the slave 1, coil 0x0014 frames from the table.
    EXPECT_EQ(toBytes(RelayCoilFrame(true)), cases[0].expected);
    EXPECT_EQ(toBytes(RelayCoilFrame(false)), cases[1].expected);
}

TEST(ModbusRtu, CrcCheckValueAndDamagedFrames) {
    const std::string check = "123456789";
    // 0x4B37 is the well-known CRC-16/MODBUS check value for the string "123456789".
    EXPECT_EQ(modbusCrc16({reinterpret_cast<const std::uint8_t*>(check.data()), check.size()}), 0x4B37);
    auto frame = buildWriteSingleCoil(1, 0x14, true);
    // Flipping one bit in the value byte must break the CRC match. A 3-byte frame must be rejected
    // too.
    frame[4] ^= 0x01;
    EXPECT_FALSE(modbusCrcMatches(frame));
    const Bytes tooShort{0x01, 0x05, 0x00};
    EXPECT_FALSE(modbusCrcMatches(tooShort));
}

// A serial port that records what the relay code does with it.
class ScriptedSerialPort final : public LabSerialPort {
public:
    // A default-constructed status counts as success: the failure table leaves {} for each step
    // that is meant to pass.
    SerialStatus openAnswer;
    SerialStatus writeAnswer;
    std::vector<std::string> calls;
    Bytes written;
    SerialLineSettings settings;
    // Follows openAnswer, so a failed open leaves isOpen false without any close call.
    bool open_ = false;

    SerialStatus open(const std::string& device, const SerialLineSettings& s) override {
        calls.push_back("open " + device);
        settings = s;
        open_ = openAnswer.ok();
        return openAnswer;
    }
    SerialStatus write(std::span<const std::uint8_t> bytes, int timeoutMs) override {
        calls.push_back("write " + std::to_string(bytes.size()) + " " + std::to_string(timeoutMs));
        written.assign(bytes.begin(), bytes.end());
        return writeAnswer;
    }
    void close() override {
        calls.push_back("close");
        open_ = false;
    }
    bool isOpen() const override { return open_; }
};

TEST(SetPower, OpensTheNumberedPortWritesOneFrameAndCloses) {
    test::DeskTestContext t;
    t.ctx->settings().strAdamPort = "3";
    t.ctx->comNames().setDevice(3, "/dev/relay3");
    ScriptedSerialPort port;
    PowerRelayTiming timing;
    timing.writeTimeoutMs = 250;
    EXPECT_EQ(SetPower(*t.ctx, port, true, timing), 0);
    // "write 8 250" means one 8-byte frame written with the 250 ms timeout taken from timing.
    EXPECT_EQ(port.calls, (std::vector<std::string>{"open /dev/relay3", "write 8 250", "close"}));
    EXPECT_EQ(port.written, toBytes(RelayCoilFrame(true)));
    EXPECT_EQ(port.settings.baud, 38400);
    EXPECT_EQ(port.settings.dataBits, 8);
    EXPECT_FALSE(port.settings.rtsCtsHandshake);
    EXPECT_TRUE(t.prompter->messages().empty());
}

// "COM3" is not a number and "0" is not a valid port, so both fail before any open. A failing open
// or write passes its own number and text into the message unchanged.
TEST(SetPower, EveryFailureShowsTheErrorBoxAndLeavesThePortClosed) {
    const struct {
        const char* name;
        std::string adamPort;
        SerialStatus openAnswer;
        SerialStatus writeAnswer;
        std::string message;
    } cases[] = {
        {"port text not a number", "COM3", {}, {}, "4ower error: num=13,desc=Type mismatch"},
        {"port number zero", "0", {}, {}, "4ower error: num=8002,desc=Invalid port number"},
        {"port does not open", "2", {53, "File not found (/dev/ttyS1)"}, {},
         "4ower error: num=53,desc=File not found (/dev/ttyS1)"},
        {"write times out", "2", {}, {57, "Write timed out"}, "4ower error: num=57,desc=Write timed out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::DeskTestContext t;
        t.ctx->settings().strAdamPort = c.adamPort;
        ScriptedSerialPort port;
        port.openAnswer = c.openAnswer;
        port.writeAnswer = c.writeAnswer;
        EXPECT_EQ(SetPower(*t.ctx, port, false), 0);
        EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{c.message});
        EXPECT_FALSE(port.isOpen());
    }
}

}  // namespace
}  // namespace qdesk
