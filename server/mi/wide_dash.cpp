// Wide dashed lines.  Dashes are measured along the path in real length,
// carried on across joints.  Each segment is cut into its dashes; a dash
// boundary gets the GC's cap style for LineOnOffDash and a square end for
// LineDoubleDash (where the dashes of the two colours meet); the ends of
// the whole path get the GC's cap style; a joint takes the join style in
// the colour of the dash it lies in.
#include "mi/wide_dash.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "mi/wide_line.h"
#include "mi/zero_dash.h"

namespace em8::draw {

namespace {

// The part [t0, t1] of the segment a + d t, 0 <= t <= len, that comes
// within margin of the clip box; false when none does.
bool visibleRange(PointF a, VecF d, double len, const ClipBox &clip, double margin, double *t0,
                  double *t1) {
    double lo = 0, hi = len;
    auto limit = [&](double p, double q) {  // p t <= q
        if (p == 0) return q >= 0;
        double t = q / p;
        if (p < 0)
            lo = std::max(lo, t);
        else
            hi = std::min(hi, t);
        return lo <= hi;
    };
    bool ok = limit(-d.x, a.x - (static_cast<double>(clip.x1) - margin)) &&
              limit(d.x, static_cast<double>(clip.x2) + margin - a.x) &&
              limit(-d.y, a.y - (static_cast<double>(clip.y1) - margin)) &&
              limit(d.y, static_cast<double>(clip.y2) + margin - a.y);
    *t0 = lo, *t1 = hi;
    return ok;
}

// The pixels of a dashed wide path, each drawn once, in the colour of the
// last dash along the path that covers it (a cap or join of one dash laid
// over its neighbour shows, as on a real server).
class DashPaint {
public:
    explicit DashPaint(const ClipBox &clip) : clip_(clip) {}
    const ClipBox &clip() const { return clip_; }

    void paint(const Coverage &piece, bool even) {
        Rows &own = rows_[even ? 0 : 1], &other = rows_[even ? 1 : 0];
        for (const Coverage::Run &r : piece.merged()) {
            auto it = other.find(r.y);
            if (it != other.end()) cut(it->second, r.x1, r.x2);
            own[r.y].push_back({r.x1, r.x2});
        }
    }
    void fill(DrawablePtr pDraw, GCPtr pGC) const {
        Coverage on(clip_), off(clip_);
        for (const auto &[y, runs] : rows_[0])
            for (auto [x1, x2] : runs) on.addRun(y, x1, x2);
        for (const auto &[y, runs] : rows_[1])
            for (auto [x1, x2] : runs) off.addRun(y, x1, x2);
        fillDashCoverages(pDraw, pGC, on, off);
    }

private:
    using Rows = std::map<int, std::vector<std::pair<int, int>>>;
    // Removes [x1, x2) from the runs of a row.
    static void cut(std::vector<std::pair<int, int>> &runs, int x1, int x2) {
        std::vector<std::pair<int, int>> kept;
        for (auto [a, b] : runs) {
            if (b <= x1 || a >= x2) {
                kept.push_back({a, b});
                continue;
            }
            if (a < x1) kept.push_back({a, x1});
            if (b > x2) kept.push_back({x2, b});
        }
        runs = std::move(kept);
    }
    ClipBox clip_;
    Rows rows_[2];
};

}  // namespace

void drawWideDashPath(DrawablePtr pDraw, GCPtr pGC, const std::vector<PointF> &path,
                      const DashPattern &dashes, int join, DashAdvance advance) {
    ClipBox clip = clipExtents(pDraw, pGC);
    double h = pGC->lineWidth / 2.0;
    int cap = pGC->capStyle;
    bool doubleDash = pGC->lineStyle == LineDoubleDash;
    int dashCap = doubleDash ? CapButt : cap;

    std::vector<PointF> distinct;
    for (PointF p : path)
        if (distinct.empty() || p.x != distinct.back().x || p.y != distinct.back().y)
            distinct.push_back(p);
    bool closed = distinct.size() > 2 && distinct.front().x == distinct.back().x &&
                  distinct.front().y == distinct.back().y;
    if (closed) distinct.pop_back();
    if (distinct.size() == 1) {
        Coverage on(clip);
        addPointCap(distinct[0], cap, h, on);
        on.fill(pDraw, pGC);
        return;
    }
    std::size_t n = distinct.size();
    std::size_t segments = closed ? n : n - 1;
    std::vector<double> startAt(segments + 1, 0.0);
    for (std::size_t i = 0; i < segments; ++i) {
        double len = 0;
        direction(distinct[i], distinct[(i + 1) % n], &len);
        // Within a segment dashes are measured in real length.
        startAt[i + 1] = startAt[i] + (advance == DashAdvance::wholePixels ? std::ceil(len - 1e-9) : len);
    }
    DashPaint paint(clip);
    auto drawn = [doubleDash](int index) { return index % 2 == 0 || doubleDash; };
    // The join at the start of segment i, in the colour of the dash there.
    auto joinAt = [&](std::size_t k) {
        double at = startAt[k];
        int index = -1;
        dashes.pieces(at, at + 1e-9, [&index](double, double, int i) {
            if (index < 0) index = i;
        });
        if (index < 0 || !drawn(index)) return;
        PointF prev = distinct[(k + n - 1) % n], cur = distinct[k], next = distinct[(k + 1) % n];
        Coverage piece(clip);
        addJoin(cur, direction(prev, cur), direction(cur, next), join, h, piece);
        paint.paint(piece, index % 2 == 0);
    };

    for (std::size_t i = 0; i < segments; ++i) {
        if (closed || i > 0) joinAt(i);
        PointF a = distinct[i];
        double len = 0;
        VecF d = direction(a, distinct[(i + 1) % n], &len);
        double u0 = 0, u1 = 0;
        if (!visibleRange(a, d, len, clip, h + 2, &u0, &u1)) continue;
        double s = startAt[i];
        dashes.pieces(s + u0, s + u1, [&](double ds, double de, int index) {
            if (!drawn(index)) return;
            Coverage piece(clip);
            double ls = std::max(ds, s) - s, le = std::min(de, s + len) - s;
            PointF p0{a.x + d.x * ls, a.y + d.y * ls}, p1{a.x + d.x * le, a.y + d.y * le};
            if (le > ls) addSegmentBody(p0, p1, h, piece);
            bool pathStart = !closed && i == 0 && ds <= 0;
            bool pathEnd = !closed && i + 1 == segments && de >= s + len;
            if (pathStart)
                addCap(p0, VecF{-d.x, -d.y}, cap, h, piece);
            else if (ds >= s)
                addCap(p0, VecF{-d.x, -d.y}, dashCap, h, piece);
            if (pathEnd)
                addCap(p1, d, cap, h, piece);
            else if (de <= s + len)
                addCap(p1, d, dashCap, h, piece);
            paint.paint(piece, index % 2 == 0);
        });
    }
    paint.fill(pDraw, pGC);
}

}  // namespace em8::draw

extern "C" void miWideDash(DrawablePtr pDraw, GCPtr pGC, int mode, int npt, DDXPointPtr pptInit) {
    using namespace em8::draw;
    recordCall("miWideDash", {asArg(pDraw), asArg(pGC)});
    if (npt < 2 || !pptInit) return;
    std::vector<PointL> path = screenPoints(pDraw, pGC, mode, npt, pptInit);
    if (pGC->lineWidth == 0) {
        drawZeroDashPath(pDraw, pGC, path);
        return;
    }
    DashPattern dashes(pGC);
    if (dashes.solid()) {
        Coverage cov(clipExtents(pDraw, pGC));
        bool closed = path.size() > 2 && path.front() == path.back();
        addWidePath(toReal(path), closed, pGC->lineWidth, pGC->capStyle, pGC->joinStyle, cov);
        cov.fill(pDraw, pGC);
        return;
    }
    drawWideDashPath(pDraw, pGC, toReal(path), dashes, pGC->joinStyle, DashAdvance::wholePixels);
}
