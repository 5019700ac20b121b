// Filled arcs: the pixels whose centres lie inside the ellipse and, for a
// partial arc, inside the pie slice (between the two radii to the arc's
// ends) or on the arc's side of the chord joining its ends.
#include <algorithm>
#include <cmath>
#include <optional>

#include "mi/arc_geometry.h"
#include "mi/draw_budget.h"
#include "mi/span_batch.h"

namespace em8::draw {
namespace {

// Whether the point (u, v) (relative to the centre, y up) lies in the
// slice or chord region of a partial arc.
class PartialArcTest {
public:
    PartialArcTest(const ArcGeometry &g, int arcMode) : g_(g), chord_(arcMode == ArcChord) {
        PointF a = g.at(g.start), b = g.at(g.start + g.extent), m = g.at(g.start + g.extent / 2);
        ax_ = a.x - g.cx, ay_ = g.cy - a.y;
        bx_ = b.x - g.cx, by_ = g.cy - b.y;
        double mx = m.x - g.cx, my = g.cy - m.y;
        arcSide_ = side(mx, my) >= 0 ? 1 : -1;
    }
    bool inside(double u, double v) const {
        // A centre exactly on a radius or on the chord belongs to the
        // region when the region lies to its right, or (on a horizontal
        // edge) below it: the test looks a hair to the right and a far
        // smaller hair down.
        u += 1e-7;
        v -= 1e-12;
        if (chord_) return side(u, v) * arcSide_ > 0;
        // The parameter angle of the point, from the start of the arc.
        double t = std::atan2(v / g_.ry, u / g_.rx) - g_.start;
        t = std::fmod(t, 2 * M_PI);
        if (t < 0) t += 2 * M_PI;
        return t <= g_.extent;
    }

private:
    double side(double u, double v) const {
        return (bx_ - ax_) * (v - ay_) - (by_ - ay_) * (u - ax_);
    }
    ArcGeometry g_;
    bool chord_;
    double ax_, ay_, bx_, by_;
    int arcSide_;
};

// A pie slice whose sweep lies wholly above the centre (from over 0 to
// under 180 degrees) leaves empty the row just above the centre, where
// the centre lies half-way between two rows: so the real server draws it
// (the slice's own edges would take a few pixels of that row next to the
// centre).  The row, or none.
std::optional<long> rowAboveCentreLeftOut(const xArc &arc, Origin o, int arcMode) {
    if (arcMode != ArcPieSlice || arc.height % 2 == 0) return std::nullopt;
    constexpr int kHalfTurn = 180 * 64, kTurn = 360 * 64;
    int start = arc.angle1, extent = arc.angle2;
    if (extent < 0) start += extent, extent = -extent;
    start %= kTurn;
    if (start < 0) start += kTurn;
    if (!(start > 0 && start + extent < kHalfTurn)) return std::nullopt;
    return o.y + arc.y + arc.height / 2;
}

// Runs come out left to right within a row, one arc at a time (a whole
// ellipse's rows from the top and bottom towards the middle): Sink is a
// SpanBatch (straight to FillSpans) or, as the reference the batch is
// tested against, a Coverage.
template <class Sink>
void fillArc(const ArcGeometry &g, int arcMode, std::optional<long> emptyRow, Sink &cov) {
    if (!(g.rx > 0 && g.ry > 0 && g.extent > 0)) return;
    const ClipBox &clip = cov.clip();
    long firstRow = std::max<long>(clip.y1, firstColumnFrom(g.cy - g.ry));
    long endRow = std::min<long>(clip.y2, firstColumnFrom(g.cy + g.ry) + 1);
    // Only a partial arc needs the slice (three points on the ellipse).
    std::optional<PartialArcTest> test;
    if (!g.full()) test.emplace(g, arcMode);
    EllipseRows rows(g.cx, g.rx, g.ry);
    long top = firstColumnFrom(g.cy - g.ry), bottom = firstColumnFrom(g.cy + g.ry);
    if (!test && top >= clip.y1 && bottom < clip.y2) {
        // Wholly inside the clip box: from the top to the middle, each
        // row's run serving the row as far below the centre too.
        long twiceCentre = std::lround(2 * g.cy);
        for (long row = top; 2 * row <= twiceCentre; ++row) {
            double dy = static_cast<double>(row) - g.cy;
            ColumnRun run = rows.at(dy);
            cov.addRun(row, run.x1, run.x2);
            if (twiceCentre - row == row) continue;
            ColumnRun below = rows.mirrors(dy) ? run : rows.at(-dy);
            cov.addRun(twiceCentre - row, below.x1, below.x2);
        }
        return;
    }
    for (long row = firstRow; row < endRow; ++row) {
        double v = g.cy - static_cast<double>(row);
        ColumnRun run = rows.at(-v);
        long x1 = std::max(run.x1, clip.x1);
        long x2 = std::min(run.x2, clip.x2);
        if (x1 >= x2 || row == emptyRow) continue;
        if (!test) {
            cov.addRun(row, x1, x2);
            continue;
        }
        if (!chargeWork(x2 - x1)) return;  // each pixel tested against the slice
        long runStart = x1;
        bool in = false;
        for (long x = x1; x < x2; ++x) {
            bool now = test->inside(static_cast<double>(x) - g.cx, v);
            if (now && !in) runStart = x;
            if (!now && in) cov.addRun(row, runStart, x);
            in = now;
        }
        if (in) cov.addRun(row, runStart, x2);
    }
}

}  // namespace
}  // namespace em8::draw

extern "C" void miPolyFillArc(DrawablePtr pDraw, GCPtr pGC, int narcs, xArc *parcs) {
    using namespace em8::draw;
    recordCall("miPolyFillArc", {asArg(pDraw), asArg(pGC)});
    if (narcs <= 0 || !parcs) return;
    ClipBox clip = clipExtents(pDraw, pGC);
    if (clip.empty()) return;
    Origin o = drawOrigin(pDraw, pGC);
    // Every arc of the request is filled on its own: overlapping arcs
    // draw their common pixels once for each arc, as overlapping
    // rectangles of a fill do.  The fast way hands them over in shared
    // batches, in the arcs' order.
    SpanBatch batch(pDraw, pGC, clip, SpanBatch::Order::unsorted);
    for (int i = 0; i < narcs; ++i) {
        ArcGeometry g = arcGeometry(parcs[i], o);
        if (!mayTouch(g, 1, clip)) continue;
        std::optional<long> emptyRow = rowAboveCentreLeftOut(parcs[i], o, pGC->arcMode);
        if (shapePath() == ShapePath::fast) {
            fillArc(g, pGC->arcMode, emptyRow, batch);
        } else {
            Coverage cov(clip);
            fillArc(g, pGC->arcMode, emptyRow, cov);
            cov.fill(pDraw, pGC);
        }
    }
}
