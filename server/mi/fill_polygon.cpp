// Filled polygons.  Every shape is scanned by the general algorithm (the
// shape hint only promises something about the points, and a wrong promise
// must not draw outside the polygon), under the GC's fill rule: straight
// into spans, or through a Coverage for vertices too far off for that.
#include "mi/polygon_spans.h"
#include "mi/span_emit.h"

extern "C" void miFillPolygon(DrawablePtr pDraw, GCPtr pGC, int shape, int mode, int count,
                              DDXPointPtr pPts) {
    using namespace em8::draw;
    (void)shape;
    recordCall("miFillPolygon", {asArg(pDraw), asArg(pGC)});
    if (!fillPolygonDirect(pDraw, pGC, mode, count, pPts))
        fillPolygonReference(pDraw, pGC, mode, count, pPts);
}
