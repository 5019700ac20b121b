// Thin arcs: the pixels nearest to the ellipse (see ellipsePixels), those
// of a partial arc whose stretch of the curve its sweep meets (a pixel
// answers from its own row or column to the next one away from the axis,
// so a sweep may start or end with a pixel standing just beyond it), in
// order along the arc.
// Dashed thin arcs use the thin dash rule along that chain.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "mi/arc_draw.h"
#include "mi/arc_geometry.h"
#include "mi/draw_budget.h"
#include "mi/zero_dash.h"
#include "mi/zero_line.h"

namespace em8::draw {

std::vector<PointF> arcSamples(const ArcGeometry &g, double maxError) {
    std::vector<PointF> out;
    if (!(g.extent > 0)) return out;
    double r = std::max({g.rx, g.ry, 0.5});
    // The sagitta of a chord over angle d is about r d^2 / 8.
    double step = std::min(std::sqrt(8 * maxError / r), 0.5);
    long n = std::max(2L, static_cast<long>(std::ceil(g.extent / step)) + 1);
    out.reserve(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) out.push_back(g.at(g.start + g.extent * i / (n - 1)));
    if (g.full()) out.back() = out.front();
    return out;
}

namespace {

// The pixel nearest to t, a tie going up when tieUp, else down.
long nearestPixel(double t, bool tieUp) {
    double f = std::floor(t);
    double frac = t - f;
    if (std::fabs(frac - 0.5) < 1e-9) return static_cast<long>(tieUp ? f + 1 : f);
    return static_cast<long>(frac > 0.5 ? f + 1 : f);
}

// The pixels of the whole thin ellipse of the arc rectangle (screen
// coordinates), in no order.  Where the curve is flatter than 45 degrees
// each column takes the pixel nearest to the curve above and below the
// centre; where it is steeper each row takes the pixel nearest on the left
// and right.  A curve exactly midway between two pixels takes the one
// further along from the top or bottom towards the sides (as real servers
// draw it).  An ellipse with no width or no height is the line between
// its ends.
// Walks the pixel positions k = from..to of one axis of an ellipse (centre
// c, radius r along it, radius rAcross across it), calling visit(k, a, b)
// with the offset a from the centre and the curve's distance b from the
// axis there, where the curve is flatter than 45 degrees seen along the
// axis.
template <class Visit>
void alongAxis(long from, long to, double c, double r, double rAcross, Visit visit) {
    for (long k = from; k <= to; ++k) {
        double a = static_cast<double>(k) - c;
        double q = 1 - (a / r) * (a / r);
        if (q < 0) continue;
        double b = rAcross * std::sqrt(q);
        if (b > 0 && rAcross * rAcross * std::fabs(a) > r * r * b) continue;
        visit(k, a, b);
    }
}

struct ArcPixel {
    PointL at;
    double t;  // the parameter angle of the point of the curve it stands for
    // The sweep angles the pixel answers for, lo <= hi (lo may be below 0):
    // a partial arc draws the pixels whose stretch its sweep meets.
    double lo, hi;
};

// Maps an interval [l, h] of first-quadrant parameter angles to the
// quadrant of the pixel at offset (u, v) from the centre (v upwards); a
// pixel on an axis answers for both quadrants beside it.
void toQuadrant(double u, double v, double l, double h, double *lo, double *hi) {
    if (u == 0) {  // the top or the bottom of the ellipse
        *lo = v > 0 ? l : M_PI + l;
        *hi = v > 0 ? M_PI - l : 2 * M_PI - l;
    } else if (v == 0) {  // the left or the right end
        *lo = u > 0 ? -h : M_PI - h;
        *hi = u > 0 ? h : M_PI + h;
    } else if (u > 0) {
        *lo = v > 0 ? l : 2 * M_PI - h;
        *hi = v > 0 ? h : 2 * M_PI - l;
    } else {
        *lo = v > 0 ? M_PI - h : M_PI + l;
        *hi = v > 0 ? M_PI - l : M_PI + h;
    }
}

std::vector<ArcPixel> ellipsePixels(const xArc &arc, Origin o) {
    std::vector<ArcPixel> out;
    long x0 = o.x + arc.x, y0 = o.y + arc.y;
    long w = arc.width, h = arc.height;
    if (w == 0 || h == 0) return out;  // see flatArcPath
    double rx = static_cast<double>(w) / 2, ry = static_cast<double>(h) / 2;
    double cx = static_cast<double>(x0) + rx, cy = static_cast<double>(y0) + ry;
    // Where the curve's slope is 45 degrees (first quadrant).
    double t45 = std::atan2(ry, rx);
    // The stretch a pixel answers for runs from its own row (or column)
    // away from the axis it was walked from, to the next: a row j pixels
    // from the centre takes the curve's heights [j, j + 1); a column i
    // pixels from it the widths (i c, (i + 1) c] with c = (rx - 1/2) / rx,
    // as the real server draws partial arcs.
    double c = (rx - 0.5) / rx;
    auto columnStretch = [&](double u, double *l, double *hgh) {
        double a = std::fabs(u);
        *l = std::acos(std::min(1.0, (a + 1) * c / rx));
        *hgh = a < 1 ? M_PI / 2 : std::acos(std::min(1.0, a * c / rx));
    };
    auto rowStretch = [&](double v, double *l, double *hgh) {
        double b = std::fabs(v);
        *l = b < 1 ? 0 : std::asin(std::min(1.0, b / ry));
        *hgh = std::min(t45, std::asin(std::min(1.0, (b + 1) / ry)));
        *l = std::min(*l, *hgh);
    };
    // Where the curve is flatter than 45 degrees the pixel is one of a
    // column, else of a row.
    auto add = [&](PointL at, double t) {
        double u = static_cast<double>(at.x) - cx, v = cy - static_cast<double>(at.y);
        bool column = std::atan2(std::fabs(std::sin(t)), std::fabs(std::cos(t))) >= t45;
        double l = 0, hgh = 0;
        if (column)
            columnStretch(u, &l, &hgh);
        else
            rowStretch(v, &l, &hgh);
        ArcPixel p{at, t, 0, 0};
        toQuadrant(u, v, l, hgh, &p.lo, &p.hi);
        out.push_back(p);
    };
    // Columns where the curve is flatter than 45 degrees: the pixels above
    // and below; rows where it is steeper: the pixels left and right.
    alongAxis(x0, x0 + w, cx, rx, ry, [&](long x, double u, double v) {
        double t = std::atan2(v / ry, u / rx);
        add({x, nearestPixel(cy - v, true)}, t);
        add({x, nearestPixel(cy + v, false)}, -t);
    });
    alongAxis(y0, y0 + h, cy, ry, rx, [&](long y, double v, double u) {
        double t = std::atan2(-v / ry, u / rx);
        add({nearestPixel(cx - u, false), y}, M_PI - t);
        add({nearestPixel(cx + u, true), y}, t);
    });
    return out;
}

// An ellipse with no width or no height is the line between its ends,
// followed out and back: the arc's path runs from its start along the line,
// turns at each end its sweep passes, and stops at its end, so a pixel the
// sweep passes twice is drawn twice (and cancels under xor).  The start and
// end points are rounded towards the centre, as real servers draw them.
// Returns the corners of that path.
std::vector<PointL> flatArcPath(const xArc &arc, Origin o, const ArcGeometry &g) {
    long x0 = o.x + arc.x, y0 = o.y + arc.y;
    bool vertical = arc.width == 0;
    double half = (arc.width + arc.height) / 2.0;
    // Position along the line (0 at the left or top end) at parameter t.
    auto along = [&](double t) { return half + half * (vertical ? -std::sin(t) : std::cos(t)); };
    auto pixel = [&](double pos) {
        double k = pos > half + 1e-9 ? std::floor(pos + 1e-9) : std::ceil(pos - 1e-9);
        long at = static_cast<long>(k);
        return vertical ? PointL{x0, y0 + at} : PointL{x0 + at, y0};
    };
    std::vector<PointL> path{pixel(along(g.start))};
    // The line's ends lie at the parameters where the position is extreme:
    // multiples of pi (horizontal) or pi/2 plus multiples of pi (vertical).
    double phase = vertical ? M_PI / 2 : 0;
    double first = std::floor((g.start - phase) / M_PI + 1e-12) + 1;
    for (double k = first; phase + k * M_PI < g.start + g.extent - 1e-12; k += 1)
        path.push_back(pixel(along(phase + k * M_PI)));
    path.push_back(pixel(along(g.start + g.extent)));
    if (g.clockwise) std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

std::vector<PointL> thinArcPath(const xArc &arc, Origin o) {
    ArcGeometry g = arcGeometry(arc, o);
    if (!(g.extent > 0) || (arc.width == 0 && arc.height == 0)) return {};
    if (arc.width == 0 || arc.height == 0) return flatArcPath(arc, o, g);
    // Each pixel's place along the arc, from its start; pixels off the
    // sweep of a partial arc are left out.
    auto fromStart = [&g](double t) {
        t = std::fmod(t - g.start, 2 * M_PI);
        if (t < 0) t += 2 * M_PI;
        return t > 2 * M_PI - 1e-12 ? 0 : t;
    };
    // Two pixels standing for the same point (the ends of an axis of an
    // odd-sized ellipse) come in the order their own centres lie along the
    // sweep; one whose centre lies before the sweep's start stands for its
    // end.
    struct Along {
        double t, own;
        PointL at;
    };
    std::vector<Along> along;
    for (const ArcPixel &p : ellipsePixels(arc, o)) {
        double t = fromStart(p.t);
        // Whether the pixel's stretch meets the sweep, and whether it holds
        // the sweep's start (it comes first even when it stands for a point
        // before it).
        double lo = fromStart(p.lo), span = p.hi - p.lo;
        bool holdsStart = lo == 0 || lo + span > 2 * M_PI + 1e-12;
        if (!g.full() && lo > g.extent + 1e-12 && !holdsStart) continue;
        if (holdsStart && t > M_PI) t -= 2 * M_PI;
        double own = std::remainder(std::atan2((g.cy - static_cast<double>(p.at.y)) / g.ry,
                                               (static_cast<double>(p.at.x) - g.cx) / g.rx) -
                                        p.t,
                                    2 * M_PI);
        if (t == 0 && own < 0) t = 2 * M_PI;
        along.push_back({t, own, p.at});
    }
    std::stable_sort(along.begin(), along.end(), [](const Along &a, const Along &b) {
        return a.t != b.t ? a.t < b.t : a.own < b.own;
    });
    // A pixel that stands for two points of the curve comes once, at the
    // first.
    std::vector<PointL> chain;
    chain.reserve(along.size());
    std::unordered_set<uint64_t> seen;
    for (const Along &a : along) {
        const PointL &p = a.at;
        uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(p.y)) << 32) |
                       static_cast<uint32_t>(p.x);
        if (seen.insert(key).second) chain.push_back(p);
    }
    // Dashes start where the request's sweep starts: a clockwise whole
    // ellipse still starts with the pixel holding its start.
    if (g.clockwise) {
        std::reverse(chain.begin(), chain.end());
        if (g.full() && !chain.empty()) std::rotate(chain.rbegin(), chain.rbegin() + 1, chain.rend());
    }
    return chain;
}

void drawThinArcs(DrawablePtr pDraw, GCPtr pGC, int narcs, const xArc *parcs) {
    Origin o = drawOrigin(pDraw, pGC);
    ClipBox clip = clipExtents(pDraw, pGC);
    if (clip.empty()) return;
    // Arcs wholly outside the clip are not followed at all.
    auto visible = [&](const xArc &arc) {
        return mayTouch(arcGeometry(arc, o), 2, clip) && chargeWork(arcWork(arc.width, arc.height));
    };
    if (pGC->lineStyle != LineSolid) {
        for (int i = 0; i < narcs; ++i) {
            if (!visible(parcs[i])) continue;
            std::vector<PointL> path = thinArcPath(parcs[i], o);
            if (path.size() == 1) path.push_back(path[0]);
            drawZeroDashPath(pDraw, pGC, path);
        }
        return;
    }
    // Each arc draws each of its pixels once, the chain joined by thin
    // lines where the curve turns through 45 degrees faster than a pixel a
    // step; arcs that cross draw their common pixels once each, as thin
    // lines do.
    for (int i = 0; i < narcs; ++i) {
        if (!visible(parcs[i])) continue;
        std::vector<PointL> path = thinArcPath(parcs[i], o);
        if (path.size() == 1) path.push_back(path[0]);
        bool flat = parcs[i].width == 0 || parcs[i].height == 0;
        Coverage cov(clip, flat ? Coverage::Overlaps::drawEach : Coverage::Overlaps::drawOnce);
        zeroPolyline(path, false, cov);
        cov.fill(pDraw, pGC);
    }
}

}  // namespace em8::draw

extern "C" void miZeroPolyArc(DrawablePtr pDraw, GCPtr pGC, int narcs, xArc *parcs) {
    using namespace em8::draw;
    recordCall("miZeroPolyArc", {asArg(pDraw), asArg(pGC)});
    if (narcs <= 0 || !parcs) return;
    drawThinArcs(pDraw, pGC, narcs, parcs);
}
