#pragma once
// The TCP box emulator on loopback and the built libQuelbrinLink.so loaded
// the way the program loads it, connected once for a whole test suite (a
// connect settles for a second). The test plays the firmware by writing the
// box's memory.

#include "DeskTestSupport.h"

#include "UI/core/DeskModule.h"
#include "UI/core/QuelbrinLinkLibrary.h"
#include "sim/box/BoxModel.h"
#include "sim/box/TcpBoxServer.h"

#include <gtest/gtest.h>

#include <memory>

namespace desktest {

class BoxLinkSuite : public ::testing::Test {
protected:
    static constexpr int kP = 0x00;
    static constexpr int kX = 0x40;

    static void SetUpTestSuite() {
        s_model = std::make_unique<qsim::BoxModel>();
        s_server = std::make_unique<qsim::TcpBoxServer>(*s_model);
        ASSERT_TRUE(s_server->start());
        s_link = std::make_unique<qdesk::QuelbrinLinkLibrary>(binFolder());
        s_link->SetIPPort("127.0.0.1", s_server->port());
        const qdesk::LinkResult r = s_link->QBAction(1, 30);
        ASSERT_TRUE(r.reached()) << r.detail;
        ASSERT_EQ(r.value, 1);
    }

    static void TearDownTestSuite() {
        if (s_link) {
            s_link->QBAction(2, 0);
        }
        if (s_server) {
            s_server->stop();
        }
        const std::vector<std::string> violations = s_model ? s_model->violations() : std::vector<std::string>{};
        EXPECT_EQ(violations, std::vector<std::string>{});
        s_link.reset();
        s_server.reset();
        s_model.reset();
    }

    static qsim::BoxModel& box() { return *s_model; }
    static qdesk::LinkApi& link() { return *s_link; }

private:
    static inline std::unique_ptr<qsim::BoxModel> s_model;
    static inline std::unique_ptr<qsim::TcpBoxServer> s_server;
    static inline std::unique_ptr<qdesk::QuelbrinLinkLibrary> s_link;
};

}  // namespace desktest
