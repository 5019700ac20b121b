// Thin lines, thin dashes, points, segments and rectangle outlines against
// the per-pixel models of support/shape_model.  EM8_SEED=n reruns one case.
#include <gtest/gtest.h>

#include <random>

#include "support/seeds.h"
#include "support/shape_model.h"

namespace em8::test {
namespace {

// Compares thin lines, points and outlines drawn through the GC's ops with masks computed by
// separate models such as bresenham and zeroPolylineModel. A test sets up the GC, draws, and
// requires the pixels equal to kInk to match the model's mask. Loops repaint the window with
// kPaper on each pass, so that ink from the pass before is not counted. The GC keeps its settings
// between draws, so a loop that varies the cap or the dashes sets them again each time.
class ThinLines : public DrawingFixture {
protected:
    // Points are narrowed to 16 bits for the request, so absolute values, or the steps in relative
    // mode, must lie within -32768 to 32767.
    void polyline(const std::vector<Pt> &path, int mode = CoordModeOrigin) {
        std::vector<DDXPointRec> pts;
        for (Pt p : path) pts.push_back({int16_t(p.x), int16_t(p.y)});
        gc->ops->Polylines(draw(), gc, mode, int(pts.size()), pts.data());
    }
    // Gives 2 to maxPoints points, up to spill pixels beyond the window on any side. The braces
    // evaluate x before y, so numbers leave rng in a fixed order and a seed repeats its path.
    std::vector<Pt> randomPath(std::mt19937 &rng, int maxPoints, int spill) {
        std::uniform_int_distribution<int> n(2, maxPoints);
        std::uniform_int_distribution<int> x(-spill, kWinW + spill), y(-spill, kWinH + spill);
        std::vector<Pt> path(size_t(n(rng)));
        for (Pt &p : path) p = {x(rng), y(rng)};
        return path;
    }
};

TEST_F(ThinLines, TiesStepTowardsTheEndPoint) {
    // Where the true line passes midway between two pixels the line steps
    // as soon as it may, so the same line drawn the other way round picks
    // the other pixel (as on a real server).
    struct Case {
        Pt a, b;
        std::vector<Pt> pixels;  // from a to b
    };
    // In the first row the true y at x = 11 is 10.5, and the line has already stepped from 10 to
    // 11. The second row is the same line reversed: it comes down from 11 and takes 10 there.
    const std::vector<Case> cases = {
        {{10, 10}, {14, 12}, {{10, 10}, {11, 11}, {12, 11}, {13, 12}, {14, 12}}},
        {{14, 12}, {10, 10}, {{14, 12}, {13, 11}, {12, 11}, {11, 10}, {10, 10}}},
        {{10, 12}, {14, 10}, {{10, 12}, {11, 11}, {12, 11}, {13, 10}, {14, 10}}},
        {{20, 20}, {22, 24}, {{20, 20}, {21, 21}, {21, 22}, {22, 23}, {22, 24}}},
        {{22, 24}, {20, 20}, {{22, 24}, {21, 23}, {21, 22}, {20, 21}, {20, 20}}},
        {{5, 5}, {5, 5}, {{5, 5}}},
        {{3, 7}, {6, 4}, {{3, 7}, {4, 6}, {5, 5}, {6, 4}}},
    };
    for (const Case &c : cases) {
        paintWindow(kPaper);
        PixelMask want(kWinW, kWinH);
        for (Pt p : c.pixels) want.set(p.x, p.y);
        // The model agrees with the table, pixel by pixel and in order.
        std::vector<Pt> model = bresenham(c.a, c.b);
        // Has to stop the test on a mismatch, as the loop below uses the model's length to index
        // both lists.
        ASSERT_EQ(model.size(), c.pixels.size());
        for (size_t k = 0; k < model.size(); ++k) {
            EXPECT_EQ(model[k].x, c.pixels[k].x) << k;
            EXPECT_EQ(model[k].y, c.pixels[k].y) << k;
        }
        polyline({c.a, c.b});
        EXPECT_TRUE(sameMask(pixelsEqual(kInk), want))
            << c.a.x << "," << c.a.y << " - " << c.b.x << "," << c.b.y;
    }
}

TEST_F(ThinLines, RandomPolylinesMatchTheModel) {
    SeedPlan plan = seedPlan(150);
    for (uint32_t seed : plan.seeds) {
        std::mt19937 rng(seed);
        std::vector<Pt> path = randomPath(rng, 6, 40);
        // Taken from rng after the path, so the seed fixes the cap too. CapButt is set explicitly
        // because the GC would otherwise keep CapNotLast from an earlier seed.
        bool notLast = rng() % 2;
        server::GCValues v;
        v.capStyle = notLast ? CapNotLast : CapButt;
        change(GCCapStyle, v);
        paintWindow(kPaper);
        polyline(path);
        PixelMask want = zeroPolylineModel(kWinW, kWinH, path, notLast);
        if (plan.verbose) std::cout << want.ascii();
        ASSERT_TRUE(sameMask(pixelsEqual(kInk), want)) << "seed " << seed;
        ASSERT_EQ(strayPixels(), 0) << "seed " << seed;
    }
}

TEST_F(ThinLines, XorPolylineCancelsWhereItCrossesItself) {
    // Crossing segments, a zero-length segment, a closed path and a path
    // that runs back over itself: thin lines draw a pixel as often as they
    // pass over it, so under xor the crossings cancel; joints, and the
    // start of a closed path, are drawn once.
    const std::vector<std::vector<Pt>> paths = {
        {{10, 10}, {60, 40}, {60, 40}, {10, 40}, {60, 10}},
        {{20, 20}, {80, 20}, {80, 70}, {20, 70}, {20, 20}},
        {{5, 50}, {100, 55}, {30, 52}},
    };
    server::GCValues v;
    v.function = GXxor;
    change(GCFunction, v);
    for (const auto &path : paths) {
        paintWindow(kPaper);
        polyline(path);
        EXPECT_TRUE(sameMask(pixelsEqual(kInk), zeroPolylineXorModel(kWinW, kWinH, path, false)));
    }
}

TEST_F(ThinLines, RelativeCoordinatesDrawTheSameAsAbsolute) {
    std::vector<Pt> abs = {{12, 30}, {70, 5}, {150, 90}, {3, 110}};
    // The first point stays absolute and the rest become steps: (12, 30), (58, -25), (80, 85),
    // (-147, 20).
    std::vector<Pt> rel = {abs[0]};
    for (size_t i = 1; i < abs.size(); ++i)
        rel.push_back({abs[i].x - abs[i - 1].x, abs[i].y - abs[i - 1].y});
    polyline(rel, CoordModePrevious);
    EXPECT_TRUE(sameMask(pixelsEqual(kInk), zeroPolylineModel(kWinW, kWinH, abs, false)));
}

TEST_F(ThinLines, FarEndPointsAndSeveralClipBoxes) {
    const std::vector<xRectangle> clip = {{0, 0, 40, 30}, {50, 10, 60, 100}, {120, 90, 40, 30}};
    clipTo(clip);
    SeedPlan plan = seedPlan(60);
    for (uint32_t seed : plan.seeds) {
        std::mt19937 rng(seed);
        std::vector<Pt> path = randomPath(rng, 4, 200);
        // The first segment spans 64000 by 62500, more than a signed 16-bit difference holds, and
        // misses the window: at x = 0 it is at y = 250. The second comes back to (80, 60), inside
        // the middle clip box.
        if (seed % 4 == 0) path = {{-32000, -31000}, {32000, 31500}, {80, 60}};
        paintWindow(kPaper);
        polyline(path);
        PixelMask want = zeroPolylineModel(kWinW, kWinH, path, false);
        // The model draws unclipped and is masked afterwards, so clipping may hide pixels but not
        // move them: a line entering a box partway must step just as the full line does.
        want &= clipMask(clip);
        ASSERT_TRUE(sameMask(pixelsEqual(kInk), want)) << "seed " << seed;
        ASSERT_EQ(strayPixels(), 0);
    }
}

TEST_F(ThinLines, DashesFollowThePathInPixelSteps) {
    struct Case {
        int style;
        std::vector<uint8_t> dashes;
        int offset;
    };
    // An odd list repeats with on and off swapped: {3, 1, 2} is 3 on, 1 off, 2 on, 3 off, 1 on, 2
    // off, and offset 5 starts on the last pixel of the 2 on. For {7, 3, 1, 2}, 100 mod 13 = 9
    // starts on the last pixel of the 3 off.
    const std::vector<Case> cases = {
        {LineOnOffDash, {4, 4}, 0}, {LineOnOffDash, {3, 1, 2}, 5},      {LineDoubleDash, {5, 2}, 3},
        {LineDoubleDash, {1}, 0},   {LineOnOffDash, {7, 3, 1, 2}, 100},
    };
    SeedPlan plan = seedPlan(20);
    for (const Case &c : cases)
        for (uint32_t seed : plan.seeds) {
            std::mt19937 rng(seed);
            std::vector<Pt> path = randomPath(rng, 5, 10);
            server::GCValues v;
            v.lineStyle = c.style;
            v.dashes = c.dashes;
            v.dashOffset = c.offset;
            change(GCLineStyle | GCDashList | GCDashOffset, v);
            paintWindow(kPaper);
            polyline(path);
            std::vector<int> list(c.dashes.begin(), c.dashes.end());
            DashMasks want = zeroDashModel(kWinW, kWinH, path, false, list, c.offset,
                                           c.style == LineDoubleDash);
            ASSERT_TRUE(sameMask(pixelsEqual(kInk), want.on)) << "seed " << seed;
            // Double dashes fill the gaps with the background pixel, while on-off dashes must
            // leave them untouched, so there no kBack may appear.
            if (c.style == LineDoubleDash)
                ASSERT_TRUE(sameMask(pixelsEqual(kBack), want.off)) << "seed " << seed;
            else
                ASSERT_EQ(pixelsEqual(kBack).count(), 0);
        }
}

TEST_F(ThinLines, PointsInBothCoordinateModes) {
    // (-5, 20) lies outside the window but must still serve as the base for the next relative
    // point: -5 + 164 = 159.
    std::vector<DDXPointRec> abs = {{3, 4}, {100, 50}, {-5, 20}, {159, 119}, {160, 0}};
    std::vector<DDXPointRec> rel = {abs[0]};
    for (size_t i = 1; i < abs.size(); ++i)
        rel.push_back({int16_t(abs[i].x - abs[i - 1].x), int16_t(abs[i].y - abs[i - 1].y)});
    PixelMask want(kWinW, kWinH);
    for (auto p : abs) want.set(p.x, p.y);
    for (int mode : {CoordModeOrigin, CoordModePrevious}) {
        paintWindow(kPaper);
        auto &pts = mode == CoordModeOrigin ? abs : rel;
        gc->ops->PolyPoint(draw(), gc, mode, int(pts.size()), pts.data());
        EXPECT_TRUE(sameMask(pixelsEqual(kInk), want)) << "mode " << mode;
        EXPECT_EQ(strayPixels(), 0);
    }
}

TEST_F(ThinLines, SegmentsAreSeparateLines) {
    // Under GXxor the shared end point of two segments is drawn twice and
    // so cleared: each segment is a line of its own, both ends included.
    server::GCValues v;
    v.function = GXxor;
    change(GCFunction, v);
    std::vector<xSegment> segs = {{10, 10, 50, 30}, {50, 30, 90, 10}, {5, 100, 150, 60}};
    gc->ops->PolySegment(draw(), gc, int(segs.size()), segs.data());
    PixelMask want(kWinW, kWinH);
    for (const xSegment &s : segs)
        for (Pt p : bresenham({s.x1, s.y1}, {s.x2, s.y2})) want.set(p.x, p.y, !want.get(p.x, p.y));
    EXPECT_TRUE(sameMask(pixelsEqual(kInk), want));
    EXPECT_FALSE(pixelsEqual(kInk).get(50, 30));
}

TEST_F(ThinLines, RectangleOutlinesDrawEachPixelOnce) {
    server::GCValues v;
    v.function = GXxor;
    change(GCFunction, v);
    // An outline spans width + 1 by height + 1 pixels: 0 by 12 is a column of 13, 9 by 0 a row of
    // 10, and 0 by 0 a single pixel.
    std::vector<xRectangle> rects = {
        {10, 10, 30, 20}, {60, 5, 0, 12}, {80, 40, 9, 0}, {100, 100, 0, 0}, {-10, 90, 200, 40}};
    gc->ops->PolyRectangle(draw(), gc, int(rects.size()), rects.data());
    PixelMask want(kWinW, kWinH);
    for (const xRectangle &r : rects) {
        // Corners, and the coinciding sides of a flat rectangle, are set more than once, so each
        // outline is collected here first and then toggled into want a single time.
        PixelMask one(kWinW, kWinH);
        for (long x = r.x; x <= r.x + r.width; ++x) one.set(x, r.y), one.set(x, r.y + r.height);
        for (long y = r.y; y <= r.y + r.height; ++y) one.set(r.x, y), one.set(r.x + r.width, y);
        for (int y = 0; y < kWinH; ++y)
            for (int x = 0; x < kWinW; ++x)
                if (one.get(x, y)) want.set(x, y, !want.get(x, y));
    }
    EXPECT_TRUE(sameMask(pixelsEqual(kInk), want));
    EXPECT_EQ(strayPixels(), 0);
}

TEST_F(ThinLines, EmptyAndDegenerateRequestsDrawNothingOutside) {
    DDXPointRec one[1] = {{5, 5}};
    gc->ops->Polylines(draw(), gc, CoordModeOrigin, 0, one);
    gc->ops->Polylines(draw(), gc, CoordModeOrigin, 1, one);
    gc->ops->PolyPoint(draw(), gc, CoordModeOrigin, 0, one);
    // With a count of 0 the list must not be read, as the pointer is null.
    gc->ops->PolySegment(draw(), gc, 0, nullptr);
    gc->ops->PolyRectangle(draw(), gc, 0, nullptr);
    EXPECT_EQ(pixelsEqual(kInk).count(), 0);
    // A zero-length line is its one pixel, unless the cap leaves the last
    // point out.
    DDXPointRec same[2] = {{40, 40}, {40, 40}};
    gc->ops->Polylines(draw(), gc, CoordModeOrigin, 2, same);
    EXPECT_EQ(pixelsEqual(kInk).count(), 1);
    EXPECT_EQ(pixel(40, 40), kInk);
    // Removes the pixel drawn above, so that the count of 0 below speaks for CapNotLast alone.
    paintWindow(kPaper);
    server::GCValues v;
    v.capStyle = CapNotLast;
    change(GCCapStyle, v);
    gc->ops->Polylines(draw(), gc, CoordModeOrigin, 2, same);
    EXPECT_EQ(pixelsEqual(kInk).count(), 0);
    EXPECT_EQ(strayPixels(), 0);
}

}  // namespace
}  // namespace em8::test
