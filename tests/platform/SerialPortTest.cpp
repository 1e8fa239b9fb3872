// The termios serial port against a pseudo-terminal: the test holds the
// master end, the port opens the slave's path as its device.

#include "platform/SerialPort.h"
#include "platform/WriteAll.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

using qplat::SerialPort;
using qplat::SerialPortStatus;
using namespace std::chrono_literals;

class SerialPortPty : public ::testing::Test {
protected:
    void SetUp() override {
        std::array<char, 128> name{};
        termios raw{};
        ::cfmakeraw(&raw);
        ASSERT_EQ(::openpty(&m_master, &m_slave, name.data(), &raw, nullptr), 0);
        m_path = name.data();
        ASSERT_EQ(port.open(m_path), SerialPortStatus::Ok) << port.lastError();
        qplat::SerialSettings line;
        line.baud = 115200;
        ASSERT_EQ(port.configure(line), SerialPortStatus::Ok) << port.lastError();
    }
    void TearDown() override {
        port.close();
        ::close(m_slave);
        ::close(m_master);
    }

    // Reads from the master end until count bytes came or the deadline passed.
    std::vector<std::uint8_t> peerRead(std::size_t count, std::chrono::milliseconds within = 10s) const {
        std::vector<std::uint8_t> got;
        const auto deadline = SerialPort::Clock::now() + within;
        std::array<std::uint8_t, 4096> buf{};
        while (got.size() < count && SerialPort::Clock::now() < deadline) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                continue;
            }
            const ssize_t n = ::read(m_master, buf.data(), std::min(buf.size(), count - got.size()));
            if (n <= 0) {
                break;
            }
            got.insert(got.end(), buf.begin(), buf.begin() + n);
        }
        return got;
    }

    SerialPort port;
    std::string m_path;
    int m_master = -1;
    int m_slave = -1;  // kept open so the terminal keeps its raw settings
};

// Far more than the terminal buffers: the port must wait for room and carry
// on where the last short write stopped.
std::vector<std::uint8_t> pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    return bytes;
}

TEST_F(SerialPortPty, WriteAllReachesAReaderSlowerThanTheWriterWholeAndInOrder) {
    const auto bytes = pattern(256 * 1024);
    std::vector<std::uint8_t> received;
    std::thread reader([&] { received = peerRead(bytes.size()); });
    std::size_t written = 0;
    const auto status = port.writeAll(bytes, written, SerialPort::Clock::now() + 10s);
    reader.join();
    EXPECT_EQ(status, SerialPortStatus::Ok) << port.lastError();
    EXPECT_EQ(written, bytes.size());
    EXPECT_EQ(received, bytes);
    EXPECT_EQ(port.drain(SerialPort::Clock::now() + 1s), SerialPortStatus::Ok);
}

TEST_F(SerialPortPty, WriteToAPeerThatNeverReadsEndsAtTheDeadlineCountingWhatWentOut) {
    const auto bytes = pattern(256 * 1024);
    std::size_t written = 0;
    EXPECT_EQ(port.writeAll(bytes, written, SerialPort::Clock::now() + 100ms), SerialPortStatus::TimedOut);
    EXPECT_EQ(port.lastError(), "write time-out");
    ASSERT_GT(written, 0u);
    ASSERT_LT(written, bytes.size());
    // Exactly the counted bytes arrived: none lost, none counted twice.
    const auto received = peerRead(bytes.size(), 200ms);
    EXPECT_EQ(received, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(written)));
}

TEST_F(SerialPortPty, TimedReadHandsBackWhatCameWithoutWaitingToFillTheBuffer) {
    const std::uint8_t sent[] = {'\n', 0x03, 0x11, 0x13, 0xFF};  // control characters pass untouched
    ASSERT_EQ(::write(m_master, sent, sizeof sent), static_cast<ssize_t>(sizeof sent));
    std::array<std::uint8_t, 64> buf{};
    std::size_t count = 0;
    // A read that waited for 64 bytes would run into this deadline.
    const auto deadline = SerialPort::Clock::now() + 10s;
    std::vector<std::uint8_t> got;
    while (got.size() < sizeof sent && port.read(buf, count, deadline) == SerialPortStatus::Ok) {
        got.insert(got.end(), buf.begin(), buf.begin() + static_cast<long>(count));
    }
    EXPECT_LT(SerialPort::Clock::now(), deadline);
    EXPECT_EQ(got, std::vector<std::uint8_t>(std::begin(sent), std::end(sent)));

    EXPECT_EQ(port.read(buf, count, SerialPort::Clock::now() + 20ms), SerialPortStatus::TimedOut);
    EXPECT_EQ(count, 0u);
    ::close(m_master);  // the far end hangs up: a failure, not another time-out
    m_master = -1;
    EXPECT_EQ(port.read(buf, count, SerialPort::Clock::now() + 10s), SerialPortStatus::Failed);
}

// The texts the desk quotes in its messages, and the errno behind them.
TEST(SerialPortFailures, EachNamesWhatFailedAndWhere) {
    struct Case {
        const char* name;
        std::string device;
        qplat::SerialSettings line;
        SerialPortStatus status;
        std::string error;
    };
    qplat::SerialSettings badBaud;
    badBaud.baud = 12345;
    qplat::SerialSettings badBits;
    badBits.dataBits = 9;
    const Case cases[] = {
        {"empty name", "", {}, SerialPortStatus::Failed, "no such serial port"},
        {"missing device", "/nonexistent/tty", {}, SerialPortStatus::Failed,
         "/nonexistent/tty: No such file or directory"},
        {"not a terminal", "/dev/null", {}, SerialPortStatus::Failed,
         "/dev/null: Inappropriate ioctl for device"},
        {"unknown baud rate", "/dev/null", badBaud, SerialPortStatus::Failed, "/dev/null: Invalid argument"},
        {"nine data bits", "/dev/null", badBits, SerialPortStatus::Failed, "/dev/null: Invalid argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SerialPort port;
        auto status = port.open(c.device);
        if (status == SerialPortStatus::Ok) {
            status = port.configure(c.line);
        }
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(port.lastError(), c.error);
    }

    SerialPort closed;
    std::array<std::uint8_t, 1> buf{};
    std::size_t count = 0;
    EXPECT_EQ(closed.writeAll(buf, count, SerialPort::Clock::now()), SerialPortStatus::NotOpen);
    EXPECT_EQ(closed.lastError(), "port not open");
    EXPECT_EQ(closed.read(buf, count, SerialPort::Clock::now()), SerialPortStatus::NotOpen);
    EXPECT_EQ(closed.flush(true, true), SerialPortStatus::NotOpen);
}

// The one write-everything loop that files, pipes and sockets share: each
// step is what one write(2) call does.
TEST(WriteAll, GoesOnAfterShortWritesAndInterruptionsAndNeverSpins) {
    struct Case {
        const char* name;
        std::vector<long> steps;  // bytes one call takes, or -errno
        int expected;
        std::string out;          // what reached the descriptor
    };
    const Case cases[] = {
        {"one write", {6}, 0, "abcdef"},
        {"short writes", {1, 2, 3}, 0, "abcdef"},
        {"interrupted, then the rest", {-EINTR, 4, -EINTR, 2}, 0, "abcdef"},
        {"a write that moves nothing", {2, 0}, EIO, "ab"},
        {"a failure", {3, -ENOSPC}, ENOSPC, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t step = 0;
        std::string out;
        const qplat::RawWrite fake = [&](int, const char* data, std::size_t size) -> long {
            if (step >= c.steps.size()) {
                ADD_FAILURE() << "called after it should have ended";
                errno = EBADF;
                return -1;
            }
            const long n = c.steps[step++];
            if (n < 0) {
                errno = static_cast<int>(-n);
                return -1;
            }
            out.append(data, std::min<std::size_t>(size, static_cast<std::size_t>(n)));
            return n;
        };
        EXPECT_EQ(qplat::writeAll(-1, "abcdef", &fake), c.expected);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(step, c.steps.size());
    }
    const qplat::RawWrite never = [](int, const char*, std::size_t) -> long {
        ADD_FAILURE() << "nothing to write";
        return -1;
    };
    EXPECT_EQ(qplat::writeAll(-1, "", &never), 0);
    // Without a stand-in it is write(2): a closed descriptor says so.
    EXPECT_EQ(qplat::writeAll(-1, "x"), EBADF);
}

}  // namespace
