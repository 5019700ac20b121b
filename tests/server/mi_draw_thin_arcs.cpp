// Thin arcs drawn the fast ways (straight into the frame buffer, or handed
// to FillSpans: whole ellipses row by row from their quarter, partial ones
// as runs of their chain, dashes pixel by pixel) against the general
// routine, which collects the same chain in a Coverage or dashes it as a
// thin path: random arcs of every size, sweeps past a full turn and
// negative, solid and dashed (some going on from the arc before), under
// functions that show overlaps, clipped and not.  EM8_SEED=n reruns one
// case.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "mi/span_batch.h"
#include "support/seeds.h"
#include "support/shape_model.h"

namespace em8::test {
namespace {

class ThinArcs : public DrawingFixture {
protected:
    void TearDown() override {
        draw::shapePath() = draw::ShapePath::fast;
        DrawingFixture::TearDown();
    }
    // Out of line: inlined, gcc 12 misreads the dash list as uninitialised.
    [[gnu::noinline]] void style(int function, int lineStyle, int cap) {
        server::GCValues v;
        v.function = function;
        v.lineStyle = lineStyle;
        v.capStyle = cap;
        v.background = kBack;
        v.dashes = {3, 1, 2};
        v.dashOffset = 1;
        change(GCFunction | GCLineStyle | GCCapStyle | GCBackground | GCDashList | GCDashOffset, v);
    }
    std::vector<uint8_t> drawnBy(draw::ShapePath path, const std::vector<xArc> &arcs) {
        draw::shapePath() = path;
        paintWindow(kPaper);
        gc->ops->PolyArc(draw(), gc, int(arcs.size()), const_cast<xArc *>(arcs.data()));
        std::vector<uint8_t> out;
        for (int y = 0; y < kWinH; ++y)
            for (int x = 0; x < kWinW; ++x) out.push_back(pixel(x, y));
        return out;
    }
};

TEST_F(ThinArcs, FastRoutineDrawsWhatTheGeneralOneDraws) {
    SeedPlan plan = seedPlan(120);
    for (uint32_t seed : plan.seeds) {
        std::mt19937 rng(seed);
        std::vector<xArc> arcs(1 + rng() % 3);
        for (xArc &a : arcs) {
            bool tiny = rng() % 3 == 0;
            a.x = int16_t(int(rng() % 180) - 30);
            a.y = int16_t(int(rng() % 140) - 30);
            a.width = uint16_t(tiny ? rng() % 6 : rng() % 150);
            a.height = uint16_t(tiny ? rng() % 6 : rng() % 120);
            a.angle1 = int16_t(int(rng() % (720 * 64)) - 360 * 64);
            a.angle2 = int16_t(rng() % 2 ? 360 * 64 : int(rng() % (800 * 64)) - 400 * 64);
        }
        // Arcs that go on from where the one before ended carry the dashes.
        for (std::size_t i = 1; i < arcs.size(); ++i)
            if (seed % 5 < 2) {
                xArc &a = arcs[i];
                const xArc &b = arcs[i - 1];
                a.x = b.x, a.y = b.y, a.width = b.width, a.height = b.height;
                a.angle1 = int16_t((b.angle1 + b.angle2) % (360 * 64));
            }
        style(std::array{GXcopy, GXxor, GXor, GXinvert}[seed % 4],
              std::array{LineSolid, LineOnOffDash, LineDoubleDash}[seed / 4 % 3],
              seed % 7 == 0 ? CapNotLast : CapButt);
        if (seed % 3 == 0) clipTo({{10, 5, 60, 40}, {80, 50, 70, 60}});
        std::vector<uint8_t> fast = drawnBy(draw::ShapePath::fast, arcs);
        std::vector<uint8_t> general = drawnBy(draw::ShapePath::reference, arcs);
        ASSERT_EQ(fast, general) << "seed " << seed << ": first arc " << arcs[0].x << "," << arcs[0].y << " "
                                 << arcs[0].width << "x" << arcs[0].height << " " << arcs[0].angle1 << " "
                                 << arcs[0].angle2;
        if (seed % 3 == 0) clipTo({{0, 0, kWinW, kWinH}});
    }
    EXPECT_EQ(strayPixels(), 0);
}

}  // namespace
}  // namespace em8::test
