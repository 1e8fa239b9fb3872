// waitshowtime in both forms against the box as quelbrin-boxsim ships it,
// through the built library over TCP: the line status MIB object (over the
// network) and the firmware variable ModemStatus (otherwise) end the wait
// once the box's line, trained by its firmware after the connect, reaches
// showtime.

#include "RunnerFixture.h"

#include "UI/core/binding/QuelbrinLinkLibrary.h"
#include "sim/box/DemoImage.h"
#include "sim/box/DemoMib.h"
#include "sim/box/TcpBoxServer.h"
#include "tests/support/DemoBoxTicks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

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
        ASSERT_EQ(link->QBAction(ACTION_INIT, 30).value, 1);

        AppServices app;
        auto p = std::make_unique<test::CountingPump>();
        pump = p.get();
        auto c = std::make_unique<test::FakeClock>();
        clock = c.get();
        app.clock = std::move(c);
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
            link->QBAction(ACTION_UNINIT, 0);
        }
        server.stop();
        EXPECT_EQ(model.violations(), std::vector<std::string>{});
    }

    // The box's firmware runs at the program's pace, one tick for each
    // 100 ms of the desk's clock, while the wait pumps events.
    void runTheBox() {
        const std::uint64_t start = clock->tick;
        pump->onPump = [this, start] {
            while (box.ticks() < (clock->tick - start) / kTickMs) {
                box.tick();
            }
        };
    }

    static constexpr std::uint64_t kTickMs = 100;
    qsim::BoxModel model;
    qsim::TcpBoxServer server{model};
    qtest::DemoBoxTicks box{model};
    std::unique_ptr<QuelbrinLinkLibrary> link;
    test::TempFolder folder;
    test::FakeClock* clock = nullptr;
    test::CountingPump* pump = nullptr;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<DeskModule> module;
    FwInfo fwInfo;
    test::FakeWorkbenchView view;
    test::FakeRunnerServices services;
    std::unique_ptr<CommandRunner> runner;
};

TEST_F(WaitShowtimeOnTheBox, OverTheNetworkTheLineStatusObjectEndsTheWait) {
    ctx->settings().bNetwork = true;
    ASSERT_EQ(qsim::demoMibValue(model, {1, 2, 2, 0, 1}), 3);  // not trained yet
    runTheBox();
    const int before = server.stats().requests;
    runner->CmdRun("waitshowtime 1");
    EXPECT_TRUE(box.showtime(1));
    EXPECT_EQ(qsim::demoMibValue(model, {1, 2, 2, 0, 1}), 5);
    // One MIB read a pass, a pass a second: the training takes a few.
    EXPECT_GE(server.stats().requests - before, 3);
    EXPECT_GE(box.ticks(), static_cast<std::uint64_t>(qsim::DemoFirmware::trainingSteps()));
}

TEST_F(WaitShowtimeOnTheBox, OtherwiseModemStatusEndsTheWait) {
    ctx->settings().bNetwork = false;
    ASSERT_FALSE(qsim::demoShowtime(model, 1));
    runTheBox();
    runner->CmdRun("waitshowtime 1");
    EXPECT_TRUE(box.showtime(1));
    EXPECT_TRUE(qsim::demoShowtime(model, 1));
    EXPECT_GE(box.ticks(), static_cast<std::uint64_t>(qsim::DemoFirmware::trainingSteps()));
}

}  // namespace
}  // namespace qdesk
