// Spans handed straight to the GC's FillSpans slot as a shape makes them,
// a batch at a time from a fixed buffer: for shapes whose runs need no
// Coverage to collect, sort and merge them (disjoint runs, as of a filled
// ellipse or a ring, or overlaps that do not show under the GC's
// function).  Screen coordinates; runs are trimmed to the clip box as a
// Coverage trims them.
#pragma once

#include <algorithm>

#include "mi/draw_budget.h"
#include "mi/draw_work.h"
#include "mi/shape_path.h"
#include "mi/span_emit.h"

namespace em8::draw {

class SpanBatch {
public:
    // Sorted: runs come in increasing rows, left to right within a row
    // (a batch that may hold pieces laid over each other is unsorted).
    enum class Order { sorted, unsorted };
    SpanBatch(DrawablePtr pDraw, GCPtr pGC, const ClipBox &clip, Order order = Order::sorted)
        : pDraw_(pDraw), pGC_(pGC), clip_(clip), sorted_(order == Order::sorted) {}
    ~SpanBatch() { flush(); }
    SpanBatch(const SpanBatch &) = delete;
    SpanBatch &operator=(const SpanBatch &) = delete;

    const ClipBox &clip() const { return clip_; }
    // Nothing is merged, so nothing is known to cover the clip box.
    bool saturated() const { return false; }
    void addRun(long y, long x1, long x2) {
        if (y < clip_.y1 || y >= clip_.y2) return;
        x1 = std::max(x1, clip_.x1);
        x2 = std::min(x2, clip_.x2);
        if (x1 >= x2) return;
        points_[n_] = {static_cast<int16_t>(x1), static_cast<int16_t>(y)};
        widths_[n_] = static_cast<int>(x2 - x1);
        if (++n_ == kSize) flush();
    }
    // A batch is charged as it goes out; once the request has run out of
    // work, nothing more is drawn.
    void flush() {
        if (n_ == 0) return;
        if (!chargeWork(n_)) {
            n_ = 0;
            return;
        }
        drawWork().spans += n_;
        pGC_->ops->FillSpans(pDraw_, pGC_, n_, points_, widths_, sorted_ ? TRUE : FALSE);
        n_ = 0;
    }

private:
    static constexpr int kSize = 256;
    DrawablePtr pDraw_;
    GCPtr pGC_;
    ClipBox clip_;
    bool sorted_;
    int n_ = 0;
    DDXPointRec points_[kSize];
    int widths_[kSize];
};

// Whether drawing the same pixels twice with the GC's function leaves what
// drawing them once leaves (copy, or, and, set, ...; not xor or invert):
// then pieces that overlap may be drawn one by one instead of merged.
inline bool drawingTwiceIsDrawingOnce(GCPtr pGC) {
    switch (pGC->alu) {
    case GXclear: case GXand: case GXcopy: case GXandInverted: case GXnoop:
    case GXor: case GXcopyInverted: case GXorInverted: case GXset:
        return true;
    default:
        return false;
    }
}

}  // namespace em8::draw
