#include "mi/wide_line.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "mi/draw_budget.h"
#include "mi/draw_work.h"
#include "mi/span_batch.h"
#include "mi/zero_line.h"

namespace em8::draw {

namespace {

// A miter is replaced by a bevel when the two lines meet at an angle
// under 11 degrees, where its point would reach far out.
const double kMiterLimitCos = -std::cos(11.0 * M_PI / 180.0);

PointF along(PointF p, VecF v, double t) {
    return {p.x + v.x * t, p.y + v.y * t};
}
VecF normal(VecF d) {
    return {-d.y, d.x};
}

// A piece of a few corners (a segment's body, a cap, a join) scanned as
// scanPolygon scans it, under the winding rule, without allocating: the
// handful of edges and the crossings of a row live on the stack.  Edges
// that are horizontal or not finite are skipped, as scanPolygon skips
// them.
constexpr int kPieceCorners = 4;

template <class Sink>
void scanPiece(const PointF (&pts)[kPieceCorners], int n, Sink &sink) {
    const ClipBox &clip = sink.clip();
    // Each edge's slope is divided out once; the crossings it gives differ
    // from scanPolygon's by rounding far inside its on-centre tolerance.
    struct Edge {
        double x0, y0, y1, slope;
        int dir;
    } edges[kPieceCorners];
    int ne = 0;
    double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
    for (int i = 0; i < n; ++i) {
        PointF a = pts[i], b = pts[(i + 1) % n];
        left = std::min(left, a.x), right = std::max(right, a.x);
        top = std::min(top, a.y), bottom = std::max(bottom, a.y);
        if (a.y == b.y || !std::isfinite(a.x) || !std::isfinite(b.x)) continue;
        int dir = a.y < b.y ? 1 : -1;  // downward in the piece's order
        if (dir < 0) std::swap(a, b);
        edges[ne++] = {a.x, a.y, b.y, (b.x - a.x) / (b.y - a.y), dir};
    }
    if (ne == 0 || !(right >= static_cast<double>(clip.x1) - 1 && left <= static_cast<double>(clip.x2)))
        return;
    ++drawWork().pieces;
    long firstRow = std::max<long>(clip.y1, firstColumnFrom(top));
    long endRow = std::min<long>(clip.y2, firstColumnFrom(bottom));
    if (!chargeWork(std::max(0L, endRow - firstRow) * (1 + ne))) return;
    for (long row = firstRow; row < endRow; ++row) {
        double yc = static_cast<double>(row), reach = yc + kOnCentre;
        Crossing xs[kPieceCorners];
        int nx = 0;
        for (int i = 0; i < ne; ++i) {
            const Edge &e = edges[i];
            if (!(e.y0 <= reach && e.y1 > reach)) continue;
            double x = e.x0 + (yc - e.y0) * e.slope;
            Crossing c{firstColumnFrom(x), e.dir};
            int k = nx++;
            for (; k > 0 && xs[k - 1].column > c.column; --k) xs[k] = xs[k - 1];
            xs[k] = c;
        }
        forEachNonZeroRun({xs, static_cast<std::size_t>(nx)}, [&](long x1, long x2) { sink.addRun(row, x1, x2); });
    }
}

// A piece through the fast scanner or, for the reference path, the
// general one.
template <class Sink>
void addPiece(std::initializer_list<PointF> corners, Sink &sink) {
    if (shapePath() == ShapePath::fast) {
        PointF pts[kPieceCorners];
        std::copy(corners.begin(), corners.end(), pts);
        scanPiece(pts, static_cast<int>(corners.size()), sink);
    } else if constexpr (std::is_same_v<Sink, Coverage>) {
        scanPolygon(std::vector<PointF>(corners), WindingRule, sink);
    }
}

template <class Sink>
void addDisc(PointF p, double h, Sink &sink) {
    if constexpr (std::is_same_v<Sink, Coverage>) {
        scanDisc(p.x, p.y, h, sink);
    } else {
        const ClipBox &clip = sink.clip();
        if (!(p.x + h >= static_cast<double>(clip.x1) - 1 && p.x - h <= static_cast<double>(clip.x2)))
            return;
        ++drawWork().pieces;
        long firstRow = std::max<long>(clip.y1, firstColumnFrom(p.y - h));
        long endRow = std::min<long>(clip.y2, firstColumnFrom(p.y + h) + 1);
        for (long row = firstRow; row < endRow; ++row) {
            double dy = static_cast<double>(row) - p.y;
            ColumnRun run = ellipseRow(p.x, h, 1 - (dy / h) * (dy / h), dy < 0);
            sink.addRun(row, run.x1, run.x2);
        }
    }
}

// Where the pieces of a wide line may go straight to FillSpans: overlaps
// show as drawn once whatever, and every piece is a strip narrow enough
// that merging would scan it all the same (a coverage saves work only
// where pieces are so wide that they cover the clip box and the rest can
// be skipped).
bool drawsStraight(GCPtr pGC) {
    constexpr int kWidestStraight = 64;
    return shapePath() == ShapePath::fast && drawingTwiceIsDrawingOnce(pGC) &&
           pGC->lineWidth <= kWidestStraight;
}

}  // namespace

VecF direction(PointF a, PointF b, double *length) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double len = std::hypot(dx, dy);
    if (length) *length = len;
    if (len == 0) return {0, 0};
    return {dx / len, dy / len};
}

std::vector<PointF> toReal(const std::vector<PointL> &points) {
    std::vector<PointF> out;
    out.reserve(points.size());
    for (PointL p : points) out.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
    return out;
}

namespace {

// The body of the segment a to b, whose direction d is known.
template <class Sink>
void addBody(PointF a, PointF b, VecF d, double h, Sink &cov) {
    if (d.x == 0 && d.y == 0) return;
    VecF n = normal(d);
    addPiece({along(a, n, h), along(b, n, h), along(b, n, -h), along(a, n, -h)}, cov);
}

}  // namespace

template <class Sink>
void addSegmentBody(PointF a, PointF b, double h, Sink &cov) {
    addBody(a, b, direction(a, b), h, cov);
}

template <class Sink>
void addCap(PointF p, VecF out, int capStyle, double h, Sink &cov) {
    if (capStyle == CapRound) {
        addDisc(p, h, cov);
    } else if (capStyle == CapProjecting) {
        VecF n = normal(out);
        PointF q = along(p, out, h);
        addPiece({along(p, n, h), along(q, n, h), along(q, n, -h), along(p, n, -h)}, cov);
    }
}

template <class Sink>
void addPointCap(PointF p, int capStyle, double h, Sink &cov) {
    if (capStyle == CapRound) {
        addDisc(p, h, cov);
    } else if (capStyle == CapProjecting) {
        addPiece({{p.x - h, p.y - h}, {p.x + h, p.y - h}, {p.x + h, p.y + h}, {p.x - h, p.y + h}}, cov);
    }
}

template <class Sink>
void addJoin(PointF p, VecF in, VecF out, int joinStyle, double h, Sink &cov) {
    if (joinStyle == JoinRound) {
        addDisc(p, h, cov);
        return;
    }
    double cross = in.x * out.y - in.y * out.x;
    double dot = in.x * out.x + in.y * out.y;
    if (cross == 0) return;  // straight on, or turning back (nothing to bevel)
    // The outer side of the turn: away from the side the path turns to.
    double s = cross > 0 ? -1.0 : 1.0;
    VecF n1 = normal(in), n2 = normal(out);
    PointF a = along(p, n1, s * h), b = along(p, n2, s * h);
    // A line 1 wide has its miter tip only where the tip points right,
    // less than about 76.5 degrees from the x axis (as the real server
    // draws it, its threshold between 74 and 78 degrees as the turn
    // sharpens); elsewhere the join adds nothing.
    auto tipShown = [&] {
        VecF tip{in.x - out.x, in.y - out.y};
        return h != 0.5 || tip.x > 0.233 * std::hypot(tip.x, tip.y);
    };
    if (joinStyle == JoinMiter && dot >= kMiterLimitCos && tipShown()) {
        double k = s * h / (1 + dot);
        PointF m{p.x + (n1.x + n2.x) * k, p.y + (n1.y + n2.y) * k};
        addPiece({p, a, m, b}, cov);
    } else {
        addPiece({p, a, b}, cov);
    }
}

template <class Sink>
void addWidePath(std::vector<PointF> path, bool closed, double width, int capStyle, int joinStyle,
                 Sink &cov) {
    double h = width / 2;
    // Repeated points make no segment and no join (dropped in place).
    path.erase(std::unique(path.begin(), path.end(),
                           [](PointF a, PointF b) { return a.x == b.x && a.y == b.y; }),
               path.end());
    if (path.empty()) return;
    if (path.size() == 1) {
        addPointCap(path[0], capStyle, h, cov);
        return;
    }
    if (closed) {
        if (path.size() > 2 && path.front().x == path.back().x && path.front().y == path.back().y)
            path.pop_back();
        else
            closed = false;
    }
    std::size_t n = path.size();
    std::size_t segments = closed ? n : n - 1;
    // Each segment's direction is found once, for its body and the join
    // at its start.  Pieces are skipped once the coverage holds the whole
    // clip box.
    VecF first = direction(path[0], path[1]), before = first;
    for (std::size_t i = 0; i < segments && !cov.saturated(); ++i) {
        VecF d = i == 0 ? first : direction(path[i], path[(i + 1) % n]);
        addBody(path[i], path[(i + 1) % n], d, h, cov);
        if (i > 0) addJoin(path[i], before, d, joinStyle, h, cov);
        before = d;
    }
    if (closed) {
        addJoin(path[0], direction(path[n - 1], path[0]), first, joinStyle, h, cov);
    } else {
        addCap(path[0], VecF{-first.x, -first.y}, capStyle, h, cov);
        addCap(path[n - 1], direction(path[n - 2], path[n - 1]), capStyle, h, cov);
    }
}

#define EM8_WIDE_PIECES_FOR(Sink)                                                         \
    template void addSegmentBody(PointF, PointF, double, Sink &);                        \
    template void addCap(PointF, VecF, int, double, Sink &);                             \
    template void addPointCap(PointF, int, double, Sink &);                              \
    template void addJoin(PointF, VecF, VecF, int, double, Sink &);                      \
    template void addWidePath(std::vector<PointF>, bool, double, int, int, Sink &);
EM8_WIDE_PIECES_FOR(Coverage)
EM8_WIDE_PIECES_FOR(SpanBatch)
#undef EM8_WIDE_PIECES_FOR

}  // namespace em8::draw

extern "C" void miWideLine(DrawablePtr pDraw, GCPtr pGC, int mode, int npt, DDXPointPtr pptInit) {
    using namespace em8::draw;
    recordCall("miWideLine", {asArg(pDraw), asArg(pGC)});
    if (npt < 2 || !pptInit) return;
    bool thin = pGC->lineWidth == 0;
    Coverage cov(clipExtents(pDraw, pGC),
                 thin ? Coverage::Overlaps::drawEach : Coverage::Overlaps::drawOnce);
    if (cov.clip().empty()) return;
    std::vector<PointL> path = screenPoints(pDraw, pGC, mode, npt, pptInit);
    if (!thin && drawsStraight(pGC)) {
        SpanBatch batch(pDraw, pGC, cov.clip(), SpanBatch::Order::unsorted);
        bool closed = path.size() > 2 && path.front() == path.back();
        addWidePath(toReal(path), closed, pGC->lineWidth, pGC->capStyle, pGC->joinStyle, batch);
        return;
    }
    if (thin) {
        zeroPolyline(path, pGC->capStyle == CapNotLast, cov);
    } else {
        bool closed = path.size() > 2 && path.front() == path.back();
        addWidePath(toReal(path), closed, pGC->lineWidth, pGC->capStyle, pGC->joinStyle, cov);
    }
    cov.fill(pDraw, pGC);
}
