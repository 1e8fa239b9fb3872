// The demo box's image: the firmware information block and moving variables.

#include <gtest/gtest.h>

#include <set>

#include "sim/box/DemoImage.h"

namespace {

TEST(DemoImage, InformationBlockOnEveryPort) {
    qsim::BoxModel model;
    qsim::loadDemoImage(model);
    for (int port = 1; port <= 4; ++port) {
        SCOPED_TRACE(port);
        // The word at 0x7FFF gives the block's base, 004A0; the reads in space 0x40 then find the
        // version and board code there.
        EXPECT_EQ(model.read(port, 0x00, 0x7FFF), 0x1004A0u);  // X space, base 004A0
        EXPECT_EQ(model.read(port, 0x00, 0x7FEF), 0x000002u);  // package V2A
        EXPECT_EQ(model.read(port, 0x40, 0x4A0), 0x030102u);   // version
        EXPECT_EQ(model.read(port, 0x40, 0x4A3), 0x000002u);   // board code
        // Only bit 0 is checked, since that bit alone marks the office side.
        EXPECT_EQ(model.read(port, 0x40, 0x4A4) & 1u, 0u);     // office side
    }
}

TEST(DemoImage, VariablesMoveAndStayDistinct) {
    const auto& vars = qsim::demoVariables();
    EXPECT_GE(vars.size(), 24u);
    std::set<std::pair<char, std::uint32_t>> places;
    int moving = 0;
    for (const auto& v : vars) {
        // Each (memType, address) pair must be unique.
        EXPECT_TRUE(places.insert({v.memType, v.address}).second) << v.name;
        bool moved = false;
        // A variable moves if any of steps 1 to 99 differs from step 0; every value must also fit
        // in 24 bits.
        for (std::uint64_t step = 1; step < 100 && !moved; ++step) {
            const std::uint32_t value = qsim::demoValue(v, step);
            EXPECT_LE(value, 0xFFFFFFu) << v.name;
            moved = value != qsim::demoValue(v, 0);
        }
        moving += moved ? 1 : 0;
    }
    EXPECT_GE(moving, 20);
    // The 19 characters are the whole first line, newline included.
    EXPECT_EQ(qsim::demoVariableList().substr(0, 19), "X 1000 1 LineState\n");
}

}  // namespace
