// Dumps and captures over the TCP box.

#include <cstdio>
#include <optional>

#include "tests/dll_dump/DumpTestSupport.h"
#include "tests/dll_tcp/TcpLinkFixture.h"

namespace {

class DumpTcp : public tcptest::TcpLink {
protected:
    void SetUp() override {
        TcpLink::SetUp();
        m_dir.emplace(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override {
        TcpLink::TearDown();
        m_dir.reset();
    }
    const std::filesystem::path& dir() const { return m_dir->path(); }

private:
    std::optional<dumptest::ScopedCurrentDir> m_dir;
};

TEST_F(DumpTcp, BinaryDumpKeepsTheWireOrderAndCapturesNeedUsb) {
    model.write(7, 0x40, 0xABC, 0x123456);
    model.write(7, 0x40, 0xABD, 0x800001);
    connect();
    const std::string path = (dir() / "dump.bin").string();
    EXPECT_EQ(DumpMemory(7, 0x40, "abc", 2, path.c_str(), 0), 1);  // the port goes out as given
    EXPECT_EQ(dumptest::fileBytes(path), std::string("\x12\x34\x56\x80\x00\x01", 6));
    EXPECT_EQ(DumpMemory(7, 0x40, "abc", 2, path.c_str(), 2), 1);
    EXPECT_EQ(dumptest::fileBytes(path), "01193046\r\n-08388607\r\n");

    const int requests = server.stats().requests;
    EXPECT_EQ(QBAction(ACTION_DUMPLOG, 1), 0);
    EXPECT_EQ(DumpMemoryWithCount(3, "abc", 0x40, "NULL", 0), 0);
    EXPECT_EQ(server.stats().requests, requests);
    EXPECT_FALSE(std::filesystem::exists(dir() / "NoiseFloor.log"));
    EXPECT_FALSE(std::filesystem::exists(dir() / "quelbrinadv.log"));
}

// A box that reads one request at a time, answers after its service time
// and sends any copy of an answer before it reads the next request: a copy
// puts the link a reply behind with the timing of a link in step. A dump
// keeps only words the link vouched for and reads again the words since it
// was last known in step, so it returns 1 only with every word in its file
// the word at its address, and whatever it keeps is right.
TEST_F(DumpTcp, ADumpFromABoxThatDuplicatesRepliesKeepsOnlyRightWords) {
    constexpr std::uint32_t kWords = 2000;
    auto valueAt = [](std::uint32_t a) { return (a * 0x010307 + 0x0A0B0C) & 0xFFFFFF; };
    for (std::uint32_t a = 0; a < kWords; ++a) {
        model.write(1, 0x80, 0x1000 + a, valueAt(a));
    }
    connect();
    const std::string path = (dir() / "dump.bin").string();
    const qsim::TcpBoxServiceTime fixed03{300, 300, 0, 0, 5};
    const qsim::TcpBoxServiceTime jitter{200, 1500, 0, 0, 5};
    auto oneAt = [](int request, qsim::TcpFault fault) {
        std::deque<qsim::TcpFault> script(static_cast<std::size_t>(request), qsim::TcpFault::None);
        script.push_back(fault);
        return script;
    };
    const struct {
        const char* name;
        std::uint32_t words;
        qsim::TcpBoxServiceTime service;
        std::deque<qsim::TcpFault> script;
        int percent;  // after the script: share of replies doubled or re-sent
        int gapMs;
        bool mustFinish;  // one fault: the dump reads the words again and ends with 1
    } cases[] = {
        {"one reply doubled 1 ms apart", 600, fixed03, oneAt(300, qsim::TcpFault::Doubled), 0, 1, true},
        {"one reply doubled 10 ms apart", 600, fixed03, oneAt(300, qsim::TcpFault::Doubled), 0, 10, true},
        {"the previous reply re-sent once", 600, fixed03, oneAt(450, qsim::TcpFault::ResentPrevious), 0, 1, true},
        // Reads 1-32, the link's question, reads 33-40: the dump's last read
        // is the box's 41st request, and the shift shows only when the dump
        // asks at its end.
        {"the previous reply re-sent on the last read", 40, fixed03, oneAt(40, qsim::TcpFault::ResentPrevious), 0, 1,
         true},
        {"10% of replies doubled or re-sent, 1 ms apart, box answering in 0.2-1.5 ms", kWords, jitter, {}, 10, 1,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qsim::TcpBoxKnobs k;
        k.faults.script = c.script;
        k.faults.seed = 9;
        k.faults.duplicatePercent = c.percent;
        k.faults.duplicateGapMs = c.gapMs;
        k.service = c.service;
        server.setKnobs(k);
        const std::size_t before = server.exchangeCount();
        const int result = DumpMemory(1, 0x80, "1000", static_cast<int>(c.words), path.c_str(), 0);
        const std::size_t requests = server.exchangeCount() - before;
        int faults = 0;
        for (const auto& e : server.exchanges(before)) {
            faults += e.fault != qsim::TcpFault::None ? 1 : 0;
        }
        server.setKnobs({});
        const std::string bytes = dumptest::fileBytes(path);
        ASSERT_EQ(bytes.size() % 3, 0u);
        const std::size_t words = bytes.size() / 3;
        int wrong = 0;
        for (std::size_t i = 0; i < words; ++i) {
            const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data() + 3 * i);
            const std::uint32_t word = (std::uint32_t{b[0]} << 16) | (std::uint32_t{b[1]} << 8) | b[2];
            wrong += word != valueAt(static_cast<std::uint32_t>(i)) ? 1 : 0;
        }
        std::printf("dump of %u words, %s: result %d, %zu words kept, %d wrong, %zu requests, %d faults\n", c.words,
                    c.name, result, words, wrong, requests, faults);
        EXPECT_EQ(wrong, 0);
        if (result == 1 || c.mustFinish) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(words, c.words);
        }
        EXPECT_GT(requests, c.words);  // the words since the shift were read again
        ASSERT_TRUE(boxAnswersAgain());
        // Each case on a new connection, where the link has asked nothing yet.
        ASSERT_EQ(QBAction(ACTION_UNINIT, 0), 1);
        connect();
    }
}

}  // namespace
