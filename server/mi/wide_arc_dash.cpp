#include "mi/wide_arc_dash.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "mi/draw_budget.h"
#include "mi/wide_arc_band.h"
#include "mi/wide_dash.h"
#include "mi/wide_line.h"

namespace em8::draw {
namespace {

// One unit of the protocol's arc angles, a 64th of a degree, in radians.
constexpr double kAngleUnit = M_PI / (180.0 * 64.0);
constexpr std::int64_t kQuadrantUnits = 90 * 64;

// The dashes along the request's sweep, one after the other, as a real
// server lays them.  Lengths are measured along the chords between the
// ellipse's points at whole degrees of its parameter, a point between two
// of them moving along its chord in proportion to the parameter.  Each
// dash ends where that length from its start reaches the dash's length,
// that end then taken to a whole unit of angle towards the nearest
// horizontal axis (down in the first and third quadrants, up in the
// others), and at least one unit on: the next dash starts there, so the
// rounding carries on from dash to dash.  Positions are sweep angles:
// radians from the sweep's start, along it.
class DashWalk {
public:
    DashWalk(const ArcGeometry &g, const DashPattern &dashes) : g_(g), dashes_(dashes) {
        dir_ = g.clockwise ? -1 : 1;
        double t0 = g.clockwise ? g.start + g.extent : g.start;
        startUnits_ = beginUnits_ = std::llround(t0 / kAngleUnit);
        DashPattern::Place p = dashes.placeAt(0);
        index_ = p.index;
        endUnits_ = endOf(startUnits_, static_cast<double>(p.left));
    }
    int index() const { return index_; }
    long serial() const { return serial_; }  // which dash along the sweep
    double begin() const { return sweepOf(beginUnits_); }
    double end() const { return sweepOf(endUnits_); }
    void next() {
        index_ = dashes_.next(index_);
        ++serial_;
        beginUnits_ = endUnits_;
        endUnits_ = endOf(beginUnits_, static_cast<double>(dashes_.length(index_)));
    }

private:
    static constexpr double kDegreeUnits = 64;

    double sweepOf(std::int64_t units) const {
        return static_cast<double>((units - startUnits_) * dir_) * kAngleUnit;
    }
    // The chord from the ellipse's point at k degrees to the one at k + 1
    // (the last one kept: short dashes follow one another along a chord).
    double chord(double k) {
        if (k != chordAt_) {
            double a = k * kDegreeUnits * kAngleUnit, b = (k + 1) * kDegreeUnits * kAngleUnit;
            chordAt_ = k;
            chord_ = std::hypot(g_.rx * (std::cos(b) - std::cos(a)), g_.ry * (std::sin(b) - std::sin(a)));
        }
        return chord_;
    }
    // The unit len further along the sweep from the whole unit from, as
    // above.
    std::int64_t endOf(std::int64_t from, double len) {
        if (!(std::max(g_.rx, g_.ry) > 0)) return from + dir_ * 4 * kQuadrantUnits;  // a point: no end
        auto u = static_cast<double>(from);
        for (;;) {
            // The chord u lies on, going the sweep's way, and where it ends.
            double k = dir_ > 0 ? std::floor(u / kDegreeUnits) : std::ceil(u / kDegreeUnits) - 1;
            double edge = (dir_ > 0 ? k + 1 : k) * kDegreeUnits;
            double c = chord(k), rest = c * std::fabs(edge - u) / kDegreeUnits;
            if (rest > len) {
                u += dir_ * len / c * kDegreeUnits;  // within the chord: less than a degree on
                break;
            }
            if (!chargeWork(1)) return from + dir_ * 4 * kQuadrantUnits;  // out of budget: no end
            len -= rest;
            u = edge;
        }
        std::int64_t quadrant = static_cast<std::int64_t>(std::floor(u / static_cast<double>(kQuadrantUnits)));
        auto units = static_cast<std::int64_t>(quadrant % 2 == 0 ? std::floor(u) : std::ceil(u));
        if ((units - from) * dir_ <= 0) units = from + dir_;
        return units;
    }

    const ArcGeometry &g_;
    const DashPattern &dashes_;
    int dir_ = 1;
    std::int64_t startUnits_ = 0, beginUnits_ = 0, endUnits_ = 0;
    int index_ = 0;
    long serial_ = 0;
    double chordAt_ = std::nan(""), chord_ = 0;
};

// The dash being laid: which one, and where it began.
struct OpenDash {
    bool open = false;
    long serial = -1;
    int index = 0;
    double s0 = 0;  // sweep angle
    bool capStart = false;  // it began at a dash boundary inside the arc
};

}  // namespace

void drawWideDashedArc(DrawablePtr pDraw, GCPtr pGC, const ArcGeometry &g, const DashPattern &dashes) {
    ClipBox clip = clipExtents(pDraw, pGC);
    double h = pGC->lineWidth / 2.0;
    int cap = pGC->capStyle;
    bool doubleDash = pGC->lineStyle == LineDoubleDash;
    int dashCap = doubleDash ? CapButt : cap;
    bool closed = g.full();
    auto drawn = [doubleDash](int index) { return index % 2 == 0 || doubleDash; };

    // The chords' error is judged at the outer edge of the line.  An
    // ellipse that is a point has no dashes, only a partial arc's caps.
    ArcGeometry outer = g;
    outer.rx += h, outer.ry += h;
    bool point = !(std::max(g.rx, g.ry) > 0);
    std::vector<PointF> path;
    if (!point) path = arcSamples(g, 0.02 * std::max(g.rx, g.ry) / std::max({outer.rx, outer.ry, 1.0}));
    std::size_t n = path.size();
    if (n < 2 && !point) return;
    // Point j along the request's sweep, and the parameter at sweep angle s.
    auto pointAt = [&](std::size_t j) { return path[g.clockwise ? n - 1 - j : j]; };
    double sweepStart = g.clockwise ? g.start + g.extent : g.start;
    auto paramOf = [&](double s) { return g.clockwise ? sweepStart - s : sweepStart + s; };
    // The unit tangent at t, along the request's sweep (away from the
    // centre where a flat arc turns).
    auto along = [&g](double t) { return awayFromArc(g, t, g.clockwise); };
    // An ellipse with no width or no height runs along a line, and takes
    // the caps of one (addFlatArcCap).
    bool flat = !(g.rx > 0 && g.ry > 0);
    auto addDashCap = [&](PointF p, VecF out, int style, Coverage &cov) {
        if (flat)
            addFlatArcCap(g, p, style, h, cov);
        else
            addArcCap(p, out, style, h, cov);
    };

    DashPaint paint(clip, DashPaint::Layering::evenOnTop);
    OpenDash cur;
    auto finish = [&](double s1, bool capEnd) {
        if (!cur.open) return;
        cur.open = false;
        double t0 = paramOf(cur.s0), t1 = paramOf(s1);
        if (!drawn(cur.index) || t1 == t0) return;
        ArcGeometry piece = g;
        piece.start = std::min(t0, t1);
        piece.extent = std::fabs(t1 - t0);
        Coverage cov(clip);
        if (flat) {
            addFlatArcBand(piece, h, cov);
        } else {
            addOuterExtremes(piece, h, cov);
            addWideArcBand(piece, h, cov);
        }
        if (cur.capStart) addDashCap(g.at(t0), awayFromArc(g, t0, !g.clockwise), dashCap, cov);
        if (capEnd) addDashCap(g.at(t1), along(t1), dashCap, cov);
        paint.paint(cov, cur.index % 2 == 0);
    };

    // How far along a dash's caps reach, and how far its cut ends may turn
    // away from the normal at a chord's ends (the normals turn by at most
    // the chords' angle).
    double step = n > 1 ? g.extent / static_cast<double>(n - 1) : 0;
    double reach = (dashCap == CapRound || dashCap == CapProjecting ? h : 0) + 1 +
                   (flat ? h : h * step * std::max(g.rx, g.ry) / std::min(g.rx, g.ry));
    DashWalk walk(g, dashes);
    for (std::size_t j = 0; j + 1 < n && chargeWork(1); ++j) {
        PointF a = pointAt(j), b = pointAt(j + 1);
        double chord = 0;
        VecF d = direction(a, b, &chord);
        double sa = step * static_cast<double>(j), sb = step * static_cast<double>(j + 1);
        double u0 = 0, u1 = 0;
        if (!visibleRange(a, d, chord, h, reach, clip, &u0, &u1)) {
            // A dash reaching past the clip box is cut where it leaves it.
            finish(sa, false);
            continue;
        }
        // Where the visible stretch of the chord begins and ends, as
        // sweep angles.
        double from = sa + (chord > 0 ? (sb - sa) * u0 / chord : 0);
        double to = sa + (chord > 0 ? (sb - sa) * u1 / chord : 0);
        if (u0 > 0) finish(from, false);
        while (walk.end() <= from && chargeWork(1)) {
            if (cur.open && cur.serial == walk.serial()) finish(walk.end(), true);
            walk.next();
        }
        while (walk.begin() < to && !budgetState().exceeded) {
            if (!cur.open || cur.serial != walk.serial()) {
                // A dash begins at a boundary inside the arc, or at its start.
                double s0 = std::max(walk.begin(), from);
                bool boundary = walk.begin() >= from && (walk.begin() > 0 || closed);
                cur = {true, walk.serial(), walk.index(), s0, boundary};
            }
            if (walk.end() >= to) break;
            finish(walk.end(), true);
            if (!chargeWork(1)) break;
            walk.next();
        }
        if (u1 < chord * (1 - 1e-12)) finish(to, false);
    }
    finish(g.extent, false);

    if (!closed || !flat) {
        // The caps at the arc's ends, in the colour of the dash there (the
        // last dash reaching the end, not the one that would follow it).
        // A whole turn of an ellipse takes them too, where its sweep starts
        // and ends, but for LineDoubleDash only the start's (a flat one's
        // whole turn takes none).
        auto pathCap = [&](double t, VecF out, int index) {
            if (!drawn(index)) return;
            Coverage cov(clip);
            if (doubleDash && !flat)
                addArcHalfCap(g.at(t), out, cap, h, cov);
            else
                addDashCap(g.at(t), out, cap, cov);
            paint.paint(cov, index % 2 == 0);
        };
        double t0 = paramOf(0), t1 = paramOf(g.extent);
        pathCap(t0, awayFromArc(g, t0, !g.clockwise), dashes.placeAt(0).index);
        while (walk.end() < g.extent && chargeWork(1)) walk.next();
        if (!closed || !doubleDash) pathCap(t1, along(t1), walk.index());
    }
    paint.fill(pDraw, pGC);
}

}  // namespace em8::draw
