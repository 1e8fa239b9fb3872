// The MIB-2 table listing of both sides against the box as quelbrin-boxsim
// ships it, over the emulated USB box and the link's exported functions:
// the near end's objects read from memory, the far end's located with
// DescMIB and read through the firmware mailbox. The box's firmware answers
// the mailbox as the desk writes it, and ticks once each time the desk
// waits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "UI/core/base/TextHelpers.h"
#include "UI/workbench/mib/MibTableTexts.h"
#include "sim/box/DemoImage.h"
#include "sim/box/DemoMib.h"
#include "tests/support/UsbLinkFixture.h"
#include "tests/support/DemoBoxTicks.h"
#include "tests/support/FakeLinkApi.h"
#include "tests/support/ForwardingLink.h"
#include "tests/support/DeskTestContext.h"

namespace {

// A text buffer as the desk's binding gives the library: the caller's fill,
// room to spare, the library's zero-terminated text read back.
template <class Call>
int withText(std::string& value, Call call) {
    std::string buffer(qdesk::kLinkTextRoom, '\0');
    std::copy_n(value.begin(), std::min(value.size(), buffer.size() - 1), buffer.begin());
    const int result = call(buffer.data());
    value = buffer.c_str();
    return result;
}

qdesk::LinkResult done(int value) {
    qdesk::LinkResult r;
    r.value = value;
    return r;
}

// The desk's link over the exported functions of the link linked in.
class ExportsLink final : public deskwin::ForwardingLink {
public:
    ExportsLink() : ForwardingLink(m_rest) {}
    qdesk::LinkResult QBAction(int code, int value) override { return done(::QBAction(code, value)); }
    qdesk::LinkResult ReadMemory(int p, const std::string& a, std::string& v, int s) override {
        return done(withText(v, [&](char* b) { return ::ReadMemory(p, a.c_str(), b, s); }));
    }
    qdesk::LinkResult WriteMemory(int p, const std::string& a, const std::string& v, int s) override {
        return done(::WriteMemory(p, a.c_str(), v.c_str(), s));
    }
    qdesk::LinkResult ReadMIB(int p, int g, int t, int i, int pa, int iv, std::string& v) override {
        return done(withText(v, [&](char* b) { return ::ReadMIB(p, g, t, i, pa, iv, b); }));
    }
    qdesk::LinkResult WriteMIB(int p, int g, int t, int i, int pa, const std::string& v) override {
        return done(::WriteMIB(p, g, t, i, pa, v.c_str()));
    }
    qdesk::LinkResult DescMIB(int p, int g, int t, int i, int pa, int iv, std::string& v) override {
        return done(withText(v, [&](char* b) { return ::DescMIB(p, g, t, i, pa, iv, b); }));
    }

private:
    qdesk::FakeLinkApi m_rest;
};

// The desk's clock: each wait is one tick of the box.
class FirmwareClock final : public qdesk::Clock {
public:
    explicit FirmwareClock(qtest::DemoBoxTicks& box) : m_box(box) {}
    std::uint64_t tickMs() override { return m_tick; }
    qdesk::LocalTime localTime() override { return {2026, 3, 9, 14, 5, 7, 1}; }
    void sleepMs(int ms) override {
        m_tick += static_cast<std::uint64_t>(std::max(ms, 0));
        m_box.tick();
    }

private:
    qtest::DemoBoxTicks& m_box;
    std::uint64_t m_tick = 1'000'000;
};

class FarEndListing : public usbtest::UsbLink {
protected:
    void SetUp() override {
        UsbLink::SetUp();
        qsim::loadDemoImage(model);
        qsim::loadDemoMib(model);
        auto knobs = backend->knobs();
        knobs.clockTime = false;
        backend->setKnobs(knobs);
        qdesk::AppServices app;
        app.clock = std::make_unique<FirmwareClock>(box);
        app.events = std::make_unique<qdesk::test::CountingPump>();
        auto prompter = std::make_unique<qdesk::ScriptedPrompter>();
        prompts = prompter.get();
        app.prompter = std::move(prompter);
        app.exit = std::make_unique<qdesk::test::RecordingExit>();
        ctx = std::make_unique<qdesk::AppContext>(folder.path(), std::move(app));
        ctx->settings().iPort = 1;
        desk = std::make_unique<qdesk::DeskModule>(*ctx, link);
        // The box's variable map, as --map writes it.
        for (const auto& v : qsim::demoVariables()) {
            char address[16];
            std::snprintf(address, sizeof address, "%X", v.address);
            desk->Vars.vars.emplace(v.name, std::string(1, v.memType), address, 1, "");
        }
    }
    void TearDown() override {
        desk.reset();
        QBAction(ACTION_MIB2, 0);
        UsbLink::TearDown();
        EXPECT_EQ(model.violations(), std::vector<std::string>{});
    }

    qtest::DemoBoxTicks box{model};
    qdesk::test::TempFolder folder;
    ExportsLink link;
    qdesk::ScriptedPrompter* prompts = nullptr;
    std::unique_ptr<qdesk::AppContext> ctx;
    std::unique_ptr<qdesk::DeskModule> desk;
};

TEST_F(FarEndListing, LineTableOfBothSidesHoldsEveryRowWithAValue) {
    if (!qsim::demoVariableNamed("VmeDslCmd") || !qsim::demoVariableNamed("CfgParamsTempBuf")) {
        GTEST_SKIP() << "the box's image has no firmware mailbox: the far end cannot be read";
    }
    connectAndStart();
    ASSERT_EQ(QBAction(ACTION_MIB2, 1), 1);
    for (const bool remote : {false, true}) {
        SCOPED_TRACE(remote ? "remote" : "local");
        const std::string text = qdesk::GetMIB2TableText(*desk, "LineT", remote);
        EXPECT_EQ(prompts->messages(), std::vector<std::string>{});
        EXPECT_NE(text.find(remote ? qdesk::kRemoteBanner : qdesk::kLocalBanner), std::string::npos);
        // 25 object lines, each with a value after its "=".
        int rows = 0;
        for (std::size_t at = text.find("\r\nxdsl2LineStatus"); at != std::string::npos;
             at = text.find("\r\nxdsl2LineStatus", at + 2)) {
            const std::size_t eq = text.find('=', at);
            ASSERT_NE(eq, std::string::npos);
            EXPECT_NE(text[eq + 1], ' ') << text.substr(at + 2, 60);
            ++rows;
        }
        EXPECT_EQ(rows, 25);
        EXPECT_NE(text.find(qdesk::PadRight("xdsl2LineStatusActProfile=6", 60)), std::string::npos) << text;
    }
}

}  // namespace
