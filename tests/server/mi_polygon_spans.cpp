// The polygon scan straight into spans against the general routine (the
// scan into a Coverage): random polygons that cross themselves, share
// edges and run far past the window, in either coordinate mode, under
// both fill rules, clipped by several rectangles, drawn with xor so that
// a pixel drawn twice shows.  EM8_SEED=n reruns one case.
#include <gtest/gtest.h>

#include <random>

#include "server/mi/polygon_spans.h"
#include "support/seeds.h"
#include "support/shape_model.h"

namespace em8::test {
namespace {

class PolygonSpans : public DrawingFixture {
protected:
    // Draws the polygon both ways on a fresh window; the pixels of each.
    std::pair<std::vector<uint8_t>, std::vector<uint8_t>> bothWays(
        const std::vector<DDXPointRec> &pts, int mode) {
        std::pair<std::vector<uint8_t>, std::vector<uint8_t>> got;
        paintWindow(kPaper);
        EXPECT_TRUE(draw::fillPolygonDirect(draw(), gc, mode, int(pts.size()), pts.data()));
        got.first = windowPixels();
        paintWindow(kPaper);
        draw::fillPolygonReference(draw(), gc, mode, int(pts.size()), pts.data());
        got.second = windowPixels();
        return got;
    }
    void rule(int fillRule) {
        server::GCValues v;
        v.fillRule = fillRule;
        v.function = GXxor;
        change(GCFillRule | GCFunction, v);
    }
};

// In request coordinates (CoordModeOrigin) and as offsets from the point
// before (CoordModePrevious).
std::vector<DDXPointRec> inMode(const std::vector<DDXPointRec> &poly, int mode) {
    std::vector<DDXPointRec> out = poly;
    if (mode == CoordModePrevious)
        for (size_t i = poly.size() - 1; i > 0; --i)
            out[i] = {int16_t(poly[i].x - poly[i - 1].x), int16_t(poly[i].y - poly[i - 1].y)};
    return out;
}

TEST_F(PolygonSpans, RandomPolygonsDrawAsTheGeneralRoutine) {
    SeedPlan plan = seedPlan(300);
    for (uint32_t seed : plan.seeds) {
        std::mt19937 rng(seed);
        // Few vertices (rows sort their crossings), hundreds (rows count
        // them per column, edges counted into rows), or vertices on a
        // coarse grid so that edges coincide and meet at pixel centres.
        const int kind = int(rng() % 3);
        const size_t n = kind == 1 ? 200 + rng() % 400 : 3 + rng() % 12;
        const int spread = kind == 2 ? 8 : 1;
        std::vector<DDXPointRec> poly(n);
        for (DDXPointRec &p : poly)
            p = {int16_t((int(rng() % 260) - 50) / spread * spread),
                 int16_t((int(rng() % 220) - 50) / spread * spread)};
        rule(rng() % 2 ? WindingRule : EvenOddRule);
        std::vector<xRectangle> clip;
        for (int k = int(rng() % 4); k > 0; --k)
            clip.push_back({int16_t(rng() % kWinW), int16_t(rng() % kWinH),
                            uint16_t(1 + rng() % kWinW), uint16_t(1 + rng() % kWinH)});
        if (!clip.empty()) clipTo(clip);
        const int mode = int(rng() % 2);
        auto [direct, reference] = bothWays(inMode(poly, mode), mode);
        ASSERT_EQ(direct, reference) << "seed " << seed << " kind " << kind;
        if (!clip.empty()) clipTo({{0, 0, uint16_t(kWinW), uint16_t(kWinH)}});
    }
}

TEST_F(PolygonSpans, ShapesOfEveryKindDrawAsTheGeneralRoutine) {
    struct Case {
        const char *name;
        std::vector<DDXPointRec> points;
    };
    const std::vector<Case> cases = {
        {"triangle", {{10, 10}, {60, 35}, {25, 90}}},
        {"square traced twice", {{20, 20}, {80, 20}, {80, 80}, {20, 80}, {20, 20}, {80, 20},
                                 {80, 80}, {20, 80}}},
        {"two squares joined by a shared edge", {{10, 10}, {50, 10}, {50, 50}, {90, 50}, {90, 90},
                                                 {50, 90}, {50, 50}, {10, 50}}},
        {"bow tie", {{10, 10}, {100, 90}, {100, 10}, {10, 90}}},
        {"five-point star", {{80, 5}, {105, 95}, {30, 40}, {130, 40}, {55, 95}}},
        {"horizontal and vertical edges only", {{5, 5}, {150, 5}, {150, 100}, {5, 100}}},
        {"sliver", {{0, 0}, {159, 1}, {0, 2}}},
        {"far past every side", {{-30000, -30000}, {30000, -29000}, {100, 30000}}},
        {"edges through pixel centres at a 3-4-5 slope", {{0, 0}, {30, 40}, {60, 0}, {30, 80}}},
        {"wholly left of the window", {{-500, 10}, {-300, 20}, {-400, 90}}},
    };
    for (int fillRule : {EvenOddRule, WindingRule})
        for (int mode : {CoordModeOrigin, CoordModePrevious})
            for (const Case &c : cases) {
                rule(fillRule);
                auto [direct, reference] = bothWays(inMode(c.points, mode), mode);
                ASSERT_EQ(direct, reference) << c.name << " rule " << fillRule << " mode " << mode;
            }
}

TEST_F(PolygonSpans, VerticesTooFarForIntegersAreLeftToTheGeneralRoutine) {
    // CoordModePrevious walks 2^25 away and back.
    std::vector<DDXPointRec> pts{{10, 10}};
    for (int i = 0; i < 1100; ++i) pts.push_back({30000, 1});
    for (int i = 0; i < 1100; ++i) pts.push_back({-30000, 1});
    paintWindow(kPaper);
    EXPECT_FALSE(draw::fillPolygonDirect(draw(), gc, CoordModePrevious, int(pts.size()), pts.data()));
    EXPECT_EQ(pixelsEqual(kInk).count(), 0);
}

}  // namespace
}  // namespace em8::test
