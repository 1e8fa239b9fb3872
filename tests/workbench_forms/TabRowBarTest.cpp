// The row arithmetic of the MIB table window's tab strip: where each tab of
// a row begins and where the row ends, for rows with room to spare, rows
// that fit exactly and rows narrower than their captions; and the strip's
// tabs wrapping into rows of their count.

#include "UI/workbench/forms/TabRowBar.h"
#include "tests/support/DeskWindowSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace qdesk {
namespace {

TEST(TabRowBar, RowEdgesFillTheRowAndShortenTheWidestFirst) {
    struct Case {
        const char* name;
        std::vector<int> widths;  // natural widths
        int room;
        std::vector<int> least;  // least widths; empty: 0 for every tab
        std::vector<int> edges;
    };
    const Case cases[] = {
        {"empty row", {}, 100, {}, {0}},
        {"one tab widened to the row", {40}, 100, {}, {0, 100}},
        {"room to spare: widened alike", {10, 20, 30}, 120, {}, {0, 20, 60, 120}},
        {"exactly the natural widths", {10, 20}, 30, {}, {0, 10, 30}},
        {"one pixel short: the widest gives it up", {10, 20}, 29, {}, {0, 10, 29}},
        {"narrow: the short caption stays whole", {10, 50}, 40, {5, 5}, {0, 10, 40}},
        {"narrow: a common width, leftover pixels from the left", {50, 50, 50}, 100, {}, {0, 34, 67, 100}},
        {"narrow: no tab below its least width", {60, 60}, 80, {50, 10}, {0, 50, 80}},
        {"least widths that do not fit are given up", {60, 60}, 80, {50, 50}, {0, 40, 80}},
        {"a least width above the natural one counts as the natural one", {10, 60}, 40, {30, 10}, {0, 10, 40}},
        {"no room at all", {10, 10}, 0, {}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        const auto least = [&](std::size_t i) {
            ++asked;
            return c.least.empty() ? 0 : c.least.at(i);
        };
        EXPECT_EQ(TabRowBar::rowEdges(c.widths, c.room, least), c.edges);
        int natural = 0;
        for (const int w : c.widths) {
            natural += w;
        }
        if (natural <= c.room) {
            EXPECT_EQ(asked, 0) << "least widths are measured only for a narrow row";
        }
    }
}

TEST(TabRowBar, TabsWrapIntoRowsOfTheirCount) {
    deskwin::application();
    TabRowBar bar(2);
    for (const char* caption : {"Line", "Channel", "Band"}) {
        bar.addTab(QString::fromLatin1(caption));
    }
    bar.resize(bar.sizeHint().width() + 30, bar.sizeHint().height());
    ASSERT_EQ(bar.rowCount(), 2);
    const QRect first = bar.rowTabRect(0);
    const QRect second = bar.rowTabRect(1);
    const QRect third = bar.rowTabRect(2);
    EXPECT_EQ(first.left(), 0);
    EXPECT_EQ(second.left(), first.right() + 1);
    EXPECT_EQ(second.right(), bar.width() - 1) << "the first row fills the strip";
    EXPECT_EQ(third.left(), 0) << "the third tab begins the second row";
    EXPECT_EQ(third.top(), first.bottom() + 1);
    EXPECT_EQ(third.right(), bar.width() - 1) << "a row of one tab fills the strip too";
    EXPECT_TRUE(bar.rowTabRect(3).isEmpty());
    EXPECT_EQ(bar.rowTabAt(third.center()), 2);
}

}  // namespace
}  // namespace qdesk
