// Segments: each drawn as a line of its own, through the GC's Polylines
// slot, so that the GC's line routine (thin, wide, dashed) draws it and the
// dash pattern starts afresh for every segment.  Where that slot holds a
// thin line routine that the direct one stands for, the segments are drawn
// straight into the frame buffer in one pass.
#include "mi/line_direct.h"

namespace {

using em8::draw::DirectLines;

std::optional<DirectLines> directSegments(DrawablePtr pDraw, GCPtr pGC) {
    const auto slot = pGC->ops->Polylines;
    if (slot == miZeroLine) return DirectLines::forGC(pDraw, pGC, false);
    if (slot == miZeroDashLine) return DirectLines::forGC(pDraw, pGC, true);
    // The renderer's own slot picks the thin routines by line style.
    if (slot == cfbNonTEOps.Polylines && pGC->lineWidth == 0)
        return DirectLines::forGC(pDraw, pGC, pGC->lineStyle != LineSolid);
    return std::nullopt;
}

}  // namespace

extern "C" void miPolySegment(DrawablePtr pDraw, GCPtr pGC, int nseg, xSegment *pSegs) {
    using namespace em8::draw;
    recordCall("miPolySegment", {asArg(pDraw), asArg(pGC)});
    if (nseg <= 0 || !pSegs) return;
    if (auto direct = directSegments(pDraw, pGC)) {
        direct->segments(nseg, pSegs);
        return;
    }
    for (int i = 0; i < nseg; ++i) {
        DDXPointRec line[2] = {{pSegs[i].x1, pSegs[i].y1}, {pSegs[i].x2, pSegs[i].y2}};
        pGC->ops->Polylines(pDraw, pGC, CoordModeOrigin, 2, line);
    }
}
