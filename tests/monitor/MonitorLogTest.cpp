// The change log: its size limit and the line of a display sample's tick.

#include "UI/monitor/MonitorLog.h"

#include <gtest/gtest.h>

namespace qdesk {
namespace {

// Adding 10001 lines keeps all of them. The next add empties the log before storing its own line,
// so only that line remains, and the generation read before the add no longer matches.
TEST(MonitorLogTest, TheLineAfterTenThousandAndOneEmptiesTheLogFirst) {
    MonitorLog log;
    for (std::uint32_t i = 0; i < 10001; ++i) {
        log.add(i, "line");
    }
    EXPECT_EQ(log.size(), 10001u);
    const auto generation = log.generation();
    log.add(20000, "alone");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log.line(0).text, "alone");
    EXPECT_NE(log.generation(), generation);
}

TEST(MonitorLogTest, LineForTick) {
    MonitorLog log;
    EXPECT_EQ(log.lineForTick(5), -1);
    for (std::uint32_t tick : {100u, 200u, 200u, 300u}) {
        log.add(tick, "x");
    }
    struct Case {
        std::uint32_t tick;
        int line;
        const char* why;
    } cases[] = {
        {50, 0, "below the first line"},
        {100, 0, "equal to the first"},
        {150, 0, "between two lines: the earlier"},
        {200, 2, "equal ticks: the last of them"},
        {300, 3, "equal to the last line"},
        {999, 3, "above the last line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(log.lineForTick(c.tick), c.line);
    }
    log.select(log.lineForTick(150));
    EXPECT_EQ(log.selected(), 0);
    log.clear();
    EXPECT_EQ(log.selected(), -1);
}

}  // namespace
}  // namespace qdesk
