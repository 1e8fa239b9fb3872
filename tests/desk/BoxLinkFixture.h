#pragma once
// A suite whose tests share one connection of the built libQuelbrinLink.so
// to the TCP box emulator, made once for the suite (a connect settles for a
// second). The test plays the firmware by writing the box's memory.

#include "tests/support/DeskTestSupport.h"

#include "UI/core/vars/DeskModule.h"
#include "tests/support/BoxLinkSession.h"

#include <gtest/gtest.h>

namespace desktest {

class BoxLinkSuite : public ::testing::Test {
protected:
    static constexpr int kP = 0x00;
    static constexpr int kX = 0x40;

    static void SetUpTestSuite() { s_session.open(); }
    static void TearDownTestSuite() { s_session.close(); }

    static qsim::BoxModel& box() { return s_session.box(); }
    static qdesk::LinkApi& link() { return s_session.link(); }

private:
    static inline deskwin::BoxLinkSession s_session;
};

}  // namespace desktest
