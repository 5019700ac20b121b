// Wide arcs: the band the line's normals sweep along the ellipse
// (wide_arc_band.h), with the GC's caps at the ends of a partial arc;
// whole circles row by row straight into span batches, arcs of a flat
// ellipse as the stretch of line they cover, dashed arcs dash by dash
// (wide_arc_dash.h).
#include <algorithm>
#include <cmath>
#include <optional>

#include "mi/arc_draw.h"
#include "mi/arc_geometry.h"
#include "mi/draw_budget.h"
#include "mi/span_batch.h"
#include "mi/wide_arc_band.h"
#include "mi/wide_arc_dash.h"
#include "mi/wide_dash.h"
#include "mi/wide_line.h"

namespace em8::draw {
namespace {

// The band along the arc and the GC's caps at its ends.
void addArcOutline(const ArcGeometry &g, double h, int capStyle, Coverage &cov) {
    if (!(g.rx > 0 && g.ry > 0 && g.extent > 0)) return;
    addWideArcBand(g, h, cov);
    if (g.full()) return;
    PointF a = g.at(g.start), b = g.at(g.start + g.extent);
    // Tangents pointing away from the arc at its two ends.
    VecF na = outwardNormal(g, g.start), nb = outwardNormal(g, g.start + g.extent);
    addArcCap(a, VecF{-na.y, na.x}, capStyle, h, cov);
    addArcCap(b, VecF{nb.y, -nb.x}, capStyle, h, cov);
}

// An arc of an ellipse with no width or no height runs along a line: it
// draws, with square ends, the stretch of that line its sweep covers, and
// a partial arc takes the GC's caps at its two ends.
void addFlatArc(const ArcGeometry &g, double h, int capStyle, Coverage &cov) {
    if (!g.full()) {
        double t1 = g.start + g.extent;
        addFlatArcCap(g, g.at(g.start), capStyle, h, cov);
        addFlatArcCap(g, g.at(t1), capStyle, h, cov);
    }
    addFlatArcBand(g, h, cov);
}

// A whole circle: the ring of points within h of it, whose outlines are
// the circles of radius r + h and r - h, row by row (none inside when the
// line is as wide as the circle: a disc).  Centres exactly on the outer
// circle take the edge rule of ellipseRow; on the inner one they belong
// to the ring on the hole's right side, where the ring lies to their
// right, and not on its left side; the hole's bottom point is the ring's
// (the ring lies below it), its top point not (as the real server has it).
class RingRows {
public:
    RingRows(const ArcGeometry &g, double h)
        : cx_(g.cx), outer_(g.rx + h), inner_(g.rx - h), outerRows_(g.cx, outer_, outer_),
          invInner_(inner_ > 0 ? 1 / inner_ : 0) {}
    double outer() const { return outer_; }

    // The runs of the row dy from the centre: none, one, or two beside
    // the hole.  Rows dy and -dy have the same runs unless the row touches
    // the top or bottom of either circle.
    struct Runs {
        int n = 0;
        ColumnRun run[2];
        bool mirrored = true;  // the same on the row as far on the other side
        // The row splits at the hole's top; the one as far below, through
        // its bottom, is one run from the first run's start to the second's end.
        bool wholeBelow = false;
    };
    Runs at(double dy) const {
        Runs r;
        r.mirrored = outerRows_.mirrors(dy);
        ColumnRun out = outerRows_.at(dy);
        if (out.x1 >= out.x2) return r;
        double k = dy * invInner_, q = inner_ > 0 ? 1 - k * k : 0;
        if (q <= kOnCentre) {
            long top = firstColumnFrom(cx_);
            if (std::fabs(q) <= kOnCentre && inner_ > 0 && dy < 0 &&
                std::fabs(static_cast<double>(top) - cx_) <= kOnCentre) {
                r.run[r.n++] = {out.x1, top};
                r.run[r.n++] = {top + 1, out.x2};
                r.wholeBelow = true;
                return r;
            }
            r.run[r.n++] = out;
            return r;
        }
        double half = inner_ * std::sqrt(q);
        r.run[r.n++] = {out.x1, firstColumnFrom(cx_ - half)};
        r.run[r.n++] = {firstColumnFrom(cx_ + half), out.x2};
        return r;
    }

private:
    double cx_, outer_, inner_;
    EllipseRows outerRows_;
    double invInner_;
};

// The ring row by row.  A ring wholly inside the clip box is walked from
// the top to the middle, each row's runs serving the row as far below the
// centre too (rows are then not in order).
void addRing(const ArcGeometry &g, double h, SpanBatch &sink) {
    const ClipBox &clip = sink.clip();
    RingRows rows(g, h);
    auto emit = [&sink](long row, const RingRows::Runs &r) {
        for (int i = 0; i < r.n; ++i) sink.addRun(row, r.run[i].x1, r.run[i].x2);
    };
    long top = firstColumnFrom(g.cy - rows.outer()), bottom = firstColumnFrom(g.cy + rows.outer());
    if (top < clip.y1 || bottom >= clip.y2) {
        for (long row = std::max(top, clip.y1); row <= std::min(bottom, clip.y2 - 1); ++row)
            emit(row, rows.at(static_cast<double>(row) - g.cy));
        return;
    }
    long twiceCentre = std::lround(2 * g.cy);  // rows r and twiceCentre - r mirror each other
    for (long row = top; 2 * row <= twiceCentre; ++row) {
        double dy = static_cast<double>(row) - g.cy;
        RingRows::Runs r = rows.at(dy);
        emit(row, r);
        long mirror = twiceCentre - row;
        if (mirror == row) continue;
        if (r.wholeBelow && r.mirrored) {
            RingRows::Runs below;
            below.run[below.n++] = {r.run[0].x1, r.run[1].x2};
            emit(mirror, below);
        } else {
            emit(mirror, r.mirrored ? r : rows.at(-dy));
        }
    }
}

bool isWholeCircle(const ArcGeometry &g) {
    return g.full() && g.rx == g.ry && g.rx > 0;
}

}  // namespace
}  // namespace em8::draw

extern "C" void miPolyArc(DrawablePtr pDraw, GCPtr pGC, int narcs, xArc *parcs) {
    using namespace em8::draw;
    recordCall("miPolyArc", {asArg(pDraw), asArg(pGC)});
    if (narcs <= 0 || !parcs) return;
    if (pGC->lineWidth == 0) {
        drawThinArcs(pDraw, pGC, narcs, parcs);
        return;
    }
    ClipBox clip = clipExtents(pDraw, pGC);
    if (clip.empty()) return;
    Origin o = drawOrigin(pDraw, pGC);
    double width = pGC->lineWidth;
    // The dash list is copied only for dashed lines (a solid request
    // allocates nothing for it).
    std::optional<DashPattern> dashes;
    if (pGC->lineStyle != LineSolid) dashes.emplace(pGC);
    bool dashed = dashes && !dashes->solid();
    // Whole circles go straight to FillSpans, in batches shared by the
    // request's arcs, where nothing of the request can overlap them in a
    // way that shows.
    bool direct = shapePath() == ShapePath::fast && !dashed &&
                  (narcs == 1 || drawingTwiceIsDrawingOnce(pGC));
    Coverage cov(clip);
    SpanBatch batch(pDraw, pGC, clip, SpanBatch::Order::unsorted);
    for (int i = 0; i < narcs; ++i) {
        ArcGeometry g = arcGeometry(parcs[i], o);
        if (!mayTouch(g, width + 2, clip) || !chargeWork(arcWork(parcs[i].width, parcs[i].height))) continue;
        if (isWholeCircle(g) && direct) {
            addRing(g, width / 2, batch);
            continue;
        }
        if (!dashed && (g.rx == 0 || g.ry == 0)) {
            addFlatArc(g, width / 2, pGC->capStyle, cov);
            continue;
        }
        if (!dashed) {
            addOuterExtremes(g, width / 2, cov);
            addArcOutline(g, width / 2, pGC->capStyle, cov);
            continue;
        }
        drawWideDashedArc(pDraw, pGC, g, *dashes);
    }
    cov.fill(pDraw, pGC);
}
