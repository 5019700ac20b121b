// Wide dashed lines.  Dashes are measured along the path in real length,
// carried on across joints.  Each segment is cut into its dashes; a dash
// boundary gets the GC's cap style for LineOnOffDash and a square end for
// LineDoubleDash (where the dashes of the two colours meet); the ends of
// the whole path get the GC's cap style; a joint takes the join style in
// the colour of the dash it lies in.
#include "mi/wide_dash.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "mi/draw_budget.h"
#include "mi/draw_work.h"
#include "mi/wide_line.h"
#include "mi/zero_dash.h"

namespace em8::draw {

bool visibleRange(PointF a, VecF d, double len, double h, double reach, const ClipBox &clip,
                  double *t0, double *t1) {
    // The clip box cut to the band within h of the line, in the line's own
    // coordinates (t along d, u across it).
    std::vector<PointF> poly;
    for (auto [x, y] : {std::pair{clip.x1 - 1, clip.y1 - 1},
                        {clip.x2 + 1, clip.y1 - 1},
                        {clip.x2 + 1, clip.y2 + 1},
                        {clip.x1 - 1, clip.y2 + 1}}) {
        double px = static_cast<double>(x) - a.x, py = static_cast<double>(y) - a.y;
        poly.push_back({px * d.x + py * d.y, py * d.x - px * d.y});
    }
    for (double side : {1.0, -1.0}) {
        std::vector<PointF> kept;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            PointF p = poly[i], q = poly[(i + 1) % poly.size()];
            double fp = h - side * p.y, fq = h - side * q.y;  // >= 0 inside the band
            if (fp >= 0) kept.push_back(p);
            if ((fp < 0) != (fq < 0)) {
                double k = fp / (fp - fq);
                kept.push_back({p.x + (q.x - p.x) * k, p.y + (q.y - p.y) * k});
            }
        }
        poly = std::move(kept);
    }
    if (poly.empty()) return false;
    double lo = poly[0].x, hi = poly[0].x;
    for (PointF p : poly) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
    *t0 = std::max(0.0, lo - reach);
    *t1 = std::min(len, hi + reach);
    return *t0 <= *t1;
}

void DashPaint::paint(const Coverage &piece, bool even) {
    if (rows_.empty()) rows_.resize(static_cast<std::size_t>(clip_.y2 - clip_.y1));
    for (const Coverage::Run &r : piece.merged()) {
        Row &row = rows_[static_cast<std::size_t>(r.y - clip_.y1)];
        held_ -= static_cast<std::int64_t>(row.size());
        if (!even && layering_ == Layering::evenOnTop)
            paintRunUnder(row, {r.x1, r.x2, false});
        else
            paintRun(row, {r.x1, r.x2, even});
        held_ += static_cast<std::int64_t>(row.size());
    }
    DrawWork &work = drawWork();
    work.peakRuns = std::max(work.peakRuns, held_);
}

void DashPaint::fill(DrawablePtr pDraw, GCPtr pGC) const {
    Coverage on(clip_), off(clip_);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        long y = clip_.y1 + static_cast<long>(i);
        for (const Span &s : rows_[i]) (s.even ? on : off).addRun(y, s.x1, s.x2);
    }
    fillDashCoverages(pDraw, pGC, on, off);
}

// Lays s over the row: what it covers takes its colour.
void DashPaint::paintRun(Row &row, Span s) {
    // The spans from first to last (exclusive) touch or overlap s.
    auto first = std::lower_bound(row.begin(), row.end(), s.x1,
                                  [](const Span &a, int x) { return a.x2 < x; });
    auto last = first;
    while (last != row.end() && last->x1 <= s.x2) ++last;
    Span parts[3];
    int n = 0;
    if (first != last) {
        const Span &f = *first, &l = *(last - 1);
        if (f.x1 < s.x1) {
            if (f.even == s.even)
                s.x1 = f.x1;
            else
                parts[n++] = {f.x1, s.x1, f.even};
        }
        if (l.x2 > s.x2 && l.even == s.even) s.x2 = l.x2;
        parts[n++] = s;
        if (l.x2 > s.x2) parts[n++] = {s.x2, l.x2, l.even};
    } else {
        parts[n++] = s;
    }
    auto at = row.erase(first, last);
    row.insert(at, parts, parts + n);
}

void DashPaint::paintRunUnder(Row &row, Span s) {
    // The even spans s overlaps from the right, the gaps between them laid
    // as they are found: laying one changes the row only from the even
    // span on its left onwards, which it leaves as it was.
    auto after = std::lower_bound(row.begin(), row.end(), s.x2, [](const Span &a, int x) { return a.x1 < x; });
    auto i = static_cast<std::size_t>(after - row.begin());
    int x2 = s.x2;
    for (; i > 0 && row[i - 1].x2 > s.x1; --i) {
        Span e = row[i - 1];
        if (!e.even) continue;
        if (e.x2 < x2) paintRun(row, {e.x2, x2, false});
        x2 = std::min(x2, e.x1);
    }
    if (s.x1 < x2) paintRun(row, {s.x1, x2, false});
}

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
        startAt[i + 1] =
            startAt[i] + (advance == DashAdvance::wholePixels ? std::ceil(len - 1e-9) : len);
    }
    DashPaint paint(clip);
    auto drawn = [doubleDash](int index) { return index % 2 == 0 || doubleDash; };
    // The dash at position at along the path (the one that starts there,
    // at a boundary), or -1 when it is not drawn.
    auto drawnDashAt = [&](double at) {
        int index = -1;
        dashes.pieces(at, at + 1e-9, [&index](double, double, int i) {
            if (index < 0) index = i;
        });
        return index >= 0 && drawn(index) ? index : -1;
    };
    // The join at the start of segment k, in the colour of the dash there.
    auto joinAt = [&](std::size_t k) {
        // A join reaches no further than h from its point.
        PointF cur = distinct[k];
        double m = h + 1;
        if (cur.x < static_cast<double>(clip.x1) - m || cur.x > static_cast<double>(clip.x2) + m ||
            cur.y < static_cast<double>(clip.y1) - m || cur.y > static_cast<double>(clip.y2) + m)
            return;
        int index = drawnDashAt(startAt[k]);
        if (index < 0) return;
        PointF prev = distinct[(k + n - 1) % n], next = distinct[(k + 1) % n];
        Coverage piece(clip);
        addJoin(cur, direction(prev, cur), direction(cur, next), join, h, piece);
        paint.paint(piece, index % 2 == 0);
    };
    // The cap at an end of the path, in the colour of the dash there.
    auto pathCap = [&](PointF p, VecF out, double at) {
        int index = drawnDashAt(at);
        if (index < 0) return;
        Coverage piece(clip);
        addCap(p, out, cap, h, piece);
        paint.paint(piece, index % 2 == 0);
    };

    // The dashes' bodies first, then the joins, then the path's two caps:
    // where a join or a cap reaches over a neighbouring dash of the other
    // colour, it shows (as on a real server).
    double endAt = 0;
    for (std::size_t i = 0; i < segments && chargeWork(1); ++i) {
        PointF a = distinct[i];
        double len = 0;
        VecF d = direction(a, distinct[(i + 1) % n], &len);
        endAt = startAt[i] + len;
        double u0 = 0, u1 = 0;
        // How far along the line a dash's caps reach: the GC's cap at the
        // path's ends, the dash cap elsewhere.
        auto reachOf = [h](int c) { return c == CapRound || c == CapProjecting ? h + 1 : 1.0; };
        if (!visibleRange(a, d, len, h, reachOf(dashCap), clip, &u0, &u1)) continue;
        double s = startAt[i];
        dashes.pieces(s + u0, s + u1, [&](double ds, double de, int index) {
            if (!drawn(index)) return;
            Coverage piece(clip);
            double ls = std::max(ds, s) - s, le = std::min(de, s + len) - s;
            PointF p0{a.x + d.x * ls, a.y + d.y * ls}, p1{a.x + d.x * le, a.y + d.y * le};
            if (le > ls) addSegmentBody(p0, p1, h, piece);
            bool pathStart = !closed && i == 0 && ds <= 0;
            bool pathEnd = !closed && i + 1 == segments && de >= s + len;
            if (!pathStart && ds >= s) addCap(p0, VecF{-d.x, -d.y}, dashCap, h, piece);
            if (!pathEnd && de <= s + len) addCap(p1, d, dashCap, h, piece);
            paint.paint(piece, index % 2 == 0);
        });
    }
    for (std::size_t k = closed ? 0 : 1; k < segments && chargeWork(1); ++k) joinAt(k);
    if (!closed) {
        pathCap(distinct[0], direction(distinct[1], distinct[0]), 0);
        // The last dash reaching the end, not the one that would follow it.
        pathCap(distinct[n - 1], direction(distinct[n - 2], distinct[n - 1]),
                std::max(0.0, endAt - 1e-9));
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
