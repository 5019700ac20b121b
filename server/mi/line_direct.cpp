#include "mi/line_direct.h"

#include <cstdlib>

#include "cfb/cfb_internal.h"
#include "mi/direct_spans.h"
#include "mi/draw_budget.h"
#include "mi/shape_path.h"
#include "mi/zero_line.h"

namespace em8::draw {
namespace {

// Coordinates the direct routine takes: its error terms stay well inside
// a long.  Farther ones (only reachable through CoordModePrevious sums)
// take the general routine.
constexpr long kFarthest = 1L << 24;
bool near(PointL p) {
    return std::labs(p.x) <= kFarthest && std::labs(p.y) <= kFarthest;
}

// The next n pixels of a cursor from dash position pos: even dashes with
// on, odd ones with off (when double dashed) or left alone, in one loop
// that counts down the dash it is in.
template <bool kDoubleDash>
void drawDashed(cfb::ThinSegment::Cursor &c, long pos, long n, const DashPattern &dashes,
                const cfb::PixelOp &on, const cfb::PixelOp &off) {
    const DashPattern::Place at = dashes.placeAt(pos);
    int index = at.index;
    long left = at.left;
    const uint8_t onAnd = on.andBits, onXor = on.xorBits;
    const uint8_t offAnd = off.andBits, offXor = off.xorBits;
    c.draw(n, [&](uint8_t &d) {
        if (index % 2 == 0)
            d = uint8_t((d & onAnd) ^ onXor);
        else if (kDoubleDash)
            d = uint8_t((d & offAnd) ^ offXor);
        if (--left == 0) {
            index = dashes.next(index);
            left = dashes.length(index);
        }
    });
}

}  // namespace

std::optional<DirectLines> DirectLines::forGC(DrawablePtr pDraw, GCPtr pGC, bool dashes) {
    if (pGC->lineWidth != 0) return std::nullopt;
    return forPixels(pDraw, pGC, dashes);
}

std::optional<DirectLines> DirectLines::forPoints(DrawablePtr pDraw, GCPtr pGC) {
    return forPixels(pDraw, pGC, false);
}

std::optional<DirectLines> DirectLines::forPixels(DrawablePtr pDraw, GCPtr pGC, bool dashes) {
    if (shapePath() != ShapePath::fast || pGC->fillStyle != FillSolid) return std::nullopt;
    const std::optional<DirectTarget> target = directTarget(pDraw, pGC);
    if (!target) return std::nullopt;
    const cfbPrivGCPtr priv = cfb::privOf(pGC);
    DirectLines d;
    d.raster_ = target->raster;
    d.clip_ = target->clip;
    if (REGION_NUM_RECTS(d.clip_) == 1) {
        const BoxRec &box = *REGION_RECTS(d.clip_);
        d.x1_ = std::max<long>(box.x1, 0), d.y1_ = std::max<long>(box.y1, 0);
        d.x2_ = std::min<long>(box.x2, d.raster_.width);
        d.y2_ = std::min<long>(box.y2, d.raster_.height);
    }
    d.origin_ = drawOrigin(pDraw, pGC);
    d.capNotLast_ = pGC->capStyle == CapNotLast;
    d.on_ = cfb::PixelOp::reduced(priv->rop, priv->and_, priv->xor_);
    if (dashes) d.dashes_.emplace(pGC);
    if (d.dashes_ && d.dashes_->solid()) d.dashes_.reset();
    if (d.dashes_) {
        d.doubleDash_ = pGC->lineStyle == LineDoubleDash;
        uint32_t andBits, xorBits;
        const int rop =
            cfb::reduceRasterOp(pGC->alu, pGC->bgPixel, pGC->planemask, &andBits, &xorBits);
        d.off_ = cfb::PixelOp::reduced(rop, andBits, xorBits);
    }
    return d;
}

void DirectLines::segment(PointL a, PointL b, long first, long last, long base) const {
    // A unit for the segment, one a pixel drawn (as the general routine
    // charges a run a pixel).
    if (!chargeWork(1)) return;
    auto run = [&](cfb::ThinSegment::Cursor &c, long s0, long s1) {
        const long n = s1 - s0 + 1;
        if (!chargeWork(n)) return;
        if (!dashes_)
            cfb::drawPixels(c, n, on_);
        else if (doubleDash_)
            drawDashed<true>(c, base + s0, n, *dashes_, on_, off_);
        else
            drawDashed<false>(c, base + s0, n, *dashes_, on_, off_);
    };
    const cfb::ThinSegment seg(a.x, a.y, b.x, b.y);
    if (seg.within(x1_, y1_, x2_, y2_)) {  // the usual case: nothing to clip
        cfb::ThinSegment::Cursor c = seg.cursorAt(raster_, first);
        if (!dashes_) {  // spelt out: the most frequent case of all
            if (chargeWork(last - first + 1)) cfb::drawPixels(c, last - first + 1, on_);
            return;
        }
        run(c, first, last);
        return;
    }
    seg.clipped(raster_, clip_, first, last, run);
}

bool DirectLines::polyline(int mode, int npt, const DDXPointRec *ppt) const {
    if (npt < 2) return true;
    // First pass: the path's far end (a closed path leaves its end point
    // to its first), and whether every point is near enough.
    const PointL start{origin_.x + ppt[0].x, origin_.y + ppt[0].y};
    PointL end = start;
    for (int i = 1; i < npt; ++i) {
        end = mode == CoordModePrevious ? PointL{end.x + ppt[i].x, end.y + ppt[i].y}
                                        : PointL{origin_.x + ppt[i].x, origin_.y + ppt[i].y};
        if (!near(end)) return false;
    }
    const bool closed = npt > 2 && start == end;
    const bool lastPoint = !capNotLast_ && !closed;
    PointL a = start;
    long base = 0;
    for (int i = 1; i < npt; ++i) {
        const PointL b = mode == CoordModePrevious ? PointL{a.x + ppt[i].x, a.y + ppt[i].y}
                                                   : PointL{origin_.x + ppt[i].x,
                                                            origin_.y + ppt[i].y};
        const long steps = zeroSegmentSteps(a, b);
        const long last = i + 1 == npt && lastPoint ? steps : steps - 1;
        if (last >= 0) segment(a, b, 0, last, base);
        base += steps;
        a = b;
    }
    return true;
}

void DirectLines::points(int mode, int npt, const DDXPointRec *ppt) const {
    forEachScreenPoint(origin_, mode, npt, ppt, [this](PointL p) {
        // A point too far off for the walk lies outside every clip.
        if (near(p)) segment(p, p, 0, 0, 0);
        return !budgetState().exceeded;
    });
}

template <class Visit>
void DirectLines::forEachSegment(int nseg, const xSegment *segs, Visit visit) const {
    // Request coordinates are 16-bit and so is the origin: always near.
    for (int i = 0; i < nseg; ++i) {
        const PointL a{origin_.x + segs[i].x1, origin_.y + segs[i].y1};
        const PointL b{origin_.x + segs[i].x2, origin_.y + segs[i].y2};
        const long steps = zeroSegmentSteps(a, b);
        const long last = capNotLast_ ? steps - 1 : steps;
        if (last >= 0 && !visit(a, b, last)) return;
    }
}

template <class Op>
void DirectLines::solidSegments(int nseg, const xSegment *segs, Op op) const {
    forEachSegment(nseg, segs, [&](PointL a, PointL b, long last) {
        const cfb::ThinSegment seg(a.x, a.y, b.x, b.y);
        if (!seg.within(x1_, y1_, x2_, y2_)) {
            segment(a, b, 0, last, 0);
            return true;
        }
        if (!chargeWork(last + 2)) return false;
        seg.cursorAt(raster_, 0).draw(last + 1, op);
        return true;
    });
}

void DirectLines::segments(int nseg, const xSegment *segs) const {
    if (dashes_) {
        forEachSegment(nseg, segs, [this](PointL a, PointL b, long last) {
            segment(a, b, 0, last, 0);
            return true;
        });
        return;
    }
    cfb::withPixelOp(on_, [&](auto pixel) { solidSegments(nseg, segs, pixel); });
}

}  // namespace em8::draw
