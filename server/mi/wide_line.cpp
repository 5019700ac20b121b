#include "mi/wide_line.h"

#include <cmath>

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

void addSegmentBody(PointF a, PointF b, double h, Coverage &cov) {
    VecF d = direction(a, b);
    if (d.x == 0 && d.y == 0) return;
    VecF n = normal(d);
    std::vector<PointF> quad{along(a, n, h), along(b, n, h), along(b, n, -h), along(a, n, -h)};
    scanPolygon(quad, WindingRule, cov);
}

void addCap(PointF p, VecF out, int capStyle, double h, Coverage &cov) {
    if (capStyle == CapRound) {
        scanDisc(p.x, p.y, h, cov);
    } else if (capStyle == CapProjecting) {
        VecF n = normal(out);
        PointF q = along(p, out, h);
        std::vector<PointF> quad{along(p, n, h), along(q, n, h), along(q, n, -h), along(p, n, -h)};
        scanPolygon(quad, WindingRule, cov);
    }
}

void addPointCap(PointF p, int capStyle, double h, Coverage &cov) {
    if (capStyle == CapRound) {
        scanDisc(p.x, p.y, h, cov);
    } else if (capStyle == CapProjecting) {
        std::vector<PointF> square{
            {p.x - h, p.y - h}, {p.x + h, p.y - h}, {p.x + h, p.y + h}, {p.x - h, p.y + h}};
        scanPolygon(square, WindingRule, cov);
    }
}

void addJoin(PointF p, VecF in, VecF out, int joinStyle, double h, Coverage &cov) {
    if (joinStyle == JoinRound) {
        scanDisc(p.x, p.y, h, cov);
        return;
    }
    double cross = in.x * out.y - in.y * out.x;
    double dot = in.x * out.x + in.y * out.y;
    if (cross == 0) return;  // straight on, or turning back (nothing to bevel)
    // The outer side of the turn: away from the side the path turns to.
    double s = cross > 0 ? -1.0 : 1.0;
    VecF n1 = normal(in), n2 = normal(out);
    PointF a = along(p, n1, s * h), b = along(p, n2, s * h);
    if (joinStyle == JoinMiter && dot >= kMiterLimitCos) {
        double k = s * h / (1 + dot);
        PointF m{p.x + (n1.x + n2.x) * k, p.y + (n1.y + n2.y) * k};
        scanPolygon(std::vector<PointF>{p, a, m, b}, WindingRule, cov);
    } else {
        scanPolygon(std::vector<PointF>{p, a, b}, WindingRule, cov);
    }
}

void addWidePath(std::vector<PointF> path, bool closed, double width, int capStyle, int joinStyle,
                 Coverage &cov) {
    double h = width / 2;
    // Repeated points make no segment and no join.
    std::vector<PointF> distinct;
    distinct.reserve(path.size());
    for (PointF p : path)
        if (distinct.empty() || p.x != distinct.back().x || p.y != distinct.back().y)
            distinct.push_back(p);
    path = std::move(distinct);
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
    // Pieces are skipped once the coverage holds the whole clip box.
    for (std::size_t i = 0; i < segments && !cov.saturated(); ++i)
        addSegmentBody(path[i], path[(i + 1) % n], h, cov);
    if (!closed) {
        addCap(path[0], direction(path[1], path[0]), capStyle, h, cov);
        addCap(path[n - 1], direction(path[n - 2], path[n - 1]), capStyle, h, cov);
    }
    for (std::size_t i = closed ? 0 : 1; i < (closed ? n : n - 1) && !cov.saturated(); ++i) {
        PointF prev = path[(i + n - 1) % n], cur = path[i], next = path[(i + 1) % n];
        addJoin(cur, direction(prev, cur), direction(cur, next), joinStyle, h, cov);
    }
}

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
    if (thin) {
        zeroPolyline(path, pGC->capStyle == CapNotLast, cov);
    } else {
        bool closed = path.size() > 2 && path.front() == path.back();
        addWidePath(toReal(path), closed, pGC->lineWidth, pGC->capStyle, pGC->joinStyle, cov);
    }
    cov.fill(pDraw, pGC);
}
