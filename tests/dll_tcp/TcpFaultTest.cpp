// Split replies and a box that drops the link in the middle of a reply.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "TcpLinkFixture.h"

namespace tcptest {
namespace {

TEST_F(TcpLink, RepliesSplitIntoSingleBytesGiveTheSameResults) {
    connect();
    qsim::TcpBoxKnobs k;
    k.splitReplies = true;
    k.splitGapMs = 1;
    server.setKnobs(k);
    model.write(1, 0x40, 0x100, 0xFEDCBA);
    model.write(3, 0x00, 0x7FFF, 0x1004A0);
    EXPECT_EQ(read(1, "100", 0x40), "FEDCBA");
    EXPECT_EQ(read(3, "7fff", 0x00), "1004A0");  // the 8-byte reply of space 0
    EXPECT_EQ(WriteMemory(2, "5", "123456", 0x80), 1);
    EXPECT_EQ(model.read(2, 0x80, 5), 0x123456u);

    std::vector<std::uint8_t> bytes(254);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    }
    model.setFile("split", bytes);
    const std::string in = tempPath("split");
    EXPECT_EQ(ReadRemoteFile(in.c_str(), "split"), 1);
    std::ifstream f(in, std::ios::binary);
    const std::vector<std::uint8_t> back{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    EXPECT_EQ(back, bytes);
    std::remove(in.c_str());
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TcpLink, BoxClosingMidReplyFailsAndNextConnectWorks) {
    connect();
    model.write(1, 0x40, 0x30, 0x303030);
    qsim::TcpBoxKnobs k;
    k.closeAtRequest = 1;
    k.closeAfterReplyBytes = 2;  // half of the 4-byte read reply
    server.setKnobs(k);
    EXPECT_EQ(read(1, "30", 0x40), "fail");
    // The next request goes over a new connection and lands.
    server.setKnobs({});
    EXPECT_EQ(WriteMemory(1, "30", "1", 0x40), 1);
    EXPECT_EQ(model.read(1, 0x40, 0x30), 1u);
    EXPECT_EQ(server.stats().connections, 2);

    // A box that drops the link instead of answering the close command, the
    // second request of this connection.
    k.closeAtRequest = 2;
    k.closeAfterReplyBytes = 0;
    server.setKnobs(k);
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 0);  // the close exchange cannot succeed
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].caption, "Socket Error");
    EXPECT_EQ(boxes()[0].icon, qplat::MessageIcon::Warning);
    const std::vector<std::string> expected = {
        "Server closed connection\n",
        "recv() failed: Error " + std::to_string(ECONNRESET) + "\n",
        "send() failed: Error " + std::to_string(EPIPE) + "\n",
        "send() failed: Error " + std::to_string(ECONNRESET) + "\n",
    };
    EXPECT_NE(std::find(expected.begin(), expected.end(), boxes()[0].text), expected.end())
        << boxes()[0].text;

    server.setKnobs({});
    connect();
    EXPECT_EQ(read(1, "30", 0x40), "000001");
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(TcpLink, LateReplyPastTheTimeOutIsDroppedBeforeTheNextRequest) {
    auto& t = qlink::LinkModule::instance().timing();
    t.socketTimeoutMs = 60;
    connect();
    model.write(1, 0x40, 1, 0x000111);
    model.write(1, 0x40, 2, 0x000222);
    qsim::TcpBoxKnobs k;
    k.lateCommand = 1;
    k.lateMs = 200;
    k.lateCount = 1;
    server.setKnobs(k);
    EXPECT_EQ(read(1, "1", 0x40), "fail");
    // Once the late answer has gone out, the next read must not take it for its own.
    ASSERT_TRUE(server.waitUntil([](const qsim::TcpBoxStats& s) { return s.answered >= 1; }, kWaitMs));
    ASSERT_TRUE(boxAnswersAgain());
    t.socketTimeoutMs = 2000;
    EXPECT_EQ(read(1, "2", 0x40), "000222");
}

}  // namespace
}  // namespace tcptest
