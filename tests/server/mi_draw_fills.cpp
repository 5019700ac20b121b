// Filled polygons, filled arcs, wide and thin arcs against per-pixel
// models.  Polygons are exact (the crossing model is exact for integer
// vertices); filled arcs are exact except at pixels whose centre lies
// within 1e-7 of the outline; wide arcs must lie between the true outline
// shrunk and grown by 0.05 pixel (for lines thicker than the ellipse is
// curved: between the points within half the width of the curve, less and
// more 0.05); thin arcs must stay within a pixel of the curve and leave no
// gap.  EM8_SEED=n reruns one case.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "support/seeds.h"
#include "support/shape_model.h"

namespace em8::test {
namespace {

class Fills : public DrawingFixture {
protected:
    void arcMode(int mode) {
        server::GCValues v;
        v.arcMode = mode;
        change(GCArcMode, v);
    }
    [[gnu::noinline]] void lineWidth(int width, int cap) {
        server::GCValues v;
        v.lineWidth = width;
        v.capStyle = cap;
        change(GCLineWidth | GCCapStyle, v);
    }
    static xArc randomArc(std::mt19937 &rng) {
        xArc a;
        a.x = int16_t(int(rng() % 140) - 20);
        a.y = int16_t(int(rng() % 100) - 20);
        a.width = uint16_t(1 + rng() % 120);
        a.height = uint16_t(1 + rng() % 100);
        a.angle1 = int16_t(int(rng() % (720 * 64)) - 360 * 64);
        a.angle2 = int16_t(int(rng() % (800 * 64)) - 400 * 64);
        return a;
    }
};

TEST_F(Fills, RandomPolygonsMatchTheCrossingModel) {
    SeedPlan plan = seedPlan(200);
    for (uint32_t seed : plan.seeds) {
        std::mt19937 rng(seed);
        std::vector<Pt> poly(3 + rng() % 7);
        for (Pt &p : poly) p = {long(rng() % 200) - 20, long(rng() % 160) - 20};
        int rule = rng() % 2 ? WindingRule : EvenOddRule;
        int shape = int(rng() % 3);  // Complex, Nonconvex, Convex: a hint only
        int mode = int(rng() % 2);
        server::GCValues v;
        v.fillRule = rule;
        change(GCFillRule, v);
        std::vector<DDXPointRec> pts;
        for (size_t i = 0; i < poly.size(); ++i) {
            Pt p = poly[i];
            if (mode == CoordModePrevious && i > 0) p = {p.x - poly[i - 1].x, p.y - poly[i - 1].y};
            pts.push_back({int16_t(p.x), int16_t(p.y)});
        }
        paintWindow(kPaper);
        gc->ops->FillPolygon(draw(), gc, shape, mode, int(pts.size()), pts.data());
        PixelMask want(kWinW, kWinH);
        for (int y = 0; y < kWinH; ++y)
            for (int x = 0; x < kWinW; ++x)
                if (insidePolygon(poly, rule, x, y)) want.set(x, y);
        if (plan.verbose) std::cout << want.ascii();
        ASSERT_TRUE(sameMask(pixelsEqual(kInk), want)) << "seed " << seed << " rule " << rule;
        ASSERT_EQ(strayPixels(), 0);
    }
}

TEST_F(Fills, DegenerateAndHugePolygons) {
    std::vector<std::vector<DDXPointRec>> nothing = {{},
                                                     {{10, 10}},
                                                     {{10, 10}, {50, 50}},
                                                     {{10, 10}, {30, 30}, {50, 50}},
                                                     {{5, 5}, {5, 5}, {5, 5}}};
    for (auto &pts : nothing)
        gc->ops->FillPolygon(draw(), gc, Complex, CoordModeOrigin, int(pts.size()), pts.data());
    EXPECT_EQ(pixelsEqual(kInk).count(), 0);
    // Far beyond the 16-bit range once moved by the window's origin: the
    // window fills, nothing beyond it does.
    std::vector<DDXPointRec> huge = {
        {-32768, -32768}, {32767, -32768}, {32767, 32767}, {-32768, 32767}};
    gc->ops->FillPolygon(draw(), gc, Convex, CoordModeOrigin, 4, huge.data());
    EXPECT_EQ(pixelsEqual(kInk).count(), kWinW * kWinH);
    EXPECT_EQ(strayPixels(), 0);
}

TEST_F(Fills, FilledArcsMatchTheEllipseAndAngleModel) {
    SeedPlan plan = seedPlan(160);
    for (uint32_t seed : plan.seeds) {
        std::mt19937 rng(seed);
        xArc arc = randomArc(rng);
        int mode = seed % 2 ? ArcPieSlice : ArcChord;
        arcMode(mode);
        paintWindow(kPaper);
        gc->ops->PolyFillArc(draw(), gc, 1, &arc);
        double cx = arc.x + arc.width / 2.0, cy = arc.y + arc.height / 2.0;
        double rx = arc.width / 2.0, ry = arc.height / 2.0;
        double a1 = arc.angle1 / 64.0 * M_PI / 180, a2 = a1 + arc.angle2 / 64.0 * M_PI / 180;
        // The chord's end points, and the side of it the arc lies on.
        double px = cx + rx * std::cos(a1), py = cy - ry * std::sin(a1);
        double qx = cx + rx * std::cos(a2), qy = cy - ry * std::sin(a2);
        double mid = (a1 + a2) / 2;
        auto side = [&](double x, double y) { return (qx - px) * (y - py) - (qy - py) * (x - px); };
        double arcSide = side(cx + rx * std::cos(mid), cy - ry * std::sin(mid));
        bool full = std::abs(arc.angle2) >= 360 * 64;
        // A slice wholly above the centre (from over 0 to under 180
        // degrees) leaves out the row just above a centre half-way between
        // rows, as the real server draws it.
        int from = arc.angle2 < 0 ? arc.angle1 + arc.angle2 : arc.angle1;
        from = ((from % (360 * 64)) + 360 * 64) % (360 * 64);
        bool upperSlice = mode == ArcPieSlice && from > 0 && from + std::abs(arc.angle2) < 180 * 64;
        double emptyRow = arc.height % 2 && upperSlice ? cy - 0.5 : -1e9;
        ModelMasks want = modelOf(kWinW, kWinH, [&](double x, double y) {
            double u = (x - cx) / rx, v = (y - cy) / ry;
            if (u * u + v * v >= 1 || std::fabs(y - emptyRow) < 1e-3) return false;
            if (full || arc.angle2 == 0) return arc.angle2 != 0;
            if (mode == ArcPieSlice) return onSweep(arc, arcAngle(arc, x, y));
            return side(x, y) * arcSide > 0;
        });
        ASSERT_TRUE(matchesModel(pixelsEqual(kInk), want))
            << "seed " << seed << " arc " << arc.x << "," << arc.y << " " << arc.width << "x"
            << arc.height << " " << arc.angle1 << "+" << arc.angle2;
        ASSERT_EQ(strayPixels(), 0);
    }
}

TEST_F(Fills, WideCircularArcsLieWithinATwentiethOfAPixelOfTheirOutline) {
    SeedPlan plan = seedPlan(60);
    for (uint32_t seed : plan.seeds) {
        std::mt19937 rng(seed);
        xArc arc = randomArc(rng);
        arc.width = arc.height = std::max<uint16_t>(arc.width, 8);
        // Narrower than the radius, so the inner edge stays a circle.
        int width = 1 + int(rng() % std::clamp<unsigned>(arc.width / 3u, 1u, 20u));
        lineWidth(width, CapButt);
        if (plan.verbose)
            std::cout << "arc " << arc.x << "," << arc.y << " " << arc.width << "x" << arc.height
                      << " " << arc.angle1 << "+" << arc.angle2 << " width " << width << "\n";
        paintWindow(kPaper);
        gc->ops->PolyArc(draw(), gc, 1, &arc);
        double cx = arc.x + arc.width / 2.0, cy = arc.y + arc.height / 2.0, r = arc.width / 2.0;
        double h = width / 2.0;
        // Inside the annulus, and (square ends across the line) on the
        // sweep, with the boundary moved by margin.
        auto model = [&](double margin) {
            PixelMask m(kWinW, kWinH);
            for (int y = 0; y < kWinH; ++y)
                for (int x = 0; x < kWinW; ++x) {
                    double px = x, py = y;
                    double d = std::hypot(px - cx, py - cy);
                    if (std::fabs(d - r) >= h + margin) continue;
                    if (std::abs(arc.angle2) < 360 * 64) {
                        // The square ends run along radii: moving them by
                        // margin turns the sweep by margin / d.
                        double t = std::atan2(cy - py, px - cx), slack = std::fabs(margin) / d;
                        bool on = onSweep(arc, t), plus = onSweep(arc, t + slack),
                             minus = onSweep(arc, t - slack);
                        if (margin >= 0 ? !(on || plus || minus) : !(on && plus && minus)) continue;
                    }
                    m.set(x, y);
                }
            return m;
        };
        PixelMask drawn = pixelsEqual(kInk);
        PixelMask inner = model(-0.05), outer = model(0.05);
        if (plan.verbose)
            std::cout << drawn.minus(outer).ascii() << "\n" << inner.minus(drawn).ascii();
        ASSERT_EQ(inner.minus(drawn).count(), 0) << "missing pixels, seed " << seed;
        ASSERT_EQ(drawn.minus(outer).count(), 0) << "extra pixels, seed " << seed;
    }
}

TEST_F(Fills, WideEllipsesLieWithinATwentiethOfAPixelOfTheirOutline) {
    // The last two are thicker than the ellipse is curved at its ends, where
    // the inner edge folds over itself.
    struct Case {
        xArc arc;
        int width;
    };
    std::vector<Case> cases = {{{10, 10, 140, 60, 0, 360 * 64}, 9},
                               {{40, 5, 50, 110, 0, 360 * 64}, 9},
                               {{20, 30, 100, 70, 0, 360 * 64}, 9},
                               {{30, 50, 100, 20, 0, 360 * 64}, 24},
                               {{70, 20, 16, 80, 0, 360 * 64}, 15}};
    for (Case &c : cases) {
        xArc &arc = c.arc;
        double h = c.width / 2.0;
        lineWidth(c.width, CapButt);
        paintWindow(kPaper);
        gc->ops->PolyArc(draw(), gc, 1, &arc);
        double cx = arc.x + arc.width / 2.0, cy = arc.y + arc.height / 2.0;
        double rx = arc.width / 2.0, ry = arc.height / 2.0;
        // Distance to the ellipse: the nearest of many points on it, then
        // refined around the best one.  Points no nearer than the spacing
        // of the samples beyond the line's edge are plainly off it.
        const int n = 256;
        const double spacing = 2 * M_PI * std::max(rx, ry) / n;
        auto at = [&](double t, double px, double py) {
            return std::hypot(cx + rx * std::cos(t) - px, cy - ry * std::sin(t) - py);
        };
        std::vector<std::pair<double, double>> ring;
        for (int i = 0; i < n; ++i)
            ring.push_back(
                {cx + rx * std::cos(2 * M_PI * i / n), cy - ry * std::sin(2 * M_PI * i / n)});
        PixelMask drawn = pixelsEqual(kInk);
        int missing = 0, extra = 0;
        for (int y = 0; y < kWinH; ++y)
            for (int x = 0; x < kWinW; ++x) {
                double px = x, py = y;
                std::vector<double> near(n);
                double coarse = 1e9;
                for (int i = 0; i < n; ++i) {
                    near[size_t(i)] =
                        std::hypot(ring[size_t(i)].first - px, ring[size_t(i)].second - py);
                    coarse = std::min(coarse, near[size_t(i)]);
                }
                if (coarse - spacing > h + 0.05) {
                    extra += drawn.get(x, y);
                    continue;
                }
                // The nearest point may lie near another sample when two
                // parts of the curve are about as near: refine around each
                // sample within the spacing of the best.
                double d = coarse;
                for (int i = 0; i < n; ++i) {
                    if (near[size_t(i)] > coarse + spacing) continue;
                    double lo = 2 * M_PI * (i - 1) / n, hi = 2 * M_PI * (i + 1) / n;
                    for (int k = 0; k < 50; ++k) {
                        double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
                        if (at(m1, px, py) < at(m2, px, py))
                            hi = m2;
                        else
                            lo = m1;
                    }
                    d = std::min(d, at((lo + hi) / 2, px, py));
                }
                if (d < h - 0.05 && !drawn.get(x, y)) ++missing;
                if (d >= h + 0.05 && drawn.get(x, y)) ++extra;
            }
        EXPECT_EQ(missing, 0) << arc.width << "x" << arc.height;
        EXPECT_EQ(extra, 0) << arc.width << "x" << arc.height;
    }
}

TEST_F(Fills, ThinArcsFollowTheCurveWithoutGaps) {
    SeedPlan plan = seedPlan(80);
    for (uint32_t seed : plan.seeds) {
        std::mt19937 rng(seed);
        xArc arc = randomArc(rng);
        if (arc.angle2 == 0) continue;
        if (plan.verbose)
            std::cout << "arc " << arc.x << "," << arc.y << " " << arc.width << "x" << arc.height
                      << " " << arc.angle1 << "+" << arc.angle2 << "\n";
        paintWindow(kPaper);
        gc->ops->PolyArc(draw(), gc, 1, &arc);
        PixelMask drawn = pixelsEqual(kInk);
        if (plan.verbose) std::cout << drawn.ascii();
        // Thin arcs pass through pixel positions: pixel (i, j) stands at
        // the point (i, j), and the ellipse is centred in the rectangle.
        double cx = arc.x + arc.width / 2.0, cy = arc.y + arc.height / 2.0;
        double rx = arc.width / 2.0, ry = arc.height / 2.0;
        double a1 = arc.angle1 / 64.0 * M_PI / 180, ext = arc.angle2 / 64.0 * M_PI / 180;
        ext = std::clamp(ext, -2 * M_PI, 2 * M_PI);
        const int n = 4000;
        std::vector<std::pair<double, double>> curve;
        for (int i = 0; i <= n; ++i) {
            double t = a1 + ext * i / n;
            curve.push_back({cx + rx * std::cos(t), cy - ry * std::sin(t)});
        }
        // Where a partial arc ends exactly, within a pixel or two, is the
        // implementation's choice: its last pixel may lie outside the
        // window, and the pixels just before its start or after its end may
        // be drawn (on a flat ellipse the real server begins a sweep with
        // the end of a row run up to two pixels from the end point).  And
        // the curve may be left bare from an end up to where it leaves the
        // end's row or column (a pixel either way): the real server begins
        // a sweep with the pixel of that row nearest the vertical axis, or
        // the top pixel of that column.
        bool partial = std::fabs(ext) < 2 * M_PI;
        auto nearEnd = [&](double px, double py) {
            return std::hypot(px - curve.front().first, py - curve.front().second) < 2 ||
                   std::hypot(px - curve.back().first, py - curve.back().second) < 2;
        };
        std::vector<bool> endRun(curve.size(), false);
        auto markEndRun = [&](int from, int step) {
            const auto [ex, ey] = curve[std::size_t(from)];
            for (int i = from; i >= 0 && i <= n; i += step) {
                auto [px, py] = curve[std::size_t(i)];
                if (!nearEnd(px, py) && std::fabs(px - ex) >= 1 && std::fabs(py - ey) >= 1) break;
                endRun[std::size_t(i)] = true;
            }
        };
        if (partial) markEndRun(0, 1), markEndRun(n, -1);
        int far = 0, gaps = 0;
        std::ostringstream where;
        for (int y = 0; y < kWinH; ++y)
            for (int x = 0; x < kWinW; ++x) {
                if (!drawn.get(x, y)) continue;
                double best = 1e9;
                for (auto [px, py] : curve) best = std::min(best, std::hypot(px - x, py - y));
                far += best > 1.0 && !(partial && nearEnd(x, y));
            }
        for (std::size_t i = 0; i < curve.size(); ++i) {
            auto [px, py] = curve[i];
            long x = std::lround(px), y = std::lround(py);
            if (!drawn.inside(x, y) || endRun[i]) continue;
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) near |= drawn.get(x + dx, y + dy);
            if (!near && gaps++ < 6) where << " (" << x << "," << y << ")";
        }
        ASSERT_EQ(far, 0) << "pixels off the curve, seed " << seed;
        ASSERT_EQ(gaps, 0) << "gaps, seed " << seed << " at" << where.str();
        ASSERT_EQ(strayPixels(), 0);
    }
}

TEST_F(Fills, ZeroSizeArcsStayInTheirRectangle) {
    std::vector<xArc> arcs = {{40, 40, 0, 0, 0, 360 * 64},
                              {60, 20, 0, 30, 0, 360 * 64},
                              {80, 90, 25, 0, 90 * 64, 180 * 64},
                              {100, 100, 30, 30, 0, 0}};
    gc->ops->PolyFillArc(draw(), gc, int(arcs.size()), arcs.data());  // nothing inside
    EXPECT_EQ(pixelsEqual(kInk).count(), 0);
    gc->ops->PolyArc(draw(), gc, int(arcs.size()), arcs.data());
    PixelMask drawn = pixelsEqual(kInk);
    PixelMask allowed(kWinW, kWinH);
    for (const xArc &a : arcs)
        if (a.angle2 != 0)
            for (int y = a.y; y <= a.y + a.height; ++y)
                for (int x = a.x; x <= a.x + a.width; ++x) allowed.set(x, y);
    EXPECT_EQ(drawn.minus(allowed).count(), 0);
    // An arc of a 0x0 rectangle draws nothing, as on a real server; the
    // flat ones are their lines.
    EXPECT_FALSE(drawn.get(40, 40));
    EXPECT_TRUE(drawn.get(60, 20));
    EXPECT_TRUE(drawn.get(60, 50));
    EXPECT_EQ(strayPixels(), 0);
}

}  // namespace
}  // namespace em8::test
