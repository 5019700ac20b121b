// Thin arcs: the chain of pixels an incremental walk over the ellipse
// finds (see quarterWalk), and of a partial arc the run of it between the
// pixels its end angles give (see sweepStart), in order along the arc.  No
// trigonometry per pixel: a partial arc takes the cosine and sine of its
// two end angles.
// Dashed thin arcs use the thin dash rule along that chain.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

#include "cfb/cfb_internal.h"
#include "cfb/thin_line_writer.h"
#include "mi/arc_draw.h"
#include "mi/arc_geometry.h"
#include "mi/dash_pattern.h"
#include "mi/direct_spans.h"
#include "mi/draw_budget.h"
#include "mi/span_batch.h"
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

// The pixels of a whole ellipse are found by an incremental walk over one
// quarter, in half-pixel offsets from the centre so that odd and even sizes
// are exact integers: U = 2u, V = 2v with v upwards, and the curve
// E(U, V) = H^2 U^2 + W^2 V^2 - W^2 H^2 = 0 for the arc rectangle's width W
// and height H.  From the top the walk steps along x while the curve is
// flatter than 45 degrees at the right edge of the current pixel
// (H^2 (U + 1) < W^2 V), taking the diagonal step when the curve passes
// below the midpoint between the two candidates (a tie steps), then along
// y, taking the diagonal when the curve passes outside the midpoint.  As
// real servers draw it, an ellipse of even width leaves its top pixel
// sideways whatever the slope, and the walk ends along its last row out to
// the end of the axis.
struct QuarterPixel {
    long u, v;  // half-pixel offsets from the centre, v upwards
};

// The error terms are exact integers, kept up to date by differences as
// the walk steps: in 64 bits while H^2 U^2 stays below 2^60, else in 128
// (the largest sizes reach 2^64).  visit(u, v, alongU, alongV) is called
// for each pixel in turn from the top with the step that reached it: each
// adds 2 to u, takes 2 from v, or both.  Only the first pixel can lie on
// the vertical axis.
template <class Int, class Visit>
void walkQuarter(long W, long H, Visit visit) {
    const Int w2 = Int(W) * W, h2 = Int(H) * H;
    long u = W & 1, v = H;
    const long vEnd = H & 1;
    visit(u, v, false, false);
    if (W % 2 == 0) {
        if (u >= W) return;
        u += 2;
        visit(u, v, true, false);
    }
    // Along x while the curve is flatter than 45 degrees (slope negative),
    // with E at the midpoint below the next pixel and its changes as u or
    // v step.
    {
        Int slope = h2 * (u + 1) - w2 * v;
        Int below = h2 * (u + 2) * (u + 2) + w2 * (v - 1) * (v - 1) - w2 * h2;
        Int byU = h2 * (4 * u + 12), byV = w2 * (8 - 4 * v);
        while (slope < 0) {
            if (u >= W) return;
            const bool square = below < 0;
            u += 2, slope += 2 * h2, below += byU, byU += 8 * h2;
            // An odd height's last column steps square onto the row
            // above the axis; its mirror image holds the one below.
            const bool down = !square && v - 2 >= vEnd;
            if (down) v -= 2, slope += 2 * w2, below += byV, byV += 8 * w2;
            visit(u, v, true, down);
        }
    }
    // Then along y, with E at the midpoint beside the next pixel.
    {
        Int beside = h2 * (u + 1) * (u + 1) + w2 * (v - 2) * (v - 2) - w2 * h2;
        Int byU = h2 * (4 * u + 8), byV = w2 * (12 - 4 * v);
        while (v > vEnd) {
            const bool square = u >= W || beside > 0;
            v -= 2, beside += byV, byV += 8 * w2;
            if (!square) u += 2, beside += byU, byU += 8 * h2;
            visit(u, v, !square, true);
        }
    }
    while (u < W) {
        u += 2;
        visit(u, v, true, false);
    }
}

template <class Visit>
void visitQuarter(long W, long H, Visit visit) {
    constexpr long small = 1L << 14;
    if (W < small && H < small)
        walkQuarter<std::int64_t>(W, H, visit);
    else
        walkQuarter<__int128>(W, H, visit);
}

void quarterWalk(long W, long H, std::vector<QuarterPixel> &out) {
    out.clear();
    visitQuarter(W, H, [&](long u, long v, bool, bool) { out.push_back({u, v}); });
}

// The whole ellipse, counter-clockwise from its right end (angle 0), each
// pixel once: the quarter and its mirror images, a pixel on an axis shared
// by the quarters beside it.
void ellipseChain(long W, long H, std::vector<QuarterPixel> &chain) {
    thread_local std::vector<QuarterPixel> quarter;
    quarterWalk(W, H, quarter);
    chain.clear();
    chain.reserve(4 * quarter.size());
    for (auto p = quarter.rbegin(); p != quarter.rend(); ++p) chain.push_back(*p);
    for (const QuarterPixel &p : quarter)
        if (p.u != 0) chain.push_back({-p.u, p.v});
    for (auto p = quarter.rbegin(); p != quarter.rend(); ++p)
        if (p->v != 0) chain.push_back({-p->u, -p->v});
    for (const QuarterPixel &p : quarter)
        if (p.u != 0 && p.v != 0) chain.push_back({p.u, -p.v});
    // An odd height whose last row reaches its end along x crosses each end
    // of the horizontal axis from the row above to the one below and back:
    // the two end pixels come in the other order.
    const std::size_t s = quarter.size();
    if ((H & 1) && s >= 2 && quarter[s - 2].v == quarter[s - 1].v) {
        const std::size_t left = 2 * s - (quarter[0].u == 0 ? 1 : 0) - 1;
        std::swap(chain[left], chain[left + 1]);
        std::swap(chain.front(), chain.back());
    }
}

// Where a partial arc begins on the chain, as the real server draws it.
// The rule is stated for a sweep starting in the upper half; the lower half
// is the upper one turned about the centre, and the end of a sweep is the
// start of the sweep run backwards, on the ellipse mirrored top to bottom.
// With X = (width + 1) cos a and Y = height sin a in half pixels, a start
// below 45 degrees from the horizontal axis (parameter angle) takes the row
// holding Y (rows span [v, v + 2) of an even height, [v - 1, v + 1) of an
// odd one) and in it the pixel nearest the vertical axis on the start's
// side; else the column holding X (spanning towards the vertical axis from
// the pixel, half a pixel further out for an odd width) and in it the pixel
// nearest the top.  A start never lies in the quadrant before its own: it
// moves on to the first pixel of its quadrant, a pixel on an axis belonging
// to the quadrant that begins there (counter-clockwise).  An end exactly on
// an axis takes the start's pixel as it is.
struct SweepEnd {
    long a;         // angle in 64ths of a degree, [0, 360 * 64)
    bool mirrored;  // the end of a sweep: the start on the mirrored ellipse
    bool clamped;   // kept out of the quadrant before its own
};

// The quadrant (0 to 3 counter-clockwise from the upper right) a pixel
// belongs to, axes to the quadrant starting there.
int quadrantOf(PointL p) {
    if (p.x > 0 && p.y >= 0) return 0;
    if (p.x <= 0 && p.y > 0) return 1;
    if (p.x < 0 && p.y <= 0) return 2;
    return 3;
}

// The quadrant of the chain's pixel i, counted round the chain.
int chainQuadrant(const std::vector<QuarterPixel> &chain, std::size_t i) {
    const QuarterPixel &p = chain[i % chain.size()];
    return quadrantOf({p.u, p.v});
}

// Where the chain holds the pixel (u, v), if it does.
std::optional<std::size_t> chainIndexOf(const std::vector<QuarterPixel> &chain, long u, long v) {
    for (std::size_t i = 0; i < chain.size(); ++i)
        if (chain[i].u == u && chain[i].v == v) return i;
    return std::nullopt;
}

// The cosine and sine of an angle in 64ths of a degree, [0, 360 * 64):
// exact on the axes, as the real server takes them.
std::pair<double, double> cosSin(long a) {
    constexpr long quarter = 90 * 64;
    if (a % quarter == 0) {
        const int k = static_cast<int>(a / quarter);
        return {k == 0 ? 1 : k == 2 ? -1 : 0, k == 1 ? 1 : k == 3 ? -1 : 0};
    }
    const double t = static_cast<double>(a) / 64.0 * M_PI / 180.0;
    return {std::cos(t), std::sin(t)};
}

std::size_t sweepStart(const std::vector<QuarterPixel> &chain, long W, long H, SweepEnd end) {
    constexpr long turn = 360 * 64, quarter = 90 * 64;
    const long a = end.mirrored ? (turn - end.a) % turn : end.a;
    // An end's cosine and sine are those of its own angle, the sine's sign
    // turned, not those of the mirrored angle: they differ in the last bit,
    // which decides a row or column the end falls exactly on the edge of.
    auto [co, si] = cosSin(end.a);
    if (end.mirrored) si = -si;
    const bool turned = a >= 2 * quarter;
    const long r = turned ? a - 2 * quarter : a;
    const double x = static_cast<double>(W + 1) * co * (turned ? -1 : 1);
    const double y = static_cast<double>(H) * si * (turned ? -1 : 1);
    // The chain's pixels as the rule sees them: mirrored for the end,
    // turned for the lower half.  The mirror image of the axis pixel a
    // quadrant starts with is the one it ends with.
    auto mirror = [&](const QuarterPixel &p) { return PointL{p.u, end.mirrored ? -p.v : p.v}; };
    auto seen = [&](const QuarterPixel &p) {
        const PointL m = mirror(p);
        return turned ? PointL{-m.x, -m.y} : m;
    };
    auto quadrant = [&](const QuarterPixel &p) {
        const PointL m = mirror(p);
        return end.mirrored ? (3 - quadrantOf({m.x, -m.y})) : quadrantOf(m);
    };
    const bool rows = r < quarter / 2 || r > 3 * quarter / 2;
    const bool right = r < quarter;
    auto even = [](double v) { return 2 * static_cast<long>(std::floor(v / 2)); };
    auto evenUp = [](double v) { return 2 * static_cast<long>(std::ceil(v / 2)); };
    const long want = rows ? even(y) + (H & 1)
                           : (right ? even(x) - (W & 1) : evenUp(x) + (W & 1));
    // The best pixel of the row (on the start's side, nearest the vertical
    // axis) or column (nearest the top), and failing any, the pixel nearest
    // to the point.
    const std::size_t n = chain.size(), none = n;
    std::size_t best = none, nearest = 0;
    bool bestOnSide = false;
    double nearestD = 1e300;
    for (std::size_t i = 0; i < n; ++i) {
        const PointL q = seen(chain[i]);
        const double du = static_cast<double>(q.x) - x, dv = static_cast<double>(q.y) - y;
        if (du * du + dv * dv < nearestD) nearestD = du * du + dv * dv, nearest = i;
        if (rows ? q.y != want : (q.x != want || q.y <= 0)) continue;
        const bool onSide = !rows || (right ? q.x >= 0 : q.x <= 0);
        bool better = best == none || (onSide && !bestOnSide);
        if (!better && onSide == bestOnSide) {
            const PointL b = seen(chain[best]);
            better = rows ? std::labs(q.x) < std::labs(b.x) : q.y > b.y;
        }
        if (better) best = i, bestOnSide = onSide;
    }
    if (best == none) best = nearest;
    if (!end.clamped) return best;
    // Counter-clockwise on the rule's ellipse is backwards along the chain
    // when mirrored.
    const int own = static_cast<int>(a / quarter);
    if (quadrant(chain[best]) == (own + 3) % 4)
        for (std::size_t k = 0; k < n && quadrant(chain[best]) != own; ++k)
            best = end.mirrored ? (best + n - 1) % n : (best + 1) % n;
    return best;
}

// Quadrant q's last pixel from chain[i] on.  Where the two end pixels at
// the horizontal axis come in the other order, an end stops at the first
// of them and a start (orLater) at the second.
std::size_t lastOfQuadrant(const std::vector<QuarterPixel> &chain, int q, std::size_t i, bool orLater = false) {
    const std::size_t n = chain.size();
    for (std::size_t k = 0; k < n && chainQuadrant(chain, i + 1) == q; ++k) i = (i + 1) % n;
    if (chainQuadrant(chain, i + 2) != q) return i;
    return orLater ? (i + 2) % n : (i + 1) % n;
}

// An end by rows in the upper left or lower right quadrant, where the real
// server does not end the sweep where it enters the end's row but where
// the start says, in two cases.  When that row is the top or bottom one of
// an ellipse of height 1 or 3 (where the quadrant begins), a start in the
// same quadrant runs on to the quadrant's last pixel, and one in the
// quadrant before ends at its own mirror image across the vertical axis or
// one pixel on; for any row, so does a start in the quadrant before that
// lies in the end's row.  Nothing (the usual end) otherwise.
std::optional<std::size_t> farRowEnd(const std::vector<QuarterPixel> &chain, long W, long H, long start, long stop,
                                     std::size_t first) {
    constexpr long quarter = 90 * 64;
    const int q = static_cast<int>(stop / quarter);
    if (q % 2 == 0 || stop % quarter < quarter / 2) return std::nullopt;
    const double y = static_cast<double>(H) * std::fabs(cosSin(stop).second);
    const long row = 2 * static_cast<long>(std::floor(y / 2)) + (H & 1);
    const bool farRow = row == H && H % 2 == 1;
    // Within a degree past the diagonal the end takes the start's windows
    // near the axis and the diagonal the other way (see below).
    const bool endNearDiagonal = stop % quarter < 46 * 64;
    const std::size_t n = chain.size();
    const long farV = q == 1 ? H : -H, endV = q == 1 ? row : -row;
    const QuarterPixel s = chain[first];
    auto quadrantEnd = [&](std::size_t i) { return lastOfQuadrant(chain, q, i); };
    if (farRow && start / quarter == q && start < stop && chainQuadrant(chain, first) == q) {
        // Nothing from the axis (but the bottom pixel of an even width
        // from the lower one), from a start kept out of the quadrant
        // before, or within a degree after the axis or before the diagonal;
        // by rows from that row, the top or bottom pixel alone or nothing.
        const long r = start % quarter;
        const std::size_t none = (first + n - 1) % n;
        if (r == 0) return !endNearDiagonal && s.u == 0 ? first : none;
        if (r == quarter / 2) return std::nullopt;  // exactly on the diagonal: as usual
        const bool clamped = sweepStart(chain, W, H, {start, false, false}) != first;
        if (clamped || (endNearDiagonal && (r < 64 || (r > 44 * 64 && r < quarter / 2)))) return none;
        if (r >= quarter / 2 && s.v == farV) return s.u == 0 ? first : none;
        return s.u == 0 ? first : quadrantEnd(first);
    }
    if (start / quarter != (q + 3) % 4) return std::nullopt;
    const long r = start % quarter;
    if (farRow && r < quarter / 2 && s.v == farV) {
        // From that row by rows it meets the start pixel alone (the top or
        // bottom one of an even width) or nothing.
        return s.u == 0 ? std::nullopt : std::optional<std::size_t>((first + n - 1) % n);
    }
    if (farRow && r == 0) {
        // From the axis: up to the first pixel of the quadrant when that
        // is the top or bottom one, else short of it.
        std::size_t i = first;
        for (std::size_t k = 0; k < n && chainQuadrant(chain, i) != q; ++k) i = (i + 1) % n;
        return chain[i].u == 0 ? i : (i + n - 1) % n;
    }
    if (r < quarter / 2 || !(farRow || s.v == endV)) return std::nullopt;
    // From a column, the start's mirror image and, but within a degree of
    // the diagonal or the axis, one pixel more while that stays in the row
    // (else the quadrant's last pixel).
    const bool more = !endNearDiagonal || (r >= 46 * 64 && r <= 89 * 64);
    const std::optional<std::size_t> mirror = chainIndexOf(chain, -s.u, s.v);
    if (!mirror || !more) return mirror;
    const std::size_t i = *mirror;
    if (farRow && s.v != farV) return quadrantEnd(i);
    if (chain[(i + 1) % n].v == s.v) return (i + 1) % n;
    return quadrantEnd(i);
}

// A start by rows in the upper left or lower right quadrant in the top or
// bottom row of an ellipse of height 1 or 3, where the real server takes
// the start from the end: an end by columns in the quadrant after puts it
// one pixel on from the end's mirror image across the horizontal axis (the
// start quadrant's last pixel where one pixel on leaves the row); an end
// by columns before the start in its own quadrant, or one two quadrants on
// that still lies on a pixel of the quadrant after, at the start
// quadrant's last pixel.  Nothing (the usual start) otherwise.
std::optional<std::size_t> farRowStart(const std::vector<QuarterPixel> &chain, long W, long H, long start,
                                       long stop, std::size_t first, std::size_t last) {
    constexpr long quarter = 90 * 64;
    const int q = static_cast<int>(start / quarter);
    const QuarterPixel s = chain[first];
    const long farV = q == 1 ? H : -H;
    if (q % 2 == 0 || start % quarter <= quarter / 2 || H % 2 == 0 || s.v != farV) return std::nullopt;
    const std::size_t n = chain.size();
    const QuarterPixel e = chain[last];
    const int endQuadrant = static_cast<int>(stop / quarter), after = (q + 1) % 4;
    const bool endByColumns = (stop % quarter > quarter / 2) == (endQuadrant % 2 == 0);
    // Nearly a whole turn from within a degree after the diagonal to within
    // a degree before it keeps the usual start.
    const bool acrossDiagonal = start % quarter < 46 * 64 && stop % quarter >= 44 * 64;
    if ((endQuadrant == q && stop < start && endByColumns && !acrossDiagonal) ||
        (endQuadrant == (q + 2) % 4 && quadrantOf({e.u, e.v}) == after))
        return lastOfQuadrant(chain, q, first, true);
    if (endQuadrant != after || !endByColumns || e.v != -farV) return std::nullopt;
    // The mirror image alone for an end whose point lies within a pixel of
    // the vertical axis, or for a start and an end both within a degree
    // past their diagonals.
    const double x = static_cast<double>(W + 1) * std::fabs(cosSin(stop).first);
    const bool mirrorOnly = x < 2 || (start % quarter < 46 * 64 && stop % quarter < 46 * 64);
    const std::optional<std::size_t> mirror = chainIndexOf(chain, e.u, farV);
    if (!mirror || mirrorOnly) return mirror;
    const std::size_t i = *mirror;
    if (chain[(i + 1) % n].v == farV) return (i + 1) % n;
    return lastOfQuadrant(chain, q, i, true);
}

// The pixels a sweep meets are one run of the chain (cyclically):
// [first, first + count).
struct Run {
    std::size_t first, count;
};
Run sweepRun(const std::vector<QuarterPixel> &chain, const xArc &arc) {
    const std::size_t n = chain.size();
    const long turn = 360 * 64, a1 = arc.angle1, a2 = arc.angle2;
    // More than a whole turn is a whole turn from angle1.
    const long sweep = std::min(std::labs(a2), turn), start = a2 < 0 ? a1 - sweep : a1;
    auto angle = [&](long v) { return ((v % turn) + turn) % turn; };
    auto endAt = [&](long stop) {
        return stop % (90 * 64) == 0 ? sweepStart(chain, arc.width, arc.height, {stop, false, false})
                                     : sweepStart(chain, arc.width, arc.height, {stop, true, true});
    };
    // A whole turn either way starts where the anticlockwise one does (a
    // clockwise one is that run backwards).
    if (sweep == turn) return {sweepStart(chain, arc.width, arc.height, {angle(start), false, true}), n};
    std::size_t first = sweepStart(chain, arc.width, arc.height, {angle(start), false, true});
    const long stop = angle(start + sweep);
    // Only an end by rows in the upper left or lower right quadrant can be
    // a far-row end: tested here first, which keeps the common path short.
    std::optional<std::size_t> far;
    if (stop / (90 * 64) % 2 == 1 && stop % (90 * 64) >= 45 * 64)
        far = farRowEnd(chain, arc.width, arc.height, angle(start), stop, first);
    const std::size_t last = far ? *far : endAt(stop);
    // Only a start by rows in the upper left or lower right quadrant of an
    // ellipse 1 or 3 high can be a far-row start.
    if (arc.height <= 3 && angle(start) / (90 * 64) % 2 == 1 && angle(start) % (90 * 64) > 45 * 64)
        if (const auto moved = farRowStart(chain, arc.width, arc.height, angle(start), stop, first, last))
            first = *moved;
    std::size_t count = (last + n - first) % n + 1;
    // Start and end on neighbouring pixels: all of the ellipse, or none.
    if (sweep > turn / 2 && count < n / 4) count = n;
    if (sweep < turn / 2 && count > 3 * n / 4) count = 0;
    return {first, count};
}

// Where a sweep of a flat ellipse (no width or no height) starts or ends
// at angle a (64ths of a degree), as a position along its line from the
// left or top end: the column or row the ends of an ellipse's sweep take
// (X = (width + 1) cos a, or Y = height sin a, in half pixels, towards the
// centre; on an axis an odd size's pixel lies counter-clockwise of it in the
// upper half and the right one, clockwise in the others), kept out of the
// quadrant before the start's (or after the end's) as on an ellipse, whose
// axis pixels here are the line's ends and its middle.
long flatEnd(const xArc &arc, long a, bool isEnd) {
    constexpr long turn = 360 * 64, quarter = 90 * 64;
    a = ((a % turn) + turn) % turn;
    const auto [co, si] = cosSin(a);
    auto down = [](double v) { return 2 * static_cast<long>(std::floor(v / 2)); };
    auto up = [](double v) { return 2 * static_cast<long>(std::ceil(v / 2)); };
    const int q = static_cast<int>(a / quarter);
    const bool clamp = !(isEnd && a % quarter == 0);
    // The quadrant owning offset p (half pixels) along the line in the
    // sweep's half, and the counter-clockwise step there.
    auto settle = [&](long p, auto owner, long ccw) {
        if (clamp && !isEnd && owner(p) == (q + 3) % 4) p += ccw;
        if (clamp && isEnd && owner(p) == (q + 1) % 4) p -= ccw;
        return p;
    };
    if (arc.height == 0) {
        const long W = arc.width;
        const double x = static_cast<double>(W + 1) * co;
        const bool right = co > 0 || (co == 0 && a == 3 * quarter);
        const bool upper = q < 2;
        auto owner = [&](long u) {
            if (u == W) return 0;
            if (u == -W) return 2;
            return upper ? (u > 0 ? 0 : 1) : (u < 0 ? 2 : 3);
        };
        const long u = settle(right ? down(x) - (W & 1) : up(x) + (W & 1), owner, upper ? -2 : 2);
        return (W + u) / 2;
    }
    const long H = arc.height;
    const double y = static_cast<double>(H) * si;
    const bool upper = si > 0 || (si == 0 && a < 2 * quarter);
    const bool rightHalf = q == 0 || q == 3;
    auto owner = [&](long v) {
        if (v == H) return 1;
        if (v == -H) return 3;
        return rightHalf ? (v >= 0 ? 0 : 3) : (v > 0 ? 1 : 2);
    };
    const long v = settle(upper ? down(y) + (H & 1) : up(y) - (H & 1), owner, rightHalf ? 2 : -2);
    return (H - v) / 2;
}

// An ellipse with no width or no height is the line between its ends,
// followed out and back: the arc's path runs from its start along the line,
// turns at each end its sweep passes, and stops at its end, so a pixel the
// sweep passes twice is drawn twice (and cancels under xor).  The start and
// end take the positions flatEnd gives.  Returns the corners of that path.
std::vector<PointL> flatArcPath(const xArc &arc, Origin o, const ArcGeometry &g) {
    long x0 = o.x + arc.x, y0 = o.y + arc.y;
    bool vertical = arc.width == 0;
    const long length = arc.width + arc.height;
    auto pixel = [&](long at) { return vertical ? PointL{x0, y0 + at} : PointL{x0 + at, y0}; };
    constexpr long turn = 360 * 64;
    const long sweep = std::min(std::labs(long(arc.angle2)), turn);
    const long start = arc.angle2 < 0 ? long(arc.angle1) - sweep : arc.angle1;
    std::vector<PointL> path{pixel(flatEnd(arc, start, false))};
    // The line's ends lie at the parameters where the position is extreme:
    // multiples of pi (horizontal: the right end first) or pi/2 plus
    // multiples of pi (vertical: the top end first).
    double phase = vertical ? M_PI / 2 : 0;
    double first = std::floor((g.start - phase) / M_PI + 1e-12) + 1;
    for (double k = first; phase + k * M_PI < g.start + g.extent - 1e-12; k += 1) {
        const bool even = static_cast<long>(std::llround(k)) % 2 == 0;
        path.push_back(pixel(even != vertical ? length : 0));
    }
    path.push_back(pixel(flatEnd(arc, start + sweep, true)));
    // A sweep that turns at neither end and whose end lies behind its start
    // (counter-clockwise runs leftwards on the upper half, upwards on the
    // right one) meets no pixel.
    if (path.size() == 2) {
        const long q = ((start % turn) + turn) % turn / (90 * 64);
        const bool backwards = vertical ? (q == 0 || q == 3) : q < 2;
        const long from = vertical ? path[0].y : path[0].x, to = vertical ? path[1].y : path[1].x;
        if (backwards ? to > from : to < from) return {};
    }
    // A turn on the start's or end's own pixel is no corner: the pixel is
    // met once there (it shows under xor).
    path.erase(std::unique(path.begin(), path.end()), path.end());
    if (g.clockwise) std::reverse(path.begin(), path.end());
    return path;
}

// Adds a chain of distinct pixels, neighbours on a row joined into runs.
template <class Sink>
void addChainRuns(const std::vector<PointL> &path, Sink &cov) {
    for (std::size_t i = 0; i < path.size();) {
        std::size_t j = i + 1;
        long x1 = path[i].x, x2 = x1;
        while (j < path.size() && path[j].y == path[i].y && (path[j].x == x1 - 1 || path[j].x == x2 + 1))
            x1 = std::min(x1, path[j].x), x2 = std::max(x2, path[j].x), ++j;
        cov.addRun(path[i].y, x1, x2 + 1);
        i = j;
    }
}

// A whole ellipse's rows from top to bottom, each as its runs left to
// right, straight from its quarter: each row of the quarter holds one run
// of it, mirrored to the left; the middle row (an odd height has none) is
// shared by the upper and lower halves.
void addEllipseRows(const xArc &arc, Origin o, SpanBatch &out) {
    thread_local std::vector<QuarterPixel> quarter;
    const long W = arc.width, H = arc.height;
    quarterWalk(W, H, quarter);
    const long x0 = o.x + arc.x, y0 = o.y + arc.y;
    auto row = [&](long v, long uLo, long uHi) {
        const long y = y0 + (H - v) / 2;
        const long l1 = x0 + (W - uHi) / 2, l2 = x0 + (W - uLo) / 2;
        const long r1 = x0 + (W + uLo) / 2, r2 = x0 + (W + uHi) / 2;
        if (l2 + 1 >= r1) {
            out.addRun(y, l1, r2 + 1);
        } else {
            out.addRun(y, l1, l2 + 1);
            out.addRun(y, r1, r2 + 1);
        }
    };
    // The quarter's rows, from its top: [begin, end) indices of each.
    auto eachRow = [&](auto visit, bool downwards) {
        const std::size_t n = quarter.size();
        for (std::size_t k = 0; k < n;) {
            std::size_t i = downwards ? k : n - 1 - k;
            std::size_t j = k + 1;
            while (j < n && quarter[downwards ? j : n - 1 - j].v == quarter[i].v) ++j;
            const QuarterPixel &a = quarter[i], &b = quarter[downwards ? j - 1 : n - j];
            visit(a.v, std::min(a.u, b.u), std::max(a.u, b.u));
            k = j;
        }
    };
    eachRow([&](long v, long lo, long hi) { row(v, lo, hi); }, true);
    eachRow([&](long v, long lo, long hi) { if (v != 0) row(-v, lo, hi); }, false);
}

// The clip rectangle of a direct target when there is one and it holds
// the arc's rectangle.
bool holdsArc(const DirectTarget &target, const xArc &arc, Origin o) {
    if (REGION_NUM_RECTS(target.clip) != 1) return false;
    const BoxRec &box = *REGION_RECTS(target.clip);
    const long x0 = o.x + arc.x, y0 = o.y + arc.y;
    return x0 >= std::max<long>(box.x1, 0) && y0 >= std::max<long>(box.y1, 0) &&
           x0 + arc.width < std::min<long>(box.x2, target.raster.width) &&
           y0 + arc.height < std::min<long>(box.y2, target.raster.height);
}

// A whole solid ellipse written straight into the frame buffer, each pixel
// of its quarter with its mirror images (a pixel on an axis once), when
// the GC's spans would reach the renderer and its clip is one rectangle
// holding the arc's rectangle.  False (nothing drawn) otherwise.
bool drawEllipseDirect(const std::optional<DirectTarget> &target, GCPtr pGC, const xArc &arc, Origin o) {
    if (pGC->fillStyle != FillSolid || !target || !holdsArc(*target, arc, o)) return false;
    const cfb::Raster &r = target->raster;
    const long W = arc.width, H = arc.height, x0 = o.x + arc.x, y0 = o.y + arc.y;
    const cfbPrivGCPtr priv = cfb::privOf(pGC);
    // The walk's pixel and its mirror images from the top left one, moved
    // along as it steps (left as u grows, down as v shrinks): the right
    // ones lie u to its right, the bottom ones v rows below.
    const std::ptrdiff_t stride = r.stride;
    uint8_t *topLeft = r.row(static_cast<int>(y0)) + x0 + (W - (W & 1)) / 2;
    cfb::withPixelOp(cfb::PixelOp::reduced(priv->rop, priv->and_, priv->xor_), [&](auto pixel) {
        // Held by value: a byte store could alias a captured reference,
        // which would then be reloaded at every pixel.
        visitQuarter(W, H, [=](long u, long v, bool alongU, bool alongV) mutable {
            if (alongU) --topLeft;
            if (alongV) topLeft += stride;
            const bool twoColumns = alongU || alongV || u != 0;
            pixel(topLeft[u]);
            if (twoColumns) pixel(*topLeft);
            if (v == 0) return;
            uint8_t *bottomLeft = topLeft + v * stride;
            pixel(bottomLeft[u]);
            if (twoColumns) pixel(*bottomLeft);
        });
    });
    return true;
}

// A dashed thin arc's chain written straight into the frame buffer under
// the same conditions, as drawDashedChain lays the dashes along it from
// the given position: one position a pixel, the last pixel left out for CapNotLast, odd dashes in
// the background pixel for LineDoubleDash.
bool drawDashedDirect(DrawablePtr pDraw, GCPtr pGC, const xArc &arc, Origin o,
                      const std::vector<PointL> &path, long position) {
    if (pGC->fillStyle != FillSolid) return false;
    const std::optional<DirectTarget> target = directTarget(pDraw, pGC);
    if (!target || !holdsArc(*target, arc, o)) return false;
    const cfbPrivGCPtr priv = cfb::privOf(pGC);
    const cfb::PixelOp on = cfb::PixelOp::reduced(priv->rop, priv->and_, priv->xor_);
    uint32_t andBits, xorBits;
    const int offRop = cfb::reduceRasterOp(pGC->alu, pGC->bgPixel, pGC->planemask, &andBits, &xorBits);
    const cfb::PixelOp off = cfb::PixelOp::reduced(offRop, andBits, xorBits);
    const bool doubleDash = pGC->lineStyle == LineDoubleDash;
    const DashPattern dashes(pGC);
    const std::size_t n = path.size() - (pGC->capStyle == CapNotLast ? 1 : 0);
    DashPattern::Place at = dashes.solid() ? DashPattern::Place{0, 1L << 62} : dashes.placeAt(position);
    for (std::size_t i = 0; i < n;) {
        const std::size_t k = std::min<std::size_t>(n - i, static_cast<std::size_t>(at.left));
        const bool even = at.index % 2 == 0;
        if (even || doubleDash)
            cfb::withPixelOp(even ? on : off, [&](auto pixel) {
                for (std::size_t j = i; j < i + k; ++j)
                    pixel(target->raster.row(static_cast<int>(path[j].y))[path[j].x]);
            });
        i += k;
        if (!dashes.solid()) at.index = dashes.next(at.index), at.left = dashes.length(at.index);
    }
    return true;
}

}  // namespace

namespace {

// How many pixels next to chain[i], one way or the other (counter-clockwise
// for step 1, clockwise for -1), lie in its row, or in its column.
std::size_t runBeside(const std::vector<QuarterPixel> &chain, std::size_t i, bool row, int step) {
    const std::size_t n = chain.size();
    std::size_t k = 0;
    auto same = [&](const QuarterPixel &p) { return row ? p.v == chain[i].v : p.u == chain[i].u; };
    auto at = [&](std::size_t d) { return chain[step > 0 ? (i + d) % n : (i + n - d % n) % n]; };
    while (k + 1 < n && same(at(k + 1))) ++k;
    return k;
}

// The chain of a thin arc in the order of the request's sweep; for dashes,
// as the real server lays them, the sweep taken counter-clockwise (a
// clockwise one is the anticlockwise one backwards, so what is said of its
// last pixel is said of its first).  Its start angle's quadrant decides:
// - upper left or lower right: when the start pixel is not its quadrant's
//   first and its row (for a start by rows, see sweepStart) or column goes
//   on counter-clockwise of it, the path begins at the end of that run and
//   the run's other pixels but the last follow the sweep's end; else a
//   sweep over more than half the ellipse that comes round to end in the
//   quadrant (a whole turn too) leaves out its last pixel;
// - any: an anticlockwise sweep short of a whole turn that meets every
//   pixel from a start pixel in one of those quadrants leaves out its last
//   pixel (a clockwise one keeps all);
// - upper right or lower left, over more than half the ellipse: when the
//   start pixel's row or column goes on clockwise of it, a whole turn
//   begins where that run begins, and a sweep that comes round to end in
//   the quadrant takes its last pixel first; so does such a sweep whose
//   start pixel already lies in the next quadrant.
std::vector<PointL> arcPath(const xArc &arc, Origin o, bool dashed) {
    ArcGeometry g = arcGeometry(arc, o);
    if (!(g.extent > 0) || (arc.width == 0 && arc.height == 0)) return {};
    if (arc.width == 0 || arc.height == 0) return flatArcPath(arc, o, g);
    thread_local std::vector<QuarterPixel> chain;
    ellipseChain(arc.width, arc.height, chain);
    Run run = sweepRun(chain, arc);
    const std::size_t n = chain.size();
    bool lastFirst = false;
    std::size_t moved = 0;  // pixels of the start's run that follow the end
    if (dashed && run.count > 0) {
        // The quadrant of the angle the sweep starts at, counter-clockwise.
        constexpr long turn = 360 * 64;
        const long sweep = std::min(std::labs(long(arc.angle2)), turn);
        const long start = (arc.angle2 < 0 ? long(arc.angle1) - sweep : arc.angle1) % turn + turn;
        const int q = static_cast<int>(start % turn / (90 * 64));
        const int firstQuadrant = chainQuadrant(chain, run.first);
        const bool ownStart = firstQuadrant == q, wraps = chainQuadrant(chain, run.first + run.count - 1) == q;
        const bool big = 2 * run.count > n;
        const long r = start % (180 * 64);
        const bool rows = r < 45 * 64 || r > 135 * 64;
        const std::size_t ahead = q % 2 == 1 ? runBeside(chain, run.first, rows, 1) : 0;
        if (ahead > 0 && ownStart && chainQuadrant(chain, run.first + n - 1) == q && run.count > ahead) {
            moved = ahead;
        } else if ((big && q % 2 == 1 && wraps) || (run.count == n && sweep < turn && firstQuadrant % 2 == 1 && !g.clockwise)) {
            --run.count;
        } else if (big && q % 2 == 0) {
            const std::size_t behind = runBeside(chain, run.first, rows, -1);
            if (sweep == turn && ownStart)
                run.first = (run.first + n - behind) % n;
            else if (wraps && (!ownStart || behind > 0))
                lastFirst = true;
        }
    }
    // Half-pixel offsets back to pixels: x0 + (W + U) / 2, y0 + (H - V) / 2.
    long x0 = o.x + arc.x, y0 = o.y + arc.y;
    std::vector<PointL> path;
    path.reserve(run.count);
    for (std::size_t i = 0; i < run.count; ++i) {
        const QuarterPixel &p = chain[(run.first + i) % n];
        path.push_back({x0 + (arc.width + p.u) / 2, y0 + (arc.height - p.v) / 2});
    }
    if (lastFirst) std::rotate(path.begin(), path.end() - 1, path.end());
    if (moved > 0) {
        std::rotate(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(moved), path.end());
        path.pop_back();
    }
    if (g.clockwise) std::reverse(path.begin(), path.end());
    return path;
}

// A dashed thin arc's chain through the GC's spans, one dash position a
// pixel from the given position.
void drawDashedChain(DrawablePtr pDraw, GCPtr pGC, const std::vector<PointL> &path, long position) {
    const ClipBox clip = clipExtents(pDraw, pGC);
    Coverage on(clip, Coverage::Overlaps::drawEach), off(clip, Coverage::Overlaps::drawEach);
    const DashPattern dashes(pGC);
    const bool doubleDash = pGC->lineStyle == LineDoubleDash;
    const std::size_t n = path.size() - (pGC->capStyle == CapNotLast ? 1 : 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (dashes.solid() || dashes.indexAt(position + static_cast<long>(i)) % 2 == 0)
            on.addPixel(path[i].x, path[i].y);
        else if (doubleDash)
            off.addPixel(path[i].x, path[i].y);
    }
    fillDashCoverages(pDraw, pGC, on, off);
}

// Whether an arc begins where the one before it in the request ends (the
// protocol's joined arcs).
bool joins(const xArc &before, const xArc &arc, Origin o) {
    auto point = [&](const xArc &a, long angle) {
        const ArcGeometry g = arcGeometry(a, o);
        return g.at(static_cast<double>(angle) / 64.0 * M_PI / 180.0);
    };
    const PointF end = point(before, long(before.angle1) + before.angle2), start = point(arc, arc.angle1);
    return std::fabs(end.x - start.x) < 1e-6 && std::fabs(end.y - start.y) < 1e-6;
}

}  // namespace

std::vector<PointL> thinArcPath(const xArc &arc, Origin o) { return arcPath(arc, o, false); }

void drawThinArcs(DrawablePtr pDraw, GCPtr pGC, int narcs, const xArc *parcs) {
    Origin o = drawOrigin(pDraw, pGC);
    ClipBox clip = clipExtents(pDraw, pGC);
    if (clip.empty()) return;
    // Arcs wholly outside the clip are not followed at all.
    auto visible = [&](const xArc &arc) {
        return mayTouch(arcGeometry(arc, o), 2, clip) && chargeWork(arcWork(arc.width, arc.height));
    };
    if (pGC->lineStyle != LineSolid) {
        // The dashes run on from an arc into the next when it begins where
        // the one before ended; the pixel at the joint is the first one's.
        long position = 0;
        PointL lastPixel{0, 0};
        bool hasLast = false;
        for (int i = 0; i < narcs; ++i) {
            const xArc &arc = parcs[i];
            const bool flat = arc.width == 0 || arc.height == 0;
            const bool joined = hasLast && joins(parcs[i - 1], arc, o);
            if (!joined) position = 0;
            hasLast = false;
            if (!visible(arc)) continue;
            std::vector<PointL> path = arcPath(arc, o, true);
            if (flat) {
                if (path.size() == 1) path.push_back(path[0]);
                drawZeroDashPath(pDraw, pGC, path);
                continue;
            }
            if (joined && !path.empty() && path.front() == lastPixel) path.erase(path.begin());
            if (path.empty()) continue;
            if (shapePath() != ShapePath::fast || !drawDashedDirect(pDraw, pGC, arc, o, path, position))
                drawDashedChain(pDraw, pGC, path, position);
            position += static_cast<long>(path.size());
            lastPixel = path.back(), hasLast = true;
        }
        return;
    }
    // Each arc draws each pixel of its chain once (the chain holds no pixel
    // twice, and neighbours on a row make one run); a flat arc is a thin
    // line out and back, drawn as many times as it passes.  Arcs that cross
    // draw their common pixels once each, as thin lines do.
    // The fast way hands the runs to FillSpans as they come; the reference
    // way (which the fast one is tested against) collects them first.
    const bool direct = shapePath() == ShapePath::fast;
    // Where whole ellipses may be written straight: the same for every arc
    // of the request.
    const std::optional<DirectTarget> target = direct ? directTarget(pDraw, pGC) : std::nullopt;
    for (int i = 0; i < narcs; ++i) {
        const xArc &arc = parcs[i];
        if (!visible(arc)) continue;
        const bool flat = arc.width == 0 || arc.height == 0;
        if (direct && !flat && arcGeometry(arc, o).full()) {
            if (drawEllipseDirect(target, pGC, arc, o)) continue;
            SpanBatch rows(pDraw, pGC, clip);
            addEllipseRows(arc, o, rows);
            continue;
        }
        std::vector<PointL> path = thinArcPath(arc, o);
        if (path.empty()) continue;
        if (direct && !flat) {
            SpanBatch runs(pDraw, pGC, clip, SpanBatch::Order::unsorted);
            addChainRuns(path, runs);
            continue;
        }
        Coverage cov(clip, Coverage::Overlaps::drawEach);
        if (flat) {
            if (path.size() == 1) path.push_back(path[0]);
            zeroPolyline(path, false, cov);
            // Out to one end and back to its own start pixel, a partial
            // sweep meets that pixel at both ends (a polyline closing on its
            // first point draws it once; a whole turn does too).
            if (path.size() == 3 && path.front() == path.back() && std::labs(long(arc.angle2)) < 360 * 64)
                cov.addPixel(path.back().x, path.back().y);
        } else {
            addChainRuns(path, cov);
        }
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
