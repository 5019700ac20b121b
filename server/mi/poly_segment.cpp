// Segments: each drawn as a line of its own, through the GC's Polylines
// slot, so that the GC's line routine (thin, wide, dashed) draws it and the
// dash pattern starts afresh for every segment.
#include "mi/span_emit.h"

extern "C" void miPolySegment(DrawablePtr pDraw, GCPtr pGC, int nseg, xSegment *pSegs) {
    using namespace em8::draw;
    recordCall("miPolySegment", {asArg(pDraw), asArg(pGC)});
    if (nseg <= 0 || !pSegs) return;
    for (int i = 0; i < nseg; ++i) {
        DDXPointRec line[2] = {{pSegs[i].x1, pSegs[i].y1}, {pSegs[i].x2, pSegs[i].y2}};
        pGC->ops->Polylines(pDraw, pGC, CoordModeOrigin, 2, line);
    }
}
