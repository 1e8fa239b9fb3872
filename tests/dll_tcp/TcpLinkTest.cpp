// The TCP transport through the exported functions against the box emulator.

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>

#include "Dll/TcpBoxFeatures.h"
#include "TcpLinkFixture.h"

namespace tcptest {
namespace {

// Runs the TCP transport through its exported functions against the loopback box emulator of the
// TcpLink fixture. Each test connects with ACTION_INIT, shapes the emulator through its model
// contents and knobs, then checks both what the calls return and what the model or server
// statistics recorded. The helpers at the top make seeded byte contents and move them between
// vectors and local files for the remote file tests. Failure cases clear the knobs with
// setKnobs({}) and then check a plain read, so each one proves the link is back in step before the
// next case.
std::vector<std::uint8_t> randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) {
        b = static_cast<std::uint8_t>(gen());
    }
    return v;
}

// Truncates first, so a shorter content replaces a longer one whole; an empty vector leaves an
// empty file.
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A missing file gives an empty vector, the same as an empty file.
std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST_F(TcpLink, ConnectReadWriteDisconnect) {
    connect();
    EXPECT_EQ(QBAction(ACTION_INITQUELBRIN, 0), 1);  // no I/O thread over TCP
    struct Case {
        int port;
        int space;
        const char* address;
        std::uint32_t value;
    };
    // The cases cover the three spaces 0x40, 0x80 and 0x00; space 0x00 is the one with the 8-byte
    // reply.
    const Case cases[] = {
        {1, 0x40, "1234", 0x123456}, {2, 0x80, "abcd", 0xABCDEF}, {4, 0x00, "7fff", 0x1004A0},
        {3, 0x40, "ffffff", 0x000001}, {7, 0x80, "10", 0x00FF00},  // port sent as given
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // The model is keyed by the same hex text the exported call gets, parsed as base 16, so
        // "7fff" is 0x7FFF.
        model.write(c.port, c.space, std::stoul(c.address, nullptr, 16), c.value);
        char expect[8];
        // Six upper-case digits with leading zeros, as read gives them: 0x000001 becomes "000001".
        std::snprintf(expect, sizeof expect, "%06X", c.value);
        EXPECT_EQ(read(c.port, c.address, c.space), expect);
        // The write then overwrites the same place, and the model must show 0x00BEEF there.
        EXPECT_EQ(WriteMemory(c.port, c.address, "00beef", c.space), 1);
        EXPECT_EQ(model.read(c.port, c.space, std::stoul(c.address, nullptr, 16)), 0x00BEEFu);
    }
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    // Polled, not read once, since the box may count the close command only after QBAction has
    // returned.
    EXPECT_TRUE(server.waitUntil([](const qsim::TcpBoxStats& s) { return s.closeCommands == 1; }, kWaitMs));
    EXPECT_TRUE(boxes().empty());
    // read says plain "fail" only when the buffer was left untouched.
    EXPECT_EQ(read(1, "1234", 0x40), "fail");  // not connected any more
}

TEST_F(TcpLink, RefusalsAreFailuresWithoutValues) {
    connect();
    model.write(1, 0x40, 0x20, 0x111111);
    qsim::TcpBoxKnobs k;
    k.refuse = {1, 2};
    server.setKnobs(k);
    // A refused read gives no value: the buffer stays blank, so the helper says "fail".
    EXPECT_EQ(read(1, "20", 0x40), "fail");
    EXPECT_EQ(WriteMemory(1, "20", "222222", 0x40), 0);
    server.setKnobs({});
    // The old value is still there, so the refused write changed nothing in the model.
    EXPECT_EQ(read(1, "20", 0x40), "111111");
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TcpLink, ConnectFailureShowsSocketBoxAndNextConnectWorks) {
    // Starting a second server and stopping it leaves a port that nobody listens on, so connect
    // gets ECONNREFUSED.
    qsim::TcpBoxServer closed(model);
    ASSERT_TRUE(closed.start());
    const int deadPort = closed.port();
    closed.stop();  // nothing listens there any more
    SetIPPort("127.0.0.1", deadPort);
    EXPECT_EQ(QBAction(ACTION_INIT, 30), 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].caption, "Socket Error");
    EXPECT_EQ(boxes()[0].text, "connect() failed: Error " + std::to_string(ECONNREFUSED) + "\n");
    EXPECT_EQ(boxes()[0].icon, qplat::MessageIcon::Warning);
    // Tearing down after a failed connect still reports success.
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    SetIPPort("127.0.0.1", server.port());
    connect();
    EXPECT_EQ(read(1, "0", 0x40), "000000");
}

TEST_F(TcpLink, RemoteFilesRoundTrip) {
    connect();
    // The sizes take in an empty file, 127 and 254 at one and two times the 127-byte block limit,
    // and sizes on either side of them.
    for (std::size_t size : {0u, 100u, 127u, 254u, 1000u}) {
        SCOPED_TRACE(size);
        // The seed is the size, so each size always gets the same bytes.
        const auto bytes = randomBytes(size, static_cast<unsigned>(size));
        const std::string out = tempPath("out" + std::to_string(size));
        const std::string in = tempPath("in" + std::to_string(size));
        const std::string remote = "fw/file" + std::to_string(size) + ".bin";
        writeFile(out, bytes);
        EXPECT_EQ(WriteRemoteFile(out.c_str(), remote.c_str()), 1);
        EXPECT_EQ(ReadRemoteFile(in.c_str(), remote.c_str()), 1);
        EXPECT_EQ(model.file(remote), bytes);  // the box finished the write before it read
        EXPECT_EQ(readFile(in), bytes);
        std::remove(out.c_str());
        std::remove(in.c_str());
    }
    EXPECT_EQ(read(1, "0", 0x40), "000000");  // still in step
}

TEST_F(TcpLink, RemoteFileFailures) {
    connect();
    const std::string local = tempPath("fail");
    model.setFile("there", {1, 2, 3});
    struct Case {
        const char* name;
        qsim::TcpBoxKnobs knobs;
        const char* remote;
        bool write;
    };
    qsim::TcpBoxKnobs refuseRead;
    refuseRead.refuse = {7};
    qsim::TcpBoxKnobs refuseWrite;
    refuseWrite.refuse = {8};
    qsim::TcpBoxKnobs overlong;
    overlong.overlongFileBlock = true;
    // Each case ends with cleared knobs and a read, so a case that left the link out of step would
    // fail the next one.
    const Case cases[] = {
        {"no such remote file", {}, "missing", false},
        {"box refuses the read", refuseRead, "there", false},
        {"box refuses a block", refuseWrite, "other", true},
        {"block length above 127", overlong, "there", false},
    };
    writeFile(local, randomBytes(300, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setKnobs(c.knobs);
        if (c.write) {
            EXPECT_EQ(WriteRemoteFile(local.c_str(), c.remote), 0);
            // The box stores nothing for a write that had a refused block.
            EXPECT_FALSE(model.file(c.remote));
        } else {
            const std::string in = local + "_in";
            EXPECT_EQ(ReadRemoteFile(in.c_str(), c.remote), 0);
            std::remove(in.c_str());
        }
        server.setKnobs({});
        EXPECT_EQ(read(1, "0", 0x40), "000000");  // the link is usable afterwards
    }
    // A local file that cannot be made: the blocks are still taken, so the box finishes.
    model.setFile("long", std::vector<std::uint8_t>(300, 0x33));
    EXPECT_EQ(ReadRemoteFile("/nonexistent-dir/x.bin", "long"), 0);
    EXPECT_EQ(read(1, "0", 0x40), "000000");

    // The four calls below must be turned down before anything goes out: a 127-character remote
    // name, a missing local file and a 200-character raw command.
    const int before = server.stats().requests;
    const std::string longName(127, 'n');
    EXPECT_EQ(ReadRemoteFile(local.c_str(), longName.c_str()), 0);
    EXPECT_EQ(WriteRemoteFile(local.c_str(), longName.c_str()), 0);
    EXPECT_EQ(WriteRemoteFile((local + "_none").c_str(), "x"), 0);  // no local file
    EXPECT_EQ(RawCommand(std::string(200, 'r').c_str()), 0);
    EXPECT_EQ(server.stats().requests, before);  // nothing went out
    std::remove(local.c_str());
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TcpLink, RawCommandAnsweredAtOnce) {
    connect();
    EXPECT_EQ(RawCommand("set tone 12"), 0);
    const auto s = server.stats();
    EXPECT_EQ(s.rawCommands, std::vector<std::string>{"set tone 12"});
    // No keep-alive, because the answer came before any wait ran long.
    EXPECT_EQ(s.keepAlives, 0);
}

TEST_F(TcpLink, RawCommandKeepsAliveUntilALateAnswerAndStaysInStep) {
    auto& t = qlink::LinkModule::instance().timing();
    t.socketTimeoutMs = 60;
    // With a 60 ms time-out, a 5 ms keep-alive and a 400 ms late answer, the command can outlast
    // the time-out only by sending keep-alives.
    t.keepAliveMs = 5;
    connect();
    qsim::TcpBoxKnobs k;
    k.lateCommand = 6;
    k.lateMs = 400;
    k.lateCount = 1;
    server.setKnobs(k);
    model.write(2, 0x80, 0x44, 0x0A0B0C);
    EXPECT_EQ(RawCommand("reset"), 0);
    const auto s = server.stats();
    EXPECT_GE(s.keepAlives, 1);
    EXPECT_EQ(s.rawCommands, std::vector<std::string>{"reset"});
    // Every keep-alive's answer was read: the next reply is the read's own.
    t.socketTimeoutMs = 2000;
    EXPECT_EQ(read(2, "44", 0x80), "0A0B0C");
}

TEST_F(TcpLink, MibCommands) {
    connect();
    qlink::TcpBoxFeatures* tcp = qlink::LinkModule::instance().tcpFeatures();
    ASSERT_NE(tcp, nullptr);
    // The signed value -7 must come back unchanged, so the sign survives the round trip.
    EXPECT_TRUE(tcp->writeMib(1, 2, 1, 1, 5, -7));
    const auto v = tcp->readMib(1, 2, 1, 1, 5, 1);
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, -7);
    EXPECT_FALSE(tcp->readMib(1, 2, 1, 1, 6, 1));  // the box has no such object
}

}  // namespace
}  // namespace tcptest
