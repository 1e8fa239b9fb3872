// Dumps and captures over the TCP box.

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

}  // namespace
