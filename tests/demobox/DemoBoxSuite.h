#pragma once
// The shipped demo box in process: its image and firmware loop behind the TCP
// front end, and the built libQuelbrinLink.so connected to it the way the
// program connects (BoxLinkSession: one connect per suite, as a connect
// settles for a second).
// Each test gets a fresh program folder and a desk module whose variable set
// is the box's own map, written as quelbrin-boxsim --map writes it and
// loaded as the program loads a map; the box starts each test as a connect
// finds it (the image as shipped, every line training from the start).
// Tests run the firmware loop themselves, one step at a time.

#include "UI/core/base/SysSetting.h"
#include "UI/core/binding/QuelbrinLinkLibrary.h"
#include "UI/core/vars/DeskModule.h"
#include "UI/core/vars/VarAccess.h"
#include "sim/box/DemoFirmware.h"
#include "sim/box/DemoImage.h"
#include "tests/support/BoxLinkSession.h"
#include "tests/support/DeskTestContext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace demobox {

class DemoBoxSuite : public ::testing::Test {
protected:
    static constexpr int kX = 0x40;

    static void SetUpTestSuite() {
        s_session.open();
        if (!s_session.isOpen()) {
            return;
        }
        qsim::loadDemoImage(s_session.box());
        s_model = &s_session.box();
        s_link = &s_session.link();
        s_firmware = std::make_unique<qsim::DemoFirmware>(*s_model);
    }
    static void TearDownTestSuite() {
        s_firmware.reset();
        s_session.close();
        s_model = nullptr;
        s_link = nullptr;
    }
    static void connect() {
        const qdesk::LinkResult r = s_link->QBAction(ACTION_INIT, 30);
        ASSERT_TRUE(r.reached()) << r.detail;
        ASSERT_EQ(r.value, 1);
    }

    void SetUp() override {
        ASSERT_TRUE(s_session.isOpen());
        qsim::loadDemoImage(*s_model);
        s_model->hostConnected();
        step();
        qdesk::setStartValues(t.ctx->settings(), 0);
        t.ctx->settings().bConnected = true;
        const std::string map = t.file("demo_vars.lst");
        std::ofstream(map, std::ios::binary) << qsim::demoVariableList();
        m.Vars.LoadVar(*t.ctx, map, false, true);
        ASSERT_TRUE(t.prompter->records().empty()) << t.prompter->messages()[0];
    }

    static void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            s_firmware->step();
        }
    }
    // Steps until line port 1 is in showtime (at most one training's steps).
    static void trainToShowtime() {
        for (int n = 0; n <= qsim::DemoFirmware::trainingSteps() && !s_firmware->showtime(1); ++n) {
            step();
        }
        ASSERT_TRUE(s_firmware->showtime(1));
    }
    // A word of the box, by the image's variable name.
    static std::uint32_t boxWord(const char* name, std::uint32_t offset = 0, int port = 1) {
        const qsim::DemoVariable* v = qsim::demoVariable(name);
        EXPECT_NE(v, nullptr) << name;
        return v == nullptr ? 0 : s_model->read(port, qsim::demoSpace(v->memType), v->address + offset);
    }
    // A variable read by name through the desk, as upper-case hex.
    std::string read(const std::string& name, int port = 1) {
        return qdesk::AccessVarByName(m, port, true, name, "", 0, 2);
    }

    static inline deskwin::BoxLinkSession s_session;
    static inline qsim::BoxModel* s_model = nullptr;
    static inline qdesk::QuelbrinLinkLibrary* s_link = nullptr;
    static inline std::unique_ptr<qsim::DemoFirmware> s_firmware;

    qdesk::test::DeskTestContext t;
    qdesk::DeskModule m{*t.ctx, *s_link};
};

}  // namespace demobox
