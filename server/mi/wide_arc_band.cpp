#include "mi/wide_arc_band.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "mi/draw_budget.h"
#include "mi/draw_work.h"
#include "mi/poly_scan.h"

namespace em8::draw {
namespace {

// A point of the curve parallel to the ellipse at signed distance s along
// its outward normal, and how fast it moves with the parameter t.
struct ParallelPoint {
    double x, y, dxdt, dydt;
};

struct Angle {
    double t, c, s;  // the angle, its cosine and sine
};

Angle angle(double t) {
    return {t, std::cos(t), std::sin(t)};
}

// The angle d further on, without calling cos and sin for a short step:
// their series to the tenth power are exact to the last bit for |d| <= 0.1.
Angle turned(const Angle &a, double d) {
    if (!(std::fabs(d) <= 0.1)) return angle(a.t + d);
    double d2 = d * d;
    double cd = 1 - d2 * (1. / 2) * (1 - d2 * (1. / 12) * (1 - d2 * (1. / 30) * (1 - d2 * (1. / 56) * (1 - d2 * (1. / 90)))));
    double sd = d * (1 - d2 * (1. / 6) * (1 - d2 * (1. / 20) * (1 - d2 * (1. / 42) * (1 - d2 * (1. / 72) * (1 - d2 * (1. / 110))))));
    return {a.t + d, a.c * cd - a.s * sd, a.s * cd + a.c * sd};
}

ParallelPoint parallelAt(const ArcGeometry &g, double s, const Angle &a) {
    double c = a.c, sn = a.s;
    double inv = 1 / std::sqrt(g.ry * g.ry * c * c + g.rx * g.rx * sn * sn);
    double fx = g.rx + s * g.ry * inv, fy = g.ry + s * g.rx * inv;
    // d(1 / len) / dt = -(rx^2 - ry^2) sin t cos t / len^3
    double dinv = -(g.rx * g.rx - g.ry * g.ry) * sn * c * inv * inv * inv;
    double dfx = s * g.ry * dinv, dfy = s * g.rx * dinv;
    return {g.cx + fx * c, g.cy - fy * sn, dfx * c - fx * sn, -(dfy * sn + fy * c)};
}

// A stretch of one parallel curve over which y only falls or only rises
// with t (the curves are convex: they turn at the tops and bottoms only).
struct CurvePiece {
    double s = 0;
    bool outer = true;
    double ta = 0, tb = 0, ya = 0, yb = 0;
    double top = 0, bottom = 0;
    int dir = 0;              // +1 where the outline runs down the screen
    bool tangentTop = false;  // the top end is the curve's own top
    bool right = false;       // right of the centre
    bool started = false;     // last holds the row before's crossing
    ParallelPoint last{};
    Angle lastT{};
};

// The first column at or right of where the piece crosses row centre yc.
// Newton steps from the row before's crossing, kept inside a bracket that
// halves when they stray, go on until the column is certain: the next
// step would move x by far less than x lies from a pixel centre, or by
// next to nothing.
long crossingColumn(const ArcGeometry &g, CurvePiece &p, double yc) {
    if (g.rx == g.ry) {
        // Curves parallel to a circle are circles.
        double r = g.rx + p.s, dy = yc - g.cy;
        double half = std::sqrt(std::max(0.0, r * r - dy * dy));
        return firstColumnFrom(p.right ? g.cx + half : g.cx - half);
    }
    bool rising = p.yb > p.ya;
    double a = p.ta, b = p.tb;
    Angle t = p.lastT;
    ParallelPoint q = p.last;
    if (!p.started) {
        t = angle(p.ta + (p.tb - p.ta) * (yc - p.ya) / (p.yb - p.ya));
        q = parallelAt(g, p.s, t);
    }
    for (int i = 0; i < 60; ++i) {
        double err = q.y - yc;
        if (err == 0) break;
        ((err < 0) == rising ? a : b) = t.t;
        double next = q.dydt != 0 ? t.t - err / q.dydt : a;
        bool newton = next > a && next < b;
        if (!newton) next = 0.5 * (a + b);
        double step = next - t.t;
        if (newton && i > 0) {
            double moves = std::fabs(step * q.dxdt);
            double frac = std::fabs(q.x - static_cast<double>(static_cast<long>(q.x)));
            double offCentre = std::min(frac, 1 - frac);
            if (moves < 1e-12 || (moves < 1e-4 && 8 * moves < offCentre)) break;
        }
        t = newton ? turned(t, step) : angle(next);
        q = parallelAt(g, p.s, t);
    }
    p.started = true, p.last = q, p.lastT = t;
    return firstColumnFrom(q.x);
}

struct StraightEdge {
    double x0, y0, x1, y1;  // y0 < y1
    int dir;
};

// The outline's edges: at most four monotone pieces of each curve over a
// turn, and the two normals at the ends of a partial arc.
class BandOutline {
public:
    BandOutline(const ArcGeometry &g, double outer, double inner) : g_(g) {
        // A whole ellipse is followed from a top to the same top.
        double t0 = g.full() ? M_PI / 2 : g.start, t1 = t0 + (g.full() ? 2 * M_PI : g.extent);
        addCurve(outer, t0, t1, g.full(), true);
        addCurve(inner, t0, t1, g.full(), false);
        if (!g.full()) {
            ParallelPoint oa = parallelAt(g, outer, angle(t0)), ia = parallelAt(g, inner, angle(t0));
            ParallelPoint ob = parallelAt(g, outer, angle(t1)), ib = parallelAt(g, inner, angle(t1));
            addStraight(ob.x, ob.y, ib.x, ib.y);  // out to in at the end
            addStraight(ia.x, ia.y, oa.x, oa.y);  // in to out at the start
        }
    }

    double top() const {
        double v = INFINITY;
        for (int i = 0; i < nPieces_; ++i) v = std::min(v, pieces_[i].top);
        for (int i = 0; i < nStraight_; ++i) v = std::min(v, straight_[i].y0);
        return v;
    }
    double bottom() const {
        double v = -INFINITY;
        for (int i = 0; i < nPieces_; ++i) v = std::max(v, pieces_[i].bottom);
        for (int i = 0; i < nStraight_; ++i) v = std::max(v, straight_[i].y1);
        return v;
    }
    int edges() const { return nPieces_ + nStraight_; }

    // The crossings of row yc, sorted by column, and the column of a pixel
    // centre on the inner curve's top, which the band leaves out.
    int crossings(double yc, Crossing *xs, std::optional<long> *hole) {
        double reach = yc + kOnCentre;
        int n = 0;
        *hole = std::nullopt;
        for (int i = 0; i < nPieces_; ++i) {
            CurvePiece &p = pieces_[i];
            if (!(p.top <= reach && p.bottom > reach)) continue;
            if (p.tangentTop && yc - p.top <= kOnCentre) {
                // The row touches the curve's top: no crossing.
                double x = parallelAt(g_, p.s, angle(p.ya < p.yb ? p.ta : p.tb)).x;
                long c = firstColumnFrom(x);
                if (!p.outer && std::fabs(static_cast<double>(c) - x) <= kOnCentre) *hole = c;
                continue;
            }
            xs[n++] = {crossingColumn(g_, p, yc), p.dir};
        }
        for (int i = 0; i < nStraight_; ++i) {
            const StraightEdge &e = straight_[i];
            if (!(e.y0 <= reach && e.y1 > reach)) continue;
            double x = e.x0 + ((yc - e.y0) * (e.x1 - e.x0)) / (e.y1 - e.y0);
            xs[n++] = {firstColumnFrom(x), e.dir};
        }
        // A dozen at most: sorted by insertion.
        for (int i = 1; i < n; ++i)
            for (int j = i; j > 0 && xs[j].column < xs[j - 1].column; --j) std::swap(xs[j], xs[j - 1]);
        return n;
    }

    static constexpr int kMaxEdges = 12;

private:
    // The curve at offset s over [t0, t1], cut where it turns; the outer
    // curve is followed with t, the inner one against it.
    void addCurve(double s, double t0, double t1, bool full, bool outer) {
        double ta = t0;
        for (double k = std::floor((t0 - M_PI / 2) / M_PI) + 1;; k += 1) {
            double turn = M_PI / 2 + k * M_PI;
            bool last = !(turn < t1);
            double tb = last ? t1 : turn;
            if (tb > ta) addPiece(s, outer, ta, tb, ta != t0 || full, tb != t1 || full);
            if (last) break;
            ta = tb;
        }
    }
    void addPiece(double s, bool outer, double ta, double tb, bool aIsTurn, bool bIsTurn) {
        CurvePiece p;
        p.s = s, p.outer = outer, p.ta = ta, p.tb = tb;
        p.ya = parallelAt(g_, s, angle(ta)).y, p.yb = parallelAt(g_, s, angle(tb)).y;
        if (p.ya == p.yb) return;
        bool down = p.yb > p.ya;  // with t
        p.dir = (down == outer) ? 1 : -1;
        p.top = std::min(p.ya, p.yb), p.bottom = std::max(p.ya, p.yb);
        p.right = std::cos(0.5 * (ta + tb)) > 0;
        // A turn at the top end is a top of the curve (rather than a bottom).
        p.tangentTop = down ? aIsTurn : bIsTurn;
        pieces_[nPieces_++] = p;
    }
    void addStraight(double xa, double ya, double xb, double yb) {
        if (ya == yb) return;
        if (ya < yb)
            straight_[nStraight_++] = {xa, ya, xb, yb, 1};
        else
            straight_[nStraight_++] = {xb, yb, xa, ya, -1};
    }

    const ArcGeometry &g_;
    CurvePiece pieces_[10];
    StraightEdge straight_[2];
    int nPieces_ = 0, nStraight_ = 0;
};

// Where the line is wider than the ellipse is curved, the inner curve
// folds over itself and no longer bounds the band.  The outer half of the
// band is still bounded by the ellipse and the outer curve; the inner half
// is the union of the quadrilaterals between the inward normals at
// successive points of the sweep (one whose normals cross between its
// points fills as two triangles under the winding rule), reaching a hair
// past the ellipse so that their chords leave no gap against the outer
// half.  The points include the tops, bottoms and sides on the sweep,
// where centres tie with the curves.
void addFoldedBand(const ArcGeometry &g, double h, Coverage &cov) {
    constexpr double kChordError = 0.005, kOverlap = 2 * kChordError;
    addArcBand(g, h, 0, cov);
    double t0 = g.start, t1 = g.start + g.extent;
    std::vector<PointF> quad(4);
    auto ends = [&g, h](double t, PointF *out, PointF *in) {
        PointF p = g.at(t);
        VecF nrm = outwardNormal(g, t);
        *out = {p.x + nrm.x * kOverlap, p.y + nrm.y * kOverlap};
        *in = {p.x - nrm.x * h, p.y - nrm.y * h};
        // A centre on the inner curve's top is not the band's (it lies
        // above): lifted a little, the point leaves the centre out.
        if (std::fabs(std::remainder(t - M_PI / 2, 2 * M_PI)) < 1e-12) in->y -= 1e-6;
    };
    PointF out0, in0;
    ends(t0, &out0, &in0);
    double nextTurn = (std::floor(t0 / (M_PI / 2)) + 1) * (M_PI / 2);
    const ClipBox &clip = cov.clip();
    for (double t = t0; t < t1 && !cov.saturated();) {
        // A step that keeps the chords within kChordError of both curves:
        // the normal may turn by phi where (radius + h) phi^2 / 8 is that,
        // and it turns rx ry / len^2 as fast as t goes.  Where the inner
        // curve is far from the clip box, only the outer chord needs to be
        // that close (its error cannot show): the step is longer as long
        // as the inner points it passes, within the chord of the ellipse
        // and h times the turn of the normal of in0, miss the clip box.
        double c = std::cos(t), sn = std::sin(t);
        double len2 = g.rx * g.rx * sn * sn + g.ry * g.ry * c * c;
        double radius = len2 * std::sqrt(len2) / (g.rx * g.ry);
        double turnRate = g.rx * g.ry / len2;
        double near = std::sqrt(8 * kChordError / (radius + h)) / turnRate;
        double far = std::min(std::sqrt(8 * kChordError / (radius + kOverlap)) / turnRate, 0.5);
        double step = std::min(near, 0.5);
        if (far > step) {
            PointF a = g.at(t), b = g.at(std::min(t + far, t1));
            double reach = std::hypot(b.x - a.x, b.y - a.y) + h * far * turnRate * 2 + 2;
            if (in0.x + reach < static_cast<double>(clip.x1) || in0.x - reach > static_cast<double>(clip.x2) ||
                in0.y + reach < static_cast<double>(clip.y1) || in0.y - reach > static_cast<double>(clip.y2))
                step = far;
        }
        double next = std::min({t + step, t1, nextTurn});
        if (next == nextTurn) nextTurn += M_PI / 2;
        t = next;
        PointF out1, in1;
        ends(t, &out1, &in1);
        quad[0] = out0, quad[1] = out1, quad[2] = in1, quad[3] = in0;
        scanPolygon(quad, WindingRule, cov);
        out0 = out1, in0 = in1;
    }
}

}  // namespace

// The outward normal of the ellipse at parameter t (screen coordinates, y
// down).
VecF outwardNormal(const ArcGeometry &g, double t) {
    double nx = g.ry * std::cos(t), ny = -g.rx * std::sin(t);
    double len = std::hypot(nx, ny);
    return {nx / len, ny / len};
}

bool bandIsSimple(const ArcGeometry &g, double h) {
    if (!(g.rx > 0 && g.ry > 0 && g.extent > 0)) return false;
    return h < std::min(g.rx * g.rx / g.ry, g.ry * g.ry / g.rx);
}

void addArcBand(const ArcGeometry &g, double outer, double inner, Coverage &cov) {
    if (cov.saturated()) return;
    const ClipBox &clip = cov.clip();
    BandOutline outline(g, outer, inner);
    ++drawWork().pieces;
    long firstRow = std::max<long>(clip.y1, firstColumnFrom(outline.top()));
    long endRow = std::min<long>(clip.y2, firstColumnFrom(outline.bottom()));
    Crossing xs[BandOutline::kMaxEdges];
    for (long row = firstRow; row < endRow; ++row) {
        if (!chargeWork(1 + outline.edges())) break;
        std::optional<long> hole;
        int n = outline.crossings(static_cast<double>(row), xs, &hole);
        auto emit = [&](long x1, long x2) {
            if (hole && *hole >= x1 && *hole < x2) {
                if (x1 < *hole) cov.addRun(row, x1, *hole);
                x1 = *hole + 1;
            }
            if (x1 < x2) cov.addRun(row, x1, x2);
        };
        forEachNonZeroRun({xs, static_cast<std::size_t>(n)}, emit);
    }
}

namespace {

// An arc's round cap is the regular polygon of 2m sides inscribed in the
// circle of radius h about its end point, two corners on the line's edges
// (along the normal) and m sides to each side of them: so the real server
// draws it, m = ceil(pi h), as if each side were a unit of the circle's
// length (fitted on the caps of 60 to 400 arcs of each of 15 widths from
// 3 to 40: no pixel wrong but 2 of 3,317 near the outline at width 6; a
// line 1 or 2 wide takes 3 sides a half and one 4 wide 6, these least
// wrong).
class RoundCapPolygon {
public:
    RoundCapPolygon(PointF p, VecF out, double h) : p_(p), out_(out), h_(h) {
        sides_ = h <= 1 ? 3 : h == 2 ? 6 : static_cast<int>(std::ceil(M_PI * h));
        step_ = M_PI / sides_;
    }
    // The row's columns [x1, x2) whose centres lie inside.
    ColumnRun row(long row) const {
        double dy = static_cast<double>(row) - p_.y;
        if (!(std::fabs(dy) < h_)) return {};
        double half = std::sqrt(h_ * h_ - dy * dy);
        auto left = crossing(dy, -half, true), right = crossing(dy, half, false);
        if (!left || !right || !(*left < *right)) return {};
        return {firstColumnFrom(p_.x + *left), firstColumnFrom(p_.x + *right)};
    }

private:
    // Corner j, relative to p: at angle j step from the normal's side of
    // the line, turning through out.
    PointF corner(int j) const {
        double a = -M_PI / 2 + j * step_, c = std::cos(a), s = std::sin(a);
        VecF n{-out_.y, out_.x};
        double r = h_ - kCornerInset;
        return {r * (c * out_.x + s * n.x), r * (c * out_.y + s * n.y)};
    }
    // A pixel centre exactly on a corner pointing left is outside on the
    // real server (its corners, rounded their own way, fall a hair
    // inside): the polygon is drawn that hair smaller.
    static constexpr double kCornerInset = 1e-6;
    // Where the polygon's side near the circle's crossing at (x, dy)
    // crosses the row: the side under that point of the circle or one of
    // its neighbours (the polygon lies within a side's length of the
    // circle, also where the row only grazes it).  The leftmost or
    // rightmost crossing found, none where the row passes the polygon by.
    std::optional<double> crossing(double dy, double x, bool leftmost) const {
        VecF n{-out_.y, out_.x};
        double a = std::atan2(x * n.x + dy * n.y, x * out_.x + dy * out_.y);
        int k = static_cast<int>(std::floor((a + M_PI / 2) / step_));
        std::optional<double> best;
        double reach = dy + kOnCentre;
        for (int j = k - 2; j <= k + 2; ++j) {
            PointF a0 = corner(j), a1 = corner(j + 1);
            if (a0.y == a1.y) continue;
            if (a0.y > a1.y) std::swap(a0, a1);
            if (!(a0.y <= reach && a1.y > reach)) continue;
            double cx = a0.x + (dy - a0.y) * (a1.x - a0.x) / (a1.y - a0.y);
            if (!best || (leftmost ? cx < *best : cx > *best)) best = cx;
        }
        return best;
    }

    PointF p_;
    VecF out_;
    double h_, step_;
    int sides_;
};

// Cuts run (of the row dy from p) to the centres on out's side of the
// line through p across out, or on it.
ColumnRun frontHalf(ColumnRun run, PointF p, VecF out, double dy) {
    if (std::fabs(out.x) <= kOnCentre) return dy * out.y < -kOnCentre ? ColumnRun{} : run;
    // (x - p.x) out.x + dy out.y >= 0
    double edge = p.x - dy * out.y / out.x;
    if (out.x > 0)
        run.x1 = std::max(run.x1, firstColumnFrom(edge));
    else
        run.x2 = std::min(run.x2, firstColumnFrom(edge + 2 * kOnCentre));
    return run;
}

// The pixels of the round cap at p, or only its half beyond p along out.
void scanRoundCap(PointF p, VecF out, double h, bool half, Coverage &cov) {
    RoundCapPolygon cap(p, out, h);
    const ClipBox &clip = cov.clip();
    long firstRow = std::max<long>(clip.y1, firstColumnFrom(p.y - h));
    long endRow = std::min<long>(clip.y2, firstColumnFrom(p.y + h) + 1);
    if (!(h > 0) || !chargeWork(std::max(0L, endRow - firstRow))) return;
    for (long row = firstRow; row < endRow; ++row) {
        double dy = static_cast<double>(row) - p.y;
        ColumnRun run = cap.row(row);
        if (half) run = frontHalf(run, p, out, dy);
        if (run.x1 < run.x2) cov.addRun(row, run.x1, run.x2);
    }
}

}  // namespace

void addArcCap(PointF p, VecF out, int capStyle, double h, Coverage &cov) {
    if (capStyle == CapRound)
        scanRoundCap(p, out, h, false, cov);
    else
        addCap(p, out, capStyle, h, cov);
}

void addArcHalfCap(PointF p, VecF out, int capStyle, double h, Coverage &cov) {
    if (capStyle == CapRound)
        scanRoundCap(p, out, h, true, cov);
    else
        addCap(p, out, capStyle, h, cov);
}

void addWideArcBand(const ArcGeometry &g, double h, Coverage &cov) {
    if (!(g.rx > 0 && g.ry > 0 && g.extent > 0)) return;
    if (bandIsSimple(g, h))
        addArcBand(g, h, -h, cov);
    else
        addFoldedBand(g, h, cov);
}

void addOuterExtremes(const ArcGeometry &g, double h, Coverage &cov) {
    auto onSweep = [&g](double t) {
        if (g.full()) return true;
        double d = std::fmod(t - g.start, 2 * M_PI);
        if (d < 0) d += 2 * M_PI;
        return d > 0 && d < g.extent;
    };
    auto addIfCentre = [&cov](double x, double y) {
        long px = firstColumnFrom(x), py = firstColumnFrom(y);
        if (std::fabs(static_cast<double>(px) - x) <= kOnCentre &&
            std::fabs(static_cast<double>(py) - y) <= kOnCentre)
            cov.addPixel(px, py);
    };
    if (onSweep(M_PI / 2)) addIfCentre(g.cx, g.cy - g.ry - h);
    if (onSweep(M_PI)) addIfCentre(g.cx - g.rx - h, g.cy);
}

namespace {

// The lowest and highest value of cos over the sweep [t0, t0 + extent].
void cosineRange(double t0, double extent, double *lo, double *hi) {
    *lo = std::min(std::cos(t0), std::cos(t0 + extent));
    *hi = std::max(std::cos(t0), std::cos(t0 + extent));
    // Multiples of pi inside the sweep reach +1 or -1.
    for (double k = std::ceil(t0 / M_PI); k * M_PI <= t0 + extent; k += 1) {
        double c = std::fmod(std::fabs(k), 2.0) == 0 ? 1.0 : -1.0;
        *lo = std::min(*lo, c), *hi = std::max(*hi, c);
    }
}

}  // namespace

// The unit vector pointing away from the arc at its end point t: back
// along the path at the start, on along it at the end.  Where the path
// stands still (the turning point of a flat arc), away from the centre.
VecF awayFromArc(const ArcGeometry &g, double t, bool atStart) {
    double s = atStart ? -1 : 1;
    VecF d{s * -g.rx * std::sin(t), s * -g.ry * std::cos(t)};
    double len = std::hypot(d.x, d.y);
    if (len > 1e-9) return {d.x / len, d.y / len};
    PointF p = g.at(t);
    return direction({g.cx, g.cy}, p);
}

void addFlatArcCap(const ArcGeometry &g, PointF p, int capStyle, double h, Coverage &cov) {
    if (capStyle == CapProjecting)
        addPointCap(p, capStyle, h, cov);
    else
        addArcCap(p, g.rx == 0 && g.ry > 0 ? VecF{0, 1} : VecF{1, 0}, capStyle, h, cov);
}

void addFlatArcBand(const ArcGeometry &g, double h, Coverage &cov) {
    double lo = 0, hi = 0;
    if (g.ry == 0) {
        cosineRange(g.start, g.extent, &lo, &hi);
        addSegmentBody({g.cx + g.rx * lo, g.cy}, {g.cx + g.rx * hi, g.cy}, h, cov);
    } else {
        // y = cy - ry sin t, sin t = cos(t - pi / 2)
        cosineRange(g.start - M_PI / 2, g.extent, &lo, &hi);
        addSegmentBody({g.cx, g.cy - g.ry * hi}, {g.cx, g.cy - g.ry * lo}, h, cov);
    }
}

}  // namespace em8::draw
