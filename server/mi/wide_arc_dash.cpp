#include "mi/wide_arc_dash.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mi/draw_budget.h"
#include "mi/wide_arc_band.h"
#include "mi/wide_dash.h"
#include "mi/wide_line.h"

namespace em8::draw {
namespace {

// How fast the ellipse's point moves with its parameter at t.
double speed(const ArcGeometry &g, double t) {
    double x = g.rx * std::sin(t), y = g.ry * std::cos(t);
    return std::sqrt(x * x + y * y);
}

// The dash being laid: its index and where it began.
struct OpenDash {
    bool open = false;
    int index = 0;
    double t0 = 0;
    bool capStart = false;  // it began at a dash boundary inside the arc
};

// The length of the ellipse from parameter a to b (either way round), by
// five-point Gauss-Legendre quadrature of its speed: over a chord's short
// stretch, exact to far below a pixel.
double arcLength(const ArcGeometry &g, double a, double b) {
    if (g.rx == g.ry) return g.rx * std::fabs(b - a);
    static constexpr double kNode[5] = {0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                                        0.9061798459386640};
    static constexpr double kWeight[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                          0.2369268850561891, 0.2369268850561891};
    double mid = 0.5 * (a + b), half = 0.5 * std::fabs(b - a), sum = 0;
    for (int i = 0; i < 5; ++i) sum += kWeight[i] * speed(g, mid + half * kNode[i]);
    return sum * half;
}

}  // namespace

void drawWideDashedArc(DrawablePtr pDraw, GCPtr pGC, const ArcGeometry &g, const DashPattern &dashes) {
    ClipBox clip = clipExtents(pDraw, pGC);
    double h = pGC->lineWidth / 2.0;
    int cap = pGC->capStyle;
    bool doubleDash = pGC->lineStyle == LineDoubleDash;
    int dashCap = doubleDash ? CapButt : cap;
    bool closed = g.full();
    auto drawn = [doubleDash](int index) { return index % 2 == 0 || doubleDash; };

    // The chords' error is judged at the outer edge of the line.
    ArcGeometry outer = g;
    outer.rx += h, outer.ry += h;
    std::vector<PointF> path =
        arcSamples(g, 0.02 * std::max(g.rx, g.ry) / std::max({outer.rx, outer.ry, 1.0}));
    std::size_t n = path.size();
    if (n < 2) return;
    // Point j along the request's sweep, and its parameter.
    auto pointAt = [&](std::size_t j) { return path[g.clockwise ? n - 1 - j : j]; };
    auto paramAt = [&](double j) {
        double i = g.clockwise ? static_cast<double>(n - 1) - j : j;
        return g.start + g.extent * i / static_cast<double>(n - 1);
    };
    // The unit tangent at t, along the request's sweep.
    auto along = [&g](double t) {
        double s = g.clockwise ? -1 : 1;
        return direction({0, 0}, {s * -g.rx * std::sin(t), s * -g.ry * std::cos(t)});
    };

    DashPaint paint(clip);
    OpenDash cur;
    auto finish = [&](double t1, bool capEnd) {
        if (!cur.open) return;
        cur.open = false;
        if (!drawn(cur.index) || t1 == cur.t0) return;
        ArcGeometry piece = g;
        piece.start = std::min(cur.t0, t1);
        piece.extent = std::fabs(t1 - cur.t0);
        Coverage cov(clip);
        addWideArcBand(piece, h, cov);
        if (cur.capStart) {
            VecF v = along(cur.t0);
            addArcCap(g.at(cur.t0), VecF{-v.x, -v.y}, dashCap, h, cov);
        }
        if (capEnd) addArcCap(g.at(t1), along(t1), dashCap, h, cov);
        paint.paint(cov, cur.index % 2 == 0);
    };

    // How far along a dash's caps reach, and how far its cut ends may turn
    // away from the normal at a chord's ends (the normals turn by at most
    // the chords' angle).
    double step = g.extent / static_cast<double>(n - 1);
    double reach = (dashCap == CapRound || dashCap == CapProjecting ? h : 0) + 1 +
                   h * step * std::max(g.rx, g.ry) / std::min(g.rx, g.ry);
    double s = 0;  // the length along the arc where chord j starts
    for (std::size_t j = 0; j + 1 < n && chargeWork(1); ++j) {
        PointF a = pointAt(j), b = pointAt(j + 1);
        double chord = 0;
        VecF d = direction(a, b, &chord);
        double ta = paramAt(static_cast<double>(j)), tb = paramAt(static_cast<double>(j + 1));
        // Dashes are measured along the curve itself, not its chord.
        double len = arcLength(g, ta, tb);
        // The parameter at length pos along the arc: from where it lies
        // along the chord, Newton steps on the length.
        auto paramOf = [&](double pos) {
            double want = pos - s;
            double t = ta + (tb - ta) * (len > 0 ? want / len : 0);
            for (int i = 0; i < 2 && g.rx != g.ry; ++i) {
                double v = speed(g, t);
                if (!(v > 0)) break;
                double got = arcLength(g, ta, t);
                t += (want - got) / v * (tb > ta ? 1 : -1);
            }
            return t;
        };
        double u0 = 0, u1 = 0;
        if (!visibleRange(a, d, chord, h, reach, clip, &u0, &u1)) {
            // A dash reaching past the clip box is cut where it leaves it.
            finish(ta, false);
            s += len;
            continue;
        }
        // Where the visible stretch of the chord begins and ends, as
        // lengths along the arc.
        u0 *= chord > 0 ? len / chord : 0, u1 *= chord > 0 ? len / chord : 0;
        double from = s + u0;
        if (u0 > 0) finish(paramOf(from), false);
        dashes.pieces(from, s + u1, [&](double ds, double, int index) {
            if (cur.open && ds < from) return;  // the dash goes on from the chord before
            if (cur.open) finish(paramOf(ds), true);
            // A dash begins at a boundary inside the arc, or at its start.
            bool boundary = ds >= from && (ds > 0 || closed);
            cur = {true, index, paramOf(std::max(ds, from)), boundary};
        });
        if (u1 < len * (1 - 1e-12)) finish(paramOf(s + u1), false);
        s += len;
    }
    finish(paramAt(static_cast<double>(n - 1)), false);

    if (!closed) {
        // The caps at the arc's ends, in the colour of the dash there (the
        // last dash reaching the end, not the one that would follow it).
        auto pathCap = [&](double t, VecF out, double at) {
            int index = -1;
            dashes.pieces(at, at + 1e-9, [&index](double, double, int i) {
                if (index < 0) index = i;
            });
            if (index < 0 || !drawn(index)) return;
            Coverage cov(clip);
            addArcCap(g.at(t), out, cap, h, cov);
            paint.paint(cov, index % 2 == 0);
        };
        double t0 = paramAt(0), t1 = paramAt(static_cast<double>(n - 1));
        VecF v0 = along(t0);
        pathCap(t0, VecF{-v0.x, -v0.y}, 0);
        pathCap(t1, along(t1), std::max(0.0, s - 1e-9));
    }
    paint.fill(pDraw, pGC);
}

}  // namespace em8::draw
