// waitshowtime in both forms against the box as quelbrin-boxsim ships it,
// through the built library over TCP: the line status MIB object (over the
// network) and the firmware variable ModemStatus (otherwise) end the wait
// once the box's line reaches showtime.

#include "RunnerFixture.h"

#include "UI/core/binding/QuelbrinLinkLibrary.h"
#include "sim/box/DemoImage.h"
#include "sim/box/DemoMib.h"
#include "sim/box/TcpBoxServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <optional>

namespace qdesk {
namespace {

class WaitShowtimeOnTheBox : public ::testing::Test {
protected:
    void SetUp() override {
        qsim::loadDemoImage(model);
        qsim::loadDemoMib(model);
        server.setMibSource(qsim::demoMibValue);
        ASSERT_TRUE(server.start());
        const char* bin = std::getenv("QUELBRIN_BIN");
        ASSERT_NE(bin, nullptr);
        link = std::make_unique<QuelbrinLinkLibrary>(bin);
        ASSERT_EQ(link->SetIPPort("127.0.0.1", server.port()).fault, LinkFault::None);
        ASSERT_EQ(link->QBAction(1, 30).value, 1);

        AppServices app;
        auto p = std::make_unique<test::StepPump>();
        pump = p.get();
        app.clock = std::make_unique<test::FakeClock>();
        app.events = std::move(p);
        app.prompter = std::make_unique<ScriptedPrompter>();
        app.exit = std::make_unique<test::RecordingExit>();
        ctx = std::make_unique<AppContext>(folder.path(), std::move(app));
        module = std::make_unique<DeskModule>(*ctx, *link);
        // The box's variable map, as --map writes it.
        for (const auto& v : qsim::demoVariables()) {
            char address[16];
            std::snprintf(address, sizeof address, "%X", v.address);
            module->Vars.vars.emplace(v.name, std::string(1, v.memType), address, 1, "");
        }
        runner = std::make_unique<CommandRunner>(*module, fwInfo, view, services, RunnerTiming{});
    }
    void TearDown() override {
        runner.reset();
        module.reset();
        if (link) {
            link->QBAction(2, 0);
        }
        server.stop();
        EXPECT_EQ(model.violations(), std::vector<std::string>{});
    }

    // Puts port 1's line into training; after `polls` passes of the wait the
    // firmware reaches showtime. False when the image has no ModemStatus:
    // its line is in showtime for good.
    bool trainFor(int polls) {
        const auto status = qsim::demoVariableNamed("ModemStatus");
        if (!status) {
            return false;
        }
        const int space = status->memType == 'Y' ? 0x80 : 0x40;
        model.write(1, space, status->address, 0x3);
        qsim::advanceDemoMib(model, 1);
        pump->onPump = [this, polls, space, address = status->address] {
            if (++pumped == polls) {
                model.write(1, space, address, 0xF);
                qsim::advanceDemoMib(model, 2);
            }
        };
        return true;
    }

    qsim::BoxModel model;
    qsim::TcpBoxServer server{model};
    std::unique_ptr<QuelbrinLinkLibrary> link;
    test::TempFolder folder;
    test::StepPump* pump = nullptr;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<DeskModule> module;
    FwInfo fwInfo;
    test::FakeWorkbenchView view;
    test::FakeRunnerServices services;
    std::unique_ptr<CommandRunner> runner;
    int pumped = 0;
};

TEST_F(WaitShowtimeOnTheBox, OverTheNetworkTheLineStatusObjectEndsTheWait) {
    ctx->settings().bNetwork = true;
    const bool training = trainFor(3);
    const int before = server.stats().requests;
    runner->CmdRun("waitshowtime 1");
    EXPECT_EQ(qsim::demoMibValue(model, {1, 2, 2, 0, 1}), 5);
    // One MIB read a pass: one for a line already up, more while it trains.
    EXPECT_GE(server.stats().requests - before, training ? 3 : 1);
    EXPECT_GE(pumped, training ? 3 : 0);
}

TEST_F(WaitShowtimeOnTheBox, OtherwiseModemStatusEndsTheWait) {
    ctx->settings().bNetwork = false;
    const bool training = trainFor(3);
    runner->CmdRun("waitshowtime 1");
    EXPECT_GE(pumped, training ? 3 : 0);
    EXPECT_TRUE(qsim::demoShowtime(model, 1));
}

}  // namespace
}  // namespace qdesk
