// Regions: the shape invariants the module relies on, and the band and
// span-clipping queries checked against a per-pixel model on random regions.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <ostream>
#include <random>
#include <vector>

#include "host/services.h"
#include "support/seeds.h"

static bool operator==(const BoxRec &a, const BoxRec &b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}
static void PrintTo(const BoxRec &b, std::ostream *os) {
    *os << "[" << b.x1 << "," << b.y1 << " - " << b.x2 << "," << b.y2 << ")";
}

namespace {

std::vector<BoxRec> boxesOf(RegionPtr reg) {
    return {REGION_RECTS(reg), REGION_RECTS(reg) + REGION_NUM_RECTS(reg)};
}

bool isEmptyShape(RegionPtr reg) {
    return reg->data == &miEmptyData && reg->data->numRects == 0;
}

TEST(RegionShape, OneBoxHasNullDataAndEmptyUsesTheSharedDatum) {
    EXPECT_EQ(miEmptyData.size, 0);
    EXPECT_EQ(miEmptyData.numRects, 0);

    xRectangle one[] = {{2, 3, 10, 5}, {40, 40, 0, 9}, {50, 50, 7, 0}};  // two are empty
    RegionPtr a = miRectsToRegion(3, one, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->data, nullptr);
    EXPECT_EQ(REGION_NUM_RECTS(a), 1);
    EXPECT_EQ(a->extents.x1, 2);
    EXPECT_EQ(a->extents.y1, 3);
    EXPECT_EQ(a->extents.x2, 12);
    EXPECT_EQ(a->extents.y2, 8);

    RegionPtr none = miRectsToRegion(0, nullptr, 0);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(isEmptyShape(none));
    EXPECT_FALSE(miRegionNotEmpty(none));

    // Two boxes whose intersection is one box, and two that are disjoint.
    xRectangle two[] = {{0, 0, 4, 4}, {20, 0, 4, 4}};
    RegionPtr b = miRectsToRegion(2, two, 0);
    ASSERT_NE(b->data, nullptr);
    EXPECT_EQ(b->data->numRects, 2);
    RegionRec result;
    miRegionInit(&result, nullptr, 0);
    EXPECT_TRUE(isEmptyShape(&result));
    miIntersect(&result, a, b);  // a touches only the first box of b
    EXPECT_EQ(result.data, nullptr);
    EXPECT_EQ(boxesOf(&result), (std::vector<BoxRec>{{2, 3, 4, 4}}));

    xRectangle far[] = {{100, 100, 5, 5}};
    RegionPtr c = miRectsToRegion(1, far, 0);
    miIntersect(&result, &result, c);  // result may be an input
    EXPECT_TRUE(isEmptyShape(&result));

    // Moved wholly outside the 16-bit range, a region becomes empty.
    miTranslateRegion(b, 40000, 0);
    EXPECT_TRUE(isEmptyShape(b));
    miTranslateRegion(c, -7, 3);
    EXPECT_EQ(boxesOf(c), (std::vector<BoxRec>{{93, 103, 98, 108}}));

    miRegionUninit(&result);  // must not free the shared datum
    miRegionDestroy(a);
    miRegionDestroy(b);
    miRegionDestroy(c);
    miRegionDestroy(none);
    EXPECT_EQ(miEmptyData.size, 0);
    EXPECT_EQ(miEmptyData.numRects, 0);
}

TEST(RegionShape, RectanglesReachingPastSixteenBitsAreClamped) {
    xRectangle wide[] = {{32000, -32768, 60000, 65535}};
    RegionPtr r = miRectsToRegion(1, wide, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(boxesOf(r), (std::vector<BoxRec>{{32000, -32768, 32767, 32767}}));
    miRegionDestroy(r);
}

TEST(RegionShape, DataOfManyBoxesCanBeReleasedWithXfree) {
    // The module frees region data it was handed with Xfree when size != 0.
    xRectangle rects[] = {{0, 0, 2, 2}, {5, 0, 2, 2}, {0, 5, 2, 2}};
    RegionPtr r = miRectsToRegion(3, rects, 0);
    ASSERT_NE(r->data, nullptr);
    ASSERT_GT(r->data->size, 0);
    RegionRec onStack = *r;
    r->data = nullptr;
    miRegionDestroy(r);
    Xfree(onStack.data);
}

// A per-pixel picture of a region on a small grid.
struct Grid {
    static constexpr int W = 48, H = 40;
    std::vector<uint8_t> in = std::vector<uint8_t>(W * H, 0);
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < W && y < H && in[y * W + x]; }
};

Grid modelOf(const std::vector<xRectangle> &rects) {
    Grid g;
    for (const auto &r : rects)
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                if (x >= 0 && y >= 0 && x < Grid::W && y < Grid::H) g.in[y * Grid::W + x] = 1;
    return g;
}

// Runs of set pixels on the busiest row: the boxes of the widest band of a
// region kept with maximal horizontal merging.
int modelMaxBand(const Grid &g) {
    int best = 0;
    for (int y = 0; y < Grid::H; ++y) {
        int runs = 0;
        for (int x = 0; x < Grid::W; ++x) runs += g.at(x, y) && !g.at(x - 1, y);
        best = std::max(best, runs);
    }
    return best;
}

TEST(RegionRandom, ClipSpansAndMaxBandMatchThePixelModel) {
    const auto plan = em8::test::seedPlan(300);
    for (uint32_t seed : plan.seeds) {
        SCOPED_TRACE("EM8_SEED=" + std::to_string(seed));
        std::mt19937 rng(seed);
        auto pick = [&rng](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(rng);
        };

        std::vector<xRectangle> rects(static_cast<std::size_t>(pick(0, 8)));
        for (auto &r : rects) {  // inside the grid, so the model sees every pixel
            const int x = pick(0, Grid::W - 1), y = pick(0, Grid::H - 1);
            r = xRectangle{static_cast<int16_t>(x), static_cast<int16_t>(y),
                           static_cast<uint16_t>(pick(0, std::min(20, Grid::W - x))),
                           static_cast<uint16_t>(pick(0, std::min(12, Grid::H - y)))};
        }
        if (plan.verbose) {
            for (const auto &r : rects)
                std::printf("rect (%d,%d) %ux%u\n", r.x, r.y, unsigned{r.width},
                            unsigned{r.height});
        }
        const Grid model = modelOf(rects);
        RegionPtr reg = miRectsToRegion(static_cast<int>(rects.size()), rects.data(), 0);
        ASSERT_NE(reg, nullptr);

        // The region holds exactly the model's pixels.
        Grid fromRegion;
        for (const BoxRec &b : boxesOf(reg))
            for (int y = b.y1; y < b.y2; ++y)
                for (int x = b.x1; x < b.x2; ++x) fromRegion.in[y * Grid::W + x] = 1;
        ASSERT_EQ(fromRegion.in, model.in);
        if (REGION_NUM_RECTS(reg) == 1) {
            EXPECT_EQ(reg->data, nullptr);
        }
        if (!miRegionNotEmpty(reg)) {
            EXPECT_TRUE(isEmptyShape(reg));
        }

        const int maxBand = miFindMaxBand(reg);
        EXPECT_EQ(maxBand, modelMaxBand(model));

        const int n = pick(0, 12);
        std::vector<DDXPointRec> pts(static_cast<std::size_t>(n));
        std::vector<int> widths(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            pts[i] = DDXPointRec{static_cast<int16_t>(pick(-10, Grid::W + 4)),
                                 static_cast<int16_t>(pick(-3, Grid::H + 2))};
            widths[i] = pick(-3, 40);
            if (plan.verbose) std::printf("span (%d,%d) width %d\n", pts[i].x, pts[i].y, widths[i]);
        }
        // Guards after the bound catch writes past n × maxBand.
        const std::size_t bound = static_cast<std::size_t>(n) * static_cast<std::size_t>(maxBand);
        std::vector<DDXPointRec> outPts(bound + 4, DDXPointRec{-999, -999});
        std::vector<int> outWidths(bound + 4, -999);
        const int got =
            miClipSpans(reg, pts.data(), widths.data(), n, outPts.data(), outWidths.data(), 0);
        ASSERT_GE(got, 0);
        ASSERT_LE(static_cast<std::size_t>(got), bound);
        for (std::size_t k = bound; k < outPts.size(); ++k) {
            EXPECT_EQ(outPts[k].x, -999);
            EXPECT_EQ(outWidths[k], -999);
        }

        // Every input pixel inside the region is covered exactly once, and
        // nothing outside the input or the region is.
        Grid want, covered;
        std::vector<int> hits(Grid::W * Grid::H, 0);
        for (int i = 0; i < n; ++i)
            for (int x = pts[i].x; x < pts[i].x + widths[i]; ++x)
                if (model.at(x, pts[i].y)) want.in[pts[i].y * Grid::W + x] += 1;
        for (int k = 0; k < got; ++k) {
            if (plan.verbose)
                std::printf("piece %d: (%d,%d) width %d\n", k, outPts[k].x, outPts[k].y,
                            outWidths[k]);
            EXPECT_GT(outWidths[k], 0);
            for (int x = outPts[k].x; x < outPts[k].x + outWidths[k]; ++x) {
                ASSERT_TRUE(model.at(x, outPts[k].y)) << "piece " << k << " leaves the region";
                hits[outPts[k].y * Grid::W + x] += 1;
            }
        }
        for (int i = 0; i < Grid::W * Grid::H; ++i)
            ASSERT_EQ(hits[i], want.in[i]) << "pixel " << i % Grid::W << "," << i / Grid::W;
        miRegionDestroy(reg);
    }
}

TEST(RegionClipSpans, EdgeWidths) {
    xRectangle rects[] = {{0, 0, 10, 1}, {20, 0, 10, 1}, {0, 5, 30000, 1}};
    RegionPtr reg = miRectsToRegion(3, rects, 0);
    ASSERT_EQ(miFindMaxBand(reg), 2);
    struct Case {
        int x, y, width;
        std::vector<std::pair<int, int>> pieces;  // (x, width)
    } cases[] = {
        {0, 0, 0, {}},                            // zero width
        {0, 0, -5, {}},                           // negative width
        {-100, 0, INT_MAX, {{0, 10}, {20, 10}}},  // right end past every coordinate
        {9, 0, 12, {{9, 1}, {20, 1}}},            // one pixel of each box
        {10, 0, 10, {}},                          // exactly the gap
        {5, 3, 10, {}},                           // a row between bands
        {29990, 5, 100, {{29990, 10}}},
        {5, 1, 3, {}},  // just below the first band
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " width " << c.width);
        DDXPointRec pt{static_cast<int16_t>(c.x), static_cast<int16_t>(c.y)};
        int width = c.width;
        DDXPointRec outPts[2];
        int outWidths[2];
        const int got = miClipSpans(reg, &pt, &width, 1, outPts, outWidths, 1);
        std::vector<std::pair<int, int>> pieces;
        for (int k = 0; k < got; ++k) {
            EXPECT_EQ(outPts[k].y, c.y);
            pieces.emplace_back(outPts[k].x, outWidths[k]);
        }
        EXPECT_EQ(pieces, c.pieces);
    }
    RegionRec empty;
    miRegionInit(&empty, nullptr, 0);
    EXPECT_EQ(miFindMaxBand(&empty), 0);
    DDXPointRec pt{0, 0};
    int width = 10;
    EXPECT_EQ(miClipSpans(&empty, &pt, &width, 1, nullptr, nullptr, 1), 0);
    miRegionDestroy(reg);
}

}  // namespace
