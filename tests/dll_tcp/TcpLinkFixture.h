#pragma once
// A TCP box emulator on loopback and the real exported functions connected to it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Dll/LinkModule.h"
#include "Dll/TransportFactory.h"
#include "platform/MessageSink.h"
#include "sim/box/BoxModel.h"
#include "sim/box/TcpBoxServer.h"
#include "tests/support/LinkModuleTestSetup.h"
#include "tests/support/WaitUntil.h"

#include "Dll/QuelbrinLink.h"

namespace tcptest {

inline std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline void spit(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
}

constexpr int kWaitMs = qtest::kWaitMs;  // deadline for conditions, never a sleep

class TcpLink : public qtest::LinkModuleTest {
protected:
    void SetUp() override {
        LinkModuleTest::SetUp();
        timing().socketTimeoutMs = 2000;
        ASSERT_TRUE(server.start());
        SetIPPort("127.0.0.1", server.port());
    }

    void TearDown() override {
        LinkModuleTest::TearDown();
        server.stop();
        EXPECT_EQ(model.violations(), std::vector<std::string>{});
    }

    void connect() { ASSERT_EQ(QBAction(ACTION_INIT, 30), 1); }

    // A request that timed out makes the link take the box as stalled: calls
    // fail at once until its probe hears the box again. Waits for that.
    static bool boxAnswersAgain() {
        const auto& stall = qlink::LinkModule::instance().stall();
        return qtest::waitUntil([&] { return !stall.stalled(); });
    }

    // The word ReadMemory gives, or "fail" when it returns 0.
    std::string read(int port, const char* address, int space) {
        char buf[32];
        std::memset(buf, ' ', sizeof buf);
        buf[31] = 0;
        if (ReadMemory(port, address, buf, space) != 1) {
            return buf[0] == ' ' ? "fail" : "fail, buffer touched";
        }
        return std::string(buf);
    }

    std::string tempPath(const std::string& name) const {
        return ::testing::TempDir() + "qtcp_" + std::to_string(::getpid()) + "_" + name;
    }

    qsim::BoxModel model;
    qsim::TcpBoxServer server{model};
};

}  // namespace tcptest
