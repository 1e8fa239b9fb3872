// The display's drawing, from snapshots made by hand: no window, no link.

#include <gtest/gtest.h>

#include "Dll/SampleRender.h"

namespace {

using qlink::SampleSnapshot;

// Pixel values include alpha, so an undrawn pixel reads as this opaque black.
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kFullGreen = 0xFF00FF00;

// Writes sample k of a ring at byte 3k.
void putRingSample(SampleSnapshot& s, int k, int x, int y, int port) {
    // Three bytes per sample, x, y then port, so a full ring of 320 samples spans bytes 0 to 959.
    const auto i = static_cast<std::size_t>(3 * k);
    s.ring[i] = static_cast<std::uint8_t>(x);
    s.ring[i + 1] = static_cast<std::uint8_t>(y);
    s.ring[i + 2] = static_cast<std::uint8_t>(port);
}

// A full ring whose 320 samples sit on a grid, each on a pixel of its own.
SampleSnapshot gridRing(int wraps, std::size_t index) {
    SampleSnapshot s;
    s.samePortRun = 100;
    for (int k = 0; k < 320; ++k) {
        // x steps by 6 from 8 to 242 over 40 columns and y from 8 to 50 over 8 rows, so no two
        // samples share a pixel; sample 41, for example, sits at 14, 14.
        putRingSample(s, k, 8 + 6 * (k % 40), 8 + 6 * (k / 40), 1);
    }
    s.ringWraps = static_cast<std::uint32_t>(wraps);
    s.ringIndex = index;
    return s;
}

// Looks each ring sample up at its zoom-1, one-panel place, which is the layout of a gridRing
// snapshot left at zoom 1.
int litRingSamples(const QImage& img, const SampleSnapshot& s) {
    int lit = 0;
    for (int k = 0; k < 320; ++k) {
        const auto i = static_cast<std::size_t>(3 * k);
        const QPoint p = qlink::dotPosition(s.ring[i], s.ring[i + 1], s.ring[i + 2], 1, false);
        lit += (img.pixel(p) & 0x00FFFFFF) != 0 ? 1 : 0;
    }
    return lit;
}

// A run of 100 or more gives one 256-pixel panel and anything less a 2 by 2 grid of them; both
// sizes add 24 rows below the panels.
TEST(SampleRender, PictureSizeFollowsTheSamePortRun) {
    struct Case {
        int run;
        QSize size;
    } cases[] = {
        {100, {256, 280}},  // right after connect
        {250, {256, 280}},
        {99, {512, 536}},
        {0, {512, 536}},  // a sample from another port
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run);
        SampleSnapshot s;
        s.samePortRun = c.run;
        EXPECT_EQ(qlink::renderSamples(s, {}).size(), c.size);
    }
}

// Zoom maps a coordinate v to (v - 128) * zoom + 128, so 160 at zoom 4 gives 256 and 96 gives 0;
// with four panels ports 0, 2 and 3 add 256 to x, y or both.
TEST(SampleRender, DotPositionByZoomAndPort) {
    struct Case {
        int x, y, port, zoom;
        bool four;
        QPoint expected;
    } cases[] = {
        {128, 128, 1, 1, false, {128, 128}},
        {10, 250, 0, 1, false, {10, 250}},    // one panel: every port in the same place
        {128, 128, 1, 2, false, {128, 128}},  // the centre stays
        {192, 192, 1, 2, false, {256, 256}},  // 64 from the centre moves to 128 from it
        {64, 128, 1, 2, false, {0, 128}},
        {160, 96, 1, 4, false, {256, 0}},
        {128, 128, 0, 1, true, {384, 128}},  // port 0 top right
        {128, 128, 2, 1, true, {128, 384}},  // port 2 bottom left
        {128, 128, 3, 1, true, {384, 384}},  // port 3 bottom right
        {192, 128, 0, 2, true, {512, 128}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " port " << c.port << " zoom " << c.zoom);
        EXPECT_EQ(qlink::dotPosition(c.x, c.y, c.port, c.zoom, c.four), c.expected);
    }
}

// Wrapped with write index 0, the walk starts at byte 0, so displayMax 6 draws only samples 0 and
// 1, both overwritten here.
TEST(SampleRender, ZoomTwoDrawsWhereTheMappingSays) {
    SampleSnapshot s = gridRing(1, 0);
    s.zoom = 2;
    s.displayMax = 6;
    putRingSample(s, 0, 128, 128, 1);
    putRingSample(s, 1, 160, 100, 1);
    const QImage img = qlink::renderSamples(s, {});
    EXPECT_NE(img.pixel(128, 128) & 0xFFFFFF, 0u);
    EXPECT_NE(img.pixel(192, 72) & 0xFFFFFF, 0u);   // (160-64)*2, (100-64)*2
    EXPECT_EQ(img.pixel(160, 100), kBlack);         // not where zoom 1 would put it
}

// x 200 at zoom 2 maps to 272, past port 1's panel; black at 271 as well shows the dot is dropped,
// not pulled back to the panel's edge.
TEST(SampleRender, ZoomedDotsStayInTheirOwnPanel) {
    SampleSnapshot s;
    s.samePortRun = 0;
    s.zoom = 2;
    s.ringWraps = 1;
    s.displayMax = 3;
    putRingSample(s, 0, 200, 128, 1);  // lands at x 272: beyond the top-left panel
    const QImage img = qlink::renderSamples(s, {});
    EXPECT_EQ(img.pixel(272, 128), kBlack);
    EXPECT_EQ(img.pixel(271, 128), kBlack);
}

// One dot goes to each byte counter 0, 3, 6 and so on below displayMax; before any wrap only index
// / 3 samples exist, so index 30 gives 10 dots, not 134.
TEST(SampleRender, DotsPerTickFollowDisplayMax) {
    struct Case {
        int displayMax;
        int wraps;
        std::size_t index;
        std::size_t dots;
    } cases[] = {
        {400, 1, 300, 134},  // byte counter 0, 3, ... 399
        {960, 1, 300, 320},
        {3, 1, 300, 1},
        {0, 1, 300, 0},
        {400, 1, 960, 134},  // wrapped with the write index at the end: oldest is byte 0
        {400, 0, 30, 10},    // before the first wrap only what was written
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "max " << c.displayMax << " wraps " << c.wraps << " index " << c.index);
        SampleSnapshot s = gridRing(c.wraps, c.index);
        s.displayMax = c.displayMax;
        const auto offsets = qlink::liveSampleOffsets(s);
        ASSERT_EQ(offsets.size(), c.dots);
        if (!offsets.empty()) {
            // The oldest byte is the write index once the ring has wrapped, except an index at the
            // ring's end, which means byte 0; before a wrap it is byte 0.
            EXPECT_EQ(offsets.front(), c.wraps >= 1 && c.index < 960 ? c.index : 0u);
        }
        // Grid samples never share a pixel, so the lit count must equal the number of offsets.
        EXPECT_EQ(litRingSamples(qlink::renderSamples(s, {}), s), static_cast<int>(c.dots));
    }
}

// Offsets step by 3: bytes 900 to 957 fill the first 20 of the 40, then the walk goes on from byte
// 0.
TEST(SampleRender, LiveWalkStartsAtTheOldestAndWrapsAtTheRingEnd) {
    SampleSnapshot s = gridRing(3, 900);
    s.displayMax = 120;
    const auto offsets = qlink::liveSampleOffsets(s);
    ASSERT_EQ(offsets.size(), 40u);
    EXPECT_EQ(offsets[0], 900u);
    EXPECT_EQ(offsets[19], 957u);
    EXPECT_EQ(offsets[20], 0u);
}

// The first pen already sits one step of (255 - 100) / 30 = 5 above fadeStart; sample 10 at
// counter 30 takes the second pen, and sample 319 at counter 957, pen 31, would reach 260 and is
// held at 255.
TEST(SampleRender, FadeBrightensAlongTheWalkAndAccumulateDrawsFullGreen) {
    SampleSnapshot s = gridRing(1, 0);
    s.displayMax = 960;
    s.fadeStart = 100;
    s.fadeStep = 30;  // a new pen at byte counter 0, 30, 60 ...
    const QImage faded = qlink::renderSamples(s, {});
    const auto at = [&](const QImage& img, int k) {
        const auto i = static_cast<std::size_t>(3 * k);
        return img.pixel(qlink::dotPosition(s.ring[i], s.ring[i + 1], 1, 1, false));
    };
    EXPECT_EQ(at(faded, 0), qRgb(0, 105, 0));  // 100 + 155 / 30
    EXPECT_EQ(at(faded, 9), qRgb(0, 105, 0));
    EXPECT_EQ(at(faded, 10), qRgb(0, 110, 0));
    EXPECT_EQ(at(faded, 319), qRgb(0, 255, 0));  // capped

    // Accumulate keeps the previous picture under the new dots and draws them full green, not
    // faded.
    s.accumulate = true;
    QImage previous(256, 280, QImage::Format_RGB32);
    previous.fill(kBlack);
    previous.setPixel(200, 200, kFullGreen);  // an earlier dot
    const QImage kept = qlink::renderSamples(s, previous);
    EXPECT_EQ(at(kept, 0), kFullGreen);
    EXPECT_EQ(kept.pixel(200, 200), kFullGreen);
    s.accumulate = false;
    // Without accumulate the earlier dot, which is off the grid, is cleared.
    EXPECT_EQ(qlink::renderSamples(s, previous).pixel(200, 200), kBlack);
}

// A run of 0 gives four panels: the frame reaches both corners of the 512 square, and each
// recorded sample lands in its own port's panel.
TEST(SampleRender, FrameLampsAndRecordedSamples) {
    SampleSnapshot s;
    s.samePortRun = 0;
    s.mode = 2;
    s.recorded = {{128, 128, 1}, {128, 128, 3}};
    s.lampsOn = {true, false, true, false};
    const QImage img = qlink::renderSamples(s, {});
    EXPECT_EQ(img.pixel(0, 0), kFullGreen);      // frame
    EXPECT_EQ(img.pixel(511, 511), kFullGreen);
    EXPECT_EQ(img.pixel(128, 128), kFullGreen);  // port 1
    EXPECT_EQ(img.pixel(384, 384), kFullGreen);  // port 3
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QRect r = qlink::lampRect(i, true);
        // Every lamp's top is 519, within the 24 rows below the 512-pixel panels.
        EXPECT_EQ(r.top(), 263 + 256);
        const QRgb centre = img.pixel(r.center());
        // The inside is filled only for a lamp that is on; the outline, checked at the left edge,
        // is drawn either way.
        EXPECT_EQ(centre, s.lampsOn[static_cast<std::size_t>(i)] ? qlink::lampColour(i) : kBlack);
        EXPECT_EQ(img.pixel(r.left(), r.center().y()), qlink::lampColour(i));  // outline
    }
}

}  // namespace
