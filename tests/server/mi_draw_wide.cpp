// Wide lines, arcs and dashes against per-pixel models: a pixel is drawn
// when its centre lies inside the line's outline (centres exactly on a
// left or top edge inside, on a right or bottom edge outside).  Slanted
// outlines are compared everywhere except at pixels whose centre lies
// within 1e-7 of the outline.  EM8_SEED=n reruns one case.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <random>

#include "server/mi/span_batch.h"
#include "support/seeds.h"
#include "support/shape_model.h"

namespace em8::test {
namespace {

struct V {
    double x, y;
};
V sub(V a, V b) {
    return {a.x - b.x, a.y - b.y};
}
double dot(V a, V b) {
    return a.x * b.x + a.y * b.y;
}
double cross(V a, V b) {
    return a.x * b.y - a.y * b.x;
}
V unit(V a) {
    double l = std::hypot(a.x, a.y);
    return {a.x / l, a.y / l};
}

// The body of a segment with square ends: within h of the centre line,
// between the end points.
bool inBody(V p, V a, V b, double h) {
    V d = unit(sub(b, a));
    V q = sub(p, a);
    double along = dot(q, d), len = std::hypot(b.x - a.x, b.y - a.y);
    return along >= 0 && along <= len && std::fabs(cross(d, q)) <= h;
}

// The miter or bevel piece at P between segments arriving along d1 and
// leaving along d2, a convex piece given by the half-planes of its edges:
// past P along d1, before P along d2, and within h of both outer edges
// (miter) or on P's side of the line through the two outer corners
// (bevel).
bool inJoin(V p, V P, V d1, V d2, double h, bool miter) {
    double turn = cross(d1, d2);
    if (turn == 0) return false;
    V q = sub(p, P);
    if (dot(q, d1) < 0 || dot(q, d2) > 0) return false;
    double s = turn > 0 ? -1 : 1;  // outer side, along the left normals
    V n1{-d1.y, d1.x}, n2{-d2.y, d2.x};
    double o1 = s * dot(q, n1), o2 = s * dot(q, n2);
    if (miter) return o1 <= h && o2 <= h;
    V A{P.x + s * h * n1.x, P.y + s * h * n1.y}, B{P.x + s * h * n2.x, P.y + s * h * n2.y};
    return cross(sub(B, A), sub(p, A)) * cross(sub(B, A), sub(P, A)) >= 0;
}

class WideLines : public DrawingFixture {
protected:
    // Out of line: inlined into the tests, gcc 12 misreads the default dash
    // list of GCValues as uninitialised.
    [[gnu::noinline]] void widen(int width, int cap, int join, int style = LineSolid) {
        server::GCValues v;
        v.lineWidth = width;
        v.capStyle = cap;
        v.joinStyle = join;
        v.lineStyle = style;
        change(GCLineWidth | GCCapStyle | GCJoinStyle | GCLineStyle, v);
    }
    void polyline(const std::vector<Pt> &path) {
        std::vector<DDXPointRec> pts;
        for (Pt p : path) pts.push_back({int16_t(p.x), int16_t(p.y)});
        gc->ops->Polylines(draw(), gc, CoordModeOrigin, int(pts.size()), pts.data());
    }
    // Pixels whose centres lie in [x1, x2) × [y1, y2).
    static PixelMask box(double x1, double y1, double x2, double y2) {
        PixelMask m(kWinW, kWinH);
        for (int y = 0; y < kWinH; ++y)
            for (int x = 0; x < kWinW; ++x)
                if (x >= x1 && x < x2 && y >= y1 && y < y2) m.set(x, y);
        return m;
    }
};

TEST_F(WideLines, AxisAlignedLinesCoverExactlyTheirRectangle) {
    struct Case {
        int width, cap;
        Pt a, b;
    };
    const std::vector<Case> cases = {
        {1, CapButt, {10, 10}, {50, 10}},       {2, CapButt, {10, 20}, {50, 20}},
        {3, CapButt, {50, 30}, {10, 30}},       {6, CapProjecting, {20, 40}, {20, 90}},
        {5, CapProjecting, {70, 60}, {30, 60}}, {4, CapNotLast, {100, 100}, {100, 70}},
        {9, CapButt, {-20, 50}, {200, 50}},
    };
    for (const Case &c : cases) {
        widen(c.width, c.cap, JoinMiter);
        paintWindow(kPaper);
        polyline({c.a, c.b});
        double h = c.width / 2.0, ext = c.cap == CapProjecting ? h : 0;
        double x1 = std::min(c.a.x, c.b.x), x2 = std::max(c.a.x, c.b.x);
        double y1 = std::min(c.a.y, c.b.y), y2 = std::max(c.a.y, c.b.y);
        PixelMask want = c.a.y == c.b.y ? box(x1 - ext, y1 - h, x2 + ext, y1 + h)
                                        : box(x1 - h, y1 - ext, x1 + h, y2 + ext);
        EXPECT_TRUE(sameMask(pixelsEqual(kInk), want))
            << "width " << c.width << " cap " << c.cap << " from " << c.a.x << "," << c.a.y;
    }
    EXPECT_EQ(strayPixels(), 0);
}

TEST_F(WideLines, RightAngleMiterIsASquareCorner) {
    widen(7, CapButt, JoinMiter);
    polyline({{20, 20}, {80, 20}, {80, 90}});
    PixelMask want = box(20, 16.5, 83.5, 23.5);
    want |= box(76.5, 16.5, 83.5, 90);
    EXPECT_TRUE(sameMask(pixelsEqual(kInk), want));
}

TEST_F(WideLines, RoundCapsAndJoinsCoverEverythingNearThePath) {
    SeedPlan plan = seedPlan(60);
    for (uint32_t seed : plan.seeds) {
        std::mt19937 rng(seed);
        int width = 1 + int(rng() % 15);
        std::vector<Pt> path(2 + rng() % 4);
        for (Pt &p : path) p = {long(rng() % 180) - 10, long(rng() % 140) - 10};
        widen(width, CapRound, JoinRound);
        paintWindow(kPaper);
        polyline(path);
        double h = width / 2.0;
        ModelMasks want = modelOf(kWinW, kWinH, [&](double x, double y) {
            for (size_t i = 0; i + 1 < path.size(); ++i)
                if (distanceToSegment(x, y, path[i].x, path[i].y, path[i + 1].x, path[i + 1].y) < h)
                    return true;
            return false;
        });
        ASSERT_TRUE(matchesModel(pixelsEqual(kInk), want)) << "seed " << seed;
    }
}

TEST_F(WideLines, MiterAndBevelJoinsMatchTheirHalfPlanes) {
    SeedPlan plan = seedPlan(80);
    for (uint32_t seed : plan.seeds) {
        std::mt19937 rng(seed);
        int width = 2 + int(rng() % 14);
        bool miter = seed % 2 == 0;
        std::vector<Pt> path(3);
        for (Pt &p : path) p = {20 + long(rng() % 120), 15 + long(rng() % 90)};
        V a{double(path[0].x), double(path[0].y)}, P{double(path[1].x), double(path[1].y)},
            b{double(path[2].x), double(path[2].y)};
        if ((a.x == P.x && a.y == P.y) || (b.x == P.x && b.y == P.y)) continue;
        if (plan.verbose)
            std::cout << "width " << width << " path " << a.x << "," << a.y << " " << P.x << ","
                      << P.y << " " << b.x << "," << b.y << "\n";
        widen(width, CapButt, miter ? JoinMiter : JoinBevel);
        paintWindow(kPaper);
        polyline(path);
        double h = width / 2.0;
        V d1 = unit(sub(P, a)), d2 = unit(sub(b, P));
        // Lines meeting at under 11 degrees are bevelled, not mitred.
        bool sharp = dot(d1, d2) < -std::cos(11.0 * M_PI / 180);
        ModelMasks want = modelOf(kWinW, kWinH, [&](double x, double y) {
            V p{x, y};
            return inBody(p, a, P, h) || inBody(p, P, b, h) ||
                   inJoin(p, P, d1, d2, h, miter && !sharp);
        });
        ASSERT_TRUE(matchesModel(pixelsEqual(kInk), want))
            << "seed " << seed << (miter ? " miter" : " bevel");
    }
}

TEST_F(WideLines, ZeroLengthLinesDrawTheirCap) {
    struct Case {
        int cap;
        int expectedShape;  // 0 nothing, 1 disc, 2 square
    };
    for (Case c :
         {Case{CapButt, 0}, Case{CapNotLast, 0}, Case{CapRound, 1}, Case{CapProjecting, 2}}) {
        widen(9, c.cap, JoinMiter);
        paintWindow(kPaper);
        polyline({{60, 60}, {60, 60}, {60, 60}});
        PixelMask want(kWinW, kWinH);
        if (c.expectedShape == 1)
            want = modelOf(kWinW, kWinH, [](double x, double y) {
                       return std::hypot(x - 60, y - 60) < 4.5;
                   }).in;
        if (c.expectedShape == 2) want = box(55.5, 55.5, 64.5, 64.5);
        EXPECT_TRUE(sameMask(pixelsEqual(kInk), want)) << "cap " << c.cap;
    }
}

// A round cap at a path's point is the circle of the line's width filled
// as a filled arc fills it: for an even width the filled arc of that box
// centred on the point, for an odd one (its box cannot be centred on a
// pixel) the centres within half the width, none of which lies on the
// circle.  So Xvfb draws them, to the pixel, for every width from 2 to 40.
TEST_F(WideLines, RoundCapAtAPointIsTheFilledCircleOfTheLineWidth) {
    constexpr int kX = 60, kY = 60;
    for (int width = 2; width <= 40; ++width) {
        widen(width, CapRound, JoinRound);
        paintWindow(kPaper);
        polyline({{kX, kY}, {kX, kY}});
        PixelMask cap = pixelsEqual(kInk);
        PixelMask want(kWinW, kWinH);
        if (width % 2 == 0) {
            paintWindow(kPaper);
            int16_t h = int16_t(width / 2);
            xArc box{int16_t(kX - h), int16_t(kY - h), uint16_t(width), uint16_t(width), 0, 360 * 64};
            gc->ops->PolyFillArc(draw(), gc, 1, &box);
            want = pixelsEqual(kInk);
        } else {
            want = modelOf(kWinW, kWinH, [width](double x, double y) {
                       return std::hypot(x - kX, y - kY) < width / 2.0;
                   }).in;
        }
        EXPECT_TRUE(sameMask(cap, want)) << "width " << width;
    }
}

TEST_F(WideLines, XorDrawsEveryPixelOfACrossingPathOnce) {
    server::GCValues v;
    v.function = GXxor;
    change(GCFunction, v);
    widen(8, CapRound, JoinRound);
    std::vector<Pt> path = {{20, 20}, {130, 100}, {130, 20}, {20, 100}, {20, 20}};
    polyline(path);
    ModelMasks want = modelOf(kWinW, kWinH, [&](double x, double y) {
        for (size_t i = 0; i + 1 < path.size(); ++i)
            if (distanceToSegment(x, y, path[i].x, path[i].y, path[i + 1].x, path[i + 1].y) < 4)
                return true;
        return false;
    });
    EXPECT_TRUE(matchesModel(pixelsEqual(kInk), want));
}

// The band a wide arc's normals sweep: whether p = e(t) + s n(t) for a t
// on the sweep and |s| <= h, n the outward unit normal of the ellipse at
// e(t).  The t where p lies on the normal are the roots of
// (p - e(t)) . e'(t), found by their sign changes over the sweep.
bool inArcBand(double px, double py, double cx, double cy, double rx, double ry, double t0,
               double extent, double h) {
    auto f = [&](double t) {
        double ex = cx + rx * std::cos(t), ey = cy - ry * std::sin(t);
        return (px - ex) * (-rx * std::sin(t)) + (py - ey) * (-ry * std::cos(t));
    };
    auto near = [&](double t) {
        return std::hypot(px - cx - rx * std::cos(t), py - cy + ry * std::sin(t)) <= h;
    };
    // No point of the ellipse is nearer than the scaled radius says.
    double u = (px - cx) / rx, v = (py - cy) / ry;
    if (std::fabs(std::hypot(u, v) - 1) * std::min(rx, ry) > h + 1e-6) return false;
    constexpr int kSteps = 360;
    double a = t0, fa = f(a);
    for (int i = 1; i <= kSteps; ++i) {
        double b = t0 + extent * i / kSteps, fb = f(b);
        if ((fa <= 0) != (fb <= 0)) {
            double lo = a, hi = b, flo = fa;
            for (int k = 0; k < 45; ++k) {
                double mid = 0.5 * (lo + hi), fm = f(mid);
                if ((fm <= 0) == (flo <= 0))
                    lo = mid, flo = fm;
                else
                    hi = mid;
            }
            if (near(0.5 * (lo + hi))) return true;
        }
        a = b, fa = fb;
    }
    return false;
}

TEST_F(WideLines, WideArcsAreTheBandTheirNormalsSweep) {
    // Partial and whole ellipses, thin enough that the inner edge is a
    // curve of its own, and wide enough to fold it (flat ellipses, thick
    // lines); butt ends.
    struct Case {
        xArc arc;
        int width;
    } cases[] = {
        {{20, 15, 110, 80, 0, 360 * 64}, 9},      {{30, 20, 97, 63, 30 * 64, 200 * 64}, 6},
        {{10, 30, 140, 41, -70 * 64, 300 * 64}, 5}, {{50, 10, 37, 96, 100 * 64, -250 * 64}, 4},
        {{40, 40, 70, 33, 200 * 64, 90 * 64}, 2},   {{60, 20, 30, 30, 45 * 64, 270 * 64}, 13},
        {{20, 50, 120, 12, 10 * 64, 340 * 64}, 11}, {{70, 10, 9, 90, -80 * 64, 200 * 64}, 8},
        {{30, 30, 90, 6, 0, 360 * 64}, 7},
    };
    for (const Case &c : cases) {
        widen(c.width, CapButt, JoinMiter);
        paintWindow(kPaper);
        gc->ops->PolyArc(draw(), gc, 1, const_cast<xArc *>(&c.arc));
        double rx = c.arc.width / 2.0, ry = c.arc.height / 2.0, h = c.width / 2.0;
        double cx = c.arc.x + rx, cy = c.arc.y + ry;
        double t0 = c.arc.angle1 / 64.0 * M_PI / 180, extent = c.arc.angle2 / 64.0 * M_PI / 180;
        if (extent < 0) t0 += extent, extent = -extent;
        extent = std::min(extent, 2 * M_PI);
        ModelMasks want = modelOf(kWinW, kWinH, [&](double x, double y) {
            return inArcBand(x, y, cx, cy, rx, ry, t0, extent, h);
        });
        EXPECT_TRUE(matchesModel(pixelsEqual(kInk), want))
            << "arc " << c.arc.width << "x" << c.arc.height << " " << c.arc.angle1 << " "
            << c.arc.angle2 << " width " << c.width;
    }
}

// A wide arc's round caps beyond its butt ends: at each end e, leaving it
// in direction out, the regular polygon of 2m sides inscribed in the
// circle of radius h about e, two corners along the normal, m = ceil(pi h)
// (3 for lines 1 and 2 wide, 6 for 4).  Pixels on its outline are left
// undecided.
TEST_F(WideLines, WideArcRoundCapsAreInscribedPolygons) {
    struct Case {
        xArc arc;
        int width;
    };
    // The caps of the arcs above and below the window show their bottom
    // and top rows.
    const xArc partial{20, 15, 110, 80, 30 * 64, 200 * 64}, above{-70, -480, 300, 500, 250 * 64, 40 * 64},
        below{-70, 70, 300, 500, 70 * 64, 40 * 64};
    const std::vector<Case> cases = {{partial, 1},  {partial, 2},  {partial, 3}, {partial, 4},
                                     {partial, 8},  {partial, 25}, {partial, 60}, {above, 151},
                                     {above, 201},  {below, 151},  {below, 171}};
    for (const Case &c : cases) {
        auto drawn = [&](int cap) {
            widen(c.width, cap, JoinMiter);
            paintWindow(kPaper);
            gc->ops->PolyArc(draw(), gc, 1, const_cast<xArc *>(&c.arc));
            return pixelsEqual(kInk);
        };
        PixelMask butt = drawn(CapButt), caps = drawn(CapRound).minus(butt);
        double h = c.width / 2.0, rx = c.arc.width / 2.0, ry = c.arc.height / 2.0;
        double cx = c.arc.x + rx, cy = c.arc.y + ry;
        int m = h <= 1 ? 3 : h == 2 ? 6 : int(std::ceil(M_PI * h));
        auto inCap = [&](double x, double y, double t, double away) {
            V e{cx + rx * std::cos(t), cy - ry * std::sin(t)};
            V out = unit({away * -rx * std::sin(t), away * -ry * std::cos(t)});
            V q = sub({x, y}, e);
            // The angle from the normal's side, and from there to the
            // middle of the side it falls on.
            double a = std::atan2(cross(out, q), dot(out, q)) + M_PI / 2, side = M_PI / m;
            double fromMiddle = a - side * (std::floor(a / side) + 0.5);
            return std::hypot(q.x, q.y) * std::cos(fromMiddle) < h * std::cos(side / 2);
        };
        double t0 = c.arc.angle1 * M_PI / (180 * 64), t1 = (c.arc.angle1 + c.arc.angle2) * M_PI / (180 * 64);
        ModelMasks want = modelOf(kWinW, kWinH, [&](double x, double y) {
            return inCap(x, y, t0, -1) || inCap(x, y, t1, 1);
        });
        want.in = want.in.minus(butt);
        EXPECT_TRUE(matchesModel(caps, want)) << "width " << c.width;
    }
}

TEST_F(WideLines, DashesAlongTheLengthWithTheirCaps) {
    struct Case {
        int style, cap;
        std::vector<uint8_t> dashes;
        int offset;
        Pt a, b;
    };
    const std::vector<Case> cases = {
        {LineOnOffDash, CapButt, {10, 6}, 0, {5, 40}, {150, 40}},
        {LineOnOffDash, CapButt, {7, 3, 2}, 4, {140, 60}, {8, 60}},
        {LineDoubleDash, CapButt, {9, 5}, 2, {30, 10}, {30, 110}},
        {LineOnOffDash, CapProjecting, {12, 12}, 0, {10, 80}, {150, 80}},
        {LineOnOffDash, CapButt, {11, 4}, 0, {10, 10}, {140, 105}},
        {LineDoubleDash, CapRound, {8, 8}, 3, {150, 5}, {20, 100}},
    };
    const double h = 3;  // width 6
    for (const Case &c : cases) {
        server::GCValues v;
        v.lineWidth = 6;
        v.lineStyle = c.style;
        v.capStyle = c.cap;
        v.dashes = c.dashes;
        v.dashOffset = c.offset;
        change(GCLineWidth | GCLineStyle | GCCapStyle | GCDashList | GCDashOffset, v);
        paintWindow(kPaper);
        polyline({c.a, c.b});
        std::vector<int> list(c.dashes.begin(), c.dashes.end());
        if (list.size() % 2) list.insert(list.end(), c.dashes.begin(), c.dashes.end());
        V a{double(c.a.x), double(c.a.y)}, b{double(c.b.x), double(c.b.y)};
        V d = unit(sub(b, a));
        double len = std::hypot(b.x - a.x, b.y - a.y);
        // Dash k covers [start_k, end_k) of the length, shifted back by
        // the offset; each drawn dash is a body plus the dash's caps (the
        // line's own cap at its two ends for double dashes).
        auto inDash = [&](V p, bool wantOn) {
            double period = 0;
            for (int x : list) period += x;
            double start = -std::fmod(double(c.offset), period);
            bool any = false;
            for (size_t k = 0; start < len; k = (k + 1) % list.size()) {
                double end = start + list[k];
                bool on = k % 2 == 0;
                if (on == wantOn || c.style == LineOnOffDash) {
                    if (on == wantOn) {
                        double s = std::max(start, 0.0), e = std::min(end, len);
                        V ps{a.x + d.x * s, a.y + d.y * s}, pe{a.x + d.x * e, a.y + d.y * e};
                        int capS = (c.style == LineDoubleDash && s > 0) ? CapButt : c.cap;
                        int capE = (c.style == LineDoubleDash && e < len) ? CapButt : c.cap;
                        double es = capS == CapProjecting ? h : 0,
                               ee = capE == CapProjecting ? h : 0;
                        V qs{ps.x - d.x * es, ps.y - d.y * es},
                            qe{pe.x + d.x * ee, pe.y + d.y * ee};
                        if (e > s && inBody(p, qs, qe, h)) any = true;
                        if (capS == CapRound && std::hypot(p.x - ps.x, p.y - ps.y) < h) any = true;
                        if (capE == CapRound && std::hypot(p.x - pe.x, p.y - pe.y) < h) any = true;
                    }
                }
                start = end;
            }
            return any;
        };
        ModelMasks on = modelOf(kWinW, kWinH, [&](double x, double y) {
            return inDash({x, y}, true);
        });
        EXPECT_TRUE(matchesModel(pixelsEqual(kInk), on)) << "dashes from " << c.a.x << "," << c.a.y;
        if (c.style == LineDoubleDash) {
            ModelMasks off = modelOf(kWinW, kWinH, [&](double x, double y) {
                return inDash({x, y}, false) && !inDash({x, y}, true);
            });
            EXPECT_TRUE(matchesModel(pixelsEqual(kBack), off));
        } else {
            EXPECT_EQ(pixelsEqual(kBack).count(), 0);
        }
    }
}

// The routines that hand their rows straight to FillSpans against the
// general ones (a Coverage collected, sorted and merged), and whole wide
// circles against the exact ring: the points within half the line width
// of the circle.
class FastShapes : public WideLines {
protected:
    void TearDown() override {
        draw::shapePath() = draw::ShapePath::fast;
        WideLines::TearDown();
    }
    std::vector<uint8_t> window() const {
        std::vector<uint8_t> out;
        for (int y = 0; y < kWinH; ++y)
            for (int x = 0; x < kWinW; ++x) out.push_back(pixel(x, y));
        return out;
    }
    // The window after the request, drawn by each path in turn.
    std::pair<std::vector<uint8_t>, std::vector<uint8_t>> byBothPaths(
        const std::function<void()> &request) {
        std::vector<uint8_t> got[2];
        for (draw::ShapePath p : {draw::ShapePath::fast, draw::ShapePath::reference}) {
            draw::shapePath() = p;
            paintWindow(kPaper);
            request();
            got[p == draw::ShapePath::reference] = window();
        }
        return {got[0], got[1]};
    }
    // Out of line for the same reason as widen.
    [[gnu::noinline]] void setFunction(int alu) {
        server::GCValues v;
        v.function = alu;
        change(GCFunction, v);
    }
};

TEST_F(FastShapes, FilledArcsAsTheGeneralRoutineFillsThem) {
    struct Case {
        std::vector<xArc> arcs;
        int mode, alu;
    };
    const int full = 360 * 64;
    const std::vector<Case> cases = {
        {{{20, 20, 100, 100, 0, full}}, ArcPieSlice, GXcopy},
        {{{3, 4, 1, 1, 0, full}, {10, 4, 2, 1, 0, full}, {20, 4, 1, 7, 0, full}}, ArcChord, GXcopy},
        {{{-40, -30, 90, 70, 0, full}, {120, 90, 80, 80, 0, full}}, ArcPieSlice, GXxor},
        {{{30, 30, 61, 33, 45 * 64, 200 * 64}}, ArcPieSlice, GXcopy},
        {{{30, 30, 61, 33, 45 * 64, 200 * 64}}, ArcChord, GXxor},
        {{{10, 10, 49, 10, 2937, 8537}, {40, 40, 70, 70, -30 * 64, -300 * 64}}, ArcPieSlice, GXxor},
        {{{50, 20, 40, 40, 0, full}, {60, 30, 40, 40, 0, full}}, ArcChord, GXxor},
    };
    for (const Case &c : cases) {
        server::GCValues v;
        v.arcMode = c.mode;
        change(GCArcMode, v);
        setFunction(c.alu);
        auto [fast, general] = byBothPaths([&] {
            gc->ops->PolyFillArc(draw(), gc, int(c.arcs.size()), const_cast<xArc *>(c.arcs.data()));
        });
        EXPECT_EQ(fast, general) << "first arc " << c.arcs[0].x << "," << c.arcs[0].y << " "
                                 << c.arcs[0].width << "x" << c.arcs[0].height;
    }
    EXPECT_EQ(strayPixels(), 0);
}

TEST_F(FastShapes, WholeWideCirclesAreTheRingWithinHalfTheWidth) {
    // Inside the window, and hanging over its top left corner (clipped).
    for (int shift : {0, 60})
        for (int size : {1, 2, 5, 8, 13, 40, 101})
            for (int width : {1, 2, 3, 6, 11}) {
                xArc arc{int16_t(60 - size / 2 - shift), int16_t(50 - size / 3 - shift), uint16_t(size),
                         uint16_t(size), 90 * 64, 360 * 64};
                widen(width, CapButt, JoinMiter);
                paintWindow(kPaper);
                gc->ops->PolyArc(draw(), gc, 1, &arc);
                double r = size / 2.0, h = width / 2.0, cx = arc.x + r, cy = arc.y + r;
                ModelMasks want = modelOf(kWinW, kWinH, [&](double x, double y) {
                    return std::fabs(std::hypot(x - cx, y - cy) - r) < h;
                });
                EXPECT_TRUE(matchesModel(pixelsEqual(kInk), want))
                    << "size " << size << " width " << width << " shift " << shift;
            }
}

TEST_F(FastShapes, WideCirclesOfOneRequestAsTheGeneralRoutineDrawsThem) {
    // Even sizes and widths put centres on the top and bottom of the hole.
    const std::vector<xArc> circles = {{10, 10, 60, 60, 0, 360 * 64}, {40, 30, 60, 60, 0, 360 * 64},
                                       {-20, 90, 50, 50, 0, 360 * 64}, {100, 10, 8, 8, 0, 360 * 64},
                                       {120, 40, 20, 20, 0, 360 * 64}};
    for (int width : {7, 2})
        for (int alu : {GXcopy, GXxor, GXor}) {
            widen(width, CapButt, JoinMiter);
            setFunction(alu);
            auto [fast, general] = byBothPaths([&] {
                gc->ops->PolyArc(draw(), gc, int(circles.size()), const_cast<xArc *>(circles.data()));
            });
            EXPECT_EQ(fast, general) << "width " << width << " function " << alu;
        }
}

TEST_F(FastShapes, WideLinesAsTheGeneralRoutineDrawsThem) {
    // Widths on both sides of where pieces stop going straight to
    // FillSpans; functions that show overlaps and ones that do not.
    SeedPlan plan = seedPlan(90);
    for (uint32_t seed : plan.seeds) {
        std::mt19937 rng(seed);
        int width = std::array{1, 2, 3, 5, 8, 13, 64, 65, 90}[seed % 9];
        int alu = std::array{GXcopy, GXxor, GXor, GXinvert}[seed / 9 % 4];
        std::vector<DDXPointRec> path(2 + rng() % 6);
        for (DDXPointRec &p : path) p = {int16_t(rng() % 200 - 20), int16_t(rng() % 160 - 20)};
        if (seed % 5 == 0) path.push_back(path.front());  // closed
        widen(width, CapButt + int(rng() % 3), int(rng() % 3));
        setFunction(alu);
        auto [fast, general] = byBothPaths([&] {
            gc->ops->Polylines(draw(), gc, CoordModeOrigin, int(path.size()), path.data());
        });
        ASSERT_EQ(fast, general) << "seed " << seed << " width " << width << " function " << alu;
    }
    EXPECT_EQ(strayPixels(), 0);
}

}  // namespace
}  // namespace em8::test
